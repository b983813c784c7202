#include "ui/singleinstance.h"

#include "store/data.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <optional>

#include <unistd.h>

namespace {

// "show", then the token's parts as name=value, percent-encoded, on one line.
const QByteArray request = QByteArrayLiteral("show");
const QByteArray answer = QByteArrayLiteral("shown\n");
const QByteArray waylandKey = QByteArrayLiteral("xdg-activation-token=");
const QByteArray startupKey = QByteArrayLiteral("startup-id=");

QByteArray requestLine(const TActivationToken& token) {
    QByteArray line = request;
    if (!token.Wayland.isEmpty())
        line += ' ' + waylandKey + token.Wayland.toPercentEncoding();
    if (!token.StartupId.isEmpty())
        line += ' ' + startupKey + token.StartupId.toPercentEncoding();
    return line + '\n';
}

// The token of a request line; nothing when the line is no request.
std::optional<TActivationToken> parseRequest(const QByteArray& line) {
    const QList<QByteArray> words = line.trimmed().split(' ');
    if (words.isEmpty() || words.front() != request)
        return std::nullopt;
    TActivationToken token;
    for (const QByteArray& word : words) {
        if (word.startsWith(waylandKey))
            token.Wayland = QByteArray::fromPercentEncoding(word.mid(waylandKey.size()));
        else if (word.startsWith(startupKey))
            token.StartupId = QByteArray::fromPercentEncoding(word.mid(startupKey.size()));
    }
    return token;
}

// How long a later start waits for the running copy, which may be busy loading a large file.
constexpr int answerMs = 5000;

// A lock held by a live process is never stale, however long the run; one whose process has
// ended is.
std::unique_ptr<QLockFile> makeLock(const QString& path) {
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    return lock;
}

enum class Taken { Yes, ByAnother, Impossible };

Taken take(QLockFile& lock) {
    if (lock.tryLock(0))
        return Taken::Yes;
    return lock.error() == QLockFile::LockFailedError ? Taken::ByAnother : Taken::Impossible;
}

} // namespace

TSingleInstance::TSingleInstance(const QString& folder, QObject* parent) : QObject(parent) {
    const QDir dir(folder);
    m_folder = dir.canonicalPath();
    if (m_folder.isEmpty())
        m_folder = dir.absolutePath();
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    // The user is part of the name, so that copies run by different users never meet.
    const QByteArray key = QByteArray::number(::geteuid()) + '\0' + QFile::encodeName(m_folder);
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
    m_runtimeBase = runtime + QStringLiteral("/quillbox-") + QString::fromLatin1(hash.left(32));
}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::LockFileName() const {
    return QDir(m_folder).filePath(QString::fromLatin1(TData::FileName) + QStringLiteral(".lock"));
}

TSingleInstance::Claim TSingleInstance::ClaimFolder(const TActivationToken& token) {
    if (!takeLocks()) {
        if (askRunningCopy(token))
            return Claim::HandedOver;
        // A copy that did not answer may just have ended: its locks are gone on a second look.
        if (!takeLocks())
            return Claim::InUse;
    }
    listen();
    return Claim::Claimed;
}

bool TSingleInstance::takeLocks() {
    // The runtime lock first, so that two starts at once meet there. Either lock alone is
    // enough to tell that the folder is in use: the one beside the data file also stands
    // for a copy with another runtime folder (another machine sharing the folder).
    m_runtimeLock = makeLock(m_runtimeBase + QStringLiteral(".lock"));
    bool inUse = take(*m_runtimeLock) == Taken::ByAnother;
    if (!inUse) {
        m_folderLock = makeLock(LockFileName());
        // A folder that takes no new file keeps no lock: the runtime one stands for it.
        inUse = take(*m_folderLock) == Taken::ByAnother;
    }
    if (inUse) {
        m_folderLock.reset();
        m_runtimeLock.reset();
        return false;
    }
    if (!m_runtimeLock->isLocked() && !m_folderLock->isLocked())
        qWarning("Quillbox: no lock could be made for the folder %s; another copy started there "
                 "will not be noticed.",
                 qPrintable(m_folder));
    return true;
}

bool TSingleInstance::askRunningCopy(const TActivationToken& token) const {
    const QDeadlineTimer deadline(answerMs);
    QLocalSocket socket;
    // The running copy listens only once it holds its locks: give it a moment.
    for (;;) {
        socket.connectToServer(m_runtimeBase + QStringLiteral(".socket"));
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    socket.write(requestLine(token));
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    QByteArray reply;
    while (!reply.contains('\n') && socket.waitForReadyRead(int(deadline.remainingTime())))
        reply += socket.readAll();
    return reply == answer;
}

void TSingleInstance::listen() {
    const QString name = m_runtimeBase + QStringLiteral(".socket");
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock, a socket left under this name can only be an ended copy's.
    QLocalServer::removeServer(name);
    if (!m_server->listen(name)) {
        qWarning("Quillbox: a later start in this folder cannot reach this copy: %s",
                 qPrintable(m_server->errorString()));
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (const auto token = parseRequest(socket->readLine())) {
                    Q_EMIT Activate(*token);
                    socket->write(answer);
                }
                socket->disconnectFromServer();
            });
        }
    });
}
