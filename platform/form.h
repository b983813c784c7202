#pragma once

#include <QDialog>

class QLabel;

// Modal results, with the values the program has always used.
enum : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrClose = 8 };

// A dialog form created once and shown modally again and again. FormShow runs each time it is
// shown; setting a non-zero ModalResult ends the modal showing with that result. Its title bar
// offers no minimise button; a window manager that minimises it anyway (openbox takes the
// owner along) sees it and its owner brought back, so the blocked owner is never stranded.
class TForm : public QDialog {
    Q_OBJECT
public:
    explicit TForm(QWidget* owner = nullptr);

    int ShowModal();
    int ModalResult() const { return m_modalResult; }
    void setModalResult(int result);

protected:
    virtual void FormShow() {}
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    int m_modalResult = mrNone;
};

// The chrome every window shares: one font for all of them (11-pixel Arial), the place in the
// middle of the screen, and labels as wide as their texts.
void SetProgramFont();
void CenterOnScreen(QWidget* form);
void FitToText(QLabel* label);
