/*
 * Tests mmp::Ieee1284Port against a fake libieee1284 whose C functions, defined here, log each
 * claiming call to the global Library's journal and answer from its fields. A temporary tree
 * stands in for the system root, holding the kernel's parport0 and parport99 entries and their
 * device files, and root() hands it to each port. init gives every test function and data row a
 * fresh Library. Each check compares the journal taken so far, so the order of the acquire and
 * release calls is part of what is tested.
 */
#include "driver/Ieee1284Port.h"
#include "tests/driver/StandardError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// The ppdev port against a recording fake of libieee1284, linked in the library's place: what it claims
// and gives back on every path, the register bytes both ways, and what it says when the port does not open.
// The fake's status and control values are in the library's line logic, as libieee1284 hands them over.
namespace {

struct Library {
    std::vector<std::string> journal;
    // These are the names that ieee1284_find_ports lists, one parport per name.
    std::vector<std::string> listed{"parport0", "parport99"};
    // These are the results of the four calls that can fail. Any value other than E1284_OK also
    // sets errno to systemError.
    int findResult = E1284_OK;
    int openResult = E1284_OK;
    int claimResult = E1284_OK;
    int directionResult = E1284_OK;
    int systemError = 0;  // errno after a failing call
    int data = 0xA5;
    int status = 0xFF;   // nothing connected: the register reads 0x7F
    int control = 0x27;  // the register's 0x0C, and bit 5, which reading the control register drops
    // When set, every register read returns E1284_NOTAVAIL instead of a value.
    bool readsFail = false;
    // find_ports fills these: each parport's name points into listed's strings, and portPointers
    // holds their addresses, which the list handed to the port points at.
    std::vector<parport> ports;
    std::vector<parport*> portPointers;
};

// The one fake library is shared by the extern "C" functions and the tests, and init replaces it
// before each test.
Library library;

std::string hex(int value)
{
    char text[8];
    // The value is written with at least two hex digits, as in the journal entries; for example,
    // 10 gives "0x0A".
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

std::string nameOf(const parport* port)
{
    return port->name;
}

// errno is set only when the call fails, so the port's message can add the system's text. With
// EBUSY it reads "Device or resource busy".
int failing(int result)
{
    if (result != E1284_OK)
        errno = library.systemError;
    return result;
}

std::vector<std::string> takeJournal()
{
    // Hands back the journal so far and leaves it empty, so each comparison sees only the calls
    // made since the last one.
    return std::exchange(library.journal, {});
}

}  // namespace

extern "C" {

int ieee1284_find_ports(parport_list* list, int)
{
    library.journal.push_back("find_ports");
    // A failed listing leaves only "find_ports" in the journal and no list to free.
    if (library.findResult != E1284_OK)
        return failing(library.findResult);
    // The list is rebuilt on every call, so a port opened again gets fresh entries.
    library.ports.assign(library.listed.size(), parport{});
    library.portPointers.clear();
    for (std::size_t i = 0; i < library.listed.size(); ++i) {
        library.ports[i].name = library.listed[i].c_str();
        library.portPointers.push_back(&library.ports[i]);
    }
    list->portc = int(library.portPointers.size());
    list->portv = library.portPointers.data();
    return E1284_OK;
}

void ieee1284_free_ports(parport_list* list)
{
    library.journal.push_back("free_ports");
    list->portc = 0;
    list->portv = nullptr;
}

int ieee1284_open(parport* port, int flags, int* capabilities)
{
    // The journal shows " exclusive" only when F1284_EXCL is among the flags.
    library.journal.push_back("open " + nameOf(port) + (flags & F1284_EXCL ? " exclusive" : ""));
    *capabilities = 0;
    return failing(library.openResult);
}

int ieee1284_close(parport* port)
{
    library.journal.push_back("close " + nameOf(port));
    return E1284_OK;
}

int ieee1284_claim(parport* port)
{
    library.journal.push_back("claim " + nameOf(port));
    return failing(library.claimResult);
}

void ieee1284_release(parport* port)
{
    library.journal.push_back("release " + nameOf(port));
}

int ieee1284_data_dir(parport*, int reverse)
{
    // Records the direction asked for. An open that sets the data lines to output logs "data_dir
    // 0".
    library.journal.push_back("data_dir " + std::to_string(reverse));
    return failing(library.directionResult);
}

int ieee1284_read_data(parport*)
{
    // Returning the error code in place of a value lets the tests check that a failed read reaches
    // the caller as 0xFF.
    return library.readsFail ? E1284_NOTAVAIL : library.data;
}
int ieee1284_read_status(parport*)
{
    return library.readsFail ? E1284_NOTAVAIL : library.status;
}
int ieee1284_read_control(parport*)
{
    return library.readsFail ? E1284_NOTAVAIL : library.control;
}

void ieee1284_write_data(parport*, unsigned char value)
{
    library.journal.push_back("write_data " + hex(value));
}

void ieee1284_write_control(parport*, unsigned char value)
{
    library.journal.push_back("write_control " + hex(value));
}

}  // extern "C"

using Journal = std::vector<std::string>;
// Lets a whole Library and a Journal serve as columns of the data-driven tests.
Q_DECLARE_METATYPE(Library)
Q_DECLARE_METATYPE(Journal)

class Ieee1284PortTest : public QObject {
    Q_OBJECT

private slots:
    // The kernel lists parport0 and parport99 and their device files open: the driver then asks the library.
    void initTestCase()
    {
        QVERIFY(tree_.isValid());
        for (const char* name : {"parport0", "parport99"}) {
            // Each name gets a directory under proc/sys/dev/parport and an empty file under dev,
            // so both ports count as listed by the kernel and openable.
            QVERIFY(QDir(tree_.path()).mkpath(QStringLiteral("proc/sys/dev/parport/") + name));
            QVERIFY(QDir(tree_.path()).mkpath(QStringLiteral("dev")));
            QFile device(tree_.filePath(QStringLiteral("dev/") + name));
            QVERIFY(device.open(QIODevice::WriteOnly));
        }
    }

    // Runs before each test function and before each of its data rows.
    void init() { library = Library{}; }

    void openClaimsForOutputAndCloseGivesBack()
    {
        {
            mmp::Ieee1284Port port(99, root());
            QVERIFY(port.open());
            // Open lists the ports, opens parport99 exclusively, claims it and sets its data lines
            // to output, in that order.
            QCOMPARE(takeJournal(),
                     (Journal{"find_ports", "open parport99 exclusive", "claim parport99", "data_dir 0"}));
            QVERIFY(port.open());
            // Opening a port that is already open makes no library call.
            QCOMPARE(takeJournal(), Journal{});
            QCOMPARE(port.description(), "libieee1284, /dev/parport99");
            port.close();
            // Close gives back in the reverse order: release, then close, then free the list.
            QCOMPARE(takeJournal(), (Journal{"release parport99", "close parport99", "free_ports"}));
            port.close();
            QVERIFY(port.open());
            takeJournal();
        }
        // Destroyed while open.
        QCOMPARE(takeJournal(), (Journal{"release parport99", "close parport99", "free_ports"}));
    }

    void registersAsTheHardwareHoldsThem_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<uint>("read");
        QTest::newRow("data") << 0x378 << 0xA5u;
        QTest::newRow("status, busy bit inverted") << 0x379 << 0x7Fu;
        // The fake's 0x27 reads 0x0C. Inverting bits 0, 1 and 3 gives 0x2C, and only the four line
        // bits are kept.
        QTest::newRow("control, three bits inverted, line bits only") << 0x37A << 0x0Cu;
        QTest::newRow("other address") << 0x37B << 0xFFu;
    }
    void registersAsTheHardwareHoldsThem()
    {
        QFETCH(int, address);
        mmp::Ieee1284Port port(0, root());
        // Before open, and again below when reads fail, every register reads 0xFF.
        QCOMPARE(port.read(address), 0xFFu);
        QVERIFY(port.open());
        QTEST(port.read(address), "read");
        library.readsFail = true;
        QCOMPARE(port.read(address), 0xFFu);
    }

    void writesReachDataAndControlLines()
    {
        mmp::Ieee1284Port port(0, root());
        port.write(0x378, 0x00);
        QVERIFY(port.open());
        takeJournal();
        port.write(0x378, 0x5A);
        port.write(0x379, 0x00);
        port.write(0x37A, 0xF1);  // bits 4..7 do not reach the library; 0, 1 and 3 are inverted for it
        port.write(0x37B, 0x00);
        // Only data and control writes reach the library. 0xF1 keeps its low bits 0x1, which
        // inverting bits 0, 1 and 3 turns into 0x0A. The status write and the 0x37B write make no
        // call.
        QCOMPARE(takeJournal(), (Journal{"write_data 0x5A", "write_control 0x0A"}));
    }

    // Every failing path gives back what it took, leaves the port closed and says why on one line.
    void failedOpenGivesBackWhatItTook_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<Library>("setup");
        QTest::addColumn<Journal>("calls");
        QTest::addColumn<QString>("message");
        Library listingFails;
        listingFails.findResult = E1284_NOMEM;
        QTest::newRow("listing fails") << 0 << listingFails << Journal{"find_ports"}
                                       << "libmmp: cannot list the parallel ports: out of memory (E1284_NOMEM)\n";
        // Port 3 is not in the tree, so the port refuses it from the kernel's list alone, before
        // any library call, and names the ports that are there.
        QTest::newRow("port not listed by the kernel")
            << 3 << Library{} << Journal{}
            << "libmmp: the kernel lists no parallel port parport3, only parport0 and parport99: choose one of those "
               "(Port > Choose Port...)\n";
        Library openFails;
        openFails.openResult = E1284_NOMEM;
        QTest::newRow("open fails") << 99 << openFails
                                    << Journal{"find_ports", "open parport99 exclusive", "free_ports"}
                                    << "libmmp: cannot open /dev/parport99: out of memory (E1284_NOMEM)\n";
        Library noDevice;
        noDevice.openResult = E1284_INIT;
        QTest::newRow("port not initialised")
            << 99 << noDevice << Journal{"find_ports", "open parport99 exclusive", "free_ports"}
            << "libmmp: cannot open /dev/parport99: port could not be initialised "
               "(E1284_INIT)\n";
        Library claimFails;
        claimFails.claimResult = E1284_SYS;
        claimFails.systemError = EBUSY;
        // A claim failure closes the port without a release. A failure after the claim, as in the
        // next row, releases first.
        QTest::newRow("claim fails")
            << 99 << claimFails
            << Journal{"find_ports", "open parport99 exclusive", "claim parport99", "close parport99", "free_ports"}
            << "libmmp: cannot open /dev/parport99: system error (E1284_SYS): Device or resource busy\n";
        Library noOutput;
        noOutput.directionResult = E1284_SYS;
        noOutput.systemError = EIO;
        QTest::newRow("data lines stay reversed")
            << 99 << noOutput
            << Journal{"find_ports",        "open parport99 exclusive", "claim parport99", "data_dir 0",
                       "release parport99", "close parport99",          "free_ports"}
            << "libmmp: cannot set /dev/parport99 to output: system error (E1284_SYS): Input/output error\n";
    }
    void failedOpenGivesBackWhatItTook()
    {
        QFETCH(int, number);
        QFETCH(Library, setup);
        // Replaces the Library that init just reset with this row's setup.
        library = setup;
        mmp::Ieee1284Port port(number, root());
        // Starts true, so an open that returned without setting it fails the check.
        bool opened = true;
        const std::string said = standardErrorOf([&] { opened = port.open(); });
        QVERIFY(!opened);
        QTEST(QString::fromStdString(said), "message");
        QTEST(takeJournal(), "calls");
        // After a failed open the port is closed: reads give 0xFF, and write and close make no
        // library call.
        QCOMPARE(port.read(0x378), 0xFFu);
        port.write(0x378, 0x00);
        port.close();
        QCOMPARE(takeJournal(), Journal{});
    }

private:
    // Hands the temporary tree to each port as its system root.
    mmp::SystemRoot root() const { return mmp::SystemRoot(tree_.path().toStdString()); }

    QTemporaryDir tree_;
};

QTEST_APPLESS_MAIN(Ieee1284PortTest)
#include "ieee1284_port_test.moc"
