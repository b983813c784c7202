/*
 * Saves the note store and tells the user what the save did. SaveData repaints the visible
 * windows, then SaveKeeping merges a file changed on disk, saves, and on failure marks the save
 * pending and writes a copy of the notes, before ReportSave shows the outcome. The pending flag is
 * shared by SaveKeeping, SavePending and ForgetPendingSave; a later successful save clears it and
 * drops the copy.
 */
#include "ui/savecommand.h"

#include "platform/application.h"
#include "platform/text.h"
#include "ui/filewatch.h"
#include "ui/keptnotes.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace {
// Set by each failed save and cleared only by ForgetPendingSave, so it stays true across further
// failures until one succeeds.
bool savePending = false;

// Adds a closing full stop unless the text already has one, e.g. "disk full" becomes "disk full.";
// an empty text stays empty.
QString sentence(const std::string& text) {
    QString s = ToQString(text);
    if (!s.isEmpty() && !s.endsWith(QLatin1Char('.')))
        s += QLatin1Char('.');
    return s;
}

QString keptText(const TSaveResult& result) {
    const QString path = ToQString(result.path);
    const QString copy = ToQString(result.keptCopy);
    // Any kept value other than Changed gets the damaged-file wording; callers reach this only
    // when kept is not None.
    if (result.kept == TSaveResult::Kept::Changed)
        return QStringLiteral("The data file\n%1\nwas changed by another program since Quillbox "
                              "last read or wrote it. That version is kept, whole, as\n%2")
            .arg(path, copy);
    return QStringLiteral("The damaged data file\n%1\nis kept, as it was, as\n%2").arg(path, copy);
}
} // namespace

void ReportSave(const TSaveResult& result, const QString& copy) {
    // A kept file is mentioned only when the store also gave the name of its copy.
    const bool kept = result.kept != TSaveResult::Kept::None && !result.keptCopy.empty();
    if (result.ok) {
        if (kept)
            Application->MessageBox(
                keptText(result) +
                    QStringLiteral("\n\nYour notes are saved to\n%1").arg(ToQString(result.path)),
                QStringLiteral("Data File Kept"), QMessageBox::Information);
        return;
    }
    QString text = QStringLiteral("The notes could not be saved to the data file\n%1\n\n%2")
                       .arg(ToQString(result.path), sentence(result.error));
    if (kept)
        text += QStringLiteral("\n\n") + keptText(result) + QLatin1Char('.');
    // `unread` picks between advice to restart and the promise that a later save will write the
    // change.
    if (result.unread)
        text += QStringLiteral("\n\nMake sure the file can be read (check its permissions), then "
                               "start Quillbox again. Your change cannot be written to this file "
                               "in this run.");
    else
        text += QStringLiteral("\n\nYour change is kept in memory and will be written at the next "
                               "successful save.");
    if (!copy.isEmpty())
        text += (result.unread ? QStringLiteral(" The notes, with your change, are kept in\n%1")
                               : QStringLiteral(" Until then, the notes with your change are also "
                                                "kept in\n%1\nwhich Quillbox removes once the "
                                                "change is saved."))
                    .arg(QDir::toNativeSeparators(copy));
    else
        text += QStringLiteral(" No copy of them could be written to your home folder, the data "
                               "folder or the runtime folder either: do not end Quillbox until "
                               "the change is saved.");
    Application->MessageBox(text, QStringLiteral("Save Failed"), QMessageBox::Critical);
}

TSaveResult SaveKeeping(QString& copy) {
    MergeChangedFile();
    const TSaveResult result = Data->Save();
    // Cleared first so a successful save reports no copy, whatever the caller passed in.
    copy.clear();
    if (!result.ok) {
        savePending = true;
        copy = KeepNotesCopy();
    } else if (savePending) {
        // A success after a failure drops the pending flag and the copy written at that failure.
        ForgetPendingSave();
    }
    return result;
}

bool SaveData() {
    // What the user just did is on the screen before a save that takes a while at many notes:
    // the place of a dialog just closed and the changed list are painted first.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The copy is kept before the message: the run may be ended while the message is on screen.
    QString copy;
    const TSaveResult result = SaveKeeping(copy);
    ReportSave(result, copy);
    return result.ok;
}

bool SavePending() {
    return savePending;
}

void ForgetPendingSave() {
    savePending = false;
    DropNotesCopy();
}
