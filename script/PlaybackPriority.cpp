/*
 * Raises the playing thread to real-time priority, trying its own right first and RealtimeKit
 * second, each only after the processor-time bound is set. way_ records which way succeeded;
 * lower() and the destructor undo only OwnRight and RealtimeKit. refusal_ keeps why a raise left
 * the thread normal, tellOnce sends each kind of notice once per object, and realtimeKitReachable_
 * stops later raises from asking a service that never answered.
 */
#include "script/PlaybackPriority.h"

#include <algorithm>
#include <cstring>

PlaybackPriority::PlaybackPriority(std::unique_ptr<ThreadScheduling> scheduling,
                                   std::unique_ptr<RealtimeKit> realtimeKit, QObject* parent)
    : QObject(parent), scheduling_(std::move(scheduling)), realtimeKit_(std::move(realtimeKit))
{
    Q_ASSERT(scheduling_ && realtimeKit_);
}

PlaybackPriority::~PlaybackPriority()
{
    // AlreadyRealtime is left as it was found.
    if (way_ == Way::OwnRight || way_ == Way::RealtimeKit)
        scheduling_->makeNormal();
}

PlaybackPriority::Way PlaybackPriority::raise()
{
    // An unwanted raise returns Normal without refusal or notice.
    if (way_ != Way::Normal || !wanted_)
        return way_;
    refusal_.clear();
    if (scheduling_->runsRealtime()) {
        way_ = Way::AlreadyRealtime;
        return way_;
    }
    // Reset on every raise, since the RealtimeKit path may shorten it.
    soft_ = SoftBound;
    if (!scheduling_->boundRealtime(soft_, HardBound)) {
        refusal_ = tr("its processor time at real-time priority cannot be bounded (RLIMIT_RTTIME)");
    } else if (const int error = raiseByOwnRight(); error == 0) {
        way_ = Way::OwnRight;
    } else {
        QString why;
        if (raiseThroughRealtimeKit(why)) {
            way_ = Way::RealtimeKit;
        } else {
            scheduling_->makeNormal();
            refusal_ = tr("the system refused it (%1), and %2").arg(QString::fromLocal8Bit(std::strerror(error)), why);
        }
    }
    if (way_ == Way::Normal)
        tellOnce(toldRefusal_, tr("Scripts play without real-time priority: %1. Rows may come late while the "
                                  "computer is busy; the manual page (REAL-TIME PRIORITY) says how to grant it.")
                                   .arg(refusal_));
    return way_;
}

int PlaybackPriority::raiseByOwnRight()
{
    // Without a limit, the capability may still allow it.
    const int limit = scheduling_->realtimePriorityLimit();
    // With limit 0 the full Priority is still asked; limit 5 asks 5, limit 20 asks 10.
    return scheduling_->makeRealtime(limit > 0 ? std::min(Priority, limit) : Priority);
}

bool PlaybackPriority::raiseThroughRealtimeKit(QString& why)
{
    if (!realtimeKitReachable_) {
        why = tr("RealtimeKit is not available");
        return false;
    }
    int maxPriority = 0;
    std::chrono::microseconds maxTime{0};
    RealtimeKitAnswer answer = realtimeKit_->limits(maxPriority, maxTime);
    if (answer.granted) {
        // RealtimeKit grants nothing to a process whose hard limit is above its own.
        const auto hard = std::min(HardBound, maxTime);
        soft_ = std::min(SoftBound, hard / 2);
        if (maxPriority < 1 || hard.count() <= 0 || !scheduling_->boundRealtime(soft_, hard)) {
            why = tr("RealtimeKit's limits cannot be met");
            return false;
        }
        answer = realtimeKit_->makeThreadRealtime(scheduling_->threadId(), std::min(Priority, maxPriority));
        if (answer.granted)
            return true;
    }
    // Set from the last answer, so a refusal by a reachable service keeps it asked next time.
    realtimeKitReachable_ = answer.reachable;
    why = answer.reachable ? tr("RealtimeKit refused it (%1)").arg(answer.error)
                           : tr("RealtimeKit is not available (%1)").arg(answer.error);
    return false;
}

void PlaybackPriority::lower()
{
    const Way was = way_;
    // Every way becomes Normal, so a later raise checks afresh.
    way_ = Way::Normal;
    if (was != Way::OwnRight && was != Way::RealtimeKit)
        return;
    // True means the bound had already put it back: soft_ 75000 us is reported as 75 ms.
    if (scheduling_->makeNormal())
        tellOnce(toldOverrun_, tr("Real-time priority was given up during a playback: the program ran for %1 ms "
                                  "without a pause. Rows after that came at normal priority.")
                                   .arg(soft_.count() / 1000));
}

void PlaybackPriority::tellOnce(bool& told, const QString& text)
{
    if (told)
        return;
    told = true;
    emit notice(text);
}
