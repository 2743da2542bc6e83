/*
 * Drives the script grid, its navigator and the Data edit box with simulated keys and clicks, then
 * checks the data set's state and current row and what a second connection reads back from the
 * database file. ScriptViews builds all three controls over one ScriptFixture in one active window
 * and collects failure reports in a list instead of showing them. The failure presenter and the
 * delete confirmation are process-wide hooks. ScriptViews' destructor clears both, and tests that
 * set them without a ScriptViews clear them themselves. Each test builds its own fixture, so only
 * those hooks could leak from one test into the next.
 */
#include "test_dataset_fixture.h"

#include "ui/DataControls.h"
#include "ui/ErrorReport.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// These strings are the column names used both for the grid's columns and for fieldValue lookups,
// so they must match the Script table's column names exactly.
const QString Command = QStringLiteral("Script Command");
const QString Data = QStringLiteral("Data");

using Button = DBNavigator::Button;

// The script grid, its navigator and the Data edit box over one fixture, shown and active.
struct ScriptViews {
    // The initializers run in the order the members are declared: fixture, then window, then the
    // three controls. So window is already constructed when &window is passed as their parent. The
    // controls are deleted with window, which is destroyed before fixture, so no control outlives
    // its data set.
    explicit ScriptViews(const QList<Values>& rows)
        : fixture(rows),
          grid(new DBGrid(fixture.script(),
                          {{QStringLiteral("ID"), QStringLiteral("Line"), 39},
                           {Command, QStringLiteral("Command"), 77},
                           {Data, QStringLiteral("Data"), 41}},
                          DBGrid::Editing::Editable, &window)),
          navigator(new DBNavigator(
              fixture.script(),
              {Button::First, Button::Prior, Button::Next, Button::Last, Button::Insert, Button::Delete}, &window)),
          dataEdit(new DBEdit(fixture.script(), Data, &window))
    {
        // The rectangles keep the grid, the navigator and the edit box from overlapping, so a
        // click at a cell's centre reaches the grid's viewport.
        grid->setGeometry(0, 0, 201, 136);
        navigator->setGeometry(0, 140, 192, 25);
        dataEdit->setGeometry(0, 170, 49, 21);
        // Reports are recorded rather than shown, so a test can count them and compare their texts
        // without a box blocking the run.
        setFailurePresenter([this](const QString& text) { failures.append(text); });
        window.show();
        window.activateWindow();
        // The keys are sent to whichever widget has focus, so the window must be active before any
        // test types.
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    ~ScriptViews()
    {
        // Both hooks hold lambdas that capture this object or a test's locals. Without this reset,
        // a later test could call into destroyed objects.
        setFailurePresenter({});
        setDeleteConfirmation({});
    }

    DataSet& script() { return fixture.script(); }
    // The key goes to the current focus widget. Once a cell's editor is open, that is the editor
    // and not the grid.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }
    // Key by key, as a user types: the first key opens the cell's editor, which takes the rest.
    void type(const QString& text)
    {
        // Each character is sent separately, looking up the focus widget again each time. The
        // first key can open an editor and move focus to it, whereas a single keyClicks call would
        // send every key to the grid.
        for (const QChar character : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(character));
    }
    // Only the keyboard focus and the current index are set here; no mouse event is sent, unlike
    // clickCell.
    void focusCell(int row, int column)
    {
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, column));
    }
    void clickCell(int row, int column)
    {
        // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
        // grid widget itself.
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // The tool button is clicked directly, so focus stays where it was, as the edit-box test
    // relies on.
    void press(Button which) { navigator->button(which)->click(); }

    // The fixture is declared first so that it is built before the controls and destroyed after
    // them.
    ScriptFixture fixture;
    QWidget window;
    // The window owns these three as their Qt parent; the raw pointers are never deleted here.
    DBGrid* grid;
    DBNavigator* navigator;
    DBEdit* dataEdit;
    // The reported texts, in the order they arrived, filled in by the presenter set in the
    // constructor.
    QStringList failures;
};

}  // namespace

class TestDataSetViews : public QObject {
    Q_OBJECT

private slots:
    void typingInTheGridIsStoredOnRowChange();
    void escapeUndoesTheCellThenTheRow();
    void insertKeyAndDownOnTheLastRow();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void referenceGridOnlyMoves();
    void navigatorButtons_data();
    void navigatorButtons();
    void editBoxTypingIsStoredBeforeTheNavigatorMoves();
    void typingIntoAnEmptyTableStartsANewRow();
    void refusedStoreIsReportedOnceAndTheRowStays();
    void droppingAnAppendedRow_data();
    void droppingAnAppendedRow();
    void droppingAnInsertedRowKeepsTheOthers_data();
    void droppingAnInsertedRowKeepsTheOthers();
    void deleteRemovesTheRowItAskedAbout_data();
    void deleteRemovesTheRowItAskedAbout();
    void deferredViewsCatchUpBeforeTheUserActs();
    void enterWithTheNextKeyAlreadyWaiting_data();
    void enterWithTheNextKeyAlreadyWaiting();
    void controlTabLeavesTheGrid_data();
    void controlTabLeavesTheGrid();
};

// A typed cell value stays in the editor until the row changes. The edit box still shows 10, and
// only Down stores 42 into the first row and moves to the second, whose Data is 20.
void TestDataSetViews::typingInTheGridIsStoredOnRowChange()
{
    ScriptViews views(numberedRows(3));
    views.focusCell(0, 2);
    views.type(QStringLiteral("42"));
    QCOMPARE(views.dataEdit->text(), QStringLiteral("10"));  // still in the cell
    views.key(Qt::Key_Down);
    QCOMPARE(views.script().currentRow(), 1);
    QCOMPARE(views.fixture.storedRows()[0], (Values{1, 1, 42}));
    QCOMPARE(views.dataEdit->text(), QStringLiteral("20"));
}

// Escape undoes in two levels. The first press drops only the open cell's 99, so Data is 10 again
// while the command 5 stays and the row is still in Edit. The second press drops the whole row,
// back to command 1 and the unchanged file.
void TestDataSetViews::escapeUndoesTheCellThenTheRow()
{
    ScriptViews views(numberedRows(2));
    views.focusCell(0, 1);
    views.type(QStringLiteral("5"));
    views.key(Qt::Key_Tab);  // the command is taken into the row; now typing in Data
    views.type(QStringLiteral("99"));

    views.key(Qt::Key_Escape);
    QCOMPARE(views.script().state(), DataSet::State::Edit);
    QCOMPARE(views.script().fieldValue(Command), QVariant(QStringLiteral("5")));
    QCOMPARE(views.script().fieldValue(Data), QVariant(10));

    views.key(Qt::Key_Escape);
    QCOMPARE(views.script().state(), DataSet::State::Browse);
    QCOMPARE(views.script().fieldValue(Command), QVariant(1));
    QCOMPARE(views.fixture.storedRows(), numberedRows(2));
}

// Insert on row 1 puts an empty row at index 1 in Insert state, and leaving it with Up removes it
// again. Down on the last row (index 2) appends one empty row, and a second Down does not add
// another.
void TestDataSetViews::insertKeyAndDownOnTheLastRow()
{
    ScriptViews views(numberedRows(3));
    views.focusCell(1, 1);
    views.key(Qt::Key_Insert);
    QCOMPARE(views.script().rowCount(), 4);
    QCOMPARE(views.grid->currentIndex().row(), 1);
    QCOMPARE(views.script().state(), DataSet::State::Insert);
    views.key(Qt::Key_Up);  // left without a value: gone
    QCOMPARE(views.script().rowCount(), 3);
    QCOMPARE(views.script().currentRow(), 0);

    views.focusCell(2, 1);
    views.key(Qt::Key_Down);
    QCOMPARE(views.script().rowCount(), 4);
    QCOMPARE(views.grid->currentIndex().row(), 3);
    views.key(Qt::Key_Down);  // no second empty row
    QCOMPARE(views.script().rowCount(), 4);
    views.type(QStringLiteral("19"));
    views.key(Qt::Key_Up);
    // Only the Command column was typed into, so the appended row is stored with ID 4 and a null
    // Data.
    QCOMPARE(views.fixture.storedRows().last(), (Values{4, 19, QVariant()}));
}

void TestDataSetViews::deleteAsksFirst_data()
{
    // These four rows cross the two ways of deleting (Ctrl+Delete in the grid or the navigator's
    // button) with the two answers.
    QTest::addColumn<bool>("fromGrid");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("grid, OK") << true << true;
    QTest::newRow("grid, Cancel") << true << false;
    QTest::newRow("navigator, OK") << false << true;
    QTest::newRow("navigator, Cancel") << false << false;
}

void TestDataSetViews::deleteAsksFirst()
{
    QFETCH(bool, fromGrid);
    QFETCH(bool, confirmed);
    ScriptViews views(numberedRows(3));
    int questions = 0;
    // The counter must end at exactly 1 whichever way the delete was started and whatever the
    // answer.
    setDeleteConfirmation([&] {
        ++questions;
        return confirmed;
    });
    views.focusCell(1, 0);
    if (fromGrid)
        views.key(Qt::Key_Delete, Qt::ControlModifier);
    else
        views.press(Button::Delete);

    QCOMPARE(questions, 1);
    // On OK the second of three rows goes, and index 1 is then the former third row. On Cancel all
    // three stay, and index 1 is still the second row.
    const QList<Values> expected = confirmed ? QList<Values>{{1, 1, 10}, {3, 3, 30}} : numberedRows(3);
    QCOMPARE(views.fixture.storedRows(), expected);
    QCOMPARE(views.script().rowCount(), int(expected.size()));
    QCOMPARE(views.script().currentRow(), 1);
}

// Whatever CommandTable holds, a read-only grid must ignore typing, Insert and Ctrl+Delete and
// must never ask. The test reads the row count instead of assuming one.
void TestDataSetViews::referenceGridOnlyMoves()
{
    ScriptFixture fixture(numberedRows(0));
    DataSet commands(fixture.database(), QStringLiteral("CommandTable"), QStringLiteral("CommandID"));
    commands.open();
    DBGrid grid(commands, {{QStringLiteral("CommandID"), QStringLiteral("CommandID"), 65}}, DBGrid::Editing::ReadOnly);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    bool asked = false;
    // The assignment yields true, so the lambda both records that it was called and confirms.
    setDeleteConfirmation([&] { return asked = true; });
    const int rows = commands.rowCount();

    QTest::keyClicks(&grid, QStringLiteral("2"));
    QTest::keyClick(&grid, Qt::Key_Insert);
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(commands.state(), DataSet::State::Browse);
    QCOMPARE(commands.currentRow(), 0);
    QCOMPARE(commands.rowCount(), rows);
    QVERIFY(!asked);

    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End reaches the last row, and Down there must not append a row, because the grid is
    // read-only.
    QCOMPARE(commands.currentRow(), rows - 1);
    QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(commands.rowCount(), rows);
    // No ScriptViews destructor runs in this test, so the hook is cleared by hand.
    setDeleteConfirmation({});
}

void TestDataSetViews::navigatorButtons_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("moves");
    // There is one character per button, in the order of all below, with '1' meaning enabled. For
    // example, "110011" on the last row leaves only Next and Last disabled. The empty table
    // enables Insert alone, and a closed data set enables nothing.
    QTest::addColumn<QString>("enabled");  // First Prior Next Last Insert Delete
    QTest::newRow("opened") << 3 << true << ""
                            << "001111";
    QTest::newRow("middle") << 3 << true << "next"
                            << "111111";
    QTest::newRow("last") << 3 << true << "last"
                          << "110011";
    QTest::newRow("empty") << 0 << true << ""
                           << "000010";
    QTest::newRow("closed") << 3 << false << ""
                            << "000000";
}

void TestDataSetViews::navigatorButtons()
{
    QFETCH(int, rows);
    QFETCH(bool, open);
    QFETCH(QString, moves);
    QFETCH(QString, enabled);
    ScriptFixture fixture(numberedRows(rows));
    // A second ScriptDatabase on the fixture's file, with its own data set, so the closed case
    // sees a data set that has never been opened.
    ScriptDatabase database(fixture.filePath());
    DataSet script(database, QStringLiteral("Script"), QStringLiteral("ID"));
    const QList<Button> all{Button::First, Button::Prior, Button::Next, Button::Last, Button::Insert, Button::Delete};
    // The navigator is built before open(), so its enabled states must follow the data set's later
    // opening and moves.
    DBNavigator navigator(script, all);
    if (open)
        script.open();
    if (moves == u"next")
        navigator.button(Button::Next)->click();
    if (moves == u"last")
        navigator.button(Button::Last)->click();

    QString actual;
    for (const Button which : all)
        actual += navigator.button(which)->isEnabled() ? u'1' : u'0';
    QCOMPARE(actual, enabled);

    // Each button's object name and "hint" property must be set, and its tool tip must stay empty.
    const QStringList names{"First", "Prior", "Next", "Last", "Insert", "Delete"};
    const QStringList hints{"First record", "Prior record",  "Next record",
                            "Last record",  "Insert record", "Delete record"};
    for (int index = 0; index < all.size(); ++index) {
        QCOMPARE(navigator.button(all[index])->objectName(), names[index]);
        QCOMPARE(navigator.button(all[index])->property("hint").toString(), hints[index]);
        QVERIFY(navigator.button(all[index])->toolTip().isEmpty());
    }
}

void TestDataSetViews::editBoxTypingIsStoredBeforeTheNavigatorMoves()
{
    ScriptViews views(numberedRows(3));
    views.dataEdit->setFocus();
    // Selecting all first makes the typing replace the 10 instead of adding to it.
    views.dataEdit->selectAll();
    views.type(QStringLiteral("55"));
    QCOMPARE(views.script().state(), DataSet::State::Edit);
    views.press(Button::Next);  // the button takes no focus: the box is still being typed in
    QCOMPARE(views.script().currentRow(), 1);
    QCOMPARE(views.fixture.storedRows()[0], (Values{1, 1, 55}));
    // The grid must show the posted 55 in the first row, not the 10 it showed before.
    QCOMPARE(views.grid->model()->index(0, 2).data(), QVariant(55));
}

// With no rows, typing into the edit box must start an Insert by itself. After post, the file
// holds one row with ID 1, a null command and Data 150.
void TestDataSetViews::typingIntoAnEmptyTableStartsANewRow()
{
    ScriptViews views({});
    views.dataEdit->setFocus();
    views.type(QStringLiteral("150"));
    QCOMPARE(views.dataEdit->text(), QStringLiteral("150"));
    QCOMPARE(views.script().state(), DataSet::State::Insert);
    views.script().post();
    QCOMPARE(views.fixture.storedRows(), (QList<Values>{{1, QVariant(), 150}}));
}

void TestDataSetViews::refusedStoreIsReportedOnceAndTheRowStays()
{
    ScriptViews views(numberedRows(3));
    views.focusCell(0, 2);
    // "abc" is not a whole number, so the Data column refuses it when the row is stored.
    views.type(QStringLiteral("abc"));
    // The box is not opened inside the grid's own current-row bookkeeping.
    bool clicking = true;
    bool reportedWhileClicking = false;
    // The presenter is replaced to record whether the report came while the click was still being
    // handled. clicking is true only during the synchronous mouseClick.
    setFailurePresenter([&](const QString& text) {
        reportedWhileClicking = reportedWhileClicking || clicking;
        views.failures.append(text);
    });
    views.clickCell(2, 2);
    clicking = false;
    // QTRY waits for the event loop, since the report and the return to row 0 come after the click
    // has been handled.
    QTRY_COMPARE(views.grid->currentIndex().row(), 0);
    QTRY_COMPARE(views.failures.size(), 1);
    QVERIFY(!reportedWhileClicking);
    QCOMPARE(views.failures,
             QStringList{QStringLiteral("Data must be a whole number from -2147483648 to 2147483647.")});
    QCOMPARE(views.script().state(), DataSet::State::Edit);
    QCOMPARE(views.dataEdit->text(), QStringLiteral("abc"));

    // Last is refused the same way: a second report, the current row stays 0 and the file is
    // unchanged.
    views.press(Button::Last);
    QCOMPARE(views.failures.size(), 2);
    QCOMPARE(views.script().currentRow(), 0);
    QCOMPARE(views.fixture.storedRows(), numberedRows(3));
}

// Ctrl+End, Down appends an empty row; leaving it in any of these ways drops it again, and nothing else.
void TestDataSetViews::droppingAnAppendedRow_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("leave");
    // Two typings times four ways out make eight rows. With "7", the typing is undone by one
    // Escape before leaving, so the appended row is empty again when it is left.
    for (const char* typed : {"", "7"}) {
        for (const char* leave : {"escape", "first", "prior", "last"})
            QTest::addRow("%s%s", *typed ? "typed, escape, " : "", leave) << typed << leave;
    }
}

void TestDataSetViews::droppingAnAppendedRow()
{
    QFETCH(QString, typed);
    QFETCH(QString, leave);
    ScriptViews views(numberedRows(3));
    views.focusCell(0, 1);
    views.key(Qt::Key_End, Qt::ControlModifier);
    views.key(Qt::Key_Down);
    QCOMPARE(views.script().rowCount(), 4);
    if (!typed.isEmpty()) {
        views.type(typed);
        views.key(Qt::Key_Escape);
    }
    // The names match the leave column of the data table.
    const QMap<QString, std::function<void()>> leaving{
        {QStringLiteral("escape"), [&] { views.key(Qt::Key_Escape); }},
        {QStringLiteral("first"), [&] { views.press(Button::First); }},
        {QStringLiteral("prior"), [&] { views.press(Button::Prior); }},
        {QStringLiteral("last"), [&] { views.press(Button::Last); }},
    };
    leaving[leave]();

    QCOMPARE(views.script().rowCount(), 3);
    QCOMPARE(views.grid->model()->rowCount(), 3);
    QCOMPARE(views.script().state(), DataSet::State::Browse);
    // After the drop the grid's current row must agree with the data set's, not point one past it.
    QCOMPARE(views.grid->currentIndex().row(), views.script().currentRow());
    QCOMPARE(views.fixture.storedRows(), numberedRows(3));
    QVERIFY(views.failures.isEmpty());
}

void TestDataSetViews::droppingAnInsertedRowKeepsTheOthers_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Insert, Escape") << "key escape";
    QTest::newRow("navigator insert, Escape") << "button escape";
    QTest::newRow("Insert, Escape in the edit box") << "key edit-escape";
    QTest::newRow("Insert, typing, Escape, Escape") << "key type escape escape";
}

void TestDataSetViews::droppingAnInsertedRowKeepsTheOthers()
{
    QFETCH(QString, how);
    // The IDs 1 to 5 differ from the commands 2 to 6, so the shown IDs check which rows remain and
    // in what order.
    const QList<Values> script{{1, 2, 0}, {2, 3, 0}, {3, 4, 0}, {4, 5, 0}, {5, 6, 0}};
    ScriptViews views(script);
    views.clickCell(2, 1);
    // Steps are space-separated and run in order; a word that matches none of them does nothing.
    for (const QString& step : how.split(u' ')) {
        if (step == QLatin1String("key"))
            views.key(Qt::Key_Insert);
        else if (step == QLatin1String("button"))
            views.press(Button::Insert);
        else if (step == QLatin1String("type"))
            views.type(QStringLiteral("8"));
        else if (step == QLatin1String("escape"))
            views.key(Qt::Key_Escape);
        else if (step == QLatin1String("edit-escape"))
            QTest::keyClick(views.dataEdit, Qt::Key_Escape);
    }

    QCOMPARE(views.script().rowCount(), 5);
    QCOMPARE(views.grid->model()->rowCount(), 5);
    QList<int> shownLines;
    for (int row = 0; row < 5; ++row)
        shownLines.append(views.grid->model()->index(row, 0).data().toInt());
    QCOMPARE(shownLines, (QList<int>{1, 2, 3, 4, 5}));
    QCOMPARE(views.script().currentRow(), 2);
    QCOMPARE(views.fixture.storedRows(), script);
}

// The question's box runs a nested event loop in which the player goes on moving the cursor.
void TestDataSetViews::deleteRemovesTheRowItAskedAbout_data()
{
    // The confirmation moves the cursor two rows on, and in the third case first removes the
    // current row itself.
    QTest::addColumn<bool>("fromGrid");
    QTest::addColumn<bool>("askedRowGoneMeanwhile");
    QTest::newRow("grid") << true << false;
    QTest::newRow("navigator") << false << false;
    QTest::newRow("grid, row deleted meanwhile") << true << true;
}

void TestDataSetViews::deleteRemovesTheRowItAskedAbout()
{
    QFETCH(bool, fromGrid);
    QFETCH(bool, askedRowGoneMeanwhile);
    ScriptViews views(numberedRows(4));
    // Here the delete starts on the row with ID 2. Whether that row goes now or already in the
    // lambda, the expected file keeps IDs 1, 3 and 4. Data 40 shows the cursor stays on the row
    // the lambda left it on.
    setDeleteConfirmation([&] {
        if (askedRowGoneMeanwhile)
            views.script().remove();
        views.script().next();
        views.script().next();
        return true;
    });
    views.clickCell(1, 0);
    if (fromGrid)
        views.key(Qt::Key_Delete, Qt::ControlModifier);
    else
        views.press(Button::Delete);

    const QList<Values> expected{{1, 1, 10}, {3, 3, 30}, {4, 4, 40}};
    QCOMPARE(views.fixture.storedRows(), expected);
    QCOMPARE(views.script().rowCount(), 3);
    QCOMPARE(views.script().fieldValue(Data), QVariant(40));
    QCOMPARE(views.grid->currentIndex().row(), views.script().currentRow());
}

// While a script plays, the views follow the moves later, but never let the user act on a stale row.
void TestDataSetViews::deferredViewsCatchUpBeforeTheUserActs()
{
    // Deferred views do not follow moveTo at once. The grid still marks row 0 and the edit box
    // still shows 10 while the data set is on row 3.
    ScriptViews views(numberedRows(5));
    views.grid->deferredUpdate().setDeferred(true);
    views.dataEdit->deferredUpdate().setDeferred(true);
    views.script().moveTo(3);
    QCOMPARE(views.grid->currentIndex().row(), 0);
    QCOMPARE(views.dataEdit->text(), QStringLiteral("10"));

    // The grid still shows the first row as current; clicking it selects it.
    views.clickCell(0, 1);
    // Clicking the row the grid shows moves the data set there, rather than acting on row 3.
    QCOMPARE(views.script().currentRow(), 0);

    views.script().moveTo(2);
    // A click on the edit box must first bring it up to row 2, whose Data is 30.
    QTest::mouseClick(views.dataEdit, Qt::LeftButton);
    QCOMPARE(views.dataEdit->text(), QStringLiteral("30"));
    views.script().moveTo(4);
    views.grid->deferredUpdate().setDeferred(false);
    views.dataEdit->deferredUpdate().setDeferred(false);
    // Turning deferral off catches both views up to row 4 at once.
    QCOMPARE(views.grid->currentIndex().row(), 4);
    QCOMPARE(views.dataEdit->text(), QStringLiteral("50"));
}

QTEST_MAIN(TestDataSetViews)
#include "test_dataset_views.moc"

// On a busy machine the key typed after Enter may already wait in the queue when Enter is handled. The
// typing is in the row all the same, and the cell's editor is handed over and closed once: Qt reports on
// standard error an editor handed over after its view let it go.
void TestDataSetViews::enterWithTheNextKeyAlreadyWaiting_data()
{
    QTest::addColumn<int>("next");
    // rowAfter is the row after both keys: Down from row 1 reaches 2, Up reaches 0, and Escape
    // stays on 1.
    QTest::addColumn<int>("rowAfter");
    QTest::newRow("Down") << int(Qt::Key_Down) << 2;
    QTest::newRow("Up") << int(Qt::Key_Up) << 0;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 1;
}

void TestDataSetViews::enterWithTheNextKeyAlreadyWaiting()
{
    QFETCH(int, next);
    QFETCH(int, rowAfter);
    // The warning described above fails the test instead of only being printed.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("does not belong to this view")));
    ScriptViews views(numberedRows(3));
    views.focusCell(1, 2);
    views.type(QStringLiteral("42"));
    // The first typed key opened the cell's editor, which now has focus.
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor != views.grid);
    // Both events are posted before either is handled, so the next key is already queued when
    // Return is processed. postEvent takes ownership of each event.
    QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    QCoreApplication::postEvent(views.grid, new QKeyEvent(QEvent::KeyPress, next, Qt::NoModifier));
    QTest::qWait(20);
    QCOMPARE(views.script().currentRow(), rowAfter);
    QCOMPARE(views.grid->currentIndex().row(), rowAfter);
    // Down and Up store the row as they leave it; Escape drops the row's changes.
    const QVariant data = next == Qt::Key_Escape ? QVariant(20) : QVariant(42);
    // value(1, 2) is the Data of the second row as the data set holds it; the next line checks the
    // file.
    QCOMPARE(views.script().value(1, 2), data);
    QCOMPARE(views.fixture.storedRows()[1], (Values{2, 2, data}));
}

// Tab moves between the cells; Ctrl+Tab and Ctrl+Shift+Tab leave the grid for the next control in the tab
// order, taking along what was typed into a cell.
void TestDataSetViews::controlTabLeavesTheGrid_data()
{
    QTest::addColumn<bool>("typing");
    // The modifiers are kept as an int in the data table and turned back into flags when the key
    // is sent.
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Ctrl+Tab") << false << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Shift+Tab") << false << int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Ctrl+Tab while typing") << true << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Shift+Tab while typing") << true << int(Qt::ControlModifier | Qt::ShiftModifier);
}

void TestDataSetViews::controlTabLeavesTheGrid()
{
    QFETCH(bool, typing);
    QFETCH(int, modifiers);
    ScriptViews views(numberedRows(3));
    views.focusCell(2, 1);
    // Plain Tab moves from the Command cell to the Data cell and keeps focus in the grid.
    views.key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), views.grid);
    QCOMPARE(views.grid->currentIndex(), views.grid->model()->index(2, 2));
    if (typing)
        views.type(QStringLiteral("7"));
    const bool backward = modifiers & Qt::ShiftModifier;
    // Shift+Tab arrives as Key_Backtab, so the backward case sends that key together with the
    // modifiers.
    views.key(backward ? Qt::Key_Backtab : Qt::Key_Tab, Qt::KeyboardModifiers(modifiers));
    // In both directions the expected next control is the edit box.
    QCOMPARE(QApplication::focusWidget(), views.dataEdit);
    QCOMPARE(views.script().currentRow(), 2);
    // The typed 7 must reach row 2 as it leaves the grid, and the edit box must show it.
    QCOMPARE(views.script().value(2, 2), typing ? QVariant(7) : QVariant(30));
    QCOMPARE(views.dataEdit->text(), typing ? QStringLiteral("7") : QStringLiteral("30"));
}
