// The data file as other programs and the system leave it: changed, replaced or removed while
// Quillbox runs, unreadable, in a folder that takes no new file, linked.

#include "storetest.h"

#include <QFileInfo>
#include <QTest>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Another program, acting once at the moment a save has written its new file and syncs it: the
// last step before the new file is put in place.
static std::function<void()> duringSave;

extern "C" int fsync(int fd) {
    if (duringSave)
        std::exchange(duringSave, nullptr)();
    return int(::syscall(SYS_fsync, fd));
}

namespace {
struct stat statOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

QByteArray storeFile(int notes, const QByteArray& tag) {
    QByteArray records;
    for (int i = 1; i <= notes; ++i)
        records += noteRecord(i, tag + " " + QByteArray::number(i), "Work", 0, "body");
    return header(notes, 1) + counted("Work") + records;
}
} // namespace

class TestDiskChanges : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Whatever another program did to the file since the store last read or wrote it, that
    // version is kept whole beside it before the store's own is written, and only once.
    void changedFileIsKeptAside_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("replaced by a new file") << "replace";
        QTest::newRow("rewritten in place, same size") << "rewrite";
        QTest::newRow("rewritten in place, size and time restored") << "restore";
        QTest::newRow("only the time's nanoseconds differ") << "nanoseconds";
        QTest::newRow("appended to") << "append";
        QTest::newRow("made where there was none") << "create";
    }
    void changedFileIsKeptAside() {
        QFETCH(QString, change);
        ScratchDir dir;
        const QByteArray ours = storeFile(3, "ours");
        if (change != "create")
            QVERIFY(writeAll(dir.file(), ours));
        TData d;
        QVERIFY(d.Load().status != TLoadResult::Status::Unreadable);
        QVERIFY(d.AddNote("first change", "Work", 0, ""));
        QVERIFY(d.Save().ok);
        const QByteArray saved = readAll(dir.file());
        const struct stat before = statOf(dir.file());

        QByteArray theirs = storeFile(3, "them");
        if (change == "replace" || change == "create") {
            QVERIFY(writeAll(dir.file() + ".sync", theirs));
            QVERIFY(::rename(QFile::encodeName(dir.file() + ".sync").constData(),
                             TData::FileName) == 0);
        } else if (change == "rewrite" || change == "restore") {
            theirs = saved;
            theirs.replace("ours", "them");
            QFile f(dir.file());
            QVERIFY(f.open(QIODevice::ReadWrite)); // no truncation: the same size and inode
            QCOMPARE(f.write(theirs), theirs.size());
            f.close();
            // Only the change time, which no program can set back, still tells.
            const timespec times[2] = {before.st_atim, before.st_mtim};
            if (change == "restore")
                QVERIFY(::utimensat(AT_FDCWD, TData::FileName, times, 0) == 0);
        } else if (change == "append") {
            theirs = saved + "tail";
            QFile f(dir.file());
            QVERIFY(f.open(QIODevice::Append));
            QCOMPARE(f.write("tail"), qint64(4));
        } else {
            theirs = saved;
            timespec times[2] = {before.st_atim, before.st_mtim};
            times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
            QVERIFY(::utimensat(AT_FDCWD, TData::FileName, times, 0) == 0);
        }

        QVERIFY(d.AddNote("second change", "Work", 0, ""));
        const TSaveResult s = d.Save();
        QVERIFY2(s.ok, s.error.c_str());
        QCOMPARE(s.kept, TSaveResult::Kept::Changed);
        QCOMPARE(QString::fromStdString(s.keptCopy),
                 QFileInfo(dir.file() + ".changed").absoluteFilePath());
        QCOMPARE(readAll(dir.file() + ".changed"), theirs);
        TData back;
        QCOMPARE(back.Load().status, TLoadResult::Status::Loaded);
        QCOMPARE(back.Notes.size(), d.Notes.size());
        QCOMPARE(back.Notes.back().Title, std::string("second change"));

        // Told once: the next saves replace the store's own file without another copy.
        const TSaveResult next = d.Save();
        QCOMPARE(next.kept, TSaveResult::Kept::None);
        QVERIFY(next.keptCopy.empty());
        QCOMPARE(filesHere(),
                 (QStringList{TData::FileName, QString(TData::FileName) + ".changed"}));
    }

    void changedCopiesNeverOverwrite() {
        ScratchDir dir;
        QVERIFY(writeAll(dir.file() + ".changed", "older copy"));
        TData d;
        QCOMPARE(d.Load().status, TLoadResult::Status::Missing);
        QVERIFY(writeAll(dir.file(), storeFile(1, "them")));
        const TSaveResult s = d.Save();
        QVERIFY(s.ok);
        QCOMPARE(QString::fromStdString(s.keptCopy),
                 QFileInfo(dir.file() + ".changed-2").absoluteFilePath());
        QCOMPARE(readAll(dir.file() + ".changed"), QByteArray("older copy"));
        QCOMPARE(readAll(dir.file() + ".changed-2"), storeFile(1, "them"));
    }

    // Another program replaces, rewrites, makes or removes the file while a save is writing its
    // own: the version it left is kept whole, never renamed over.
    void changedDuringSave_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("replaced by a new file") << "replace";
        QTest::newRow("rewritten in place, size and time restored") << "restore";
        QTest::newRow("made where there was none") << "create";
        QTest::newRow("removed") << "remove";
    }
    void changedDuringSave() {
        QFETCH(QString, change);
        ScratchDir dir;
        if (change != "create")
            QVERIFY(writeAll(dir.file(), storeFile(3, "ours")));
        TData d;
        QVERIFY(d.Load().status != TLoadResult::Status::Unreadable);
        QVERIFY(d.AddNote("ours too", "Work", 0, ""));
        QByteArray theirs = storeFile(3, "them");
        duringSave = [&] {
            if (change == "replace" || change == "create") {
                QVERIFY(writeAll(dir.file("sync.tmp"), theirs));
                QVERIFY(::rename("sync.tmp", TData::FileName) == 0);
            } else if (change == "restore") {
                const struct stat before = statOf(dir.file());
                theirs = readAll(dir.file()).replace("ours", "them");
                QFile f(dir.file());
                QVERIFY(f.open(QIODevice::ReadWrite));
                QCOMPARE(f.write(theirs), theirs.size());
                f.close();
                const timespec times[2] = {before.st_atim, before.st_mtim};
                QVERIFY(::utimensat(AT_FDCWD, TData::FileName, times, 0) == 0);
            } else {
                QVERIFY(QFile::remove(dir.file()));
            }
        };
        const TSaveResult s = d.Save();
        QVERIFY(!duringSave);
        QVERIFY2(s.ok, s.error.c_str());
        TData back;
        QCOMPARE(back.Load().status, TLoadResult::Status::Loaded);
        QCOMPARE(back.Notes.size(), d.Notes.size());
        QCOMPARE(back.Notes.back().Title, std::string("ours too"));
        if (change == "remove") {
            QCOMPARE(s.kept, TSaveResult::Kept::None);
            QCOMPARE(filesHere(), QStringList{TData::FileName});
            return;
        }
        QCOMPARE(s.kept, TSaveResult::Kept::Changed);
        QCOMPARE(QString::fromStdString(s.keptCopy),
                 QFileInfo(dir.file() + ".changed").absoluteFilePath());
        QCOMPARE(readAll(dir.file() + ".changed"), theirs);
        QCOMPARE(filesHere(),
                 (QStringList{TData::FileName, QString(TData::FileName) + ".changed"}));
    }

    // Whatever stands in the way of a save is named in its message: here a folder where the
    // new file is written.
    void blockedSaveNamesThePath() {
        ScratchDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QString(TData::FileName) + TData::TempSuffix));
        TData d;
        d.Load();
        QVERIFY(d.AddNote("one", "Work", 0, ""));
        const TSaveResult s = d.Save();
        QVERIFY(!s.ok);
        const std::string in =
            QFileInfo(dir.file() + TData::TempSuffix).absoluteFilePath().toStdString();
        QVERIFY2(s.error.find(in) != std::string::npos, s.error.c_str());
    }

    // A data file that is a link another user made in a folder shared with everyone, where only
    // owners may remove files (as /tmp): the file it points at is never written, and the
    // message names the link's target.
    void foreignLinkInSharedFolderIsNotFollowed() {
        if (::geteuid() != 0)
            QSKIP("not run: a link owned by another user can only be made by root");
        ScratchDir dir;
        QVERIFY(QDir(dir.path()).mkdir("shared"));
        const QByteArray shared = QFile::encodeName(dir.file("shared"));
        QVERIFY(::chmod(shared.constData(), 01777) == 0);
        const QByteArray victim = storeFile(1, "mine");
        QVERIFY(writeAll(dir.file("victim.dat"), victim));
        QVERIFY(QFile::link(dir.file("victim.dat"), dir.file("shared/Quillbox.dat")));
        QVERIFY(::lchown(QFile::encodeName(dir.file("shared/Quillbox.dat")).constData(),
                         unprivilegedUid(), unprivilegedGid()) == 0);
        QDir::setCurrent(dir.file("shared"));
        TData d;
        d.Load();
        QVERIFY(d.AddNote("planted", "Work", 0, ""));
        const TSaveResult s = d.Save();
        QDir::setCurrent(dir.path());
        QVERIFY(!s.ok);
        QVERIFY2(s.error.find(QFile::encodeName(dir.file("victim.dat")).toStdString()) !=
                     std::string::npos,
                 s.error.c_str());
        QCOMPARE(readAll(dir.file("victim.dat")), victim);
        QVERIFY(QFileInfo(dir.file("shared/Quillbox.dat")).isSymLink());
    }

    // A file removed since the last save is simply written again: there is nothing to keep.
    void vanishedFileIsWrittenAgain() {
        ScratchDir dir;
        QVERIFY(writeAll(dir.file(), storeFile(2, "ours")));
        TData d;
        QCOMPARE(d.Load().status, TLoadResult::Status::Loaded);
        QVERIFY(QFile::remove(dir.file()));
        const TSaveResult s = d.Save();
        QVERIFY(s.ok);
        QCOMPARE(s.kept, TSaveResult::Kept::None);
        QCOMPARE(readAll(dir.file()), storeFile(2, "ours"));
        QCOMPARE(filesHere(), QStringList{TData::FileName});
    }

    // A file the store could not read is never replaced by it, even once it becomes readable;
    // starting on it makes no copies. Only a file removed since can be written.
    void unreadFileIsNeverReplaced() {
        ScratchDir dir;
        QVERIFY(QDir(dir.path()).mkdir("notes"));
        const QByteArray notes = storeFile(5, "five");
        QVERIFY(writeAll(dir.file("notes/Quillbox.dat"), notes));
        std::string owned = giveAway(dir.file("notes/Quillbox.dat"), 0200);
        QVERIFY2(owned.empty(), owned.c_str());
        for (const QString& folder : {dir.file("notes"), dir.path()}) {
            owned = giveAway(folder, 0700);
            QVERIFY2(owned.empty(), owned.c_str());
        }

        const QString failure = inChild([&]() -> std::string {
            const std::string dropped = dropPrivileges();
            CHILD_CHECK(dropped.empty());
            CHILD_CHECK(QDir::setCurrent(dir.file("notes")));
            for (int start = 0; start < 2; ++start) {
                TData again;
                CHILD_CHECK(again.Load().status == TLoadResult::Status::Unreadable);
            }
            TData d;
            const TLoadResult r = d.Load();
            CHILD_CHECK(r.status == TLoadResult::Status::Unreadable);
            CHILD_CHECK(r.problem == std::strerror(EACCES));
            d.AddCategory(TCategory("Home"));
            const TSaveResult refused = d.Save();
            CHILD_CHECK(!refused.ok && refused.unread);
            CHILD_CHECK(refused.error.find("could not read it") != std::string::npos);

            // Readable now, but the store still does not hold what the file holds.
            CHILD_CHECK(::chmod(TData::FileName, 0600) == 0);
            const TSaveResult still = d.Save();
            CHILD_CHECK(!still.ok && still.unread);
            CHILD_CHECK(readAll(TData::FileName) == notes);
            CHILD_CHECK(filesHere() == QStringList{TData::FileName});

            // Its folder renamed meanwhile: still the same file.
            CHILD_CHECK(::rename(QFile::encodeName(dir.path() + "/notes").constData(),
                                 QFile::encodeName(dir.path() + "/renamed").constData()) == 0);
            const TSaveResult renamed = d.Save();
            CHILD_CHECK(!renamed.ok && renamed.unread);
            CHILD_CHECK(readAll(TData::FileName) == notes);

            CHILD_CHECK(::rename(TData::FileName, "moved away") == 0);
            CHILD_CHECK(d.Save().ok);
            TData back;
            CHILD_CHECK(back.Load().categoriesRead == 1);
            return {};
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(readAll(dir.file("renamed/moved away")), notes);
    }

    // A folder that takes no new file: the file itself is rewritten in place, keeping its
    // identity and mode, and nothing else appears beside it.
    void readOnlyFolderWritesInPlace() {
        ScratchDir dir;
        QVERIFY(writeAll(dir.file(), storeFile(2, "ours")));
        const std::string owned = giveAway(dir.file(), 0640);
        QVERIFY2(owned.empty(), owned.c_str());
        const ino_t inode = statOf(dir.file()).st_ino;
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0555) == 0);

        const QString failure = inChild([&]() -> std::string {
            const std::string dropped = dropPrivileges();
            CHILD_CHECK(dropped.empty());
            TData d;
            CHILD_CHECK(d.Load().status == TLoadResult::Status::Loaded);
            CHILD_CHECK(d.AddNote("kept", "Work", 0, std::string(5000, 'k')));
            const TSaveResult grown = d.Save();
            CHILD_CHECK(grown.ok && grown.inPlace);
            d.Notes.removeAll(TNote(3));
            CHILD_CHECK(d.Save().ok); // shorter than the file it overwrites
            CHILD_CHECK(d.AddNote("last", "Work", 0, ""));
            CHILD_CHECK(d.Save().ok);
            return {};
        });
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0700) == 0);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const struct stat after = statOf(dir.file());
        QCOMPARE(after.st_ino, inode);
        QCOMPARE(after.st_mode & 07777, mode_t(0640));
        QCOMPARE(filesHere(), QStringList{TData::FileName});
        TData back;
        QCOMPARE(back.Load().status, TLoadResult::Status::Loaded);
        QCOMPARE(ids(back), (std::vector<int>{1, 2, 4}));
    }

    // Saving by rename: the file keeps its mode, and a symbolic link in its place stays a link
    // to the file it names, which is written.
    void modeAndLinks() {
        ScratchDir dir;
        QVERIFY(QDir(dir.path()).mkdir("elsewhere"));
        QVERIFY(writeAll(dir.file("elsewhere/notes.dat"), storeFile(1, "ours")));
        QVERIFY(::chmod(QFile::encodeName(dir.file("elsewhere/notes.dat")).constData(), 0604) == 0);
        QVERIFY(QFile::link("elsewhere/notes.dat", TData::FileName));
        TData d;
        QCOMPARE(d.Load().status, TLoadResult::Status::Loaded);
        QVERIFY(d.AddNote("two", "Work", 0, ""));
        QVERIFY(d.Save().ok);
        QVERIFY(QFileInfo(dir.file()).isSymLink());
        QCOMPARE(statOf(dir.file("elsewhere/notes.dat")).st_mode & 07777, mode_t(0604));
        QCOMPARE(QDir(dir.file("elsewhere")).entryList(QDir::Files), QStringList{"notes.dat"});
        TData back;
        QCOMPARE(back.Load().notesRead, 2);
    }
};

QTEST_GUILESS_MAIN(TestDiskChanges)
#include "tst_diskchanges.moc"
