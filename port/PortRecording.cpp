#include "port/PortRecording.h"

#include <QtGlobal>
#include <algorithm>

PortRecording::PortRecording(std::chrono::steady_clock::time_point origin, std::size_t capacity)
    : origin_(origin), capacity_(capacity), blockStarts_((capacity + BlockSize - 1) / BlockSize + 1)
{
    Q_ASSERT(capacity > 0);
}

std::size_t PortRecording::memoryBytes() const
{
    return capacity_ * sizeof(std::uint64_t) + blockStarts_.size() * sizeof(Registers);
}

std::int64_t PortRecording::microsAt(std::chrono::steady_clock::time_point time) const
{
    return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::microseconds>(time - origin_).count());
}

void PortRecording::portAccessed(const PortAccess& access)
{
    PortRegister reg{};
    if (!registerAt(access.address, reg))
        return;
    const auto value = static_cast<std::uint8_t>(access.value & 0xFF);
    if (current_[static_cast<std::size_t>(reg)] == value)
        return;
    append(microsAt(access.time), reg, value);
}

void PortRecording::append(std::int64_t micros, PortRegister reg, std::uint8_t value)
{
    if (ring_.empty())
        ring_.resize(capacity_);
    const std::uint64_t sequence = written_;
    if (sequence % BlockSize == 0)
        blockStarts_[(sequence / BlockSize) % blockStarts_.size()] = current_;
    if (sequence >= capacity_)
        apply(beforeOldest_, unpack(sequence - capacity_));
    // Times only grow: the steady clock does not go back.
    Q_ASSERT(written_ == 0 || micros >= unpack(written_ - 1).micros);
    ring_[sequence % capacity_] =
        (static_cast<std::uint64_t>(micros) << 16) | (static_cast<std::uint64_t>(reg) << 8) | value;
    ++written_;
    current_[static_cast<std::size_t>(reg)] = value;
}

PortRecording::Change PortRecording::unpack(std::uint64_t sequence) const
{
    const std::uint64_t packed = ring_[sequence % capacity_];
    return {static_cast<std::int64_t>(packed >> 16), static_cast<PortRegister>((packed >> 8) & 0xFF),
            static_cast<std::uint8_t>(packed & 0xFF)};
}

PortRecording::Change PortRecording::change(std::size_t index) const
{
    Q_ASSERT(index < size());
    return unpack(oldest() + index);
}

std::size_t PortRecording::firstAtOrAfter(std::int64_t micros) const
{
    std::size_t low = 0;
    std::size_t high = size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (change(middle).micros < micros)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

PortRecording::Registers PortRecording::valuesBefore(std::size_t index) const
{
    Q_ASSERT(index <= size());
    const std::uint64_t sequence = oldest() + index;
    // The block's start was overwritten once its first change was pushed out: start from the oldest.
    std::uint64_t from = sequence - sequence % BlockSize;
    Registers values;
    if (from <= oldest()) {
        from = oldest();
        values = beforeOldest_;
    } else {
        values = blockStarts_[(from / BlockSize) % blockStarts_.size()];
    }
    for (std::uint64_t at = from; at < sequence; ++at)
        apply(values, unpack(at));
    return values;
}

void PortRecording::apply(Registers& registers, const Change& change)
{
    registers[static_cast<std::size_t>(change.reg)] = change.value;
}
