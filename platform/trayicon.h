#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class QSystemTrayIcon;

// The program's icon in the notification area, standing while Active. Where the desktop has
// no notification area the icon is kept but never shown.
class TRxTrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TRxTrayIcon(QObject* parent = nullptr);

    QString Hint() const;
    void setHint(const QString& hint);
    void setIcon(const QIcon& icon);
    bool Active() const { return m_active; }
    void setActive(bool active);
    // Whether the icon stands in the notification area now: active, with its picture, on a
    // desktop that has one.
    bool Stands() const;

Q_SIGNALS:
    // A single activation: a click, or the StatusNotifierItem host's Activate.
    void Click();
    void DblClick();

private:
    void apply();

    QSystemTrayIcon* m_tray;
    bool m_active = true;
};
