/*
 * Tests the script CSV code: parseScriptCsv turns bytes into rows with the line each row starts
 * on, or into the first problem it meets; formatScriptCsv writes rows back; readScriptFile and
 * writeScriptFile add the file handling and put the file's path in each failure. Data rows give
 * the input bytes with the rows and lines or the one problem expected; a parse that fails must
 * also give no rows. The last tests make real files that are no script, such as a named pipe, a
 * link to a device, an oversized file and a leased one, and expect each to be refused at once.
 */
#include "core/Failure.h"
#include "script/ScriptCsv.h"
#include "tests/FailureOf.h"
#include "tests/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Rows = QList<ScriptRow>;
// Lets ScriptRow and ScriptCsvProblem, and QList<ScriptRow> as Rows, serve as QTest data columns
// and pass through QFETCH.
Q_DECLARE_METATYPE(ScriptRow)
Q_DECLARE_METATYPE(ScriptCsvProblem)

namespace {

// An empty cell, so that rows are written as tables, e.g. {1, 19, Empty} for "1,19,".
constexpr std::nullopt_t Empty = std::nullopt;

}  // namespace

namespace QTest {
// Lets a failing QCOMPARE print rows, with "-" for an empty cell, as {1 19 -}; QTest takes the
// string and frees it with delete[], which is why it is made with qstrdup.
template <>
char* toString(const ScriptRow& row)
{
    const auto cell = [](const std::optional<qint32>& value) {
        return value ? QByteArray::number(*value) : QByteArray("-");
    };
    return qstrdup("{" + cell(row.id) + " " + cell(row.command) + " " + cell(row.data) + "}");
}
template <>
char* toString(const ScriptCsvProblem& problem)
{
    return qstrdup(QStringLiteral("line %1: %2").arg(problem.line).arg(problem.text).toUtf8());
}
}  // namespace QTest

class TestScriptCsv : public QObject {
    Q_OBJECT

private slots:
    void readsWhatSpreadsheetsAndEditorsWrite_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("as written: header, CR LF, empty cells")
            << QByteArray("Line,Command,Data\r\n1,19,\r\n2,20,150\r\n,,\r\n")
            << Rows{{1, 19, Empty}, {2, 20, 150}, {Empty, Empty, Empty}} << QList<int>{2, 3, 4};
        QTest::newRow("LF line ends, last line without one")
            << QByteArray("Line,Command,Data\n1,2,3\n4,5,6") << Rows{{1, 2, 3}, {4, 5, 6}} << QList<int>{2, 3};
        QTest::newRow("Python csv: semicolons, all quoted, byte-order mark")
            << QByteArray("\xEF\xBB\xBF\"Line\";\"Command\";\"Data\"\r\n\"1\";\"2\";\"\"\r\n\"2\";\"20\";\"150\"\r\n")
            << Rows{{1, 2, Empty}, {2, 20, 150}} << QList<int>{2, 3};
        QTest::newRow("header in any case, with blanks")
            << QByteArray(" line ;\tCOMMAND; Data \n1;2;3\n") << Rows{{1, 2, 3}} << QList<int>{2};
        QTest::newRow("no header") << QByteArray("1,2,3\r\n") << Rows{{1, 2, 3}} << QList<int>{1};
        QTest::newRow("blank lines skipped") << QByteArray("\r\n\nLine,Command,Data\n\n1,2,3\n \t \n\n4,5,6\n\n")
                                             << Rows{{1, 2, 3}, {4, 5, 6}} << QList<int>{5, 8};
        QTest::newRow("blanks around values, inside and outside quotes")
            << QByteArray(" 1 , \" 2 \" \t,\t3\n") << Rows{{1, 2, 3}} << QList<int>{1};
        QTest::newRow("fewer than three fields")
            << QByteArray("7\n8,9\n\"\"\n") << Rows{{7, Empty, Empty}, {8, 9, Empty}, {Empty, Empty, Empty}}
            << QList<int>{1, 2, 3};
        QTest::newRow("limits, signs and leading zeros")
            << QByteArray("-2147483648,2147483647,+0\n0000000000012,-0,\n")
            << Rows{{-2147483648, 2147483647, 0}, {12, 0, Empty}} << QList<int>{1, 2};
        QTest::newRow("a quoted field over two lines counts both")
            << QByteArray("\"1\n\",2,3\n4,5,6\n") << Rows{{1, 2, 3}, {4, 5, 6}} << QList<int>{1, 3};
        QTest::newRow("header only: an empty script") << QByteArray("Line,Command,Data\r\n") << Rows{} << QList<int>{};
    }

    // A good parse has no problem, and lists the same rows and start lines.
    void readsWhatSpreadsheetsAndEditorsWrite()
    {
        QFETCH(QByteArray, file);
        QFETCH(Rows, rows);
        QFETCH(QList<int>, lines);
        const ScriptCsvReading reading = parseScriptCsv(file);
        QCOMPARE(reading.problem, std::nullopt);
        QCOMPARE(reading.rows, rows);
        QCOMPARE(reading.lines, lines);
    }

    void namesTheFirstBadLine_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<ScriptCsvProblem>("problem");
        QTest::newRow("text value") << QByteArray("Line,Command,Data\n1,2,3\n2,abc,4\n5,x,6\n")
                                    << ScriptCsvProblem{3, "\"abc\" is not a whole number"};
        QTest::newRow("decimal") << QByteArray("1,2.5,3") << ScriptCsvProblem{1, "\"2.5\" is not a whole number"};
        QTest::newRow("sign alone") << QByteArray("1,-,3") << ScriptCsvProblem{1, "\"-\" is not a whole number"};
        QTest::newRow("one above the range")
            << QByteArray("1,2147483648,3")
            << ScriptCsvProblem{1, "2147483648 is outside the range -2147483648 to 2147483647"};
        QTest::newRow("one below the range")
            << QByteArray("1,2,-2147483649")
            << ScriptCsvProblem{1, "-2147483649 is outside the range -2147483648 to 2147483647"};
        QTest::newRow("forty digits, shown shortened")
            << QByteArray("1234567890123456789012345678901234567890")
            << ScriptCsvProblem{1, "123456789012345678901234\u2026 is outside the range -2147483648 to 2147483647"};
        QTest::newRow("four fields") << QByteArray("Line,Command,Data\n1,2,3,4\n")
                                     << ScriptCsvProblem{2, "it has more than three fields"};
        QTest::newRow("separator after the third field")
            << QByteArray("1,2,3,\n") << ScriptCsvProblem{1, "it has more than three fields"};
        QTest::newRow("unterminated quote, named where it opens")
            << QByteArray("Line,Command,Data\n1,\"2,3\n4,5,6\n") << ScriptCsvProblem{2, "a quoted field is not closed"};
        QTest::newRow("text after a closing quote")
            << QByteArray("\"1\"x,2,3") << ScriptCsvProblem{1, "text follows a closing quote"};
        QTest::newRow("empty file") << QByteArray() << ScriptCsvProblem{1, "the file is empty"};
        QTest::newRow("byte-order mark and blank lines only")
            << QByteArray("\xEF\xBB\xBF\r\n  \n") << ScriptCsvProblem{1, "the file is empty"};
        // The length is given because the bytes include zeros, which would end a plain C string.
        QTest::newRow("binary") << QByteArray("PK\x03\x04\x00\x00\x08\x00", 8)
                                << ScriptCsvProblem{1, "it is not UTF-8 text"};
        QTest::newRow("not UTF-8") << QByteArray("1,2,3\n1,\xFF\xFE,3\n")
                                   << ScriptCsvProblem{2, "it is not UTF-8 text"};
        QTest::newRow("line ends of CR alone")
            << QByteArray("Line,Command,Data\r1,2,3\r")
            << ScriptCsvProblem{1, "a line ends in CR alone (save the file with CR LF or LF line ends)"};
        QTest::newRow("no-break space before a digit") << QByteArray(
            "1,\xC2\xA0"
            "4,3") << ScriptCsvProblem{1, "\"<U+00A0>4\" is not a whole number"};
        QTest::newRow("byte-order mark before a digit") << QByteArray(
            "1,2,3\n1,\xEF\xBB\xBF"
            "4,3") << ScriptCsvProblem{2, "\"<U+FEFF>4\" is not a whole number"};
        QTest::newRow("zero-width space, shown shortened")
            << QByteArray(
                   "1,\xE2\x80\x8B"
                   "12345678901234567890123456789,3")
            << ScriptCsvProblem{1, "\"<U+200B>12345678901234567890123\u2026\" is not a whole number"};
        QTest::newRow("UTF-8 text") << QByteArray("1,\xC3\xA4,3")
                                    << ScriptCsvProblem{1, "\"\u00E4\" is not a whole number"};
        QTest::newRow("the first line chose semicolons")
            << QByteArray("1;2;3\n4,5,6\n") << ScriptCsvProblem{2, "\"4,5,6\" is not a whole number"};
        QTest::newRow("a quoted semicolon decides nothing")
            << QByteArray("\";\",2\n") << ScriptCsvProblem{1, "\";\" is not a whole number"};
        QTest::newRow("header after data")
            << QByteArray("1,2,3\nLine,Command,Data\n") << ScriptCsvProblem{2, "\"Line\" is not a whole number"};
        QTest::newRow("line counted past a quoted line break")
            << QByteArray("\"1\n\",2,3\nx\n") << ScriptCsvProblem{3, "\"x\" is not a whole number"};
    }

    // A failed parse must give no rows at all, not the ones read before the bad line.
    void namesTheFirstBadLine()
    {
        QFETCH(QByteArray, file);
        QFETCH(ScriptCsvProblem, problem);
        const ScriptCsvReading reading = parseScriptCsv(file);
        QCOMPARE(reading.problem, problem);
        QVERIFY(reading.rows.isEmpty());
    }

    // The writer always puts the header first, ends each line with CR LF and writes an empty cell
    // as nothing between the commas.
    void writesCsvThatReadsBackTheSame_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("empty script") << Rows{} << QByteArray("Line,Command,Data\r\n");
        QTest::newRow("values, empty cells, limits")
            << Rows{{1, 19, Empty}, {Empty, Empty, Empty}, {-2147483648, 2147483647, -5}, {7, 7, 7}}
            << QByteArray("Line,Command,Data\r\n1,19,\r\n,,\r\n-2147483648,2147483647,-5\r\n7,7,7\r\n");
    }

    // Checks both directions: the exact bytes written, and that reading them gives the same rows
    // back.
    void writesCsvThatReadsBackTheSame()
    {
        QFETCH(Rows, rows);
        QFETCH(QByteArray, file);
        QCOMPARE(formatScriptCsv(rows), file);
        const ScriptCsvReading reading = parseScriptCsv(file);
        QCOMPARE(reading.problem, std::nullopt);
        QCOMPARE(reading.rows, rows);
    }

    void filesNameThemselvesInTheirFailures()
    {
        QTemporaryDir directory;
        const QString bad = directory.filePath(QStringLiteral("bad.csv"));
        writeFile(bad, "Line,Command,Data\n1,2,3\n2,abc,4\n");
        QCOMPARE(failureOf([&] { readScriptFile(bad); }),
                 QStringLiteral("Line 3 of %1: \"abc\" is not a whole number").arg(bad));
        const QString missing = directory.filePath(QStringLiteral("missing.csv"));
        QCOMPARE(failureOf([&] { readScriptFile(missing); }),
                 QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(missing));
        const QString nowhere = directory.filePath(QStringLiteral("no-folder/out.csv"));
        QCOMPARE(failureOf([&] {
                     writeScriptFile(nowhere, Rows{{1, 2, 3}});
                 }),
                 QStringLiteral("Cannot create file \"%1\". No such file or directory").arg(nowhere));
        QVERIFY(!QFile::exists(nowhere));

        QCOMPARE(failureOf([&] { readScriptFile(directory.path()); }),
                 QStringLiteral("Cannot open file \"%1\". It is a folder, not a file").arg(directory.path()));

        const QString good = directory.filePath(QStringLiteral("good.csv"));
        writeScriptFile(good, Rows{{1, 2, Empty}});
        QCOMPARE(readScriptFile(good).rows, (Rows{{1, 2, Empty}}));
        QCOMPARE(QDir(directory.path()).entryList(QDir::Files), QStringList({"bad.csv", "good.csv"}));
    }

    // Loading never waits on a file nor reads without end: each of these is refused at once.
    void refusesWhatIsNoScriptFile_data()
    {
        // make creates the odd file at the path; reason is the text after "Cannot open file
        // \"path\". ".
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::function<void(const QString&)>>("make");
        QTest::addColumn<QString>("reason");
        QTest::newRow("named pipe without a writer")
            << "pipe.csv" << std::function<void(const QString&)>([](const QString& path) {
                   // With no writer, a blocking open of this pipe for reading would wait without
                   // end.
                   QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
               })
            << "It is a named pipe, not a regular file";
        QTest::newRow("link to /dev/zero")
            << "zero.csv" << std::function<void(const QString&)>([](const QString& path) {
                   // The link is followed to the device; reading /dev/zero would never reach an
                   // end of file.
                   QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
               })
            << "It is a device, not a regular file";
        QTest::newRow("more than 100 MiB")
            << "huge.csv" << std::function<void(const QString&)>([](const QString& path) {
                   QFile file(path);
                   QVERIFY(file.open(QIODevice::WriteOnly));
                   // 100 MiB plus one byte is 104,857,601 bytes, one past the limit; resize grows
                   // the file without writing the data itself.
                   QVERIFY(file.resize(100 * 1024 * 1024 + 1));
               })
            << "It is larger than 100 MiB, too large for a script file";
    }

    // Each kind of file is made fresh in its own temporary folder.
    void refusesWhatIsNoScriptFile()
    {
        QFETCH(QString, name);
        QFETCH(std::function<void(const QString&)>, make);
        QFETCH(QString, reason);
        QTemporaryDir directory;
        const QString path = directory.filePath(name);
        make(path);
        QCOMPARE(failureOf([&] { readScriptFile(path); }),
                 QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
    }

    // Another program's write lease would hold a blocking open for up to 45 s.
    void refusesAFileUnderAnotherProgramsLease()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("leased.csv"));
        writeFile(path, "1,2,3\n");
        // The child reports through this pipe whether it got the lease, one byte of 1 or 0.
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t holder = ::fork();
        QVERIFY(holder >= 0);
        if (holder == 0) {
            // The holder is told to give the lease up; one that does not answer holds a blocking open for 45 s.
            ::signal(SIGIO, SIG_IGN);
            const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY);
            // Any refusal of the lease, for example by a file system that takes none, sends 0 and
            // makes the test skip.
            const char leased = ::fcntl(handle, F_SETLEASE, F_WRLCK) == 0 ? 1 : 0;
            if (::write(ready[1], &leased, 1) != 1)
                _exit(1);
            ::pause();
            // _exit rather than exit, so the forked child runs none of the test process's exit
            // handlers or destructors.
            _exit(0);
        }
        // Kills and reaps the holder on every way out of the test, also after a QSKIP or a failed
        // QCOMPARE returns early.
        const auto stopHolder = qScopeGuard([holder] {
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
        });
        char leased = 0;
        // The read blocks until the child has tried the lease, so readScriptFile runs only when
        // the lease is in place.
        QCOMPARE(::read(ready[0], &leased, 1), 1);
        if (!leased)
            QSKIP("this file system takes no leases");
        // The open must fail at once with the lease message instead of waiting for the holder to
        // answer.
        QCOMPARE(failureOf([&] { readScriptFile(path); }),
                 QStringLiteral("Cannot open file \"%1\". Another program holds a lease on it; try again when that "
                                "program has finished with it")
                     .arg(path));
    }
};

// These tests use no GUI classes, so a GUI-less application suffices.
QTEST_GUILESS_MAIN(TestScriptCsv)
#include "test_script_csv.moc"
