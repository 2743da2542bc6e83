/*
 * Checks the program's main window against a fake port driver that records each call as a string
 * in a journal, which tests compare with the sequence they expect. Each test function builds its
 * own ProgramWindows, while init() clears the fake driver and the failures caught by the presenter
 * that initTestCase installs once. The tests cover the start-up state, focus and tab order, menus
 * and shortcuts, the log and buttons after driver initialisation, closing with a full log or a
 * refused row, and closing on an ending signal. The data-driven tests take their rows from the
 * matching _data slot through QFETCH.
 */
#include "app/Application.h"
#include "core/Failure.h"
#include "script/DataSet.h"
#include "script/ScriptPlayer.h"
#include "script/StepTimer.h"
#include "tests/ProgramTest.h"
#include "tests/WindowParts.h"
#include "tests/fake/FakeMmp.h"
#include "tests/test_dataset_fixture.h"
#include "ui/ErrorReport.h"
#include "ui/LogPane.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using Journal = std::vector<std::string>;
// Registers Journal with the meta-type system so it can be a QTest data column, as in
// driverInitialisation_data.
Q_DECLARE_METATYPE(Journal)

namespace {

// Splits the log pane's plain text at each newline, so a log that ends in a newline gives a final
// empty string, which the expected lists include as "".
QStringList logLines(TWin2kAppForm& window)
{
    return part<LogPane>(window, "RichEdit1")->toPlainText().split(u'\n');
}

// Builds the bytes the fake driver hands back as its ID; repeated('A', 3, true) gives
// 'A','A','A','\0', four bytes in all.
std::vector<char> repeated(char character, std::size_t count, bool withNul)
{
    std::vector<char> bytes(count, character);
    if (withNul)
        bytes.push_back('\0');
    return bytes;
}

// The calls of a successful initialisation, in order: open, get the ID, two writes, then the read
// of 0x378 that checks the second write.
const Journal successfulInit = {"MMPOpen() = 0", "MMPGetID(buffer) = 0", "MMPOutp(0x37A, 0x01) = 0",
                                "MMPOutp(0x378, 0xFF) = 0", "MMPInp(0x378) = 0xFF"};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests, so the presenter stays for the whole run and turns each reported
    // failure into an entry in reported_ instead of a box.
    void initTestCase()
    {
        prepareApplicationForTest();
        setFailurePresenter([this](const QString& text) { reported_ << text; });
    }

    // Runs before each test function, so no journal entry, queued driver result or caught failure
    // carries over into the next test.
    void init()
    {
        fakemmp::reset();
        reported_.clear();
    }

    // The global window pointers must point at the windows this ProgramWindows owns, and creating
    // them must not call the driver or start either timer.
    void startUpCreatesThreeWindowsInOrderAndLogsNothing()
    {
        ProgramWindows windows;
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Quillet2005"));
        QCOMPARE(Win2kAppForm, &windows.main);
        QCOMPARE(AboutBox, &windows.about);
        QCOMPARE(Form1, &windows.testPanel);
        QCOMPARE(windows.main.windowTitle(), QStringLiteral("Quillet 2005"));
        QVERIFY(part<LogPane>(windows.main, "RichEdit1")->toPlainText().isEmpty());
        QVERIFY(fakemmp::journal().empty());
        QVERIFY(!windows.about.isVisible());
        QVERIFY(!windows.testPanel.isVisible());
        QVERIFY(!part<ScriptPlayer>(windows.main, "ScriptPlayer")->loopEnabled());
        QVERIFY(!part<WaitTimer>(windows.main, "Timer1")->isActive()
                && !part<StepTimer>(windows.main, "Timer2")->isActive());
    }

    // Walks the focus chain once around from the log pane and keeps only the named widgets that
    // Tab can actually reach: ones that accept tab focus, are visible in the main window and are
    // enabled.
    void logPaneHasTheFocusAndTabFollowsTheLayoutOrder()
    {
        ProgramWindows windows;
        windows.showMain();
        windows.main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&windows.main));
        QCOMPARE(QApplication::focusWidget(), part<LogPane>(windows.main, "RichEdit1"));

        QStringList order;
        for (QWidget* widget = part<LogPane>(windows.main, "RichEdit1")->nextInFocusChain();
             widget != part<LogPane>(windows.main, "RichEdit1"); widget = widget->nextInFocusChain()) {
            if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(&windows.main) && widget->isEnabled()
                && !widget->objectName().isEmpty())
                order << widget->objectName();
        }
        // The button panel is hidden until the driver is open; the navigators' buttons take no focus.
        QCOMPARE(order, QStringList({"DBGrid1", "DBGrid2", "DBEdit1", "DBEdit2", "DBEdit3", "DBEdit4", "LoopBox"}));
    }

    // Checks menu titles, item texts and that each script command has its own function key and is
    // enabled.
    void menusCarryTheirItemsAndShortcuts()
    {
        ProgramWindows windows;
        QStringList titles;
        for (QAction* menu : windows.main.menuBar()->actions())
            titles << menu->text();
        QCOMPARE(titles, QStringList({"&File", "&Help", "&Script", "&Port"}));
        // findChild returns null for an unknown name, which is why the loop below checks with
        // QVERIFY2 before it reads the shortcut.
        const auto item = [&](const char* name) { return windows.main.findChild<QAction*>(name); };
        // The key is the action's alone; the item shows it while its menu is open.
        QCOMPARE(item("FileSaveItem")->text(), QStringLiteral("&Save"));
        // Ctrl+S belongs to FileSave1, and FileSaveItem shows it only while the File menu is open,
        // so the key is never on two actions at once.
        QCOMPARE(item("FileSave1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QVERIFY(item("FileSaveItem")->shortcut().isEmpty());
        auto* file = windows.main.findChild<QMenu*>("File1");
        // Opening and hiding the menu is enough to switch the item's displayed key on and off.
        file->popup(QPoint());
        QCOMPARE(item("FileSaveItem")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        file->hide();
        QVERIFY(item("FileSaveItem")->shortcut().isEmpty());
        QCOMPARE(item("FileSaveAsItem")->text(), QStringLiteral("Save &As..."));
        QCOMPARE(item("FileExitItem")->text(), QStringLiteral("E&xit"));
        QCOMPARE(item("HelpAboutItem")->text(), QStringLiteral("&About..."));
        QCOMPARE(item("ChoosePort1")->text(), QStringLiteral("&Choose Port..."));
        QCOMPARE(item("LoadScript")->text(), QStringLiteral("&Load..."));
        QCOMPARE(item("SaveScript")->text(), QStringLiteral("&Save..."));
        QCOMPARE(item("Play")->text(), QStringLiteral("&Play"));
        const std::pair<const char*, Qt::Key> scriptKeys[] = {{"LoadScript", Qt::Key_F2}, {"SaveScript", Qt::Key_F3},
                                                              {"Clear", Qt::Key_F4},      {"Play1", Qt::Key_F5},
                                                              {"Stop", Qt::Key_F6},       {"StopOff1", Qt::Key_F7}};
        for (const auto& [name, key] : scriptKeys) {
            QVERIFY2(item(name), name);
            QCOMPARE(item(name)->shortcut(), QKeySequence(key));
            QVERIFY(item(name)->isEnabled());
        }
    }

    // The Port menu offers the toolbar buttons' commands exactly while the buttons are offered, and Lines.
    void portMenuFollowsTheDriverButtons()
    {
        ProgramWindows windows;
        windows.showMain();
        const auto item = [&](const char* name) { return windows.main.findChild<QAction*>(name); };
        QCOMPARE(item("Lines1")->shortcut(), QKeySequence(Qt::Key_F8));
        QCOMPARE(item("InitialiseDriver1")->text(), QStringLiteral("&Initialise Driver"));
        QVERIFY(item("InitialiseDriver1")->isEnabled() && !item("TestPanel1")->isEnabled());
        // The first open reports 1, which the window treats as a failure: Initialise stays
        // enabled, Test Panel stays disabled, and SpeedButton1 is still offered.
        fakemmp::setOpenResults({1});
        item("InitialiseDriver1")->trigger();
        QVERIFY(item("InitialiseDriver1")->isEnabled() && !item("TestPanel1")->isEnabled());
        QVERIFY(part<QToolButton>(windows.main, "SpeedButton1")->isVisible());
        // The second attempt succeeds; the journal is not cleared between attempts, so its first
        // entry is still the failed open.
        item("InitialiseDriver1")->trigger();
        QVERIFY(!item("InitialiseDriver1")->isEnabled() && item("TestPanel1")->isEnabled());
        QVERIFY(part<QToolButton>(windows.main, "SpeedButton2")->isVisible());
        QCOMPARE(fakemmp::journal().front(), "MMPOpen() = 1");

        item("TestPanel1")->trigger();
        QVERIFY(windows.testPanel.isVisible());
        QVERIFY(!windows.lines.isVisible());
        item("Lines1")->trigger();
        QVERIFY(windows.lines.isVisible());
    }

    // With the menu bar holding the focus (Alt tapped, or a menu opened by its mnemonic and closed with
    // Escape), Ctrl+S still opens the save dialog and F5 still plays: each key has one owner.
    void shortcutsWorkAfterTheMenuBarHadTheFocus_data()
    {
        QTest::addColumn<bool>("throughMenu");
        QTest::newRow("Alt tapped") << false;
        QTest::newRow("Alt+S, then Escape") << true;
    }

    void shortcutsWorkAfterTheMenuBarHadTheFocus()
    {
        QFETCH(bool, throughMenu);
        // Qt warns of an ambiguous shortcut when two enabled actions share a key, and this turns
        // that warning into a test failure.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Ambiguous shortcut")));
        ProgramWindows windows;
        windows.showMain();
        windows.main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&windows.main));
        QMenuBar* menuBar = windows.main.menuBar();
        const auto focusOnMenuBar = [&] {
            // Alt+S opens the &Script menu by its mnemonic, and Escape closes it again; QTRY waits
            // while the popup appears and goes away.
            if (throughMenu) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
                QTRY_VERIFY(QApplication::activePopupWidget());
                QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
                QTRY_VERIFY(!QApplication::activePopupWidget());
            } else {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Alt);
            }
            // Both paths must leave the menu bar with the focus before the shortcut is pressed.
            QTRY_COMPARE(QApplication::focusWidget(), menuBar);
        };

        focusOnMenuBar();
        QString dialogShown;
        // The timer fires inside the nested event loop of the modal dialog that Ctrl+S opens,
        // records the dialog's name and closes it so that keyClick returns; if no dialog opens,
        // dialogShown stays empty and the comparison fails.
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                dialogShown = modal->objectName();
                modal->close();
            }
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(dialogShown, QStringLiteral("SaveDialog"));

        auto* player = part<ScriptPlayer>(windows.main, "ScriptPlayer");
        // The window is activated again after the dialog is gone, so the second key goes to the
        // main window.
        windows.main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&windows.main));
        focusOnMenuBar();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QVERIFY(player->isPlaying());
        // Stops the player so that playback does not go on after the test.
        windows.main.StopClick();
    }

    // Tab moves between a grid's cells; Ctrl+Tab and Ctrl+Shift+Tab leave the grid, forward and back in the
    // tab order, from a cell being edited too.
    void controlTabLeavesEachGrid_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QString>("reached");
        QTest::newRow("reference grid, Ctrl+Tab") << "DBGrid1" << false << true << "DBGrid2";
        QTest::newRow("reference grid, Ctrl+Shift+Tab") << "DBGrid1" << false << false << "RichEdit1";
        QTest::newRow("script grid, Ctrl+Tab") << "DBGrid2" << false << true << "DBEdit1";
        QTest::newRow("script grid, Ctrl+Shift+Tab") << "DBGrid2" << false << false << "DBGrid1";
        QTest::newRow("script grid editing, Ctrl+Tab") << "DBGrid2" << true << true << "DBEdit1";
        QTest::newRow("script grid editing, Ctrl+Shift+Tab") << "DBGrid2" << true << false << "DBGrid1";
    }

    void controlTabLeavesEachGrid()
    {
        QFETCH(QString, grid);
        QFETCH(bool, editing);
        QFETCH(bool, forward);
        QFETCH(QString, reached);
        ProgramWindows windows;
        windows.showMain();
        windows.main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&windows.main));
        auto* view = part<QAbstractItemView>(windows.main, grid);
        view->setFocus();
        // Starts at the last row's first column, so the Tab below has a column to move to within
        // the same row.
        view->setCurrentIndex(view->model()->index(view->model()->rowCount() - 1, 0));
        QTest::keyClick(view, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), view);
        QCOMPARE(view->currentIndex().column(), 1);
        // Typing a digit opens a cell editor, which takes the focus from the view.
        if (editing) {
            QTest::keyClicks(view, QStringLiteral("9"));
            QVERIFY(QApplication::focusWidget() != view);
        }

        // The key goes to whatever has the focus, which is the editor in the editing rows.
        QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab,
                        forward ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), reached);
        // Leaving the grid commits the typed 9 to the row's Script Command field and closes the
        // editor.
        if (editing) {
            auto* script = part<DataSet>(windows.main, "ADOTable2");
            QCOMPARE(script->value(script->currentRow(), script->fieldIndex(QStringLiteral("Script Command"))),
                     QVariant(9));
            QVERIFY(!view->indexWidget(view->currentIndex()));
        }
    }

    // Six Shift+Tabs from the log reach the script grid, past the Loop box and the edit boxes; the grid takes
    // the focus where its current row is and moves nothing, so F5 plays from the row the user chose.
    void arrivingFocusKeepsTheCurrentRow()
    {
        ProgramWindows windows;
        windows.showMain();
        windows.main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&windows.main));
        auto* script = part<DataSet>(windows.main, "ADOTable2");
        // With at least three rows, row 1 is neither the first nor the last, so a grid that jumped
        // to either end on taking the focus would fail the checks below.
        QVERIFY(script->rowCount() >= 3);
        script->moveTo(1);
        // Backwards from the log the tab order runs LoopBox, DBEdit4, DBEdit3, DBEdit2, DBEdit1,
        // DBGrid2, which is six presses.
        for (int press = 0; press < 6; ++press)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        auto* grid = part<QAbstractItemView>(windows.main, "DBGrid2");
        QCOMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(script->currentRow(), 1);
        QCOMPARE(grid->currentIndex().row(), 1);
    }

    // Columns: the bytes the fake writes as the ID (none when empty), bits added to each read, the
    // two log lines that depend on them, and the expected journal.
    void driverInitialisation_data()
    {
        QTest::addColumn<std::optional<std::vector<char>>>("id");
        QTest::addColumn<quint32>("upperBits");
        QTest::addColumn<QString>("idLine");
        QTest::addColumn<QString>("readBackLine");
        QTest::addColumn<Journal>("calls");
        QTest::newRow("plain id") << std::optional(repeated('A', 3, true)) << 0u << "  ID = AAA"
                                  << "  inp(0x378) = 0xFF" << successfulInit;
        QTest::newRow("driver writes nothing") << std::optional<std::vector<char>>() << 0u << "  ID = "
                                               << "  inp(0x378) = 0xFF" << successfulInit;
        // 255 characters plus NUL fill 256 bytes, and all 255 characters appear in the log.
        QTest::newRow("255 characters and NUL")
            << std::optional(repeated('x', 255, true)) << 0u << "  ID = " + QString(255, u'x') << "  inp(0x378) = 0xFF"
            << successfulInit;
        // Without a NUL, all 256 characters are still logged and nothing beyond them.
        QTest::newRow("256 characters without NUL")
            << std::optional(repeated('y', 256, false)) << 0u << "  ID = " + QString(256, u'y') << "  inp(0x378) = 0xFF"
            << successfulInit;
        // 0x100 added to the 0xFF that was written makes the read 0x1FF, and both the log and the
        // journal show the full value.
        QTest::newRow("read with upper bits")
            << std::optional(repeated('A', 1, true)) << 0x100u << "  ID = A"
            << "  inp(0x378) = 0x1FF"
            << Journal{"MMPOpen() = 0", "MMPGetID(buffer) = 0", "MMPOutp(0x37A, 0x01) = 0", "MMPOutp(0x378, 0xFF) = 0",
                       "MMPInp(0x378) = 0x1FF"};
    }

    void driverInitialisation()
    {
        QFETCH(std::optional<std::vector<char>>, id);
        QFETCH(quint32, upperBits);
        QFETCH(QString, idLine);
        QFETCH(QString, readBackLine);
        QFETCH(Journal, calls);
        fakemmp::setId(id);
        fakemmp::setUpperReadBits(upperBits);
        ProgramWindows windows;
        windows.showMain();

        // Calls the button's handler directly, with the same effect as a click.
        windows.main.SpeedButton1Click();

        QCOMPARE(fakemmp::journal(), calls);
        QCOMPARE(logLines(windows.main),
                 QStringList({"Try to open the driver...", "  Open OK!", "Try to get driver ID...", idLine,
                              "  outp(0x37a, 0x01)", "  outp(0x378, 0xff)", readBackLine, ""}));
        // The port window's data is still 0 after the writes made during initialisation.
        QCOMPARE(windows.port.portData(), 0);
        // After a successful open, SpeedButton1 is hidden and disabled while SpeedButton2 and the
        // button panel are shown.
        QVERIFY(!part<QToolButton>(windows.main, "SpeedButton1")->isVisible()
                && !part<QToolButton>(windows.main, "SpeedButton1")->isEnabled());
        QVERIFY(part<QToolButton>(windows.main, "SpeedButton2")->isVisible()
                && part<QToolButton>(windows.main, "SpeedButton2")->isEnabled());
        QVERIFY(part<QWidget>(windows.main, "LMDButtonPanel1")->isVisible());
    }

    void failedOpenLogsTwoLinesAndCanBeRetried()
    {
        // 0x1200 | 1 is 0x1201, which the journal prints in decimal as 4609.
        fakemmp::setOpenResults({0x1200 | 1});
        ProgramWindows windows;
        windows.showMain();

        windows.main.SpeedButton1Click();
        QCOMPARE(fakemmp::journal(), Journal({"MMPOpen() = 4609"}));
        QCOMPARE(logLines(windows.main), QStringList({"Try to open the driver...", "  ERROR: can't open!", ""}));
        QVERIFY(part<QToolButton>(windows.main, "SpeedButton1")->isVisible()
                && part<QToolButton>(windows.main, "SpeedButton1")->isEnabled());
        QVERIFY(!part<QToolButton>(windows.main, "SpeedButton2")->isVisible());
        QVERIFY(!part<QWidget>(windows.main, "LMDButtonPanel1")->isVisible());

        // A second click runs the whole sequence again; the journal keeps the failed open ahead of
        // the successful calls.
        windows.main.SpeedButton1Click();
        Journal expected = {"MMPOpen() = 4609"};
        expected.insert(expected.end(), successfulInit.begin(), successfulInit.end());
        QCOMPARE(fakemmp::journal(), expected);
        QVERIFY(!part<QToolButton>(windows.main, "SpeedButton1")->isVisible());
    }

    // 0x100 is 256, whose low eight bits are 0, so the open counts as a success and the full
    // initialisation follows; the window need not be shown for this.
    void onlyTheLowEightBitsOfTheOpenResultCount()
    {
        fakemmp::setOpenResults({0x100});
        ProgramWindows windows;
        windows.main.SpeedButton1Click();
        QCOMPARE(fakemmp::journal(), Journal({"MMPOpen() = 256", "MMPGetID(buffer) = 0", "MMPOutp(0x37A, 0x01) = 0",
                                              "MMPOutp(0x378, 0xFF) = 0", "MMPInp(0x378) = 0xFF"}));
    }

    // Even when the driver was never opened, closing calls MMPClose exactly once, and the closing
    // line is the first line of the empty log.
    void closingWithoutOpenCallsCloseOnceAndLogsTheEnd()
    {
        ProgramWindows windows;
        windows.showMain();
        QVERIFY(windows.main.close());
        QCOMPARE(fakemmp::journal(), Journal({"MMPClose() = 0"}));
        QCOMPARE(logLines(windows.main).first(), QStringLiteral("Close and end."));
    }

    void closingWithAFullLogStillCloses()
    {
        ProgramWindows windows;
        windows.showMain();
        LogPane& pane = *part<LogPane>(windows.main, "RichEdit1");
        // A line one character short of the log's capacity leaves no room for the closing line,
        // yet the close must go ahead without reporting anything.
        const QString line(pane.activityLog().capacity() - 1, u'x');
        pane.AppendLogLine(line);
        QVERIFY(windows.main.close());
        QCOMPARE(fakemmp::journal(), Journal({"MMPClose() = 0"}));
        QVERIFY(reported_.isEmpty());
        QVERIFY(!windows.main.isVisible());
    }

    void closingWithARefusedRowSaysHowToLetItGo()
    {
        ProgramWindows windows;
        windows.showMain();
        DataSet& script = *part<DataSet>(windows.main, "ADOTable2");
        // "abc" cannot be stored in the whole-number Data field, so the close is refused and
        // reported, and the driver is left open.
        script.setValue(script.fieldIndex(QStringLiteral("Data")), QStringLiteral("abc"));
        QVERIFY(!windows.main.close());
        QCOMPARE(reported_, QStringList{QStringLiteral(
                                "Data must be a whole number from -2147483648 to 2147483647. To close without this "
                                "change, press Escape twice in the grid to discard it, then close the window again.")});
        QCOMPARE(fakemmp::journal(), Journal());

        // Discarding the pending change lets the next close go ahead and close the driver.
        script.cancel();
        QVERIFY(windows.main.close());
        QCOMPARE(fakemmp::journal(), Journal({"MMPClose() = 0"}));
    }

    // The session ending, the terminal closing, Ctrl+C: the close box's steps, the pending value stored.
    void endingSignalClosesAsTheCloseBoxDoes_data()
    {
        // Each row raises a different ending signal; all three must be handled the same way.
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGINT") << SIGINT;
    }

    void endingSignalClosesAsTheCloseBoxDoes()
    {
        QFETCH(int, signal);
        ProgramWindows windows;
        windows.showMain();
        // The driver is opened first and a valid value is left pending, then the journal is
        // cleared so that only calls made by the close remain.
        windows.main.SpeedButton1Click();
        DataSet& script = *part<DataSet>(windows.main, "ADOTable2");
        script.setValue(script.fieldIndex(QStringLiteral("Data")), QStringLiteral("321"));
        fakemmp::reset();
        // raise sends the signal to this process; QTRY_COMPARE keeps processing events until the
        // close shows in the journal, so the handler's work can run from the event loop.
        QCOMPARE(::raise(signal), 0);
        QTRY_COMPARE(fakemmp::journal(), Journal({"MMPClose() = 0"}));
        QCOMPARE(logLines(windows.main).filter(QStringLiteral("Close")), QStringList{"Close and end."});
        // The pending 321 was posted, leaving Browse state, and it reached the default script
        // database as the first stored row's third value.
        QCOMPARE(script.state(), DataSet::State::Browse);
        QCOMPARE(storedScriptRows(ScriptDatabase::defaultFilePath()).first().at(2), QVariant(321));
        QVERIFY(reported_.isEmpty());
    }

    // Nobody can answer a box then: the close goes ahead, and standard error says what was not stored.
    void endingSignalWithARefusedValueStillEnds()
    {
        ProgramWindows windows;
        windows.showMain();
        DataSet& script = *part<DataSet>(windows.main, "ADOTable2");
        script.setValue(script.fieldIndex(QStringLiteral("Data")), QStringLiteral("abc"));
        QTemporaryFile errors;
        QVERIFY(errors.open());
        // Saves the real standard error, then points descriptor 2 at the temporary file so the
        // message can be read back.
        const int standardError = ::dup(STDERR_FILENO);
        ::dup2(errors.handle(), STDERR_FILENO);
        QCOMPARE(::raise(SIGTERM), 0);
        QTRY_COMPARE(fakemmp::journal(), Journal({"MMPClose() = 0"}));
        // Flushes stdio's buffer into the file before descriptor 2 is restored, so no text is left
        // behind.
        std::fflush(stderr);
        ::dup2(standardError, STDERR_FILENO);
        ::close(standardError);
        // Reads from the start of the file, since writing left the position at its end.
        QVERIFY(errors.seek(0));
        QCOMPARE(errors.readAll(),
                 QByteArray("Quillet2005: the change to the Script table was not stored: Data must be "
                            "a whole number from -2147483648 to 2147483647.\n"));
        QVERIFY(reported_.isEmpty());
    }

    void failingAppendCutsTheInitialisationShort()
    {
        ProgramWindows windows;
        windows.showMain();
        LogPane& pane = *part<LogPane>(windows.main, "RichEdit1");
        // Fills the log to 40 characters below its capacity, so an append fails partway through
        // initialisation.
        pane.AppendLogLine(QString(pane.activityLog().capacity() - 40, u'x'));
        // The Failure thrown by the append leaves the click handler, so no driver call after the
        // open is made and SpeedButton1 stays offered.
        QVERIFY_THROWS_EXCEPTION(Failure, windows.main.SpeedButton1Click());
        // "Try to open the driver..." and "  Open OK!" fit; "Try to get driver ID..." does not.
        QCOMPARE(fakemmp::journal(), Journal({"MMPOpen() = 0"}));
        QVERIFY(part<QToolButton>(windows.main, "SpeedButton1")->isVisible());
    }

private:
    // Failure texts caught by the presenter installed in initTestCase; init() empties it before
    // each test.
    QStringList reported_;
};

// Generates a main that creates a QApplication and runs every private slot of MainWindowTest; the
// .moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
