#pragma once

#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <memory>

class QProgressDialog;

// How long a piece of work runs before it shows its progress, in milliseconds.
inline int ProgressDelayMs = 500;

// The progress of a long piece of work on the UI thread: once the work has run ProgressDelayMs,
// a dialog shows how far it has got, offers Cancel where cancelling changes nothing, and the
// windows are kept painted meanwhile. The hourglass shows for the progress's lifetime.
class TProgress {
public:
    // `label` says how far the work is at `done` of `total` steps.
    TProgress(const QString& title, int total, std::function<QString(int done)> label,
              bool cancellable = true);
    ~TProgress();
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    // Notes that `done` steps are done; false once the user has cancelled. Cheap enough to call
    // for every step: it looks at the dialog and the other windows about twenty times a second.
    bool update(int done);

private:
    QElapsedTimer m_timer;
    qint64 m_next = 0;
    QString m_title;
    int m_total;
    std::function<QString(int)> m_label;
    bool m_cancellable;
    std::unique_ptr<QProgressDialog> m_dialog;
};
