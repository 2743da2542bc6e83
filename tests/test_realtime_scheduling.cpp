// The real side of the playback priority: the kernel's bound on a spinning real-time thread (where this
// machine grants real-time priority at all), and RealtimeKit's protocol against a service of the tests'
// own on a private D-Bus bus.
#include "script/SystemScheduling.h"
#include "tests/FakeScheduling.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <sys/resource.h>
#include <thread>

namespace {

const QString ServiceName = QStringLiteral("org.freedesktop.RealtimeKit1");

// RealtimeKit's interface, answering as the test sets it. Like the real service it refuses a process whose
// RLIMIT_RTTIME is above its own limit. It runs on a thread of its own, since the client's calls block.
class FakeRealtimeKitService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.RealtimeKit1")
    Q_PROPERTY(qlonglong RTTimeUSecMax READ rtTimeUSecMax)
    Q_PROPERTY(int MaxRealtimePriority READ maxRealtimePriority)

public:
    std::atomic<bool> grants{true};
    qlonglong rtTimeUSecMax() const { return 150'000; }
    int maxRealtimePriority() const { return 7; }

    QStringList calls()
    {
        const QMutexLocker lock(&mutex_);
        return calls_;
    }

public slots:
    void MakeThreadRealtime(qulonglong thread, uint priority)
    {
        rlimit limit{};
        getrlimit(RLIMIT_RTTIME, &limit);
        {
            const QMutexLocker lock(&mutex_);
            calls_ << QStringLiteral("thread %1 priority %2, RLIMIT_RTTIME %3")
                          .arg(thread)
                          .arg(priority)
                          .arg(limit.rlim_max);
        }
        if (!grants || limit.rlim_max > static_cast<rlim_t>(rtTimeUSecMax()))
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Operation not permitted"));
    }

private:
    QMutex mutex_;
    QStringList calls_;
};

}  // namespace

class RealtimeSchedulingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        QVERIFY2(!daemon.isEmpty(), "dbus-daemon is not installed (Debian package dbus)");
        bus_.start(daemon, {"--session", "--nofork", "--print-address=1"});
        QVERIFY(bus_.waitForStarted());
        QTRY_VERIFY(bus_.canReadLine());
        const QString address = QString::fromUtf8(bus_.readLine()).trimmed();
        serviceBus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "service"));
        clientBus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "client"));
        QVERIFY(serviceBus_->isConnected() && clientBus_->isConnected());
        serviceThread_.start();
        service_.moveToThread(&serviceThread_);
    }

    void cleanupTestCase()
    {
        serviceBus_.reset();
        clientBus_.reset();
        QDBusConnection::disconnectFromBus("service");
        QDBusConnection::disconnectFromBus("client");
        serviceThread_.quit();
        serviceThread_.wait();
        bus_.terminate();
        bus_.waitForFinished();
    }

    // Without the service on the bus, and without a bus: nothing to ask again in this run.
    void anAbsentServiceIsNotReachable()
    {
        QDBusConnection nowhere =
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "nowhere");
        for (const QDBusConnection& bus : {*clientBus_, nowhere}) {
            int maxPriority = 0;
            std::chrono::microseconds maxTime{0};
            const RealtimeKitAnswer answer = realtimeKitOn(bus)->limits(maxPriority, maxTime);
            QVERIFY(!answer.granted && !answer.reachable);
            QVERIFY(!answer.error.isEmpty());
        }
        QDBusConnection::disconnectFromBus("nowhere");
    }

    // The policy, refused by the scheduler, asks the service with the service's limits and the bound set.
    void grantedOrRefusedOverTheBus()
    {
        QVERIFY(serviceBus_->registerObject(QStringLiteral("/org/freedesktop/RealtimeKit1"), &service_,
                                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        QVERIFY(serviceBus_->registerService(ServiceName));
        FakeScheduling::State scheduling;
        scheduling.realtimeError = EPERM;
        PlaybackPriority priority(std::make_unique<FakeScheduling>(scheduling), realtimeKitOn(*clientBus_));
        QSignalSpy notices(&priority, &PlaybackPriority::notice);

        // The fake bound sets no limit; the real one as the service wants it.
        rlimit limit{};
        getrlimit(RLIMIT_RTTIME, &limit);
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 75'000);
        limit.rlim_max = std::min<rlim_t>(limit.rlim_max, 150'000);
        QCOMPARE(setrlimit(RLIMIT_RTTIME, &limit), 0);

        QCOMPARE(priority.raise(), PlaybackPriority::Way::RealtimeKit);
        QCOMPARE(scheduling.journal, QStringList({"bound 100000 200000", "realtime 10 refused", "bound 75000 150000"}));
        priority.lower();
        service_.grants = false;
        QCOMPARE(priority.raise(), PlaybackPriority::Way::Normal);

        QCOMPARE(service_.calls(), QStringList({"thread 4242 priority 7, RLIMIT_RTTIME 150000",
                                                "thread 4242 priority 7, RLIMIT_RTTIME 150000"}));
        QCOMPARE(notices.count(), 1);
        QVERIFY2(notices.at(0).at(0).toString().contains("RealtimeKit refused it (Operation not permitted)"),
                 qPrintable(notices.at(0).at(0).toString()));
        serviceBus_->unregisterService(ServiceName);
        serviceBus_->unregisterObject(QStringLiteral("/org/freedesktop/RealtimeKit1"));
    }

    // A thread that spins at real-time priority is put back to the normal policy by the bound, and the
    // program lives on. Where this machine grants no real-time priority, there is nothing to bound.
    void theBoundPutsASpinningThreadBack()
    {
        bool bound = false;
        bool refused = false;
        bool putBack = false;
        bool toldOverrun = false;
        std::thread spinner([&] {
            const auto scheduling = systemThreadScheduling();
            bound = scheduling->boundRealtime(std::chrono::milliseconds(20), std::chrono::milliseconds(200));
            if (!bound || scheduling->makeRealtime(1) != 0) {
                refused = true;
                scheduling->makeNormal();
                return;
            }
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (scheduling->runsRealtime() && std::chrono::steady_clock::now() < giveUp) {
            }
            putBack = !scheduling->runsRealtime();
            toldOverrun = scheduling->makeNormal();
        });
        spinner.join();
        QVERIFY(bound);
        if (refused)
            QSKIP("this machine grants no real-time priority");
        QVERIFY(putBack);
        QVERIFY(toldOverrun);
    }

private:
    QProcess bus_;
    std::unique_ptr<QDBusConnection> serviceBus_;
    std::unique_ptr<QDBusConnection> clientBus_;
    QThread serviceThread_;
    FakeRealtimeKitService service_;
};

QTEST_GUILESS_MAIN(RealtimeSchedulingTest)
#include "test_realtime_scheduling.moc"
