/*
 * Reads and writes one table of the script database through Qt SQL. open() first reads the table's
 * columns: the fields, whether a hidden SortKey column exists, which fields are whole numbers, and
 * whether the name is a view. It then checks the required fields. Rows are read in SortKey order,
 * then by rowid. update() writes only the changed fields, but only where the row still holds every
 * value as read. insert() numbers and places a new row, and remove() deletes by rowid. Writes hold
 * a ScriptDatabase::Writing for their scope, and every database error is thrown as a Failure.
 */
#include "script/TableStore.h"

#include "core/Failure.h"
#include "core/ShownText.h"
#include "script/ScriptDatabase.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>

#include <limits>
#include <utility>

namespace {

const QString SortKey = QStringLiteral("SortKey");

// Doubles each embedded double quote and wraps the name in double quotes, so any table or field
// name is used as an identifier: a"b becomes "a""b".
QString quoted(QString identifier)
{
    return u'"' + identifier.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

[[noreturn]] void failWith(const QSqlError& error)
{
    throw Failure(databaseErrorText(error));
}

// The driver gives NULL as a null text; the store keeps it as no value at all, whatever the column.
QVariant columnValue(const QSqlQuery& query, int column)
{
    return query.isNull(column) ? QVariant() : query.value(column);
}

// A declared type that names INT gives the column integer affinity; such a field holds 32-bit whole numbers.
bool isIntegerType(const QString& declaredType)
{
    return declaredType.contains(QStringLiteral("INT"), Qt::CaseInsensitive);
}

}  // namespace

// A null matches only another null. Other values compare as text, so the integer 5 and the text
// "5" count as the same and the field is not rewritten.
bool isSameFieldValue(const QVariant& left, const QVariant& right)
{
    if (left.isNull() || right.isNull())
        return left.isNull() == right.isNull();
    return left.toString() == right.toString();
}

TableStore::TableStore(ScriptDatabase& database, QString tableName, QString numberingField, QStringList requiredFields)
    : database_(database),
      tableName_(std::move(tableName)),
      numberingField_(std::move(numberingField)),
      requiredFields_(std::move(requiredFields))
{
}

// The database must be open before its schema is queried, and the columns must be read before
// requireColumns can check them.
void TableStore::open()
{
    database_.open();
    readColumns();
    requireColumns();
}

// Every column of the table is a field, except the hidden ordering key.
void TableStore::readColumns()
{
    QSqlQuery columns(database_.connection());
    columns.setForwardOnly(true);
    if (!columns.exec(QStringLiteral("SELECT name, type FROM pragma_table_info(%1)").arg(quoted(tableName_))))
        failWith(columns.lastError());
    fieldNames_.clear();
    integerFields_.clear();
    hasSortKey_ = false;
    while (columns.next()) {
        const QString name = columns.value(0).toString();
        // Keeping SortKey out of fieldNames_ keeps fieldNames_, integerFields_ and each Row's
        // values aligned by index.
        if (name == SortKey) {
            hasSortKey_ = true;
            continue;
        }
        fieldNames_.append(name);
        integerFields_.append(isIntegerType(columns.value(1).toString()));
    }
    // A table whose only column is SortKey still counts as found, with no fields.
    if (fieldNames_.isEmpty() && !hasSortKey_)
        throw Failure(QStringLiteral("no such table: %1").arg(tableName_));
    QSqlQuery kind(database_.connection());
    if (!kind.prepare(QStringLiteral("SELECT type = 'view' FROM sqlite_schema WHERE name = ?")))
        failWith(kind.lastError());
    kind.addBindValue(tableName_);
    if (!kind.exec())
        failWith(kind.lastError());
    // A name with no row in sqlite_schema leaves isView_ false.
    isView_ = kind.next() && kind.value(0).toBool();
}

void TableStore::requireChangeable() const
{
    if (isView_)
        throw Failure(QStringLiteral("%1 is a view in the database file, not a table, so its rows cannot be changed")
                          .arg(tableName_));
}

// A view bound to a missing field would take typing that could never be stored.
void TableStore::requireColumns() const
{
    for (const QString& field : requiredFields_) {
        if (!fieldNames_.contains(field))
            throw Failure(
                QStringLiteral("The table %1 has no field \"%2\", so it cannot be used").arg(tableName_, field));
    }
}

QList<TableStore::Row> TableStore::readRows() const
{
    // Rows that another program added without a key come last, in the order they were added.
    const QString order =
        hasSortKey_ ? QStringLiteral("\"SortKey\" IS NULL, \"SortKey\", rowid") : QStringLiteral("rowid");
    QSqlQuery query(database_.connection());
    query.setForwardOnly(true);
    // The rowid is column 0, so rowFrom reads the fields from column 1 onward and the key after
    // them.
    if (!query.exec(
            QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY %3").arg(selectList(), quoted(tableName_), order)))
        failWith(query.lastError());
    QList<Row> rows;
    while (query.next())
        rows.append(rowFrom(query, query.value(0).toLongLong(), 1));
    // An error met while stepping through the result shows only in lastError once next() has
    // returned false.
    if (query.lastError().isValid())
        failWith(query.lastError());
    return rows;
}

// The fields, then the ordering key (NULL where the table has none).
QString TableStore::selectList() const
{
    QStringList selected;
    for (const QString& field : fieldNames_)
        selected.append(quoted(field));
    selected.append(hasSortKey_ ? quoted(SortKey) : QStringLiteral("NULL"));
    return selected.join(QStringLiteral(", "));
}

TableStore::Row TableStore::rowFrom(const QSqlQuery& query, qint64 rowId, int firstColumn) const
{
    const int fieldCount = int(fieldNames_.size());
    // The key comes right after the fields. With two fields and firstColumn 1, the key is column 3
    // and the values are columns 1 and 2.
    Row row{rowId, columnValue(query, firstColumn + fieldCount), {}};
    row.values.reserve(fieldCount);
    for (int field = 0; field < fieldCount; ++field)
        row.values.append(columnValue(query, firstColumn + field));
    return row;
}

TableStore::Row TableStore::readRow(qint64 rowId) const
{
    QSqlQuery query(database_.connection());
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(selectList(), quoted(tableName_))))
        failWith(query.lastError());
    query.addBindValue(rowId);
    if (!query.exec())
        failWith(query.lastError());
    if (!query.next())
        throw Failure(QStringLiteral("The row cannot be found in %1 any more; another program may have deleted it")
                          .arg(tableName_));
    return rowFrom(query, rowId, 0);
}

// A value typed into a whole-number field is checked here, so the user reads what the field accepts
// rather than the database's own words.
QVariant TableStore::validated(int field, const QVariant& value) const
{
    // Nulls and values of fields that are not whole numbers pass through unchanged.
    if (value.isNull() || !integerFields_[field])
        return value;
    bool isNumber = false;
    // The text is trimmed and then parsed, so " 42 " becomes 42, while "4.5" or "3000000000"
    // fails. The parsed number, not the typed text, is what gets stored.
    const qlonglong number = value.toString().trimmed().toLongLong(&isNumber);
    if (!isNumber || number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        throw Failure(
            QStringLiteral("%1 must be a whole number from -2147483648 to 2147483647.").arg(fieldNames_[field]));
    return number;
}

void TableStore::update(Row& row, const QList<QVariant>& values)
{
    // A rowId of 0 marks a row that is not stored yet, and values must give one entry per field.
    Q_ASSERT(row.rowId != 0 && values.size() == fieldNames_.size());
    const ScriptDatabase::Writing writing(database_);
    QStringList assignments;
    QList<QVariant> changed;
    for (int field = 0; field < fieldNames_.size(); ++field) {
        if (isSameFieldValue(values[field], row.values[field]))
            continue;
        assignments.append(quoted(fieldNames_[field]) + QStringLiteral(" = ?"));
        changed.append(validated(field, values[field]));
    }
    // The WHERE clause repeats every value as it was read, using IS so that NULL matches NULL. If
    // another program changed any field, no row matches and numRowsAffected is 0.
    QStringList unchangedSinceRead{QStringLiteral("rowid = ?")};
    for (const QString& field : fieldNames_)
        unchangedSinceRead.append(quoted(field) + QStringLiteral(" IS ?"));
    QSqlQuery query(database_.connection());
    if (!query.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                           .arg(quoted(tableName_), assignments.join(QStringLiteral(", ")),
                                unchangedSinceRead.join(QStringLiteral(" AND ")))))
        failWith(query.lastError());
    // Binding follows the order of the placeholders: the changed values for SET, then the rowid,
    // then the values as read for the WHERE clause.
    for (const QVariant& value : changed)
        query.addBindValue(value);
    query.addBindValue(row.rowId);
    for (const QVariant& value : row.values)
        query.addBindValue(value);
    if (!query.exec())
        failWith(query.lastError());
    if (query.numRowsAffected() == 0)
        throwConflict(row);
    // The row is read back, so it holds what the database actually stored, after conversions and
    // any trigger.
    row = readRow(row.rowId);
}

// The row is read again, so storing the same change once more knowingly replaces the other program's values.
// A row that still holds what was read was left alone by a rule of the table (a trigger that ignores the
// change), not by another program.
void TableStore::throwConflict(Row& row) const
{
    const Row stored = readRow(row.rowId);
    // The values of a stored row that still equal those read mean the UPDATE found the row but was
    // ignored.
    const bool unchanged = stored.values == row.values;
    row = stored;
    if (unchanged)
        throw Failure(QStringLiteral("The database did not take the change: a rule of the table %1 (a trigger) left "
                                     "the row as it was")
                          .arg(tableName_));
    throw Failure(QStringLiteral("The row was changed by another program since it was read."));
}

void TableStore::insert(QList<Row>& rows, int position, const QList<QVariant>& values)
{
    // The caller has already put a placeholder row (rowId 0) at position, so its neighbours sit at
    // position - 1 and position + 1.
    Q_ASSERT(position >= 0 && position < rows.size() && rows[position].rowId == 0);
    Q_ASSERT(values.size() == fieldNames_.size());
    const ScriptDatabase::Writing writing(database_);
    QStringList columns;
    QStringList placeholders;
    QList<QVariant> stored;
    for (int field = 0; field < fieldNames_.size(); ++field) {
        const QString& name = fieldNames_[field];
        columns.append(quoted(name));
        // For the numbering field, a null value becomes one more than the largest stored number,
        // or 1 in an empty table. A given number is kept.
        placeholders.append(name == numberingField_
                                ? QStringLiteral("coalesce(?, (SELECT coalesce(max(%1), 0) + 1 FROM %2))")
                                      .arg(quoted(name), quoted(tableName_))
                                : QStringLiteral("?"));
        stored.append(validated(field, values[field]));
    }
    if (hasSortKey_) {
        columns.append(quoted(SortKey));
        placeholders.append(QStringLiteral("?"));
        // Added after the fields, so it lines up with the SortKey column appended to columns.
        stored.append(sortKeyFor(rows, position));
    }
    QSqlQuery query(database_.connection());
    if (!query.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(quoted(tableName_), columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")))))
        failWith(query.lastError());
    for (const QVariant& value : stored)
        query.addBindValue(value);
    if (!query.exec())
        failWith(query.lastError());
    // The placeholder is replaced by the stored row, which carries its new rowid, its number and
    // its key.
    rows[position] = readRow(query.lastInsertId().toLongLong());
}

// Neighbour keys 2 and 3 give 2.5. A lower neighbour of 4 alone gives 5, an upper neighbour of 1
// alone gives 0, and no neighbours give 1. A neighbour whose key is null, or keys so close that no
// double lies strictly between them, give nullopt, which asks for renumbering.
std::optional<double> TableStore::sortKeyBetween(const std::optional<QVariant>& below,
                                                 const std::optional<QVariant>& above)
{
    if ((below && below->isNull()) || (above && above->isNull()))
        return std::nullopt;
    if (!below && !above)
        return 1.0;
    if (!above)
        return below->toDouble() + 1;
    if (!below)
        return above->toDouble() - 1;
    const double low = below->toDouble();
    const double high = above->toDouble();
    const double middle = low + (high - low) / 2;
    if (middle > low && middle < high)
        return middle;
    return std::nullopt;
}

// A key between the neighbours' keys keeps the new row where the user put it, also after a restart.
double TableStore::sortKeyFor(QList<Row>& rows, int position)
{
    // A neighbour outside the list is absent (nullopt), which differs from a neighbour present
    // with a null key.
    const auto between = [&rows, position] {
        const auto keyAt = [&rows](int row) {
            return row >= 0 && row < rows.size() ? std::optional<QVariant>(rows[row].sortKey) : std::nullopt;
        };
        return sortKeyBetween(keyAt(position - 1), keyAt(position + 1));
    };
    if (const std::optional<double> key = between())
        return *key;
    // After renumbering, the row at index i has key i + 1. A new row at position 2 then sits
    // between keys 2 and 4 and gets 3, so the second call always finds a key.
    renumberSortKeys(rows);
    return *between();
}

// Gives every stored row its position as key, leaving a gap where the new row goes.
void TableStore::renumberSortKeys(QList<Row>& rows)
{
    QSqlDatabase connection = database_.connection();
    if (!connection.transaction())
        failWith(connection.lastError());
    // Any failure before the commit rolls back, so the stored keys stay as they were. The keys in
    // rows change only after the commit succeeds.
    auto rollBack = qScopeGuard([&connection] { connection.rollback(); });
    QSqlQuery update(connection);
    if (!update.prepare(QStringLiteral("UPDATE %1 SET \"SortKey\" = ? WHERE rowid = ?").arg(quoted(tableName_))))
        failWith(update.lastError());
    for (int row = 0; row < rows.size(); ++row) {
        // The placeholder is not stored, so there is nothing to update; it still takes part in the
        // numbering, which leaves its key free for the new row.
        if (rows[row].rowId == 0)
            continue;
        update.addBindValue(double(row + 1));
        update.addBindValue(rows[row].rowId);
        if (!update.exec())
            failWith(update.lastError());
    }
    if (!connection.commit())
        failWith(connection.lastError());
    rollBack.dismiss();
    for (int row = 0; row < rows.size(); ++row)
        rows[row].sortKey = double(row + 1);
}

void TableStore::remove(qint64 rowId)
{
    // A view is refused before any writing starts.
    requireChangeable();
    Q_ASSERT(rowId != 0);
    const ScriptDatabase::Writing writing(database_);
    QSqlQuery query(database_.connection());
    if (!query.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(tableName_))))
        failWith(query.lastError());
    query.addBindValue(rowId);
    if (!query.exec())
        failWith(query.lastError());
}

// A table made by another tool may hold any text in a field; the message quotes only its beginning.
std::optional<qint32> integerValue(const QVariant& value, const QString& fieldName)
{
    if (value.isNull())
        return std::nullopt;
    bool isNumber = false;
    // Unlike validated, no trimming is done: the value is converted as it stands. An empty field
    // (null) gives no value instead of a failure.
    const qlonglong number = value.toLongLong(&isNumber);
    if (!isNumber || number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        throw Failure(QStringLiteral("'%1' is not a valid integer value for field '%2'")
                          .arg(shownValue(value.toString()), fieldName));
    return qint32(number);
}
