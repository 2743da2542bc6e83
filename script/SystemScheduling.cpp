#include "script/SystemScheduling.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The thread that the bound puts back to the normal policy, 0 for none, and whether it has done so; the
// signal handler reads and writes them.
std::atomic<pid_t> boundThread{0};
std::atomic<bool> overran{false};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Once set, the reset-on-fork flag can only be cleared with the capability, so it stays in every call.
constexpr int NormalPolicy = SCHED_OTHER | SCHED_RESET_ON_FORK;
constexpr int RealtimePolicy = SCHED_FIFO | SCHED_RESET_ON_FORK;

// The kernel sends SIGXCPU to the process when a real-time thread has run past RLIMIT_RTTIME's soft limit
// without sleeping (and kills it at the hard limit): the thread goes back to the normal policy at once.
void putBackOverrunningThread(int)
{
    const int savedErrno = errno;
    const pid_t thread = boundThread.exchange(0);
    if (thread != 0) {
        const sched_param normal{};
        sched_setscheduler(thread, NormalPolicy, &normal);
        overran = true;
    }
    errno = savedErrno;
}

bool installOverrunHandler()
{
    struct sigaction action {};
    action.sa_handler = putBackOverrunningThread;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGXCPU, &action, nullptr) == 0;
}

class LinuxThreadScheduling : public ThreadScheduling {
public:
    bool runsRealtime() override
    {
        const int policy = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
        return policy == SCHED_FIFO || policy == SCHED_RR;
    }

    int realtimePriorityLimit() override
    {
        rlimit limit{};
        if (getrlimit(RLIMIT_RTPRIO, &limit) != 0)
            return 0;
        return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, sched_get_priority_max(SCHED_FIFO)));
    }

    bool boundRealtime(std::chrono::microseconds soft, std::chrono::microseconds hard) override
    {
        Q_ASSERT(soft.count() > 0 && soft <= hard);
        // Before the limit: without a handler, SIGXCPU would end the program.
        static const bool handlerInstalled = installOverrunHandler();
        rlimit limit{};
        if (!handlerInstalled || getrlimit(RLIMIT_RTTIME, &limit) != 0)
            return false;
        // Set at every start: the kernel moves the soft limit on by a second each time it has sent SIGXCPU.
        const rlim_t hardLimit = std::min<rlim_t>(limit.rlim_max, static_cast<rlim_t>(hard.count()));
        limit = {std::min<rlim_t>(hardLimit, static_cast<rlim_t>(soft.count())), hardLimit};
        if (setrlimit(RLIMIT_RTTIME, &limit) != 0)
            return false;
        overran = false;
        boundThread = gettid();
        return true;
    }

    int makeRealtime(int priority) override
    {
        const sched_param parameter{priority};
        return sched_setscheduler(0, RealtimePolicy, &parameter) == 0 ? 0 : errno;
    }

    std::uint64_t threadId() override { return static_cast<std::uint64_t>(gettid()); }

    bool makeNormal() override
    {
        boundThread = 0;
        const sched_param normal{};
        sched_setscheduler(0, NormalPolicy, &normal);
        return overran.exchange(false);
    }
};

const QString Service = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString Path = QStringLiteral("/org/freedesktop/RealtimeKit1");
// Long enough for a polkit check; a service that takes longer is treated as absent.
constexpr int ReplyTimeoutMs = 1000;

RealtimeKitAnswer answerOf(const QDBusMessage& reply)
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {true, true, {}};
    const QDBusError error(reply);
    const QDBusError::ErrorType type = error.type();
    const bool reachable = type != QDBusError::ServiceUnknown && type != QDBusError::NoServer
                           && type != QDBusError::Disconnected && type != QDBusError::NoReply
                           && type != QDBusError::Timeout && type != QDBusError::TimedOut;
    return {false, reachable, error.message().isEmpty() ? error.name() : error.message()};
}

// Connects on the first question: most runs never play a script.
class BusRealtimeKit : public RealtimeKit {
public:
    explicit BusRealtimeKit(std::function<QDBusConnection()> connect) : connect_(std::move(connect)) {}

    RealtimeKitAnswer limits(int& maxPriority, std::chrono::microseconds& maxTime) override
    {
        QVariant priority;
        QVariant time;
        RealtimeKitAnswer answer = property(QStringLiteral("MaxRealtimePriority"), priority);
        if (answer.granted)
            answer = property(QStringLiteral("RTTimeUSecMax"), time);
        maxPriority = priority.toInt();
        maxTime = std::chrono::microseconds(time.toLongLong());
        return answer;
    }

    RealtimeKitAnswer makeThreadRealtime(std::uint64_t thread, int priority) override
    {
        if (!connected())
            return notConnected();
        QDBusMessage call =
            QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("MakeThreadRealtime"));
        call << QVariant::fromValue(static_cast<qulonglong>(thread))
             << QVariant::fromValue(static_cast<uint>(priority));
        return answerOf(bus_->call(call, QDBus::Block, ReplyTimeoutMs));
    }

private:
    bool connected()
    {
        if (!bus_)
            bus_ = connect_();
        return bus_->isConnected();
    }

    RealtimeKitAnswer notConnected() const
    {
        const QDBusError error = bus_->lastError();
        return {false, false, error.isValid() ? error.message() : QStringLiteral("no system bus")};
    }

    RealtimeKitAnswer property(const QString& name, QVariant& value)
    {
        if (!connected())
            return notConnected();
        QDBusMessage call = QDBusMessage::createMethodCall(
            Service, Path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call << Service << name;
        const QDBusMessage reply = bus_->call(call, QDBus::Block, ReplyTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            value = qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
        return answerOf(reply);
    }

    std::function<QDBusConnection()> connect_;
    std::optional<QDBusConnection> bus_;
};

}  // namespace

std::unique_ptr<ThreadScheduling> systemThreadScheduling()
{
    return std::make_unique<LinuxThreadScheduling>();
}

std::unique_ptr<RealtimeKit> realtimeKitOn(const QDBusConnection& bus)
{
    return std::make_unique<BusRealtimeKit>([bus] { return bus; });
}

std::unique_ptr<RealtimeKit> systemRealtimeKit()
{
    return std::make_unique<BusRealtimeKit>([] { return QDBusConnection::systemBus(); });
}
