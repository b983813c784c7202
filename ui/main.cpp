#include "platform/activation.h"
#include "platform/application.h"
#include "ui/commandline.h"
#include "ui/endsignals.h"
#include "ui/forms.h"
#include "ui/mainform.h"
#include "ui/singleinstance.h"
#include "ui/startup.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

#include <csignal>
#include <cstdlib>
#include <exception>

namespace {
bool running = false;

// Qt ends the process with exit(1) when the display connection breaks (the X server or the
// compositor went away): the notes are kept on the way out, without touching a window.
void keepAtExit() {
    if (running && MainForm)
        MainForm->KeepAtEnd(false);
}
} // namespace

int main(int argc, char* argv[]) {
    // A write past the file size limit (ulimit -f) then fails with EFBIG and is reported as a
    // failed save, instead of ending the run in the middle of it.
    std::signal(SIGXFSZ, SIG_IGN);
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv))
        return *answered;
    const TActivationToken launcherToken = TActivationToken::FromEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral(QUILLBOX_NAME));
    // Wayland compositors and docks find the window's icon and name through the desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("quillbox"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quillbox.svg")));
    Application = new TApplication(&app);

    // The data file lives in the current directory: one running copy per folder, claimed
    // before anything is read.
    TSingleInstance instance(QDir::currentPath());
    const TSingleInstance::Claim claim = instance.ClaimFolder(launcherToken);
    switch (claim) {
    case TSingleInstance::Claim::HandedOver:
        ReportHandOver(instance);
        return 0;
    case TSingleInstance::Claim::InUse:
        ReportFolderInUse(instance);
        return 1;
    case TSingleInstance::Claim::Unguarded:
    case TSingleInstance::Claim::Claimed:
        break;
    }
    QObject::connect(&instance, &TSingleInstance::Activate, &app,
                     [](const TActivationToken& token) { Application->BringToFront(token); });

    // Told to end (a logout, `kill`, Ctrl+C), the program keeps what is not yet saved.
    const TEndSignals endSignals([] {
        if (MainForm)
            MainForm->KeepAtEnd();
    });

    std::atexit(keepAtExit);
    try {
        StartUp();
        if (claim == TSingleInstance::Claim::Unguarded)
            RefuseUnguardedSaves(instance);
        MainForm->show();
        running = true;
        // Qt hands the compositor the launcher's token only when the program asks for the
        // focus; on X11 it ends the launcher's start-up notification itself.
        ActivateWindow(MainForm, {launcherToken.Wayland, {}});
        if (!endSignals.Ended())
            app.exec();
        running = false;
    } catch (const std::exception& e) {
        Application->ShowException(e.what());
    }
    ShutDown();
    return 0;
}
