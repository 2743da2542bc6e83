#pragma once

#include "port/mmpOptional.h"

#include <QString>
#include <functional>

// The driver's optional entry points (port/mmpOptional.h), looked up at run time among the loaded
// libraries, so that a driver with only the five works as well: what it lacks is simply not offered.
class DriverExtras {
public:
    // Finds an exported function by name; null when there is none.
    using Lookup = std::function<void*(const char* name)>;
    // The loaded libraries: the driver the program was started with.
    static void* lookUpLoaded(const char* name);

    explicit DriverExtras(const Lookup& lookup = lookUpLoaded);

    // The driver's reason why the last open failed; empty when it gives none.
    QString lastOpenFailure() const;

    bool canSelectPort() const { return selectPort_ != nullptr; }
    // Closes the port and takes the one setting names for the next open (as MMP_PORT does). Needs
    // canSelectPort(). A setting the driver does not understand makes that open fail with its reason.
    void selectPort(const QString& setting) const;

private:
    decltype(&MMPGetLastError) getLastError_ = nullptr;
    decltype(&MMPSelectPort) selectPort_ = nullptr;
};
