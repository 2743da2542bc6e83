#pragma once

#include "driver/PortBackend.h"
#include "driver/SystemRoot.h"

namespace mmp {

// The registers at 0x378..0x37A reached with the processor's in and out instructions, for a port
// the kernel does not manage. It needs root (CAP_SYS_RAWIO), and an absent port reads 0xFF.
class DirectPort final : public PortBackend {
public:
    explicit DirectPort(SystemRoot root = {}) : root_(std::move(root)) {}
    ~DirectPort() override;

    bool open() override;
    void close() override;
    std::uint32_t read(std::int32_t address) override;
    void write(std::int32_t address, std::uint8_t value) override;
    std::string description() const override { return "direct I/O, 0x378"; }

private:
    SystemRoot root_;
    bool open_ = false;
};

}  // namespace mmp
