#pragma once

#include "script/PlaybackPriority.h"

#include <QDBusConnection>

// The calling thread's real scheduler calls; its bound puts the thread back when the kernel sends SIGXCPU.
std::unique_ptr<ThreadScheduling> systemThreadScheduling();
// RealtimeKit on the system bus, or on the given one.
std::unique_ptr<RealtimeKit> systemRealtimeKit();
std::unique_ptr<RealtimeKit> realtimeKitOn(const QDBusConnection& bus);
