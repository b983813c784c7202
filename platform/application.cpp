#include "platform/application.h"

#include "platform/helpwindow.h"
#include "platform/text.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QWidget>

#include <exception>

TApplication* Application = nullptr;

TApplication::TApplication(QObject* parent) : QObject(parent) {
    // The program keeps no settings, and Qt's file dialog would keep its last folder and history
    // in ~/.config/QtProject.conf: Qt's user settings are pointed where no file can be made, so
    // they are neither read nor written. Within a run the dialog still opens where it was left.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
}

TApplication::~TApplication() {
    DestroyForms();
}

void TApplication::adoptForm(QWidget* form) {
    m_forms.emplace_back(form);
}

void TApplication::DestroyForms() {
    // The help window belongs to the main window: it goes first. Later forms may refer to
    // earlier ones: they go newest first.
    m_help.reset();
    while (!m_forms.empty())
        m_forms.pop_back();
}

QWidget* TApplication::MainForm() const {
    return m_forms.empty() ? nullptr : m_forms.front().get();
}

namespace {

// The window a question belongs to: the dialog that asks it, else the main window while shown.
QWidget* askingWindow(QWidget* main) {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    return main && main->isVisible() ? main : nullptr;
}

// A message box sizes itself to its text; a short question under a longer caption would have the
// caption cut by the title bar. The box is made as wide as the caption in a bold title font,
// with room for the title bar's buttons.
void fitCaption(QMessageBox& box) {
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) * 5 / 4 + 96;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

int TApplication::MessageBox(const QString& text, const QString& caption, int flags) {
    QMessageBox box(askingWindow(MainForm()));
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowTitle(caption.isEmpty() ? m_title : caption);
    box.setText(text);
    switch (flags & 0xF0) {
    case MB_ICONSTOP:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    if ((flags & 0x0F) == MB_YESNO) {
        box.addButton(QMessageBox::Yes)->setObjectName(QStringLiteral("Yes"));
        box.addButton(QMessageBox::No)->setObjectName(QStringLiteral("No"));
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.addButton(QMessageBox::Ok)->setObjectName(QStringLiteral("OK"));
    }
    fitCaption(box);
    return box.exec() == QMessageBox::Yes ? IDYES : IDNO;
}

void TApplication::ShowException(const std::string& message) {
    QString text = ToQString(message);
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    MessageBox(text, m_title, MB_OK | MB_ICONSTOP);
}

void TApplication::Guard(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        ShowException(e.what());
    }
}

QString TApplication::FindHelpFile() const {
    if (m_helpFile.isEmpty())
        return {};
    const QDir exeDir(QCoreApplication::applicationDirPath());
    const QString candidates[] = {
        exeDir.filePath(m_helpFile),
        exeDir.filePath(QStringLiteral("../share/quillbox/") + m_helpFile),
    };
    for (const QString& path : candidates)
        if (QFileInfo(path).isFile())
            return QFileInfo(path).canonicalFilePath();
    return {};
}

bool TApplication::HelpCommand(int command, long data) {
    Q_UNUSED(data);
    if (command != HELP_FINDER)
        return false;
    const QString path = FindHelpFile();
    if (path.isEmpty()) {
        MessageBox(QStringLiteral("The help file \"%1\" could not be found beside the program "
                                  "or in its share/quillbox folder.")
                       .arg(m_helpFile),
                   m_title, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!m_help)
        m_help = std::make_unique<THelpWindow>();
    if (!m_help->Open(path, m_title, MainForm())) {
        MessageBox(QStringLiteral("The help file \"%1\" could not be read.").arg(path), m_title,
                   MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

THelpWindow* TApplication::HelpWindow() const {
    return m_help.get();
}

void TApplication::Minimized() {
    if (OnMinimize)
        OnMinimize();
}

void TApplication::Restore() {
    QWidget* main = MainForm();
    // Wayland never says whether a window is minimised: there it is always asked to come back.
    const bool unknown = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (main && (!main->isVisible() || main->isMinimized() || unknown))
        BringToFront();
}

void TApplication::BringToFront(const TActivationToken& token) {
    QWidget* main = MainForm();
    if (!main)
        return;
    main->setWindowState((main->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    main->show();
    main->raise();
    QWidget* focus = main;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->setWindowState(modal->windowState() & ~Qt::WindowMinimized);
        modal->raise();
        focus = modal;
    }
    ActivateWindow(focus, token);
}
