#pragma once

#include "port/PortAccess.h"
#include "port/PortPins.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

// The recent history of the three port registers: every access that gave a register a new value, with its
// time in microseconds since the recording's origin, kept in a ring of fixed size. The ring is allocated
// and touched whole with the first change (a user's action, not the program's start-up, pays for it), so
// memory stays flat however long the port is used; once full, each new change pushes out the oldest.
class PortRecording final : public PortListener {
public:
    // About nine minutes of a script that changes the data lines every millisecond, in 8 MiB.
    static constexpr std::size_t DefaultCapacity = std::size_t{1} << 20;

    using Registers = std::array<std::optional<std::uint8_t>, PortRegisterCount>;
    struct Change {
        std::int64_t micros;
        PortRegister reg;
        std::uint8_t value;
        friend bool operator==(const Change&, const Change&) = default;
    };

    explicit PortRecording(std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now(),
                           std::size_t capacity = DefaultCapacity);

    void portAccessed(const PortAccess& access) override;

    std::chrono::steady_clock::time_point origin() const { return origin_; }
    std::int64_t microsAt(std::chrono::steady_clock::time_point time) const;
    std::size_t capacity() const { return capacity_; }
    std::size_t memoryBytes() const;
    // Changes kept, at most the capacity; the oldest is number 0.
    std::size_t size() const { return static_cast<std::size_t>(written_ - oldest()); }
    Change change(std::size_t index) const;
    // The first kept change at or after micros; size() when there is none.
    std::size_t firstAtOrAfter(std::int64_t micros) const;
    // The registers just before change number index (size() for the latest values); a register no kept or
    // pushed-out change ever set is unknown.
    Registers valuesBefore(std::size_t index) const;
    Registers current() const { return current_; }

private:
    static constexpr std::uint64_t BlockSize = 4096;

    std::uint64_t oldest() const { return written_ > capacity_ ? written_ - capacity_ : 0; }
    Change unpack(std::uint64_t sequence) const;
    void append(std::int64_t micros, PortRegister reg, std::uint8_t value);
    static void apply(Registers& registers, const Change& change);

    std::chrono::steady_clock::time_point origin_;
    std::size_t capacity_;
    // Change number s, counted from the first ever, lives in ring_[s % capacity]: time << 16, register << 8,
    // value.
    std::vector<std::uint64_t> ring_;
    // The registers before the first change of each block of BlockSize, for block b in blockStarts_[b % n].
    std::vector<Registers> blockStarts_;
    std::uint64_t written_ = 0;
    // The registers before the oldest kept change.
    Registers beforeOldest_;
    Registers current_;
};
