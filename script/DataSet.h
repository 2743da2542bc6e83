#pragma once

#include "script/TableStore.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class ScriptDatabase;

// One table of the script database as the views and the player see it: a snapshot read once at opening,
// one current row shared by everything bound to it, begin and end flags, and a pending edit of the current
// row that is stored before the cursor moves. Its TableStore reads and writes the file; the data set keeps
// the rows read, the cursor, the edit and the signals. Failing stores throw Failure and leave the cursor, the
// state and the typed values as they were.
//
// Re-entry: the state (rows, cursor, flags, edit state) is settled before a signal is emitted.
// - A change of the row list is announced by a pair of signals: aboutToReset and reset,
//   rowAboutToBeInserted and rowInserted, rowAboutToBeRemoved and rowRemoved. The about-to signal comes when
//   all but the row list is settled: the file is changed (a removed row deleted, the edit of the row left
//   stored) and a dropped edit is gone (state Browse), while rowCount, value, currentRow, currentRowKey, bof
//   and eof still tell of the rows as they were. Between the two signals the rows and the cursor change, and
//   on an insertion the new row becomes current in state Insert with no value, since that state belongs to
//   the new row. The done signal comes when everything is settled. Receivers of both (the table models) may
//   read the data set but must not change it (asserted), and the held-back signals below follow.
// - currentRowChanged, stateChanged and dataChanged are held back until the outermost call into the data set
//   has finished its work (or failed), then emitted once each; their receivers may read anything and call
//   any function, moves, inserts and deletes included.
// - updateRecordRequested is emitted inside a store or a move, before the pending edit is stored; its
//   receivers hand over what is typed with setValue and call nothing else.
// - A store that the database refuses throws Failure out of the call that stored; callers that are view
//   callbacks report it once control is back in the event loop.
class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Closed, Browse, Edit, Insert };
    // Names one row for as long as it is in the data set, whatever moves around it.
    using RowKey = quint64;

    // A new row stored with an empty numberingField gets the number after the table's largest. Opening
    // fails for a table that lacks one of the requiredFields, since what is typed into it could not be kept.
    DataSet(ScriptDatabase& database, QString tableName, QString numberingField, QStringList requiredFields = {},
            QObject* parent = nullptr);

    // Opens the connection when it is not open yet, then reads the table; throws Failure.
    void open();
    bool isOpen() const { return state_ != State::Closed; }
    // Reads the table again after it was changed as a whole, dropping any pending edit; the current row is
    // then the first, as after opening.
    void reread();
    QString tableName() const { return store_.tableName(); }
    const QStringList& fieldNames() const { return store_.fieldNames(); }
    int fieldIndex(const QString& fieldName) const { return fieldNames().indexOf(fieldName); }

    int rowCount() const { return int(rows_.size()); }
    int currentRow() const { return current_; }  // -1 on an empty or closed table
    // 0 when there is no current row.
    RowKey currentRowKey() const;
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    State state() const { return state_; }
    // The pending values differ from the stored ones (for a new row: any value was entered).
    bool isModified() const;

    // The current row shows its pending values.
    QVariant value(int row, int field) const;
    QVariant fieldValue(const QString& fieldName) const;
    // NULL, an empty table and a closed table read as 0.
    qint32 fieldAsInt(const QString& fieldName) const;

    // Starts editing the current row; on an empty table it inserts a row.
    void edit();
    // An empty text is stored as NULL.
    void setValue(int field, const QVariant& value);

    void first();
    void prior();
    void next();
    void last();
    void moveTo(int row);
    void insert();
    void append();
    void remove();
    // Removes the row the key names, wherever the cursor is now; nothing when that row is gone already.
    void remove(RowKey row);
    // Drops the pending edit, or the new row.
    void cancel();
    // Stores the pending edit, if any value changed; a new row without any value is dropped.
    void post();

signals:
    void aboutToReset();
    void reset();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void dataChanged(int row);
    // The current row or its begin or end flag changed.
    void currentRowChanged();
    void stateChanged();
    // Bound views hand over what is typed but not yet taken into the row.
    void updateRecordRequested();

private:
    using Row = TableStore::Row;

    void showRows(QList<Row> rows);
    void requireField(int field) const;
    int settle(int target);
    void insertRowAt(int row);
    void removeCurrentRow();
    void removeOtherRow(int row);
    void startEditing();
    int indexOf(RowKey key) const;
    RowKey newKey() { return ++lastKey_; }
    void checkInvariants() const;

    // Runs one public operation; the held-back signals go out when the outermost one ends.
    template <typename Operation>
    void change(Operation&& operation);
    void emitHeldBackSignals();
    void noteCurrentRowChanged() { currentRowNoticed_ = true; }
    void noteStateChanged() { stateNoticed_ = true; }
    void noteDataChanged(int row);
    // Makes a change of the row list between its about-to and done signals, during which the data set must
    // not be changed from outside.
    template <typename Change, typename... Arguments>
    void changeRowList(void (DataSet::*aboutTo)(Arguments...), void (DataSet::*done)(Arguments...), Change&& change,
                       Arguments... arguments);
    void endEdit();
    void setCursor(int row, bool bof, bool eof);
    enum class End { First, Last };
    void moveToEnd(End end);
    void setState(State state);

    TableStore store_;
    QList<Row> rows_;
    // Each row's key, at the row's index.
    QList<RowKey> keys_;
    QList<QVariant> pending_;
    State state_ = State::Closed;
    int current_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    RowKey lastKey_ = 0;
    int operationDepth_ = 0;
    int rowListAnnouncements_ = 0;
    bool currentRowNoticed_ = false;
    bool stateNoticed_ = false;
    QList<RowKey> changedRows_;
};
