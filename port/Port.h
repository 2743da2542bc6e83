#pragma once

#include "port/DriverExtras.h"
#include "port/PortAccess.h"
#include "port/RegisterMap.h"

#include <QString>
#include <cstdint>
#include <vector>

class LogSink;

// The program's one way to the parallel port: the driver's five operations, the record of the data
// register (PortData) and the operations on it, and the read-back line. Nothing else calls the driver.
// Every operation runs to completion on the GUI thread; lines are active-low (a line is on when its
// bit is 0). Every read and write is announced, with its time, to the listeners that joined.
class Port {
public:
    explicit Port(DriverExtras extras = DriverExtras()) : extras_(extras) {}
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    // The driver initialisation's port accesses and log lines: open, identification, the control and
    // data registers, the read-back line. False when the open failed ("  ERROR: can't open!" logged,
    // then the driver's reason when it gives one); it may then be tried again. PortData is left alone.
    bool initialise(LogSink& log);
    // Releases the driver, whether or not it was ever opened.
    void close();
    // Whether the last initialisation opened the driver and it has not been closed since.
    bool isOpen() const { return open_; }
    // The driver's optional entry points.
    const DriverExtras& extras() const { return extras_; }
    // Closes the driver and has it take another port, as DriverExtras::selectPort; the next
    // initialisation opens that one.
    void selectPort(const QString& setting);
    // The driver's identification text; empty until the initialisation asked for it.
    QString identification() const;

    // The program's record of the data register. It is not kept in step with the register: only the
    // recording operations below and the Test Panel change it.
    std::uint8_t portData() const { return PortData; }
    // Records a value without writing it.
    void setPortData(std::uint8_t value) { PortData = value; }

    // Sets PortData to value, then writes it to the data register.
    void WriteDataByte(std::uint8_t value);
    // Read-modify-write of line n (0..7) on the register as read, not on PortData.
    void LineOn(int line);
    void LineOff(int line);
    // Reads the data register once and logs the whole value read.
    void ReadBackLine(LogSink& log);
    // Writes 0xFF without recording it, then logs "  outp(0x378, 0xff)" and the read-back line.
    void UnrecordedAllOff(LogSink& log);
    // Writes PortData to the data register and logs nothing: the end of a Test Panel scan step.
    void writeRecordedByte();
    // The low 8 bits of the status register.
    std::uint8_t readStatus();

    // Listeners are told of each access after its driver call returned, in the order they joined and the
    // order of the accesses. A listener leaves before it is destroyed, never while it is being told.
    void join(PortListener& listener);
    void leave(PortListener& listener);
    // Tells the listeners that the simulated port's inputs now give status.
    void announceInputs(std::uint8_t status);

private:
    std::uint8_t readDataByte();
    std::uint32_t inp(std::int32_t address);
    void outp(std::int32_t address, std::uint8_t value);
    void announce(std::int32_t address, std::uint32_t value, PortAccess::Kind kind);

    std::vector<PortListener*> listeners_;
    // The accesses being announced; more join it while listeners announce switched inputs.
    std::vector<PortAccess> queued_;
    bool announcing_ = false;

    DriverExtras extras_;
    bool open_ = false;
    std::uint8_t PortData = 0;
    // Written only by the driver's identification call; zero until then.
    char DriverIdBuffer[DriverIdSize] = {};
};
