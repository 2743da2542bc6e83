#pragma once

#include "port/PortAccess.h"
#include "port/SimulatedInputsAbi.h"

#include <cstdint>
#include <functional>
#include <optional>

class Port;

// The simulated port's inputs, switched through the driver's optional entry points (SimulatedInputsAbi.h).
// They are looked up by name in the loaded driver; the feature is offered only when the driver has all
// three and drives the simulated port, so a driver with just the five required entry points works as
// before. Every change of the inputs is announced through the port, as the driver call returns: a switch
// by hand, and with the loopback on each data write that changes them.
class SimulatedInputs final : public PortListener {
public:
    // Finds an exported C function by name; null when there is none.
    using Lookup = std::function<void*(const char* name)>;
    // The functions the process has loaded: the driver library the program was linked with, or the one
    // LD_LIBRARY_PATH put in its place.
    static void* lookUpInLoadedDriver(const char* name);

    explicit SimulatedInputs(Port& port, const Lookup& lookup = lookUpInLoadedDriver);
    ~SimulatedInputs() override;
    SimulatedInputs(const SimulatedInputs&) = delete;
    SimulatedInputs& operator=(const SimulatedInputs&) = delete;

    // Whether the inputs can be switched. The first answer asks the driver, which then chooses its port,
    // so it is asked only once the user wants the inputs, never at start-up.
    bool offered();
    // The status byte the simulated port reads now. Only while offered.
    std::uint8_t status() const;
    // Sets the five input bits as in status and announces them. Throws Failure when the driver refuses.
    void setStatus(std::uint8_t status);
    // Switches the loopback; the inputs then follow the data lines, or go back to the levels set last.
    void setLoopback(bool on);
    bool loopback() const { return loopback_; }

    void portAccessed(const PortAccess& access) override;

private:
    void announceIfChanged();

    Port& port_;
    MMPSimGetStatusFunction getStatus_ = nullptr;
    MMPSimSetStatusFunction setStatus_ = nullptr;
    MMPSimSetLoopbackFunction setLoopback_ = nullptr;
    std::optional<bool> offered_;
    bool loopback_ = false;
    std::uint8_t announced_ = 0;
};
