/*
 * Runs the real port library on its simulated backend and checks its registers, its identification
 * and the simulated inputs through the optional entry points. The slots share one simulated port
 * in the order they are declared. The data written in one slot is what the next slot reads.
 * Loopback, once switched on in the loopback rows, stays on until the last slot turns it off, and
 * the status level switched before it comes back afterwards.
 */
#include "port/SimulatedInputsAbi.h"
#include "port/mmp.h"

#include <QTest>

#include <algorithm>
#include <array>
#include <cstring>

// The optional entry points, linked directly here; the program looks them up at run time.
extern "C" {
int32_t MMPSimGetStatus(void) noexcept;
int32_t MMPSimSetStatus(int32_t status) noexcept;
int32_t MMPSimSetLoopback(int32_t on) noexcept;
}

// The real library on its simulated port. The backend is chosen on the first driver call, so
// MMP_PORT is set before any; the slots run in order and share the one simulated port.
class DriverSimTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("MMP_PORT", "sim"); }

    void closeWithoutOpenIsHarmless()
    {
        // This is the first driver call of the run, so it picks the simulated backend. Closing
        // with nothing open returns 0, and returns 0 again on repeat.
        QCOMPARE(MMPClose(), 0);
        QCOMPARE(MMPClose(), 0);
    }

    void dataWorksBeforeOpen()
    {
        // Before any write the data register reads 0xFF, and a write takes effect without MMPOpen.
        QCOMPARE(MMPInp(0x378), 0xFFu);
        MMPOutp(0x378, 0x5A);
        QCOMPARE(MMPInp(0x378), 0x5Au);
    }

    void opens() { QCOMPARE(MMPOpen(), 0); }

    void registersAfterOpen_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("written");
        QTest::addColumn<uint>("read");
        QTest::newRow("data all on") << 0x378 << 0x00 << 0x00u;
        QTest::newRow("data pattern") << 0x378 << 0xA5 << 0xA5u;
        QTest::newRow("data all off") << 0x378 << 0xFF << 0xFFu;
        // Writes to the status register are dropped and it keeps its idle 0x7F. An address outside
        // the three registers reads 0xFF.
        QTest::newRow("status ignores writes") << 0x379 << 0x00 << 0x7Fu;
        QTest::newRow("control reads back") << 0x37A << 0x01 << 0x01u;
        QTest::newRow("other address") << 0x278 << 0x00 << 0xFFu;
    }
    void registersAfterOpen()
    {
        QFETCH(int, port);
        QFETCH(int, written);
        QFETCH(uint, read);
        // MMPOutp returns 0 for every address, even those whose writes are dropped.
        QCOMPARE(MMPOutp(port, written), 0);
        QCOMPARE(MMPInp(port), read);
    }

    void idNamesSimulatedPortWithinBuffer()
    {
        std::array<char, 300> buffer;
        buffer.fill('#');
        MMPGetID(buffer.data());
        // The buffer is 44 bytes longer than 256 and filled with '#'. The ID must end with a NUL
        // within the first 256 bytes and leave every byte after them untouched.
        const auto nul = std::find(buffer.begin(), buffer.begin() + 256, '\0');
        QVERIFY(nul != buffer.begin() + 256);
        QVERIFY(std::all_of(buffer.begin() + 256, buffer.end(), [](char c) { return c == '#'; }));
        QVERIFY(std::strstr(buffer.data(), "simulated"));
    }

    void closeTwiceKeepsRegisters()
    {
        MMPOutp(0x378, 0x3C);
        QCOMPARE(MMPClose(), 0);
        QCOMPARE(MMPClose(), 0);
        // Closing keeps the registers: the 0x3C written before it and the status's idle 0x7F still
        // read back.
        QCOMPARE(MMPInp(0x378), 0x3Cu);
        QCOMPARE(MMPInp(0x379), 0x7Fu);
    }

    // Only the five input bits follow; the three unused ones keep reading 1.
    void switchedInputsAreRead_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<uint>("read");
        QTest::newRow("Error low") << 0x77 << 0x77u;
        QTest::newRow("Busy line low, bit 7 set") << 0xFF << 0xFFu;
        // Switching 0x80 reads 0x87: bit 7 follows the switched level, and bits 0..2 stay 1.
        QTest::newRow("all inputs low, unused bits kept") << 0x80 << 0x87u;
        QTest::newRow("back to idle") << 0x7F << 0x7Fu;
    }
    void switchedInputsAreRead()
    {
        QFETCH(int, status);
        QFETCH(uint, read);
        QCOMPARE(MMPSimSetStatus(status), 0);
        QCOMPARE(MMPInp(0x379), read);
        // The optional getter reports the same byte as reading the status register.
        QCOMPARE(MMPSimGetStatus(), static_cast<int32_t>(read));
    }

    // D0..D3 to Error, Select, Paper-out, Ack; D4 to Busy, whose bit the hardware inverts.
    void loopbackWiresInputsToDataLines_data()
    {
        QTest::addColumn<int>("data");
        QTest::addColumn<uint>("status");
        QTest::newRow("all off") << 0xFF << 0x7Fu;
        QTest::newRow("all on") << 0x00 << 0x87u;
        // A low data bit is a line on. 0xFE turns D0 on, and the idle 0x7F loses bit 3 to give
        // 0x77.
        QTest::newRow("D0 on") << 0xFE << 0x77u;
        QTest::newRow("D3 on") << 0xF7 << 0x3Fu;
        QTest::newRow("D4 on") << 0xEF << 0xFFu;
        QTest::newRow("D5..D7 are not wired") << 0x1F << 0x7Fu;
    }
    void loopbackWiresInputsToDataLines()
    {
        QFETCH(int, data);
        QFETCH(uint, status);
        // Loopback is switched on for every row and left on when the slot ends.
        QCOMPARE(MMPSimSetLoopback(1), 0);
        MMPOutp(0x378, data);
        QCOMPARE(MMPInp(0x379), status);
        // loopbackStatus must give the same byte as the library for each row.
        QCOMPARE(loopbackStatus(static_cast<std::uint8_t>(data)), status);
    }

    void loopbackRefusesSwitchingAndGivesBackTheLevelsSet()
    {
        QCOMPARE(MMPSimSetLoopback(0), 0);
        // Switched with loopback off, 0x6F is the level that comes back later.
        QCOMPARE(MMPSimSetStatus(0x6F), 0);
        QCOMPARE(MMPSimSetLoopback(1), 0);
        MMPOutp(0x378, 0x00);
        // With loopback on, switching is refused with 1, and the status keeps following data 0x00
        // as 0x87.
        QCOMPARE(MMPSimSetStatus(0x7F), 1);
        QCOMPARE(MMPInp(0x379), 0x87u);
        QCOMPARE(MMPSimSetLoopback(0), 0);
        // Turning loopback off brings back the 0x6F switched before it.
        QCOMPARE(MMPInp(0x379), 0x6Fu);
    }
};

QTEST_APPLESS_MAIN(DriverSimTest)
#include "driver_sim_test.moc"
