#include "platform/progress.h"

#include "platform/screen.h"

#include <QApplication>
#include <QProgressDialog>

#include <algorithm>

namespace {
// The window the work was started from: the modal one, else the active one, else the program's
// one visible main window, for a desktop that has not told which window is active.
QWidget* ownerWindow() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowType() == Qt::Window)
            return window;
    return nullptr;
}
} // namespace

TProgress::TProgress(const QString& title, int total, std::function<QString(int)> label,
                     bool cancellable)
    : m_title(title), m_total(std::max(total, 0)), m_label(std::move(label)),
      m_cancellable(cancellable) {
    Screen->setCursor(crHourGlass);
    m_timer.start();
    m_next = ProgressDelayMs;
}

TProgress::~TProgress() {
    Screen->setCursor(crDefault);
}

bool TProgress::update(int done) {
    const qint64 now = m_timer.elapsed();
    if (now < m_next)
        return true;
    // Twenty looks a second keep the windows painted and Cancel answering at little cost.
    m_next = now + 50;
    if (!m_dialog) {
        m_dialog = std::make_unique<QProgressDialog>(ownerWindow());
        m_dialog->setObjectName(QStringLiteral("Progress"));
        m_dialog->setWindowTitle(m_title);
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoReset(false);
        m_dialog->setAutoClose(false);
        m_dialog->setRange(0, m_total);
        if (!m_cancellable)
            m_dialog->setCancelButton(nullptr);
    }
    m_dialog->setLabelText(m_label(done));
    if (m_total > 0)
        m_dialog->setValue(std::clamp(done, 0, m_total));
    m_dialog->show();
    QApplication::processEvents();
    return !m_cancellable || !m_dialog->wasCanceled();
}
