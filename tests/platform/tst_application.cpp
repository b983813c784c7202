/*
 * Checks the application layer: byte-to-QString conversion, message boxes and the exception guard,
 * help file lookup, and several controls (memo, rich edit, radio group, status bar and tray icon).
 * Every test gets a new Application with its title set in init and loses it in cleanup. answerBox
 * arranges for the next message box to be answered with the named button and fills the Seen record
 * with what the box showed. Tests call it before the code that would otherwise block on the box.
 */
#include "platform/application.h"
#include "platform/controls.h"
#include "platform/text.h"
#include "platform/trayicon.h"
#include "support/modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <stdexcept>

using support::answerBox;
using Seen = support::Box;

class TestApplication : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        Application = new TApplication(this);
        Application->setTitle(QStringLiteral("Quillbox 1.3"));
    }
    void cleanup() {
        delete Application;
        Application = nullptr;
    }

    // Bytes that are valid UTF-8 are read as UTF-8. As the windows-1252 and cut rows show, other
    // input is read byte by byte as Windows-1252, so the lone lead byte of a cut sequence becomes
    // a single character.
    void toQString_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("ascii") << QByteArray("Plain") << QStringLiteral("Plain");
        QTest::newRow("utf-8") << QByteArray("Cr\xC3\xA8me \xE2\x82\xAC")
                               << QStringLiteral(u"Crème €");
        QTest::newRow("windows-1252")
            << QByteArray("Cr\xE8me \x80 \x93q\x94") << QStringLiteral(u"Crème € “q”");
        QTest::newRow("cut utf-8") << QByteArray("ab\xC3") << QStringLiteral(u"abÃ");
        // The explicit length of 3 keeps the NUL, which must survive into the QString.
        QTest::newRow("nul inside")
            << QByteArray("a\0b", 3)
            << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    }
    void toQString() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(ToQString(bytes.toStdString()), text);
    }

    void fromQStringRoundTrips() {
        const QString text = QStringLiteral(u"Crème € 日本");
        QCOMPARE(ToQString(FromQString(text)), text);
        // FromQString yields UTF-8, so é becomes two bytes.
        QCOMPARE(FromQString(QStringLiteral(u"é")), std::string("\xC3\xA9"));
    }

    void messageBox_data() {
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("offered");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("result");
        const int yesNo = QMessageBox::Yes | QMessageBox::No;
        // seen.buttons lists the buttons as the box holds them, No before Yes.
        QTest::newRow("yes") << int(QMessageBox::Question) << yesNo << "Yes"
                             << QStringList{"No", "Yes"} << int(QMessageBox::Yes);
        QTest::newRow("no") << int(QMessageBox::Question) << yesNo << "No"
                            << QStringList{"No", "Yes"} << int(QMessageBox::No);
        // Answering "none" closes the box without pressing a button, and a yes/no box then returns
        // No.
        QTest::newRow("closed yes/no") << int(QMessageBox::NoIcon) << yesNo << "none"
                                       << QStringList{"No", "Yes"} << int(QMessageBox::No);
        QTest::newRow("ok") << int(QMessageBox::Critical) << int(QMessageBox::Ok) << "OK"
                            << QStringList{"OK"} << int(QMessageBox::Ok);
        QTest::newRow("warning") << int(QMessageBox::Warning) << int(QMessageBox::Ok) << "OK"
                                 << QStringList{"OK"} << int(QMessageBox::Ok);
    }
    void messageBox() {
        QFETCH(int, icon);
        QFETCH(int, offered);
        QFETCH(QString, answer);
        QFETCH(QStringList, buttons);
        QFETCH(int, result);
        Seen seen;
        answerBox(answer, seen);
        QCOMPARE(int(Application->MessageBox(QStringLiteral("Are you sure?"),
                                             QStringLiteral("Delete Note"), QMessageBox::Icon(icon),
                                             QMessageBox::StandardButtons(offered))),
                 result);
        QCOMPARE(seen.shown, 1);
        QCOMPARE(seen.text, QStringLiteral("Are you sure?"));
        QCOMPARE(seen.caption, QStringLiteral("Delete Note"));
        QCOMPARE(seen.buttons, buttons);
        QCOMPARE(int(seen.icon), icon);
    }

    void messageBoxCaptionDefaultsToTitle() {
        Seen seen;
        answerBox(QStringLiteral("OK"), seen);
        // An empty caption falls back to the title set in init.
        Application->MessageBox(QStringLiteral("x"), QString(), QMessageBox::NoIcon);
        QCOMPARE(seen.caption, QStringLiteral("Quillbox 1.3"));
    }

    // An exception escaping a handler is shown, not fatal; the message ends with one full stop.
    void guardShowsException_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Out of memory"
                               << "Out of memory.";
        QTest::newRow("already a sentence") << "Disk full."
                                            << "Disk full.";
        QTest::newRow("empty") << ""
                               << ".";
    }
    void guardShowsException() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        Seen seen;
        answerBox(QStringLiteral("OK"), seen);
        bool after = false;
        // Guard must catch the exception and return, or after would never be set. In each row the
        // box is critical, with OK only and the title as its caption.
        Application->Guard([&] { throw std::runtime_error(message.toStdString()); });
        after = true;
        QVERIFY(after);
        QCOMPARE(seen.shown, 1);
        QCOMPARE(seen.text, shown);
        QCOMPARE(seen.caption, QStringLiteral("Quillbox 1.3"));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.buttons, QStringList{"OK"});
    }

    void helpFileMissingIsNamed() {
        Application->setHelpFile(QStringLiteral("no-such-help.hlp"));
        Seen seen;
        answerBox(QStringLiteral("OK"), seen);
        // HELP_FINDER on a missing file names the file in a box, returns false and opens no help
        // window.
        QVERIFY(!Application->HelpCommand(HELP_FINDER, 0));
        QCOMPARE(seen.shown, 1);
        QVERIFY2(seen.text.contains(QStringLiteral("no-such-help.hlp")), qPrintable(seen.text));
        QVERIFY(!support::topLevelWindow(QStringLiteral("HelpWindow")));
    }

    // The help file is found beside the executable, then in ../share/quillbox.
    void helpFileLocations_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("beside") << ".";
        QTest::newRow("share") << "../share/quillbox";
    }
    void helpFileLocations() {
        QFETCH(QString, folder);
        const QDir exe(QCoreApplication::applicationDirPath());
        const QString dir = exe.filePath(folder);
        // mkpath also succeeds when the folder already exists.
        const bool made = QDir().mkpath(dir);
        QVERIFY(made);
        const QString path = QDir(dir).filePath(QStringLiteral("tst-help.hlp"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<html><body><h1>Quillbox help</h1><p>Topics</p></body></html>");
        }
        Application->setHelpFile(QStringLiteral("tst-help.hlp"));
        const bool opened = Application->HelpCommand(HELP_FINDER, 0);
        // The file and folders are removed before any check, so a failure leaves nothing behind.
        // rmdir only removes empty folders, and the executable's own folder is left alone.
        QFile::remove(path);
        if (folder != ".") {
            QDir(dir).rmdir(QStringLiteral("."));
            QDir(exe.filePath(QStringLiteral("../share"))).rmdir(QStringLiteral("."));
        }
        QVERIFY(opened);
        auto* window =
            qobject_cast<QTextBrowser*>(support::topLevelWindow(QStringLiteral("HelpWindow")));
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // The help file is shown as HTML in a QTextBrowser, so the heading appears in its plain
        // text.
        QVERIFY(window->toPlainText().contains(QStringLiteral("Quillbox help")));
    }

    void memoLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("last");
        QTest::newRow("empty") << "" << 0 << "";
        QTest::newRow("one") << "abc" << 1 << "abc";
        // A trailing break adds no line, but a blank line before it does: "abc\n\n" has 2 lines,
        // the last one empty.
        QTest::newRow("trailing break") << "abc\n" << 1 << "abc";
        QTest::newRow("two") << "abc\ndef" << 2 << "def";
        QTest::newRow("empty last") << "abc\n\n" << 2 << "";
        QTest::newRow("break only") << "\n" << 1 << "";
    }
    void memoLines() {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, last);
        TMemo memo;
        memo.Lines().setText(text);
        QCOMPARE(memo.Lines().Count(), count);
        // The empty row asks for Strings(-1) and expects an empty string.
        QCOMPARE(memo.Lines().Strings(count - 1), last);
    }

    // The key handler sees Enter first, and the memo still adds its line break.
    void memoKeyPressBeforeTheBox() {
        TMemo memo;
        memo.Lines().setText(QStringLiteral("abc"));
        QString seenText;
        char seenKey = 0;
        memo.OnKeyPress = [&](char& key) {
            seenKey = key;
            seenText = memo.toPlainText();
        };
        QTest::keyClick(&memo, Qt::Key_Return);
        // Enter arrives as 13. The text is still unchanged when the handler runs, so the break is
        // added after it.
        QCOMPARE(int(seenKey), 13);
        QCOMPARE(seenText, QStringLiteral("abc"));
        QCOMPARE(memo.toPlainText(), QStringLiteral("abc\n"));
        QTest::keyClicks(&memo, QStringLiteral("x"));
        QCOMPARE(int(seenKey), int('x'));
        QCOMPARE(memo.Lines().Strings(memo.Lines().Count() - 1), QStringLiteral("x"));
    }

    void richEditShowsCrLfAsBreaks() {
        TRichEdit pane;
        pane.setText(QStringLiteral("one\r\ntwo\rthree\nfour"));
        // CR LF, a lone CR and a lone LF each become one break.
        QCOMPARE(pane.toPlainText(), QStringLiteral("one\ntwo\nthree\nfour"));
        QVERIFY(pane.isReadOnly());
        QTest::keyClicks(&pane, QStringLiteral("zz"));
        QCOMPARE(pane.toPlainText(), QStringLiteral("one\ntwo\nthree\nfour"));
        // The text is taken as plain, so markup shows as typed.
        pane.setText(QStringLiteral("<b>not bold</b>"));
        QCOMPARE(pane.toPlainText(), QStringLiteral("<b>not bold</b>"));
    }

    // Click only when the user picks a different item; setting ItemIndex raises nothing.
    void radioGroup() {
        TRadioGroup group;
        group.setItems(
            {QStringLiteral("Title"), QStringLiteral("Category"), QStringLiteral("Date")});
        group.setColumns(3);
        group.setItemIndex(2);
        group.resize(233, 38);
        group.show();
        QCOMPARE(group.ItemIndex(), 2);
        QVERIFY(group.Button(2)->isChecked());
        QSignalSpy clicks(&group, &TRadioGroup::Click);
        group.Button(0)->click();
        QCOMPARE(group.ItemIndex(), 0);
        QCOMPARE(clicks.count(), 1);
        group.Button(0)->click();
        QCOMPARE(clicks.count(), 1);
        group.setItemIndex(1);
        QCOMPARE(clicks.count(), 1);
        QVERIFY(group.Button(1)->isChecked());
        // An index past the items clears the selection to -1 and unchecks the button that was set.
        group.setItemIndex(7);
        QCOMPARE(group.ItemIndex(), -1);
        QVERIFY(!group.Button(1)->isChecked());
        // Three columns put all three buttons on one row, left to right.
        QVERIFY(group.Button(0)->x() < group.Button(1)->x());
        QCOMPARE(group.Button(0)->y(), group.Button(2)->y());
    }

    void statusBarPanels() {
        TStatusBar bar;
        bar.setPanelWidths({200, 50});
        QList<int> widths;
        for (const QLabel* panel : bar.findChildren<QLabel*>())
            widths << panel->width();
        QCOMPARE(widths, (QList<int>{200, 50}));
        bar.setPanelText(0, QStringLiteral("Notes:"));
        // Index 5 is past the two panels and is ignored. A panel that was never set reads empty.
        bar.setPanelText(5, QStringLiteral("ignored"));
        QCOMPARE(bar.PanelText(0), QStringLiteral("Notes:"));
        QCOMPARE(bar.PanelText(1), QString());
    }

    // Offscreen there is no notification area: the icon is kept, active, but never shown.
    void trayIconWithoutNotificationArea() {
        TRxTrayIcon tray;
        tray.setHint(QStringLiteral("Quillbox 1.3"));
        tray.setIcon(QIcon(QStringLiteral(":/icons/quillbox.svg")));
        QCOMPARE(tray.Hint(), QStringLiteral("Quillbox 1.3"));
        QVERIFY(tray.Active());
        // Confirms the test runs without a notification area, which the checks below depend on.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        const auto* icon = tray.findChild<QSystemTrayIcon*>();
        QVERIFY(icon);
        QVERIFY(!icon->isVisible());
    }
};

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
