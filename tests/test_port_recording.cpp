/*
 * Tests how port accesses are recorded. PortRecording keeps register changes in a ring,
 * valueChangeDump writes them as a value change dump of the seventeen pins, Port tells each joined
 * listener of every access, and SimulatedInputs drives the status inputs through three optional
 * driver functions. Accesses are given as microsecond offsets from Origin and fed through
 * portAccessed, as a Port would feed them. Dumps are checked against exact text and by letting
 * sigrok-cli parse them, comparing its waves with waves worked out straight from the access table.
 */
#include "port/Port.h"
#include "port/PortRecording.h"
#include "port/SimulatedInputs.h"
#include "port/ValueChangeDump.h"
#include "tests/RecordingLog.h"
#include "tests/fake/FakeMmp.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <map>

namespace {

using Clock = std::chrono::steady_clock;
using Kind = PortAccess::Kind;

// One access of a table, its time in microseconds after the recording's origin.
struct Access {
    // Offset from Origin, in microseconds.
    std::int64_t micros;
    std::int32_t address;
    std::uint32_t value;
    Kind kind = Kind::Write;
};

// Dump times count from the first recorded change, not from Origin: in a row below, accesses at
// 100 and 150 appear as #0 and #50.
const Clock::time_point Origin{std::chrono::seconds(1000)};

// Converts a table row to the PortAccess a Port would announce.
PortAccess at(const Access& access)
{
    return {access.address, access.value, access.kind, Origin + std::chrono::microseconds(access.micros)};
}

// Feeds the rows in table order, the order the recording expects their times to rise in.
void record(PortRecording& recording, const std::vector<Access>& accesses)
{
    for (const Access& access : accesses)
        recording.portAccessed(at(access));
}

// The dump's fixed head: the seventeen wires, A..Q, in the order of PortPins.
const QByteArray Header =
    "$version Quillet 2005 $end\n"
    "$timescale 1 us $end\n"
    "$scope module parallel_port $end\n"
    "$var wire 1 A pin2_D0 $end\n"
    "$var wire 1 B pin3_D1 $end\n"
    "$var wire 1 C pin4_D2 $end\n"
    "$var wire 1 D pin5_D3 $end\n"
    "$var wire 1 E pin6_D4 $end\n"
    "$var wire 1 F pin7_D5 $end\n"
    "$var wire 1 G pin8_D6 $end\n"
    "$var wire 1 H pin9_D7 $end\n"
    "$var wire 1 I pin15_Error $end\n"
    "$var wire 1 J pin13_Select $end\n"
    "$var wire 1 K pin12_PaperOut $end\n"
    "$var wire 1 L pin10_Ack $end\n"
    "$var wire 1 M pin11_Busy $end\n"
    "$var wire 1 N pin1_Strobe $end\n"
    "$var wire 1 O pin14_AutoFeed $end\n"
    "$var wire 1 P pin16_Init $end\n"
    "$var wire 1 Q pin17_SelectIn $end\n"
    "$upscope $end\n"
    "$enddefinitions $end\n";

// Each wire takes three bytes, so left(24) keeps the data wires A to H, mid(24) drops them, and
// mid(39) drops the thirteen wires A to M.
const QByteArray AllUnknown = "xA\nxB\nxC\nxD\nxE\nxF\nxG\nxH\nxI\nxJ\nxK\nxL\nxM\nxN\nxO\nxP\nxQ\n";

// sigrok-cli's own dump of a file: per wire name, its levels as (time, level), the first at time 0.
using Waves = std::map<QByteArray, std::vector<std::pair<std::int64_t, char>>>;

// sigrok-cli reads the dump and writes its own. Its $var lines map an identifier, word 3, to a
// name, word 4; a line starting with # gives a time, and each later word on that line is a level
// followed by an identifier. For example, "#50 1A 0B" adds (50, '1') to A's name and (50, '0') to
// B's. Any write or process failure fills error and returns no waves.
Waves readBack(const QByteArray& dump, QString& error)
{
    QTemporaryDir folder;
    const QString input = folder.filePath(QStringLiteral("trace.vcd"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(dump) != dump.size()) {
        error = QStringLiteral("cannot write %1").arg(input);
        return {};
    }
    file.close();
    QProcess sigrok;
    sigrok.start(QStringLiteral("sigrok-cli"), {"-I", "vcd", "-i", input, "-O", "vcd"});
    // A program that cannot be started also fails waitForFinished, and errorString then says why.
    if (!sigrok.waitForFinished(60000) || sigrok.exitStatus() != QProcess::NormalExit || sigrok.exitCode() != 0) {
        error = QStringLiteral("sigrok-cli failed: %1 %2")
                    .arg(sigrok.errorString(), QString::fromLocal8Bit(sigrok.readAllStandardError()));
        return {};
    }
    std::map<QByteArray, QByteArray> names;
    Waves waves;
    std::int64_t time = 0;
    for (const QByteArray& line : sigrok.readAllStandardOutput().split('\n')) {
        // simplified collapses runs of whitespace; an empty line still gives one empty word, which
        // fails the # test and is skipped.
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() >= 6 && words[0] == "$var")
            names[words[3]] = words[4];
        if (words.isEmpty() || !words[0].startsWith('#'))
            continue;
        time = words[0].mid(1).toLongLong();
        for (qsizetype index = 1; index < words.size(); ++index)
            waves[names.at(words[index].mid(1))].emplace_back(time, words[index][0]);
    }
    return waves;
}

// The levels a pin takes in the table, with unknown read as 0 as sigrok-cli reads it, times from the
// first change; only real changes.
Waves expectedWaves(const std::vector<Access>& accesses)
{
    // Every pin starts at '0' at time 0, matching sigrok-cli reading unknown as 0. The accesses
    // must not be empty, because front() gives the first time; each access changes only the pins
    // of its own register.
    std::map<QByteArray, char> levels;
    Waves waves;
    const std::int64_t start = accesses.front().micros;
    for (const PortPin& pin : PortPins) {
        const QByteArray name = "pin" + QByteArray::number(pin.pin) + '_' + pin.name;
        levels[name] = '0';
        waves[name].emplace_back(0, '0');
    }
    for (const Access& access : accesses) {
        PortRegister reg{};
        // An address outside the three registers aborts the test.
        if (!registerAt(access.address, reg))
            qFatal("a table's access of no register");
        for (const PortPin& pin : PortPins) {
            if (pin.reg != reg)
                continue;
            const QByteArray name = "pin" + QByteArray::number(pin.pin) + '_' + pin.name;
            // Only the low byte counts; levelIn applies each pin's inversion.
            const char level = pin.levelIn(static_cast<std::uint8_t>(access.value)) ? '1' : '0';
            if (level == levels[name])
                continue;
            levels[name] = level;
            auto& wave = waves[name];
            // A second change at the same offset overwrites the last entry instead of adding one,
            // as the dump merges changes within a microsecond.
            if (wave.back().first == access.micros - start)
                wave.back().second = level;
            else
                wave.emplace_back(access.micros - start, level);
        }
    }
    return waves;
}

// Listens to a port and keeps what it was told.
struct Heard : PortListener {
    std::vector<PortAccess> accesses;
    void portAccessed(const PortAccess& access) override { accesses.push_back(access); }
};

// Maps each of the three simulation names to the function of the same name.
std::map<std::string, void*> fakeOptionalFunctions()
{
    return {{MMPSimGetStatusName, reinterpret_cast<void*>(&MMPSimGetStatus)},
            {MMPSimSetStatusName, reinterpret_cast<void*>(&MMPSimSetStatus)},
            {MMPSimSetLoopbackName, reinterpret_cast<void*>(&MMPSimSetLoopback)}};
}

// The map is moved into the lambda, so the lookup owns its copy; an unknown name gives null.
SimulatedInputs::Lookup lookupIn(std::map<std::string, void*> functions)
{
    return [functions = std::move(functions)](const char* name) -> void* {
        const auto found = functions.find(name);
        return found == functions.end() ? nullptr : found->second;
    };
}

}  // namespace

// Lets a vector of accesses be a QTest data column.
Q_DECLARE_METATYPE(std::vector<Access>)

class PortRecordingTest : public QObject {
    Q_OBJECT

private slots:
    void init() { fakemmp::reset(); }

    // An empty recording still dumps every wire as unknown at #0 and ends at #1. In the
    // initialisation row, the control write is the first change, so N to Q take their levels in
    // $dumpvars; end 5000 minus the first time, 100, gives #4900. When end is not after the last
    // change, the dump ends one microsecond after it: the last change at 1025 gives #1015 and the
    // end #1016.
    void dumpOfAccesses_data()
    {
        QTest::addColumn<std::vector<Access>>("accesses");
        QTest::addColumn<std::int64_t>("end");
        QTest::addColumn<QByteArray>("changes");
        QTest::newRow("nothing recorded")
            << std::vector<Access>{} << std::int64_t{0} << "#0\n$dumpvars\n" + AllUnknown + "$end\n#1\n";
        // The driver initialisation: control 0x01 (Strobe low, Auto-feed and Select-in high, inverted), data
        // all off, read back unchanged; a status poll (0x78: the five inputs high, Busy's bit 0).
        QTest::newRow("initialisation and a poll")
            << std::vector<Access>{{100, ControlPort, 0x01},
                                   {150, DataPort, 0xFF},
                                   {160, DataPort, 0xFF, Kind::Read},
                                   {1000, StatusPort, 0x78, Kind::Read}}
            << std::int64_t{5000}
            << QByteArray(
                   "#0\n$dumpvars\nxA\nxB\nxC\nxD\nxE\nxF\nxG\nxH\nxI\nxJ\nxK\nxL\nxM\n0N\n1O\n0P\n1Q\n$end\n"
                   "#50\n1A\n1B\n1C\n1D\n1E\n1F\n1G\n1H\n"
                   "#900\n1I\n1J\n1K\n1L\n1M\n"
                   "#4900\n");
        // Two writes in one microsecond are merged; a read above eight bits counts its low byte.
        QTest::newRow("merged within a microsecond, read of nine bits")
            << std::vector<Access>{{10, DataPort, 0xFF},
                                   {20, DataPort, 0xFE},
                                   {20, DataPort, 0xFF},
                                   {25, DataPort, 0x1DF, Kind::Read},
                                   {1025, DataPort, 0xFF}}
            << std::int64_t{0}
            << QByteArray("#0\n$dumpvars\n1A\n1B\n1C\n1D\n1E\n1F\n1G\n1H\n" + AllUnknown.mid(24) + "$end\n"
                          "#15\n0F\n#1015\n1F\n#1016\n");
        // Busy is inverted, so setting status bit 7 at 3 takes M to 0. The write to 0x278 is no
        // register of this port and leaves no trace; end 3 then gives #4, one after the last
        // change.
        QTest::newRow("switched inputs, Busy inverted")
            << std::vector<Access>{{0, StatusPort, 0x7F, Kind::InputsSwitched},
                                   {3, StatusPort, 0xFF, Kind::InputsSwitched},
                                   {4, 0x278, 0x00}}
            << std::int64_t{3}
            << QByteArray("#0\n$dumpvars\n" + AllUnknown.left(24) + "1I\n1J\n1K\n1L\n1M\n" + AllUnknown.mid(39)
                          + "$end\n#3\n0M\n#4\n");
    }

    void dumpOfAccesses()
    {
        QFETCH(std::vector<Access>, accesses);
        QFETCH(std::int64_t, end);
        QFETCH(QByteArray, changes);
        // 64 changes are more than any row makes, so nothing is dropped from the ring.
        PortRecording recording(Origin, 64);
        record(recording, accesses);
        QCOMPARE(valueChangeDump(recording, end), Header + changes);
    }

    // A real reader sees every change at its time: sigrok-cli reads the dump and writes its own.
    void dumpReadBackBySigrok_data()
    {
        QTest::addColumn<std::vector<Access>>("accesses");
        // At 100010 the data is written again unchanged, which must not appear as a change.
        QTest::newRow("a scan's steps") << std::vector<Access>{{5, ControlPort, 0x01},
                                                               {7, DataPort, 0xFF},
                                                               {100007, DataPort, 0xDF},
                                                               {100010, DataPort, 0xDF},
                                                               {200007, DataPort, 0xFF},
                                                               {200050, DataPort, 0xBF},
                                                               {300000, StatusPort, 0x78, Kind::Read}};
        QTest::newRow("a pulse of one microsecond")
            << std::vector<Access>{{0, DataPort, 0xFF},
                                   {1000, DataPort, 0x00},
                                   {1001, DataPort, 0xFF},
                                   {1500, StatusPort, 0x87, Kind::InputsSwitched}};
    }

    // The dump ends 10 µs after the last access. Each expected wire must be read back exactly, and
    // the final size check rejects any extra wire.
    void dumpReadBackBySigrok()
    {
        QFETCH(std::vector<Access>, accesses);
        PortRecording recording(Origin, 64);
        record(recording, accesses);
        QString error;
        const Waves read = readBack(valueChangeDump(recording, accesses.back().micros + 10), error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const Waves expected = expectedWaves(accesses);
        for (const auto& [name, wave] : expected) {
            QVERIFY2(read.count(name), name.constData());
            QCOMPARE(read.at(name), wave);
        }
        QCOMPARE(read.size(), expected.size());
    }

    // Seeded random changes against a plain list of every change: what is kept, the values before any
    // kept change, the search by time; through many turns of the ring and its blocks.
    void ringKeepsTheLatestChanges()
    {
        // The seed is printed in every failure message, so a failing run can be repeated.
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        // Capacities of 5000 to 8999 against up to 40000 changes make the ring wrap many times at
        // sizes that do not divide evenly.
        const std::size_t capacity = 5000 + random.bounded(4000);
        PortRecording recording(Origin, capacity);
        std::vector<PortRecording::Change> all;
        PortRecording::Registers current;
        std::int64_t micros = 0;
        for (int step = 0; step < 40000; ++step) {
            // Steps of 0 to 2 µs with values 0 to 3 give repeated times and repeated values; all
            // keeps only real changes.
            micros += random.bounded(3);
            const auto reg = static_cast<PortRegister>(random.bounded(3));
            const auto value = static_cast<std::uint8_t>(random.bounded(4));
            recording.portAccessed(at({micros, DataPort + static_cast<int>(reg), value, Kind::Read}));
            if (current[static_cast<std::size_t>(reg)] != value) {
                current[static_cast<std::size_t>(reg)] = value;
                all.push_back({micros, reg, value});
            }
            if (step % 997 != 0)
                continue;
            // The ring holds the newest kept entries of all, starting at index first.
            const std::size_t kept = std::min(all.size(), capacity);
            const std::size_t first = all.size() - kept;
            QVERIFY2(recording.size() == kept, qPrintable(QStringLiteral("seed %1").arg(seed)));
            QVERIFY2(recording.current() == current, qPrintable(QStringLiteral("seed %1").arg(seed)));
            for (int probe = 0; probe < 10 && kept > 0; ++probe) {
                // index may equal kept; valuesBefore(kept) then covers every kept change.
                const std::size_t index = random.bounded(static_cast<quint32>(kept + 1));
                PortRecording::Registers before;
                for (std::size_t at = 0; at < first + index; ++at)
                    before[static_cast<std::size_t>(all[at].reg)] = all[at].value;
                const QString where = QStringLiteral("seed %1, change %2").arg(seed).arg(index);
                QVERIFY2(recording.valuesBefore(index) == before, qPrintable(where));
                if (index < kept) {
                    QVERIFY2(recording.change(index) == all[first + index], qPrintable(where));
                    // The earliest kept change at that time may come before index when several
                    // share the microsecond, so found may be smaller than index but never later.
                    const std::size_t found = recording.firstAtOrAfter(all[first + index].micros);
                    QVERIFY2(found <= index && recording.change(found).micros == all[first + index].micros,
                             qPrintable(where));
                    QVERIFY2(found == 0 || recording.change(found - 1).micros < all[first + index].micros,
                             qPrintable(where));
                }
            }
        }
    }

    // The default ring holds 2^20 changes; at least 8 MiB is 8 bytes each, and under 16 KiB more
    // allows for the block starts.
    void memoryIsTheRingAndItsBlockStarts()
    {
        const PortRecording recording;
        QCOMPARE(recording.capacity(), std::size_t{1} << 20);
        QVERIFY(recording.memoryBytes() >= 8u << 20);
        QVERIFY(recording.memoryBytes() < (8u << 20) + 16384);
    }

    // Every access the port makes reaches its listeners, in order, as the driver saw it.
    void portAnnouncesEveryAccess()
    {
        // initialise writes control 0x01 and data 0xFF, then reads the data back. The second data
        // read comes before LineOn's write of 0xF7, bit 3 cleared; then come the status read of
        // 0x78 and writeRecordedByte's write of 0xF7. The write after leave is not heard, and the
        // times rise between before and now.
        Port port;
        Heard heard;
        port.join(heard);
        RecordingLog log;
        const auto before = Clock::now();
        QVERIFY(port.initialise(log));
        port.LineOn(3);
        (void)port.readStatus();
        port.writeRecordedByte();
        port.leave(heard);
        port.WriteDataByte(0x00);

        const std::vector<std::tuple<std::int32_t, std::uint32_t, Kind>> expected{
            {ControlPort, 0x01, Kind::Write}, {DataPort, 0xFF, Kind::Write}, {DataPort, 0xFF, Kind::Read},
            {DataPort, 0xFF, Kind::Read},     {DataPort, 0xF7, Kind::Write}, {StatusPort, 0x78, Kind::Read},
            {DataPort, 0xF7, Kind::Write}};
        QCOMPARE(heard.accesses.size(), expected.size());
        auto previous = before;
        for (std::size_t index = 0; index < expected.size(); ++index) {
            const PortAccess& access = heard.accesses[index];
            QCOMPARE(std::make_tuple(access.address, access.value, access.kind), expected[index]);
            QVERIFY(access.time >= previous && access.time <= Clock::now());
            previous = access.time;
        }
    }

    // Any one missing function is enough to withhold the inputs; building SimulatedInputs makes no
    // driver call, as the empty journal shows.
    void inputsOfferedOnlyWithAllThreeFunctions_data()
    {
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<bool>("offered");
        QTest::newRow("all three") << QStringList{} << true;
        QTest::newRow("only the five") << QStringList{MMPSimGetStatusName, MMPSimSetStatusName, MMPSimSetLoopbackName}
                                       << false;
        QTest::newRow("no loopback") << QStringList{MMPSimSetLoopbackName} << false;
    }

    void inputsOfferedOnlyWithAllThreeFunctions()
    {
        QFETCH(QStringList, missing);
        QFETCH(bool, offered);
        auto functions = fakeOptionalFunctions();
        for (const QString& name : missing)
            functions.erase(name.toStdString());
        Port port;
        SimulatedInputs inputs(port, lookupIn(functions));
        QVERIFY(fakemmp::journal().empty());
        QCOMPARE(inputs.offered(), offered);
    }

    void switchedInputsAndLoopbackAreReadAndAnnounced()
    {
        // The recording holds status 0x78 (index 1, the status register) before the test makes any
        // call. setStatus sets what readStatus returns, and switching loopback on announces the
        // inputs it gives. Turning loopback off restores the 0x70 set before.
        Port port;
        PortRecording recording;
        port.join(recording);
        SimulatedInputs inputs(port, lookupIn(fakeOptionalFunctions()));
        Heard heard;
        port.join(heard);
        QVERIFY(inputs.offered());
        QCOMPARE(recording.current()[1], std::optional<std::uint8_t>(0x78));

        inputs.setStatus(0x70);
        QCOMPARE(port.readStatus(), 0x70);
        inputs.setLoopback(true);
        QCOMPARE(heard.accesses.back().kind, Kind::InputsSwitched);
        QCOMPARE(heard.accesses.back().value, 0x7Fu);
        heard.accesses.clear();
        port.WriteDataByte(0xEE);
        // The data write, then the inputs it changed: D0 low takes Error low, D4 low takes Busy's bit to 1.
        QCOMPARE(heard.accesses.size(), 2u);
        QCOMPARE(heard.accesses[1].kind, Kind::InputsSwitched);
        QCOMPARE(heard.accesses[1].value, 0xF7u);
        QCOMPARE(recording.current()[1], std::optional<std::uint8_t>(0xF7));
        QCOMPARE(port.readStatus(), 0xF7);
        inputs.setLoopback(false);
        QCOMPARE(port.readStatus(), 0x70);
        port.leave(heard);
        port.leave(recording);
    }
};

// No widgets are used, so no QApplication is needed.
QTEST_GUILESS_MAIN(PortRecordingTest)
#include "test_port_recording.moc"
