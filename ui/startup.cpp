/*
 * Builds and tears down the program's shared objects, and tells the user what the single-instance
 * claim found. StartUp makes the store, the application object, the cursor hook, the printer and
 * the forms, in that order; ShutDown destroys the forms, the printer and then the store, nulling
 * each global so StartUp can run again. The three report functions turn a TSingleInstance's
 * outcome into a message on stderr and in a box, or into a store that refuses saves.
 */
#include "ui/startup.h"

#include "output/previewform.h"
#include "output/reportform.h"
#include "platform/application.h"
#include "platform/form.h"
#include "platform/qrprinter.h"
#include "platform/screen.h"
#include "store/data.h"
#include "ui/aboutform.h"
#include "ui/categoryform.h"
#include "ui/forms.h"
#include "ui/mainform.h"
#include "ui/noteform.h"
#include "ui/savecommand.h"
#include "ui/singleinstance.h"

#include <QApplication>
#include <QCursor>
#include <QDir>

#include <cstdio>

// The note store shared by the forms; null before StartUp and after ShutDown.
TData* Data = nullptr;

namespace {
const QString title = QStringLiteral(QUILLBOX_NAME " " QUILLBOX_VERSION);

// The hourglass as an override cursor; the screen calls this only when its cursor changes, so
// pushes and pops come in pairs.
void applyCursor(TCursor cursor) {
    if (cursor == crHourGlass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
} // namespace

void StartUp() {
    Data = new TData;
    // Starts with no pending failed save, also when a test starts up again after one.
    ForgetPendingSave();
    // Reused when one exists, since ShutDown leaves the application object in place for a second
    // StartUp.
    if (!Application)
        Application = new TApplication(qApp);
    Screen->Apply = applyCursor;
    SetProgramFont();
    Application->setTitle(title);
    Application->setHelpFile(QStringLiteral("quillbox.hlp"));
    // The report's printer lives for the run, from before the forms that print to after them.
    if (!QRPrinter)
        QRPrinter = new TQRPrinter;
    Application->CreateForm(MainForm);
    Application->CreateForm(CategoryForm);
    Application->CreateForm(NoteForm);
    Application->CreateForm(ReportForm);
    Application->CreateForm(PreviewForm);
    Application->CreateForm(AboutForm);
}

void ShutDown() {
    if (Application)
        Application->DestroyForms();
    // DestroyForms frees the forms; the pointers are cleared so none is left pointing at a freed
    // form.
    MainForm = nullptr;
    CategoryForm = nullptr;
    NoteForm = nullptr;
    ReportForm = nullptr;
    PreviewForm = nullptr;
    AboutForm = nullptr;
    delete QRPrinter;
    QRPrinter = nullptr;
    delete Data;
    Data = nullptr;
}

void ReportFolderInUse(const TSingleInstance& instance) {
    const QString text =
        QStringLiteral("The notes in the folder \"%1\" are already open in another Quillbox, "
                       "which does not answer.\n\nSwitch to that Quillbox, or end it if it hangs, "
                       "and start again.")
            .arg(QDir::toNativeSeparators(instance.Folder()));
    // Also for a start from a terminal or a launcher's log, wherever Qt's own messages go.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    Application->MessageBox(text, title, QMessageBox::Critical);
}

void ReportHandOver(const TSingleInstance& instance) {
    // Silent when the running copy shows its window on this start's own display.
    if (instance.OtherDisplay().isEmpty())
        return;
    const QString text =
        QStringLiteral("The notes in the folder \"%1\" are already open in a Quillbox on the "
                       "display \"%2\". Its window was brought to the front there.")
            .arg(QDir::toNativeSeparators(instance.Folder()), instance.OtherDisplay());
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    Application->MessageBox(text, title, QMessageBox::Information);
}

void RefuseUnguardedSaves(const TSingleInstance& instance) {
    const QString why =
        QStringLiteral("Quillbox cannot keep a second Quillbox from writing the same notes, since "
                       "%1; your notes are shown, but nothing is written in this run. Make sure "
                       "XDG_RUNTIME_DIR or ~/.cache names a folder of your own that you may "
                       "write in, then start Quillbox again")
            .arg(instance.Problem());
    // The stderr line adds the full stop that the refusal text leaves out.
    std::fprintf(stderr, "%s.\n", why.toLocal8Bit().constData());
    Data->RefuseSaving(why.toLocal8Bit().toStdString());
}
