/*
 * steps_ is a flat schedule: each view that joins adds its catch-up step, if it has one, and then
 * its window's repaint step. nextStep_ walks that schedule once per interval. A timeout that finds
 * every step done resets nextStep_ to 0. While rows run, each rowPlayed posts one step into the
 * gap after its row; otherwise frameDue runs them all at once. Throttles are shared per window and
 * held by QPointer, so a repaint step whose throttle is gone does nothing.
 */
#include "ui/PlaybackPacer.h"

#include "ui/DeferredUpdate.h"

#include <QWidget>
#include <algorithm>
#include <utility>

PlaybackPacer::PlaybackPacer(std::function<bool()> rowsRunning, QObject* parent, std::chrono::milliseconds interval)
    : QObject(parent), rowsRunning_(std::move(rowsRunning))
{
    Q_ASSERT(rowsRunning_ && interval.count() > 0);
    interval_.setInterval(interval);
    connect(&interval_, &QTimer::timeout, this, &PlaybackPacer::frameDue);
}

void PlaybackPacer::join(QWidget& window, std::function<void()> catchUp)
{
    PaintThrottle& throttle = throttleOf(window);
    // Counts the steps this call appends, so the check below can tell whether the schedule had
    // already finished its interval before them.
    const int joiningSteps = catchUp ? 2 : 1;
    if (catchUp)
        steps_.push_back({std::move(catchUp), nullptr});
    steps_.push_back({{}, &throttle});
    // A view joining mid-interval waits for the next one.
    if (nextStep_ == stepCount() - joiningSteps)
        nextStep_ = stepCount();
}

void PlaybackPacer::join(QWidget& window, std::initializer_list<DeferredUpdate*> updates)
{
    Q_ASSERT(std::none_of(updates.begin(), updates.end(), [](const DeferredUpdate* update) { return !update; }));
    // The window is held by QPointer, so the deferral switch and the catch-up do nothing once it
    // is destroyed.
    const QPointer<QWidget> owner(&window);
    const std::vector<DeferredUpdate*> group(updates);
    auto deferral = [owner, group](bool deferred) {
        if (!owner)
            return;
        for (DeferredUpdate* update : group)
            update->setDeferred(deferred);
    };
    // A group joining while the pacer is already active is deferred at once, like the groups that
    // joined before it.
    deferral(active_);
    deferrals_.push_back(std::move(deferral));
    join(window, [owner, group] {
        if (!owner)
            return;
        for (DeferredUpdate* update : group)
            update->flush();
    });
}

PaintThrottle& PlaybackPacer::throttleOf(QWidget& window)
{
    // A throttle whose window is gone is a null QPointer here and is skipped, never matched.
    const auto found = std::find_if(
        throttles_.begin(), throttles_.end(),
        [&window](const QPointer<PaintThrottle>& throttle) { return throttle && &throttle->window() == &window; });
    if (found != throttles_.end())
        return **found;
    // The window owns its throttle, so the two go together.
    auto* throttle = new PaintThrottle(window);
    throttle->setActive(active_);
    throttles_.emplace_back(throttle);
    return *throttle;
}

void PlaybackPacer::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    // Starting or stopping leaves the schedule finished, so the first timeout after activation
    // starts again from step 0.
    nextStep_ = stepCount();
    if (active)
        interval_.start();
    else
        interval_.stop();
    // Before the throttles: the views catch up before the last repaint.
    for (const std::function<void(bool)>& deferral : deferrals_)
        deferral(active);
    for (const QPointer<PaintThrottle>& throttle : throttles_) {
        if (throttle)
            throttle->setActive(active);
    }
}

void PlaybackPacer::frameDue()
{
    // A timeout that finds steps of the last interval still pending is skipped, so slow rows never
    // pile intervals up.
    if (!active_ || nextStep_ < stepCount())
        return;
    nextStep_ = 0;
    // While rows run, the steps are left for rowPlayed, one per row; with three steps, the three
    // gaps after the next three rows run them.
    if (rowsRunning_())
        return;
    while (nextStep_ < stepCount())
        runStep(nextStep_++);
}

void PlaybackPacer::rowPlayed()
{
    // nextStep_ advances now rather than when the posted call runs, so two rows played before the
    // event loop turns post two different steps.
    if (active_ && nextStep_ < stepCount())
        runInNextGap(nextStep_++);
}

void PlaybackPacer::runStep(int step)
{
    Q_ASSERT(step >= 0 && step < stepCount());
    const Step& current = steps_[static_cast<std::size_t>(step)];
    if (current.catchUp)
        current.catchUp();
    else if (current.throttle)
        current.throttle->releasePendingPaint();
}

void PlaybackPacer::runInNextGap(int step)
{
    // Posted, so it runs once the row's own event is over, long before the next row is due.
    QMetaObject::invokeMethod(
        this,
        [this, step] {
            // Checked again because setActive(false) may come between posting and running;
            // stopping has already repainted what was pending.
            if (active_)
                runStep(step);
        },
        Qt::QueuedConnection);
}
