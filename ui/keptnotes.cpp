/*
 * Keeps what a run could not save where the next start in the same data folder can find it.
 * KeepNotesCopy writes the notes to a copy and writes a record naming it. RecordKeptNote adds the
 * title of a note taken from the editor. DropNotesCopy removes the copy and keeps the record only
 * for such a note. EarlierRunsKept runs first: it fixes the data folder, clears this run's state
 * and turns the records left by earlier runs into messages. All of them share the file-scope
 * `kept` paths.
 */
#include "ui/keptnotes.h"

#include "store/data.h"
#include "store/savecopy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Base name of the copy; when it is taken, freeName numbers it from -2.
const QString copyName = QStringLiteral("Quillbox unsaved notes");
// Tags of the record's lines after its first, which holds the data folder; a tab parts the tag
// from the copy's path or the note's title.
const QString copyLine = QStringLiteral("copy\t");
const QString noteLine = QStringLiteral("note\t");

// This run's copy, its record and the note kept from the editor.
struct {
    // Each is empty while this run has none.
    QString copy;
    QString record;
    QString note;
} kept;

// The data folder as the run found it: once removed under the run, the current directory has
// no path any more.
QString startFolder;

// Before EarlierRunsKept has set the folder, the current directory stands in.
QString dataFolder() {
    return startFolder.isEmpty() ? QDir::currentPath() : startFolder;
}

// The records of one folder share a name that a start there finds without reading them all.
QString recordPrefix() {
    // The prefix is the first 16 hex digits of the SHA-1 of the folder's UTF-8 path, so every run
    // in one folder gets the same prefix.
    const QByteArray hash =
        QCryptographicHash::hash(dataFolder().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral(".quillbox-kept-%1").arg(QString::fromLatin1(hash));
}

// The runtime folder only when it is the user's own and private: a copy of the notes is no one
// else's to read.
QString runtimeFolder() {
    // The folder is refused when the variable is unset, when it is not a directory, when another
    // user owns it, or when any group or other permission bit is set (mode & 077).
    const QByteArray path = qgetenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
        return {};
    return QFile::decodeName(path);
}

QStringList places() {
    // The places are tried in this order; removeDuplicates drops the data folder when it is the
    // home folder, so no place is tried or searched twice.
    QStringList list{QDir::homePath(), dataFolder()};
    if (const QString runtime = runtimeFolder(); !runtime.isEmpty())
        list.append(runtime);
    list.removeDuplicates();
    return list;
}

// Base "Quillbox unsaved notes" with suffix ".dat" and numberFirst false tries "Quillbox unsaved
// notes.dat", then "-2.dat" up to "-1000.dat"; numberFirst true starts at "-1", which the "-*"
// pattern of records matches. The result is empty when every name is taken.
QString freeName(const QDir& dir, const QString& base, const QString& suffix, bool numberFirst) {
    for (int n = 1; n <= 1000; ++n) {
        const QString name = n == 1 && !numberFirst
                                 ? base + suffix
                                 : QStringLiteral("%1-%2%3").arg(base).arg(n).arg(suffix);
        if (!QFileInfo::exists(dir.filePath(name)))
            return dir.filePath(name);
    }
    return {};
}

bool writeText(const QString& path, const QString& text) {
    // QSaveFile writes a temporary file and puts it in place only on commit, so a failed write
    // leaves the earlier file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

// Writes this run's record into `folder` (the copy's folder when there is a copy), replacing
// the one written before.
bool writeRecord(const QString& folder) {
    QString text = dataFolder() + QLatin1Char('\n');
    if (!kept.copy.isEmpty())
        text += copyLine + kept.copy + QLatin1Char('\n');
    // A title with line breaks is joined into one line, since every line of the record is read as
    // its own tag line.
    if (!kept.note.isEmpty())
        text += noteLine + QString(kept.note).replace(QLatin1Char('\n'), QLatin1Char(' ')) +
                QLatin1Char('\n');
    const QDir dir(folder);
    // The record is rewritten in place only when it already lies in `folder`; otherwise a new name
    // is taken there, and the old record is removed only after the new one is written.
    const bool same =
        !kept.record.isEmpty() && QFileInfo(kept.record).absolutePath() == dir.absolutePath();
    const QString path = same ? kept.record : freeName(dir, recordPrefix(), QString(), true);
    if (path.isEmpty() || !writeText(path, text))
        return false;
    if (!same && !kept.record.isEmpty())
        QFile::remove(kept.record);
    kept.record = path;
    return true;
}

} // namespace

QString KeepNotesCopy() {
    // Rewriting the existing copy keeps its path, so the record written before stays true and is
    // only refreshed.
    if (!kept.copy.isEmpty() && SaveCopy(*Data, QFile::encodeName(kept.copy).toStdString()).ok) {
        writeRecord(QFileInfo(kept.copy).absolutePath());
        return kept.copy;
    }
    // A copy that could not be rewritten is given up, and each place is tried anew, home folder
    // first.
    const QString earlier = kept.copy;
    kept.copy.clear();
    for (const QString& place : places()) {
        const QString path = freeName(QDir(place), copyName, QStringLiteral(".dat"), false);
        if (path.isEmpty() || !SaveCopy(*Data, QFile::encodeName(path).toStdString()).ok)
            continue;
        kept.copy = path;
        writeRecord(place);
        break;
    }
    // The copy this run had before the call is removed when it is no longer this run's copy.
    if (!earlier.isEmpty() && earlier != kept.copy)
        QFile::remove(earlier);
    return kept.copy;
}

void DropNotesCopy() {
    if (!kept.copy.isEmpty())
        QFile::remove(kept.copy);
    kept.copy.clear();
    if (kept.record.isEmpty())
        return;
    // A recorded note keeps the record, rewritten without its copy line, so the next start still
    // tells of the note; with no note, or when the rewrite fails, the record is removed.
    if (kept.note.isEmpty() || !writeRecord(QFileInfo(kept.record).absolutePath())) {
        QFile::remove(kept.record);
        kept.record.clear();
    }
}

void RecordKeptNote(const QString& title) {
    kept.note = title.isEmpty() ? QStringLiteral("(no title)") : title;
    // The record goes beside the copy when there is one; otherwise the first place that takes it
    // holds the note alone.
    if (!kept.copy.isEmpty() && writeRecord(QFileInfo(kept.copy).absolutePath()))
        return;
    for (const QString& place : places())
        if (writeRecord(place))
            return;
}

QString EarlierRunsKept() {
    // The folder is fixed here for the run: dataFolder and recordPrefix read it from now on, and
    // this run's copy, record and note start empty.
    startFolder = QDir::currentPath();
    kept = {};
    const QString prefix = recordPrefix();
    const QString dataFile = QDir(startFolder).filePath(QString::fromLatin1(TData::FileName));
    QStringList told;
    for (const QString& place : places()) {
        const QDir dir(place);
        // These are the records of every run that shared this folder's prefix, in name order.
        const QStringList names =
            dir.entryList({prefix + QStringLiteral("-*")}, QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString& name : names) {
            const QString path = dir.filePath(name);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            file.close();
            // The prefix is only part of a hash, so the first line must name this very folder.
            if (lines.value(0) != startFolder)
                continue;
            QString copy;
            QString note;
            for (const QString& line : lines) {
                if (line.startsWith(copyLine))
                    copy = line.mid(copyLine.size());
                else if (line.startsWith(noteLine))
                    note = line.mid(noteLine.size());
            }
            // A copy that is named but removed since is not told.
            const bool copyThere = !copy.isEmpty() && QFileInfo::exists(copy);
            if (!note.isEmpty())
                told.append(
                    copy.isEmpty()
                        ? QStringLiteral("When Quillbox was last ended here, the note \"%1\" was "
                                         "open in the editor. It was kept: it is saved with the "
                                         "other notes.")
                              .arg(note)
                        : QStringLiteral("When Quillbox was last ended here, the note \"%1\" was "
                                         "open in the editor. It was kept in the copy of the "
                                         "notes\n%2")
                              .arg(note, QDir::toNativeSeparators(copy)));
            // After telling, a record whose copy still exists is rewritten with only its folder
            // and copy lines, dropping the note; any other record is removed.
            if (copyThere)
                told.append(
                    QStringLiteral("A change to the notes in this folder could not be saved "
                                   "to the data file when Quillbox last ran here. The "
                                   "notes, with that change, are kept in\n%1\n\nTo use "
                                   "them, quit Quillbox and put that file in place of\n%2\n"
                                   "To stop this message, move or delete the copy.")
                        .arg(QDir::toNativeSeparators(copy), QDir::toNativeSeparators(dataFile)));
            // A kept note is told once; a copy while it exists.
            if (!copyThere)
                QFile::remove(path);
            else if (!note.isEmpty())
                writeText(path,
                          lines.value(0) + QLatin1Char('\n') + copyLine + copy + QLatin1Char('\n'));
        }
    }
    // Messages are parted by a blank line; the result is empty when nothing was told.
    return told.join(QStringLiteral("\n\n"));
}
