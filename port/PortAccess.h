#pragma once

#include <chrono>
#include <cstdint>

// One access of the port as the program made it, time-stamped on the steady clock as the driver call
// returned.
struct PortAccess {
    enum class Kind : std::uint8_t {
        Read,
        Write,
        // The simulated port's inputs were switched (by hand or through its loopback): value is the
        // status register they now give. No driver read took place.
        InputsSwitched,
    };

    std::int32_t address = 0;
    // The whole result of a read; the byte written; the status byte of switched inputs.
    std::uint32_t value = 0;
    Kind kind = Kind::Read;
    std::chrono::steady_clock::time_point time;
};

// Told of every port access, in the order they are made, inside the call that made it (Port joins and
// announces). A listener may read the port's record and announce switched inputs itself (every listener
// hears them after the access being told), but must not join or leave while it is being told.
class PortListener {
public:
    virtual void portAccessed(const PortAccess& access) = 0;

protected:
    virtual ~PortListener() = default;
};
