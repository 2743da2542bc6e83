/*
 * Tests the functions that explain why a parallel port will not open: who holds it, why the kernel
 * lists no such port, why its device will not open and why direct I/O is refused. Each test builds
 * the files it needs in a fresh temporary tree with make. root_ points the functions at that tree
 * instead of the real /dev, /proc and /sys. Every reason is compared word for word. The last test
 * checks that Ieee1284Port::open records a new reason on each failed try.
 */
#include "driver/Ieee1284Port.h"
#include "driver/OpenFailure.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Every reason why a port will not open, tried on a private tree of /dev, /proc and /sys that the
// tests make: a port the kernel lists, the devices registered on it, the processes with its device
// open, a USB printer adapter, the lockdown state.
class DriverOpenFailureTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // emplace deletes the previous test's directory before making a new one, so files from one
        // data row never reach the next.
        tree_.emplace();
        QVERIFY(tree_->isValid());
        root_ = mmp::SystemRoot(fs::path(tree_->path().toStdString()));
    }

    void holderOfPort_data()
    {
        // An entry with " -> " becomes a symlink, one with " = " a file holding that text, and
        // anything else a folder.
        QTest::addColumn<QStringList>("files");  // path, or "path -> link target", or "path = text"
        QTest::addColumn<QString>("reason");
        const QString listed = "proc/sys/dev/parport/parport0/devices/";
        // devices/active names the current holder. "none" with no registered device means nobody
        // holds the port, which yields an empty reason.
        QTest::newRow("nobody") << QStringList{listed + "active = none"} << "";
        // The process whose descriptor links to /dev/parport0 is named with its comm. Process 4300
        // holds parport1 and is left out.
        QTest::newRow("another program, named")
            << QStringList{listed + "active = ppdev0",     listed + "ppdev0/timeslice = 200",
                           "proc/4242/comm = quillet2005", "proc/4242/fd/7 -> /dev/parport0",
                           "proc/4300/comm = cat",         "proc/4300/fd/1 -> /dev/parport1"}
            << "parport0 is held by another program, quillet2005 (process 4242): close it and try again";
        // A ppdev device is registered but no process shows a descriptor on the port, so the
        // reason names no program.
        QTest::newRow("another program of another user")
            << QStringList{listed + "ppdev0/timeslice = 200", "proc/4242/comm = quillet2005"}
            << "parport0 is held by another program: close it and try again";
        // The process's own pid is passed to whoHoldsPort and skipped, even though it holds a
        // descriptor on the port.
        QTest::newRow("our own descriptor is not another program") << QStringList{
            listed + "ppdev0/timeslice = 200", "proc/self-pid/comm = quillet2005",
            "proc/self-pid/fd/3 -> /dev/parport0"} << "parport0 is held by another program: close it and try again";
        // Two holders are joined with "and" in pid order, 17 before 18.
        QTest::newRow("two programs")
            << QStringList{listed + "ppdev0/timeslice = 200", "proc/17/comm = a", "proc/17/fd/3 -> /dev/parport0",
                           "proc/18/comm = b", "proc/18/fd/4 -> /dev/parport0"}
            << "parport0 is held by another program, a (process 17) and b (process 18): close it and try again";
        QTest::newRow("printer driver")
            << QStringList{listed + "active = lp", listed + "lp/timeslice = 200"}
            << "parport0 is held by the printer driver lp: unload it (sudo rmmod lp) and try again";
        // When a ppdev device is registered beside lp, the reason blames the program and gives no
        // rmmod hint.
        QTest::newRow("program before printer driver")
            << QStringList{listed + "lp/timeslice = 200", listed + "ppdev0/timeslice = 200"}
            << "parport0 is held by another program: close it and try again";
        // The drivers are listed as lp then plip, although plip is made first, and the rmmod hint
        // names both.
        QTest::newRow("other kernel drivers")
            << QStringList{listed + "plip/timeslice = 200", listed + "lp/timeslice = 200"}
            << "parport0 is held by the kernel drivers lp and plip: unload them (sudo rmmod lp plip) and try again";
    }
    void holderOfPort()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, reason);
        make(files);
        // The third argument, the test's own pid, lets whoHoldsPort skip this process's
        // descriptors, as the self-pid row checks.
        QCOMPARE(QString::fromStdString(mmp::whoHoldsPort(root_, 0, ::getpid())), reason);
    }

    void portTheKernelDoesNotList_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("reason");
        // An empty tree means no parport directory at all, so the reason asks for the port driver.
        QTest::newRow("no port driver")
            << QStringList{} << 0
            << "the kernel lists no parallel port parport0 (/proc/sys/dev/parport): load its driver "
               "(sudo modprobe parport_pc) and try again, or use the simulated port";
        // When port 1 is asked for but only 0 and 2 are listed, the listed ports are named in
        // ascending order. /dev/usb/lp0 does not change the reason while real ports exist.
        QTest::newRow("other ports")
            << QStringList{"proc/sys/dev/parport/parport2/irq = 7", "proc/sys/dev/parport/parport0/irq = 7",
                           "dev/usb/lp0 = "}
            << 1
            << "the kernel lists no parallel port parport1, only parport0 and parport2: choose one of those "
               "(Port > Choose Port...)";
        // With no port listed, the USB printer device lp1 is named and hiddev0 is ignored.
        QTest::newRow("USB printer adapter only")
            << QStringList{"dev/usb/lp1 = ", "dev/usb/hiddev0 = "} << 0
            << "the kernel lists no parallel port parport0; /dev/usb/lp1 is a USB printer adapter: it cannot "
               "switch lines; it is a printer adapter, not a parallel port (use a parallel port card, or the "
               "simulated port)";
    }
    void portTheKernelDoesNotList()
    {
        QFETCH(QStringList, files);
        QFETCH(int, number);
        QFETCH(QString, reason);
        make(files);
        QVERIFY(!mmp::kernelListsPort(root_, number));
        QCOMPARE(QString::fromStdString(mmp::whyNoSuchPort(root_, number)), reason);
    }

    void deviceThatWillNotOpen_data()
    {
        QTest::addColumn<bool>("deviceExists");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        // The name of the test process's effective group. The device file that make creates
        // carries this group, and the EACCES row expects it in the hint.
        const QString ownGroup = QString::fromLocal8Bit(::getgrgid(::getegid())->gr_name);
        QTest::newRow("ppdev not loaded") << false << ENOENT
                                          << "no /dev/parport0: the ppdev module is not loaded: load it "
                                             "(sudo modprobe ppdev) and try again";
        // With the device present, the hint names the device's own group. Without it, as in the
        // EPERM row, the hint falls back to group lp.
        QTest::newRow("no permission, the device's group")
            << true << EACCES
            << "no permission to use /dev/parport0: join group " + ownGroup + " (sudo adduser $USER " + ownGroup
                   + "), then log out and in again";
        QTest::newRow("no permission, device unreadable") << false << EPERM
                                                          << "no permission to use /dev/parport0: join group lp "
                                                             "(sudo adduser $USER lp), then log out and in again";
        // Any other errno gives only its strerror text.
        QTest::newRow("anything else") << true << EIO << "cannot open /dev/parport0: Input/output error";
    }
    void deviceThatWillNotOpen()
    {
        QFETCH(bool, deviceExists);
        QFETCH(int, error);
        QFETCH(QString, reason);
        if (deviceExists)
            make({"dev/parport0 = "});
        QCOMPARE(QString::fromStdString(mmp::whyDeviceUnusable(root_, 0, error)), reason);
    }

    void directIoRefused_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        // The bracketed word in the lockdown file is the active mode.
        const QString lockdown = "sys/kernel/security/lockdown = ";
        // Under integrity lockdown the reason drops the errno text and the root hint, since root
        // cannot use direct I/O there either.
        QTest::newRow("Secure Boot lockdown")
            << QStringList{lockdown + "none [integrity] confidentiality"} << EPERM
            << "no direct I/O at 0x378: the kernel is locked down (integrity, as Secure Boot sets it), which "
               "forbids it even to root; use the kernel's port through ppdev (parport0)";
        QTest::newRow("not root") << QStringList{lockdown + "[none] integrity confidentiality"} << EPERM
                                  << "no direct I/O at 0x378 (Operation not permitted): run as root (it needs "
                                     "CAP_SYS_RAWIO), or use the kernel's port through ppdev (parport0)";
        // A missing lockdown file reads like mode none.
        QTest::newRow("no lockdown module, not root")
            << QStringList{} << EPERM
            << "no direct I/O at 0x378 (Operation not permitted): run as root (it needs CAP_SYS_RAWIO), or use "
               "the kernel's port through ppdev (parport0)";
        // These reasons have no "libmmp: " prefix and no newline, unlike the standard-error line
        // checked in direct_port_test.
        QTest::newRow("other error") << QStringList{} << EINVAL
                                     << "no direct I/O at 0x378 (Invalid argument): use the kernel's port through "
                                        "ppdev (parport0)";
    }
    void directIoRefused()
    {
        QFETCH(QStringList, files);
        QFETCH(int, error);
        QFETCH(QString, reason);
        make(files);
        QCOMPARE(QString::fromStdString(mmp::whyNoDirectIo(root_, error)), reason);
    }

    // The port's open looks at the system again on every try, so loading a module in between helps,
    // and what it says is kept for MMPGetLastError.
    void openSaysWhyAndLooksAgainOnEveryTry()
    {
        // The tree is empty, so the first failure is the missing port driver. Once the irq file
        // lists parport0 but /dev/parport0 is still absent, the reason changes to the ppdev
        // module.
        mmp::Ieee1284Port port(0, root_);
        QVERIFY(!port.open());
        QVERIFY(QString::fromStdString(mmp::lastOpenFailure()).contains("sudo modprobe parport_pc"));
        make({"proc/sys/dev/parport/parport0/irq = 7"});
        QVERIFY(!port.open());
        QVERIFY(QString::fromStdString(mmp::lastOpenFailure()).contains("sudo modprobe ppdev"));
        // Clearing the reason leaves an empty string rather than keeping the last failure.
        mmp::forgetOpenFailure();
        QCOMPARE(mmp::lastOpenFailure(), std::string());
    }

private:
    // Makes the files, links and folders that entries name under the tree; "self-pid" stands for this
    // process's id.
    void make(const QStringList& entries)
    {
        // The entry is a copy, so replacing self-pid does not change the list.
        for (QString entry : entries) {
            entry.replace("self-pid", QString::number(::getpid()));
            const auto link = entry.indexOf(" -> ");
            const auto text = entry.indexOf(" = ");
            // The path ends at " -> " if present, else at " = ", else at the end of the entry.
            // "proc/4242/fd/7 -> /dev/parport0" gives the path "proc/4242/fd/7" and the target
            // that starts four characters after the arrow.
            const QString relative = entry.left(link >= 0 ? link : text >= 0 ? text : entry.size());
            const fs::path path = fs::path(tree_->path().toStdString()) / relative.toStdString();
            // Parents are made first because neither create_symlink nor ofstream makes missing
            // folders.
            fs::create_directories(path.parent_path());
            // A " = " entry gets its text plus a newline, so "dev/parport0 = " makes a file
            // holding only a newline.
            if (link >= 0)
                fs::create_symlink(entry.mid(link + 4).toStdString(), path);
            else if (text >= 0)
                std::ofstream(path) << entry.mid(text + 3).toStdString() << '\n';
            else
                fs::create_directories(path);
        }
    }

    // Optional so that init can replace the tree with a fresh one for each test.
    std::optional<QTemporaryDir> tree_;
    mmp::SystemRoot root_;
};

QTEST_APPLESS_MAIN(DriverOpenFailureTest)
#include "driver_open_failure_test.moc"
