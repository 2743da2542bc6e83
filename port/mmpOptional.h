#pragma once

#include <cstdint>

// Entry points that a driver may offer beyond the five. The program never links them: it looks them up
// at run time (DriverExtras), so that a driver with only the five still works.
extern "C" {
// Writes the reason why the last MMPOpen failed, in the words of its standard-error line, as
// NUL-terminated text of at most size bytes; empty after an open that succeeded. Returns the length of
// the whole reason.
int32_t MMPGetLastError(char* buffer, int32_t size) noexcept;
// Closes the port if it is open and takes the one setting names (as MMP_PORT does: "sim", "direct",
// "parportN", "/dev/parportN"; empty for the lowest port the system reports) for the next MMPOpen.
// Returns 0, or 1 when the setting is not understood (the next MMPOpen then fails and says so).
int32_t MMPSelectPort(const char* setting) noexcept;
}
