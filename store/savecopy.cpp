/*
 * Writes the store to a chosen file through QSaveFile: the records go to a temporary file that is
 * flushed, fsynced and committed over the target, then the folder is fsynced so the rename
 * survives a crash. A failure before commit cancels the write, leaving the target untouched, and
 * returns ok false with the error text.
 */
#include "store/savecopy.h"

#include "platform/screen.h"
#include "store/stream.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Device and inode catch the data file under any other path or link; a target not yet made fails
// stat and counts as another file.
bool sameFile(const std::string& a, const char* b) {
    struct stat sa;
    struct stat sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace

TSaveResult SaveCopy(const TData& data, const std::string& path) {
    THourGlass hourGlass;
    TSaveResult result;
    result.path = path;
    const auto fail = [&](std::string error) {
        result.ok = false;
        result.error = std::move(error);
        return result;
    };

    // Replacing the data file from here would pass by what Save guards against.
    if (sameFile(path, TData::FileName))
        return fail("it is the data file itself; choose another name");

    QSaveFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString().toStdString());
    TWriter out(file.handle());
    data.WriteRecords(out);
    if (!out.flush()) {
        file.cancelWriting();
        return fail(out.error());
    }
    if (::fsync(file.handle()) != 0) {
        // Kept before cancelWriting, which may overwrite errno.
        const int error = errno;
        file.cancelWriting();
        return fail(std::strerror(error));
    }
    if (!file.commit())
        return fail(file.errorString().toStdString());
    const QByteArray folder = QFile::encodeName(QFileInfo(file.fileName()).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return result;
}
