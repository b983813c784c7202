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
    QApplication::setApplicationName(QStringLiteral(QUILLBOX_NAME));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quillbox.svg")));
    Application = new TApplication(&app);

    // The data file lives in the current directory: one running copy per folder, claimed
    // before anything is read.
    TSingleInstance instance(QDir::currentPath());
    switch (instance.ClaimFolder()) {
    case TSingleInstance::Claim::HandedOver:
        return 0;
    case TSingleInstance::Claim::InUse:
        ReportFolderInUse(instance);
        return 1;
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
        MainForm->show();
        if (!endSignals.Ended())
            app.exec();
    } catch (const std::exception& e) {
        Application->ShowException(e.what());
    }
    ShutDown();
    return 0;
}
