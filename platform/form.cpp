#include "platform/form.h"

#include "platform/application.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QWidget>

TForm::TForm(QWidget* owner) : QDialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
}

int TForm::ShowModal() {
    m_modalResult = mrNone;
    exec();
    return m_modalResult;
}

void TForm::setModalResult(int result) {
    m_modalResult = result;
    if (result != mrNone && isVisible())
        QDialog::done(result);
}

void TForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && isModal() && Application)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible() && isMinimized() && Application)
                    Application->BringToFront();
            },
            Qt::QueuedConnection);
}

void TForm::done(int result) {
    // accept() and reject() (Esc, the close box) arrive here as 1 and 0.
    if (m_modalResult == mrNone)
        m_modalResult = result == QDialog::Accepted ? mrOk : mrCancel;
    QDialog::done(result);
}

namespace {

// A platform theme (qt6ct, KDE's) may set the application's font once the program runs, which
// would replace the font the fixed layout is drawn for. A font set on a window holds whatever
// the theme does, and the window's controls take theirs from it; so every window gets the
// program's font as it is first polished, unless it has a font of its own.
class TWindowFontKeeper : public QObject {
public:
    explicit TWindowFontKeeper(QObject* parent) : QObject(parent) {}
    QFont font;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && !widget->testAttribute(Qt::WA_SetFont))
                widget->setFont(font);
        }
        return false;
    }
};

} // namespace

void SetProgramFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    // Every window, dialog and message box in the one look; the classes a desktop theme may
    // give fonts of their own are named too.
    QApplication::setFont(font);
    for (const char* className : {"QMenuBar", "QMenu", "QMessageBox"})
        QApplication::setFont(font, className);
    // One keeper for the application object's life, however often the forms are made again.
    static QPointer<TWindowFontKeeper> keeper;
    if (!keeper) {
        keeper = new TWindowFontKeeper(qApp);
        qApp->installEventFilter(keeper);
    }
    keeper->font = font;
}

void CenterOnScreen(QWidget* form) {
    if (const QScreen* screen = form->screen()) {
        QRect frame = form->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        form->move(frame.topLeft());
    }
}

void FitToText(QLabel* label) {
    label->resize(label->sizeHint().width(), label->height());
}
