/*
 * Where <sys/io.h> exists, open asks ioperm for the three consecutive register addresses starting
 * at DataRegister, and close gives them back. read and write reach the hardware through inb and
 * outb, and only while the port is open and for an address in that range. Elsewhere open only
 * reports why it cannot work, and the other calls do nothing.
 */
#include "driver/DirectPort.h"

#include "driver/OpenFailure.h"

#include <cerrno>
#include <cstring>

#if __has_include(<sys/io.h>)
#include <sys/io.h>
#define MMP_HAS_PORT_IO 1
#endif

namespace mmp {

DirectPort::~DirectPort()
{
    // Gives the I/O permission back.
    close();
}

#ifdef MMP_HAS_PORT_IO

namespace {

constexpr int RegisterCount = 3;

bool isRegister(std::int32_t address)
{
    // Depends on the data, status and control registers being consecutive addresses, matching
    // RegisterCount.
    return address >= DataRegister && address <= ControlRegister;
}

}  // namespace

bool DirectPort::open()
{
    if (open_)
        return true;
    if (ioperm(DataRegister, RegisterCount, 1) != 0) {
        reportOpenFailure(whyNoDirectIo(root_, errno));
        return false;
    }
    open_ = true;
    return true;
}

void DirectPort::close()
{
    if (!open_)
        return;
    // A last argument of 0 withdraws the permission that open granted.
    ioperm(DataRegister, RegisterCount, 0);
    open_ = false;
}

std::uint32_t DirectPort::read(std::int32_t address)
{
    // A closed port or an address outside the registers reads NothingRead rather than touching the
    // hardware.
    if (!open_ || !isRegister(address))
        return NothingRead;
    return inb(static_cast<unsigned short>(address));
}

void DirectPort::write(std::int32_t address, std::uint8_t value)
{
    // The status register carries the printer's input lines and is never written.
    if (open_ && isRegister(address) && address != StatusRegister)
        outb(value, static_cast<unsigned short>(address));
}

#else

bool DirectPort::open()
{
    reportOpenFailure("direct I/O exists only on x86 PCs; use the kernel's port through ppdev (parport0)");
    return false;
}

void DirectPort::close() {}
std::uint32_t DirectPort::read(std::int32_t)
{
    return NothingRead;
}
void DirectPort::write(std::int32_t, std::uint8_t) {}

#endif

}  // namespace mmp
