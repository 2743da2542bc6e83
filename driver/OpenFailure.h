#pragma once

#include "driver/SystemRoot.h"

#include <string>
#include <sys/types.h>

// Why a port will not open, in words that say what to do. The functions read the kernel's own view of
// the ports under a SystemRoot: /proc/sys/dev/parport/parportN (a port its driver found, with the
// devices registered on it), /dev/parportN (ppdev's device), /dev/usb/lpN (a USB printer adapter),
// /sys/kernel/security/lockdown and the processes' open files under /proc.
namespace mmp {

// The reason stays readable after the failed MMPOpen (MMPGetLastError), and goes to standard error.
void reportOpenFailure(const std::string& reason);
const std::string& lastOpenFailure();
void forgetOpenFailure();

// Whether the kernel lists parportN, i.e. a port driver (parport_pc) found it.
bool kernelListsPort(const SystemRoot& root, int number);

// The kernel lists no parportN: its driver is not loaded, another port was meant, or the machine has
// only a USB printer adapter.
std::string whyNoSuchPort(const SystemRoot& root, int number);

// /dev/parportN could not be opened with openError (errno): ppdev not loaded, no permission, ...
std::string whyDeviceUnusable(const SystemRoot& root, int number, int openError);

// Who holds parportN, as the kernel lists the devices registered on it: other programs through ppdev
// (named from their open files under /proc, except ownProcess), the printer driver lp, other kernel
// drivers. Empty when the kernel lists none.
std::string whoHoldsPort(const SystemRoot& root, int number, pid_t ownProcess);

// ioperm failed with ioError: Secure Boot's lockdown, no root, or no port I/O at all.
std::string whyNoDirectIo(const SystemRoot& root, int ioError);

}  // namespace mmp
