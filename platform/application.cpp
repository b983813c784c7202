#include "platform/application.h"

#include "platform/text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeySequence>
#include <QMessageBox>
#include <QSettings>
#include <QShortcut>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <exception>
#include <utility>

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

QMessageBox::StandardButton TApplication::MessageBox(const QString& text, const QString& caption,
                                                     QMessageBox::Icon icon,
                                                     QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, caption.isEmpty() ? m_title : caption, text, buttons,
                    askingWindow(MainForm()));
    box.setObjectName(QStringLiteral("MessageBox"));
    for (const auto& [button, name] :
         {std::pair{QMessageBox::Ok, "OK"}, std::pair{QMessageBox::Yes, "Yes"},
          std::pair{QMessageBox::No, "No"}})
        if (QAbstractButton* b = box.button(button))
            b->setObjectName(QString::fromLatin1(name));
    if (buttons & QMessageBox::Yes)
        box.setDefaultButton(QMessageBox::Yes);
    fitCaption(box);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void TApplication::ShowException(const std::string& message) {
    QString text = ToQString(message);
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    MessageBox(text, m_title, QMessageBox::Critical);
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
                   m_title, QMessageBox::Warning);
        return false;
    }
    if (!QFileInfo(path).isReadable()) {
        MessageBox(QStringLiteral("The help file \"%1\" could not be read.").arg(path), m_title,
                   QMessageBox::Warning);
        return false;
    }
    showHelp(path);
    return true;
}

// The help engine's window: the help file (an HTML document) in a browser of its own, opened
// over the main window as a window of it, closed with Esc.
void TApplication::showHelp(const QString& path) {
    if (!m_help) {
        m_help = std::make_unique<QTextBrowser>();
        m_help->setObjectName(QStringLiteral("HelpWindow"));
        m_help->setOpenExternalLinks(true);
        m_help->resize(560, 480);
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_help.get());
        connect(escape, &QShortcut::activated, m_help.get(), &QWidget::close);
    }
    m_help->setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
    m_help->setWindowTitle(m_title.isEmpty() ? QStringLiteral("Help")
                                             : m_title + QStringLiteral(" Help"));
    QWidget* owner = MainForm();
    if (owner && !m_help->isVisible()) {
        // The window manager keeps a window of the owner's above it.
        m_help->winId();
        owner->winId();
        m_help->windowHandle()->setTransientParent(owner->windowHandle());
        QRect frame = m_help->frameGeometry();
        frame.moveCenter(owner->frameGeometry().center());
        m_help->move(frame.topLeft());
    }
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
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
