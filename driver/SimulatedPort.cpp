/*
 * Register access for the simulated port: data and control are plain latches, writes to status or
 * other addresses are dropped, and status comes from the settable inputs or, with the loopback on,
 * from the data latch.
 */
#include "driver/SimulatedPort.h"

#include "port/SimulatedInputsAbi.h"

namespace mmp {

std::uint32_t SimulatedPort::read(std::int32_t address)
{
    switch (address) {
    case DataRegister:
        return data_;
    case StatusRegister:
        return status();
    case ControlRegister:
        return control_;
    default:
        return NothingRead;
    }
}

void SimulatedPort::write(std::int32_t address, std::uint8_t value)
{
    if (address == DataRegister)
        data_ = value;
    else if (address == ControlRegister)
        control_ = value;
}

bool SimulatedPort::setInputs(std::uint8_t status)
{
    if (loopback_)
        return false;
    // Only the bits in StatusInputBits are taken from status; the rest keep their previous value.
    inputs_ = static_cast<std::uint8_t>((inputs_ & ~StatusInputBits) | (status & StatusInputBits));
    return true;
}

std::uint8_t SimulatedPort::status() const
{
    return loopback_ ? loopbackStatus(data_) : inputs_;
}

}  // namespace mmp
