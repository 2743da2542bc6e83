/*
 * Explains in one sentence why a parallel port will not open and what to do, from what the kernel
 * shows under a SystemRoot. The last reason lives in one function-local static string:
 * reportOpenFailure sets it, lastOpenFailure reads it and forgetOpenFailure empties it, so a
 * caller clears it before an attempt and reads it after a failure. The other functions only build
 * text, and each directory walk passes an error_code, so a missing or unreadable folder yields no
 * entries instead of throwing.
 */
#include "driver/OpenFailure.h"

#include "driver/PortChoice.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <grp.h>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace mmp {

namespace {

namespace fs = std::filesystem;

std::string& lastFailure()
{
    // Created on first call and shared by every caller; each report replaces the previous reason.
    static std::string reason;
    return reason;
}

std::string parportName(int number)
{
    return "parport" + std::to_string(number);
}

std::string firstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items)
{
    // For {a, b, c}: at i=1 the item is not the last, so ", " goes in; at i=2 it is, so " and ".
    // An empty list gives an empty string.
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}

// The names in folder that match, sorted by number: parport0, parport1, ... or lp0, lp1, ...
std::vector<std::string> numberedEntries(const fs::path& folder, std::string_view prefix)
{
    // Pairs sort by number first, so parport2 comes before parport10, which plain string order
    // would reverse.
    std::set<std::pair<int, std::string>> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename();
        if (const auto number = numberAfter(name, prefix))
            found.emplace(*number, name);
    }
    std::vector<std::string> names;
    names.reserve(found.size());
    for (const auto& [number, name] : found)
        names.push_back(name);
    return names;
}

// The programs with device open, as "name (process N)", named from /proc/<pid>/comm.
std::vector<std::string> programsUsing(const SystemRoot& root, const std::string& device, pid_t ownProcess)
{
    std::vector<std::string> programs;
    std::error_code error;
    for (const auto& process : fs::directory_iterator(root("/proc"), error)) {
        const std::string pid = process.path().filename();
        // Only all-digit names are processes; this process is skipped so that its own open of the
        // device is not reported.
        if (!numberAfter(pid, "") || pid == std::to_string(ownProcess))
            continue;
        std::error_code fdError;  // another user's files are not ours to see
        for (const auto& fd : fs::directory_iterator(process.path() / "fd", fdError)) {
            std::error_code linkError;
            // A failed readlink yields an empty path, which never equals device.
            if (fs::read_symlink(fd.path(), linkError) == device) {
                programs.push_back(firstLine(process.path() / "comm") + " (process " + pid + ")");
                // One match is enough, so a process holding several descriptors on the device is
                // named once.
                break;
            }
        }
    }
    std::sort(programs.begin(), programs.end());
    return programs;
}

std::string groupOf(const fs::path& device)
{
    struct stat status {};
    // If stat fails or the group id has no entry, the group is taken to be lp.
    if (::stat(device.c_str(), &status) == 0)
        if (const group* owner = ::getgrgid(status.st_gid))
            return owner->gr_name;
    return "lp";
}

// The active mode of /sys/kernel/security/lockdown ("none [integrity] confidentiality"), or "none".
std::string lockdownMode(const SystemRoot& root)
{
    const std::string modes = firstLine(root("/sys/kernel/security/lockdown"));
    // For "none [integrity] confidentiality" the brackets sit at 5 and 15, giving substr(6, 9) =
    // "integrity"; without a '[' both finds give npos, and an empty or unreadable file reads as
    // none.
    const auto open = modes.find('[');
    const auto close = modes.find(']', open);
    if (open == std::string::npos || close == std::string::npos)
        return "none";
    return modes.substr(open + 1, close - open - 1);
}

}  // namespace

void reportOpenFailure(const std::string& reason)
{
    lastFailure() = reason;
    std::fprintf(stderr, "libmmp: %s\n", reason.c_str());
}

const std::string& lastOpenFailure()
{
    return lastFailure();
}

void forgetOpenFailure()
{
    lastFailure().clear();
}

bool kernelListsPort(const SystemRoot& root, int number)
{
    std::error_code error;
    // Errors such as a missing /proc/sys/dev/parport count as not listed.
    return fs::is_directory(root("/proc/sys/dev/parport") / parportName(number), error);
}

std::string whyNoSuchPort(const SystemRoot& root, int number)
{
    const std::string name = parportName(number);
    const auto ports = numberedEntries(root("/proc/sys/dev/parport"), "parport");
    // The checks run in order: other listed ports first, then USB printer adapters (only the
    // lowest is named), then the advice to load the port driver.
    if (!ports.empty())
        return "the kernel lists no parallel port " + name + ", only " + listed(ports)
               + ": choose one of those (Port > Choose Port...)";
    const auto adapters = numberedEntries(root("/dev/usb"), "lp");
    if (!adapters.empty())
        return "the kernel lists no parallel port " + name + "; /dev/usb/" + adapters.front()
               + " is a USB printer adapter: it cannot switch lines; it is a printer adapter, not a parallel port"
                 " (use a parallel port card, or the simulated port)";
    return "the kernel lists no parallel port " + name
           + " (/proc/sys/dev/parport): load its driver (sudo modprobe parport_pc) and try again,"
             " or use the simulated port";
}

std::string whyDeviceUnusable(const SystemRoot& root, int number, int openError)
{
    const std::string device = "/dev/" + parportName(number);
    switch (openError) {
    case ENOENT:
        return "no " + device + ": the ppdev module is not loaded: load it (sudo modprobe ppdev) and try again";
    case EACCES:
    case EPERM: {
        // The group is read from the device file's own owner, so the advice names whichever group
        // the system gave it.
        const std::string group = groupOf(root(device));
        return "no permission to use " + device + ": join group " + group + " (sudo adduser $USER " + group
               + "), then log out and in again";
    }
    default:
        return "cannot open " + device + ": " + std::strerror(openError);
    }
}

std::string whoHoldsPort(const SystemRoot& root, int number, pid_t ownProcess)
{
    const std::string name = parportName(number);
    std::vector<std::string> drivers;
    bool heldThroughPpdev = false;
    std::error_code error;
    // Each registered device is a folder under devices; ppdev entries mean a program opened
    // /dev/parportN, the rest are kernel drivers.
    for (const auto& entry : fs::directory_iterator(root("/proc/sys/dev/parport") / name / "devices", error)) {
        if (!entry.is_directory())
            continue;  // "active", the one holding it at this instant
        const std::string device = entry.path().filename();
        if (device.starts_with("ppdev"))
            heldThroughPpdev = true;
        else
            drivers.push_back(device);
    }
    std::sort(drivers.begin(), drivers.end());
    // A program holding the port through ppdev is reported in preference to any kernel drivers
    // also registered.
    if (heldThroughPpdev) {
        const auto programs = programsUsing(root, "/dev/" + name, ownProcess);
        const std::string who = programs.empty() ? "another program" : "another program, " + listed(programs);
        return name + " is held by " + who + ": close it and try again";
    }
    if (drivers.empty())
        return {};
    if (drivers == std::vector<std::string>{"lp"})
        return name + " is held by the printer driver lp: unload it (sudo rmmod lp) and try again";
    // For drivers {a, b}, modules becomes " a b" and the text reads "kernel drivers a and b:
    // unload them (sudo rmmod a b)".
    std::string modules;
    for (const auto& driver : drivers)
        modules += " " + driver;
    const bool one = drivers.size() == 1;
    return name + " is held by the kernel driver" + (one ? " " : "s ") + listed(drivers) + ": unload "
           + (one ? "it" : "them") + " (sudo rmmod" + modules + ") and try again";
}

std::string whyNoDirectIo(const SystemRoot& root, int ioError)
{
    const std::string instead = "use the kernel's port through ppdev (parport0)";
    // Lockdown is checked before ioError, so a locked-down kernel is reported whatever the error
    // was.
    if (const std::string mode = lockdownMode(root); mode != "none")
        return "no direct I/O at 0x378: the kernel is locked down (" + mode
               + ", as Secure Boot sets it), which forbids it even to root; " + instead;
    const std::string what = std::string("no direct I/O at 0x378 (") + std::strerror(ioError) + "): ";
    // Only EPERM gets the advice to run as root; other errors give their text and the ppdev
    // alternative.
    if (ioError == EPERM)
        return what + "run as root (it needs CAP_SYS_RAWIO), or " + instead;
    return what + instead;
}

}  // namespace mmp
