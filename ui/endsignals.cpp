/*
 * Turns SIGTERM, SIGHUP, SIGINT and SIGQUIT into a call on the UI thread. The handler writes one
 * byte into a socket pair, and a socket notifier on the other end runs the end callback there,
 * then leaves every running event loop. The descriptors are file-scope, so only one instance can
 * hold them at a time.
 */
#include "ui/endsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may only write to a descriptor: the UI thread reads the other end.
int pipeEnds[2] = {-1, -1};

constexpr int endSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// Only write() is used here, the one call a handler may make on the shared descriptor; its result
// is ignored because nothing can be done about it inside a handler.
void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(pipeEnds[0], &byte, 1);
}

} // namespace

TEndSignals::TEndSignals(std::function<void()> onEnd, QObject* parent)
    : QObject(parent), m_onEnd(std::move(onEnd)) {
    // If the pair cannot be made, no handler is installed and m_notifier stays null, so the
    // destructor has nothing to undo.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0) {
        qWarning("Quillbox: the program cannot end in order when told to end");
        return;
    }
    m_notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(pipeEnds[1], &byte, 1);
        m_ended = true;
        if (m_onEnd)
            m_onEnd();
        // quit() would wait for open dialogs; exit() leaves their loops as well.
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal carry on instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : endSignals)
        ::sigaction(signal, &action, nullptr);
}

TEndSignals::~TEndSignals() {
    // With no notifier nothing was installed; otherwise the default actions come back before the
    // ends are closed, so a late signal never writes to a closed descriptor.
    if (!m_notifier)
        return;
    for (const int signal : endSignals)
        std::signal(signal, SIG_DFL);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}
