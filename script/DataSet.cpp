/*
 * A cursor over the rows of one table, read and written through store_, with a Browse, Edit or
 * Insert state; pending_ holds the current row's edited values until they are posted. Each public
 * operation runs inside change(), which counts nesting and emits the held-back stateChanged,
 * dataChanged and currentRowChanged signals only when the outermost operation ends, even when it
 * ends by an exception. Changes to the row list go through changeRowList, which emits the about-to
 * and done signals around the change. Moves settle first by posting the pending edit, and
 * receivers identify rows by keys that survive insertions and removals.
 */
#include "script/DataSet.h"

#include "core/Failure.h"

#include <QScopeGuard>

#include <utility>

namespace {

QVariant normalised(const QVariant& value)
{
    // An empty string becomes a null value, so setting a new row's field to an empty string does
    // not count as a modification in isModified.
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return QVariant();
    return value;
}

}  // namespace

DataSet::DataSet(ScriptDatabase& database, QString tableName, QString numberingField, QStringList requiredFields,
                 QObject* parent)
    : QObject(parent), store_(database, std::move(tableName), std::move(numberingField), std::move(requiredFields))
{
}

template <typename Operation>
void DataSet::change(Operation&& operation)
{
    Q_ASSERT_X(rowListAnnouncements_ == 0, "DataSet", "changed while its row list is being announced");
    ++operationDepth_;
    try {
        operation();
    } catch (...) {
        // The depth is also decreased on the failure path, so signals noted before the throw still
        // go out and later operations are not held back.
        if (--operationDepth_ == 0)
            emitHeldBackSignals();
        throw;
    }
    if (--operationDepth_ == 0)
        emitHeldBackSignals();
}

// Receivers may call back in: each of them starts an operation of its own, so nothing here is kept
// across an emit but the local copies.
void DataSet::emitHeldBackSignals()
{
    checkInvariants();
    // The flags are cleared before any emit, so a receiver that starts a new operation has its own
    // changes noted afresh.
    const bool state = std::exchange(stateNoticed_, false);
    const bool current = std::exchange(currentRowNoticed_, false);
    const QList<RowKey> changed = std::exchange(changedRows_, {});
    if (state)
        emit stateChanged();
    for (const RowKey key : changed) {
        // Rows are found by key at emit time because an earlier receiver may have moved or removed
        // them; a row that is gone (-1) is skipped.
        const int row = indexOf(key);
        if (row >= 0)
            emit dataChanged(row);
    }
    if (current)
        emit currentRowChanged();
}

void DataSet::noteDataChanged(int row)
{
    Q_ASSERT(row >= 0 && row < rowCount());
    // A row changed several times within one operation gets a single dataChanged.
    if (!changedRows_.contains(keys_[row]))
        changedRows_.append(keys_[row]);
}

template <typename Change, typename... Arguments>
void DataSet::changeRowList(void (DataSet::*aboutTo)(Arguments...), void (DataSet::*done)(Arguments...),
                            Change&& change, Arguments... arguments)
{
    checkInvariants();
    ++rowListAnnouncements_;
    // The guard decreases the count even when the change throws, so later changes are not refused.
    const auto quiet = qScopeGuard([this] { --rowListAnnouncements_; });
    emit(this->*aboutTo)(arguments...);
    change();
    checkInvariants();
    emit(this->*done)(arguments...);
}

void DataSet::checkInvariants() const
{
    Q_ASSERT(keys_.size() == rows_.size());
    Q_ASSERT(current_ >= -1 && current_ < rowCount());
    // While the data set is open, there is a current row exactly when there are rows.
    Q_ASSERT(state_ == State::Closed || (current_ == -1) == rows_.isEmpty());
    Q_ASSERT(!rows_.isEmpty() || (bof_ && eof_));
    Q_ASSERT((state_ == State::Edit || state_ == State::Insert) == !pending_.isEmpty() || fieldNames().isEmpty());
    Q_ASSERT(state_ != State::Insert || rows_[current_].rowId == 0);
    Q_ASSERT(state_ != State::Edit || rows_[current_].rowId != 0);
}

void DataSet::open()
{
    if (isOpen())
        return;
    change([this] {
        store_.open();
        showRows(store_.readRows());
    });
}

void DataSet::reread()
{
    if (!isOpen())
        return;
    change([this] { showRows(store_.readRows()); });
}

void DataSet::showRows(QList<Row> rows)
{
    // Dropping pending_ before the reset discards an edit that was not posted; the rows shown are
    // those just read.
    pending_.clear();
    state_ = State::Browse;
    changeRowList(&DataSet::aboutToReset, &DataSet::reset, [this, &rows] {
        rows_ = std::move(rows);
        keys_.clear();
        for (int row = 0; row < rowCount(); ++row)
            keys_.append(newKey());
        // After a reset the cursor is on the first row with bof set; eof is set only when there
        // are no rows.
        current_ = rows_.isEmpty() ? -1 : 0;
        bof_ = true;
        eof_ = rows_.isEmpty();
    });
    noteStateChanged();
    noteCurrentRowChanged();
}

DataSet::RowKey DataSet::currentRowKey() const
{
    // 0 stands for no current row.
    return current_ < 0 ? 0 : keys_[current_];
}

int DataSet::indexOf(RowKey key) const
{
    return int(keys_.indexOf(key));
}

bool DataSet::isModified() const
{
    if (state_ == State::Edit) {
        // An edited row counts as modified when any pending field differs from the stored value; a
        // new row counts as modified when any field is not null.
        for (int field = 0; field < pending_.size(); ++field)
            if (!isSameFieldValue(pending_[field], rows_[current_].values[field]))
                return true;
    }
    if (state_ == State::Insert) {
        for (const QVariant& value : pending_)
            if (!value.isNull())
                return true;
    }
    return false;
}

QVariant DataSet::value(int row, int field) const
{
    Q_ASSERT(row >= 0 && row < rowCount() && field >= 0 && field < fieldNames().size());
    // The current row reads its pending values while it is edited or inserted, so views show edits
    // that are not posted yet.
    const bool pending = row == current_ && (state_ == State::Edit || state_ == State::Insert);
    return pending ? pending_[field] : rows_[row].values[field];
}

QVariant DataSet::fieldValue(const QString& fieldName) const
{
    if (!isOpen())
        return QVariant();
    const int field = fieldIndex(fieldName);
    requireField(field);
    // A closed data set returns null before the field name is checked; an open one throws on an
    // unknown field.
    return current_ < 0 ? QVariant() : value(current_, field);
}

qint32 DataSet::fieldAsInt(const QString& fieldName) const
{
    return integerValue(fieldValue(fieldName), fieldName).value_or(0);
}

void DataSet::requireField(int field) const
{
    if (field < 0 || field >= fieldNames().size())
        throw Failure(QStringLiteral("%1: Field not found").arg(tableName()));
}

void DataSet::edit()
{
    change([this] { startEditing(); });
}

// On an empty table editing means a new row.
void DataSet::startEditing()
{
    if (state_ != State::Browse)
        return;
    store_.requireChangeable();
    if (rows_.isEmpty()) {
        insertRowAt(0);
        return;
    }
    pending_ = rows_[current_].values;
    setState(State::Edit);
}

void DataSet::setValue(int field, const QVariant& value)
{
    if (!isOpen())
        return;
    requireField(field);
    change([&] {
        // startEditing does nothing in Edit or Insert, so successive setValue calls build up one
        // pending row.
        startEditing();
        pending_[field] = normalised(value);
        noteDataChanged(current_);
    });
}

void DataSet::first()
{
    change([this] { moveToEnd(End::First); });
}

void DataSet::prior()
{
    if (!isOpen())
        return;
    change([this] {
        // settle may drop an untouched new row and renumber the target. At row 0 without bof, the
        // target is -1, so the cursor stays on row 0 and sets bof; a second prior returns early.
        const int target = settle(current_ - 1);
        if (bof_)
            return;
        if (target >= 0)
            setCursor(target, false, false);
        else
            setCursor(0, true, false);
    });
}

void DataSet::next()
{
    if (!isOpen())
        return;
    change([this] {
        const int target = settle(current_ + 1);
        if (eof_)
            return;
        // Past the last row, the cursor stays on it and sets eof, mirroring prior.
        if (target < rowCount())
            setCursor(target, false, false);
        else
            setCursor(rowCount() - 1, false, true);
    });
}

void DataSet::last()
{
    change([this] { moveToEnd(End::Last); });
}

void DataSet::moveToEnd(End end)
{
    if (!isOpen())
        return;
    // Only the posting matters here; the renumbered target is not needed.
    settle(current_);
    if (rows_.isEmpty())
        setCursor(-1, true, true);
    else if (end == End::First)
        setCursor(0, true, false);
    else
        setCursor(rowCount() - 1, false, true);
}

void DataSet::moveTo(int row)
{
    // A move to the row already current returns before anything is posted.
    if (!isOpen() || row == current_)
        return;
    change([this, row] {
        const int target = settle(row);
        // Out-of-range targets are clamped to the first or last row; on an empty set the cursor
        // does not move.
        if (!rows_.isEmpty())
            setCursor(qBound(0, target, rowCount() - 1), false, false);
    });
}

void DataSet::insert()
{
    if (!isOpen())
        return;
    // qMax turns "no current row" (-1) into an insertion at row 0.
    change([this] { insertRowAt(qMax(0, settle(current_))); });
}

void DataSet::append()
{
    if (!isOpen())
        return;
    change([this] {
        settle(current_);
        insertRowAt(rowCount());
    });
}

void DataSet::remove()
{
    if (!isOpen() || current_ < 0)
        return;
    change([this] {
        // A row being inserted was never stored (rowId 0), so only the list loses it.
        if (state_ != State::Insert)
            store_.remove(rows_[current_].rowId);
        removeCurrentRow();
    });
}

void DataSet::remove(RowKey key)
{
    if (!isOpen())
        return;
    const int row = indexOf(key);
    if (row < 0)
        return;
    if (row == current_) {
        remove();
        return;
    }
    change([this, row] { removeOtherRow(row); });
}

// Only the current row can be unstored, so another row is always in the file.
void DataSet::removeOtherRow(int row)
{
    Q_ASSERT(row != current_ && rows_[row].rowId != 0);
    store_.remove(rows_[row].rowId);
    // Removing a row above the cursor shifts the index to keep the same row current: with current
    // 5, removing row 2 leaves current at 4.
    const bool currentMoves = row < current_;
    changeRowList(
        &DataSet::rowAboutToBeRemoved, &DataSet::rowRemoved,
        [this, row, currentMoves] {
            rows_.removeAt(row);
            keys_.removeAt(row);
            if (currentMoves)
                --current_;
        },
        row);
    if (currentMoves)
        noteCurrentRowChanged();
}

void DataSet::cancel()
{
    change([this] {
        if (state_ == State::Insert)
            removeCurrentRow();
        else if (state_ == State::Edit)
            endEdit();
    });
}

void DataSet::endEdit()
{
    pending_.clear();
    setState(State::Browse);
    noteDataChanged(current_);
}

void DataSet::post()
{
    change([this] {
        // Emitted first so that receivers can pass their values in through setValue before the
        // state is examined.
        emit updateRecordRequested();
        if (state_ == State::Edit) {
            if (isModified())
                store_.update(rows_[current_], pending_);
            endEdit();
        } else if (state_ == State::Insert) {
            if (isModified()) {
                store_.insert(rows_, current_, pending_);
                endEdit();
            } else {
                // A new row left untouched is dropped instead of stored.
                removeCurrentRow();
            }
        }
    });
}

// Every move first stores the pending edit; the target is renumbered when an untouched new row goes away.
int DataSet::settle(int target)
{
    // Emitted before dropsNewRow is computed, so that values receivers write count in isModified.
    emit updateRecordRequested();
    const bool dropsNewRow = state_ == State::Insert && !isModified();
    const int dropped = current_;
    post();
    // With an untouched new row at 2 and a target of 3, the drop makes the target 2.
    return dropsNewRow && target > dropped ? target - 1 : target;
}

void DataSet::insertRowAt(int row)
{
    store_.requireChangeable();
    Q_ASSERT(state_ == State::Browse);
    changeRowList(
        &DataSet::rowAboutToBeInserted, &DataSet::rowInserted,
        [this, row] {
            // rowId 0 marks a row that is not stored yet, as checkInvariants requires in Insert.
            rows_.insert(row, Row{0, QVariant(), store_.emptyValues()});
            keys_.insert(row, newKey());
            pending_ = store_.emptyValues();
            state_ = State::Insert;
            current_ = row;
            bof_ = false;
            eof_ = false;
        },
        row);
    noteStateChanged();
    noteCurrentRowChanged();
}

// The cursor stays at the same place, which now shows the row after the removed one (or the new last row).
void DataSet::removeCurrentRow()
{
    Q_ASSERT(current_ >= 0);
    const int row = current_;
    pending_.clear();
    setState(State::Browse);
    changeRowList(
        &DataSet::rowAboutToBeRemoved, &DataSet::rowRemoved,
        [this, row] {
            rows_.removeAt(row);
            keys_.removeAt(row);
            // With 3 rows, removing row 2 leaves current at 1; removing row 0 leaves current at 0,
            // which now shows the former row 1.
            current_ = rows_.isEmpty() ? -1 : qMin(row, rowCount() - 1);
            bof_ = rows_.isEmpty();
            eof_ = rows_.isEmpty();
        },
        row);
    noteCurrentRowChanged();
}

void DataSet::setCursor(int row, bool bof, bool eof)
{
    // Nothing is noted when nothing moves, so no extra currentRowChanged is emitted.
    if (row == current_ && bof == bof_ && eof == eof_)
        return;
    current_ = row;
    bof_ = bof;
    eof_ = eof;
    noteCurrentRowChanged();
}

void DataSet::setState(State state)
{
    if (state == state_)
        return;
    state_ = state;
    noteStateChanged();
}
