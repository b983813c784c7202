#include "mainformfixture.h"
#include "platform/application.h"
#include "store/data.h"
#include "store/savecopy.h"
#include "support/files.h"
#include "support/modal.h"
#include "ui/forms.h"
#include "ui/mainform.h"
#include "ui/noteform.h"
#include "ui/savecommand.h"
#include "ui/startup.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// The notes a data file at `path` holds, read as start-up reads the data file.
std::vector<TText> titlesIn(const QString& path) {
    std::vector<TText> titles;
    const QString previous = QDir::currentPath();
    QTemporaryDir dir;
    if (!QFile::copy(path, dir.filePath(QString::fromLatin1(TData::FileName))) ||
        !QDir::setCurrent(dir.path()))
        return titles;
    TData data;
    if (data.Load().status == TLoadResult::Status::Loaded)
        for (const TNote& note : data.Notes)
            titles.push_back(note.Title);
    QDir::setCurrent(previous);
    return titles;
}

// Answers the exit prompt with `answers` in turn (Cancel once they run out), the save failure
// and copy failure messages with OK, the file dialog's question whether to replace a file with
// Yes, and the copy's file dialog with `copyName` in `copyFolder` (cancelled when empty), noting
// what was shown.
struct Script {
    QStringList answers;
    QString copyFolder;
    QString copyName;
    int prompts = 0;
    int failures = 0;
    support::Box prompt;
    support::Box copyFailure;
    std::vector<QPointer<QTimer>> watches;

    void start() {
        const auto anyBox = [](QWidget* w) {
            return qobject_cast<QMessageBox*>(w) != nullptr;
        };
        watches.push_back(support::whenModal(
            anyBox,
            [this](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                start();
                if (box->objectName() != QStringLiteral("MessageBox")) {
                    box->button(QMessageBox::Yes)->click();
                    return;
                }
                if (box->windowTitle() == QStringLiteral("Save Failed")) {
                    ++failures;
                    box->findChild<QAbstractButton*>(QStringLiteral("OK"))->click();
                    return;
                }
                if (box->windowTitle() == QStringLiteral("Save a Copy")) {
                    ++copyFailure.shown;
                    copyFailure.text = box->text();
                    box->findChild<QAbstractButton*>(QStringLiteral("OK"))->click();
                    return;
                }
                const QString answer = answers.value(prompts++, QStringLiteral("Cancel"));
                prompt.text = box->text();
                prompt.caption = box->windowTitle();
                prompt.icon = box->icon();
                prompt.buttons.clear();
                for (QAbstractButton* b : box->buttons())
                    prompt.buttons << b->objectName();
                prompt.buttons.sort();
                if (answer == QStringLiteral("SaveCopy"))
                    watches.push_back(support::whenSaveDialog([this](QFileDialog* dialog) {
                        if (copyName.isEmpty())
                            dialog->reject();
                        else
                            support::typeAndSave(dialog, copyFolder, copyName);
                    }));
                box->findChild<QAbstractButton*>(answer)->click();
            },
            QStringLiteral("no message box appeared")));
    }

    // Withdraws the answers still waiting, so that none outlives the test.
    ~Script() {
        for (const QPointer<QTimer>& watch : watches)
            delete watch.data();
    }
};

} // namespace

class tst_ExitPrompt : public QObject {
    Q_OBJECT

    mainformtest::MainFormRun m_run;
    // The home folder, where a failed save keeps its copy of the notes.
    std::unique_ptr<QTemporaryDir> m_home;
    QByteArray m_oldHome;

    QString homeCopy() const {
        return m_home->filePath(QStringLiteral("Quillbox unsaved notes.dat"));
    }

    // Starts the program in a folder that is then removed under it and adds a note through the
    // editor: its save fails, even for root, and the change is pending.
    void startWithPendingChange() {
        QVERIFY(QDir(m_run.dir().path()).mkdir(QStringLiteral("gone")));
        QVERIFY(QDir::setCurrent(m_run.dir().filePath(QStringLiteral("gone"))));
        mainformtest::start();
        QVERIFY(QDir(m_run.dir().path()).rmdir(QStringLiteral("gone")));
        addNote(QStringLiteral("Typed before the exit"));
        QVERIFY(SavePending());
    }

    // The text of the last failure message addNote answered.
    static inline QString lastFailure;

    static void addNote(const QString& title) {
        support::Box failure;
        support::whenModal(QStringLiteral("TNoteForm"), [&](QWidget* w) {
            auto* form = static_cast<TNoteForm*>(w);
            form->Edit1->setText(title);
            support::answerBox(QStringLiteral("OK"), failure);
            form->BitBtn1->click();
        });
        MainForm->Add1Click();
        lastFailure = failure.text;
        QCOMPARE(failure.shown, 1);
        QCOMPARE(failure.caption, QStringLiteral("Save Failed"));
    }

private Q_SLOTS:
    void initTestCase() { m_run.initTestCase(); }

    void init() {
        QVERIFY(m_run.init());
        m_home = std::make_unique<QTemporaryDir>();
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_home->path()));
    }

    void cleanup() {
        m_run.cleanup();
        qputenv("HOME", m_oldHome);
        m_home.reset();
    }

    // Every way out of the prompt, from File > Exit and from the close box.
    void answers_data() {
        QTest::addColumn<bool>("fromExit");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("folderBack"); // the data folder exists again before the answer
        QTest::addColumn<QString>("copyName");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("closed");

        QTest::newRow("cancel") << true << QStringList{"Cancel"} << false << "" << 1 << 0 << false;
        QTest::newRow("close box, cancel")
            << false << QStringList{"Cancel"} << false << "" << 1 << 0 << false;
        QTest::newRow("discard") << true << QStringList{"Discard"} << false << "" << 1 << 0 << true;
        QTest::newRow("save again, the folder is back")
            << false << QStringList{"SaveAgain"} << true << "" << 1 << 0 << true;
        QTest::newRow("save again, failing again, then cancel")
            << true << QStringList{"SaveAgain", "Cancel"} << false << "" << 2 << 1 << false;
        QTest::newRow("save a copy")
            << true << QStringList{"SaveCopy"} << false << "kept.dat" << 1 << 0 << true;
        QTest::newRow("copy dialog cancelled, then cancel")
            << false << QStringList{"SaveCopy", "Cancel"} << false << "" << 2 << 0 << false;
        QTest::newRow("copy onto the data file refused, then discard")
            << true << QStringList{"SaveCopy", "Discard"} << true << "Quillbox.dat" << 2 << 0
            << true;
    }
    void answers() {
        QFETCH(bool, fromExit);
        QFETCH(QStringList, answers);
        QFETCH(bool, folderBack);
        QFETCH(QString, copyName);
        QFETCH(int, prompts);
        QFETCH(int, failures);
        QFETCH(bool, closed);

        const QByteArray older = QByteArrayLiteral("an older data file, kept as it is");
        startWithPendingChange();
        if (folderBack) {
            QVERIFY(QDir::setCurrent(m_run.dir().path()));
            if (copyName == QStringLiteral("Quillbox.dat"))
                QVERIFY(support::writeAll(m_run.dir().filePath(copyName), older));
        }
        Script script;
        script.answers = answers;
        script.copyFolder = m_run.dir().path();
        script.copyName = copyName;
        script.start();
        if (fromExit)
            MainForm->Exit1->trigger();
        else
            MainForm->close();

        QCOMPARE(script.prompts, prompts);
        QCOMPARE(script.failures, failures);
        QCOMPARE(script.prompt.caption, QStringLiteral("Quillbox 1.3"));
        QCOMPARE(script.prompt.icon, QMessageBox::Warning);
        QCOMPARE(script.prompt.buttons,
                 (QStringList{"Cancel", "Discard", "SaveAgain", "SaveCopy"}));
        QVERIFY2(script.prompt.text.contains(QStringLiteral("could not be saved")),
                 qPrintable(script.prompt.text));
        QCOMPARE(MainForm->isVisible(), !closed);
        QCOMPARE(Data->Notes.back().Title, TText("Typed before the exit"));
        QCOMPARE(SavePending(), !closed);
        // The copy kept at the failure lasts while the change is pending, not after.
        QCOMPARE(QFileInfo::exists(homeCopy()), !closed);

        const QString dataFile = m_run.dir().filePath(QString::fromLatin1(TData::FileName));
        if (copyName == QStringLiteral("Quillbox.dat")) {
            QCOMPARE(script.copyFailure.shown, 1);
            QVERIFY2(script.copyFailure.text.contains(QStringLiteral("data file itself")),
                     qPrintable(script.copyFailure.text));
            QCOMPARE(support::readAll(dataFile), older);
        } else if (!copyName.isEmpty()) {
            QCOMPARE(titlesIn(m_run.dir().filePath(copyName)),
                     (std::vector<TText>{"Typed before the exit"}));
        } else if (answers == QStringList{"SaveAgain"}) {
            QCOMPARE(titlesIn(dataFile), (std::vector<TText>{"Typed before the exit"}));
        } else {
            QCOMPARE(QDir(m_run.dir().path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                     QStringList());
        }
    }

    // With every change saved the run ends without a word, also after a save that failed once
    // and then succeeded.
    void nothingPendingIsSilent() {
        startWithPendingChange();
        QVERIFY(QDir::setCurrent(m_run.dir().path()));
        support::whenModal(QStringLiteral("TNoteForm"), [](QWidget* w) {
            auto* form = static_cast<TNoteForm*>(w);
            form->Edit1->setText(QStringLiteral("Saved"));
            form->BitBtn1->click();
        });
        MainForm->Add1Click();
        QVERIFY(!SavePending());
        MainForm->Exit1->trigger();
        QVERIFY(!MainForm->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // A failed save keeps a copy of the notes in the home folder before it is told, one for the
    // run, rewritten while the change is pending; ending without a question saves again, else
    // keeps that copy; a save that succeeds removes it and its record.
    void keptWithoutAsking() {
        startWithPendingChange();
        QCOMPARE(titlesIn(homeCopy()), (std::vector<TText>{"Typed before the exit"}));
        MainForm->KeepPendingChange();
        addNote(QStringLiteral("Second"));
        QVERIFY2(lastFailure.contains(homeCopy()), qPrintable(lastFailure));
        MainForm->KeepPendingChange();
        QVERIFY(SavePending());
        QCOMPARE(QDir(m_home->path()).entryList(QDir::Files),
                 QStringList{"Quillbox unsaved notes.dat"});
        QCOMPARE(titlesIn(homeCopy()), (std::vector<TText>{"Typed before the exit", "Second"}));

        addNote(QStringLiteral("Third"));
        QVERIFY(QDir::setCurrent(m_run.dir().path()));
        MainForm->KeepPendingChange();
        QVERIFY(!SavePending());
        QCOMPARE(titlesIn(m_run.dir().filePath(QString::fromLatin1(TData::FileName))).size(),
                 std::size_t(3));
        QCOMPARE(QDir(m_home->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A copy written where no file can be made fails with a reason and leaves nothing behind.
    void copyIntoAMissingFolder() {
        TData data;
        QVERIFY(data.AddNote("n", "None", 0, "b"));
        const TSaveResult result = SaveCopy(
            data,
            QFile::encodeName(m_run.dir().filePath(QStringLiteral("no/such.dat"))).toStdString());
        QVERIFY(!result.ok);
        QVERIFY(!result.error.empty());
        QCOMPARE(QDir(m_run.dir().path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
    }
};

QTEST_MAIN(tst_ExitPrompt)
#include "tst_exitprompt.moc"
