#include "ui/singleinstance.h"

#include "store/userfolders.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// "show", then the token's parts and this start's display as name=value, percent-encoded, on one
// line; the answer is "shown" and the display of the window brought to the front.
const QByteArray request = QByteArrayLiteral("show");
const QByteArray answer = QByteArrayLiteral("shown");
const QByteArray waylandKey = QByteArrayLiteral("xdg-activation-token=");
const QByteArray startupKey = QByteArrayLiteral("startup-id=");
const QByteArray displayKey = QByteArrayLiteral("display=");

// How long a later start waits for the running copy, which may be busy loading a large file.
constexpr int answerMs = 5000;

// The display this copy shows its windows on, as the user would name it.
QByteArray displayName() {
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland"))) {
        const QByteArray name = qgetenv("WAYLAND_DISPLAY");
        return name.isEmpty() ? QByteArrayLiteral("wayland-0") : name;
    }
    if (platform == QLatin1String("xcb")) {
        QByteArray name = qgetenv("DISPLAY");
        // ":1.0" and ":1" are the same display.
        const int dot = name.lastIndexOf('.');
        if (dot > name.lastIndexOf(':'))
            name.truncate(dot);
        return name;
    }
    return platform.toUtf8();
}

QByteArray line(const QByteArray& word, const TActivationToken& token = {}) {
    QByteArray text = word;
    if (!token.Wayland.isEmpty())
        text += ' ' + waylandKey + token.Wayland.toPercentEncoding();
    if (!token.StartupId.isEmpty())
        text += ' ' + startupKey + token.StartupId.toPercentEncoding();
    const QByteArray display = displayName();
    if (!display.isEmpty())
        text += ' ' + displayKey + display.toPercentEncoding();
    return text + '\n';
}

// The first word of a line, the token and the display it names.
struct TLine {
    QByteArray word;
    TActivationToken token;
    QByteArray display;
};

TLine parse(const QByteArray& text) {
    TLine parsed;
    const QList<QByteArray> words = text.trimmed().split(' ');
    parsed.word = words.front();
    for (const QByteArray& word : words) {
        if (word.startsWith(waylandKey))
            parsed.token.Wayland = QByteArray::fromPercentEncoding(word.mid(waylandKey.size()));
        else if (word.startsWith(startupKey))
            parsed.token.StartupId = QByteArray::fromPercentEncoding(word.mid(startupKey.size()));
        else if (word.startsWith(displayKey))
            parsed.display = QByteArray::fromPercentEncoding(word.mid(displayKey.size()));
    }
    return parsed;
}

} // namespace

TSingleInstance::TSingleInstance(const QString& folder, QObject* parent) : QObject(parent) {
    const QDir dir(folder);
    m_folder = dir.canonicalPath();
    if (m_folder.isEmpty())
        m_folder = dir.absolutePath();
    std::string why;
    const std::string runtime = RuntimeFolder(&why);
    struct stat st;
    if (runtime.empty()) {
        m_problem = QStringLiteral("there is no folder of your own for it (%1)")
                        .arg(QString::fromLocal8Bit(why.c_str()));
    } else if (::stat(QFile::encodeName(folder).constData(), &st) != 0) {
        m_problem = QStringLiteral("the folder cannot be looked at (%1)")
                        .arg(QString::fromLocal8Bit(std::strerror(errno)));
    } else {
        m_base = QFile::decodeName(runtime.c_str()) +
                 QStringLiteral("/quillbox-%1-%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
    }
}

TSingleInstance::~TSingleInstance() = default;

TSingleInstance::Claim TSingleInstance::ClaimFolder(const TActivationToken& token) {
    Locked locked = takeLock();
    if (locked == Locked::ByAnother) {
        if (askRunningCopy(token))
            return Claim::HandedOver;
        // A copy that did not answer may just have ended: its lock is gone on a second look.
        locked = takeLock();
        if (locked == Locked::ByAnother)
            return Claim::InUse;
    }
    if (locked == Locked::Impossible)
        return Claim::Unguarded;
    listen();
    return Claim::Claimed;
}

TSingleInstance::Locked TSingleInstance::takeLock() {
    if (m_base.isEmpty())
        return Locked::Impossible;
    // A lock held by a live process is never stale, however long the run; one whose process
    // has ended is.
    m_lock = std::make_unique<QLockFile>(m_base + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return Locked::Yes;
    const QLockFile::LockError error = m_lock->error();
    m_lock.reset();
    if (error == QLockFile::LockFailedError)
        return Locked::ByAnother;
    m_problem = QStringLiteral("the lock \"%1.lock\" cannot be made or taken over (%2)")
                    .arg(QDir::toNativeSeparators(m_base),
                         error == QLockFile::PermissionError ? QStringLiteral("permission denied")
                                                             : QStringLiteral("an unknown error"));
    return Locked::Impossible;
}

bool TSingleInstance::askRunningCopy(const TActivationToken& token) {
    const QDeadlineTimer deadline(answerMs);
    QLocalSocket socket;
    // The running copy listens only once it holds its lock: give it a moment.
    for (;;) {
        socket.connectToServer(m_base + QStringLiteral(".socket"));
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    socket.write(line(request, token));
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    QByteArray reply;
    while (!reply.contains('\n') && socket.waitForReadyRead(int(deadline.remainingTime())))
        reply += socket.readAll();
    if (!reply.endsWith('\n'))
        return false;
    const TLine answered = parse(reply);
    if (answered.word != answer)
        return false;
    if (!answered.display.isEmpty() && answered.display != displayName())
        m_otherDisplay = QString::fromUtf8(answered.display);
    return true;
}

void TSingleInstance::listen() {
    const QString name = m_base + QStringLiteral(".socket");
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
                const TLine asked = parse(socket->readLine());
                if (asked.word == request) {
                    Q_EMIT Activate(asked.token);
                    socket->write(line(answer));
                }
                socket->disconnectFromServer();
            });
        }
    });
}
