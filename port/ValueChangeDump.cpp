/*
 * Builds VCD text in three parts: a header that declares one wire for each entry of PortPins, with
 * identifiers A, B, C and so on; a $dumpvars block giving every pin's starting level; and a
 * timestamped block for each microsecond in which some pin level changed. Register values are
 * replayed from valuesBefore(0) through every kept change, and the pin levels are derived from
 * them afterwards, so a write that leaves every pin level the same produces no output. A final
 * timestamp marks where the dump ends.
 */
#include "port/ValueChangeDump.h"

#include "port/PortRecording.h"

#include <algorithm>

namespace {

// The short identifier of the pin at index: a capital letter, from A.
char identifier(std::size_t index)
{
    // Index 0 gives 'A' and index 3 gives 'D'.
    return static_cast<char>('A' + index);
}

// The level of every pin: '0', '1' or 'x' for a register not known yet.
using Levels = std::array<char, PortPins.size()>;

Levels levelsOf(const PortRecording::Registers& registers)
{
    Levels levels{};
    for (std::size_t index = 0; index < PortPins.size(); ++index) {
        const PortPin& pin = PortPins[index];
        const auto& value = registers[static_cast<std::size_t>(pin.reg)];
        // A register that is still unknown makes every pin it carries read 'x'.
        levels[index] = !value ? 'x' : pin.levelIn(*value) ? '1' : '0';
    }
    return levels;
}

void appendHeader(QByteArray& out)
{
    out +=
        "$version Quillet 2005 $end\n"
        "$timescale 1 us $end\n"
        "$scope module parallel_port $end\n";
    for (std::size_t index = 0; index < PortPins.size(); ++index) {
        const PortPin& pin = PortPins[index];
        out += "$var wire 1 ";
        out += identifier(index);
        out += " pin" + QByteArray::number(pin.pin) + '_' + pin.name + " $end\n";
    }
    out +=
        "$upscope $end\n"
        "$enddefinitions $end\n";
}

void appendLevels(QByteArray& out, const Levels& levels, const Levels* before)
{
    for (std::size_t index = 0; index < levels.size(); ++index) {
        // When before is null (the $dumpvars block) every pin is written; otherwise only the pins
        // whose level differs.
        if (before && (*before)[index] == levels[index])
            continue;
        out += levels[index];
        out += identifier(index);
        out += '\n';
    }
}

}  // namespace

QByteArray valueChangeDump(const PortRecording& recording, std::int64_t endMicros)
{
    QByteArray out;
    appendHeader(out);
    const std::size_t count = recording.size();
    PortRecording::Registers registers = recording.valuesBefore(0);
    // Time 0 is the oldest kept change. With no changes, start is endMicros, so the dump ends at
    // #1, since max(endMicros, endMicros + 1) - endMicros = 1.
    const std::int64_t start = count > 0 ? recording.change(0).micros : endMicros;
    std::size_t index = 0;
    // Applies the changes of one microsecond; returns the time they were made.
    const auto applyOneMicrosecond = [&] {
        const std::int64_t micros = recording.change(index).micros;
        for (; index < count && recording.change(index).micros == micros; ++index) {
            const auto change = recording.change(index);
            registers[static_cast<std::size_t>(change.reg)] = change.value;
        }
        return micros;
    };
    // The changes of the first microsecond are folded into the values shown at #0. With changes at
    // 100, 100 and 103, #0 shows the levels after both changes at 100, and the next block is #3.
    if (index < count)
        applyOneMicrosecond();
    Levels levels = levelsOf(registers);
    out += "#0\n$dumpvars\n";
    appendLevels(out, levels, nullptr);
    out += "$end\n";
    while (index < count) {
        const std::int64_t micros = applyOneMicrosecond();
        const Levels next = levelsOf(registers);
        if (next == levels)
            continue;
        out += '#' + QByteArray::number(micros - start) + '\n';
        appendLevels(out, next, &levels);
        levels = next;
    }
    const std::int64_t last = count > 0 ? recording.change(count - 1).micros : start;
    // This final time always lies after the last block written. For example, with start 100, last
    // change 500 and endMicros 450, max(450, 501) - 100 gives #401.
    out += '#' + QByteArray::number(std::max(endMicros, last + 1) - start) + '\n';
    return out;
}
