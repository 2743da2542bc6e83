#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QSqlQuery;
class ScriptDatabase;

// The SQL of one table of the script database: its columns, its rows read as a snapshot, and the changes of
// single rows named by their rowid. It keeps nothing of the rows itself and knows no cursor, edit or signal;
// the data set that shows the rows hands them in and takes them back. Every failure throws Failure in words
// the user understands, and a failed change leaves the file as it was.
//
// The hidden column SortKey, where the table has one, keeps the rows in the order the user gave them.
class TableStore {
public:
    // A row as the file held it when it was read. values are the fields' values, NULL as no value at all.
    struct Row {
        qint64 rowId = 0;  // 0: not stored yet
        QVariant sortKey;  // no value where the row or the table has none
        QList<QVariant> values;
    };

    // A new row stored with an empty numberingField gets the number after the table's largest. Opening
    // fails for a table that lacks one of the requiredFields, since what is typed into it could not be kept.
    TableStore(ScriptDatabase& database, QString tableName, QString numberingField, QStringList requiredFields);

    // Opens the connection when it is not open yet, then reads the table's columns; throws Failure.
    void open();
    const QString& tableName() const { return tableName_; }
    // Every column but SortKey, in the table's order.
    const QStringList& fieldNames() const { return fieldNames_; }
    bool hasSortKey() const { return hasSortKey_; }
    // Throws Failure for a view, whose rows have no place of their own to be stored in.
    void requireChangeable() const;

    // All rows in their order: by SortKey, rows without one last in the order they were added.
    QList<Row> readRows() const;
    // Throws Failure when the row is gone.
    Row readRow(qint64 rowId) const;
    QList<QVariant> emptyValues() const { return QList<QVariant>(fieldNames_.size()); }

    // Optimistic locking: writes the values that differ from row's, only when the file still holds the row as
    // it was read. row then holds what the file holds now, also when the change was refused because another
    // program (or a rule of the table) changed it or left it alone; that refusal throws Failure.
    void update(Row& row, const QList<QVariant>& values);
    // Stores values as the new row at position in rows, the table's rows in the order shown with the new row
    // (not stored yet) in its place, and puts the row as stored there. Its sort key lies between its
    // neighbours'; where they leave no room every stored row is first given its position as key, in the file
    // and in rows.
    void insert(QList<Row>& rows, int position, const QList<QVariant>& values);
    void remove(qint64 rowId);

    // What a whole-number field is given for a typed value; throws Failure for anything else.
    QVariant validated(int field, const QVariant& value) const;
    // A sort key strictly between the neighbours' keys, a missing neighbour given as std::nullopt (1 for a
    // row alone); none when a neighbour has no key or the keys leave no room between them.
    static std::optional<double> sortKeyBetween(const std::optional<QVariant>& below,
                                                const std::optional<QVariant>& above);

private:
    void readColumns();
    void requireColumns() const;
    QString selectList() const;
    Row rowFrom(const QSqlQuery& query, qint64 rowId, int firstColumn) const;
    [[noreturn]] void throwConflict(Row& row) const;
    double sortKeyFor(QList<Row>& rows, int position);
    void renumberSortKeys(QList<Row>& rows);

    ScriptDatabase& database_;
    QString tableName_;
    QString numberingField_;
    QStringList requiredFields_;
    QStringList fieldNames_;
    QList<bool> integerFields_;
    bool hasSortKey_ = false;
    bool isView_ = false;
};

// What was read and what was typed compare by their text, so "12" typed over 12 is no change.
bool isSameFieldValue(const QVariant& left, const QVariant& right);

// A field's value as a 32-bit whole number, no value for NULL; throws Failure for anything else.
std::optional<qint32> integerValue(const QVariant& value, const QString& fieldName);
