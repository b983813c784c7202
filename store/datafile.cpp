#include "store/data.h"

#include "platform/screen.h"
#include "store/stream.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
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

TData::TFileIdentity identityOf(const struct stat& st) {
    TData::TFileIdentity id;
    id.device = uint64_t(st.st_dev);
    id.inode = uint64_t(st.st_ino);
    id.size = uint64_t(st.st_size);
    id.mtimeSec = int64_t(st.st_mtim.tv_sec);
    id.mtimeNsec = int64_t(st.st_mtim.tv_nsec);
    return id;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// Puts the file at `target` whole under the first free name `target + suffix`, `-2`, ...: a
// second name for the same file where the file system allows it, else a copy. An existing name
// is never overwritten. `kept` stays empty when the file is gone by now.
bool keepAside(const std::string& target, const char* suffix, std::string& kept,
               std::string& error) {
    for (int n = 1; n <= 10000; ++n) {
        std::string name = target + suffix;
        if (n > 1)
            name += '-' + std::to_string(n);
        if (::link(target.c_str(), name.c_str()) == 0) {
            kept = std::move(name);
            return true;
        }
        if (errno == EEXIST)
            continue;
        if (errno == ENOENT)
            return true;
        const FileDescriptor original(::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        struct stat st;
        if (original.get() < 0 || ::fstat(original.get(), &st) != 0) {
            if (errno == ENOENT)
                return true;
            error = target + ": " + errorText(errno);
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
    error = std::string("every name from ") + target + suffix + " to " + suffix + "-10000 is taken";
    return false;
}

// Where a save writes: the data file, or the file it links to (as a full path).
std::string writeTarget() {
    struct stat st;
    if (::lstat(TData::FileName, &st) == 0 && S_ISLNK(st.st_mode)) {
        const QString target = QFileInfo(QString::fromUtf8(TData::FileName)).symLinkTarget();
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

} // namespace

void TData::remember(const std::string& path, const TFileIdentity* identity) {
    m_seen = true;
    m_seenPath = path;
    m_seenExists = identity != nullptr;
    m_seenIdentity = identity ? *identity : TFileIdentity();
}

TLoadResult TData::Load() {
    THourGlass hourGlass;
    TLoadResult result;
    result.path = fullDataPath();

    // A file that is there but could not be read is never replaced in this run: the store does
    // not hold what it holds.
    const auto unreadable = [&](std::string problem) {
        result.status = TLoadResult::Status::Unreadable;
        result.problem = std::move(problem);
        m_unreadPath = result.path;
        m_unreadProblem = result.problem;
        return result;
    };

    // Opened without blocking, so that a FIFO or a device in the file's place is refused by its
    // type instead of holding start-up until something writes to it.
    const FileDescriptor file(::open(FileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno != ENOENT)
            return unreadable(errorText(errno));
        remember(result.path, nullptr);
        Base.Take(*this);
        return result;
    }
    struct stat st;
    if (::fstat(file.get(), &st) != 0)
        return unreadable(errorText(errno));
    if (!S_ISREG(st.st_mode))
        return unreadable(S_ISDIR(st.st_mode) ? "it is a folder, not a file"
                                              : "it is not an ordinary file");
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return unreadable(errorText(errno));
    const TFileIdentity identity = identityOf(st);
    // Counts come from the file and are not trusted: nothing is reserved by them, and reading
    // stops at the first fault, so memory follows the bytes actually there.
    TReader in(file.get(), uint64_t(st.st_size));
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

    SortNotes();

    if (in.fault() == TReader::Fault::Io)
        return unreadable(problems);
    result.status = problems.empty() ? TLoadResult::Status::Loaded : TLoadResult::Status::Damaged;
    result.problem = problems;
    remember(result.path, &identity);
    Base.Take(*this);
    m_damagedPending = result.status == TLoadResult::Status::Damaged;
    return result;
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

    if (!currentDirectoryExists())
        return fail("the folder it belongs in no longer exists");

    const std::string target = writeTarget();
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        return fail(errorText(errno));
    if (!m_unreadPath.empty() && result.path == m_unreadPath) {
        if (exists) {
            result.unread = true;
            return fail("Quillbox could not read it when it started (" + m_unreadProblem +
                        "), and will not replace it with notes that may lack what it holds");
        }
        // Gone since: nothing of it can be lost any more.
        m_unreadPath.clear();
    }
    if (exists && !S_ISREG(st.st_mode))
        return fail(S_ISDIR(st.st_mode) ? "it is a folder, not a file"
                                        : "it is not an ordinary file");

    if (exists && m_seen) {
        const TFileIdentity found = identityOf(st);
        const bool changed =
            m_seenPath != result.path || !m_seenExists || !(found == m_seenIdentity);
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
            // The version found is safe now: replacing it needs no second copy, even when this
            // save fails.
            remember(result.path, &found);
            m_damagedPending = false;
        }
    }
    Header = fileHeader();
    return write(result, target, exists, exists ? unsigned(st.st_mode & 07777) : 0u);
}

// Written beside the old file and renamed over it only once complete and on disk, so a failure
// or a crash at any moment leaves either the old file or the new one.
TSaveResult& TData::write(TSaveResult& result, const std::string& target, bool exists,
                          unsigned mode) {
    const auto fail = [&](std::string error) -> TSaveResult& {
        result.ok = false;
        result.error = std::move(error);
        return result;
    };
    const std::string temp = target + TempSuffix;
    ::unlink(temp.c_str());
    // A new file gets the usual mode for the user; an existing one keeps its own, set before
    // the rename so that the file never shows another.
    FileDescriptor file(
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666));
    if (file.get() < 0) {
        const int error = errno;
        if (exists && (error == EACCES || error == EPERM || error == EROFS))
            return writeInPlace(result, target);
        return fail("no file can be made beside it (" + errorText(error) + ")");
    }
    const auto abandon = [&](int error) -> TSaveResult& {
        ::unlink(temp.c_str());
        return fail(errorText(error));
    };
    TWriter out(file.get());
    WriteRecords(out);
    if (!out.flush()) {
        ::unlink(temp.c_str());
        return fail(out.error());
    }
    if (::fsync(file.get()) != 0)
        return abandon(errno);
    if (exists && ::fchmod(file.get(), mode) != 0)
        return abandon(errno);
    struct stat st;
    if (::fstat(file.get(), &st) != 0)
        return abandon(errno);
    if (::rename(temp.c_str(), target.c_str()) != 0)
        return abandon(errno);
    const TFileIdentity written = identityOf(st);
    remember(result.path, &written);
    Base.Take(*this);
    m_damagedPending = false;
    // The rename is only durable once the folder itself is on disk.
    const FileDescriptor dir(::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return result;
}

// A folder that takes no new file leaves only the file itself: it is rewritten where it stands,
// keeping its identity and mode. Room for the whole store is reserved first where the file
// system can, so a full disk fails before anything is overwritten; a crash while writing can
// still leave it incomplete.
TSaveResult& TData::writeInPlace(TSaveResult& result, const std::string& target) {
    result.inPlace = true;
    const auto fail = [&](std::string error) -> TSaveResult& {
        result.ok = false;
        result.error = std::move(error);
        return result;
    };
    const FileDescriptor file(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
    if (file.get() < 0)
        return fail("no file can be made beside it, and it cannot be written in place (" +
                    errorText(errno) + ")");
    const uint64_t size = storedSize(*this);
    if (::fallocate(file.get(), FALLOC_FL_KEEP_SIZE, 0, off_t(size)) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS)
        return fail(errorText(errno));
    const std::string damage = " (the file was being rewritten in place, since its folder takes "
                               "no new file, and may now be incomplete)";
    TWriter out(file.get());
    WriteRecords(out);
    if (!out.flush())
        return fail(out.error() + damage);
    const off_t end = ::lseek(file.get(), 0, SEEK_CUR);
    struct stat st;
    if (end < 0 || ::ftruncate(file.get(), end) != 0 || ::fsync(file.get()) != 0 ||
        ::fstat(file.get(), &st) != 0)
        return fail(errorText(errno) + damage);
    const TFileIdentity written = identityOf(st);
    remember(result.path, &written);
    Base.Take(*this);
    m_damagedPending = false;
    return result;
}
