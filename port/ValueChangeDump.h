#pragma once

#include <QByteArray>
#include <cstdint>

class PortRecording;

// The recorded changes as a value change dump (IEEE 1364 VCD): one one-bit wire per connector pin, named
// by pin and line ("pin2_D0", "pin11_Busy"), at its electrical level; times in microseconds, 0 being the
// oldest change kept. Changes within one microsecond are merged into the level at its end. The dump ends
// at endMicros (recording time), or at the last change if that is later, so that a reader sees how long
// the last levels lasted.
QByteArray valueChangeDump(const PortRecording& recording, std::int64_t endMicros);
