/*
 * Checks DataSet, a cursor over the Script table of a database file, through a ScriptFixture that
 * builds the file from given rows and opens the data set. Tests drive it with navigation, insert,
 * append, remove, setValue, post and cancel. They then compare its flags and values with what is
 * stored in the file, read back through the fixture or with plain SQL. Covered are: storing an
 * edit before a move, the 32-bit value range, SortKey order across reopening, and renumbering of
 * rows without a key. Also covered are stores refused by a locked file, another copy, a trigger, a
 * view, and a table without a required field.
 */
#include "test_dataset_fixture.h"

#include "core/Failure.h"

#include <QTest>

#include <functional>

namespace {

// Field names exactly as the table has them. The lookup is case-sensitive, as
// readsFieldsAsIntegers shows with "Script command".
const QString Command = QStringLiteral("Script Command");
const QString Data = QStringLiteral("Data");

// Applies a comma-separated list of operations in order. "moveN" moves to row N, the way a grid
// click does. An unknown word fails the test; QFAIL returns only from run, so the caller goes on
// with its checks.
void run(DataSet& dataSet, const QString& operations)
{
    for (const QString& operation : operations.split(u',', Qt::SkipEmptyParts)) {
        if (operation == u"next")
            dataSet.next();
        else if (operation == u"prior")
            dataSet.prior();
        else if (operation == u"first")
            dataSet.first();
        else if (operation == u"last")
            dataSet.last();
        else if (operation == u"insert")
            dataSet.insert();
        else if (operation == u"append")
            dataSet.append();
        else if (operation == u"delete")
            dataSet.remove();
        else if (operation.startsWith(u"move"))
            dataSet.moveTo(operation.mid(4).toInt());
        else
            QFAIL(qPrintable(QStringLiteral("unknown operation ") + operation));
    }
}

// The ID, which is the first column of each stored row, in the order the rows are given.
QList<QVariant> ids(const QList<Values>& rows)
{
    QList<QVariant> result;
    for (const Values& row : rows)
        result.append(row[0]);
    return result;
}

// The stored SortKey of each row, by ID.
QList<QVariant> storedKeys(ScriptDatabase& database)
{
    QList<QVariant> keys;
    QSqlQuery query(database.connection());
    // Rows are ordered by ID, not by SortKey, so with IDs 1 to n the key of ID k is at index k-1.
    // A NULL key becomes an invalid QVariant, which compares unequal to any number.
    query.exec(QStringLiteral("SELECT \"SortKey\" FROM \"Script\" ORDER BY \"ID\""));
    while (query.next())
        keys.append(query.isNull(0) ? QVariant() : query.value(0));
    return keys;
}

// The IDs in the order the data set shows its rows.
QList<QVariant> ids(const DataSet& dataSet)
{
    QList<QVariant> result;
    for (int row = 0; row < dataSet.rowCount(); ++row)
        result.append(dataSet.value(row, dataSet.fieldIndex(QStringLiteral("ID"))));
    return result;
}

}  // namespace

class TestDataSet : public QObject {
    Q_OBJECT

private slots:
    void cursor_data();
    void cursor();
    void editIsStoredBeforeAnyMove_data();
    void editIsStoredBeforeAnyMove();
    void retypedValueIsNoChange();
    void readsFieldsAsIntegers();
    void refusedValueStaysInEditing_data();
    void refusedValueStaysInEditing();
    void valuesAtTheEndsOfTheRangeAreStored_data();
    void valuesAtTheEndsOfTheRangeAreStored();
    void emptyCellIsStoredAsNull();
    void newRowGetsTheNextNumber();
    void orderAndInsertedRowsSurviveReopening();
    void rowsWithoutKeysAreNumberedWhenOneGoesBetween();
    void refusedRenumberingChangesNoKey();
    void lockedDatabaseKeepsTheEdit();
    void rowChangedByAnotherCopyIsNotOverwritten();
    void changeIgnoredByATriggerIsNamed();
    void viewIsNotChanged();
    void tableWithoutARequiredFieldIsNotOpened_data();
    void tableWithoutARequiredFieldIsNotOpened();
};

// A current row of -1 means there is no row. "untouched" means a new row that got no value. For
// example, in "next,insert,next" the insert at row 1 pushes the old row 1 to index 2, and next
// goes there. The empty new row is then dropped, so that old row is at index 1 again and the count
// is back to 3.
void TestDataSet::cursor_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("operations");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("bof");
    QTest::addColumn<bool>("eof");
    QTest::addColumn<int>("rowCount");

    QTest::newRow("empty, opened") << 0 << "" << -1 << true << true << 0;
    QTest::newRow("empty, next") << 0 << "next" << -1 << true << true << 0;
    QTest::newRow("empty, prior") << 0 << "prior" << -1 << true << true << 0;
    QTest::newRow("empty, first keeps the end flag") << 0 << "first" << -1 << true << true << 0;
    QTest::newRow("empty, last") << 0 << "last" << -1 << true << true << 0;
    QTest::newRow("empty, untouched insert left") << 0 << "insert,next" << -1 << true << true << 0;

    QTest::newRow("one, opened") << 1 << "" << 0 << true << false << 1;
    QTest::newRow("one, next finds no row") << 1 << "next" << 0 << false << true << 1;
    QTest::newRow("one, next at end stays") << 1 << "next,next" << 0 << false << true << 1;
    QTest::newRow("one, first clears the end flag") << 1 << "next,first" << 0 << true << false << 1;
    QTest::newRow("one, last") << 1 << "last" << 0 << false << true << 1;
    QTest::newRow("one, prior from the end") << 1 << "last,prior" << 0 << true << false << 1;
    QTest::newRow("one, delete the last remaining row") << 1 << "delete" << -1 << true << true << 0;

    QTest::newRow("three, opened") << 3 << "" << 0 << true << false << 3;
    QTest::newRow("three, prior at begin") << 3 << "prior" << 0 << true << false << 3;
    QTest::newRow("three, next") << 3 << "next" << 1 << false << false << 3;
    QTest::newRow("three, onto the last row") << 3 << "next,next" << 2 << false << false << 3;
    QTest::newRow("three, past the last row") << 3 << "next,next,next" << 2 << false << true << 3;
    QTest::newRow("three, next while at end") << 3 << "next,next,next,next" << 2 << false << true << 3;
    QTest::newRow("three, last then prior") << 3 << "last,prior" << 1 << false << false << 3;
    QTest::newRow("three, last then first") << 3 << "last,first" << 0 << true << false << 3;
    QTest::newRow("three, grid move then next") << 3 << "move2,next" << 2 << false << true << 3;
    QTest::newRow("three, insert") << 3 << "next,insert" << 1 << false << false << 4;
    QTest::newRow("three, untouched insert, next") << 3 << "next,insert,next" << 1 << false << false << 3;
    QTest::newRow("three, untouched insert, prior") << 3 << "next,insert,prior" << 0 << false << false << 3;
    QTest::newRow("three, untouched insert, first") << 3 << "next,insert,first" << 0 << true << false << 3;
    QTest::newRow("three, untouched append, next") << 3 << "append,next" << 2 << false << true << 3;
    QTest::newRow("three, untouched append, grid move") << 3 << "append,move0" << 0 << false << false << 3;
    QTest::newRow("three, delete the first row") << 3 << "delete" << 0 << false << false << 2;
    QTest::newRow("three, delete the last row") << 3 << "last,delete" << 1 << false << false << 2;
}

// When the data set ends in Browse, its IDs must match the stored rows in the same order. This
// shows that a dropped untouched row left nothing in the file and that a delete reached it.
void TestDataSet::cursor()
{
    QFETCH(int, rows);
    QFETCH(QString, operations);
    ScriptFixture fixture(numberedRows(rows));
    DataSet& script = fixture.script();

    run(script, operations);

    QTEST(script.currentRow(), "current");
    QTEST(script.bof(), "bof");
    QTEST(script.eof(), "eof");
    QTEST(script.rowCount(), "rowCount");
    if (script.state() == DataSet::State::Browse)
        QCOMPARE(ids(fixture.storedRows()), ids(script));
}

void TestDataSet::editIsStoredBeforeAnyMove_data()
{
    QTest::addColumn<QString>("move");
    QTest::newRow("next") << "next";
    QTest::newRow("prior") << "prior";
    QTest::newRow("first") << "first";
    QTest::newRow("last") << "last";
    QTest::newRow("grid") << "move0";
    QTest::newRow("insert") << "insert";
    QTest::newRow("append") << "append";
}

// Setting Data to 77 on the second row puts the data set into Edit. Whichever move follows, the
// row with ID 2 must already be stored with Data 77.
void TestDataSet::editIsStoredBeforeAnyMove()
{
    QFETCH(QString, move);
    ScriptFixture fixture(numberedRows(3));
    DataSet& script = fixture.script();
    script.next();
    script.setValue(script.fieldIndex(Data), QStringLiteral("77"));
    QCOMPARE(script.state(), DataSet::State::Edit);

    run(script, move);

    QCOMPARE(fixture.storedRows()[1], (Values{2, 2, 77}));
}

// The first row already holds 10. Typing "10" as text does not mark it modified, so next moves on
// in Browse without storing.
void TestDataSet::retypedValueIsNoChange()
{
    ScriptFixture fixture(numberedRows(2));
    DataSet& script = fixture.script();
    script.setValue(script.fieldIndex(Data), QStringLiteral("10"));
    QVERIFY(!script.isModified());
    script.next();
    QCOMPARE(script.state(), DataSet::State::Browse);
    QCOMPARE(script.currentRow(), 1);
}

// NULL fields read as 0, while -5 and 2147483647 read exactly. An empty table, and a data set that
// was never opened, also read 0 instead of failing.
void TestDataSet::readsFieldsAsIntegers()
{
    ScriptFixture fixture({{1, QVariant(), QVariant()}, {2, -5, 2147483647}});
    DataSet& script = fixture.script();
    QCOMPARE(script.fieldAsInt(Command), 0);
    QCOMPARE(script.fieldAsInt(Data), 0);
    script.next();
    QCOMPARE(script.fieldAsInt(Command), -5);
    QCOMPARE(script.fieldAsInt(Data), 2147483647);
    QVERIFY_THROWS_EXCEPTION(Failure, script.fieldAsInt(QStringLiteral("Script command")));

    ScriptFixture empty({});
    QCOMPARE(empty.script().fieldAsInt(Command), 0);

    ScriptDatabase unopened(fixture.filePath());
    const DataSet closed(unopened, QStringLiteral("Script"), QStringLiteral("ID"));
    QCOMPARE(closed.fieldAsInt(Data), 0);
    QVERIFY(!closed.isOpen());
}

void TestDataSet::refusedValueStaysInEditing_data()
{
    QTest::addColumn<bool>("newRow");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason");
    // The message names the field and gives the full signed 32-bit range. "2147483648" and
    // "-2147483649" are each just outside it.
    const QString dataRange = QStringLiteral("Data must be a whole number from -2147483648 to 2147483647.");
    for (const bool newRow : {false, true}) {
        const char* kind = newRow ? "new row" : "edited row";
        QTest::addRow("%s, text", kind) << newRow << Data << "abc" << dataRange;
        QTest::addRow("%s, fraction", kind) << newRow << Data << "1.5" << dataRange;
        QTest::addRow("%s, above 32 bits", kind) << newRow << Data << "2147483648" << dataRange;
        QTest::addRow("%s, below 32 bits", kind) << newRow << Data << "-2147483649" << dataRange;
        QTest::addRow("%s, 20 digits", kind) << newRow << Data << "12345678901234567890" << dataRange;
        QTest::addRow("%s, command as text", kind)
            << newRow << Command << "x1"
            << "Script Command must be a whole number from -2147483648 to 2147483647.";
    }
}

// The state before the store, Edit or Insert, is remembered and must hold after next() is refused.
// The cursor must stay on row 0, the typed text must be kept as typed, and the file must be
// unchanged. cancel then returns to Browse and drops a new row again, leaving 2 rows.
void TestDataSet::refusedValueStaysInEditing()
{
    QFETCH(bool, newRow);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    ScriptFixture fixture(numberedRows(2));
    DataSet& script = fixture.script();
    if (newRow)
        script.insert();
    script.setValue(script.fieldIndex(field), typed);
    const DataSet::State editing = script.state();

    try {
        script.next();
        QFAIL("the store was not refused");
    } catch (const Failure& failure) {
        QTEST(failure.message(), "reason");
    }

    QCOMPARE(script.state(), editing);
    QCOMPARE(script.currentRow(), 0);
    QCOMPARE(script.fieldValue(field), QVariant(typed));
    QCOMPARE(fixture.storedRows(), numberedRows(2));
    script.cancel();
    QCOMPARE(script.state(), DataSet::State::Browse);
    QCOMPARE(script.rowCount(), 2);
}

void TestDataSet::valuesAtTheEndsOfTheRangeAreStored_data()
{
    QTest::addColumn<bool>("newRow");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint32>("stored");
    for (const bool newRow : {false, true}) {
        const char* kind = newRow ? "new row" : "edited row";
        QTest::addRow("%s, largest", kind) << newRow << "2147483647" << 2147483647;
        QTest::addRow("%s, smallest", kind) << newRow << "-2147483648" << qint32(-2147483648);
        QTest::addRow("%s, largest with blanks and sign", kind) << newRow << " +2147483647 " << 2147483647;
    }
}

// Blanks around the number and a leading '+' are accepted. A new row inserted before row 0 becomes
// row 0, so both cases read back at row 0, from the data set and from the file.
void TestDataSet::valuesAtTheEndsOfTheRangeAreStored()
{
    QFETCH(bool, newRow);
    QFETCH(QString, typed);
    QFETCH(qint32, stored);
    ScriptFixture fixture(numberedRows(2));
    DataSet& script = fixture.script();
    if (newRow)
        script.insert();
    script.setValue(script.fieldIndex(Data), typed);
    script.next();
    script.first();
    QCOMPARE(script.fieldAsInt(Data), stored);
    QCOMPARE(fixture.storedRows()[0][2], QVariant(stored));
}

// Empty text is stored as NULL, not as 0, and fieldAsInt then reads that NULL as 0.
void TestDataSet::emptyCellIsStoredAsNull()
{
    ScriptFixture fixture(numberedRows(2));
    DataSet& script = fixture.script();
    script.setValue(script.fieldIndex(Data), QString());
    script.next();
    script.prior();
    QVERIFY(fixture.storedRows()[0][2].isNull());
    QCOMPARE(script.fieldAsInt(Data), 0);
}

// The existing IDs are 1, 5 and 3. The new row gets 6, one above the largest, rather than 4, the
// count plus one. It is inserted at the current row 1, so it is stored second in order.
void TestDataSet::newRowGetsTheNextNumber()
{
    ScriptFixture fixture({{1, 19, QVariant()}, {5, 2, QVariant()}, {3, 10, QVariant()}});
    DataSet& script = fixture.script();
    script.next();
    script.insert();
    script.setValue(script.fieldIndex(Command), QStringLiteral("20"));
    script.setValue(script.fieldIndex(Data), QStringLiteral("150"));
    script.post();
    QCOMPARE(script.fieldAsInt(QStringLiteral("ID")), 6);
    QCOMPARE(fixture.storedRows(),
             (QList<Values>{{1, 19, QVariant()}, {6, 20, 150}, {5, 2, QVariant()}, {3, 10, QVariant()}}));
}

// The row inserted before the first row is stored by last(), and the appended one by moveTo(2).
// With 60 more, that makes 3 + 1 + 1 + 60 = 65 rows. Reopening must show the same ID order, so the
// stored keys alone reproduce it.
void TestDataSet::orderAndInsertedRowsSurviveReopening()
{
    ScriptFixture fixture(numberedRows(3));
    DataSet& script = fixture.script();
    const int command = script.fieldIndex(Command);
    script.insert();  // before the first row
    script.setValue(command, 1);
    script.last();
    script.append();
    script.setValue(command, 1);
    // Enough inserts at one place to use up the room between two keys.
    script.moveTo(2);
    for (int insert = 0; insert < 60; ++insert) {
        script.insert();
        script.setValue(command, 1);
        script.post();
    }
    const QList<QVariant> seen = ids(script);
    QCOMPARE(seen.size(), 65);

    fixture.reopen();
    QCOMPARE(ids(fixture.script()), seen);
}

// Rows another program added without a key come last; a row inserted between two of them has no key to go
// between, so every row is given its position as key, and the order the user sees is the one kept.
void TestDataSet::rowsWithoutKeysAreNumberedWhenOneGoesBetween()
{
    ScriptFixture fixture(numberedRows(4));
    {
        QSqlQuery query(fixture.database().connection());
        QVERIFY(query.exec(QStringLiteral("UPDATE \"Script\" SET \"SortKey\" = NULL WHERE \"ID\" IN (1, 3)")));
    }
    fixture.reopen();
    DataSet& script = fixture.script();
    QCOMPARE(ids(script), (QList<QVariant>{2, 4, 1, 3}));

    // Inserting before ID 3 creates ID 5, and every row gets its 1-based position as key: ID 2
    // gets 1, ID 4 gets 2, ID 1 gets 3, ID 5 gets 4 and ID 3 gets 5. Read by ID, that is 3, 1, 5,
    // 2, 4.
    script.moveTo(3);
    script.insert();
    script.setValue(script.fieldIndex(Command), QStringLiteral("7"));
    script.post();
    const QList<QVariant> seen{2, 4, 1, 5, 3};
    QCOMPARE(ids(script), seen);
    QCOMPARE(storedKeys(fixture.database()), (QList<QVariant>{3.0, 1.0, 5.0, 2.0, 4.0}));

    // The data set keeps the new keys too: the next row's key is worked out from them.
    script.first();
    // Inserted before the row whose key is 1, with nothing before it, ID 6 gets the key 0.
    script.insert();
    script.setValue(script.fieldIndex(Command), QStringLiteral("8"));
    script.post();
    QCOMPARE(storedKeys(fixture.database()), (QList<QVariant>{3.0, 1.0, 5.0, 2.0, 4.0, 0.0}));
    fixture.reopen();
    QCOMPARE(ids(fixture.script()), (QList<QVariant>{6, 2, 4, 1, 5, 3}));
}

// The keys change together or not at all: a refusal half-way leaves every key as it was, and the new row in
// editing.
void TestDataSet::refusedRenumberingChangesNoKey()
{
    ScriptFixture fixture(numberedRows(4));
    {
        QSqlQuery query(fixture.database().connection());
        QVERIFY(query.exec(QStringLiteral("UPDATE \"Script\" SET \"SortKey\" = NULL WHERE \"ID\" IN (1, 2)")));
        QVERIFY(
            query.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF \"SortKey\" ON \"Script\" "
                                      "WHEN OLD.\"ID\" = 2 BEGIN SELECT RAISE(ABORT, 'keys refused'); END")));
    }
    // IDs 1 and 2 have no key and come last. Inserting before ID 2 would renumber every row, and
    // the trigger aborts as soon as ID 2's key is updated.
    fixture.reopen();
    DataSet& script = fixture.script();
    QCOMPARE(ids(script), (QList<QVariant>{3, 4, 1, 2}));
    script.moveTo(3);
    script.insert();
    script.setValue(script.fieldIndex(Command), QStringLiteral("7"));
    try {
        script.post();
        QFAIL("the store was not refused");
    } catch (const Failure& failure) {
        QCOMPARE(failure.message(), QStringLiteral("keys refused"));
    }
    QCOMPARE(script.state(), DataSet::State::Insert);
    // The rows before the refused one had been given new keys.
    QCOMPARE(storedKeys(fixture.database()), (QList<QVariant>{QVariant(), QVariant(), 3.0, 4.0}));
    QCOMPARE(fixture.storedRows().size(), 4);
}

// The braces end the second connection's QSqlDatabase and QSqlQuery before removeDatabase, which
// Qt expects of a connection it removes. While BEGIN IMMEDIATE holds the write lock, the store
// that next() starts fails, and the edit stays. After ROLLBACK, the same next() stores Data 99.
void TestDataSet::lockedDatabaseKeepsTheEdit()
{
    ScriptFixture fixture(numberedRows(2));
    DataSet& script = fixture.script();
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other copy"));
        other.setDatabaseName(fixture.filePath());
        QVERIFY(other.open());
        QSqlQuery lock(other);
        QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));

        script.setValue(script.fieldIndex(Data), QStringLiteral("99"));
        QVERIFY_THROWS_EXCEPTION(Failure, script.next());
        QCOMPARE(script.state(), DataSet::State::Edit);
        QCOMPARE(script.fieldValue(Data), QVariant(QStringLiteral("99")));

        QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other copy"));
    script.next();
    QCOMPARE(fixture.storedRows()[0], (Values{1, 1, 99}));
}

// Two copies of the program on one file, each with the snapshot it read at opening.
void TestDataSet::rowChangedByAnotherCopyIsNotOverwritten()
{
    // Both data sets are opened before either changes anything. other stores 111 in row 2 (ID 3),
    // so the store of 222 from the older snapshot is refused and the file keeps 111.
    ScriptFixture fixture(numberedRows(4));
    ScriptDatabase otherConnection(fixture.filePath());
    DataSet other(otherConnection, QStringLiteral("Script"), QStringLiteral("ID"));
    other.open();
    DataSet& script = fixture.script();

    other.moveTo(2);
    other.setValue(other.fieldIndex(Data), QStringLiteral("111"));
    other.post();
    script.moveTo(2);
    script.setValue(script.fieldIndex(Data), QStringLiteral("222"));
    try {
        script.post();
        QFAIL("the store was not refused");
    } catch (const Failure& failure) {
        QCOMPARE(failure.message(), QStringLiteral("The row was changed by another program since it was read."));
    }
    QCOMPARE(script.state(), DataSet::State::Edit);
    QCOMPARE(script.fieldValue(Data), QVariant(QStringLiteral("222")));
    QCOMPARE(fixture.storedRows()[2], (Values{3, 3, 111}));

    // Told so, the user may store the change again, knowingly replacing the other copy's value.
    script.post();
    QCOMPARE(fixture.storedRows()[2], (Values{3, 3, 222}));

    // other deletes that same row, so storing 333 into it fails as well, and the row stays in
    // Edit.
    other.remove();
    script.setValue(script.fieldIndex(Data), QStringLiteral("333"));
    QVERIFY_THROWS_EXCEPTION(Failure, script.post());
    QCOMPARE(script.state(), DataSet::State::Edit);
}

void TestDataSet::changeIgnoredByATriggerIsNamed()
{
    // RAISE(IGNORE) makes every update of Script affect no row without any error. The data set
    // must notice this and report it, naming the table, instead of treating the change as stored.
    ScriptFixture fixture(numberedRows(2));
    QVERIFY(QSqlQuery(fixture.database().connection())
                .exec(QStringLiteral(
                    R"(CREATE TRIGGER "keep" BEFORE UPDATE ON "Script" BEGIN SELECT RAISE(IGNORE); END)")));
    DataSet& script = fixture.script();
    script.setValue(script.fieldIndex(Data), QStringLiteral("5"));
    try {
        script.post();
        QFAIL("the store was not refused");
    } catch (const Failure& failure) {
        QCOMPARE(failure.message(), QStringLiteral("The database did not take the change: a rule of the table Script "
                                                   "(a trigger) left the row as it was"));
    }
    QCOMPARE(script.state(), DataSet::State::Edit);
    QCOMPARE(fixture.storedRows(), numberedRows(2));
}

// Rows can be read through a view but have nowhere to be stored.
void TestDataSet::viewIsNotChanged()
{
    ScriptFixture fixture(numberedRows(2));
    QSqlQuery query(fixture.database().connection());
    // The table is renamed to Rows and a view named Script takes its place, so the reopened data
    // set reads through the view. Reading works, but each kind of change must fail with the
    // message before any state changes; setValue itself throws.
    QVERIFY(query.exec(QStringLiteral(R"(ALTER TABLE "Script" RENAME TO "Rows")")));
    QVERIFY(query.exec(QStringLiteral(R"(CREATE VIEW "Script" AS SELECT * FROM "Rows")")));
    fixture.reopen();
    DataSet& script = fixture.script();
    QCOMPARE(script.rowCount(), 2);
    QCOMPARE(script.fieldAsInt(Data), 10);
    const QString refused =
        QStringLiteral("Script is a view in the database file, not a table, so its rows cannot be changed");
    for (const auto& change : std::initializer_list<std::function<void()>>{
             [&] { script.setValue(script.fieldIndex(Data), 5); }, [&] { script.insert(); }, [&] { script.append(); },
             [&] { script.remove(); }}) {
        try {
            change();
            QFAIL("the view was changed");
        } catch (const Failure& failure) {
            QCOMPARE(failure.message(), refused);
        }
        QCOMPARE(script.state(), DataSet::State::Browse);
        QCOMPARE(script.rowCount(), 2);
    }
}

void TestDataSet::tableWithoutARequiredFieldIsNotOpened_data()
{
    QTest::addColumn<QString>("missing");
    QTest::newRow("Data") << "Data";
    QTest::newRow("Script Command") << "Script Command";
}

// A fresh file in a temporary folder gets a Script table without one of the required columns. The
// list of required fields is passed to DataSet explicitly. open() must fail with a message naming
// the missing field and leave the data set closed.
void TestDataSet::tableWithoutARequiredFieldIsNotOpened()
{
    QFETCH(QString, missing);
    QTemporaryDir folder;
    ScriptDatabase database(folder.filePath(QStringLiteral("Quillet2005.db")));
    database.open();
    QSqlQuery query(database.connection());
    QStringList columns{QStringLiteral("\"ID\" INTEGER"), QStringLiteral("\"Script Command\" INTEGER"),
                        QStringLiteral("\"Data\" INTEGER")};
    // The name is matched with its quotes, so one column's name cannot match as part of another.
    columns.removeIf([&](const QString& column) { return column.contains(u'"' + missing + u'"'); });
    // database.open() leaves a Script table in the new file; it is dropped and built again with
    // only the remaining columns.
    QVERIFY(query.exec(QStringLiteral("DROP TABLE \"Script\"")));
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE \"Script\" (%1)").arg(columns.join(u','))));

    DataSet script(database, QStringLiteral("Script"), QStringLiteral("ID"), {QStringLiteral("ID"), Command, Data});
    try {
        script.open();
        QFAIL("the table was opened");
    } catch (const Failure& failure) {
        QCOMPARE(failure.message(),
                 QStringLiteral("The table Script has no field \"%1\", so it cannot be used").arg(missing));
    }
    QVERIFY(!script.isOpen());
}

QTEST_GUILESS_MAIN(TestDataSet)
#include "test_dataset.moc"
