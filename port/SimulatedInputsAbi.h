#pragma once

#include <cstdint>

// The driver's OPTIONAL entry points for the simulated port's inputs. They are not part of the required
// driver: the program looks them up by name in the loaded library at run time and offers the inputs only
// when all three are there. Each refuses (returns 1, or -1 for the reading) when the port in use is not
// the simulated one.
//
//   MMPSimGetStatus()      the status byte the simulated port reads now (0..255), or -1
//   MMPSimSetStatus(s)     the five input bits of the status register (bits 3..7, Busy inverted as the
//                          hardware has it) as in s; 0 when taken, 1 when refused or while the loopback
//                          is on
//   MMPSimSetLoopback(on)  wires the inputs to the data lines (on = 1) or back to the levels set last
//                          (on = 0); 0 when taken, 1 when refused
//
// The loopback is wired as a parallel-port loopback plug wires it: D0 (pin 2) to Error (pin 15), D1 (3)
// to Select (13), D2 (4) to Paper-out (12), D3 (5) to Ack (10) and D4 (6) to Busy (11).
extern "C" {
using MMPSimGetStatusFunction = int32_t (*)() noexcept;
using MMPSimSetStatusFunction = int32_t (*)(int32_t status) noexcept;
using MMPSimSetLoopbackFunction = int32_t (*)(int32_t on) noexcept;
}

inline constexpr char MMPSimGetStatusName[] = "MMPSimGetStatus";
inline constexpr char MMPSimSetStatusName[] = "MMPSimSetStatus";
inline constexpr char MMPSimSetLoopbackName[] = "MMPSimSetLoopback";

// The status register's input bits and the byte a simulated port with the loopback reads: the three
// unused low bits read 1 like the pulled-up inputs, Busy is the inverse of D4.
inline constexpr std::uint8_t StatusInputBits = 0xF8;
constexpr std::uint8_t loopbackStatus(std::uint8_t data)
{
    const auto low = static_cast<std::uint8_t>((data & 0x0F) << 3);
    const auto busy = static_cast<std::uint8_t>((data & 0x10) ? 0x00 : 0x80);
    return static_cast<std::uint8_t>(0x07 | low | busy);
}
