#include "platform/trayicon.h"

#include <QSystemTrayIcon>

// Wraps a Qt tray icon that is visible only while it is active, has a picture, and the desktop has
// a tray. setIcon and setActive each recompute visibility through apply and Stands. Activations
// become Click or DblClick signals.
TRxTrayIcon::TRxTrayIcon(QObject* parent) : QObject(parent), m_tray(new QSystemTrayIcon(this)) {
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // Other activation reasons, such as a context-menu request, raise no signal.
        if (r == QSystemTrayIcon::Trigger)
            Q_EMIT Click();
        else if (r == QSystemTrayIcon::DoubleClick)
            Q_EMIT DblClick();
    });
}

QString TRxTrayIcon::Hint() const {
    return m_tray->toolTip();
}

void TRxTrayIcon::setHint(const QString& hint) {
    m_tray->setToolTip(hint);
}

void TRxTrayIcon::setIcon(const QIcon& icon) {
    m_tray->setIcon(icon);
    apply();
}

void TRxTrayIcon::setActive(bool active) {
    m_active = active;
    apply();
}

// An icon without a picture would stand as an empty square, so it waits for its picture.
bool TRxTrayIcon::Stands() const {
    return m_active && !m_tray->icon().isNull() && QSystemTrayIcon::isSystemTrayAvailable();
}

void TRxTrayIcon::apply() {
    m_tray->setVisible(Stands());
}
