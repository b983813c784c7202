/*
 * Checks that one data folder has one running claim within a process: the first ClaimFolder
 * returns Claimed and leaves a lock file in the runtime directory, not in the folder. A later
 * claim from another thread on the same folder, directly or through a symlink, returns HandedOver
 * and makes the first emit Activate, while a different folder is Claimed on its own. Each test
 * gets a fresh temporary tree whose private runtime directory is set as XDG_RUNTIME_DIR and
 * restored in cleanup.
 */
#include "ui/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

// One running copy per data folder, within one process: the later start asks from a thread of
// its own, as another process would, while the running copy's loop answers.
class tst_SingleInstance : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_oldRuntime;

    // Claims from a new thread while this thread pumps events every 5 ms, so the first instance
    // can answer; `claim` is captured by reference, which holds because the loop waits until the
    // thread ends.
    static TSingleInstance::Claim claimElsewhere(const QString& folder) {
        TSingleInstance::Claim claim = TSingleInstance::Claim::InUse;
        std::unique_ptr<QThread> later(
            QThread::create([&claim, folder] { claim = TSingleInstance(folder).ClaimFolder(); }));
        later->start();
        while (!later->wait(5))
            QCoreApplication::processEvents();
        return claim;
    }

    QStringList runtimeEntries(const QString& pattern) const {
        return QDir(m_dir->filePath(QStringLiteral("runtime"))).entryList({pattern}, QDir::Files);
    }

private Q_SLOTS:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("runtime")));
        // Owner-only permissions, as expected of an XDG runtime directory.
        QVERIFY(QFile::setPermissions(m_dir->filePath(QStringLiteral("runtime")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir->filePath(QStringLiteral("runtime"))));
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("notes")));
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("other")));
        // The link lets one row reach the same folder under another path; a handover there shows
        // that both paths count as one folder.
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("notes")),
                            m_dir->filePath(QStringLiteral("link"))));
    }

    void cleanup() {
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
        // Deleting the tree also removes any lock file left behind.
        m_dir.reset();
    }

    void laterStart_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("the same folder") << "notes" << true;
        QTest::newRow("the same folder through a link") << "link" << true;
        QTest::newRow("another folder") << "other" << false;
    }
    void laterStart() {
        QFETCH(QString, folder);
        QFETCH(bool, handedOver);
        TSingleInstance first(m_dir->filePath(QStringLiteral("notes")));
        QCOMPARE(first.ClaimFolder(), TSingleInstance::Claim::Claimed);
        // Nothing beside the data file, for a sync tool to carry to another machine.
        QCOMPARE(QDir(m_dir->filePath(QStringLiteral("notes")))
                     .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList());
        // Exactly one lock file for the one claim.
        QCOMPARE(runtimeEntries(QStringLiteral("*.lock")).size(), 1);
        QSignalSpy activate(&first, &TSingleInstance::Activate);

        QCOMPARE(claimElsewhere(m_dir->filePath(folder)),
                 handedOver ? TSingleInstance::Claim::HandedOver : TSingleInstance::Claim::Claimed);
        // Activate is emitted only when the later start was handed over.
        QCOMPARE(activate.count(), handedOver ? 1 : 0);
    }

    // The folder is free again once its copy has ended, and its lock is gone.
    void freedAtTheEnd() {
        const QString notes = m_dir->filePath(QStringLiteral("notes"));
        {
            TSingleInstance first(notes);
            QCOMPARE(first.ClaimFolder(), TSingleInstance::Claim::Claimed);
        }
        // Ending the instance removes its lock file, and a new claim then succeeds.
        QCOMPARE(runtimeEntries(QStringLiteral("*.lock")), QStringList());
        TSingleInstance next(notes);
        QCOMPARE(next.ClaimFolder(), TSingleInstance::Claim::Claimed);
    }
};

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
