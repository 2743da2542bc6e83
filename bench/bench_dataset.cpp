// Opening a 10,000-row script and stepping through it with the data set, against reading the same rows with
// a bare query; and the time to store one edited row.
#include "script/DataSet.h"
#include "script/ScriptDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int ScriptRows = 10000;
constexpr int Repeats = 7;
// Each store moves one row forward, so 200 stores stay well inside the 10,000 rows.
constexpr int Stores = 200;

// Returns the element at size / 2 of the sorted copy, the upper of the two middle ones for an even
// count: index 100 of 200 samples.
double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Fills the script in one transaction, so the 10,000 inserts are committed once rather than each
// in autocommit.
void fillScript(const QString& path)
{
    ScriptDatabase database(path);
    database.open();
    QSqlDatabase connection = database.connection();
    connection.transaction();
    QSqlQuery query(connection);
    // Empties the table first, so only the rows written below are there, whatever the opened file
    // held.
    query.exec(QStringLiteral("DELETE FROM \"Script\""));
    query.prepare(QStringLiteral(
        "INSERT INTO \"Script\" (\"ID\", \"Script Command\", \"Data\", \"SortKey\") VALUES (?, ?, ?, ?)"));
    for (int line = 1; line <= ScriptRows; ++line) {
        query.addBindValue(line);
        query.addBindValue(line % 2 ? 20 : 2 + line % 16);
        query.addBindValue(line % 2 ? QVariant(150) : QVariant());
        query.addBindValue(line);
        query.exec();
    }
    connection.commit();
}

// Milliseconds to open the table and visit every row the way the player does.
double stepThroughDataSet(const QString& path, qint64& checksum)
{
    QElapsedTimer timer;
    timer.start();
    ScriptDatabase database(path);
    DataSet script(database, QStringLiteral("Script"), QStringLiteral("ID"));
    script.open();
    // The checksum adds to the caller's total over all repeats; main compares the two totals to
    // check that both readings saw the same values.
    for (script.first(); !script.eof(); script.next())
        checksum += script.fieldAsInt(QStringLiteral("Script Command")) + script.fieldAsInt(QStringLiteral("Data"));
    return timer.nsecsElapsed() / 1e6;
}

double readWithBareQuery(const QString& path, qint64& checksum)
{
    QElapsedTimer timer;
    timer.start();
    ScriptDatabase database(path);
    database.open();
    QSqlQuery query(database.connection());
    // Forward-only, so the query keeps no rows for moving back, the cheapest way Qt offers to read
    // every row once.
    query.setForwardOnly(true);
    query.exec(QStringLiteral("SELECT \"Script Command\", \"Data\" FROM \"Script\" ORDER BY \"SortKey\""));
    while (query.next())
        checksum += query.value(0).toInt() + query.value(1).toInt();
    return timer.nsecsElapsed() / 1e6;
}

// Milliseconds per stored edit: change a value, then move on, which stores it.
std::vector<double> storeEditedRows(const QString& path)
{
    ScriptDatabase database(path);
    DataSet script(database, QStringLiteral("Script"), QStringLiteral("ID"));
    script.open();
    const int data = script.fieldIndex(QStringLiteral("Data"));
    std::vector<double> samples;
    QElapsedTimer timer;
    for (int store = 0; store < Stores; ++store) {
        // The new value is set before the timer starts, so only the move, which stores the edit,
        // is timed; 1000 + store differs on every pass, so each store carries a real change.
        script.setValue(data, QString::number(1000 + store));
        timer.start();
        script.next();
        samples.push_back(timer.nsecsElapsed() / 1e6);
    }
    return samples;
}

// Microseconds per look at the file before a store (is it still the one opened?), and per bare update in
// autocommit with and without emptying the write-ahead log after it, the part of a store that keeps the
// log from being applied to a file put in this one's place.
struct StoreParts {
    double fileCheck;
    double update;
    double updateAndCheckpoint;
};

StoreParts measureStoreParts(const QString& path)
{
    ScriptDatabase database(path);
    database.open();
    std::vector<double> checks;
    QElapsedTimer timer;
    // 10,000 file checks give a stable median for a call far shorter than an update.
    for (int check = 0; check < 10000; ++check) {
        timer.start();
        database.requireOpenedFile();
        checks.push_back(timer.nsecsElapsed() / 1e3);
    }
    QSqlQuery update(database.connection());
    QSqlQuery checkpoint(database.connection());
    // Both runs update the same row (rowid 1) in autocommit; with emptyLog each update is followed
    // by a TRUNCATE checkpoint, which writes the log into the database and shrinks it to zero
    // bytes.
    const auto updates = [&](bool emptyLog) {
        std::vector<double> samples;
        for (int store = 0; store < Stores; ++store) {
            timer.start();
            update.exec(QStringLiteral("UPDATE \"Script\" SET \"Data\" = %1 WHERE rowid = 1").arg(store));
            if (emptyLog)
                checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            samples.push_back(timer.nsecsElapsed() / 1e3);
        }
        return median(samples);
    };
    // The bare run comes first, so the log it leaves behind is there when the checkpointing run
    // starts.
    const double bare = updates(false);
    return {median(checks), bare, updates(true)};
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("Quillet2005.db"));
    fillScript(path);

    std::vector<double> dataSetTimes;
    std::vector<double> queryTimes;
    qint64 dataSetSum = 0;
    qint64 querySum = 0;
    for (int repeat = 0; repeat < Repeats; ++repeat) {
        dataSetTimes.push_back(stepThroughDataSet(path, dataSetSum));
        queryTimes.push_back(readWithBareQuery(path, querySum));
    }
    // A difference in the sums means the two ways of reading returned different values, and their
    // timings would not compare like with like.
    if (dataSetSum != querySum) {
        std::fprintf(stderr, "the two readings differ: %lld against %lld\n", dataSetSum, querySum);
        return 1;
    }
    const double dataSet = median(dataSetTimes);
    const double query = median(queryTimes);
    std::printf("%d rows, median of %d runs\n", ScriptRows, Repeats);
    std::printf("  data set, open and next through all rows: %8.2f ms\n", dataSet);
    std::printf("  bare query, read all rows:                %8.2f ms\n", query);
    std::printf("  ratio:                                    %8.2f\n", dataSet / query);

    const std::vector<double> stores = storeEditedRows(path);
    std::vector<double> sorted = stores;
    std::sort(sorted.begin(), sorted.end());
    std::printf("store an edited row (%d stores): median %.3f ms, 95th percentile %.3f ms\n", Stores, median(stores),
                sorted[sorted.size() * 95 / 100]);
    const StoreParts parts = measureStoreParts(path);
    std::printf("  of which the look at the file (stat):    %8.2f us\n", parts.fileCheck);
    std::printf("  a bare update:                           %8.1f us\n", parts.update);
    std::printf("  the same with the log emptied after it:  %8.1f us (ratio %.2f)\n", parts.updateAndCheckpoint,
                parts.updateAndCheckpoint / parts.update);
    return 0;
}
