#pragma once

#include "platform/activation.h"

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

// One running copy per data folder. The copy that claims the folder holds a lock for the whole
// run and listens on a local socket, both in a folder of the user's own on this machine (the
// runtime folder, or `~/.cache/quillbox` where that is missing or not private), named from the
// data folder's device and inode: every path to the folder (a link, a bind mount) meets there,
// no other user can reach them, and nothing stands beside the data file for a sync tool to carry
// to another machine. A later start in the same folder finds the lock taken and asks the running
// copy, through that socket, to come to the front instead of opening a second window on the file,
// and hands it the launcher's activation token, which the desktop wants to see before it lets the
// running window take the focus.
class TSingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        Claimed,    // this copy is the one for the folder
        HandedOver, // another copy runs there and has been asked to come to the front
        InUse,      // another copy holds the folder and could not be reached
        Unguarded   // no lock could be made: this copy runs, but must not write the data file
    };

    // `folder` is the data folder, the current directory at start-up.
    explicit TSingleInstance(const QString& folder, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // Takes the folder, or hands over to the copy that holds it, with this start's token. A lock
    // left behind by a process that has ended is taken over.
    Claim ClaimFolder(const TActivationToken& token = {});

    // The folder as the user knows it (symbolic links resolved).
    QString Folder() const { return m_folder; }
    // After Unguarded: why no lock could be made, in words.
    QString Problem() const { return m_problem; }
    // After HandedOver: the display the running copy shows its window on, where that is not
    // this start's display; else empty.
    QString OtherDisplay() const { return m_otherDisplay; }

Q_SIGNALS:
    // A later start in this folder asked this copy to come to the front, with its token.
    void Activate(const TActivationToken& token);

private:
    enum class Locked { Yes, ByAnother, Impossible };
    Locked takeLock();
    bool askRunningCopy(const TActivationToken& token);
    void listen();

    QString m_folder;
    QString m_base; // the lock's and the socket's path, without a suffix; empty where none
    QString m_problem;
    QString m_otherDisplay;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
