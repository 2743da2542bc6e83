#pragma once

#include <QPointer>
#include <thread>

class PlaybackPriority;

// The calling thread's timer slack: how late the kernel may let the thread's timers expire so that it wakes
// less often (50 us unless the thread's parent chose otherwise). Held at 1 ns from construction to
// destruction, which gives back the value it found; both on the same thread, as the slack is the thread's
// own.
class TimerSlackHold {
public:
    static constexpr unsigned long HeldNanoseconds = 1;

    TimerSlackHold();
    ~TimerSlackHold();
    TimerSlackHold(const TimerSlackHold&) = delete;
    TimerSlackHold& operator=(const TimerSlackHold&) = delete;

private:
    unsigned long before_;
    std::thread::id thread_;
};

// What the thread that plays a script takes for one playback and gives back at its end: a timer slack of
// 1 ns, so that the step and wait timers' descriptors wake it on time, and real-time priority where a
// PlaybackPriority is given. The player holds one from Play to the stop, so every way a playback ends (the
// last row, Stop, Stop/Off, a failing row, the player destroyed with the window while it plays) gives back
// both; a priority destroyed first has given its part back by itself.
//
// The order matters on kernels that zero the slack of a real-time thread and set it to the default when
// the thread goes back to normal scheduling: the slack is taken before the priority is raised and given
// back after it is lowered, so the value found at the start is the value left at the end.
class PlaybackSession {
public:
    // Raises the priority, if given, on the calling thread.
    explicit PlaybackSession(PlaybackPriority* priority);
    ~PlaybackSession();
    PlaybackSession(const PlaybackSession&) = delete;
    PlaybackSession& operator=(const PlaybackSession&) = delete;

private:
    // A member: taken before the constructor's body raises the priority, given back after the destructor's
    // body has lowered it.
    TimerSlackHold slack_;
    QPointer<PlaybackPriority> priority_;
};
