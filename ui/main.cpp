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

#include <exception>

int main(int argc, char* argv[]) {
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv))
        return *answered;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillbox"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quillbox.svg")));
    Application = new TApplication(&app);

    // The data file lives in the current directory: one running copy per folder, claimed
    // before anything is read.
    TSingleInstance instance(QDir::currentPath());
    const TSingleInstance::Claim claim = instance.ClaimFolder();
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
                     [] { Application->BringToFront(); });

    // Told to end (a logout, `kill`), the program keeps a change that could not be saved.
    const TEndSignals endSignals([] {
        if (MainForm)
            MainForm->KeepPendingChange();
    });

    try {
        StartUp();
        if (claim == TSingleInstance::Claim::Unguarded)
            RefuseUnguardedSaves(instance);
        MainForm->show();
        if (!endSignals.Ended())
            app.exec();
    } catch (const std::exception& e) {
        Application->ShowException(e.what());
    }
    ShutDown();
    return 0;
}
