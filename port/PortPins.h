#pragma once

#include "port/RegisterMap.h"

#include <array>
#include <cstdint>

// The three registers a line belongs to, in the order the program shows them.
enum class PortRegister : std::uint8_t { Data, Status, Control };
inline constexpr int PortRegisterCount = 3;

// One line of the DB-25 connector that a register bit carries. The electrical level is the bit as read,
// except where the port's hardware inverts it (Busy, Strobe, Auto-feed and Select-in).
struct PortPin {
    const char* name;
    int pin;
    PortRegister reg;
    int bit;
    bool inverted;

    // True when the line is high with the register holding value.
    constexpr bool levelIn(std::uint8_t value) const { return (((value >> bit) & 1) != 0) != inverted; }
};

// The data lines D0..D7 (pins 2..9), the five status inputs, the four control lines.
inline constexpr std::array<PortPin, 17> PortPins{{
    {"D0", 2, PortRegister::Data, 0, false},
    {"D1", 3, PortRegister::Data, 1, false},
    {"D2", 4, PortRegister::Data, 2, false},
    {"D3", 5, PortRegister::Data, 3, false},
    {"D4", 6, PortRegister::Data, 4, false},
    {"D5", 7, PortRegister::Data, 5, false},
    {"D6", 8, PortRegister::Data, 6, false},
    {"D7", 9, PortRegister::Data, 7, false},
    {"Error", 15, PortRegister::Status, 3, false},
    {"Select", 13, PortRegister::Status, 4, false},
    {"PaperOut", 12, PortRegister::Status, 5, false},
    {"Ack", 10, PortRegister::Status, 6, false},
    {"Busy", 11, PortRegister::Status, 7, true},
    {"Strobe", 1, PortRegister::Control, 0, true},
    {"AutoFeed", 14, PortRegister::Control, 1, true},
    {"Init", 16, PortRegister::Control, 2, false},
    {"SelectIn", 17, PortRegister::Control, 3, true},
}};

// The register at a port address, if it is one of the three.
constexpr bool registerAt(std::int32_t address, PortRegister& reg)
{
    if (address < DataPort || address > ControlPort)
        return false;
    reg = static_cast<PortRegister>(address - DataPort);
    return true;
}
