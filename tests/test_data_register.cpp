/*
 * Checks how Port switches one data line and turns all lines off, against a fake that records each
 * call in a journal. A line switch must read the register, change only the one bit, write the low
 * byte back, and ignore the PortData record it holds; the record then takes the written byte.
 * UnrecordedAllOff writes and reads back through the fake, logs both calls to a LogSink, and
 * leaves the record as it was. init resets the fake before every test and every data row, so
 * queued reads and journal entries do not carry over.
 */
#include "log/LogSink.h"
#include "port/Port.h"
#include "tests/fake/FakeMmp.h"

#include <QStringList>
#include <QTest>

namespace {

// Keeps each line handed to it, so a test can compare what was logged.
struct LineRecorder : LogSink {
    QStringList lines;
    void AppendLogLine(const QString& line) override { lines << line; }
};

// Turns a list of C strings into the vector form the fake's journal is compared with.
std::vector<std::string> calls(std::initializer_list<const char*> texts)
{
    return {texts.begin(), texts.end()};
}

}  // namespace

class DataRegisterTest : public QObject {
    Q_OBJECT
private slots:
    void init() { fakemmp::reset(); }

    void lineSwitchRereadsTheRegister_data();
    void lineSwitchRereadsTheRegister();
    void unrecordedAllOffKeepsTheRecord();

private:
    // A single Port serves every test; each test sets its record before use.
    Port port_;
};

// A line is switched on by clearing its bit and off by setting it. For example, "off keeps the
// other line" reads 0xF6, sets bit 3 to give 0xFE, and keeps bit 0 clear. In "off, upper read bits
// dropped", 0xAB00 with bit 5 set is 0xAB20, of which only the low byte, 0x20, is written.
void DataRegisterTest::lineSwitchRereadsTheRegister_data()
{
    QTest::addColumn<quint32>("registerRead");
    QTest::addColumn<quint8>("recordBefore");
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("written");

    // The record is never consulted: each row holds a PortData that disagrees with the register.
    QTest::newRow("on after initialisation") << 0xFFu << quint8(0x00) << true << 0 << "0xFF"
                                             << "0xFE";
    QTest::newRow("on when already on") << 0xFEu << quint8(0xFF) << true << 0 << "0xFE"
                                        << "0xFE";
    QTest::newRow("off keeps the other line") << 0xF6u << quint8(0xFF) << false << 3 << "0xF6"
                                              << "0xFE";
    QTest::newRow("off when already off") << 0xFFu << quint8(0x00) << false << 7 << "0xFF"
                                          << "0xFF";
    QTest::newRow("on, top line") << 0xFFu << quint8(0x7F) << true << 7 << "0xFF"
                                  << "0x7F";
    QTest::newRow("upper read bits dropped") << 0x1FFu << quint8(0x00) << true << 0 << "0x1FF"
                                             << "0xFE";
    QTest::newRow("off, upper read bits dropped") << 0xAB00u << quint8(0xFF) << false << 5 << "0xAB00"
                                                  << "0x20";
}

// The journal must hold exactly one read followed by one write. The read shows the whole queued
// value, such as 0x1FF, while the write shows the byte written. The record must then equal that
// written byte, parsed from its hex text.
void DataRegisterTest::lineSwitchRereadsTheRegister()
{
    QFETCH(quint32, registerRead);
    QFETCH(quint8, recordBefore);
    QFETCH(bool, on);
    QFETCH(int, line);
    QFETCH(QString, read);
    QFETCH(QString, written);

    port_.setPortData(recordBefore);
    fakemmp::queueRead(registerRead);
    on ? port_.LineOn(line) : port_.LineOff(line);

    const std::string readCall = "MMPInp(0x378) = " + read.toStdString();
    const std::string writeCall = "MMPOutp(0x378, " + written.toStdString() + ") = 0";
    QCOMPARE(fakemmp::takeJournal(), calls({readCall.c_str(), writeCall.c_str()}));
    QCOMPARE(port_.portData(), quint8(written.toUInt(nullptr, 16)));
}

// The record 0x5A differs from the 0xFF that is written. The fake's register is 0x00 and its upper
// read bits are 0x100, so the read-back after the write reports 0x1FF. The log uses its own
// spelling of the two calls, and the record must still be 0x5A afterwards.
void DataRegisterTest::unrecordedAllOffKeepsTheRecord()
{
    port_.setPortData(0x5A);
    fakemmp::setDataRegister(0x00);
    fakemmp::setUpperReadBits(0x100);
    LineRecorder log;

    port_.UnrecordedAllOff(log);

    QCOMPARE(fakemmp::takeJournal(), calls({"MMPOutp(0x378, 0xFF) = 0", "MMPInp(0x378) = 0x1FF"}));
    QCOMPARE(log.lines, QStringList({"  outp(0x378, 0xff)", "  inp(0x378) = 0x1FF"}));
    QCOMPARE(port_.portData(), quint8(0x5A));
}

QTEST_GUILESS_MAIN(DataRegisterTest)
#include "test_data_register.moc"
