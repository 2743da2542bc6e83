/*
 * open runs its checks in order: the kernel lists the port, its device opens, libieee1284 lists it
 * by name, and then openListed opens, claims and sets the data lines to output. Each failure
 * reports its reason through reportOpenFailure, undoes what was already acquired, and leaves port_
 * null so that open can be tried again. A non-null port_ means every step succeeded. read and
 * write convert between the library's status and control values and the register layout, and close
 * releases in reverse order.
 */
#include "driver/Ieee1284Port.h"

#include "driver/OpenFailure.h"
#include "driver/RegisterMapping.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace mmp {

namespace {

// Each known libieee1284 code gets a readable reason; only E1284_SYS appends the system's text for
// systemError, and an unknown code is shown as its number.
std::string libraryErrorText(int error, int systemError)
{
    switch (error) {
    case E1284_NOTAVAIL:
        return "not available (E1284_NOTAVAIL)";
    case E1284_INIT:
        return "port could not be initialised (E1284_INIT)";
    case E1284_NOID:
        return "no IEEE 1284 ID (E1284_NOID)";
    case E1284_NOMEM:
        return "out of memory (E1284_NOMEM)";
    case E1284_SYS:
        return std::string("system error (E1284_SYS): ") + std::strerror(systemError);
    default:
        return "libieee1284 error " + std::to_string(error);
    }
}

}  // namespace

// For number 0, name_ is "parport0" and device_ is "/dev/parport0"; name_ is also what the
// library's list is searched for.
Ieee1284Port::Ieee1284Port(int number, SystemRoot root)
    : root_(std::move(root)), number_(number), name_("parport" + std::to_string(number)), device_("/dev/" + name_)
{
}

Ieee1284Port::~Ieee1284Port()
{
    close();
}

// libieee1284 looks at the system once per process, on its first call, and keeps what it found: a
// module loaded or a permission granted later would go unseen. So it is called only once the kernel
// lists the port and its device opens; until then a failed open can simply be tried again.
bool Ieee1284Port::open()
{
    // An open port returns at once, without checking again.
    if (port_)
        return true;
    if (!kernelListsPort(root_, number_)) {
        reportOpenFailure(whyNoSuchPort(root_, number_));
        return false;
    }
    // The probe is closed at once: it only lets errno give the reason the device is unusable
    // before the library is touched.
    if (const int probe = ::open(root_(device_).c_str(), O_RDWR | O_CLOEXEC); probe < 0) {
        reportOpenFailure(whyDeviceUnusable(root_, number_, errno));
        return false;
    } else {
        ::close(probe);
    }
    // ports_ stays allocated from here on; every later failure frees it, and after success close
    // frees it.
    if (const int error = ieee1284_find_ports(&ports_, 0); error != E1284_OK) {
        reportOpenFailure("cannot list the parallel ports: " + libraryErrorText(error, errno));
        return false;
    }
    for (int i = 0; i < ports_.portc; ++i) {
        if (ports_.portv[i]->name == std::string_view(name_)) {
            if (openListed(ports_.portv[i]))
                return true;
            // port_ stays null after this failure, so close would skip it; the list must be freed
            // here.
            ieee1284_free_ports(&ports_);
            return false;
        }
    }
    ieee1284_free_ports(&ports_);
    reportOpenFailure(name_ + " came after libieee1284 first looked at the ports, and it does not look again:"
                      " start the program again");
    return false;
}

bool Ieee1284Port::openListed(parport* listed)
{
    int capabilities = 0;
    // F1284_EXCL asks for the port for this program alone.
    if (const int error = ieee1284_open(listed, F1284_EXCL, &capabilities); error != E1284_OK) {
        reportOpenFailure(whyUnusable(error, errno));
        return false;
    }
    if (const int error = ieee1284_claim(listed); error != E1284_OK) {
        // errno is kept before ieee1284_close can overwrite it.
        const int systemError = errno;
        ieee1284_close(listed);
        reportOpenFailure(whyUnusable(error, systemError));
        return false;
    }
    // A previous user may have left the data lines reversed; they must drive the loads.
    if (const int error = ieee1284_data_dir(listed, 0); error != E1284_OK) {
        const int systemError = errno;
        ieee1284_release(listed);
        ieee1284_close(listed);
        reportOpenFailure("cannot set " + device_ + " to output: " + libraryErrorText(error, systemError));
        return false;
    }
    // Set only after open, claim and data direction have all succeeded.
    port_ = listed;
    return true;
}

std::string Ieee1284Port::whyUnusable(int error, int systemError) const
{
    // A process found holding the port is the reason given, ahead of the library's code; this
    // process's id is passed along with the port number.
    if (std::string holders = whoHoldsPort(root_, number_, ::getpid()); !holders.empty())
        return holders;
    if (error == E1284_NOTAVAIL)
        return "libieee1284 found no way to reach " + device_ + " when it first looked at the ports, and it"
               " does not look again: start the program again";
    return "cannot open " + device_ + ": " + libraryErrorText(error, systemError);
}

void Ieee1284Port::close()
{
    if (!port_)
        return;
    ieee1284_release(port_);
    ieee1284_close(port_);
    // Freed last, because port_ points into the list that ports_ holds.
    ieee1284_free_ports(&ports_);
    port_ = nullptr;
}

std::uint32_t Ieee1284Port::read(std::int32_t address)
{
    if (!port_)
        return NothingRead;
    // -1 marks nothing read: an unknown address, or a negative result from the library, gives
    // NothingRead.
    int value = -1;
    switch (address) {
    case DataRegister:
        value = ieee1284_read_data(port_);
        break;
    case StatusRegister:
        // The status and control values from the library are converted to the register layout;
        // data is returned as it was read.
        if (const int status = ieee1284_read_status(port_); status >= 0)
            value = statusRegisterFromLibrary(status);
        break;
    case ControlRegister:
        if (const int control = ieee1284_read_control(port_); control >= 0)
            value = controlRegisterFromLibrary(control);
        break;
    default:
        break;
    }
    return value >= 0 ? static_cast<std::uint32_t>(value) : NothingRead;
}

void Ieee1284Port::write(std::int32_t address, std::uint8_t value)
{
    if (!port_)
        return;
    // Writing the status register or an unknown address does nothing; control is converted to the
    // library's layout first.
    if (address == DataRegister)
        ieee1284_write_data(port_, value);
    else if (address == ControlRegister)
        ieee1284_write_control(port_, controlForLibrary(value));
}

std::string Ieee1284Port::description() const
{
    return "libieee1284, " + device_;
}

}  // namespace mmp
