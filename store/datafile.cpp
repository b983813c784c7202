#include "store/data.h"

#include "platform/screen.h"
#include "store/stream.h"
#include "store/userfolders.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

std::string errorText(int error) {
    return std::strerror(error);
}

// The file is always opened by its bare name, relative to the current directory; the full path
// is for messages and for recognising the same file later. A current directory that has been
// removed still has a name, which the kernel reports with " (deleted)" after it.
std::string fullDataPath() {
    char buffer[PATH_MAX];
    std::string dir;
    if (::getcwd(buffer, sizeof buffer)) {
        dir = buffer;
    } else {
        const ssize_t n = ::readlink("/proc/self/cwd", buffer, sizeof buffer - 1);
        if (n > 0)
            dir.assign(buffer, std::size_t(n));
    }
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir + TData::FileName;
}

bool currentDirectoryExists() {
    struct stat st;
    return ::stat(".", &st) == 0 && st.st_nlink > 0;
}

std::string count(int64_t n, const char* one, const char* many) {
    return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

std::string describeFault(const TReader& in, const std::string& where) {
    const std::string at = " at byte " + std::to_string(in.offset());
    switch (in.fault()) {
    case TReader::Fault::End:
        return "the file ends inside " + where + at;
    case TReader::Fault::ZeroCount:
        return where + at + " holds a text whose length is given as 0";
    case TReader::Fault::NoTerminator:
        return where + at + " holds a text with no closing zero byte";
    case TReader::Fault::Io:
        return "reading " + where + at + " failed: " + in.ioError();
    case TReader::Fault::None:
        break;
    }
    return {};
}

void appendProblem(std::string& problems, const std::string& problem) {
    if (!problems.empty())
        problems += "; ";
    problems += problem;
}

bool copyFile(int from, int to, std::string& error) {
    struct stat st;
    const uint64_t size = ::fstat(from, &st) == 0 ? uint64_t(st.st_size) : 0;
    std::string buffer(std::size_t(std::clamp<uint64_t>(size + 1, 4096, TReader::BufferSize)),
                       '\0');
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = "reading it failed: " + errorText(errno);
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer.data() + done, std::size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                error = "writing the copy failed: " + errorText(errno);
                return false;
            }
            done += put;
        }
    }
    if (::fsync(to) != 0) {
        error = "writing the copy failed: " + errorText(errno);
        return false;
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// Puts the file at `from` whole under the first free name `base + suffix`, `-2`, ...: a second
// name for the same file where the file system allows it, else a copy. An existing name is
// never overwritten. `kept` stays empty when the file is gone by now.
bool keepAside(const std::string& from, const std::string& base, const char* suffix,
               std::string& kept, std::string& error) {
    for (int n = 1; n <= 10000; ++n) {
        std::string name = base + suffix;
        if (n > 1)
            name += '-' + std::to_string(n);
        if (::link(from.c_str(), name.c_str()) == 0) {
            kept = std::move(name);
            return true;
        }
        if (errno == EEXIST)
            continue;
        if (errno == ENOENT)
            return true;
        const FileDescriptor original(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        struct stat st;
        if (original.get() < 0 || ::fstat(original.get(), &st) != 0) {
            if (errno == ENOENT)
                return true;
            error = from + ": " + errorText(errno);
            return false;
        }
        const FileDescriptor copy(
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777));
        if (copy.get() < 0) {
            if (errno == EEXIST)
                continue;
            error = name + ": " + errorText(errno);
            return false;
        }
        if (!copyFile(original.get(), copy.get(), error)) {
            ::unlink(name.c_str());
            error = name + ": " + error;
            return false;
        }
        kept = std::move(name);
        return true;
    }
    error = std::string("every name from ") + base + suffix + " to " + suffix + "-10000 is taken";
    return false;
}

bool keepAside(const std::string& target, const char* suffix, std::string& kept,
               std::string& error) {
    return keepAside(target, target, suffix, kept, error);
}

// Where a save writes: the data file, or the file it links to (as a full path). A link that
// another user made in a folder anyone may write to and only owners may delete from (a sticky
// folder such as /tmp) is not followed, as the kernel refuses to where it protects such links:
// it could point at any file of the user's. `refusal` then says why, and nothing is returned.
std::string writeTarget(std::string& refusal) {
    struct stat st;
    if (::lstat(TData::FileName, &st) == 0 && S_ISLNK(st.st_mode)) {
        const QString target = QFileInfo(QString::fromUtf8(TData::FileName)).symLinkTarget();
        struct stat folder;
        if (st.st_uid != ::geteuid() && ::stat(".", &folder) == 0 &&
            (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0 &&
            folder.st_uid != st.st_uid) {
            refusal = "it is a symbolic link to " + QFile::encodeName(target).toStdString() +
                      " that another user made in a folder shared with others, and Quillbox "
                      "does not write through it. Remove the link, or keep your notes in a "
                      "folder of your own";
            return {};
        }
        if (!target.isEmpty())
            return QFile::encodeName(target).toStdString();
    }
    return TData::FileName;
}

std::string fullPath(const std::string& name) {
    if (!name.empty() && name.front() == '/')
        return name;
    const std::string data = fullDataPath();
    return data.substr(0, data.size() - std::strlen(TData::FileName)) + name;
}

// What a save writes, in bytes, for reserving room before a file is rewritten in place.
uint64_t storedSize(const TData& d) {
    const auto text = [](const TText& t) {
        return uint64_t(2 + CutText(t) + 1);
    };
    uint64_t size = 12;
    for (const TCategory& c : d.Categories)
        size += text(c.Name);
    for (const TNote& n : d.Notes)
        size += 4 + text(n.Title) + text(n.Category) + text(n.Date) + 1 + text(n.Body);
    return size;
}

// Where an in-place rewrite of the file with this identity keeps the complete notes it writes
// until it is done: a folder of the user's own that outlives a crash. Empty where there is none.
std::string journalFor(uint64_t device, uint64_t inode, bool make) {
    const std::string folder = CacheFolder(nullptr, make);
    if (folder.empty())
        return {};
    return folder + "/unfinished-" + std::to_string(device) + '-' + std::to_string(inode) + ".dat";
}

bool syncFolderOf(const std::string& path) {
    const FileDescriptor dir(::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.get() >= 0 && ::fsync(dir.get()) == 0;
}

} // namespace

TData::TFileIdentity TData::TFileIdentity::Of(const struct stat& st) {
    TData::TFileIdentity id;
    id.device = uint64_t(st.st_dev);
    id.inode = uint64_t(st.st_ino);
    id.size = uint64_t(st.st_size);
    id.mtimeSec = int64_t(st.st_mtim.tv_sec);
    id.mtimeNsec = int64_t(st.st_mtim.tv_nsec);
    id.ctimeSec = int64_t(st.st_ctim.tv_sec);
    id.ctimeNsec = int64_t(st.st_ctim.tv_nsec);
    return id;
}

void TData::remember(const TFileIdentity* identity) {
    m_seen = true;
    m_seenExists = identity != nullptr;
    m_seenIdentity = identity ? *identity : TFileIdentity();
}

// An in-place rewrite that was cut short left the file incomplete, and the notes it was writing
// whole in the journal: those are the notes. A file that reads whole is not the one the journal
// was written for (a restore since, say), and the journal is dropped.
void TData::readJournal(int fd, uint64_t size, const TFileIdentity& identity, TLoadResult& result,
                        std::string& problems, bool& ioFault) {
    const std::string journalPath = journalFor(identity.device, identity.inode, false);
    if (!journalPath.empty() && !ioFault) {
        const FileDescriptor kept(::open(journalPath.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat js;
        if (kept.get() >= 0 && !problems.empty() && ::fstat(kept.get(), &js) == 0) {
            const auto restart = [this] {
                Notes.clear();
                Categories.clear();
                LastId = 0;
            };
            restart();
            TLoadResult read;
            bool keptFault = false;
            if (readRecords(kept.get(), uint64_t(js.st_size), read, keptFault).empty() &&
                !keptFault) {
                result.notesRead = read.notesRead;
                result.categoriesRead = read.categoriesRead;
                result.unfinished = true;
                problems.clear();
                m_journal = journalPath;
            } else {
                // Not whole after all: the file is read again as it is.
                restart();
                result.notesRead = 0;
                result.categoriesRead = 0;
                if (::lseek(fd, 0, SEEK_SET) == 0)
                    problems = readRecords(fd, size, result, ioFault);
            }
        } else if (kept.get() >= 0 && problems.empty()) {
            ::unlink(journalPath.c_str());
        }
    }
}

TLoadResult TData::Load() {
    THourGlass hourGlass;
    TLoadResult result;
    result.path = fullDataPath();

    // A file that is there but could not be read is never replaced in this run: the store does
    // not hold what it holds. It is recognised by its device and inode, so that renaming its
    // folder meanwhile changes nothing; any other file found in its place is another program's.
    const auto unreadable = [&](std::string problem, const struct stat* st) {
        result.status = TLoadResult::Status::Unreadable;
        result.problem = std::move(problem);
        m_unread = true;
        m_unreadPath = result.path;
        m_unreadProblem = result.problem;
        struct stat looked;
        if (!st && ::stat(FileName, &looked) == 0)
            st = &looked;
        m_unreadKnown = st != nullptr;
        if (st) {
            m_unreadDevice = uint64_t(st->st_dev);
            m_unreadInode = uint64_t(st->st_ino);
            const TFileIdentity identity = TFileIdentity::Of(*st);
            remember(&identity);
        } else {
            remember(nullptr);
        }
        return result;
    };

    // Opened without blocking, so that a FIFO or a device in the file's place is refused by its
    // type instead of holding start-up until something writes to it.
    const FileDescriptor file(::open(FileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno != ENOENT)
            return unreadable(errorText(errno), nullptr);
        remember(nullptr);
        Base.Take(*this);
        return result;
    }
    struct stat st;
    if (::fstat(file.get(), &st) != 0)
        return unreadable(errorText(errno), nullptr);
    if (!S_ISREG(st.st_mode))
        return unreadable(
            S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not an ordinary file", &st);
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return unreadable(errorText(errno), &st);
    const TFileIdentity identity = TFileIdentity::Of(st);
    bool ioFault = false;
    std::string problems = readRecords(file.get(), uint64_t(st.st_size), result, ioFault);

    readJournal(file.get(), uint64_t(st.st_size), identity, result, problems, ioFault);

    SortNotes();

    if (ioFault)
        return unreadable(problems, &st);
    result.status = problems.empty() ? TLoadResult::Status::Loaded : TLoadResult::Status::Damaged;
    result.problem = problems;
    remember(&identity);
    Base.Take(*this);
    m_damagedPending = result.status == TLoadResult::Status::Damaged;
    return result;
}

// Reads every whole record the open file holds into the store; what went wrong, in words, or
// nothing. `ioFault` tells a failed read from a file that holds less than it says.
std::string TData::readRecords(int fd, uint64_t size, TLoadResult& result, bool& ioFault) {
    // Counts come from the file and are not trusted: nothing is reserved by them, and reading
    // stops at the first fault, so memory follows the bytes actually there.
    TReader in(fd, size);
    std::string problems;
    Header.Read(in);
    if (!in.ok())
        appendProblem(problems, describeFault(in, "the 12-byte header"));

    const int32_t categories = in.ok() ? Header.CategoryCount : 0;
    const int32_t notes = in.ok() ? Header.NoteCount : 0;
    if (categories < 0)
        appendProblem(problems, "the header gives a negative number of categories (" +
                                    std::to_string(categories) + ")");
    if (notes < 0)
        appendProblem(problems, "the header gives a negative number of notes (" +
                                    std::to_string(notes) + ")");

    for (int32_t i = 0; i < categories && in.ok(); ++i) {
        TCategory category;
        category.Read(in);
        if (!in.ok()) {
            appendProblem(problems, describeFault(in, "category " + std::to_string(i + 1) + " of " +
                                                          std::to_string(categories)));
            break;
        }
        Categories.push_back(std::move(category));
        ++result.categoriesRead;
    }
    // Each note is read into texts of exactly their size and moved into the list.
    TNote note(0);
    for (int32_t i = 0; i < notes && in.ok(); ++i) {
        note.Read(in);
        if (!in.ok()) {
            appendProblem(problems, describeFault(in, "note " + std::to_string(i + 1) + " of " +
                                                          std::to_string(notes)));
            break;
        }
        if (note.Id > LastId)
            LastId = note.Id;
        Notes.push_back(std::move(note));
        ++result.notesRead;
    }
    if (in.ok()) {
        const uint64_t extra = in.drainRemaining();
        if (extra > 0)
            appendProblem(problems, count(int64_t(extra), "byte follows", "bytes follow") +
                                        " the last record");
    }
    ioFault = in.fault() == TReader::Fault::Io;
    return problems;
}

THeader TData::fileHeader() const {
    THeader header = Header;
    header.Version = 13;
    header.NoteCount = int32_t(Notes.size());
    header.CategoryCount = int32_t(Categories.size());
    return header;
}

void TData::WriteRecords(TWriter& out) const {
    fileHeader().Write(out);
    for (const TCategory& category : Categories)
        category.Write(out);
    for (const TNote& note : Notes)
        note.Write(out);
}

TSaveResult TData::Save() {
    THourGlass hourGlass;
    TSaveResult result;
    result.path = fullDataPath();
    const auto fail = [&](std::string error) -> TSaveResult& {
        result.ok = false;
        result.error = std::move(error);
        return result;
    };

    if (!m_refusal.empty())
        return fail(m_refusal);
    if (!currentDirectoryExists())
        return fail("the folder it belongs in no longer exists");

    std::string refusal;
    const std::string target = writeTarget(refusal);
    if (!refusal.empty())
        return fail(refusal);
    struct stat st;
    bool exists = ::stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        return fail(errorText(errno));
    if (m_unread && exists &&
        (m_unreadKnown
             ? uint64_t(st.st_dev) == m_unreadDevice && uint64_t(st.st_ino) == m_unreadInode
             : result.path == m_unreadPath)) {
        result.unread = true;
        return fail("Quillbox could not read it when it started (" + m_unreadProblem +
                    "), and will not replace it with notes that may lack what it holds");
    }
    if (exists && !S_ISREG(st.st_mode))
        return fail(S_ISDIR(st.st_mode) ? "it is a folder, not a file"
                                        : "it is not an ordinary file");

    if (exists && m_seen) {
        const TFileIdentity found = TFileIdentity::Of(st);
        const bool changed = !m_seenExists || !(found == m_seenIdentity);
        if (changed || m_damagedPending) {
            const bool damaged = !changed;
            std::string kept;
            std::string error;
            if (!keepAside(target, damaged ? ".damaged" : ".changed", kept, error))
                return fail(damaged ? "the file could not be read whole when it was loaded, and "
                                      "no copy of it could be kept before replacing it (" +
                                          error + ")"
                                    : "another program changed it since Quillbox last read or "
                                      "wrote it, and no copy of that version could be kept (" +
                                          error + ")");
            if (!kept.empty()) {
                result.kept = damaged ? TSaveResult::Kept::Damaged : TSaveResult::Kept::Changed;
                result.keptCopy = fullPath(kept);
            }
            m_damagedPending = false;
            // The version found is safe now: replacing it needs no second copy, even when this
            // save fails. Its second name changed its change time: it is looked at again.
            exists = ::stat(target.c_str(), &st) == 0;
            if (exists) {
                const TFileIdentity safe = TFileIdentity::Of(st);
                remember(&safe);
            } else {
                remember(nullptr);
            }
        }
    }
    Header = fileHeader();
    return write(result, target, exists, exists ? unsigned(st.st_mode & 07777) : 0u);
}

// Written beside the old file and put in its place only once complete and on disk, so a failure
// or a crash at any moment leaves either the old file or the new one.
TSaveResult& TData::write(TSaveResult& result, const std::string& target, bool exists,
                          unsigned mode) {
    const auto fail = [&](std::string error) -> TSaveResult& {
        result.ok = false;
        result.error = std::move(error);
        return result;
    };
    const std::string temp = target + TempSuffix;
    // One left by a killed save, here or on another machine that shares the folder, is removed;
    // where the folder takes no removal either, it stands for a folder that takes no new file.
    const bool removable = ::unlink(temp.c_str()) == 0 || errno == ENOENT || errno == EISDIR;
    // A new file gets the usual mode for the user; an existing one keeps its own, set before
    // the rename so that the file never shows another.
    FileDescriptor file(
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666));
    if (file.get() < 0) {
        const int error = errno;
        if (exists && (error == EACCES || error == EPERM || error == EROFS ||
                       (error == EEXIST && !removable)))
            return writeInPlace(result, target);
        return fail("no file can be made beside it as " + fullPath(temp) + " (" + errorText(error) +
                    ")");
    }
    const auto abandon = [&](const std::string& error) -> TSaveResult& {
        ::unlink(temp.c_str());
        return fail(fullPath(temp) + ": " + error);
    };
    const auto giveUp = [&]() -> TSaveResult& {
        ::unlink(temp.c_str());
        result.ok = false;
        return result;
    };
    TWriter out(file.get());
    WriteRecords(out);
    if (!out.flush())
        return abandon(out.error());
    if (::fsync(file.get()) != 0)
        return abandon(errorText(errno));
    if (exists && ::fchmod(file.get(), mode) != 0)
        return abandon(errorText(errno));

    // Another program may have replaced, changed or made the file while this one was written:
    // it is looked at once more just before it is replaced, and where the file system can swap
    // two names at once, the file that was in place is looked at again after the swap, so that
    // nothing slips in between. A version that is not the one this save started from is kept
    // aside, whole.
    bool placed = false;
    for (int attempt = 0; m_seen && !placed; ++attempt) {
        if (!keepFound(result, target, exists))
            return giveUp();
        // Taken before the swap, by the clock file times come from: the swap itself sets the
        // change time of the file it moves aside, to this or later.
        timespec before{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &before);
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(),
                        exists ? RENAME_EXCHANGE : RENAME_NOREPLACE) == 0) {
            if (exists)
                keepSwappedOut(result, temp, target, before);
            if (!result.ok)
                return result;
            placed = true;
            continue;
        }
        const int error = errno;
        // Made or removed meanwhile: looked at again.
        if (attempt < 3 && (error == EEXIST || (exists && error == ENOENT)))
            continue;
        if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
            return abandon(errorText(error));
        break; // no swap on this file system: a plain rename
    }
    if (!placed && ::rename(temp.c_str(), target.c_str()) != 0)
        return abandon(errorText(errno));
    // Looked at after the rename, which sets the change time on some file systems.
    struct stat st;
    if (::fstat(file.get(), &st) == 0) {
        const TFileIdentity written = TFileIdentity::Of(st);
        remember(&written);
        Base.Take(*this);
    }
    m_damagedPending = false;
    // The rename is only durable once the folder itself is on disk.
    syncFolderOf(target);
    dropJournal();
    return result;
}

// After the swap the file that was in place lies under the temporary name. If it is not the
// version this save started from, another program wrote it meanwhile: it is kept aside whole,
// or, where it cannot be, swapped back in place and the save fails.
void TData::keepSwappedOut(TSaveResult& result, const std::string& temp, const std::string& target,
                           const timespec& before) {
    struct stat was;
    if (::stat(temp.c_str(), &was) == 0) {
        const TFileIdentity found = TFileIdentity::Of(was);
        TFileIdentity expected = m_seenIdentity;
        if (found.ctimeSec > before.tv_sec ||
            (found.ctimeSec == before.tv_sec && found.ctimeNsec >= before.tv_nsec)) {
            expected.ctimeSec = found.ctimeSec;
            expected.ctimeNsec = found.ctimeNsec;
        }
        std::string kept;
        std::string error;
        if (!(found == expected) && !keepAside(temp, target, ".changed", kept, error)) {
            ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
            ::unlink(temp.c_str());
            result.ok = false;
            result.error = "another program changed it while Quillbox saved, and no copy of that "
                           "version could be kept (" +
                           error + ")";
            return;
        }
        if (!kept.empty()) {
            result.kept = TSaveResult::Kept::Changed;
            result.keptCopy = fullPath(kept);
        }
    }
    ::unlink(temp.c_str());
}

// The file in place now, if it is not the version the store last saw, is kept aside whole, and
// becomes the version seen. False, with the reason in `result.error`, where no copy can be made.
bool TData::keepFound(TSaveResult& result, const std::string& target, bool& exists) {
    struct stat now;
    exists = ::stat(target.c_str(), &now) == 0;
    if (!exists || (m_seenExists && TFileIdentity::Of(now) == m_seenIdentity))
        return true;
    std::string kept;
    std::string error;
    if (!keepAside(target, ".changed", kept, error)) {
        result.error = "another program changed it while Quillbox saved, and no copy of that "
                       "version could be kept (" +
                       error + ")";
        return false;
    }
    if (!kept.empty()) {
        result.kept = TSaveResult::Kept::Changed;
        result.keptCopy = fullPath(kept);
    }
    exists = ::stat(target.c_str(), &now) == 0;
    const TFileIdentity found = TFileIdentity::Of(now);
    remember(exists ? &found : nullptr);
    return true;
}

// Once the file is complete, the journal that stood in for it has done its work.
void TData::dropJournal() {
    if (!m_journal.empty())
        ::unlink(m_journal.c_str());
    m_journal.clear();
}

// The complete notes, synced, under `path` before the file is rewritten in place: made under a
// temporary name and renamed, so that a journal is whole whenever it exists.
bool TData::journal(const std::string& path, std::string& error) const {
    const std::string part = path + ".part";
    ::unlink(part.c_str());
    const FileDescriptor file(::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (file.get() < 0) {
        error = part + ": " + errorText(errno);
        return false;
    }
    TWriter out(file.get());
    WriteRecords(out);
    if (!out.flush() || ::fsync(file.get()) != 0 || ::rename(part.c_str(), path.c_str()) != 0) {
        error = part + ": " + (out.error().empty() ? errorText(errno) : out.error());
        ::unlink(part.c_str());
        return false;
    }
    syncFolderOf(path);
    return true;
}

// A folder that takes no new file leaves only the file itself: it is rewritten where it stands,
// keeping its identity and mode. First the complete notes are kept in a journal of the user's
// own (where there is room for one), so that a crash while writing loses nothing: the next start
// reads the journal and the next save completes the file. Then the room for the whole store is
// made, by reserving it or, where the file system cannot reserve, by writing the missing size,
// so that a full disk fails before anything is overwritten.
TSaveResult& TData::writeInPlace(TSaveResult& result, const std::string& target) {
    result.inPlace = true;
    const auto fail = [&](std::string error) -> TSaveResult& {
        result.ok = false;
        result.error = std::move(error);
        return result;
    };
    // The data file itself is never opened through a link that appeared since it was looked at.
    const int noFollow = target == FileName ? O_NOFOLLOW : 0;
    const FileDescriptor file(::open(target.c_str(), O_WRONLY | O_CLOEXEC | noFollow));
    struct stat st;
    if (file.get() < 0 || ::fstat(file.get(), &st) != 0)
        return fail("no file can be made beside it as " + fullPath(target + TempSuffix) +
                    ", and it cannot be written in place (" + errorText(errno) + ")");
    std::string journalPath = journalFor(uint64_t(st.st_dev), uint64_t(st.st_ino), true);
    std::string journalError;
    if (!journalPath.empty() && !journal(journalPath, journalError))
        journalPath.clear();

    const uint64_t size = storedSize(*this);
    const uint64_t had = uint64_t(st.st_size);
    if (::fallocate(file.get(), FALLOC_FL_KEEP_SIZE, 0, off_t(size)) != 0) {
        int error = errno;
        if ((error == EOPNOTSUPP || error == ENOSYS) && size > had) {
            // Zeros written past the end, and taken back if they do not fit.
            const std::string zeros(std::size_t(std::min<uint64_t>(size - had, 1 << 20)), '\0');
            error = 0;
            for (uint64_t at = had; at < size && error == 0;) {
                const ssize_t put =
                    ::pwrite(file.get(), zeros.data(),
                             std::size_t(std::min<uint64_t>(size - at, zeros.size())), off_t(at));
                if (put > 0)
                    at += uint64_t(put);
                else if (put < 0 && errno != EINTR)
                    error = errno;
            }
            if (error == 0 && ::fsync(file.get()) != 0)
                error = errno;
            if (error != 0 && ::ftruncate(file.get(), off_t(had)) == 0)
                ::fsync(file.get());
        } else if (error == EOPNOTSUPP || error == ENOSYS) {
            error = 0;
        }
        if (error != 0) {
            if (::fstat(file.get(), &st) == 0 && uint64_t(st.st_size) == had) {
                // Nothing written; a journal still stands for an earlier rewrite cut short.
                if (!journalPath.empty() && m_journal.empty())
                    ::unlink(journalPath.c_str());
                const TFileIdentity unchanged = TFileIdentity::Of(st);
                remember(&unchanged);
            }
            return fail("there is no room to rewrite it in place (" + errorText(error) +
                        "); the file is as it was");
        }
    }
    const std::string damage =
        " (the file was being rewritten in place, since its folder takes no new file, and may "
        "now be incomplete" +
        (journalPath.empty() ? std::string(")")
                             : "; the complete notes are kept in " + journalPath + ")");
    TWriter out(file.get());
    WriteRecords(out);
    bool written = out.flush();
    std::string error = written ? std::string() : out.error();
    const off_t end = ::lseek(file.get(), 0, SEEK_CUR);
    if (written && (end < 0 || ::ftruncate(file.get(), end) != 0 || ::fsync(file.get()) != 0)) {
        written = false;
        error = errorText(errno);
    }
    // Whatever was written is Quillbox's own: the next save rewrites it without taking it for
    // another program's change.
    if (::fstat(file.get(), &st) == 0) {
        const TFileIdentity ours = TFileIdentity::Of(st);
        remember(&ours);
        Base.Take(*this);
    }
    m_damagedPending = false;
    if (!written) {
        if (!journalPath.empty())
            m_journal = journalPath;
        return fail(error + damage);
    }
    if (!journalPath.empty())
        ::unlink(journalPath.c_str());
    dropJournal();
    return result;
}
