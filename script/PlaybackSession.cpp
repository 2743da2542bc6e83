#include "script/PlaybackSession.h"

#include "script/PlaybackPriority.h"

#include <sys/prctl.h>

namespace {

unsigned long currentTimerSlack()
{
    const int slack = prctl(PR_GET_TIMERSLACK);
    Q_ASSERT(slack >= 0);
    return static_cast<unsigned long>(slack);
}

}  // namespace

TimerSlackHold::TimerSlackHold() : before_(currentTimerSlack()), thread_(std::this_thread::get_id())
{
    prctl(PR_SET_TIMERSLACK, HeldNanoseconds);
}

TimerSlackHold::~TimerSlackHold()
{
    Q_ASSERT(std::this_thread::get_id() == thread_);
    // A slack of 0 is a real-time thread's, whose slack the kernel ignores; setting 0 would ask for the
    // default instead.
    if (before_ > 0)
        prctl(PR_SET_TIMERSLACK, before_);
}

PlaybackSession::PlaybackSession(PlaybackPriority* priority) : priority_(priority)
{
    if (priority_)
        priority_->raise();
}

PlaybackSession::~PlaybackSession()
{
    if (priority_)
        priority_->lower();
}
