/*
 * Resolves the driver's three optional simulation entry points once, in the constructor, and joins
 * the port as a listener until destruction. offered() calls the driver only the first time and
 * caches the answer; status, setStatus and setLoopback require that answer to be yes. Every path
 * that can move the inputs ends in announceIfChanged, which compares against the last byte
 * announced, so the port hears of each change once.
 */
#include "port/SimulatedInputs.h"

#include "core/Failure.h"
#include "port/Port.h"

#include <dlfcn.h>

void* SimulatedInputs::lookUpInLoadedDriver(const char* name)
{
    // RTLD_DEFAULT searches the global symbol scope of the process, so the driver loaded with the
    // program is found without opening it again.
    return dlsym(RTLD_DEFAULT, name);
}

SimulatedInputs::SimulatedInputs(Port& port, const Lookup& lookup) : port_(port)
{
    getStatus_ = reinterpret_cast<MMPSimGetStatusFunction>(lookup(MMPSimGetStatusName));
    setStatus_ = reinterpret_cast<MMPSimSetStatusFunction>(lookup(MMPSimSetStatusName));
    setLoopback_ = reinterpret_cast<MMPSimSetLoopbackFunction>(lookup(MMPSimSetLoopbackName));
    port_.join(*this);
}

SimulatedInputs::~SimulatedInputs()
{
    port_.leave(*this);
}

bool SimulatedInputs::offered()
{
    if (offered_)
        return *offered_;
    // A missing entry point counts as a refusal (-1) without calling the driver; the driver itself
    // returns -1 when its port is not the simulated one.
    const int32_t status = getStatus_ && setStatus_ && setLoopback_ ? getStatus_() : -1;
    offered_ = status >= 0;
    // What the inputs give from now on, though the program has not read them yet.
    if (*offered_) {
        announced_ = static_cast<std::uint8_t>(status & 0xFF);
        port_.announceInputs(announced_);
    }
    return *offered_;
}

std::uint8_t SimulatedInputs::status() const
{
    Q_ASSERT(offered_ && *offered_);
    return static_cast<std::uint8_t>(getStatus_() & 0xFF);
}

void SimulatedInputs::setStatus(std::uint8_t status)
{
    Q_ASSERT(offered_ && *offered_ && !loopback_);
    if (setStatus_(status) != 0)
        throw Failure(QStringLiteral("The simulated port did not take the inputs."));
    announceIfChanged();
}

void SimulatedInputs::setLoopback(bool on)
{
    Q_ASSERT(offered_ && *offered_);
    if (setLoopback_(on ? 1 : 0) != 0)
        throw Failure(QStringLiteral("The simulated port could not switch its loopback."));
    loopback_ = on;
    announceIfChanged();
}

void SimulatedInputs::portAccessed(const PortAccess& access)
{
    // With the loopback on, the inputs follow D0..D4, so only a write to the data register can
    // change them.
    if (loopback_ && access.kind == PortAccess::Kind::Write && access.address == DataPort)
        announceIfChanged();
}

void SimulatedInputs::announceIfChanged()
{
    const std::uint8_t now = status();
    if (now == announced_)
        return;
    announced_ = now;
    port_.announceInputs(now);
}
