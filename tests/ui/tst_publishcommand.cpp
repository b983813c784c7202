// File > Publish... on the real main window: the save dialog, the listed notes reaching the page,
// and a page that can't be written told in a message box.
#include "platform/progress.h"
#include "platform/screen.h"
#include "platform/stringgrid.h"
#include "store/data.h"
#include "store/datetime.h"
#include "support/files.h"
#include "support/modal.h"
#include "ui/forms.h"
#include "ui/mainform.h"
#include "ui/startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

using support::whenModal;

// What the save dialog showed when it came up.
struct Shown {
    QString title;
    QStringList filters;
    QString suffix;
    // First selected file when the dialog came up; QStringList::value(0) yields an empty string if
    // nothing was selected.
    QString selected;
};

// Answers the save dialog: types `name` in `folder` and saves, or cancels when name is empty.
void answerSaveDialog(const QString& folder, const QString& name, Shown& shown,
                      const std::function<void()>& beforeSave = {}) {
    // Everything but `shown` is captured by value, so the handler outlives this call; `shown` is
    // captured by reference and must stay alive until the dialog has come up, which holds because
    // every caller keeps it on the stack across trigger().
    whenModal(QStringLiteral("SaveDialog"), [=, &shown](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        // Records what the dialog showed before anything is typed, so the tests see its starting
        // state and not the typed answer.
        shown = {dialog->windowTitle(), dialog->nameFilters(), dialog->defaultSuffix(),
                 dialog->selectedFiles().value(0)};
        if (name.isEmpty())
            dialog->reject();
        else
            support::typeAndSave(dialog, folder, name, beforeSave);
    });
}

// Returns the note link texts of a published page in page order; a missing or unreadable page
// yields the single entry "<no page>", so a comparison with an expected empty list still fails.
QStringList pageTitles(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no page>")};
    const QString page = QString::fromUtf8(file.readAll());
    QStringList titles;
    // Each title sits in a link that closes its table cell and ends the line with CRLF; for
    // example "#NOTE3'>Taxes</a></td>\r\n" gives "Taxes". The dot does not match newlines by
    // default, so the greedy group stays within one line.
    auto it = QRegularExpression(QStringLiteral("#NOTE\\d+'>(.*)</a></td>\r\n")).globalMatch(page);
    while (it.hasNext())
        titles << it.next().captured(1);
    return titles;
}

// Reads column 1 of every grid row from row 1 on, so row 0 is never read.
QStringList gridTitles() {
    QStringList titles;
    const TStringGrid& grid = *MainForm->StringGrid1;
    for (int row = 1; row < grid.RowCount(); ++row)
        titles << QString::fromStdString(grid.Cells(1, row));
    return titles;
}

} // namespace

// Each test gets a fresh main window from init and loses it in cleanup, while the data file seeded
// once in m_home and the output folder m_out are shared by all tests.
class TestPublishCommand : public QObject {
    Q_OBJECT

    support::ScratchDir m_home; // the current directory, holding the data file
    // Pages from different tests share this folder, so each test or data row writes its own file
    // name.
    QTemporaryDir m_out;        // where pages are published

private Q_SLOTS:
    void initTestCase() {
        // A fixed clock keeps any time the program writes the same on every run; cleanupTestCase
        // clears it again.
        Clock = [] {
            return std::time_t(1796911509);
        };
        // The seed below is saved here, and the later check of m_home.filePath(TData::FileName)
        // relies on that.
        QVERIFY(m_home.entered());
        {
            // The scope ends `seed` once it is saved, so each StartUp gets these notes only from
            // the file. The filter rows below show state 0 listed as open and state 1 as closed:
            // Groceries and Milk run against Taxes and Old milk.
            TData seed;
            seed.AddNote("Groceries", "Home", 0, "Milk\r\nBread");
            seed.AddNote("Taxes", "Work", 1, "File them");
            seed.AddNote("Milk run", "Home", 0, "");
            seed.AddNote("Old milk", "Home", 1, "Gone");
            QVERIFY(seed.Save().ok);
        }
    }
    void cleanupTestCase() { Clock = nullptr; }
    void init() {
        StartUp();
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    }
    void cleanup() {
        // cancelKeepsTheOldPage sets the delay to 0; resetting it here restores 500 for later
        // tests even when that test stops at a failed check.
        ProgressDelayMs = 500;
        ShutDown();
    }

    // The dialog as set up, a name typed without extension, the last name kept, and a cancel.
    void publishThroughDialog() {
        Shown shown;
        // The answer must be in place before trigger(), because the modal dialog blocks until it
        // closes.
        answerSaveDialog(m_out.path(), "page", shown);
        MainForm->Publish1->trigger();
        // "page" was typed with no extension, and the default suffix "htm" makes it page.htm.
        const QString page = m_out.filePath("page.htm");
        QCOMPARE(shown.title, QStringLiteral("Publish Notes"));
        QCOMPARE(shown.filters, QStringList{"HTML (*.htm)"});
        QCOMPARE(shown.suffix, QStringLiteral("htm"));
        QVERIFY(QFile::exists(page));
        // Only open notes are listed at start, so only Groceries and Milk run reach the page, in
        // seed order.
        QCOMPARE(pageTitles(page), (QStringList{"Groceries", "Milk run"}));
        QCOMPARE(QDir::currentPath(), m_home.path());
        QCOMPARE(Screen->Cursor(), crDefault);

        // The page lands beside the data file's folder, never moving it.
        QVERIFY(Data->Save().ok);
        QVERIFY(QFile::exists(m_home.filePath(TData::FileName)));
        QVERIFY(!QFile::exists(m_out.filePath(TData::FileName)));

        // Replacing a page asks first, as file dialogs on Linux do; Yes replaces it.
        QFile old(page);
        // Replaces the page with other content, so seeing the titles again later proves the page
        // was rewritten.
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("old");
        old.close();
        QString question;
        // The same file typed with its extension, which raises the replace question.
        answerSaveDialog(m_out.path(), "page.htm", shown);
        // An empty name matches any modal widget; here that is the question box that follows the
        // save dialog.
        whenModal({}, [&question](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            question = box->text();
            box->button(QMessageBox::Yes)->click();
        });
        MainForm->Publish1->trigger();
        QVERIFY2(question.contains("already exists"), qPrintable(question));
        QCOMPARE(pageTitles(page), (QStringList{"Groceries", "Milk run"}));

        // With the page gone, a cancel must not write it again; the dialog must still start on the
        // last name used.
        QVERIFY(QFile::remove(page));
        answerSaveDialog(m_out.path(), {}, shown);
        MainForm->Publish1->trigger();
        QCOMPARE(shown.selected, page);
        QVERIFY(!QFile::exists(page));
    }

    // Exactly the listed notes, in list order, after a filter or a find.
    void listedNotesOnly_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("open") << true << false << "" << QStringList{"Groceries", "Milk run"};
        QTest::newRow("closed only") << false << true << "" << QStringList{"Taxes", "Old milk"};
        QTest::newRow("both") << true << true << ""
                              << QStringList{"Groceries", "Taxes", "Milk run", "Old milk"};
        QTest::newRow("find") << true << false << "Milk" << QStringList{"Groceries", "Milk run"};
        // Lower-case "milk" matches only "Old milk"; "Milk run" and the body "Milk\r\nBread" of
        // Groceries have a capital M, although in the "find" row "Milk" lists Groceries through
        // its body.
        QTest::newRow("find, case matters") << true << true << "milk" << QStringList{"Old milk"};
        // Nothing listed still writes a page, and it has no titles; a missing page would give "<no
        // page>" instead.
        QTest::newRow("none listed") << false << false << "" << QStringList{};
    }
    void listedNotesOnly() {
        QFETCH(bool, open);
        QFETCH(bool, closed);
        QFETCH(QString, find);
        QFETCH(QStringList, titles);
        // A click toggles the box, so it is clicked only when its state differs from the one
        // wanted.
        if (MainForm->CheckBox1->isChecked() != open)
            QTest::mouseClick(MainForm->CheckBox1, Qt::LeftButton);
        if (MainForm->CheckBox2->isChecked() != closed)
            QTest::mouseClick(MainForm->CheckBox2, Qt::LeftButton);
        if (!find.isEmpty()) {
            QTest::keyClicks(MainForm->Memo1, find);
            QTest::keyClick(MainForm->Memo1, Qt::Key_Return);
        }
        // The grid is checked first, so a wrong page points at publishing and not at the filter.
        QCOMPARE(gridTitles(), titles);

        // The data tag names the file, for example "closed only" becomes "closed-only.htm",
        // keeping rows apart in the shared folder.
        const QString name =
            QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-') + ".htm";
        Shown shown;
        answerSaveDialog(m_out.path(), name, shown);
        MainForm->Publish1->trigger();
        QCOMPARE(pageTitles(m_out.filePath(name)), titles);
    }

    // Publishing that takes a while shows its progress over the main window; Cancel leaves the
    // page that was there as it was, no temporary file beside it, and says nothing more.
    void cancelKeepsTheOldPage() {
        // With the default open-only filter the count is the 2 open seed notes plus these 1000,
        // that is 1002, the total the progress label must show.
        for (int i = 0; i < 1000; ++i)
            Data->AddNote("Note " + std::to_string(i), "Home", 0, "Body <b>" + std::to_string(i));
        // Only listed notes are published, so the grid is refilled to list the new notes.
        Data->FillGrid();
        // A folder of its own, so the file list checked at the end holds only this test's files.
        const QTemporaryDir out;
        const QString page = out.filePath("kept.htm");
        QFile old(page);
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("old page");
        old.close();

        // Zero delay makes the progress dialog appear at once instead of after 500 ms.
        ProgressDelayMs = 0;
        QString label, title;
        QWidget* owner = nullptr;
        bool busy = false;
        // Records the progress dialog's state and the cursor, then presses its first push button
        // (findChild returns one) to cancel.
        const support::ProgressWatch cancel([&](QProgressDialog* dialog) {
            label = dialog->labelText();
            title = dialog->windowTitle();
            owner = dialog->parentWidget();
            busy = QApplication::overrideCursor() &&
                   QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            dialog->findChild<QPushButton*>()->click();
        });
        bool told = false;
        // The returned timer keeps watching; QPointer makes the later delete harmless if the timer
        // is already gone.
        QPointer<QTimer> tell = whenModal(QStringLiteral("MessageBox"), [&told](QWidget* w) {
            told = true;
            w->close();
        });
        Shown shown;
        answerSaveDialog(out.path(), "kept.htm", shown);
        // kept.htm already exists, so the replace question comes up and is answered Yes.
        whenModal({}, [](QWidget* w) {
            qobject_cast<QMessageBox*>(w)->button(QMessageBox::Yes)->click();
        });
        MainForm->Publish1->trigger();
        // Gives any message box 50 ms to appear before checking that none did.
        QTest::qWait(50);
        QVERIFY(!told);
        // Stops the watch, so it cannot catch a box from a later test.
        delete tell;

        QCOMPARE(title, QStringLiteral("Publish Notes"));
        // "0 of 1002" is traced above; the optional comma allows digit grouping.
        QVERIFY2(label.contains(QRegularExpression("^Publishing the notes: 0 of 1,?002$")),
                 qPrintable(label));
        QCOMPARE(owner, MainForm);
        QVERIFY(busy);
        QFile kept(page);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old page"));
        // Hidden and System are included so that a leftover temporary file with a leading dot
        // would also show.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{"kept.htm"});
        QCOMPARE(Screen->Cursor(), crDefault);
    }

    // A page that can't be written is told, naming the path and why; nothing is left there.
    void failureIsTold() {
        // The folder exists while the dialog is answered; the beforeSave callback removes it just
        // before saving, so the write fails with "No such file or directory".
        const QString folder = m_out.filePath("gone");
        QVERIFY(QDir().mkpath(folder));
        Shown shown;
        answerSaveDialog(folder, "page.htm", shown, [folder] { QDir(folder).removeRecursively(); });
        QString text, caption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        whenModal(QStringLiteral("MessageBox"), [&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            text = box->text();
            caption = box->windowTitle();
            icon = box->icon();
            // Clicks the first button whatever it is, so the box closes and trigger() can return.
            box->buttons().value(0)->click();
        });
        MainForm->Publish1->trigger();
        // Retried, in case the box comes up only after trigger() returns.
        QTRY_VERIFY(!text.isEmpty());
        QCOMPARE(caption, QStringLiteral("Publish Notes"));
        QCOMPARE(icon, QMessageBox::Critical);
        QVERIFY2(text.contains(QDir::toNativeSeparators(folder + "/page.htm")), qPrintable(text));
        QVERIFY2(text.contains("No such file or directory", Qt::CaseInsensitive), qPrintable(text));
        // The failed write must not create the folder again.
        QVERIFY(!QFile::exists(folder));
        QCOMPARE(Screen->Cursor(), crDefault);
        QCOMPARE(QDir::currentPath(), m_home.path());
    }
};

QTEST_MAIN(TestPublishCommand)
#include "tst_publishcommand.moc"
