/*
 * Calls the real library's C entry points in one process. The library keeps its chosen backend and
 * last reason between calls, so the tests depend on running in their declared order. First an open
 * with MMP_PORT=bogus fails. Then that reason is read into a short buffer. Then a switch to the
 * simulated port succeeds and clears the reason. Last, a USB printer device is selected, which
 * closes the port and leaves it unable to open.
 */
#include "port/mmp.h"
#include "port/mmpOptional.h"

#include <QTemporaryFile>
#include <QTest>

#include <array>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// The real library's optional entry points: the reason of the last failed open, in the words of its
// standard-error line, and the choice of another port. The backend is chosen on the first driver call,
// so MMP_PORT is set before any.
class DriverReasonTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("MMP_PORT", "bogus"); }

    void reasonOfFailedOpenIsStandardErrorLine()
    {
        // MMPOpen returns 1 for a failed open and 0 for a successful one.
        const QByteArray printed = standardErrorOf([] { QCOMPARE(MMPOpen(), 1); });
        std::array<char, 300> buffer;
        // The '#' fill shows that the reason arrives NUL-terminated. Without the terminator,
        // QByteArray would run on into the '#' bytes.
        buffer.fill('#');
        const int length = MMPGetLastError(buffer.data(), buffer.size());
        const QByteArray reason(buffer.data());
        QCOMPARE(reason, "MMP_PORT=bogus is not understood; use sim, direct, parportN or /dev/parportN");
        QCOMPARE(length, reason.size());
        QCOMPARE(printed, "libmmp: " + reason + "\n");
    }

    void reasonIsCutToBuffer()
    {
        std::array<char, 8> buffer;
        buffer.fill('#');
        const int length = MMPGetLastError(buffer.data(), buffer.size());
        // Eight bytes hold seven characters and the terminator. The return value is still the
        // reason's full length, and a null buffer of size 0 returns that length too, so a caller
        // can ask for the size first.
        QCOMPARE(QByteArray(buffer.data()), QByteArray("MMP_POR"));
        QVERIFY(length > 8);
        QCOMPARE(MMPGetLastError(nullptr, 0), length);
    }

    void anotherPortOpensAndClearsReason()
    {
        QCOMPARE(MMPSelectPort("sim"), 0);
        QCOMPARE(MMPOpen(), 0);
        std::array<char, 16> buffer;
        buffer.fill('#');
        // After a successful open, the reason is empty: length 0 and a lone terminator.
        QCOMPARE(MMPGetLastError(buffer.data(), buffer.size()), 0);
        QCOMPARE(buffer[0], '\0');
        std::array<char, 256> id{};
        MMPGetID(id.data());
        QVERIFY(std::strstr(id.data(), "simulated"));
    }

    void selectingClosesAndTakesNewSetting()
    {
        MMPOutp(0x378, 0x12);
        // Selecting returns 1 for this device, yet it still closes the open simulated port. The
        // next read answers 0xFF as an unopened port does, and the following open fails with the
        // USB adapter reason.
        QCOMPARE(MMPSelectPort("/dev/usb/lp0"), 1);
        QCOMPARE(MMPInp(0x378), 0xFFu);
        QCOMPARE(MMPOpen(), 1);
        std::array<char, 256> buffer{};
        MMPGetLastError(buffer.data(), buffer.size());
        QVERIFY(std::strstr(buffer.data(), "it cannot switch lines; it is a printer adapter"));
    }

private:
    template <typename Call>
    static QByteArray standardErrorOf(Call call)
    {
        QTemporaryFile capture;
        if (!capture.open())
            qFatal("no temporary file");
        // Flushing before the redirection keeps earlier buffered output out of the capture.
        // Flushing after the call puts the library's line into the file before standard error is
        // restored.
        std::fflush(stderr);
        const int saved = ::dup(STDERR_FILENO);
        ::dup2(capture.handle(), STDERR_FILENO);
        call();
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        capture.seek(0);
        return capture.readAll();
    }
};

QTEST_APPLESS_MAIN(DriverReasonTest)
#include "driver_reason_test.moc"
