/*
 * Checks that saving never leaves the data file half-written or lost: saves killed at random
 * moments, writes stopped by a file-size limit, file systems too small for the new store, a
 * current folder that was removed, header counts far beyond what the file holds, and files that
 * must not be replaced without a copy. Work that changes process state, such as resource limits,
 * signal handling or privileges, runs through inChild, which gives back an empty string or the
 * reason it failed. Permission cases hand files to another owner with giveAway and have the child
 * call dropPrivileges, so folder modes really bind. The fallocate defined here lets a child act as
 * if the file system could not reserve room.
 */
#include "storetest.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

// Set: every file system is one that cannot reserve room for a file (ext2, many network and
// FUSE file systems).
static bool noReserve = false;

// Calls to fallocate in this program reach this definition; with noReserve set it fails with
// EOPNOTSUPP, as on a file system that cannot reserve room, and otherwise it passes its arguments
// straight to the system call.
extern "C" int fallocate(int fd, int mode, off_t offset, off_t len) {
    if (noReserve) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return int(::syscall(SYS_fallocate, fd, mode, offset, len));
}

namespace {
// Adds the category tag, then notes titled "<tag> note <i>" with alternating closed flags and
// 400-byte bodies; oldOrNew recognises a whole store by its count and its last title.
void fill(TData& d, int notes, const std::string& tag) {
    d.AddCategory(TCategory(tag));
    for (int i = 0; i < notes; ++i)
        d.AddNote(tag + " note " + std::to_string(i), tag, uint8_t(i % 2),
                  std::string(400, char('a' + i % 26)));
}

// Loads the data file of the current directory and tells which of the two stores it holds
// whole, or why it is neither.
std::string oldOrNew(int oldNotes, int newNotes) {
    TData d;
    const TLoadResult r = d.Load();
    if (r.status != TLoadResult::Status::Loaded)
        return "the file does not load whole: " + r.problem;
    // The first category's name picks the expected count; any other name gives -1, which no list
    // size matches.
    const std::string tag = d.Categories.empty() ? "" : d.Categories.front().Name;
    const int expected = tag == "old" ? oldNotes : tag == "new" ? newNotes : -1;
    // The size is compared first and both expected counts are positive, so back() is only reached
    // on a non-empty list.
    if (int(d.Notes.size()) != expected ||
        d.Notes.back().Title != tag + " note " + std::to_string(expected - 1))
        return "the file holds neither store whole";
    return {};
}

// Mounts made from here on are this test process's alone, and go with it, however it ends.
bool privateMounts() {
    // unshare gives the process its own mount namespace, and remounting the whole tree private
    // keeps later mounts from spreading outside it; both need privilege, and failure makes the
    // callers skip.
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Lowers only the soft RLIMIT_FSIZE limit; with SIGXFSZ ignored, a write past the limit fails with
// EFBIG instead of the signal ending the process. Returns an empty string on success, otherwise
// the error text.
std::string limitFileSize(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? std::string()
                                                  : std::string(std::strerror(errno));
}
} // namespace

class TestReliability : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A save killed at any moment leaves a file that loads whole, as the old store or the new.
    void killedSaveLeavesOldOrNew() {
        ScratchDir dir;
        const int oldNotes = 500;
        // With this many notes one save lasts long enough for kills to land in its middle.
        const int newNotes = 40000; // about 18 MB
        {
            TData old;
            fill(old, oldNotes, "old");
            QVERIFY(old.Save().ok);
        }
        TData bigger;
        fill(bigger, newNotes, "new");

        // Kills are spread over the time one whole save takes here, and a little past it.
        QElapsedTimer timer;
        timer.start();
        // The timed save runs in a child inside another scratch folder, so measuring it leaves the
        // file under test untouched.
        QVERIFY(inChild([&] {
                    ScratchDir elsewhere;
                    return bigger.Save().ok ? std::string() : std::string("save failed");
                }).isEmpty());
        // A floor of 1 ms (1000000 ns) keeps the waits apart even when the measured save was very
        // fast.
        const qint64 saveNs = std::max<qint64>(timer.nsecsElapsed(), 1000000);

        int sawNew = 0;
        // The wait is saveNs * round / 10, so round 0 kills at once, round 10 after one whole save
        // time and round 11 after 110 percent of it.
        for (int round = 0; round < 12; ++round) {
            const QByteArray before = readAll(dir.file());
            const pid_t pid = ::fork();
            if (pid == 0) {
                // _exit leaves the child without running exit handlers or Qt cleanup inherited
                // from the parent.
                bigger.Save();
                ::_exit(0);
            }
            const qint64 waitNs = saveNs * round / 10;
            const timespec pause{time_t(waitNs / 1000000000), long(waitNs % 1000000000)};
            ::nanosleep(&pause, nullptr);
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
            const std::string verdict = oldOrNew(oldNotes, newNotes);
            QVERIFY2(verdict.empty(), (verdict + " after round " + std::to_string(round)).c_str());
            const QByteArray after = readAll(dir.file());
            // Counts the rounds whose kill came after the new file was in place; the number is
            // only reported, since either outcome passes.
            sawNew += after != before;
            // Start every round from the old store again, so each kill can land on either side.
            // That save clears away whatever the killed one left half-written.
            TData old;
            QCOMPARE(old.Load().status, TLoadResult::Status::Loaded);
            old.Notes.clear();
            old.Categories.clear();
            fill(old, oldNotes, "old");
            QVERIFY(old.Save().ok);
            // Only the data file may remain, so no temporary file from a killed or earlier save is
            // left in the folder.
            QCOMPARE(filesHere(), QStringList{TData::FileName});
        }
        qInfo("the new store was in place after %d of 12 kills", sawNew);
    }

    void writeFailureKeepsTheOldFile_data() {
        QTest::addColumn<int>("limit");
        // 5 bytes stops the write inside the header; (1 << 20) + 100 is 1048676 bytes, just past 1
        // MiB.
        QTest::newRow("limit inside the header") << 5;
        QTest::newRow("limit inside the notes") << 4096;
        QTest::newRow("limit past one buffer") << (1 << 20) + 100;
    }
    void writeFailureKeepsTheOldFile() {
        QFETCH(int, limit);
        ScratchDir dir;
        TData old;
        fill(old, 20, "old");
        QVERIFY(old.Save().ok);
        const QByteArray before = readAll(dir.file());

        // In a child, the lowered file-size limit and the ignored SIGXFSZ end with it and never
        // reach the test process.
        const QString failure = inChild([&]() -> std::string {
            const std::string why = limitFileSize(rlim_t(limit));
            CHILD_CHECK(why.empty());
            TData d;
            CHILD_CHECK(d.Load().status == TLoadResult::Status::Loaded);
            fill(d, 5000, "new");
            const TSaveResult s = d.Save();
            CHILD_CHECK(!s.ok);
            CHILD_CHECK(s.error.find("too large") != std::string::npos);
            CHILD_CHECK(s.path == QFileInfo(dir.file()).absoluteFilePath().toStdString());
            // The failed save keeps everything in memory: 20 loaded notes plus 5000 added gives
            // 5020.
            CHILD_CHECK(d.Notes.size() == 5020);
            return {};
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The original bytes are unchanged and no other file was left beside them.
        QCOMPARE(readAll(dir.file()), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{TData::FileName});
    }

    void fullFileSystemKeepsTheOldFile() {
        ScratchDir dir;
        QVERIFY(QDir(dir.path()).mkdir("small"));
        const QByteArray mountPoint = QFile::encodeName(dir.path() + "/small");
        // A 64 KiB tmpfs holds the 10-note store but not the 510-note one, whose bodies alone are
        // about 200 KB.
        if (!privateMounts() ||
            ::mount("quillbox-test", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP(qPrintable(QStringLiteral("a small file system cannot be mounted here: %1")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno)))));
        // The store works on the data file of the current folder, so the folder is entered before
        // saving.
        QDir::setCurrent(dir.path() + "/small");
        TData d;
        fill(d, 10, "old");
        QVERIFY(d.Save().ok);
        const QByteArray before = readAll(TData::FileName);
        fill(d, 500, "new");
        const TSaveResult s = d.Save();
        const QByteArray after = readAll(TData::FileName);
        // The folder is left and the file system unmounted before the checks, because a failing
        // check returns at once and would otherwise leave the mount behind.
        QDir::setCurrent(dir.path());
        ::umount(mountPoint.constData());
        QVERIFY(!s.ok);
        QVERIFY2(QString::fromStdString(s.error).contains("space", Qt::CaseInsensitive),
                 s.error.c_str());
        QCOMPARE(after, before);
    }

    // A folder that takes no new file, on a full file system that cannot reserve room: the save
    // fails before anything is overwritten, and succeeds once there is room.
    void fullFileSystemRewritingInPlace() {
        ScratchDir dir;
        QVERIFY(QDir(dir.path()).mkdir("small"));
        const QByteArray mountPoint = QFile::encodeName(dir.path() + "/small");
        if (!privateMounts() ||
            ::mount("quillbox-test", mountPoint.constData(), "tmpfs", 0, "size=256k") != 0)
            QSKIP(qPrintable(QStringLiteral("not run: a small file system cannot be mounted "
                                            "here: %1")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno)))));
        const QString small = dir.path() + "/small";
        QVERIFY(QDir(small).mkdir("notes") && QDir(small).mkdir("space"));
        QDir::setCurrent(small + "/notes");
        {
            TData old;
            fill(old, 20, "old");
            QVERIFY(old.Save().ok);
        }
        const QByteArray before = readAll(TData::FileName);
        // The data file and the space folder go to another owner, and the notes folder becomes
        // read-only, so the child can rewrite the data file but cannot create a new file beside
        // it, which leaves only the in-place path.
        std::string owned = giveAway(small + "/notes/Quillbox.dat", 0644);
        QVERIFY2(owned.empty(), owned.c_str());
        owned = giveAway(small + "/space", 0755);
        QVERIFY2(owned.empty(), owned.c_str());
        QVERIFY(::chmod(QFile::encodeName(small + "/notes").constData(), 0555) == 0);
        struct statvfs fs {};
        QVERIFY(::statvfs(mountPoint.constData(), &fs) == 0);
        // The filler leaves 16 KiB free, far less than the 120-note store of about 48 KB needs.
        const qint64 room = qint64(fs.f_bavail * fs.f_frsize);
        QVERIFY(writeAll(small + "/space/filler", QByteArray(int(room - 16 * 1024), 'f')));
        owned = giveAway(small + "/space/filler", 0644);
        QVERIFY2(owned.empty(), owned.c_str());

        const QString failure = inChild([&]() -> std::string {
            const std::string dropped = dropPrivileges();
            CHILD_CHECK(dropped.empty());
            // Set only in the child, so fallocate fails just for this save attempt.
            noReserve = true;
            TData d;
            CHILD_CHECK(d.Load().status == TLoadResult::Status::Loaded);
            fill(d, 100, "new");
            const TSaveResult full = d.Save();
            // The save is refused with the old bytes intact, even though room cannot be reserved
            // ahead of time.
            CHILD_CHECK(!full.ok && full.inPlace);
            CHILD_CHECK(full.error.find("no room") != std::string::npos);
            CHILD_CHECK(readAll(TData::FileName) == before);
            // The path is relative to the notes folder, the current directory; freeing the filler
            // gives the next save enough room.
            CHILD_CHECK(::unlink("../space/filler") == 0);
            const TSaveResult again = d.Save();
            CHILD_CHECK(again.ok && again.kept == TSaveResult::Kept::None);
            TData back;
            CHILD_CHECK(back.Load().status == TLoadResult::Status::Loaded);
            // 20 loaded notes plus 100 added gives 120.
            CHILD_CHECK(back.Notes.size() == 120u);
            return {};
        });
        QDir::setCurrent(dir.path());
        ::umount(mountPoint.constData());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // A save rewriting the file in place (its folder takes no new file), killed at any moment:
    // the next start shows the old notes or the new ones whole, and its first save leaves a
    // file that loads whole by itself.
    void killedInPlaceSaveLosesNothing() {
        ScratchDir dir;
        QVERIFY(QDir(dir.path()).mkdir("notes") && QDir(dir.path()).mkdir("cache"));
        const QString notes = dir.path() + "/notes";
        const int oldNotes = 300;
        const int newNotes = 12000; // about 5 MB
        QDir::setCurrent(notes);
        {
            TData old;
            fill(old, oldNotes, "old");
            QVERIFY(old.Save().ok);
        }
        // The parent folder is 0711, so the child can pass through it but not list it, and the
        // notes folder is 0555, so saves there must rewrite the file in place.
        std::string owned = giveAway(notes + "/Quillbox.dat", 0644);
        QVERIFY2(owned.empty(), owned.c_str());
        owned = giveAway(dir.path() + "/cache", 0700);
        QVERIFY2(owned.empty(), owned.c_str());
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0711) == 0);
        QVERIFY(::chmod(QFile::encodeName(notes).constData(), 0555) == 0);
        const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
        // The cache home points at a folder the child owns; each round checks that the store's
        // folder under it holds no files once a save has succeeded.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.path() + "/cache"));
        TData bigger;
        fill(bigger, newNotes, "new");
        // Each save runs without privileges in a child and must both succeed and report that it
        // rewrote in place.
        const auto save = [](TData& d) {
            return inChild([&]() -> std::string {
                const std::string dropped = dropPrivileges();
                CHILD_CHECK(dropped.empty());
                const TSaveResult s = d.Save();
                CHILD_CHECK(s.ok && s.inPlace);
                return {};
            });
        };
        const auto restoreOld = [&] {
            TData old;
            fill(old, oldNotes, "old");
            return save(old);
        };

        QElapsedTimer timer;
        timer.start();
        // The timed save also proves the setup works before any kill is tried; restoreOld then
        // writes the old store back the same way.
        QString failure = save(bigger);
        const qint64 saveNs = std::max<qint64>(timer.nsecsElapsed(), 1000000);
        if (failure.isEmpty())
            failure = restoreOld();
        int sawNew = 0;
        // The loop stops at the first failure, so failure keeps the first reason found.
        for (int round = 0; round < 10 && failure.isEmpty(); ++round) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                // If dropping privileges fails, the child exits without saving, and the round sees
                // the old store.
                if (dropPrivileges().empty())
                    bigger.Save();
                ::_exit(0);
            }
            // saveNs * round / 8 spreads the ten kills from 0 up to 9/8 of one save's time.
            const qint64 waitNs = saveNs * round / 8;
            const timespec pause{time_t(waitNs / 1000000000), long(waitNs % 1000000000)};
            ::nanosleep(&pause, nullptr);
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
            // The check runs without privileges too: whatever the kill left must load whole, and
            // one load and save must then leave a file that loads whole by itself with an empty
            // cache folder.
            failure = inChild([&]() -> std::string {
                const std::string dropped = dropPrivileges();
                CHILD_CHECK(dropped.empty());
                const std::string verdict = oldOrNew(oldNotes, newNotes);
                if (!verdict.empty())
                    return verdict + " after kill " + std::to_string(round);
                TData next;
                CHILD_CHECK(next.Load().status == TLoadResult::Status::Loaded);
                CHILD_CHECK(next.Save().ok);
                CHILD_CHECK(oldOrNew(oldNotes, newNotes).empty());
                CHILD_CHECK(QDir(QString::fromLocal8Bit(qgetenv("XDG_CACHE_HOME")) + "/quillbox")
                                .entryList(QDir::Files)
                                .isEmpty());
                return {};
            });
            TData check;
            // The parent reads the file on its own to count rounds that ended with the new notes.
            sawNew += check.Load().notesRead == newNotes;
            if (failure.isEmpty())
                failure = restoreOld();
        }
        // The environment and the folder mode are restored before the final check, so a failure
        // still leaves them as they were.
        qputenv("XDG_CACHE_HOME", oldCache);
        QVERIFY(::chmod(QFile::encodeName(notes).constData(), 0755) == 0);
        QDir::setCurrent(dir.path());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        qInfo("the new notes were in place after %d of 10 kills", sawNew);
    }

    void removedCurrentDirectory() {
        ScratchDir dir;
        QVERIFY(QDir(dir.path()).mkdir("gone"));
        const QString gone = dir.path() + "/gone";
        QDir::setCurrent(gone);
        TData d;
        fill(d, 3, "old");
        QVERIFY(d.Save().ok);
        // The save below runs after its current folder was removed from under the process.
        QVERIFY(QDir(gone).removeRecursively());
        const TSaveResult s = d.Save();
        QVERIFY(!s.ok);
        QVERIFY2(QString::fromStdString(s.error).contains("no longer exists"), s.error.c_str());
        // The reported path names the removed folder, and the folder is not created again.
        QVERIFY2(QString::fromStdString(s.path).startsWith(gone), s.path.c_str());
        QCOMPARE(d.Notes.size(), std::size_t(3));
        QVERIFY(!QFileInfo::exists(gone));
        // Nothing is lost: the next save somewhere real writes the whole store.
        QDir::setCurrent(dir.path());
        QVERIFY(d.Save().ok);
        TData back;
        QCOMPARE(back.Load().notesRead, 3);
    }

    // Counts in the header are not trusted: under an address-space limit far below what the
    // announced records would need, Load still reads what is there.
    void absurdCountsAllocateNothingUpFront() {
        ScratchDir dir;
        // A header announcing the largest int32 counts, followed by one category record and
        // nothing more.
        QVERIFY(writeAll(dir.file(), header(2147483647, 2147483647) + counted("Work")));
        const QString failure = inChild([&]() -> std::string {
            rlimit limit{};
            CHILD_CHECK(::getrlimit(RLIMIT_AS, &limit) == 0);
            // VmSize in /proc/self/status is the process's current address-space size in KiB.
            FILE* status = std::fopen("/proc/self/status", "r");
            long vmKiB = 0;
            char line[256];
            while (status && std::fgets(line, sizeof line, status))
                if (std::strncmp(line, "VmSize:", 7) == 0)
                    vmKiB = std::strtol(line + 7, nullptr, 10);
            if (status)
                std::fclose(status);
            CHILD_CHECK(vmKiB > 0);
            // The limit allows the current size plus 256 MiB (vmKiB + 262144 KiB, in bytes), far
            // below what reserving 2147483647 records would take.
            limit.rlim_cur = rlim_t(vmKiB + 256 * 1024) * 1024;
            CHILD_CHECK(::setrlimit(RLIMIT_AS, &limit) == 0);
            TData d;
            const TLoadResult r = d.Load();
            // Damaged, yet the one category that is present was read.
            CHILD_CHECK(r.status == TLoadResult::Status::Damaged);
            CHILD_CHECK(r.categoriesRead == 1);
            return {};
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // A file that must be kept aside before it is replaced (the damaged original, or a version
    // another program wrote) is not replaced while no copy of it can be made: here its folder
    // takes no new file, which would otherwise have the file rewritten in place.
    void fileIsNeverReplacedWithoutACopy_data() {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("damaged original") << true;
        QTest::newRow("changed by another program") << false;
    }
    void fileIsNeverReplacedWithoutACopy() {
        QFETCH(bool, damaged);
        ScratchDir dir;
        TData whole;
        fill(whole, 30, "old");
        QVERIFY(whole.Save().ok);
        const QByteArray good = readAll(dir.file());
        // Cutting the last 10 bytes leaves a file whose last record is incomplete.
        const QByteArray damagedBytes = good.chopped(10);
        if (damaged)
            QVERIFY(writeAll(dir.file(), damagedBytes));
        // The good file with one more note record appended, as another program writing to it would
        // leave it.
        const QByteArray other = good + noteRecord(99, "written elsewhere");
        const std::string owned = giveAway(dir.file(), 0644);
        QVERIFY2(owned.empty(), owned.c_str());
        // A read-only folder takes no new file, so neither a copy nor a replacement can be written
        // beside the data file.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0555) == 0);

        const QString failure = inChild([&]() -> std::string {
            const std::string dropped = dropPrivileges();
            CHILD_CHECK(dropped.empty());
            TData d;
            const TLoadResult r = d.Load();
            CHILD_CHECK(r.status ==
                        (damaged ? TLoadResult::Status::Damaged : TLoadResult::Status::Loaded));
            if (!damaged) {
                // This first save succeeds in place; the appended record then changes the file
                // after the store last wrote it.
                CHILD_CHECK(d.Save().ok); // in place: the folder takes no new file
                QFile file(dir.file());
                CHILD_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Append));
                CHILD_CHECK(file.write(other.mid(good.size())) > 0);
                file.close();
            }
            d.AddNote("added", "old", 0, "");
            const TSaveResult refused = d.Save();
            CHILD_CHECK(!refused.ok);
            CHILD_CHECK(refused.error.find(damaged ? "could not be read whole" : "changed it") !=
                        std::string::npos);
            // The refused save left the file byte for byte as it was, and the added note stays in
            // memory.
            CHILD_CHECK(readAll(dir.file()) == (damaged ? damagedBytes : other));
            CHILD_CHECK(d.Notes.size() == (damaged ? 30u : 31u));
            return {};
        });
        // The folder is made writable again before the checks, so a failure does not leave it
        // read-only.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0700) == 0);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(filesHere(), QStringList{TData::FileName});
    }
};

QTEST_GUILESS_MAIN(TestReliability)
#include "tst_reliability.moc"
