/*
 * Plays scripts through the program's main window and checks what a user would see. Each test
 * writes a fresh script of (command, data) rows with start(), which builds the windows and
 * requires the table to be open. The tests then press Play and Stop and fire the step and wait
 * timers by calling their handlers directly, so the rows run without real time passing; one test
 * uses real timers. The fake port library records port calls and holds the data register. The log
 * pane's lines, playerState() and the failures collected in reported_ are what the checks read.
 */
#include "app/Application.h"
#include "script/DataSet.h"
#include "script/ScriptDatabase.h"
#include "script/ScriptPlayer.h"
#include "script/StepTimer.h"
#include "tests/ProgramTest.h"
#include "tests/ScriptFile.h"
#include "tests/WindowParts.h"
#include "tests/fake/FakeMmp.h"
#include "ui/BlinkLabel.h"
#include "ui/ErrorReport.h"
#include "ui/LogPane.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMap>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <sched.h>
#include <sys/prctl.h>

namespace {

using Script = QList<ScriptStep>;

// Rows that write their own number, so the log shows which row ran.
Script numberedRows(int count)
{
    // Row n is command 1 with data n, so numberedRows(3) gives {1,1},{1,2},{1,3} and logs ran(1),
    // ran(2), ran(3).
    Script rows;
    for (int number = 1; number <= count; ++number)
        rows.append({1, number});
    return rows;
}

// The read-back line after a row that writes the byte given.
QString ran(int byte)
{
    // Holds only the bytes the tests use; any other byte is a test error.
    static const QMap<int, QString> lines = {{0x00, QStringLiteral("  inp(0x378) = 0x00")},
                                             {0x01, QStringLiteral("  inp(0x378) = 0x01")},
                                             {0x02, QStringLiteral("  inp(0x378) = 0x02")},
                                             {0x03, QStringLiteral("  inp(0x378) = 0x03")},
                                             {0xFF, QStringLiteral("  inp(0x378) = 0xFF")}};
    // Stops a debug build on an unknown byte; a release build would return an empty string and
    // fail the comparison instead.
    Q_ASSERT(lines.contains(byte));
    return lines.value(byte);
}

// Keeps the given order, so ranRows({3, 1}) is ran(3) then ran(1).
QStringList ranRows(std::initializer_list<int> numbers)
{
    QStringList lines;
    for (int number : numbers)
        lines << ran(number);
    return lines;
}

// Both are compared with playerState(), which returns a third, descriptive string for a mixed
// state so the failure shows which part disagrees.
const QString Playing = QStringLiteral("playing");
const QString Idle = QStringLiteral("idle");

// Long enough that the wait never ends by itself during a test; endWait() ends it by hand.
// LongWaitLine is the log line expected for a wait of that length.
const int LongWait = 600000;
const QString LongWaitLine = QStringLiteral("Waiting  600000   (ms)");

}  // namespace

// Lets Script be a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(Script)

class PlayerTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once. Failures go into reported_ instead of being shown, so tests can count them.
    void initTestCase()
    {
        prepareApplicationForTest(QStringLiteral("test_player"));
        setFailurePresenter([this](const QString& text) { reported_ << text; });
    }

    // Runs before each test: clears the fake port's state and any report left by a previous test.
    void init()
    {
        fakemmp::reset();
        reported_.clear();
    }

    // Destroys the windows after each test so the next start() opens a fresh database and form.
    void cleanup() { windows_.reset(); }

    // In the loop row, starting at row index 2 over five ticks plays 3, then wraps to 1, 2, 3, 1,
    // and is still playing. Without the loop, playback ends after the last row.
    void playsFromTheSelectedRowToTheEnd_data()
    {
        QTest::addColumn<int>("startRow");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<QStringList>("played");
        QTest::addColumn<bool>("stillPlaying");
        QTest::newRow("first row") << 0 << false << ranRows({1, 2, 3}) << false;
        QTest::newRow("middle row") << 1 << false << ranRows({2, 3}) << false;
        QTest::newRow("last row") << 2 << false << ranRows({3}) << false;
        QTest::newRow("last row, loop") << 2 << true << ranRows({3, 1, 2, 3, 1}) << true;
    }
    void playsFromTheSelectedRowToTheEnd()
    {
        QFETCH(int, startRow);
        QFETCH(bool, loop);
        QFETCH(QStringList, played);
        QFETCH(bool, stillPlaying);
        start(numberedRows(3));
        loopBox()->setChecked(loop);
        script().moveTo(startRow);

        form().PlayClick();
        // Checked right after the click, before any tick has run.
        QVERIFY(label()->isHidden());
        tick(5);

        QCOMPARE(logged(), played);
        QCOMPARE(playerState(), stillPlaying ? Playing : Idle);
        // A playback that ran to the end leaves the last row (index 2) current.
        if (!stillPlaying)
            QCOMPARE(script().currentRow(), 2);
    }

    // After a playback ended at eof, Play replays the last row. With the loop on it wraps to the
    // top: three ticks give 3, 1, 2. With the first row selected it plays the whole script.
    void secondPlayAfterTheEnd_data()
    {
        QTest::addColumn<bool>("selectFirst");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<QStringList>("replayed");
        QTest::newRow("last row once more") << false << false << ranRows({3});
        QTest::newRow("last row, then from the top") << false << true << ranRows({3, 1, 2});
        QTest::newRow("first row selected") << true << false << ranRows({1, 2, 3});
    }
    void secondPlayAfterTheEnd()
    {
        QFETCH(bool, selectFirst);
        QFETCH(bool, loop);
        QFETCH(QStringList, replayed);
        start(numberedRows(3));
        form().PlayClick();
        tick(3);
        QCOMPARE(playerState(), Idle);
        QVERIFY(script().eof());
        clearLog();

        loopBox()->setChecked(loop);
        if (selectFirst)
            script().first();
        form().PlayClick();
        // Exactly as many ticks as expected lines, so an extra row would be missed rather than
        // logged.
        tick(replayed.size());
        QCOMPARE(logged(), replayed);
    }

    // Moving to row index 0 after rows 1 and 2 makes the next tick play row 1 again, then 2 and 3.
    void selectingARowDuringPlaybackPlaysItNext()
    {
        start(numberedRows(3));
        form().PlayClick();
        tick(2);
        script().moveTo(0);
        tick(3);
        QCOMPARE(logged(), ranRows({1, 2, 1, 2, 3}));
    }

    // With no rows, each tick logs "Unrecognized Command". Without the loop, playback stops after
    // one tick; with it on, it keeps going until Stop.
    void emptyTable()
    {
        start({});
        form().PlayClick();
        tick(3);
        QCOMPARE(logged(), QStringList{"Unrecognized Command"});
        QCOMPARE(playerState(), Idle);

        clearLog();
        loopBox()->setChecked(true);
        form().PlayClick();
        tick(3);
        QCOMPARE(logged(), QStringList(3, QStringLiteral("Unrecognized Command")));
        QCOMPARE(playerState(), Playing);
        form().StopClick();
        QCOMPARE(playerState(), Idle);
    }

    // An empty command cell is unrecognized, an empty data cell in a byte write writes 0x00, and a
    // wait with empty data logs "Invalid Data" and starts no wait.
    void emptyCellsReadAsZero_data()
    {
        QTest::addColumn<Script>("rows");
        QTest::addColumn<QString>("line");
        QTest::newRow("empty command") << Script{{QVariant(), 5}} << "Unrecognized Command";
        QTest::newRow("write byte, empty data") << Script{{1, QVariant()}} << ran(0x00);
        QTest::newRow("wait, empty data") << Script{{20, QVariant()}} << "Invalid Data";
    }
    void emptyCellsReadAsZero()
    {
        QFETCH(Script, rows);
        QFETCH(QString, line);
        start(rows);
        // PlayScript runs the current row directly, without the step timer.
        form().PlayScript();
        QCOMPARE(logged(), QStringList{line});
        QVERIFY(!waitTimer()->isActive());
    }

    // A wait as the last row makes playback idle at once while the wait timer keeps running. Play
    // is held until the wait ends: pressing it during the wait does not start the step timer,
    // pressing it after endWait() does.
    void lastRowAWaitStopsAtOnceAndHoldsPlay()
    {
        start({{1, 1}, {20, LongWait}});
        form().PlayClick();
        tick(2);
        QCOMPARE(logged(), QStringList({ran(1), LongWaitLine}));
        QCOMPARE(playerState(), Idle);
        QVERIFY(waitTimer()->isActive());
        QCOMPARE(waitTimer()->interval(), LongWait);

        form().PlayClick();
        QVERIFY(!stepTimer()->isActive());
        endWait();
        form().PlayClick();
        QVERIFY(stepTimer()->isActive());
    }

    // Four ticks during the wait log nothing past it, and neither does PlayScript. Stop leaves the
    // wait running and Play held; after the wait ends, Play goes on with row 3.
    void stopDuringAWaitLeavesTheWaitRunning()
    {
        start({{1, 1}, {20, LongWait}, {1, 3}});
        form().PlayClick();
        tick(4);
        QCOMPARE(logged(), QStringList({ran(1), LongWaitLine}));
        QCOMPARE(playerState(), Playing);
        form().PlayScript();
        QCOMPARE(logged().size(), 2);

        form().StopClick();
        QCOMPARE(playerState(), Idle);
        QVERIFY(waitTimer()->isActive());
        form().PlayClick();
        QVERIFY(!stepTimer()->isActive());

        endWait();
        form().PlayClick();
        tick(1);
        QCOMPARE(logged(), QStringList({ran(1), LongWaitLine, ran(3)}));
    }

    // A loop change counts at the next end only. Ticks play 1, then 2 and 1 with the loop on, then
    // 2 with it off, and the script ends idle.
    void loopToggledWhilePlayingActsAtTheNextEnd()
    {
        start(numberedRows(2));
        form().PlayClick();
        tick(1);
        loopBox()->setChecked(true);
        QVERIFY(player()->loopEnabled());
        tick(2);
        loopBox()->setChecked(false);
        QVERIFY(!player()->loopEnabled());
        tick(5);
        QCOMPARE(logged(), ranRows({1, 2, 1, 2}));
        QCOMPARE(playerState(), Idle);
    }

    // Stop while idle calls no port function and logs nothing. StopOff1 writes 0xFF and reads it
    // back, which shows in the journal, the log and the port's stored data.
    void stopAndStopOff()
    {
        start(numberedRows(3));
        form().StopClick();
        QVERIFY(fakemmp::takeJournal().empty());
        QVERIFY(logged().isEmpty());

        fakemmp::setDataRegister(0x00);
        form().StopOff1Click();
        QCOMPARE(fakemmp::takeJournal(),
                 std::vector<std::string>({"MMPOutp(0x378, 0xFF) = 0", "MMPInp(0x378) = 0xFF"}));
        QCOMPARE(logged(), QStringList{ran(0xFF)});
        QCOMPARE(windows_->port.portData(), 0xFF);
        QVERIFY(label()->isHidden());

        form().PlayClick();
        tick(1);
        // This panel button stops playback, leaving row index 1 current after one tick.
        part<QToolButton>(form(), "LMDButtonPanel1Buttons2")->click();
        QCOMPARE(playerState(), Idle);
        QCOMPARE(script().currentRow(), 1);
    }

    void errorInsideATickStopsPlaybackAndIsReportedOnce()
    {
        start(numberedRows(3));
        LogPane& pane = *logPane();
        // Fills the log to one below its capacity, so appending a line fails inside the first
        // tick.
        pane.AppendLogLine(QString(pane.activityLog().capacity() - 1, u'x'));
        form().PlayClick();
        tick(3);
        QCOMPARE(reported_, QStringList{"RichEdit line insertion error."});
        QCOMPARE(playerState(), Idle);
        QVERIFY(!label()->isBlinking());
        // The row's action was done; the failing row stays current.
        QCOMPARE(fakemmp::dataRegister(), 1u);
        QCOMPARE(script().currentRow(), 0);
    }

    // The database file is overwritten with 4096 meaningless bytes, so the script table cannot
    // open. The Play action then reports it once and does not start the step timer.
    void playWithoutTheScriptTableReportsIt()
    {
        const QString path = ScriptDatabase::defaultFilePath();
        writeFreshScript(Script{});
        QFile garbage(path);
        QVERIFY(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
        garbage.write(QByteArray(4096, 'q'));
        garbage.close();
        windows_ = std::make_unique<ProgramWindows>();
        QVERIFY(!script().isOpen());
        reported_.clear();

        part<QAction>(form(), "Play1")->trigger();
        QCOMPARE(reported_, QStringList{"The script table is not open."});
        QVERIFY(!stepTimer()->isActive());
    }

    // F5 on the test panel starts playing. Inside the modal box's own loop, F6 sent to the box
    // does not stop it, and the looping script logs three more lines within 10 s. After the box
    // closes, F6 on the test panel stops it.
    void shortcutsWorkFromTheTestPanelButNotBehindAModalBox()
    {
        start(numberedRows(2));
        loopBox()->setChecked(true);
        windows_->showMain();
        windows_->testPanel.showPanel();
        QVERIFY(QTest::qWaitForWindowActive(&windows_->testPanel));

        QTest::keyClick(&windows_->testPanel, Qt::Key_F5);
        QVERIFY(stepTimer()->isActive());

        bool stoppedBehindTheBox = true;
        bool playedBehindTheBox = false;
        // Queued before exec() so the checks run inside the modal loop; reject() ends it.
        QTimer::singleShot(0, &windows_->about, [&] {
            QTest::keyClick(&windows_->about, Qt::Key_F6);
            stoppedBehindTheBox = !stepTimer()->isActive();
            const qsizetype before = logged().size();
            playedBehindTheBox = QTest::qWaitFor([&] { return logged().size() >= before + 3; }, 10000);
            windows_->about.reject();
        });
        windows_->about.exec();
        QVERIFY(!stoppedBehindTheBox);
        QVERIFY(playedBehindTheBox);

        windows_->testPanel.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&windows_->testPanel));
        QTest::keyClick(&windows_->testPanel, Qt::Key_F6);
        QVERIFY(!stepTimer()->isActive());
    }

    // Uses real timers: the 50 ms wait and the step timer run on the event loop, and the check
    // waits up to 10 s for the step timer to stop.
    void playsAScriptWithAWaitOnRealTimers()
    {
        start({{1, 1}, {20, 50}, {1, 2}});
        part<QAction>(form(), "Play1")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!stepTimer()->isActive(), 10000);
        QCOMPARE(logged(), QStringList({ran(1), "Waiting  50   (ms)", ran(2)}));
        QVERIFY(!waitTimer()->isActive());
        QVERIFY(label()->isHidden());
        QVERIFY(reported_.isEmpty());
    }

    // Closing the window (its close box, or a signal that ends the program) does not stop the player: the
    // windows go with the playback still running, and the playing thread must get its timer slack and its
    // normal scheduling back all the same.
    void closingTheWindowDuringPlaybackGivesBackTheThreadsSettings_data()
    {
        QTest::addColumn<bool>("bySignal");
        QTest::newRow("close box") << false;
        QTest::newRow("ending signal") << true;
    }
    void closingTheWindowDuringPlaybackGivesBackTheThreadsSettings()
    {
        QFETCH(bool, bySignal);
        // Remembers the test thread's slack and sets a distinctive 66666 ns, so the check after
        // the windows go shows the value was restored, not reset to a default.
        const int slackBefore = prctl(PR_GET_TIMERSLACK);
        const int ownSlack = 66'666;
        prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(ownSlack));
        start(numberedRows(3));
        form().PlayClick();
        // 1 ns, or 0 where the thread got real-time priority. Looked at before any row runs: the first row
        // allocates the port's recording, which in a sanitizer build can outlast the priority's 100 ms bound,
        // and a thread that loses its priority gets the kernel's default slack.
        QVERIFY(prctl(PR_GET_TIMERSLACK) <= 1);
        tick(1);

        if (bySignal)
            form().closeUnattended();
        else
            QVERIFY(form().close());
        // Closing either way leaves the player playing, so the settings must be given back when
        // the windows are destroyed.
        QCOMPARE(playerState(), Playing);
        windows_.reset();

        QCOMPARE(prctl(PR_GET_TIMERSLACK), ownSlack);
        // SCHED_RESET_ON_FORK is masked out because it may be set alongside the policy; only the
        // policy must be back to SCHED_OTHER.
        QCOMPARE(sched_getscheduler(0) & ~SCHED_RESET_ON_FORK, SCHED_OTHER);
        prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(slackBefore));
    }

private:
    // Writes the rows as the default script, opens fresh windows and fails the test at once if the
    // table did not open.
    void start(const Script& rows)
    {
        writeFreshScript(rows);
        windows_ = std::make_unique<ProgramWindows>();
        QVERIFY(script().isOpen());
    }

    // Each accessor finds a form member by its object name; a renamed member fails the lookup.
    TWin2kAppForm& form() { return windows_->main; }
    DataSet& script() { return *part<DataSet>(form(), "ADOTable2"); }
    ScriptPlayer* player() { return part<ScriptPlayer>(form(), "ScriptPlayer"); }
    QCheckBox* loopBox() { return part<QCheckBox>(form(), "LoopBox"); }
    BlinkLabel* label() { return part<BlinkLabel>(form(), "LMDLabel2"); }
    StepTimer* stepTimer() { return part<StepTimer>(form(), "Timer2"); }
    WaitTimer* waitTimer() { return part<WaitTimer>(form(), "Timer1"); }
    LogPane* logPane() { return part<LogPane>(form(), "RichEdit1"); }

    // Playing: the step timer runs and the label is shown and blinking; any mixture is a fault of its own.
    QString playerState()
    {
        // Read together so a half-started or half-stopped player is caught: for example, a running
        // step timer with a hidden label gives "step timer 1, label 0, blinking 0".
        const bool stepping = stepTimer()->isActive();
        const bool shown = !label()->isHidden();
        const bool blinking = label()->isBlinking();
        if (stepping && shown && blinking)
            return Playing;
        if (!stepping && !shown && !blinking)
            return Idle;
        return QStringLiteral("step timer %1, label %2, blinking %3").arg(stepping).arg(shown).arg(blinking);
    }

    // The step timer's ticks, as many as the event loop would deliver while it runs.
    void tick(qsizetype count)
    {
        // Stops early once the step timer stops, as the event loop would deliver no more ticks;
        // tick(5) on a three-row script without loop runs three rows.
        for (qsizetype n = 0; n < count && stepTimer()->isActive(); ++n)
            form().Timer2Timer();
    }

    // Fires the wait timer's handler as if the wait had elapsed, and requires it to be running
    // before and stopped after.
    void endWait()
    {
        QVERIFY(waitTimer()->isActive());
        form().Timer1Timer();
        QVERIFY(!waitTimer()->isActive());
    }

    // Empty lines are skipped, so a cleared log gives an empty list.
    QStringList logged() { return logPane()->toPlainText().split(u'\n', Qt::SkipEmptyParts); }
    void clearLog() { logPane()->clear(); }

    std::unique_ptr<ProgramWindows> windows_;
    QStringList reported_;
};

// QTEST_MAIN creates a full QApplication, which the windows, key clicks and the modal box need.
QTEST_MAIN(PlayerTest)
#include "test_player.moc"
