#pragma once

#include "driver/PortBackend.h"

namespace mmp {

// A port for machines without one. The data register reads back what was written; the status
// register reads as an idle port with nothing connected: the pulled-up inputs read 1, and Busy
// (bit 7, inverted by the hardware) reads 0. Reads and writes work whether or not it is open,
// and the registers keep their values across close, like a real port's latches. Its inputs can be
// switched, or wired to the data lines as by a loopback plug (see port/SimulatedInputsAbi.h).
class SimulatedPort final : public PortBackend {
public:
    static constexpr std::uint8_t IdleStatus = 0x7F;

    bool open() override { return true; }
    void close() override {}
    std::uint32_t read(std::int32_t address) override;
    void write(std::int32_t address, std::uint8_t value) override;
    std::string description() const override { return "simulated port"; }

    // The five input bits (3..7) as in status; refused (false) while the loopback is on.
    bool setInputs(std::uint8_t status);
    void setLoopback(bool on) { loopback_ = on; }
    std::uint8_t status() const;

private:
    std::uint8_t inputs_ = IdleStatus;
    bool loopback_ = false;
    std::uint8_t data_ = 0xFF;
    std::uint8_t control_ = 0x0C;  // as the kernel's port driver leaves it
};

}  // namespace mmp
