/*
 * A termination signal becomes a Qt signal through a pipe. The constructor makes a non-blocking
 * pipe and points each handled signal at a handler that writes the signal's number into it. A
 * QSocketNotifier on the read end calls readPipe from the event loop, and readPipe emits received
 * for each byte. The destructor puts back the default handlers before closing both ends, so no
 * handler can write into a closed pipe.
 */
#include "core/EndSignals.h"

#include "core/Failure.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Shared by the handler, which can reach no object, and by the one EndSignals; -1 in the read end
// means no object holds the pipe, which the constructor's assertion checks.
int pipeEnds[2] = {-1, -1};

void writeSignalNumber(int signal)
{
    // The handler can interrupt code between a failing call and its look at errno, and write may
    // overwrite errno, so it is put back.
    const int savedErrno = errno;
    const char number = char(signal);
    // A full pipe already holds a signal that has not been read; this one can go.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &number, 1);
    errno = savedErrno;
}

void setHandler(int signal, void (*handler)(int), int flags)
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

}  // namespace

EndSignals::EndSignals(QObject* parent) : QObject(parent)
{
    Q_ASSERT_X(pipeEnds[0] < 0, "EndSignals", "one object at a time");
    // Non-blocking both ways: the handler's write can never stall, and readPipe's loop ends when
    // read finds the pipe empty and fails.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw Failure(
            QStringLiteral("Cannot watch for the signals that end the program: %1").arg(qt_error_string(errno)));
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &EndSignals::readPipe);
    // SA_RESETHAND sets the default action back after the first delivery; SA_RESTART resumes
    // system calls the signal interrupted.
    for (const int signal : Handled)
        setHandler(signal, writeSignalNumber, SA_RESTART | SA_RESETHAND);
}

EndSignals::~EndSignals()
{
    for (const int signal : Handled)
        setHandler(signal, SIG_DFL, 0);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    // Cleared so that a later EndSignals passes the one-at-a-time assertion.
    pipeEnds[0] = pipeEnds[1] = -1;
}

void EndSignals::readPipe()
{
    char number = 0;
    // Drains every byte waiting, so signals that came close together are each emitted from one
    // notifier activation.
    while (::read(pipeEnds[0], &number, 1) == 1)
        emit received(number);
}
