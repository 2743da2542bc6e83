/*
 * Tests the script database against a home folder that starts empty. A first start in a folder
 * that does not exist yet creates the file with two seeded tables in WAL journal mode. A file that
 * is not a database makes every open throw the same Failure and is left byte for byte as it was.
 * The main window, built over such a file or over a fresh one, shows the expected grids,
 * navigators and edit boxes. main points HOME and the standard paths at a temporary folder before
 * the application starts, and init removes the default file before each test.
 */
#include "core/Failure.h"
#include "port/Port.h"
#include "script/DataSet.h"
#include "script/ScriptDatabase.h"
#include "tests/WindowParts.h"
#include "ui/DataControls.h"
#include "ui/ErrorReport.h"
#include "ui/Main.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <set>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file differs from any
// non-empty content.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates missing parent folders first; QVERIFY returns only from this helper, so the calling test
// goes on after a failed open.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The same readable text fills the file and, afterwards, shows that the file was not rewritten.
QByteArray notADatabase()
{
    return QByteArray("This is a note, not a database.\n").repeated(200);
}

// Looks the column up by field name on every call, so the checks do not depend on column order.
QVariant columnOf(const DataSet& table, int row, const QString& field)
{
    return table.value(row, table.fieldIndex(field));
}

}  // namespace

class TestScriptDatabase : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function, so mainWindowOnFirstStart starts with no file, while
    // mainWindowWithAnUnusableFile writes its own.
    void init() { QFile::remove(ScriptDatabase::defaultFilePath()); }
    void firstStartCreatesBothTablesAndAPlayableScript();
    void unusableFileFailsEveryStepAndStaysUntouched_data();
    void unusableFileFailsEveryStepAndStaysUntouched();
    void mainWindowWithAnUnusableFile();
    void mainWindowOnFirstStart();
};

void TestScriptDatabase::firstStartCreatesBothTablesAndAPlayableScript()
{
    QTemporaryDir directory;
    // The folder in this path does not exist yet, so the test also shows that opening creates
    // missing folders.
    const QString path = directory.filePath(QStringLiteral("not there yet/Quillet2005.db"));
    ScriptDatabase database(path);
    DataSet commands(database, QStringLiteral("CommandTable"), QStringLiteral("CommandID"));
    DataSet script(database, QStringLiteral("Script"), QStringLiteral("ID"));
    // Only the data sets are opened, with no explicit database.open(), and the file is still
    // expected to appear.
    commands.open();
    script.open();

    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(commands.fieldNames(), (QStringList{"CommandID", "CommandName", "Command Description"}));
    QCOMPARE(script.fieldNames(), (QStringList{"ID", "Script Command", "Data"}));
    // The journal mode is asked of the file's own connection, so this confirms WAL was set when
    // the file was made.
    QSqlQuery journal(database.connection());
    QVERIFY(journal.exec(QStringLiteral("PRAGMA journal_mode")) && journal.next());
    QCOMPARE(journal.value(0).toString(), QStringLiteral("wal"));

    // Collects every CommandID so the loop below can check that each code from 1 to 20 has its own
    // row.
    std::set<int> described;
    for (int row = 0; row < commands.rowCount(); ++row) {
        described.insert(columnOf(commands, row, QStringLiteral("CommandID")).toInt());
        QVERIFY(!columnOf(commands, row, QStringLiteral("Command Description")).toString().isEmpty());
    }
    QCOMPARE(commands.rowCount(), 21);  // 1 to 20 and one for every other code
    for (int code = 1; code <= 20; ++code)
        QVERIFY2(described.count(code), qPrintable(QString::number(code)));

    QVERIFY(script.rowCount() > 2);
    // Right after opening, the cursor is on the first script row, which is expected to hold
    // command 19.
    QCOMPARE(script.fieldAsInt(QStringLiteral("Script Command")), 19);
    for (; !script.eof(); script.next()) {
        const qint32 command = script.fieldAsInt(QStringLiteral("Script Command"));
        QVERIFY(command >= 1 && command <= 20);
        // Command 20 rows must carry a positive Data value.
        if (command == 20)
            QVERIFY(script.fieldAsInt(QStringLiteral("Data")) > 0);
    }
}

// Two rows of data: readable text, and binary bytes computed by a fixed formula so that every run
// feeds the same content.
void TestScriptDatabase::unusableFileFailsEveryStepAndStaysUntouched_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("text") << notADatabase();
    QByteArray garbage(8192, '\0');
    for (int index = 0; index < garbage.size(); ++index)
        garbage[index] = char((index * 7919) >> 3);
    QTest::newRow("binary") << garbage;
}

void TestScriptDatabase::unusableFileFailsEveryStepAndStaysUntouched()
{
    QFETCH(QByteArray, content);
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("Quillet2005.db"));
    write(path, content);
    ScriptDatabase database(path);
    DataSet commands(database, QStringLiteral("CommandTable"), QStringLiteral("CommandID"));
    DataSet script(database, QStringLiteral("Script"), QStringLiteral("ID"));

    QStringList failures;
    // Every step runs even when an earlier one threw, so all three failures are collected; the
    // data sets are tried without the database having opened.
    for (const auto& step :
         {std::function<void()>([&] { database.open(); }), std::function<void()>([&] { commands.open(); }),
          std::function<void()>([&] { script.open(); })}) {
        try {
            step();
        } catch (const Failure& failure) {
            failures.append(failure.message());
        }
    }

    // Each step gives the same message with no final period; the window test below expects the
    // presented text with a period.
    QCOMPARE(failures, QStringList(3, QStringLiteral("file is not a database")));
    QVERIFY(!database.isOpen() && !commands.isOpen() && !script.isOpen());
    QCOMPARE(readAll(path), content);
    // The folder holds only the original file afterwards, so opening left no other file beside it.
    QCOMPARE(QDir(directory.path()).entryList(QDir::Files), QStringList{QStringLiteral("Quillet2005.db")});
}

void TestScriptDatabase::mainWindowWithAnUnusableFile()
{
    const QString path = ScriptDatabase::defaultFilePath();
    write(path, notADatabase());
    QStringList failures;
    // Reports are collected in a list instead of being presented, so the test can count them.
    setFailurePresenter([&](const QString& text) { failures.append(text); });
    {
        Port port;
        TWin2kAppForm window(port);
        QCOMPARE(failures, QStringList(3, QStringLiteral("file is not a database.")));
        // With the file unusable, both grids are empty and every navigator button is disabled.
        QCOMPARE(part<DBGrid>(window, "DBGrid1")->model()->rowCount(), 0);
        QCOMPARE(part<DBGrid>(window, "DBGrid2")->model()->rowCount(), 0);
        for (DBNavigator* navigator :
             {part<DBNavigator>(window, "DBNavigator1"), part<DBNavigator>(window, "DBNavigator2")})
            for (const QToolButton* button : navigator->findChildren<QToolButton*>())
                QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
        for (const DBEdit* edit : {part<DBEdit>(window, "DBEdit1"), part<DBEdit>(window, "DBEdit2"),
                                   part<DBEdit>(window, "DBEdit3"), part<DBEdit>(window, "DBEdit4")})
            QVERIFY(edit->text().isEmpty());
        // The label keeps its text, and the data set yields 0 for a field while nothing is open.
        QCOMPARE(part<QLabel>(window, "LMDLabel1")->text(), QStringLiteral("Script: Script"));
        QCOMPARE(part<DataSet>(window, "ADOTable2")->fieldAsInt(QStringLiteral("Script Command")), 0);
    }
    setFailurePresenter({});
    QCOMPARE(readAll(path), notADatabase());
}

void TestScriptDatabase::mainWindowOnFirstStart()
{
    const QString path = ScriptDatabase::defaultFilePath();
    QStringList failures;
    setFailurePresenter([&](const QString& text) { failures.append(text); });
    Port port;
    TWin2kAppForm window(port);
    // Only the reports raised while the window was being built are counted.
    setFailurePresenter({});

    QVERIFY(failures.isEmpty());
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(part<DBGrid>(window, "DBGrid1")->model()->rowCount(), 21);
    QVERIFY(part<DBGrid>(window, "DBGrid2")->model()->rowCount() > 0);
    QCOMPARE(part<DBEdit>(window, "DBEdit3")->text(), QStringLiteral("19"));
    // The expected rectangle is the design rectangle scaled and rounded per side; at a scale of
    // 1.5 it is (492, 252, 302, 204).
    const double scale = window.layoutScale();
    QCOMPARE(part<DBGrid>(window, "DBGrid2")->geometry(),
             QRect(qRound(328 * scale), qRound(168 * scale), qRound(201 * scale), qRound(136 * scale)));
    QStringList titles;
    for (int column = 0; column < 3; ++column)
        titles.append(part<DBGrid>(window, "DBGrid2")->model()->headerData(column, Qt::Horizontal).toString());
    // The grid shows display titles, not the field names ID, Script Command and Data.
    QCOMPARE(titles, (QStringList{"Line", "Command", "Data"}));
}

int main(int argc, char* argv[])
{
    // The program's own data folder, kept apart from every other test run.
    QTemporaryDir home;
    // Set before QApplication exists, so standard paths, and with them the default file path,
    // resolve under the temporary folder.
    qputenv("HOME", home.path().toLocal8Bit());
    QApplication application(argc, argv);
    // The name is set before any test asks for a standard path.
    QApplication::setApplicationName(QStringLiteral("Quillet2005"));
    // Test mode moves the writable locations into separate test folders, apart from the user's
    // real data.
    QStandardPaths::setTestModeEnabled(true);
    TestScriptDatabase test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_script_database.moc"
