// What the user is told about a save: the file found changed on disk or damaged is kept aside
// (said once, with both names), and a file Quillbox could not read is never replaced.

#include "editorfixture.h"
#include "ui/savecommand.h"

#include <QFileInfo>
#include <QMessageBox>

using namespace editors;

namespace {
QByteArray counted(const QByteArray& text) {
    return QByteArray(1, char(text.size() + 1)) + QByteArray(1, '\0') + text + QByteArray(1, '\0');
}

// A data file of one note with the given title, in the category Work.
QByteArray oneNoteFile(const QByteArray& title) {
    return QByteArray("\x0d\0\0\0\x01\0\0\0\0\0\0\0", 12) + QByteArray("\x01\0\0\0", 4) +
           counted(title) + counted("Work") + counted("1/2/2000") + QByteArray(1, '\0') +
           counted("");
}
} // namespace

class tst_SaveReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keptCopyIsToldOnce_data() {
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("words");
        QTest::newRow("changed by another program") << false << ".changed"
                                                    << "changed by another program";
        QTest::newRow("damaged original") << true << ".damaged"
                                          << "damaged";
    }
    void keptCopyIsToldOnce() {
        QFETCH(bool, damaged);
        QFETCH(QString, suffix);
        QFETCH(QString, words);
        support::ScratchDir dir;
        const QByteArray original = oneNoteFile("A");
        QVERIFY(support::writeAll(TData::FileName, damaged ? original.chopped(2) : original));
        Box startUp;
        if (damaged)
            answerBox(QStringLiteral("OK"), startUp);
        StartUp();
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
        QTRY_COMPARE(startUp.shown, damaged ? 1 : 0);
        // A changed file that loads whole is merged in; one that does not is kept aside.
        const QByteArray theirs =
            damaged ? original.chopped(2) : oneNoteFile("B") + QByteArray("partly written");
        if (!damaged)
            QVERIFY(support::writeAll(TData::FileName, theirs));

        Box box;
        answerBox(QStringLiteral("OK"), box);
        Data->AddCategory(TCategory("Home"));
        QVERIFY(SaveData());
        QTRY_COMPARE(box.shown, 1);
        const QString path = QFileInfo(TData::FileName).absoluteFilePath();
        QCOMPARE(box.icon, QMessageBox::Information);
        QVERIFY2(box.text.contains(words), qPrintable(box.text));
        QVERIFY2(box.text.contains(path + "\n"), qPrintable(box.text));
        QVERIFY2(box.text.contains(path + suffix), qPrintable(box.text));
        QCOMPARE(support::readAll(TData::FileName + suffix), theirs);

        Box again;
        auto watch = answerBox(QStringLiteral("OK"), again);
        QVERIFY(SaveData());
        QTest::qWait(50);
        delete watch;
        QCOMPARE(again.shown, 0);
        ShutDown();
    }

    // The data file's place holds a folder: nothing was read, and no save replaces it; the user
    // is told what to do.
    void unreadFileIsNotReplaced() {
        support::ScratchDir dir;
        QVERIFY(QDir().mkdir(TData::FileName));
        Box startUp;
        answerBox(QStringLiteral("OK"), startUp);
        StartUp();
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
        QTRY_COMPARE(startUp.shown, 1);

        Box box;
        answerBox(QStringLiteral("OK"), box);
        Data->AddCategory(TCategory("Home"));
        QVERIFY(!SaveData());
        QTRY_COMPARE(box.shown, 1);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY2(box.text.contains("could not be saved"), qPrintable(box.text));
        QVERIFY2(box.text.contains("check its permissions"), qPrintable(box.text));
        QVERIFY2(box.text.contains("start Quillbox again"), qPrintable(box.text));
        QVERIFY(QFileInfo(TData::FileName).isDir());
        ShutDown();
    }
};

QTEST_MAIN(tst_SaveReport)
#include "tst_savereport.moc"
