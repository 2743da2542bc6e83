#include "port/PortCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString firstLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readLine()).trimmed();
}

// The numbers N of the entries prefixN in folder, in order.
QList<int> numbered(const QString& folder, const QString& prefix)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,6}$"));
    QList<int> numbers;
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (name.startsWith(prefix) && digits.match(name.mid(prefix.size())).hasMatch())
            numbers.append(name.mid(prefix.size()).toInt());
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// "888\t1912" gives "0x378, 0x778"; the kernel writes -1 for what a port lacks.
QString hexAddresses(const QString& decimal)
{
    QStringList addresses;
    for (const QString& value : decimal.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qlonglong address = value.toLongLong(&ok);
        if (ok && address >= 0)
            addresses.append(QStringLiteral("0x") + QString::number(address, 16).toUpper());
    }
    return addresses.join(QStringLiteral(", "));
}

QString irqText(const QString& irq)
{
    if (irq.isEmpty())
        return {};
    return irq.toInt() < 0 ? QStringLiteral("none") : irq;
}

// Who holds the port now (devices/active), and which drivers wait on it registered: a driver
// registered on the port keeps others from claiming it exclusively, as the program does. A program holds the
// port through ppdev (registered as ppdevN) while it has the port's device open; programs names those, as
// "name (process N)" or "this program", where /proc lets this user see them.
struct Holders {
    QString active;
    QStringList registered;
    QStringList programs;
    QStringList otherPrograms() const
    {
        QStringList others = programs;
        others.removeAll(ThisProgram);
        return others;
    }
    static inline const QString ThisProgram = QStringLiteral("this program");
};

QStringList programsUsing(const QString& root, const QString& device)
{
    const QString ownProcess = QString::number(QCoreApplication::applicationPid());
    QStringList programs;
    const QDir processes(root + QStringLiteral("/proc"));
    for (const QString& process : processes.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        bool isProcess = false;
        process.toInt(&isProcess);
        if (!isProcess)
            continue;
        // Another user's open files are not for this one to see: their folder lists nothing.
        const QDir files(processes.filePath(process + QStringLiteral("/fd")));
        for (const QString& file : files.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            std::error_code error;
            const auto target =
                std::filesystem::read_symlink(QFile::encodeName(files.filePath(file)).toStdString(), error);
            if (error || QString::fromStdString(target.string()) != device)
                continue;
            programs.append(process == ownProcess ? Holders::ThisProgram
                                                  : firstLine(processes.filePath(process + QStringLiteral("/comm")))
                                                        + QStringLiteral(" (process ") + process + u')');
            break;
        }
    }
    return programs;
}

Holders holdersOf(const QString& root, const QString& portFolder, const QString& device)
{
    Holders holders;
    const QString devices = portFolder + QStringLiteral("/devices");
    holders.active = firstLine(devices + QStringLiteral("/active"));
    holders.registered = QDir(devices).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    const bool heldThroughPpdev = std::any_of(holders.registered.cbegin(), holders.registered.cend(),
                                              [](const QString& holder) { return holder.startsWith(u"ppdev"); });
    if (heldThroughPpdev)
        holders.programs = programsUsing(root, device);
    return holders;
}

QString holderText(const Holders& holders)
{
    if (holders.active.startsWith(u"ppdev") && !holders.programs.isEmpty())
        return holders.programs.join(QStringLiteral(", "));
    if (!holders.active.isEmpty() && holders.active != QLatin1String("none"))
        return holders.active;
    if (!holders.registered.isEmpty())
        return holders.registered.join(QStringLiteral(", ")) + QStringLiteral(" (registered)");
    return QStringLiteral("nobody");
}

// Whether user may read and write path, from its owner, group and mode.
bool mayReadWrite(const QString& path, const UserIdentity& user)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    if (user.user == 0)
        return true;
    mode_t needed = S_IROTH | S_IWOTH;
    if (status.st_uid == user.user)
        needed = S_IRUSR | S_IWUSR;
    else if (user.groups.contains(status.st_gid))
        needed = S_IRGRP | S_IWGRP;
    return (status.st_mode & needed) == needed;
}

QString whyNotOpen(const QString& name, const QString& device, bool listed, const Holders& holders, bool deviceExists,
                   bool permitted)
{
    if (!listed)
        return QStringLiteral("the kernel lists no ") + name + QStringLiteral(" (load parport_pc)");
    if (!deviceExists)
        return QStringLiteral("no ") + device + QStringLiteral(" (load ppdev: sudo modprobe ppdev)");
    if (!permitted)
        return QStringLiteral("no permission to use ") + device + QStringLiteral(" (join group lp)");
    QStringList holderNames;
    bool heldThroughPpdev = false;
    for (const QString& holder : holders.registered) {
        if (holder.startsWith(QLatin1String("ppdev")))
            heldThroughPpdev = true;
        else
            holderNames.append(holder == QLatin1String("lp") ? QStringLiteral("the printer driver lp") : holder);
    }
    // Programs by name where this user may see them; the port this program has open is no reason not to
    // choose it.
    if (heldThroughPpdev)
        holderNames.append(holders.programs.isEmpty() ? QStringList{QStringLiteral("another program")}
                                                      : holders.otherPrograms());
    if (!holderNames.isEmpty())
        return QStringLiteral("held by ") + holderNames.join(QStringLiteral(", "));
    return {};
}

PortEntry parallelPort(const QString& root, int number, const UserIdentity& user)
{
    PortEntry entry;
    entry.name = QStringLiteral("parport") + QString::number(number);
    entry.setting = entry.name;
    entry.device = QStringLiteral("/dev/") + entry.name;
    const QString folder = root + QStringLiteral("/proc/sys/dev/parport/") + entry.name;
    const bool listed = QFileInfo(folder).isDir();
    const Holders holders = holdersOf(root, folder, entry.device);
    if (listed) {
        entry.address = hexAddresses(firstLine(folder + QStringLiteral("/base-addr")));
        entry.irq = irqText(firstLine(folder + QStringLiteral("/irq")));
        entry.modes = firstLine(folder + QStringLiteral("/modes"));
        entry.holder = holderText(holders);
    }
    const QString devicePath = root + entry.device;
    const bool deviceExists = QFileInfo::exists(devicePath);
    entry.whyNot = whyNotOpen(entry.name, entry.device, listed, holders, deviceExists,
                              deviceExists && mayReadWrite(devicePath, user));
    entry.mayOpen = entry.whyNot.isEmpty();
    return entry;
}

PortEntry printerAdapter(int number)
{
    PortEntry entry;
    entry.name = QStringLiteral("USB printer adapter");
    entry.device = QStringLiteral("/dev/usb/lp") + QString::number(number);
    entry.whyNot = QStringLiteral("it cannot switch lines; it is a printer adapter");
    return entry;
}

PortEntry simulatedPort()
{
    PortEntry entry;
    entry.setting = QStringLiteral("sim");
    entry.name = QStringLiteral("Simulated port");
    entry.holder = QStringLiteral("nobody");
    entry.mayOpen = true;
    return entry;
}

PortEntry directIo(const QString& root, const UserIdentity& user)
{
    PortEntry entry;
    entry.setting = QStringLiteral("direct");
    entry.name = QStringLiteral("Direct I/O");
    entry.address = QStringLiteral("0x378");
    const QString lockdown = firstLine(root + QStringLiteral("/sys/kernel/security/lockdown"));
    static const QRegularExpression active(QStringLiteral("\\[(\\w+)\\]"));
    const QString mode = active.match(lockdown).captured(1);
    if (user.user != 0)
        entry.whyNot = QStringLiteral("root only");
    else if (!mode.isEmpty() && mode != QLatin1String("none"))
        entry.whyNot = QStringLiteral("the kernel is locked down (") + mode + QStringLiteral(", Secure Boot)");
    entry.mayOpen = entry.whyNot.isEmpty();
    return entry;
}

}  // namespace

UserIdentity UserIdentity::current()
{
    UserIdentity identity;
    identity.user = ::geteuid();
    identity.groups.append(::getegid());
    const int count = ::getgroups(0, nullptr);
    QList<gid_t> groups(qMax(count, 0));
    if (count > 0 && ::getgroups(count, groups.data()) == count)
        identity.groups.append(groups);
    return identity;
}

QList<PortEntry> readPortCatalogue(const QString& root, const UserIdentity& user)
{
    QList<int> numbers = numbered(root + QStringLiteral("/proc/sys/dev/parport"), QStringLiteral("parport"));
    for (int number : numbered(root + QStringLiteral("/dev"), QStringLiteral("parport")))
        if (!numbers.contains(number))
            numbers.append(number);
    std::sort(numbers.begin(), numbers.end());

    QList<PortEntry> ports;
    for (int number : numbers)
        ports.append(parallelPort(root, number, user));
    for (int number : numbered(root + QStringLiteral("/dev/usb"), QStringLiteral("lp")))
        ports.append(printerAdapter(number));
    ports.append(simulatedPort());
    ports.append(directIo(root, user));
    return ports;
}
