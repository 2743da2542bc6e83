/*
 * Tests the direct-I/O parallel port against ioperm, inb and outb defined below with C linkage, so
 * the port's calls land in a recording fake. The calls go to the global io, which init resets
 * before every test. takeJournal hands back and clears what was recorded. The tests check that
 * only 0x378 to 0x37A are reached, and that access is requested once on open and given back once.
 * They also check the message written to standard error when access is refused.
 */
#include "driver/DirectPort.h"
#include "tests/driver/StandardError.h"

#include <QTest>

#include <sys/io.h>  // the fake of port_io_fake/

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// The direct-I/O port against a recording fake of ioperm and the in and out instructions (see
// port_io_fake/sys/io.h): which registers it reaches, when it asks for access and gives it back, and
// what it says when access is refused.
namespace {

struct PortIo {
    std::vector<std::string> journal;
    int permissionError = 0;  // errno of a refused ioperm; 0 grants it
    // Starting contents of data, status and control, in that order. These are the values
    // openReachesTheThreeRegisters expects to read back.
    unsigned char registers[3] = {0xA5, 0x7F, 0x0C};
};

// Global because the C-linkage fakes take no context argument.
PortIo io;

// Uppercase hex with no padding, for example 0x37A gives "0x37A" and 0x5A gives "0x5A". The buffer
// has room for "0x", five digits and the terminator.
std::string hex(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

std::vector<std::string> takeJournal()
{
    // Later checks see only the calls made since the previous take.
    return std::exchange(io.journal, {});
}

}  // namespace

// Only a request to turn access on can fail, by setting errno and returning -1. Giving access back
// always succeeds.
extern "C" int ioperm(unsigned long from, unsigned long count, int turnOn)
{
    io.journal.push_back("ioperm(" + hex(unsigned(from)) + ", " + std::to_string(count) + ", " + std::to_string(turnOn)
                         + ")");
    if (turnOn && io.permissionError != 0) {
        errno = io.permissionError;
        return -1;
    }
    return 0;
}

extern "C" unsigned char inb(unsigned short port)
{
    io.journal.push_back("inb(" + hex(port) + ")");
    // The three registers are indexed from 0x378, so 0x379 reads registers[1], which is 0x7F. Any
    // other port reads 0xFF.
    return port >= 0x378 && port <= 0x37A ? io.registers[port - 0x378] : 0xFF;
}

// The value comes first and the port second, as in sys/io.h. A write outside the three registers
// is recorded but changes nothing.
extern "C" void outb(unsigned char value, unsigned short port)
{
    io.journal.push_back("outb(" + hex(value) + ", " + hex(port) + ")");
    if (port >= 0x378 && port <= 0x37A)
        io.registers[port - 0x378] = value;
}

using Journal = std::vector<std::string>;

class DirectPortTest : public QObject {
    Q_OBJECT

private slots:
    // QTest runs this before every test function, so each test starts with an empty journal,
    // access granted and the original register values.
    void init() { io = PortIo{}; }

    void nothingReachesRegistersBeforeOpen()
    {
        mmp::DirectPort port;
        QCOMPARE(port.read(0x378), 0xFFu);
        port.write(0x378, 0x00);
        port.close();
        // The empty journal shows that an unopened port answers 0xFF itself and calls none of
        // ioperm, inb or outb.
        QCOMPARE(takeJournal(), Journal{});
    }

    void openReachesTheThreeRegisters_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<uint>("read");
        QTest::addColumn<bool>("reached");
        QTest::newRow("data") << 0x378 << 0xA5u << true;
        QTest::newRow("status") << 0x379 << 0x7Fu << true;
        QTest::newRow("control") << 0x37A << 0x0Cu << true;
        // The last three rows lie outside the three registers. The port answers 0xFF without
        // calling inb.
        QTest::newRow("below") << 0x377 << 0xFFu << false;
        QTest::newRow("above") << 0x37B << 0xFFu << false;
        QTest::newRow("other port") << 0x278 << 0xFFu << false;
    }
    void openReachesTheThreeRegisters()
    {
        QFETCH(int, address);
        QFETCH(uint, read);
        QFETCH(bool, reached);
        mmp::DirectPort port;
        QVERIFY(port.open());
        QCOMPARE(takeJournal(), Journal{"ioperm(0x378, 3, 1)"});
        QCOMPARE(port.read(address), read);
        QCOMPARE(takeJournal(), reached ? Journal{"inb(" + hex(unsigned(address)) + ")"} : Journal{});
    }

    void writesDataAndControlOnly()
    {
        mmp::DirectPort port;
        QVERIFY(port.open());
        takeJournal();
        port.write(0x378, 0x5A);
        port.write(0x379, 0x00);
        port.write(0x37A, 0x21);
        port.write(0x37B, 0x00);
        // Writes to status (0x379) and to 0x37B are dropped by the port, so only two outb calls
        // reach the fake.
        QCOMPARE(takeJournal(), (Journal{"outb(0x5A, 0x378)", "outb(0x21, 0x37A)"}));
    }

    void accessIsAskedOnceAndGivenBackOnce()
    {
        {
            mmp::DirectPort port;
            QVERIFY(port.open());
            QVERIFY(port.open());
            port.close();
            port.close();
            QCOMPARE(port.read(0x378), 0xFFu);
            QVERIFY(port.open());
        }
        // The second open and second close do nothing. The read after close reaches no register.
        // The fourth entry comes from the destructor at the end of the block, which gives back the
        // access requested by the last open.
        QCOMPARE(takeJournal(),
                 (Journal{"ioperm(0x378, 3, 1)", "ioperm(0x378, 3, 0)", "ioperm(0x378, 3, 1)", "ioperm(0x378, 3, 0)"}));
    }

    void refusedAccessSaysWhatToDo_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");
        // Only EPERM adds the hint to run as root. Every other errno gets only the ppdev hint, and
        // the strerror text appears in parentheses.
        QTest::newRow("not root") << EPERM
                                  << "libmmp: no direct I/O at 0x378 (Operation not permitted): run as root (it needs "
                                     "CAP_SYS_RAWIO), or use the kernel's port through ppdev (parport0)\n";
        QTest::newRow("other reason") << EINVAL
                                      << "libmmp: no direct I/O at 0x378 (Invalid argument): use the kernel's port "
                                         "through ppdev (parport0)\n";
    }
    void refusedAccessSaysWhatToDo()
    {
        QFETCH(int, error);
        io.permissionError = error;
        mmp::DirectPort port;
        bool opened = true;
        const std::string said = standardErrorOf([&] { opened = port.open(); });
        QVERIFY(!opened);
        QTEST(QString::fromStdString(said), "message");
        QCOMPARE(port.read(0x378), 0xFFu);
        port.write(0x378, 0x00);
        port.close();
        // Access was never granted, so close makes no giving-back call. Read and write stay off
        // the registers, and the journal holds only the refused request.
        QCOMPARE(takeJournal(), Journal{"ioperm(0x378, 3, 1)"});
    }
};

QTEST_APPLESS_MAIN(DirectPortTest)
#include "direct_port_test.moc"
