// The policy that gives the playing thread real-time priority: by its own right, through RealtimeKit or not
// at all, with the scheduler's calls and the service faked.
#include "script/PlaybackPriority.h"
#include "tests/FakeScheduling.h"

#include <QSignalSpy>
#include <QTest>

using Way = PlaybackPriority::Way;
// Registers Way as a metatype, which the QTest data column and QFETCH of type Way in
// raiseTakesTheFirstWayThatWorks need.
Q_DECLARE_METATYPE(PlaybackPriority::Way)

class PlaybackPriorityTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and resets both fake states, so journals and settings from
    // one test never reach the next. Tests set fields here before make() and read the journals
    // here after the calls.
    void init()
    {
        scheduling_ = {};
        kit_ = {};
    }

    // Each row gives what the fake scheduler allows (priorityLimit, realtimeError) and what the
    // fake RealtimeKit offers, then the expected way, the two journals in call order and the
    // notice's reason text. An empty notice means none is expected.
    void raiseTakesTheFirstWayThatWorks_data()
    {
        QTest::addColumn<int>("priorityLimit");
        QTest::addColumn<int>("realtimeError");
        QTest::addColumn<bool>("kitReachable");
        QTest::addColumn<bool>("kitGrants");
        QTest::addColumn<int>("kitMaxPriority");
        QTest::addColumn<int>("kitMaxTimeMs");
        QTest::addColumn<Way>("way");
        QTest::addColumn<QStringList>("scheduler");
        QTest::addColumn<QStringList>("kit");
        QTest::addColumn<QString>("notice");

        // The bound asked for when nothing lowers it; the notice in
        // everyStartAndStopOverManyPlaybacks speaks of 100 ms, the first number.
        const QString bound = QStringLiteral("bound 100000 200000");
        QTest::newRow("own right by the capability") << 0 << 0 << true << true << 20 << 200 << Way::OwnRight
                                                     << QStringList{bound, "realtime 10"} << QStringList{} << QString();
        // With priorityLimit 5 the request drops from 10 to 5 and is still made by the thread's
        // own right.
        QTest::newRow("own right within RLIMIT_RTPRIO")
            << 5 << 0 << true << true << 20 << 200 << Way::OwnRight << QStringList{bound, "realtime 5"} << QStringList{}
            << QString();
        // A refused own request is followed by asking RealtimeKit for its limits, binding again
        // and then asking for the thread.
        QTest::newRow("RealtimeKit after a refusal") << 0 << EPERM << true << true << 20 << 200 << Way::RealtimeKit
                                                     << QStringList{bound, "realtime 10 refused", bound}
                                                     << QStringList{"limits", "thread 4242 priority 10"} << QString();
        // RealtimeKit's limits win here: maxTime 150 ms gives "bound 75000 150000" instead of
        // 100000 200000, and maxPriority 5 gives priority 5 instead of 10.
        QTest::newRow("RealtimeKit's own limits") << 0 << EPERM << true << true << 5 << 150 << Way::RealtimeKit
                                                  << QStringList{bound, "realtime 10 refused", "bound 75000 150000"}
                                                  << QStringList{"limits", "thread 4242 priority 5"} << QString();
        // Here the thread was asked for and refused, so the scheduler journal ends in "normal" and
        // one notice carries the reason with the error text of EPERM.
        QTest::newRow("RealtimeKit refuses") << 0 << EPERM << true << false << 20 << 200 << Way::Normal
                                             << QStringList{bound, "realtime 10 refused", bound, "normal"}
                                             << QStringList{"limits", "thread 4242 priority 10"}
                                             << QStringLiteral("RealtimeKit refused it (Operation not permitted)");
        QTest::newRow("no RealtimeKit") << 0 << EPERM << false << true << 20 << 200 << Way::Normal
                                        << QStringList{bound, "realtime 10 refused", "normal"} << QStringList{"limits"}
                                        << QStringLiteral("RealtimeKit is not available (no such service)");
        // A maxPriority of 0 means the thread is never asked for; only the limits are read before
        // falling back to normal.
        QTest::newRow("RealtimeKit without real-time priorities")
            << 0 << EPERM << true << true << 0 << 200 << Way::Normal
            << QStringList{bound, "realtime 10 refused", "normal"} << QStringList{"limits"}
            << QStringLiteral("RealtimeKit's limits cannot be met");
    }
    // Sets up both fakes from the row, calls raise() once, then checks both journals, the returned
    // and stored way, and the notice.
    void raiseTakesTheFirstWayThatWorks()
    {
        QFETCH(int, priorityLimit);
        QFETCH(int, realtimeError);
        QFETCH(bool, kitReachable);
        QFETCH(bool, kitGrants);
        QFETCH(int, kitMaxPriority);
        QFETCH(int, kitMaxTimeMs);
        QFETCH(Way, way);
        QFETCH(QStringList, scheduler);
        QFETCH(QStringList, kit);
        QFETCH(QString, notice);
        scheduling_.priorityLimit = priorityLimit;
        scheduling_.realtimeError = realtimeError;
        kit_.reachable = kitReachable;
        kit_.grants = kitGrants;
        kit_.maxPriority = kitMaxPriority;
        kit_.maxTime = std::chrono::milliseconds(kitMaxTimeMs);
        auto priority = make();
        // The spy must be attached before raise(), since raise() emits the notice synchronously
        // within the call.
        QSignalSpy notices(priority.get(), &PlaybackPriority::notice);

        const Way raised = priority->raise();

        QCOMPARE(scheduling_.journal, scheduler);
        QCOMPARE(kit_.journal, kit);
        QCOMPARE(raised, way);
        QCOMPARE(priority->way(), way);
        // No notice means no refusal text either. Otherwise exactly one notice, with the shared
        // opening, the row's reason and a mention of the manual page, and refusal() holds the same
        // reason.
        if (notice.isEmpty()) {
            QCOMPARE(notices.count(), 0);
            QVERIFY(priority->refusal().isEmpty());
        } else {
            QCOMPARE(notices.count(), 1);
            const QString text = notices.at(0).at(0).toString();
            QVERIFY2(text.startsWith("Scripts play without real-time priority: the system refused it (")
                         && text.contains(notice) && text.contains("manual page"),
                     qPrintable(text));
            QVERIFY(priority->refusal().contains(notice));
        }
    }

    // When the bound cannot be set, neither the scheduler nor RealtimeKit is asked for priority;
    // the only journal entry is the bound attempt, and the notice names RLIMIT_RTTIME.
    void aThreadThatCannotBeBoundStaysNormal()
    {
        scheduling_.boundPossible = false;
        auto priority = make();
        QSignalSpy notices(priority.get(), &PlaybackPriority::notice);

        QCOMPARE(priority->raise(), Way::Normal);

        QCOMPARE(scheduling_.journal, QStringList{"bound 100000 200000"});
        QVERIFY(kit_.journal.isEmpty());
        QCOMPARE(notices.count(), 1);
        QVERIFY(notices.at(0).at(0).toString().contains("RLIMIT_RTTIME"));
    }

    // A thread that is already real-time is reported as such, and neither raise(), lower() nor
    // destruction touches the scheduler.
    void aThreadStartedRealtimeIsLeftAlone()
    {
        scheduling_.realtimeAlready = true;
        auto priority = make();
        QSignalSpy notices(priority.get(), &PlaybackPriority::notice);

        QCOMPARE(priority->raise(), Way::AlreadyRealtime);
        priority->lower();
        priority.reset();

        QVERIFY(scheduling_.journal.isEmpty());
        QCOMPARE(notices.count(), 0);
    }

    // setWanted(false) makes raise() return Normal before any call to the scheduler or
    // RealtimeKit.
    void notWantedAsksNothing()
    {
        auto priority = make();
        priority->setWanted(false);

        QCOMPARE(priority->raise(), Way::Normal);

        QVERIFY(scheduling_.journal.isEmpty() && kit_.journal.isEmpty());
    }

    // Many playbacks: raised once per start, back to normal at each stop and when the object goes, each
    // kind of news told once, and an absent RealtimeKit not asked again.
    void everyStartAndStopOverManyPlaybacks()
    {
        // Phase one: the own request is refused and RealtimeKit is unreachable. Over three
        // playbacks there is one notice, and "limits" appears once, so the absent service is not
        // asked again.
        scheduling_.realtimeError = EPERM;
        kit_.reachable = false;
        auto priority = make();
        QSignalSpy notices(priority.get(), &PlaybackPriority::notice);

        for (int playback = 0; playback < 3; ++playback) {
            QCOMPARE(priority->raise(), Way::Normal);
            priority->lower();
        }
        QCOMPARE(notices.count(), 1);
        QCOMPARE(kit_.journal, QStringList{"limits"});

        // Phase two: raising twice records one bound and one request, and lowering twice records
        // one "normal".
        scheduling_.realtimeError = 0;
        scheduling_.journal.clear();
        QCOMPARE(priority->raise(), Way::OwnRight);
        QCOMPARE(priority->raise(), Way::OwnRight);
        priority->lower();
        priority->lower();
        QCOMPARE(scheduling_.journal, QStringList({"bound 100000 200000", "realtime 10", "normal"}));

        // The bound put the thread back in each of two playbacks: told after the first stop only.
        for (int playback = 0; playback < 2; ++playback) {
            // overran marks the bound as having put the thread back; the second loop's overrun
            // does not add a third notice.
            priority->raise();
            scheduling_.overran = true;
            priority->lower();
        }
        QCOMPARE(notices.count(), 2);
        QVERIFY2(notices.at(1).at(0).toString().startsWith("Real-time priority was given up during a playback: the "
                                                           "program ran for 100 ms without a pause."),
                 qPrintable(notices.at(1).at(0).toString()));

        // Destroying the object while raised lowers the thread, shown by the trailing "normal".
        scheduling_.journal.clear();
        priority->raise();
        priority.reset();
        QCOMPARE(scheduling_.journal, QStringList({"bound 100000 200000", "realtime 10", "normal"}));
    }

private:
    // Builds a fresh PlaybackPriority over fakes made from the current scheduling_ and kit_, so
    // fields must be set before calling it.
    std::unique_ptr<PlaybackPriority> make()
    {
        return std::make_unique<PlaybackPriority>(std::make_unique<FakeScheduling>(scheduling_),
                                                  std::make_unique<FakeRealtimeKit>(kit_));
    }

    FakeScheduling::State scheduling_;
    FakeRealtimeKit::State kit_;
};

// QTEST_GUILESS_MAIN runs without a GUI application, since only the scheduler and the service are
// exercised.
QTEST_GUILESS_MAIN(PlaybackPriorityTest)
#include "test_playback_priority.moc"
