#pragma once

#include "ui/PaintThrottle.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <vector>

class DeferredUpdate;
class QWidget;

// Paces the views' work to a playing script's rows: one registry that every view joins, the one place that
// knows which views playback holds back. Once per interval each view that joined catches up on what it
// deferred and its window repaints what that changed. Every catch-up and every repaint runs right after a
// row, in the gap before the next one, one of them per gap, so none of them delays a row. While no rows run
// (a wait), all of them run when the interval has passed.
//
// Emits nothing; the callbacks it is given run from the event loop and may do anything but delete it.
class PlaybackPacer : public QObject {
public:
    static constexpr std::chrono::milliseconds DefaultInterval{40};

    // rowsRunning tells whether rows are being played one step apart.
    explicit PlaybackPacer(std::function<bool()> rowsRunning, QObject* parent = nullptr,
                           std::chrono::milliseconds interval = DefaultInterval);

    // A view joins: while the pacer is active its window's repaints are held back. Each interval, its
    // catchUp (if any) brings it up to date in a gap of its own, and its window repaints in the next. Views
    // are served in the order they joined; a window that is destroyed leaves by itself.
    void join(QWidget& window, std::function<void()> catchUp = {});
    // Views of the window whose own updates are deferred while the pacer is active join as one group: the
    // pacer defers them when it becomes active, brings them up to date together in their gap each interval,
    // and ends the deferral (running what is pending) before the windows' last repaint when it stops. Each
    // update belongs to a widget of the window, so the group goes when the window goes.
    void join(QWidget& window, std::initializer_list<DeferredUpdate*> updates);

    // While active the windows' repaints are held back; switching off repaints what is pending at once.
    void setActive(bool active);
    bool isActive() const { return active_; }
    // A row has just run.
    void rowPlayed();
    // An interval has passed since the last catch-up; called by the pacer's own timer.
    void frameDue();

private:
    struct Step {
        // A catch-up when set, else the repaint of throttle's window.
        std::function<void()> catchUp;
        QPointer<PaintThrottle> throttle;
    };

    int stepCount() const { return static_cast<int>(steps_.size()); }
    PaintThrottle& throttleOf(QWidget& window);
    void runStep(int step);
    void runInNextGap(int step);

    std::vector<Step> steps_;
    // Each group's deferral switch, in the order the groups joined.
    std::vector<std::function<void(bool)>> deferrals_;
    std::vector<QPointer<PaintThrottle>> throttles_;
    std::function<bool()> rowsRunning_;
    QTimer interval_;
    bool active_ = false;
    // The next step of the current interval; stepCount() when all have run.
    int nextStep_ = 0;
};
