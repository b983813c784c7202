#pragma once

#include "platform/activation.h"

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

// One running copy per data folder. The copy that claims the folder holds a lock for the whole
// run beside the data file ("Quillbox.dat.lock") and one in the user's runtime folder named from
// the folder's path, which also covers a folder that takes no new file, and it listens on a
// local socket. A later start in the same folder finds the lock taken and asks the running copy,
// through that socket, to come to the front instead of opening a second window on the file, and
// hands it the launcher's activation token, which the desktop wants to see before it lets the
// running window take the focus.
class TSingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        Claimed,    // this copy is the one for the folder
        HandedOver, // another copy runs there and has been asked to come to the front
        InUse       // another copy holds the folder and could not be reached
    };

    // `folder` is the data folder, the current directory at start-up.
    explicit TSingleInstance(const QString& folder, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // Takes the folder, or hands over to the copy that holds it, with this start's token. A lock
    // left behind by a process that has ended is taken over.
    Claim ClaimFolder(const TActivationToken& token = {});

    // The folder as the user knows it (symbolic links resolved).
    QString Folder() const { return m_folder; }
    QString LockFileName() const;

Q_SIGNALS:
    // A later start in this folder asked this copy to come to the front, with its token.
    void Activate(const TActivationToken& token);

private:
    bool takeLocks();
    bool askRunningCopy(const TActivationToken& token) const;
    void listen();

    QString m_folder;
    QString m_runtimeBase; // the runtime folder's path for this folder, without a suffix
    std::unique_ptr<QLockFile> m_runtimeLock;
    std::unique_ptr<QLockFile> m_folderLock;
    QLocalServer* m_server = nullptr;
};
