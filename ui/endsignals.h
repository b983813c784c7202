#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Ends the run in order when the program is told to (SIGTERM: a logout, `kill`; SIGHUP: the
// terminal it was started from closed): `onEnd` runs on the UI thread, then the message loop
// quits. One at a time.
class TEndSignals : public QObject {
    Q_OBJECT
public:
    explicit TEndSignals(std::function<void()> onEnd, QObject* parent = nullptr);
    ~TEndSignals() override;

private:
    std::function<void()> m_onEnd;
    QSocketNotifier* m_notifier = nullptr;
};
