/*
 * Replaces the port library with a recording fake. The five required entry points, and the three
 * for the simulated inputs unless FAKE_MMP_FIVE_ONLY is defined, all read and write one State held
 * in a function-local static. Each call appends a formatted line through record. The fakemmp
 * functions let a test set that State and take the journal, and reset returns everything to the
 * defaults, including the queued reads and loopback. record also writes each line to the file
 * MMP_JOURNAL names, which is opened once on the first call.
 */
#include "tests/fake/FakeMmp.h"

#include "port/SimulatedInputsAbi.h"
#include "port/mmp.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr std::int32_t DataPort = 0x378;
constexpr std::int32_t StatusPort = 0x379;
constexpr std::int32_t ControlPort = 0x37A;
constexpr char Identification[] = "Recording driver of the tests";

struct State {
    std::vector<std::string> journal;
    std::deque<std::int32_t> openResults;
    // std::end takes in the array's terminating NUL, so MMPGetID writes a terminated string.
    std::optional<std::vector<char>> id = std::vector<char>(std::begin(Identification), std::end(Identification));
    // Error, Select, Paper Error and Acknowledge high, the rest low.
    std::uint32_t status = 0x78;
    std::uint32_t data = 0xFF;
    std::uint32_t control = 0x0C;
    // These bits are ORed into each read of the data register that is not served from queuedReads.
    std::uint32_t upperBits = 0;
    bool loopback = false;
    // Data-register reads take these in order, ahead of data and upperBits.
    std::deque<std::uint32_t> queuedReads;
};

State& state()
{
    // The State is built on first use, so it exists whenever the first entry point is called.
    static State s;
    return s;
}

// A run that cannot keep its journal must not pass for one that did nothing: stop at once.
[[noreturn]] void giveUp(const char* why, const char* path)
{
    std::fprintf(stderr, "mmp journal: %s %s: %s\n", why, path, std::strerror(errno));
    std::abort();
}

// The file that MMP_JOURNAL names, opened on the first call; null when it names none.
FILE* journalFile()
{
    // The lambda runs once. MMP_JOURNAL is read on the first record, and neither later changes to
    // it nor reset reopen the file.
    static FILE* const file = []() -> FILE* {
        const char* path = std::getenv("MMP_JOURNAL");
        if (!path || !*path)
            return nullptr;
        FILE* opened = std::fopen(path, "a");
        if (!opened)
            giveUp("cannot open", path);
        // The one diagnostic of a working journal; the end-to-end tests expect it and nothing else.
        std::fprintf(stderr, "mmp journal: recording to %s\n", path);
        return opened;
    }();
    return file;
}

[[gnu::format(printf, 1, 2)]] void record(const char* format, ...)
{
    char line[128];
    va_list arguments;
    va_start(arguments, format);
    // Lines longer than 127 characters are cut short.
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    state().journal.emplace_back(line);
    if (FILE* file = journalFile()) {
        // Each line is flushed at once, so a test reading the file sees each call as it happens. A
        // failed write aborts the run.
        if (std::fprintf(file, "%s\n", line) < 0 || std::fflush(file) != 0)
            giveUp("cannot write", std::getenv("MMP_JOURNAL"));
    }
}

std::uint32_t readData()
{
    auto& s = state();
    // For example, queueRead(0x12) makes the next read 0x12, and the read after that gives data |
    // upperBits again.
    if (s.queuedReads.empty())
        return s.data | s.upperBits;
    const auto value = s.queuedReads.front();
    s.queuedReads.pop_front();
    return value;
}

std::uint32_t status()
{
    auto& s = state();
    // With loopback on, the stored status is kept but ignored, and the value is derived from the
    // data register.
    return s.loopback ? loopbackStatus(static_cast<std::uint8_t>(s.data)) : s.status;
}

}  // namespace

namespace fakemmp {

void reset()
{
    // Assigns a fresh State. The journal file, once opened, stays open.
    state() = State{};
}
const std::vector<std::string>& journal()
{
    return state().journal;
}
std::vector<std::string> takeJournal()
{
    return std::exchange(state().journal, {});
}
void setOpenResults(std::deque<std::int32_t> results)
{
    state().openResults = std::move(results);
}
void setId(std::optional<std::vector<char>> bytes)
{
    state().id = std::move(bytes);
}
void setStatus(std::uint32_t value)
{
    state().status = value;
}
void setDataRegister(std::uint32_t value)
{
    state().data = value;
}
void setUpperReadBits(std::uint32_t bits)
{
    state().upperBits = bits;
}
void queueRead(std::uint32_t value)
{
    state().queuedReads.push_back(value);
}
std::uint32_t dataRegister()
{
    return state().data;
}

}  // namespace fakemmp

extern "C" {

int32_t MMPOpen(void) noexcept
{
    auto& results = state().openResults;
    std::int32_t result = 0;
    // Each open takes the next queued result. When none is left, it succeeds with 0.
    if (!results.empty()) {
        result = results.front();
        results.pop_front();
    }
    record("MMPOpen() = %d", static_cast<int>(result));
    return result;
}

int32_t MMPClose(void) noexcept
{
    record("MMPClose() = 0");
    return 0;
}

int32_t MMPGetID(char* buffer) noexcept
{
    // Nothing is written when id is nullopt. At most 256 bytes are copied, so a longer id leaves
    // no NUL within them.
    if (const auto& id = state().id)
        std::memcpy(buffer, id->data(), std::min<std::size_t>(id->size(), 256));
    record("MMPGetID(buffer) = 0");
    return 0;
}

uint32_t MMPInp(int32_t port) noexcept
{
    std::uint32_t value = 0xFF;
    // Any other port reads 0xFF. The status port goes through status(), so loopback applies to it.
    if (port == DataPort)
        value = readData();
    else if (port == StatusPort)
        value = status();
    else if (port == ControlPort)
        value = state().control;
    record("MMPInp(0x%X) = 0x%02X", static_cast<unsigned>(port), static_cast<unsigned>(value));
    return value;
}

int32_t MMPOutp(int32_t port, int32_t value) noexcept
{
    // Only the low byte is stored. Writes to the status port or any other address change nothing,
    // though the journal records the value as passed.
    const std::uint32_t byte = static_cast<std::uint32_t>(value) & 0xFF;
    if (port == DataPort)
        state().data = byte;
    else if (port == ControlPort)
        state().control = byte;
    record("MMPOutp(0x%X, 0x%02X) = 0", static_cast<unsigned>(port), static_cast<unsigned>(value));
    return 0;
}

#ifndef FAKE_MMP_FIVE_ONLY

int32_t MMPSimGetStatus(void) noexcept
{
    const std::uint32_t value = status();
    record("MMPSimGetStatus() = 0x%02X", static_cast<unsigned>(value));
    return static_cast<int32_t>(value);
}

int32_t MMPSimSetStatus(int32_t value) noexcept
{
    auto& s = state();
    // While loopback is on, the switch is refused with 1 and the status is kept. Otherwise only
    // the StatusInputBits bits take the new value.
    const int32_t result = s.loopback ? 1 : 0;
    if (!s.loopback)
        s.status = (s.status & ~std::uint32_t{StatusInputBits}) | (static_cast<std::uint32_t>(value) & StatusInputBits);
    record("MMPSimSetStatus(0x%02X) = %d", static_cast<unsigned>(value), static_cast<int>(result));
    return result;
}

int32_t MMPSimSetLoopback(int32_t on) noexcept
{
    // Any nonzero argument turns loopback on.
    state().loopback = on != 0;
    record("MMPSimSetLoopback(%d) = 0", static_cast<int>(on));
    return 0;
}

#endif

}  // extern "C"
