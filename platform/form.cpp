#include "platform/form.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QScreen>

TForm::TForm(QWidget* owner) : QDialog(owner) {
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

void TForm::done(int result) {
    // accept() and reject() (Esc, the close box) arrive here as 1 and 0.
    if (m_modalResult == mrNone)
        m_modalResult = result == QDialog::Accepted ? mrOk : mrCancel;
    QDialog::done(result);
}

void SetProgramFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    // Every window, dialog and message box in the one look; the classes a desktop theme may
    // give fonts of their own are named too.
    QApplication::setFont(font);
    for (const char* className : {"QMenuBar", "QMenu", "QMessageBox"})
        QApplication::setFont(font, className);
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
