#pragma once

#include <QList>
#include <QString>
#include <sys/types.h>

// Who the program runs as, for telling whether it may open a device.
struct UserIdentity {
    uid_t user = 0;
    QList<gid_t> groups;  // the effective group and the supplementary ones
    static UserIdentity current();
};

// One port the program can be told to use, as the system reports it.
struct PortEntry {
    QString setting;       // what the driver is given (as MMP_PORT): "parport0", "sim", "direct"; empty: none
    QString name;          // "parport0", "Simulated port", ...
    QString device;        // "/dev/parport0"; empty when there is none
    QString address;       // base address(es) in hexadecimal, "0x378, 0x778"; empty when unknown
    QString irq;           // "7", "none"; empty when unknown
    QString modes;         // "PCSPP,TRISTATE,EPP"
    QString holder;        // who holds it now: "nobody", "lp", ...
    bool mayOpen = false;  // whether this user may open it
    QString whyNot;        // why not, when mayOpen is false
};

// Every port under root (a folder standing for "/": empty for the real root in the program, a private
// tree in the tests): the ports the
// kernel lists (/proc/sys/dev/parport/parportN) or whose ppdev device exists (/dev/parportN), the
// USB printer adapters (/dev/usb/lpN, which cannot be used), then the simulated port and direct I/O
// at 0x378.
QList<PortEntry> readPortCatalogue(const QString& root, const UserIdentity& user);
