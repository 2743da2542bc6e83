// Seeded random sequences of what a user does to the script (typing in the grid and the edit boxes, Escape,
// Insert, Down, Ctrl+Delete, the navigator, clicks on rows, player steps), driven through the real grid,
// navigator and edit boxes over a real database file, and checked after every step against a plain model of
// the editing rules and, after every store, against the file itself.
//
// QUILLET_RANDOM_SECONDS sets how long it runs (default 4); QUILLET_RANDOM_SEED replays one sequence.

#include "test_dataset_fixture.h"

#include <memory>

#include "core/Failure.h"
#include "ui/DataControls.h"
#include "ui/ErrorReport.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>
#include <QToolButton>

#include <csignal>
#include <cstdio>
#include <limits>
#include <optional>
#include <unistd.h>

namespace {

using Button = DBNavigator::Button;
constexpr int FieldCount = 3;  // ID, Script Command, Data
// One order serves the model's values, the grid's columns and the SELECT in
// ScriptFile::storedRows, so a field index means the same column in all three.
const QString Fields[FieldCount] = {QStringLiteral("ID"), QStringLiteral("Script Command"), QStringLiteral("Data")};

// ---------------------------------------------------------------------------------------------------------
// The reference model: rows as stored, one current row with begin and end flags, the edit state with the
// values typed into the row, and the grid's open cell editor. Rows are named by a serial so that moves
// relative to a new row that goes away land where the user expects.

using Stored = std::optional<qint64>;
using Typed = std::optional<QString>;

// A row keeps its serial while others are inserted or removed around it; stored is false for a new
// row not yet stored, which storedRows skips; an empty value stands for NULL.
struct ModelRow {
    int serial;
    bool stored;
    std::array<Stored, FieldCount> values;
};

// The column where typing opened the grid's editor, and all the text typed into it so far.
struct CellEditor {
    int column;
    QString text;
};

class EditingModel {
public:
    enum class State { Browse, Edit, Insert };

    // Rows from the file start as stored, with serials 1, 2, 3 in order; the cursor is on the
    // first row with bof set, and eof is set only when there are no rows.
    explicit EditingModel(const QList<Values>& rows)
    {
        for (const Values& row : rows)
            rows_.push_back({nextSerial_++, true, {row[0].toLongLong(), row[1].toLongLong(), row[2].toLongLong()}});
        current_ = rows_.empty() ? -1 : 0;
        bof_ = true;
        eof_ = rows_.empty();
    }

    // Each operation returns false when the store was refused (one error report, nothing else changed).
    bool first()
    {
        return settleThen([this] { toEnd(true); });
    }
    bool last()
    {
        return settleThen([this] { toEnd(false); });
    }
    bool next()
    {
        // The target is taken by serial before settling, because settle may drop an untouched new
        // row; in [A, new, B] with the cursor on new, B is the target, and after new goes away
        // indexOf finds B at index 1.
        const int target = current_ + 1 < rowCount() ? rows_[current_ + 1].serial : -1;
        return settleThen([this, target] {
            // Already past the end: next does nothing more.
            if (eof_)
                return;
            if (target >= 0)
                place(indexOf(target), false, false);
            else
                place(rowCount() - 1, false, true);
        });
    }
    bool prior()
    {
        const int target = current_ > 0 ? rows_[current_ - 1].serial : -1;
        return settleThen([this, target] {
            if (bof_)
                return;
            if (target >= 0)
                place(indexOf(target), false, false);
            else
                place(0, true, false);
        });
    }
    bool moveTo(int row)
    {
        // A click on the current row settles nothing, so pending values stay pending.
        if (row == current_)
            return true;
        const int target = rows_[row].serial;
        return settleThen([this, target] { place(indexOf(target), false, false); });
    }
    // The new row takes the current row's place, also when that was an untouched new row that goes away.
    bool insert()
    {
        // With no current row (-1) the new row goes at 0; the min covers a dropped new row at the
        // end: in [A, new] with the cursor on new, at is 1, settle leaves [A], and the insert
        // lands at 1.
        const int at = std::max(0, current_);
        return settleThen([this, at] { insertAt(std::min(at, rowCount())); });
    }
    bool append()
    {
        // Used when Down is pressed on the last row.
        return settleThen([this] { insertAt(rowCount()); });
    }
    // Nothing is settled: the row and its pending values go away, the cursor keeps its index or
    // falls to the new last row, and both flags are set only when no row is left.
    void remove()
    {
        if (current_ < 0)
            return;
        const int row = current_;
        rows_.erase(rows_.begin() + row);
        state_ = State::Browse;
        current_ = rows_.empty() ? -1 : std::min(row, rowCount() - 1);
        bof_ = eof_ = rows_.empty();
        editor_.reset();
    }
    void cancel()
    {
        // Escape on a new row removes it; in Edit the pending values are only left unused, since
        // shown reads them only outside Browse.
        if (state_ == State::Insert)
            remove();
        else if (state_ == State::Edit)
            state_ = State::Browse;
    }
    // A value taken into the current row from a cell or an edit box.
    void setValue(int field, const QString& text)
    {
        startEditing();
        // An empty text stands for NULL.
        pending_[field] = text.isEmpty() ? Typed() : Typed(text);
    }
    void startEditing()
    {
        if (state_ != State::Browse)
            return;
        // Editing with no rows at all starts an insert at row 0 instead.
        if (rows_.empty()) {
            insertAt(0);
            return;
        }
        // Pending starts as the stored values in text form, so settle can tell which fields the
        // user changed.
        for (int field = 0; field < FieldCount; ++field)
            pending_[field] = textOf(rows_[current_].values[field]);
        state_ = State::Edit;
    }

    // The grid's cell editor: typing opens it on the current cell; leaving the cell takes its text into the
    // row; a store hands its text over too but leaves it open until the current row changes.
    std::optional<CellEditor>& editor() { return editor_; }
    void handOverEditor()
    {
        // The editor stays open; only its text becomes the pending value.
        if (editor_)
            setValue(editor_->column, editor_->text);
    }

    int rowCount() const { return int(rows_.size()); }
    int currentRow() const { return current_; }
    int currentSerial() const { return current_ < 0 ? -1 : rows_[current_].serial; }
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    State state() const { return state_; }
    QString shown(int row, int field) const
    {
        // While the row is being edited or inserted, the grid is expected to show the typed text,
        // not the stored value.
        if (row == current_ && state_ != State::Browse)
            return pending_[field].value_or(QString());
        return textOf(rows_[row].values[field]).value_or(QString());
    }
    QList<Values> storedRows() const
    {
        QList<Values> rows;
        for (const ModelRow& row : rows_) {
            if (!row.stored)
                continue;
            Values values;
            for (const Stored& value : row.values)
                values.append(value ? QVariant(*value) : QVariant());
            rows.append(values);
        }
        return rows;
    }

private:
    static Typed textOf(const Stored& value) { return value ? Typed(QString::number(*value)) : Typed(); }

    // Returns nullopt for a refused text and an empty Stored for NULL; " 12 " is trimmed to 12,
    // while "abc" and "2147483648", one above the qint32 maximum, are refused.
    static std::optional<Stored> accepted(const Typed& typed)
    {
        if (!typed)
            return Stored();
        bool number = false;
        const qlonglong value = typed->trimmed().toLongLong(&number);
        if (!number || value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
            return std::nullopt;
        return Stored(value);
    }

    // -1 when no row has that serial.
    int indexOf(int serial) const
    {
        for (int row = 0; row < rowCount(); ++row)
            if (rows_[row].serial == serial)
                return row;
        return -1;
    }

    // The pending row is stored (or dropped, when new and untouched) before the move runs.
    template <typename Move>
    bool settleThen(Move move)
    {
        // Text in an open cell editor counts as typed before storing, so moving away with the
        // editor open stores it.
        handOverEditor();
        // A refused store returns before the move, leaving the state, the cursor and the editor as
        // they were.
        if (!settle())
            return false;
        // Compared by serial, because the index can stay the same while a different row moves into
        // it.
        const int before = currentSerial();
        move();
        // A cell editor that stays open shows the row's values as they now are.
        if (currentSerial() != before)
            editor_.reset();
        else if (editor_)
            editor_->text = shown(current_, editor_->column);
        return true;
    }

    bool settle()
    {
        if (state_ == State::Browse)
            return true;
        // Values are built in a copy, so a refused field leaves the row untouched.
        ModelRow& row = rows_[current_];
        std::array<Stored, FieldCount> values = row.values;
        bool changed = false;
        for (int field = 0; field < FieldCount; ++field) {
            // Edit counts a field as changed when its text differs from the stored value's text,
            // so typing "07" over 7 counts; Insert counts only fields that were given a value.
            if (state_ == State::Edit ? pending_[field] == textOf(row.values[field]) : !pending_[field])
                continue;
            const std::optional<Stored> value = accepted(pending_[field]);
            if (!value)
                return false;
            values[field] = *value;
            changed = true;
        }
        // A new row in which nothing was entered is dropped rather than stored.
        if (state_ == State::Insert && !changed) {
            remove();
            return true;
        }
        // A new row without an ID gets one above the largest stored ID, or 1 when there is none;
        // stored IDs 3 and 5 give 6, and the unstored row itself is skipped.
        if (state_ == State::Insert && !values[0]) {
            Stored largest;
            for (const ModelRow& other : rows_)
                if (other.stored && other.values[0])
                    largest = std::max(largest.value_or(*other.values[0]), *other.values[0]);
            values[0] = largest.value_or(0) + 1;
        }
        row.values = values;
        row.stored = true;
        state_ = State::Browse;
        return true;
    }

    void toEnd(bool first)
    {
        // With no rows the cursor is -1 and both flags are set.
        if (rows_.empty())
            place(-1, true, true);
        else if (first)
            place(0, true, false);
        else
            place(rowCount() - 1, false, true);
    }

    void place(int row, bool bof, bool eof)
    {
        current_ = row;
        bof_ = bof;
        eof_ = eof;
    }

    void insertAt(int row)
    {
        // The new row has no values and is not stored; pending is cleared, any cell editor closes,
        // and neither flag is set.
        rows_.insert(rows_.begin() + row, ModelRow{nextSerial_++, false, {}});
        pending_ = {};
        state_ = State::Insert;
        editor_.reset();
        place(row, false, false);
    }

    std::vector<ModelRow> rows_;
    // Texts for the current row, read only while the state is Edit or Insert.
    std::array<Typed, FieldCount> pending_;
    State state_ = State::Browse;
    int current_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    // Serials only grow, so a removed row's serial is never given to another row.
    int nextSerial_ = 1;
    std::optional<CellEditor> editor_;
};

// ---------------------------------------------------------------------------------------------------------
// Operations, as plain data so that a failing sequence can be replayed and shortened.

enum class Kind {
    TypeInCell,
    LeaveCell,
    Escape,
    InsertKey,
    DownKey,
    DeleteKeyOk,
    DeleteKeyCancel,
    Navigator,
    NavigatorDeleteCancel,
    ClickRow,
    EditBox,
    EditBoxEscape,
    PlayerStep,
};
// Relies on PlayerStep being the last kind; a new kind must go before it and get a name in
// describe.
constexpr int KindCount = int(Kind::PlayerStep) + 1;

struct Operation {
    Kind kind;
    int number;  // a row, a column, a button or a field, taken modulo what is there
    QString text;
};

QString describe(const Operation& operation)
{
    // Indexed by Kind, in the same order as the enum.
    static const char* const names[KindCount] = {"type in cell",
                                                 "leave cell",
                                                 "Escape",
                                                 "Insert",
                                                 "Down",
                                                 "Ctrl+Delete, OK",
                                                 "Ctrl+Delete, Cancel",
                                                 "navigator",
                                                 "navigator delete, Cancel",
                                                 "click row",
                                                 "edit box",
                                                 "Escape in edit box",
                                                 "player step"};
    return QStringLiteral("%1 %2 '%3'")
        .arg(QLatin1String(names[int(operation.kind)]))
        .arg(operation.number)
        .arg(operation.text);
}

Operation randomOperation(QRandomGenerator& random)
{
    // Besides plain numbers, the texts include an empty one that clears a field, padded,
    // non-numeric and out-of-range values that a store must refuse.
    static const char* const texts[] = {"1", "7", "19", "-5", "", " 12 ", "abc", "2147483648", "20"};
    const QString text = QString::fromLatin1(texts[random.bounded(int(std::size(texts)))]);
    // number is below 6; the navigator step casts it straight to a Button.
    return {Kind(random.bounded(KindCount)), int(random.bounded(6)), text};
}

QList<Values> randomRows(QRandomGenerator& random)
{
    QList<Values> rows;
    // Between 0 and 4 rows, with IDs 1 to count in order, commands 1 to 20 and data 0 to 299,
    // since bounded excludes its upper limit.
    const int count = random.bounded(5);
    for (int line = 1; line <= count; ++line)
        rows.append({line, random.bounded(1, 21), random.bounded(0, 300)});
    return rows;
}

// ---------------------------------------------------------------------------------------------------------
// One database file for all sequences; each sequence refills its Script table and opens a new data set.

class ScriptFile {
public:
    ScriptFile() : database_(folder_.filePath(QStringLiteral("Quillet2005.db")))
    {
        // SQLite no longer waits for writes to reach the disk; the file lives in a temporary
        // folder and only its contents are compared.
        database_.open();
        QSqlQuery(database_.connection()).exec(QStringLiteral("PRAGMA synchronous = OFF"));
    }

    std::unique_ptr<DataSet> openWith(const QList<Values>& rows)
    {
        QSqlDatabase connection = database_.connection();
        // Refilling the table happens in one transaction; a failed fill ends the run with qFatal
        // after the commit.
        connection.transaction();
        const bool filled = fillScript(connection, rows);
        connection.commit();
        if (!filled)
            qFatal("cannot fill the script table");
        // A new data set for each sequence, so no cursor or edit state carries over from the
        // previous one.
        auto script = std::make_unique<DataSet>(database_, QStringLiteral("Script"), QStringLiteral("ID"));
        script->open();
        return script;
    }

    QList<Values> storedRows() const
    {
        QList<Values> rows;
        QSqlQuery query(database_.connection());
        // Read in SortKey order, which the comparison expects to match the model's row order; NULL
        // becomes an invalid QVariant, as the model's storedRows gives it.
        query.exec(QStringLiteral("SELECT \"ID\", \"Script Command\", \"Data\" FROM \"Script\" ORDER BY \"SortKey\""));
        while (query.next()) {
            Values row;
            for (int column = 0; column < FieldCount; ++column)
                row.append(query.isNull(column) ? QVariant() : query.value(column));
            rows.append(row);
        }
        return rows;
    }

private:
    QTemporaryDir folder_;
    ScriptDatabase database_;
};

ScriptFile& scriptFile()
{
    // Made on first use, which is after QApplication exists, and shared by every sequence and
    // every shortening run.
    static ScriptFile file;
    return file;
}

// ---------------------------------------------------------------------------------------------------------
// The real views over a real file, driven as a user drives them.

class Views {
public:
    // The grid columns carry display titles and widths; the model tester checks the grid's model
    // and reports as warnings, which the message handler collects.
    explicit Views(DataSet& script)
        : script_(script),
          grid_(new DBGrid(script_,
                           {{Fields[0], QStringLiteral("Line"), 39},
                            {Fields[1], QStringLiteral("Command"), 77},
                            {Fields[2], QStringLiteral("Data"), 41}},
                           DBGrid::Editing::Editable, &window_)),
          navigator_(new DBNavigator(
              script_, {Button::First, Button::Prior, Button::Next, Button::Last, Button::Insert, Button::Delete},
              &window_)),
          commandEdit_(new DBEdit(script_, Fields[1], &window_)),
          dataEdit_(new DBEdit(script_, Fields[2], &window_)),
          tester_(grid_->model(), QAbstractItemModelTester::FailureReportingMode::Warning)
    {
        // Fixed sizes give every cell a rectangle that clicks can hit.
        grid_->setGeometry(0, 0, 201, 136);
        navigator_->setGeometry(0, 140, 192, 25);
        commandEdit_->setGeometry(60, 170, 81, 21);
        dataEdit_->setGeometry(150, 170, 49, 21);
        // Nothing here is looked at: painting would only cost time.
        window_.setUpdatesEnabled(false);
        window_.show();
        // The window is made active and the grid focused, so key clicks and focus changes behave
        // as they do for a user.
        QApplication::setActiveWindow(&window_);
        grid_->setFocus();
        // The grid starts on the first cell, matching the model's cursor on row 0.
        if (script_.rowCount() > 0)
            grid_->setCurrentIndex(grid_->model()->index(0, 0));
    }

    DBGrid& grid() { return *grid_; }
    // The open cell editor is taken to be the index widget of the current cell; null when none is
    // open.
    QWidget* cellEditor() const { return grid_->indexWidget(grid_->currentIndex()); }

    void key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    // To the open cell editor, or to the grid, which then opens one.
    void gridKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Keys go to an open editor; otherwise to the grid, which gets focus first.
        QWidget* editor = cellEditor();
        if (!editor)
            grid_->setFocus();
        QTest::keyClick(editor ? editor : grid_, Qt::Key(key), modifiers);
    }
    void typeInCell(const QString& text)
    {
        // One character at a time, because the first key opens an editor and the later keys must
        // go to it.
        for (const QChar character : text) {
            QWidget* editor = cellEditor();
            if (!editor)
                grid_->setFocus();
            QTest::keyClicks(editor ? editor : grid_, QString(character));
        }
    }
    void click(int row, int column)
    {
        // Clicks the centre of the cell's rectangle in the viewport.
        const QRect cell = grid_->visualRect(grid_->model()->index(row, column));
        QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void press(Button which) { navigator_->button(which)->click(); }
    QToolButton* button(Button which) { return navigator_->button(which); }
    // Field 1 is the command box; every other field number gives the data box.
    DBEdit* edit(int field) { return field == 1 ? commandEdit_ : dataEdit_; }

private:
    DataSet& script_;
    // Declared before the control pointers, so it exists when they are created with it as parent;
    // it deletes them when it goes.
    QWidget window_;
    DBGrid* grid_;
    DBNavigator* navigator_;
    DBEdit* commandEdit_;
    DBEdit* dataEdit_;
    // Declared last, so it is destroyed first, while the grid and its model still exist.
    QAbstractItemModelTester tester_;
};

// Globals, because the message handler is a plain function.
QStringList modelTesterWarnings;
QtMessageHandler defaultMessageHandler = nullptr;

void collectModelTesterWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Collects only non-debug messages of the qt.modeltest category; every other message goes on
    // to the previous handler.
    if (type != QtDebugMsg && QByteArray(context.category ? context.category : "") == "qt.modeltest")
        modelTesterWarnings.append(message);
    else
        defaultMessageHandler(type, context, message);
}

// A sig_atomic_t, so the crash handler can read the seed.
volatile std::sig_atomic_t runningSeed = 0;

void reportSeedAndCrash(int signal)
{
    char text[96];
    // Formats with snprintf and writes straight to stderr with POSIX write; the (void)! discards
    // write's result.
    const int length = std::snprintf(text, sizeof text, "crashed in the sequence of seed %d\n", int(runningSeed));
    (void)!write(STDERR_FILENO, text, std::size_t(length));
    // Restores the default action and raises the signal again, so the process still ends with the
    // original signal.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// One sequence: the operations applied to both sides, compared after each. Returns what differed, with the
// number of the step, or nothing.
class Sequence {
public:
    // The model starts from the same rows the table was refilled with; the hooks capture this, so
    // only one Sequence may exist at a time.
    Sequence(const QList<Values>& rows, bool deleteAnswer = true)
        : script_(scriptFile().openWith(rows)), model_(rows), views_(*script_), deleteAnswer_(deleteAnswer)
    {
        setFailurePresenter([this](const QString& text) { reports_.append(text); });
        setDeleteConfirmation([this] { return deleteAnswer_; });
    }
    // Clears the hooks so they no longer point at this sequence.
    ~Sequence()
    {
        setFailurePresenter({});
        setDeleteConfirmation({});
    }

    QString run(const QList<Operation>& operations)
    {
        // Stops at the first difference and names its step counting from 1.
        for (int step = 0; step < operations.size(); ++step) {
            apply(operations[step]);
            const QString difference = compare();
            if (!difference.isEmpty())
                return QStringLiteral("after step %1 (%2): %3")
                    .arg(step + 1)
                    .arg(describe(operations[step]), difference);
        }
        return QString();
    }

private:
    DataSet& script() { return *script_; }

    // A refused store must add exactly one error report; either way the file is compared at the
    // next check.
    void expectStore(bool stored)
    {
        if (!stored)
            ++expectedReports_;
        checkFile_ = true;
    }

    void apply(const Operation& operation)
    {
        switch (operation.kind) {
        case Kind::TypeInCell:
            // With no rows there is no cell to type into.
            if (model_.rowCount() == 0)
                return;
            views_.typeInCell(operation.text);
            // An empty text sends no keys, so the model stays as it is.
            if (operation.text.isEmpty())
                return;
            // The first text opens an editor on the grid's current column; later text is appended
            // to it.
            if (model_.editor())
                model_.editor()->text += operation.text;
            else
                model_.editor() = CellEditor{views_.grid().currentIndex().column(), operation.text};
            return;
        case Kind::LeaveCell:
            if (model_.rowCount() == 0)
                return;
            // Clicks one or two columns to the right in the same row, wrapping: column 2 with
            // number 1 goes to (2 + 1 + 1) % 3 = 1; the row does not change, so nothing is stored.
            views_.click(model_.currentRow(),
                         (views_.grid().currentIndex().column() + 1 + operation.number % 2) % FieldCount);
            model_.handOverEditor();
            model_.editor().reset();
            return;
        case Kind::Escape:
            views_.gridKey(Qt::Key_Escape);
            // Escape closes an open cell editor and does nothing else; without one it cancels the
            // row edit.
            if (model_.editor())
                model_.editor().reset();
            else
                model_.cancel();
            return;
        case Kind::InsertKey:
            // Insert is not tried while a cell editor is open.
            if (model_.editor())
                return;
            views_.gridKey(Qt::Key_Insert);
            expectStore(model_.insert());
            return;
        case Kind::DownKey:
            downKey();
            return;
        case Kind::DeleteKeyOk:
        case Kind::DeleteKeyCancel:
            if (model_.editor() || model_.rowCount() == 0)
                return;
            // The confirmation hook returns deleteAnswer_, so it is set before the key; on Cancel
            // nothing changes.
            deleteAnswer_ = operation.kind == Kind::DeleteKeyOk;
            views_.gridKey(Qt::Key_Delete, Qt::ControlModifier);
            if (deleteAnswer_) {
                model_.remove();
                checkFile_ = true;
            }
            return;
        case Kind::Navigator:
            navigator(Button(operation.number));
            return;
        case Kind::NavigatorDeleteCancel:
            // A navigator Delete answered with Cancel leaves the model as it is and expects no
            // report.
            deleteAnswer_ = false;
            views_.press(Button::Delete);
            return;
        case Kind::ClickRow: {
            if (model_.rowCount() == 0)
                return;
            const int row = operation.number % model_.rowCount();
            // Keeps the grid's current column, or column 0 when it has none (-1).
            views_.click(row, std::max(0, views_.grid().currentIndex().column()));
            model_.handOverEditor();
            model_.editor().reset();
            expectStore(model_.moveTo(row));
            return;
        }
        case Kind::EditBox:
            // 1 or 2: the command box or the data box.
            editBox(1 + operation.number % 2, operation.text);
            return;
        case Kind::EditBoxEscape:
            // Focus moving to the box hands an open cell editor's text to the row first, and the
            // Escape then cancels the row edit with that text in it.
            views_.key(views_.edit(2), Qt::Key_Escape);
            commitEditorOnFocusLoss();
            model_.cancel();
            return;
        case Kind::PlayerStep:
            playerStep();
            return;
        }
    }

    void downKey()
    {
        if (model_.editor() || model_.rowCount() == 0)
            return;
        views_.gridKey(Qt::Key_Down);
        // Down on any row but the last moves like a click on the next row.
        if (model_.currentRow() < model_.rowCount() - 1) {
            expectStore(model_.moveTo(model_.currentRow() + 1));
            return;
        }
        // A new row that is still empty is not followed by another one.
        const bool untouchedNewRow =
            model_.state() == EditingModel::State::Insert && model_.shown(model_.currentRow(), 0).isEmpty()
            && model_.shown(model_.currentRow(), 1).isEmpty() && model_.shown(model_.currentRow(), 2).isEmpty();
        // On the last row, Down appends a new row unless the current row is a new one with nothing
        // in it, where nothing happens.
        if (!untouchedNewRow)
            expectStore(model_.append());
    }

    void navigator(Button which)
    {
        // A disabled button is skipped, so the model does not move for a press that did nothing.
        if (!views_.button(which)->isEnabled())
            return;
        // A Delete from the navigator is confirmed.
        deleteAnswer_ = true;
        views_.press(which);
        switch (which) {
        case Button::First:
            expectStore(model_.first());
            break;
        case Button::Prior:
            expectStore(model_.prior());
            break;
        case Button::Next:
            expectStore(model_.next());
            break;
        case Button::Last:
            expectStore(model_.last());
            break;
        case Button::Insert:
            expectStore(model_.insert());
            break;
        case Button::Delete:
            model_.remove();
            checkFile_ = true;
            break;
        }
    }

    // Select all, clear, type, Return: the box hands its text to the row. Clearing an empty box is no edit.
    void editBox(int field, const QString& text)
    {
        DBEdit* box = views_.edit(field);
        box->setFocus();
        commitEditorOnFocusLoss();
        // Read before the keys, so clearing an empty box and typing nothing is no edit; any other
        // case sets the field, even when a box showing 7 gets 7 again, and settle then finds no
        // change.
        const QString before = model_.currentRow() < 0 ? QString() : model_.shown(model_.currentRow(), field);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        if (!before.isEmpty() || !text.isEmpty())
            model_.setValue(field, text);
    }

    void commitEditorOnFocusLoss()
    {
        model_.handOverEditor();
        model_.editor().reset();
    }

    // What the player's tick does to the cursor, with Loop ticked.
    void playerStep()
    {
        // The step goes straight to the data set, not through the views; a refused store throws
        // Failure, and the catch reports it once, as expectStore(false) expects.
        bool stored = true;
        try {
            script().next();
            if (script().eof())
                script().first();
        } catch (const Failure&) {
            stored = false;
            reportFailure(QStringLiteral("step"));
        }
        // The model steps the same way: next, then first when at the end, and first is not tried
        // once next was refused.
        const bool modelStored = model_.next() && (!model_.eof() || model_.first());
        // A disagreement about whether the store went through is returned before every other
        // check.
        if (stored != modelStored)
            mismatchNote_ = QStringLiteral("the player's step %1 but the model's %2")
                                .arg(stored ? "stored" : "was refused", modelStored ? "stored" : "was refused");
        expectStore(modelStored);
    }

    QString compare()
    {
        // Two rounds of event processing let queued updates reach the grid before it is read.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        if (!mismatchNote_.isEmpty())
            return std::exchange(mismatchNote_, QString());
        if (!modelTesterWarnings.isEmpty())
            return QStringLiteral("model tester: ") + modelTesterWarnings.join(u'\n');
        DataSet& real = script();
        // Both the data set and the grid's model must agree with the model's row count.
        if (real.rowCount() != model_.rowCount() || views_.grid().model()->rowCount() != model_.rowCount())
            return QStringLiteral("rows %1 (grid %2), expected %3")
                .arg(real.rowCount())
                .arg(views_.grid().model()->rowCount())
                .arg(model_.rowCount());
        if (real.currentRow() != model_.currentRow() || real.bof() != model_.bof() || real.eof() != model_.eof())
            return QStringLiteral("cursor %1 bof %2 eof %3, expected %4 %5 %6")
                .arg(real.currentRow())
                .arg(real.bof())
                .arg(real.eof())
                .arg(model_.currentRow())
                .arg(model_.bof())
                .arg(model_.eof());
        // The data set's state values are taken as one above the model's, so a real value of 1
        // matches Browse.
        if (int(real.state()) - 1 != int(model_.state()))
            return QStringLiteral("state %1, expected %2").arg(int(real.state()) - 1).arg(int(model_.state()));
        // The grid's current row is checked only while the model has a current row.
        if (model_.currentRow() >= 0 && views_.grid().currentIndex().row() != model_.currentRow())
            return QStringLiteral("grid on row %1, expected %2")
                .arg(views_.grid().currentIndex().row())
                .arg(model_.currentRow());
        for (int row = 0; row < model_.rowCount(); ++row) {
            for (int field = 0; field < FieldCount; ++field) {
                // Every cell is read as text; NULL must show as an empty string.
                const QString shown = views_.grid().model()->index(row, field).data().toString();
                if (shown != model_.shown(row, field))
                    return QStringLiteral("row %1 field %2 shows '%3', expected '%4'")
                        .arg(row)
                        .arg(field)
                        .arg(shown, model_.shown(row, field));
            }
        }
        // The message lists the reports that were received.
        if (reports_.size() != expectedReports_)
            return QStringLiteral("%1 error reports (%2), expected %3")
                .arg(reports_.size())
                .arg(reports_.join(QStringLiteral(" / ")))
                .arg(expectedReports_);
        // The file is read only after a step that stored or deleted, and exchange clears the flag
        // for the next step.
        if (std::exchange(checkFile_, false) && scriptFile().storedRows() != model_.storedRows())
            return QStringLiteral("the file holds other rows than the model");
        return QString();
    }

    std::unique_ptr<DataSet> script_;
    EditingModel model_;
    Views views_;
    bool deleteAnswer_;
    int expectedReports_ = 0;
    bool checkFile_ = false;
    QStringList reports_;
    QString mismatchNote_;
};

struct Case {
    QList<Values> rows;
    QList<Operation> operations;
};

Case randomCase(int seed)
{
    // The seed alone decides the rows and the operations, so QUILLET_RANDOM_SEED replays one
    // sequence exactly.
    QRandomGenerator random{quint32(seed)};
    Case generated{randomRows(random), {}};
    // Between 5 and 39 operations.
    const int length = random.bounded(5, 40);
    for (int step = 0; step < length; ++step)
        generated.operations.append(randomOperation(random));
    return generated;
}

QString runCase(const Case& generated)
{
    // Warnings from an earlier run are cleared; the Sequence is destroyed on return, before the
    // next run refills the table.
    modelTesterWarnings.clear();
    Sequence sequence(generated.rows);
    return sequence.run(generated.operations);
}

// Drops operations one at a time for as long as the sequence still fails.
Case shortened(Case failing)
{
    // Passes run from the last operation backwards until a whole pass removes nothing; each
    // candidate reruns on a freshly filled table and counts when it fails in any way.
    bool shorter = true;
    while (shorter) {
        shorter = false;
        for (int step = int(failing.operations.size()) - 1; step >= 0; --step) {
            Case candidate = failing;
            candidate.operations.removeAt(step);
            if (!runCase(candidate).isEmpty()) {
                failing = candidate;
                shorter = true;
            }
        }
    }
    return failing;
}

}  // namespace

class TestScriptEditingRandom : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Installed once for the whole test; the signal handlers make a crash print the seed that
        // was running.
        defaultMessageHandler = qInstallMessageHandler(collectModelTesterWarnings);
        std::signal(SIGSEGV, reportSeedAndCrash);
        std::signal(SIGABRT, reportSeedAndCrash);
    }

    void randomEditingFollowsTheRules()
    {
        // Unset or not a number gives 0, which means no replay, so seeds start at 1.
        const int replay = qEnvironmentVariableIntValue("QUILLET_RANDOM_SEED");
        bool timed = false;
        const double seconds = qEnvironmentVariable("QUILLET_RANDOM_SECONDS").toDouble(&timed);
        // Seconds may be fractional: 0.5 gives a budget of 500 ms.
        const qint64 budget = qint64((timed ? seconds : 4.0) * 1000);
        QElapsedTimer clock;
        clock.start();
        int sequences = 0;
        // A replay runs exactly one sequence; otherwise seeds go on until the budget is spent,
        // checked before each new sequence, so the last one may run past it.
        for (int seed = replay ? replay : 1; replay ? sequences < 1 : clock.elapsed() < budget; ++seed, ++sequences) {
            // Stored before the run, so the crash handler can report it.
            runningSeed = seed;
            const Case generated = randomCase(seed);
            const QString difference = runCase(generated);
            if (difference.isEmpty())
                continue;
            // Shortening reruns the case many times; the last runCase in the message shows what
            // the shortest sequence reports.
            const Case shortest = shortened(generated);
            QStringList steps;
            for (const Operation& operation : shortest.operations)
                steps.append(describe(operation));
            QStringList rows;
            for (const Values& row : shortest.rows)
                rows.append(QStringLiteral("(%1, %2, %3)").arg(row[0].toInt()).arg(row[1].toInt()).arg(row[2].toInt()));
            QFAIL(qPrintable(
                QStringLiteral("seed %1: %2\nshortest failing sequence over rows %3:\n  %4\n  -> %5")
                    .arg(seed)
                    .arg(difference, rows.join(u' '), steps.join(QStringLiteral("\n  ")), runCase(shortest))));
        }
        // How many sequences ran, and in what time.
        qInfo("%d random sequences in %lld ms", sequences, clock.elapsed());
    }
};

// QTEST_MAIN creates the QApplication the views need and runs the test object.
QTEST_MAIN(TestScriptEditingRandom)
#include "test_script_editing_random.moc"
