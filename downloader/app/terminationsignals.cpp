/*
 * Turns Unix signals into Qt signals through a socket pair: the handler writes one byte, the
 * notifier sees the other end turn readable, and readPending() emits received() from the event
 * loop. The socket ends are file-level because a signal handler gets no object to work on; they
 * also mark whether the signals are already taken.
 */
#include "terminationsignals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
constexpr int handled[] = {SIGTERM, SIGHUP, SIGINT};
// The handler only writes the signal's number into this socket; the loop reads the other end.
int pipeEnds[2] = {-1, -1};

void onSignal(int signalNumber)
{
    // The interrupted code may be about to read errno, which write() can change.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &number, 1);
    errno = saved;
}
#endif

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
#ifdef Q_OS_UNIX
    // An open pair belongs to another object: notifier then stays null, and the destructor leaves
    // that object's handlers alone.
    if (pipeEnds[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0)
        return;
    // A burst of signals must never block the handler: what does not fit is dropped.
    ::fcntl(pipeEnds[0], F_SETFL, ::fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
    notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
    // The handlers go in last, so that the first signal already finds the socket ready.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : handled)
        ::sigaction(signalNumber, &action, nullptr);
#endif
}

TerminationSignals::~TerminationSignals()
{
#ifdef Q_OS_UNIX
    if (!notifier)
        return;
    // Done before the sockets close, or a late signal would write to a closed descriptor.
    for (int signalNumber : handled)
        ::signal(signalNumber, SIG_DFL);
    delete notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
#endif
}

void TerminationSignals::readPending()
{
#ifdef Q_OS_UNIX
    // One byte a call: the notifier fires again while more wait.
    unsigned char number = 0;
    if (::read(pipeEnds[1], &number, 1) == 1)
        emit received(number);
#endif
}
