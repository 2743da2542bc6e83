/*
 * Runs the stored update at once, or marks it pending while deferred; flush runs a pending update
 * once, and ending the deferral flushes.
 */
#include "ui/DeferredUpdate.h"

#include <QtGlobal>

DeferredUpdate::DeferredUpdate(std::function<void()> update) : update_(std::move(update))
{
    Q_ASSERT(update_);
}

void DeferredUpdate::request()
{
    if (!deferred_) {
        update_();
        return;
    }
    pending_ = true;
}

void DeferredUpdate::setDeferred(bool deferred)
{
    if (deferred == deferred_)
        return;
    deferred_ = deferred;
    if (!deferred)
        flush();
}

void DeferredUpdate::flush()
{
    if (!pending_)
        return;
    // Cleared before the update runs, so a request made during it stays pending.
    pending_ = false;
    update_();
}
