#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Ends the run in order when the program is told to (SIGTERM: a logout, `kill`; SIGHUP: the
// terminal it was started from closed; SIGINT, SIGQUIT: Ctrl+C, Ctrl+\ there): `onEnd` runs on
// the UI thread, then every message loop running, the nested ones of dialogs too, is left. One
// at a time.
class TEndSignals : public QObject {
    Q_OBJECT
public:
    explicit TEndSignals(std::function<void()> onEnd, QObject* parent = nullptr);
    ~TEndSignals() override;

    // Whether the end came; the main message loop is not to be entered after it.
    bool Ended() const { return m_ended; }

private:
    std::function<void()> m_onEnd;
    QSocketNotifier* m_notifier = nullptr;
    bool m_ended = false;
};
