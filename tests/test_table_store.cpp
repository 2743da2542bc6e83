// The table store alone, on plain rows: what the data set's tests reach only through the Script table.
#include "core/Failure.h"
#include "script/ScriptDatabase.h"
#include "script/TableStore.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <optional>

using Key = std::optional<QVariant>;
using Values = QList<QVariant>;

// Registers the two optional types so QTest data columns can hold them. A Key separates a missing
// neighbour (std::nullopt) from a neighbour row that has no key (an invalid QVariant), and the
// rows below rely on that difference.
Q_DECLARE_METATYPE(Key)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// A table with a quote and a blank in its name, no SortKey column, and a text field beside a number field.
const QString OddTable = QStringLiteral("odd \"name\" t");

// A new database file in a folder of its own.
struct FreshDatabase {
    // The database is opened as soon as it is built. After open the Script table already exists,
    // and crowdedKeysAreRenumbered empties it and fills it with its own rows.
    FreshDatabase() { database.open(); }

    // Members are initialized in declaration order, so folder must come before database: the
    // temporary folder exists and its path is known when the database file name is built from it.
    // Members are destroyed in reverse order, so the folder is removed only after the database is
    // gone.
    QTemporaryDir folder;
    ScriptDatabase database{folder.filePath(QStringLiteral("Quillet2005.db"))};
};

// Doubling the inner quotes in the SQL identifier gives the same name as OddTable. If the
// statement fails, QVERIFY marks the test failed and returns from this helper only, and the caller
// carries on.
void createOddTable(ScriptDatabase& database)
{
    QVERIFY(QSqlQuery(database.connection())
                .exec(QStringLiteral(R"(CREATE TABLE "odd ""name"" t" ("Text" TEXT, "N" INTEGER))")));
}

// Drops rowId and sortKey, so a comparison looks only at the field values of each row, in order.
QList<Values> valuesOf(const QList<TableStore::Row>& rows)
{
    QList<Values> values;
    for (const TableStore::Row& row : rows)
        values.append(row.values);
    return values;
}

}  // namespace

class TableStoreTest : public QObject {
    Q_OBJECT

private slots:
    // The expected keys follow these rules. A row alone gets 1.0. After the last row, the key is
    // the last key plus one (3 gives 4). Before the first row, it is the first key minus one (1
    // gives 0). Between two rows, it is the midpoint (1 and 2 give 1.5; integer keys 2 and 3 give
    // 2.5). An empty optional means no key fits.
    void sortKeyLiesBetweenTheNeighbours_data()
    {
        QTest::addColumn<Key>("below");
        QTest::addColumn<Key>("above");
        QTest::addColumn<std::optional<double>>("key");
        const Key none = std::nullopt;
        const Key noKey = QVariant();
        QTest::newRow("alone") << none << none << std::optional<double>(1.0);
        QTest::newRow("after the last") << Key(3.0) << none << std::optional<double>(4.0);
        QTest::newRow("before the first") << none << Key(1.0) << std::optional<double>(0.0);
        QTest::newRow("between") << Key(1.0) << Key(2.0) << std::optional<double>(1.5);
        QTest::newRow("keys read as integers") << Key(qlonglong(2)) << Key(qlonglong(3)) << std::optional<double>(2.5);
        // std::nextafter(1.0, 2.0) is the next representable double above 1.0, so no double lies
        // strictly between the two neighbours.
        QTest::newRow("no room left") << Key(1.0) << Key(std::nextafter(1.0, 2.0)) << std::optional<double>();
        QTest::newRow("below has no key") << noKey << Key(2.0) << std::optional<double>();
        QTest::newRow("above has no key") << Key(1.0) << noKey << std::optional<double>();
        QTest::newRow("last has no key") << noKey << none << std::optional<double>();
    }

    // The optionals are compared whole, so both the presence and the exact value of the key must
    // match.
    void sortKeyLiesBetweenTheNeighbours()
    {
        QFETCH(Key, below);
        QFETCH(Key, above);
        QFETCH(std::optional<double>, key);
        QCOMPARE(TableStore::sortKeyBetween(below, above), key);
    }

    // N is an INTEGER column and Text is a TEXT column. A typed value for N is trimmed of blanks
    // and stored as a qlonglong, and NULL passes through as NULL. A fraction, a word, or
    // 2147483648 (one above the largest 32-bit int) is refused. Text keeps the typed string as it
    // is.
    void wholeNumberFieldsTakeOnlyWholeNumbers_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("typed");
        QTest::addColumn<QVariant>("stored");  // no value stored when refused
        QTest::addColumn<bool>("refused");
        const QVariant none;
        QTest::newRow("number") << "N" << QVariant(QStringLiteral("12")) << QVariant(qlonglong(12)) << false;
        QTest::newRow("blanks around") << "N" << QVariant(QStringLiteral(" -7 ")) << QVariant(qlonglong(-7)) << false;
        QTest::newRow("NULL") << "N" << none << none << false;
        QTest::newRow("fraction") << "N" << QVariant(QStringLiteral("1.5")) << none << true;
        QTest::newRow("word") << "N" << QVariant(QStringLiteral("ten")) << none << true;
        QTest::newRow("above 32 bits") << "N" << QVariant(QStringLiteral("2147483648")) << none << true;
        QTest::newRow("text field") << "Text" << QVariant(QStringLiteral("ten")) << QVariant(QStringLiteral("ten"))
                                    << false;
    }

    void wholeNumberFieldsTakeOnlyWholeNumbers()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, typed);
        QFETCH(QVariant, stored);
        QFETCH(bool, refused);
        FreshDatabase fresh;
        createOddTable(fresh.database);
        TableStore store(fresh.database, OddTable, QString(), {});
        store.open();
        // fieldNames follows the table's column order (Text at 0, N at 1, as
        // rowsOfAnyTableAreStoredAndGuarded checks), so the index picks the column under test.
        const int index = int(store.fieldNames().indexOf(field));
        if (refused) {
            // A refused value must raise a Failure with the range message. QFAIL catches a value
            // that was taken instead, and the return skips the comparison that only accepted
            // values need.
            try {
                store.validated(index, typed);
                QFAIL("the value was taken");
            } catch (const Failure& failure) {
                QCOMPARE(failure.message(), QStringLiteral("N must be a whole number from -2147483648 to 2147483647."));
            }
            return;
        }
        QCOMPARE(store.validated(index, typed), stored);
    }

    // Quoted names, no SortKey, numbering and the comparison with what was read, NULLs included.
    void rowsOfAnyTableAreStoredAndGuarded()
    {
        FreshDatabase fresh;
        createOddTable(fresh.database);
        // The expected values show how NULLs in N are numbered. The first row gets 1, the explicit
        // 7 is kept, and the third row gets 8, one above the largest number present.
        TableStore store(fresh.database, OddTable, QStringLiteral("N"), {QStringLiteral("N")});
        store.open();
        QCOMPARE(store.fieldNames(), (QStringList{QStringLiteral("Text"), QStringLiteral("N")}));
        QVERIFY(!store.hasSortKey());

        QList<TableStore::Row> rows;
        for (const Values& values : {Values{QStringLiteral("a"), QVariant()}, Values{QVariant(), 7},
                                     Values{QStringLiteral("c"), QVariant()}}) {
            // Each row is appended as an empty placeholder, with rowId 0 and no sort key. insert
            // gets the whole list and the index, and afterwards the row at that index holds what
            // was stored.
            rows.append(TableStore::Row{0, QVariant(), store.emptyValues()});
            store.insert(rows, int(rows.size()) - 1, values);
        }
        const QList<Values> numbered{{QStringLiteral("a"), 1}, {QVariant(), 7}, {QStringLiteral("c"), 8}};
        QCOMPARE(valuesOf(rows), numbered);
        // The table has no SortKey column, so the stored rows carry an invalid sort key.
        QVERIFY(!rows[0].sortKey.isValid());
        // Reading the table back gives the same values, in the same order, as the rows insert
        // filled in.
        QCOMPARE(valuesOf(store.readRows()), numbered);

        // The NULL read in Text must compare as NULL, or no update would ever find the row.
        store.update(rows[1], {QStringLiteral("b"), 7});
        // The update succeeded, and the row now holds the new values.
        QCOMPARE(rows[1].values, (Values{QStringLiteral("b"), 7}));

        // A second connection to the same file acts as another program. It sets Text of the N = 8
        // row to NULL, so the stored row no longer matches rows[2].
        ScriptDatabase other(fresh.database.filePath());
        other.open();
        QVERIFY(QSqlQuery(other.connection())
                    .exec(QStringLiteral(R"(UPDATE "odd ""name"" t" SET "Text" = NULL WHERE "N" = 8)")));
        // The stale row must be refused with the message below, and nothing must be overwritten.
        try {
            store.update(rows[2], {QStringLiteral("z"), 8});
            QFAIL("a row another program changed was overwritten");
        } catch (const Failure& failure) {
            QCOMPARE(failure.message(), QStringLiteral("The row was changed by another program since it was read."));
        }
        // The refusal replaced the row's values with what is stored now, NULL included. That is
        // why the same update at the next line succeeds.
        QCOMPARE(rows[2].values, (Values{QVariant(), 8}));
        store.update(rows[2], {QStringLiteral("z"), 8});

        // After remove, reading the deleted row by its rowId fails with a message that names the
        // table.
        store.remove(rows[0].rowId);
        QCOMPARE(valuesOf(store.readRows()), (QList<Values>{{QStringLiteral("b"), 7}, {QStringLiteral("z"), 8}}));
        try {
            store.readRow(rows[0].rowId);
            QFAIL("a deleted row was read");
        } catch (const Failure& failure) {
            QCOMPARE(failure.message(), QStringLiteral("The row cannot be found in odd \"name\" t any more; another "
                                                       "program may have deleted it"));
        }
    }

    // Inserting where the keys leave no room numbers every stored row by its place, the new row's included.
    void crowdedKeysAreRenumbered()
    {
        FreshDatabase fresh;
        QSqlQuery query(fresh.database.connection());
        // Script is emptied and refilled with two rows whose keys leave no double between them.
        // Seventeen significant digits make the text parse back to exactly that double.
        QVERIFY(query.exec(QStringLiteral(R"(DELETE FROM "Script")")));
        QVERIFY(query.exec(QStringLiteral(R"(INSERT INTO "Script" ("ID", "SortKey") VALUES (1, 1.0), (2, %1))")
                               .arg(std::nextafter(1.0, 2.0), 0, 'g', 17)));
        TableStore store(fresh.database, QStringLiteral("Script"), QStringLiteral("ID"), {});
        store.open();
        QList<TableStore::Row> rows = store.readRows();
        // Placing the new row between the two stored rows leaves no key to fit, so every row gets
        // its place number as its key: 1, 2 and 3.
        rows.insert(1, TableStore::Row{0, QVariant(), store.emptyValues()});
        store.insert(rows, 1, store.emptyValues());

        QCOMPARE(rows[0].sortKey.toDouble(), 1.0);
        QCOMPARE(rows[1].sortKey.toDouble(), 2.0);
        QCOMPARE(rows[2].sortKey.toDouble(), 3.0);
        const int id = int(store.fieldNames().indexOf(QStringLiteral("ID")));
        QList<QVariant> order;
        for (const TableStore::Row& row : store.readRows())
            order.append(row.values[id]);
        // Read back in key order, the new row (given ID 3) sits between the two old ones.
        QCOMPARE(order, (QList<QVariant>{1, 3, 2}));
    }
};

QTEST_GUILESS_MAIN(TableStoreTest)
#include "test_table_store.moc"
