/*
 * Test doubles for the realtime scheduler's two system interfaces, ThreadScheduling and
 * RealtimeKit. Each fake answers from a State the test owns and appends every call to that State's
 * journal. A test sets the State fields before the scheduler runs, then compares the journal
 * lines. The fakes hold only a reference, so the State must outlive them.
 */
#pragma once

#include "script/PlaybackPriority.h"

#include <QStringList>
#include <cerrno>

// The scheduler calls as a journal: "bound <soft> <hard>" (microseconds), "realtime <priority>" (with its
// result when refused), "normal".
class FakeScheduling : public ThreadScheduling {
public:
    struct State {
        QStringList journal;
        bool realtimeAlready = false;
        int priorityLimit = 0;
        bool boundPossible = true;
        // Nonzero makes makeRealtime return this value as its result and adds " refused" to its
        // journal line.
        int realtimeError = 0;
        // The bound has put the thread back since it was set.
        bool overran = false;
    };

    explicit FakeScheduling(State& state) : state_(state) {}

    // The fixed id that threadId reports. A test can find it in FakeRealtimeKit's "thread <id>
    // priority" line when the scheduler passes its own thread on.
    static constexpr std::uint64_t Thread = 4242;

    bool runsRealtime() override { return state_.realtimeAlready; }
    int realtimePriorityLimit() override { return state_.priorityLimit; }
    bool boundRealtime(std::chrono::microseconds soft, std::chrono::microseconds hard) override
    {
        state_.journal << QStringLiteral("bound %1 %2").arg(soft.count()).arg(hard.count());
        return state_.boundPossible;
    }
    int makeRealtime(int priority) override
    {
        state_.journal << QStringLiteral("realtime %1%2")
                              .arg(priority)
                              .arg(state_.realtimeError ? QStringLiteral(" refused") : QString());
        return state_.realtimeError;
    }
    std::uint64_t threadId() override { return Thread; }
    bool makeNormal() override
    {
        state_.journal << QStringLiteral("normal");
        // The exchange hands back the overrun and clears it in one step, so a single overrun is
        // reported to one makeNormal only.
        return std::exchange(state_.overran, false);
    }

private:
    State& state_;
};

// RealtimeKit's answers, and a journal of what it was asked: "limits", "thread <id> priority <priority>".
class FakeRealtimeKit : public RealtimeKit {
public:
    struct State {
        QStringList journal;
        bool reachable = true;
        bool grants = true;
        int maxPriority = 20;
        std::chrono::microseconds maxTime{200'000};
    };

    explicit FakeRealtimeKit(State& state) : state_(state) {}

    // Both limits are written even when the service is unreachable, so a caller that ignores the
    // answer still reads the State's values.
    RealtimeKitAnswer limits(int& maxPriority, std::chrono::microseconds& maxTime) override
    {
        state_.journal << QStringLiteral("limits");
        maxPriority = state_.maxPriority;
        maxTime = state_.maxTime;
        return state_.reachable ? RealtimeKitAnswer{true, true, {}}
                                : RealtimeKitAnswer{false, false, QStringLiteral("no such service")};
    }
    RealtimeKitAnswer makeThreadRealtime(std::uint64_t thread, int priority) override
    {
        state_.journal << QStringLiteral("thread %1 priority %2").arg(thread).arg(priority);
        // A refusal differs from the unreachable answer of limits in its second flag, true here
        // and false there.
        return state_.grants ? RealtimeKitAnswer{true, true, {}}
                             : RealtimeKitAnswer{false, true, QStringLiteral("Operation not permitted")};
    }

private:
    State& state_;
};
