#include "port/Port.h"

#include "log/LogSink.h"
#include "port/Registers.h"
#include "port/mmp.h"

#include <algorithm>

bool Port::initialise(LogSink& log)
{
    log.AppendLogLine(QStringLiteral("Try to open the driver..."));
    if ((MMPOpen() & 0xFF) != 0) {
        log.AppendLogLine(QStringLiteral("  ERROR: can't open!"));
        if (const QString reason = extras_.lastOpenFailure(); !reason.isEmpty())
            log.AppendLogLine(QStringLiteral("  ") + reason);
        return false;
    }
    open_ = true;
    log.AppendLogLine(QStringLiteral("  Open OK!"));
    log.AppendLogLine(QStringLiteral("Try to get driver ID..."));
    MMPGetID(DriverIdBuffer);
    log.AppendLogLine(QStringLiteral("  ID = ") + driverIdText(DriverIdBuffer));
    log.AppendLogLine(QStringLiteral("  outp(0x37a, 0x01)"));
    outp(ControlPort, 0x01);
    UnrecordedAllOff(log);
    return true;
}

void Port::close()
{
    MMPClose();
    open_ = false;
}

void Port::selectPort(const QString& setting)
{
    open_ = false;
    extras_.selectPort(setting);
}

QString Port::identification() const
{
    return driverIdText(DriverIdBuffer);
}

std::uint8_t Port::readDataByte()
{
    return static_cast<std::uint8_t>(inp(DataPort) & 0xFF);
}

void Port::WriteDataByte(std::uint8_t value)
{
    PortData = value;
    outp(DataPort, PortData);
}

void Port::LineOn(int line)
{
    Q_ASSERT(line >= 0 && line < 8);
    WriteDataByte(static_cast<std::uint8_t>(readDataByte() & ~(1u << line)));
}

void Port::LineOff(int line)
{
    Q_ASSERT(line >= 0 && line < 8);
    WriteDataByte(static_cast<std::uint8_t>(readDataByte() | (1u << line)));
}

void Port::ReadBackLine(LogSink& log)
{
    log.AppendLogLine(readBackText(inp(DataPort)));
}

void Port::UnrecordedAllOff(LogSink& log)
{
    outp(DataPort, 0xFF);
    log.AppendLogLine(QStringLiteral("  outp(0x378, 0xff)"));
    ReadBackLine(log);
}

void Port::writeRecordedByte()
{
    outp(DataPort, PortData);
}

std::uint8_t Port::readStatus()
{
    return static_cast<std::uint8_t>(inp(StatusPort) & 0xFF);
}

void Port::join(PortListener& listener)
{
    Q_ASSERT(std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end());
    listeners_.push_back(&listener);
}

void Port::leave(PortListener& listener)
{
    const auto found = std::find(listeners_.begin(), listeners_.end(), &listener);
    Q_ASSERT(found != listeners_.end());
    listeners_.erase(found);
}

void Port::announceInputs(std::uint8_t status)
{
    announce(StatusPort, status, PortAccess::Kind::InputsSwitched);
}

std::uint32_t Port::inp(std::int32_t address)
{
    const std::uint32_t value = MMPInp(address);
    announce(address, value, PortAccess::Kind::Read);
    return value;
}

void Port::outp(std::int32_t address, std::uint8_t value)
{
    MMPOutp(address, value);
    announce(address, value, PortAccess::Kind::Write);
}

void Port::announce(std::int32_t address, std::uint32_t value, PortAccess::Kind kind)
{
    if (listeners_.empty())
        return;
    queued_.push_back({address, value, kind, std::chrono::steady_clock::now()});
    // An access announced from inside a listener waits until every listener has heard the one before it.
    if (announcing_)
        return;
    announcing_ = true;
    for (std::size_t next = 0; next < queued_.size(); ++next) {
        const PortAccess access = queued_[next];
        for (PortListener* listener : listeners_)
            listener->portAccessed(access);
    }
    queued_.clear();
    announcing_ = false;
}
