// The driver's entry points: the five of every driver, and optional ones that the program looks up at
// run time (MMPGetLastError, MMPSelectPort, and MMPSim... for the simulated port's inputs). The backend
// is chosen on the first call and kept, so reads and writes made before MMPOpen already reach it;
// MMPSelectPort puts another in its place.

#include "port/mmp.h"
#include "port/mmpOptional.h"

#include "port/RegisterMap.h"
#include "port/SimulatedInputsAbi.h"

#include "driver/DirectPort.h"
#include "driver/Ieee1284Port.h"
#include "driver/OpenFailure.h"
#include "driver/PortChoice.h"
#include "driver/SimulatedPort.h"
#include "driver/UnusablePort.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace {

// The lowest parportN that the system reports: as a device file (ppdev loaded) or as a port the
// kernel lists (a port driver loaded, ppdev perhaps not). Never a guess.
std::optional<int> lowestReportedPort()
{
    std::optional<int> lowest;
    for (const char* folder : {"/dev", "/proc/sys/dev/parport"}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const auto number = mmp::parportNumber(entry.path().filename().native());
            if (number && (!lowest || *number < *lowest))
                lowest = number;
        }
    }
    return lowest;
}

std::unique_ptr<mmp::PortBackend> makeBackend(const std::string& setting, std::optional<int> reportedPort)
{
    const auto choice = mmp::choosePort(setting, reportedPort);
    switch (choice.kind) {
    case mmp::PortKind::Simulated:
        return std::make_unique<mmp::SimulatedPort>();
    case mmp::PortKind::Device:
        return std::make_unique<mmp::Ieee1284Port>(choice.deviceNumber);
    case mmp::PortKind::Direct:
        return std::make_unique<mmp::DirectPort>();
    case mmp::PortKind::Unrecognised:
        break;
    }
    return std::make_unique<mmp::UnusablePort>(setting);
}

// The port in use. With no setting it is the lowest port the system reports, looked for again at each
// open until one succeeds, so that a port whose driver was loaded after a first try is found.
class Driver {
public:
    explicit Driver(std::string setting) { select(std::move(setting)); }

    void select(std::string setting)
    {
        if (backend_)
            backend_->close();
        setting_ = std::move(setting);
        reported_ = lowestReportedPort();
        backend_ = makeBackend(setting_, reported_);
        open_ = false;
    }
    bool open()
    {
        if (!open_ && setting_.empty() && lowestReportedPort() != reported_)
            select({});
        open_ = backend_->open();
        return open_;
    }
    void close()
    {
        backend_->close();
        open_ = false;
    }
    mmp::PortBackend& port() { return *backend_; }

private:
    std::string setting_;
    std::optional<int> reported_;
    std::unique_ptr<mmp::PortBackend> backend_;
    bool open_ = false;
};

Driver& driver()
{
    static Driver chosen(std::getenv("MMP_PORT") ? std::getenv("MMP_PORT") : "");
    return chosen;
}

// A C caller cannot take an exception: whatever escapes a backend becomes the operation's failure
// result, and the reason is reported like every other driver message.
template <typename Result, typename Operation>
Result failingAs(Result failure, Operation&& operation) noexcept
{
    try {
        return operation();
    } catch (const std::exception& error) {
        mmp::reportOpenFailure(std::string("driver operation failed: ") + error.what());
    } catch (...) {
        mmp::reportOpenFailure("driver operation failed");
    }
    return failure;
}

constexpr int32_t Failed = 1;

// The simulated port, when it is the one in use.
mmp::SimulatedPort* simulatedPort()
{
    return dynamic_cast<mmp::SimulatedPort*>(&driver().port());
}

}  // namespace

extern "C" {

int32_t MMPSimGetStatus(void) noexcept;
int32_t MMPSimSetStatus(int32_t status) noexcept;
int32_t MMPSimSetLoopback(int32_t on) noexcept;

int32_t MMPOpen(void) noexcept
{
    return failingAs(Failed, [] {
        mmp::forgetOpenFailure();
        return driver().open() ? 0 : Failed;
    });
}

int32_t MMPClose(void) noexcept
{
    return failingAs(Failed, [] {
        driver().close();
        return 0;
    });
}

int32_t MMPGetID(char* buffer) noexcept
{
    return failingAs(Failed, [buffer] {
        const std::string id = "MMP Linux driver 1.0 (" + driver().port().description() + ")";
        std::snprintf(buffer, DriverIdSize, "%s", id.c_str());
        return 0;
    });
}

uint32_t MMPInp(int32_t port) noexcept
{
    return failingAs(mmp::NothingRead, [port] { return driver().port().read(port); });
}

int32_t MMPOutp(int32_t port, int32_t value) noexcept
{
    return failingAs(Failed, [port, value] {
        driver().port().write(port, static_cast<std::uint8_t>(value));
        return 0;
    });
}

int32_t MMPGetLastError(char* buffer, int32_t size) noexcept
{
    const std::string& reason = mmp::lastOpenFailure();
    if (buffer && size > 0)
        std::snprintf(buffer, static_cast<std::size_t>(size), "%s", reason.c_str());
    return static_cast<int32_t>(reason.size());
}

int32_t MMPSelectPort(const char* setting) noexcept
{
    return failingAs(Failed, [setting] {
        const std::string chosen = setting ? setting : "";
        driver().select(chosen);
        return mmp::choosePort(chosen, std::nullopt).kind == mmp::PortKind::Unrecognised ? Failed : 0;
    });
}

int32_t MMPSimGetStatus(void) noexcept
{
    return failingAs(-1, [] {
        const auto* simulated = simulatedPort();
        return simulated ? int32_t{simulated->status()} : -1;
    });
}

int32_t MMPSimSetStatus(int32_t status) noexcept
{
    return failingAs(Failed, [status] {
        auto* simulated = simulatedPort();
        return simulated && simulated->setInputs(static_cast<std::uint8_t>(status)) ? 0 : Failed;
    });
}

int32_t MMPSimSetLoopback(int32_t on) noexcept
{
    return failingAs(Failed, [on] {
        auto* simulated = simulatedPort();
        if (!simulated)
            return Failed;
        simulated->setLoopback(on != 0);
        return 0;
    });
}

}  // extern "C"

static_assert(std::is_same_v<decltype(&MMPSimGetStatus), MMPSimGetStatusFunction>);
static_assert(std::is_same_v<decltype(&MMPSimSetStatus), MMPSimSetStatusFunction>);
static_assert(std::is_same_v<decltype(&MMPSimSetLoopback), MMPSimSetLoopbackFunction>);
