// The save dialog the publish command uses: its title and filter, the default extension, the
// last chosen name, and a cancel.
#include "platform/savedialog.h"
#include "support/modal.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using support::typeAndSave;
using support::whenSaveDialog;

class TestSaveDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The callback reads the QFileDialog that Execute opens and rejects it, so Execute returns
    // false while the title and filter seen are those of the shown dialog.
    void titleAndFilter() {
        TSaveDialog dialog;
        dialog.Title = "Save It";
        dialog.Filter = "HTML (*.htm)";
        QStringList seen;
        QString title;
        whenSaveDialog([&](QFileDialog* d) {
            seen = d->nameFilters();
            title = d->windowTitle();
            d->reject();
        });
        QVERIFY(!dialog.Execute());
        QCOMPARE(seen, QStringList{"HTML (*.htm)"});
        QCOMPARE(title, QStringLiteral("Save It"));
    }

    // DefaultExt is added only when the typed name has no extension. "page" becomes "page.htm" and
    // "my page" becomes "my page.htm", but "page.html" keeps its own extension, and "notes." is
    // taken as typed.
    void defaultExtension_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("no extension") << "page"
                                      << "page.htm";
        QTest::newRow("the extension") << "page.htm"
                                       << "page.htm";
        QTest::newRow("another extension kept") << "page.html"
                                                << "page.html";
        QTest::newRow("blank in the name") << "my page"
                                           << "my page.htm";
        QTest::newRow("a name ending in a dot is taken as typed") << "notes."
                                                                  << "notes.";
    }
    void defaultExtension() {
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        QTemporaryDir dir;
        TSaveDialog dialog;
        dialog.Filter = "HTML (*.htm)";
        dialog.DefaultExt = "htm";
        whenSaveDialog([&](QFileDialog* d) { typeAndSave(d, dir.path(), typed); });
        QVERIFY(dialog.Execute());
        // FileName is the full path inside the folder the name was typed in.
        QCOMPARE(dialog.FileName, dir.filePath(chosen));
    }

    // The last chosen name is where the next showing starts; a cancel keeps it.
    void lastNameKept() {
        QTemporaryDir dir;
        TSaveDialog dialog;
        dialog.DefaultExt = "htm";
        // The typed name "first" gets the default extension "htm" added.
        whenSaveDialog([&](QFileDialog* d) { typeAndSave(d, dir.path(), "first"); });
        QVERIFY(dialog.Execute());
        const QString first = dir.filePath("first.htm");
        QCOMPARE(dialog.FileName, first);

        QString startedAt, startedIn;
        whenSaveDialog([&](QFileDialog* d) {
            // The second showing starts with the last chosen file selected and inside that file's
            // folder.
            startedAt = d->selectedFiles().value(0);
            startedIn = d->directory().absolutePath();
            d->reject();
        });
        QVERIFY(!dialog.Execute());
        QCOMPARE(startedAt, first);
        QCOMPARE(startedIn, dir.path());
        // The cancel leaves FileName as it was.
        QCOMPARE(dialog.FileName, first);
    }
};

QTEST_MAIN(TestSaveDialog)
#include "tst_savedialog.moc"
