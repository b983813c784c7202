// The running program and a data file that another program (a sync tool) changes under it: the
// list shows the new notes at once as the user left it, a change of ours is merged with theirs,
// kept copies are merged in and removed, and the note editor's work is never lost.

#include "platform/application.h"
#include "store/data.h"
#include "store/storetest.h"
#include "support/modal.h"
#include "ui/categoryform.h"
#include "ui/forms.h"
#include "ui/mainform.h"
#include "ui/noteform.h"
#include "ui/startup.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

// "1=A 2=B@Home": the notes of a data file, in category Work unless another follows the @.
QByteArray dataFile(const QString& described, const QByteArray& categories = "Work,Home") {
    QByteArray records;
    int count = 0;
    for (const QString& item : described.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        QByteArray title = item.mid(eq + 1).toUtf8();
        QByteArray category = "Work";
        if (const qsizetype at = title.indexOf('@'); at >= 0) {
            category = title.mid(at + 1);
            title.truncate(at);
        }
        records += noteRecord(item.left(eq).toInt(), title, category, 0, "body of " + title);
        ++count;
    }
    QByteArray cats;
    const QList<QByteArray> names = categories.split(',');
    for (const QByteArray& name : names)
        cats += counted(name);
    return header(count, int32_t(names.size())) + cats + records;
}

// Written beside and renamed into place, as a sync tool does.
void arrive(const QString& name, const QByteArray& bytes) {
    const QString temp = QStringLiteral(".syncing.") + name + QStringLiteral(".tmp");
    QVERIFY(writeAll(temp, bytes));
    QVERIFY(std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(name).constData()) ==
            0);
}

QString listed() {
    QStringList rows;
    const TStringGrid& grid = *MainForm->StringGrid1;
    for (int r = 1; r < grid.RowCount() && grid.FixedRows() == 1; ++r)
        rows << QString::fromStdString(grid.Cells(4, r)) + QLatin1Char('=') +
                    QString::fromStdString(grid.Cells(1, r));
    return rows.join(QLatin1Char(' '));
}

QString savedNotes() {
    TData saved;
    std::string problem;
    if (!saved.ReadWhole(TData::FileName, problem))
        return QString::fromStdString("unreadable: " + problem);
    QStringList notes;
    for (const TNote& n : saved.Notes)
        notes << QString::number(n.Id) + QLatin1Char('=') + QString::fromStdString(n.Title);
    return notes.join(QLatin1Char(' '));
}

QString statusText() {
    return MainForm->StatusBar1->PanelText(1);
}

int32_t selectedId() {
    const TNote* note = Data->SelectedNote();
    return note ? note->Id : -1;
}

} // namespace

class TestFileWatch : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchDir> m_dir;

    void start(const QByteArray& file) {
        if (!file.isEmpty())
            QVERIFY(writeAll(TData::FileName, file));
        StartUp();
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    }

private Q_SLOTS:
    void init() {
        m_dir = std::make_unique<ScratchDir>();
        QVERIFY(m_dir->entered());
    }

    void cleanup() {
        ShutDown();
        m_dir.reset();
    }

    // Idle, the list shows the changed file within two seconds, as the user left it, and says
    // why in the status line without a message box.
    void reloadKeepsTheView_data() {
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("listed");
        QTest::newRow("filtered by category") << QString() << "2=B 4=D 5=E 6=F";
        QTest::newRow("found") << QStringLiteral("body") << "1=A 2=B 3=C 4=D 5=E 6=F 7=G";
    }

    void reloadKeepsTheView() {
        QFETCH(QString, find);
        start(dataFile("1=A 2=B@Home 3=C 4=D@Home 5=E@Home"));
        const int home = MainForm->ComboBox1->findText(QStringLiteral("Home"));
        MainForm->ComboBox1->setCurrentIndex(home);
        MainForm->ComboBox1Change();
        if (!find.isEmpty()) {
            MainForm->Memo1->Lines().setText(find);
            char enter = '\r';
            MainForm->Memo1KeyPress(enter);
        }
        for (int row = 1; selectedId() != 4 && row < MainForm->StringGrid1->RowCount(); ++row)
            MainForm->StringGrid1->setRow(row);
        QCOMPARE(selectedId(), 4);
        QTest::qWait(800); // the program is idle

        arrive(QString::fromLatin1(TData::FileName),
               dataFile("1=A 2=B@Home 3=C 4=D@Home 5=E@Home 6=F@Home 7=G"));
        QTRY_VERIFY_WITH_TIMEOUT(listed().contains(QStringLiteral("6=F")), 2000);
        QTEST(listed(), "listed");
        QCOMPARE(MainForm->ComboBox1->currentText(), QStringLiteral("Home"));
        QCOMPARE(MainForm->FoundText, find);
        QCOMPARE(selectedId(), 4);
        QVERIFY2(statusText().contains(QStringLiteral("reloaded")), qPrintable(statusText()));
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(Data->Notes.size(), std::size_t(7));
    }

    // A changed file that does not load whole is not shown at once: it is given time to be
    // completed, then read as start-up reads a damaged file, and said so.
    void damagedFileIsReadAsStartUpDoes() {
        start(dataFile("1=A 2=B"));
        const QByteArray changed = dataFile("1=X 2=Y 3=Z");
        arrive(QString::fromLatin1(TData::FileName), changed.left(changed.size() - 5));
        QTest::qWait(1500);
        QCOMPARE(listed(), QStringLiteral("1=A 2=B"));
        support::Box seen;
        support::answerBox(QStringLiteral("OK"), seen);
        QTRY_VERIFY_WITH_TIMEOUT(listed() == QStringLiteral("1=X 2=Y"), 5000);
        QTRY_VERIFY(seen.text.contains(QStringLiteral("damaged")));
        support::whenModal(QStringLiteral("TNoteForm"), [](QWidget*) {
            NoteForm->setTitle("Mine");
            QTest::mouseClick(NoteForm->BitBtn1, Qt::LeftButton);
        });
        support::Box kept;
        support::answerBox(QStringLiteral("OK"), kept);
        MainForm->Add1Click();
        QVERIFY(kept.text.contains(QStringLiteral("Quillbox.dat.damaged")));
        QCOMPARE(savedNotes(), QStringLiteral("1=X 2=Y 3=Mine"));
        QCOMPARE(readAll(QStringLiteral("Quillbox.dat.damaged")), changed.left(changed.size() - 5));
    }

    // A note typed while another program's change is not yet shown is merged with it at the
    // save: the file holds the notes of both, and no copy is kept aside.
    void changeOfOursMeetsTheirs() {
        start(dataFile("1=A 2=B"));
        arrive(QString::fromLatin1(TData::FileName), dataFile("1=A 2=B 3=Theirs"));
        support::whenModal(QStringLiteral("TNoteForm"), [](QWidget*) {
            NoteForm->setTitle("Ours");
            QTest::mouseClick(NoteForm->BitBtn1, Qt::LeftButton);
        });
        MainForm->Add1Click();
        QCOMPARE(savedNotes(), QStringLiteral("1=A 2=B 3=Ours 4=Theirs"));
        QVERIFY(!QFile::exists(QStringLiteral("Quillbox.dat.changed")));
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY2(statusText().contains(QStringLiteral("merged")), qPrintable(statusText()));
    }

    // The note being edited when the list is reloaded: OK puts the edit on the note with its id
    // in the new list, or brings it back if the other program deleted it.
    void editorOpenDuringReload_data() {
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("saved");
        QTest::newRow("note changed there")
            << "1=A 2=B2 3=C 4=New" << "1=A 2=Edited 3=C 4=New";
        QTest::newRow("note deleted there") << "1=A 3=C 4=New" << "1=A 2=Edited 3=C 4=New";
    }

    void editorOpenDuringReload() {
        QFETCH(QString, theirs);
        start(dataFile("1=A 2=B 3=C"));
        MainForm->StringGrid1->setRow(2);
        QCOMPARE(selectedId(), 2);
        support::whenModal(QStringLiteral("TNoteForm"), [theirs](QWidget*) {
            arrive(QString::fromLatin1(TData::FileName), dataFile(theirs));
            QTRY_VERIFY_WITH_TIMEOUT(statusText().contains(QStringLiteral("reloaded")), 2000);
            NoteForm->setTitle("Edited");
            QTest::mouseClick(NoteForm->BitBtn1, Qt::LeftButton);
        });
        MainForm->Edit2Click();
        QTEST(savedNotes(), "saved");
    }

    // Copies a sync tool or Quillbox kept aside are merged in with no action of the user's and
    // removed once the merged notes are saved.
    void keptCopiesAreMerged_data() {
        QTest::addColumn<QString>("copy");
        QTest::newRow("Syncthing") << "Quillbox.sync-conflict-20261213-061502-7QX3XYZ.dat";
        QTest::newRow("Nextcloud") << "Quillbox (conflicted copy 2026-12-13 061502).dat";
        QTest::newRow("Dropbox") << "Quillbox (laptop's conflicted copy 2026-12-13).dat";
        QTest::newRow("Quillbox") << "Quillbox.dat.changed-2";
    }

    void keptCopiesAreMerged() {
        QFETCH(QString, copy);
        start(dataFile("1=A 2=B 3=Here"));
        arrive(copy, dataFile("1=A 2=B2 3=There"));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(copy), 3000);
        QCOMPARE(savedNotes(), QStringLiteral("1=A 2=B 3=Here 4=B2 (conflict) 5=There (conflict)"));
        QCOMPARE(listed(), savedNotes());
        QVERIFY2(statusText().contains(copy), qPrintable(statusText()));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Nothing is merged from a copy that does not load whole: it stays, and the user is told
    // without being stopped.
    void copyNotWholeStays() {
        start(dataFile("1=A"));
        const QString copy = QStringLiteral("Quillbox.sync-conflict-20261213-061502-7QX3XYZ.dat");
        const QByteArray cut = dataFile("1=A 2=B");
        arrive(copy, cut.left(cut.size() - 4));
        QTRY_VERIFY_WITH_TIMEOUT(MainForm->findChild<QMessageBox*>(QStringLiteral("NotMerged")),
                                 3000);
        auto* box = MainForm->findChild<QMessageBox*>(QStringLiteral("NotMerged"));
        QVERIFY(box->isVisible() && !box->isModal());
        QVERIFY(box->text().contains(copy));
        QVERIFY(QFile::exists(copy));
        QCOMPARE(savedNotes(), QStringLiteral("1=A"));
        QCOMPARE(listed(), QStringLiteral("1=A"));
    }
};

QTEST_MAIN(TestFileWatch)
#include "tst_filewatch.moc"
