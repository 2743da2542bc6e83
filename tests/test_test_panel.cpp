/*
 * Drives the test panel window against the fake port driver, whose journal records each MMPInp and
 * MMPOutp call, and against a recording log. Each test checks those calls, the log lines, the
 * Port's stored byte and the marks on the boxes. init builds a fresh Port and panel for every test
 * and collects presented failures in reports_. Scan tests tick Timer2 by invoking its timeout
 * signal, then compare the result of each tick with a Step. Cycle lists the steady walk of the lit
 * line from D0 up to D7 and back down. Other tests cover the all-off button, the status poll on
 * Timer1, ending the scan, and closing or destroying the window.
 */
#include "core/Failure.h"
#include "port/Port.h"
#include "port/TestPanelLogic.h"
#include "tests/RecordingLog.h"
#include "tests/WindowParts.h"
#include "tests/fake/FakeMmp.h"
#include "ui/ErrorReport.h"
#include "ui/GradientFill.h"
#include "ui/TestPanel.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <memory>

namespace {

// Empties the fake journal and returns its contents, so each check sees only the calls made since
// the previous take.
QStringList takeCalls()
{
    QStringList calls;
    for (const std::string& call : fakemmp::takeJournal())
        calls << QString::fromStdString(call);
    return calls;
}

// Builds the log line written after a read-back of the register. For example, readBack("F7") gives
// "  inp(0x378) = 0xF7".
QString readBack(const QString& digits)
{
    return QStringLiteral("  inp(0x378) = 0x") + digits;
}

const QString AllOffLine = QStringLiteral("  outp(0x378, 0xff)");

// What one scan step does with the register reading back what was written.
struct Step {
    // expectStep joins entry i of reads, writes and readBacks into one handler's read, write and
    // read-back, then expects the last write on its own. In Cycle's first entry, D0's handler
    // reads FE, writes FF and reads FF back; D1's handler reads FF, writes FD and reads FD; then
    // the step writes FD.
    QStringList reads;      // the digits each box handler's first read of the register returns
    QStringList writes;     // the digits of every write of the data register; the last is the step's own
    QStringList readBacks;  // the digits that end each read-back line
    quint8 portData;
    bool descending;
    int litLine;  // the one data-line box checked afterwards, -1 for none
};

// The steady cycle, entered at step 1 with D0 lit and moving up.
const std::vector<Step> Cycle = {
    {{"FE", "FF"}, {"FF", "FD", "FD"}, {"FF", "FD"}, 0xFD, false, 1},
    {{"FD", "FF"}, {"FF", "FB", "FB"}, {"FF", "FB"}, 0xFB, false, 2},
    {{"FB", "FF"}, {"FF", "F7", "F7"}, {"FF", "F7"}, 0xF7, false, 3},
    {{"F7", "FF"}, {"FF", "EF", "EF"}, {"FF", "EF"}, 0xEF, false, 4},
    {{"EF", "FF"}, {"FF", "DF", "DF"}, {"FF", "DF"}, 0xDF, false, 5},
    {{"DF", "FF"}, {"FF", "BF", "BF"}, {"FF", "BF"}, 0xBF, false, 6},
    {{"BF", "FF"}, {"FF", "7F", "7F"}, {"FF", "7F"}, 0x7F, false, 7},
    {{}, {"7F"}, {}, 0x7F, true, 7},
    {{"7F", "3F"}, {"3F", "BF", "BF"}, {"3F", "BF"}, 0xBF, true, 6},
    {{"BF", "9F"}, {"9F", "DF", "DF"}, {"9F", "DF"}, 0xDF, true, 5},
    {{"DF", "CF"}, {"CF", "EF", "EF"}, {"CF", "EF"}, 0xEF, true, 4},
    {{"EF", "E7"}, {"E7", "F7", "F7"}, {"E7", "F7"}, 0xF7, true, 3},
    {{"F7", "F3"}, {"F3", "FB", "FB"}, {"F3", "FB"}, 0xFB, true, 2},
    {{"FB", "F9"}, {"F9", "FD", "FD"}, {"F9", "FD"}, 0xFD, true, 1},
    {{"FD", "FC"}, {"FC", "FE", "FE"}, {"FC", "FE"}, 0xFE, true, 0},
    {{}, {"FE"}, {}, 0xFE, false, 0},
};

// The first step after the scan starts from all off with no box checked.
const Step FirstUp = {{"FF"}, {"DF", "DF"}, {"DF"}, 0xDF, false, 5};
// Moving down from all off, the first step lights D3. A lit line has its bit cleared, so the byte
// is 0xF7; FirstUp lights D5 the same way, with 0xDF.
const Step FirstDown = {{"FF"}, {"F7", "F7"}, {"F7"}, 0xF7, true, 3};

// Each value names something done to a running scan before scanAfterIntervention checks the steps
// that follow.
enum class Intervention { CheckD0ByHand, StartWithD0AndD2, UncheckLitBox, AllOffButton, ScriptWritesAllOn };

}  // namespace

// Registered so that QFETCH can take these types from data columns.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(std::vector<Step>)
Q_DECLARE_METATYPE(Intervention)

class TestPanelTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void components();
    void userClickSwitchesLine_data();
    void userClickSwitchesLine();
    void allOff_data();
    void allOff();
    void scanCycle_data();
    void scanCycle();
    void scanAfterIntervention_data();
    void scanAfterIntervention();
    void fullLogStopsTheScan();
    void statusPoll_data();
    void statusPoll();
    void statusBoxClickOnlyToggles();
    void endScan_data();
    void endScan();
    void closeRecordsAllOff();
    void reopenKeepsDirection();
    void destructionSwitchesNothing();

private:
    quint8 checkedLines() const;
    // Emits the timer's timeout by name. In the same thread the connected slot runs before
    // invokeMethod returns, so no interval has to pass.
    void tick(QTimer* timer) { QVERIFY(QMetaObject::invokeMethod(timer, "timeout")); }
    void click(QWidget* box) { QTest::mouseClick(box, Qt::LeftButton); }
    void startScanAtD5();
    void expectStep(const Step& step, int number);

    // Line n maps to the box named Dn. Status bit n maps to CheckBox(n+1), so bit 0 is CheckBox1.
    QCheckBox* lineBox(int line) const { return part<QCheckBox>(*panel_, QStringLiteral("D%1").arg(line)); }
    QCheckBox* statusBox(int bit) const { return part<QCheckBox>(*panel_, QStringLiteral("CheckBox%1").arg(bit + 1)); }
    QToolButton* button(const char* name) const { return part<QToolButton>(*panel_, name); }
    QTimer* timer(const char* name) const { return part<QTimer>(*panel_, name); }
    TestPanelLogic* logic() const { return part<TestPanelLogic>(*panel_, "TestPanelLogic"); }

    RecordingLog log_;
    QStringList reports_;
    std::unique_ptr<Port> port_;
    std::unique_ptr<TForm1> panel_;
};

void TestPanelTest::init()
{
    fakemmp::reset();
    log_ = {};
    reports_.clear();
    port_ = std::make_unique<Port>();
    // Every failure presented during the test is collected here; fullLogStopsTheScan reads the
    // list.
    setFailurePresenter([this](const QString& text) { reports_ << text; });
    panel_ = std::make_unique<TForm1>(*port_, log_);
}

void TestPanelTest::cleanup()
{
    // The panel goes first, because it was built on *port_. The presenter is cleared so that no
    // later test writes into this object's reports_.
    panel_.reset();
    port_.reset();
    setFailurePresenter({});
}

quint8 TestPanelTest::checkedLines() const
{
    // Bit n is set when box Dn is checked. For example, only D5 checked gives 0x20.
    quint8 lines = 0;
    for (int line = 0; line < 8; ++line)
        lines |= lineBox(line)->isChecked() ? 1 << line : 0;
    return lines;
}

void TestPanelTest::startScanAtD5()
{
    // Calls the scan button handler and one scan step directly. On a fresh panel this lights D5,
    // moving up. The calls and lines are then discarded so later checks start clean.
    panel_->SpeedButton2Click();
    panel_->Timer2Timer();
    QCOMPARE(checkedLines(), quint8(1 << 5));
    takeCalls();
    log_.take();
}

void TestPanelTest::expectStep(const Step& step, int number)
{
    // Builds the expected journal: a read, write and read-back triple for each entry of writes but
    // the last, then that last write alone. The expected log holds just the read-back lines. Each
    // QVERIFY2 prints the actual calls or lines with the step number, to show where the walk went
    // off.
    tick(timer("Timer2"));

    QStringList calls;
    for (qsizetype index = 0; index + 1 < step.writes.size(); ++index)
        calls << "MMPInp(0x378) = 0x" + step.reads[index] << "MMPOutp(0x378, 0x" + step.writes[index] + ") = 0"
              << "MMPInp(0x378) = 0x" + step.readBacks[index];
    calls << "MMPOutp(0x378, 0x" + step.writes.back() + ") = 0";
    QStringList lines;
    for (const QString& digits : step.readBacks)
        lines << readBack(digits);

    const QString where = QStringLiteral("after step %1").arg(number);
    const QStringList actualCalls = takeCalls();
    QVERIFY2(actualCalls == calls, qPrintable(where + ": " + actualCalls.join(u' ')));
    const QStringList actualLines = log_.take();
    QVERIFY2(actualLines == lines, qPrintable(where + ": " + actualLines.join(u'|')));
    QVERIFY2(port_->portData() == step.portData, qPrintable(where));
    QVERIFY2(logic()->scanDescending() == step.descending, qPrintable(where));
    // A litLine of -1 expects no data box to be checked.
    QVERIFY2(checkedLines() == (step.litLine < 0 ? 0 : 1 << step.litLine), qPrintable(where));
    QVERIFY2(timer("Timer2")->isActive(), qPrintable(where));
}

void TestPanelTest::components()
{
    const auto named = [this](const QString& name) { return panel_->findChild<QObject*>(name); };
    for (int line = 0; line < 8; ++line) {
        QVERIFY(qobject_cast<QCheckBox*>(named(QStringLiteral("D%1").arg(line))));
        QVERIFY(qobject_cast<QCheckBox*>(named(QStringLiteral("CheckBox%1").arg(line + 1))));
    }
    QVERIFY(qobject_cast<QToolBar*>(named("ToolBar1")));
    QVERIFY(qobject_cast<QToolButton*>(named("SpeedButton1")));
    QVERIFY(qobject_cast<QToolButton*>(named("SpeedButton2")));
    QVERIFY(qobject_cast<GradientFill*>(named("LMDFormFill1")));
    QVERIFY(qobject_cast<QFrame*>(named("Panel1")));
    QVERIFY(qobject_cast<QFrame*>(named("Panel2")));
    QCOMPARE(part<QLabel>(*panel_, "Label1")->text(), "Data");
    QCOMPARE(part<QLabel>(*panel_, "Label2")->text(), "Status Byte");
    QCOMPARE(statusBox(5)->text(), "Paper Error");
    QCOMPARE(panel_->windowTitle(), "Test Panel");
    QVERIFY(button("SpeedButton1")->toolTip().isEmpty() && button("SpeedButton2")->toolTip().isEmpty());
    QVERIFY(!button("SpeedButton2")->isCheckable());

    // Timer1, the status poll, runs every second. Timer2, the scan step, runs every 100 ms as a
    // precise timer. Neither runs before the panel is shown.
    QCOMPARE(timer("Timer1")->interval(), 1000);
    QCOMPARE(timer("Timer2")->interval(), 100);
    QCOMPARE(timer("Timer2")->timerType(), Qt::PreciseTimer);
    QVERIFY(!timer("Timer1")->isActive() && !timer("Timer2")->isActive());

    // Walks the focus chain from D0 until it comes back, keeping only widgets that take Tab focus.
    // The data boxes must come first, then the status boxes.
    QStringList tabOrder;
    QWidget* widget = lineBox(0);
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            tabOrder << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != lineBox(0));
    QCOMPARE(tabOrder, QStringList({"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "CheckBox1", "CheckBox2",
                                    "CheckBox3", "CheckBox4", "CheckBox5", "CheckBox6", "CheckBox7", "CheckBox8"}));
}

void TestPanelTest::userClickSwitchesLine_data()
{
    QTest::addColumn<bool>("spaceBar");
    QTest::newRow("mouse") << false;
    QTest::newRow("space bar") << true;
}

void TestPanelTest::userClickSwitchesLine()
{
    QFETCH(bool, spaceBar);
    QCheckBox* box = lineBox(3);
    const auto toggle = [&] { spaceBar ? QTest::keyClick(box, Qt::Key_Space) : click(box); };

    // Checking D3 reads the register (FF), writes it back with bit 3 cleared (F7), reads it back
    // and logs the result. Unchecking sets the bit again, so a checked box drives its line low.
    toggle();
    QVERIFY(box->isChecked());
    QCOMPARE(takeCalls(), QStringList({"MMPInp(0x378) = 0xFF", "MMPOutp(0x378, 0xF7) = 0", "MMPInp(0x378) = 0xF7"}));
    QCOMPARE(log_.take(), QStringList({readBack("F7")}));
    QCOMPARE(port_->portData(), quint8(0xF7));

    toggle();
    QVERIFY(!box->isChecked());
    QCOMPARE(takeCalls(), QStringList({"MMPInp(0x378) = 0xF7", "MMPOutp(0x378, 0xFF) = 0", "MMPInp(0x378) = 0xFF"}));
    QCOMPARE(log_.take(), QStringList({readBack("FF")}));
}

void TestPanelTest::allOff_data()
{
    QTest::addColumn<quint8>("checked");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<quint8>("portData");

    // With D0 and D3 checked, the button writes FF and reads it back. Then the handler of each box
    // it unchecks runs, reading FF and writing FF again, which gives three read-back lines in all.
    const QStringList allOff = {"MMPOutp(0x378, 0xFF) = 0", "MMPInp(0x378) = 0xFF"};
    const QStringList boxHandler = {"MMPInp(0x378) = 0xFF", "MMPOutp(0x378, 0xFF) = 0", "MMPInp(0x378) = 0xFF"};
    QTest::newRow("D0 and D3 checked") << quint8(0x09) << allOff + boxHandler + boxHandler
                                       << QStringList({AllOffLine, readBack("FF"), readBack("FF"), readBack("FF")})
                                       << quint8(0xFF);
    // When no box was checked, the Port's stored byte keeps the 0x12 set before the click. So the
    // button's own write does not store the byte; only the box handlers do.
    QTest::newRow("none checked") << quint8(0) << allOff << QStringList({AllOffLine, readBack("FF")}) << quint8(0x12);
}

void TestPanelTest::allOff()
{
    QFETCH(quint8, checked);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, lines);
    QFETCH(quint8, portData);
    for (int line = 0; line < 8; ++line) {
        if (checked & (1 << line))
            click(lineBox(line));
    }
    takeCalls();
    log_.take();
    port_->setPortData(0x12);

    click(button("SpeedButton1"));

    QCOMPARE(takeCalls(), calls);
    QCOMPARE(log_.take(), lines);
    QCOMPARE(port_->portData(), portData);
    QCOMPARE(checkedLines(), quint8(0));
}

// joinsCycleAt is the 1-based number of the Cycle entry that follows the first step. Moving up
// from D5, it is Cycle[5] at number 6, which lights D6. Moving down from D3, it is Cycle[12] at
// number 13, which lights D2. In Cycle, moving up unchecks the old box before checking the next.
// Moving down checks the next box first, so reads show two lines low, such as 3F. At each end, a
// step only rewrites the byte and turns.
void TestPanelTest::scanCycle_data()
{
    QTest::addColumn<bool>("descending");
    QTest::addColumn<Step>("first");
    QTest::addColumn<int>("joinsCycleAt");
    QTest::newRow("moving up") << false << FirstUp << 6;
    QTest::newRow("moving down") << true << FirstDown << 13;
}

void TestPanelTest::scanCycle()
{
    QFETCH(bool, descending);
    QFETCH(Step, first);
    QFETCH(int, joinsCycleAt);
    logic()->setScanDescending(descending);

    // Starting the scan logs a line and starts Timer2, but touches no register.
    click(button("SpeedButton2"));
    QCOMPARE(log_.take(), QStringList({"Scan Mode.....  "}));
    QVERIFY(takeCalls().isEmpty());
    QCOMPARE(port_->portData(), quint8(0xFF));
    QVERIFY(timer("Timer2")->isActive());

    expectStep(first, 0);
    const int cycleLength = static_cast<int>(Cycle.size());
    // Runs a full cycle plus four steps, wrapping the index, so both turns are passed. Moving up,
    // steps 6 to 25 use entries 5 to 15, then 0 to 8. The loop stops after the first failed check,
    // so one fault is not reported again and again.
    for (int step = joinsCycleAt; step < joinsCycleAt + cycleLength + 4 && !QTest::currentTestFailed(); ++step)
        expectStep(Cycle[(step - 1) % cycleLength], (step - 1) % cycleLength + 1);
}

void TestPanelTest::scanAfterIntervention_data()
{
    QTest::addColumn<Intervention>("intervention");
    QTest::addColumn<quint8>("portDataThen");
    QTest::addColumn<std::vector<Step>>("steps");

    // D5 stays lit one step longer, then the cycle goes on.
    QTest::newRow("D0 checked by hand while D5 lit")
        << Intervention::CheckD0ByHand << quint8(0xDE)
        << std::vector<Step>{{{"DE"}, {"DF", "DF"}, {"DF"}, 0xDF, false, 5}, Cycle[5]};
    // Starting the scan with D0 and D2 checked, the first step unchecks only D0 and keeps D2 lit.
    // The walk then goes on upward from D2 with Cycle[2].
    QTest::newRow("scan started with D0 and D2 checked")
        << Intervention::StartWithD0AndD2 << quint8(0xFF)
        << std::vector<Step>{{{"FA"}, {"FB", "FB"}, {"FB"}, 0xFB, false, 2}, Cycle[2]};
    // Unchecking the lit box leaves every line off, so the next step is the same as the first step
    // from all off: it lights D5 again, and Cycle[5] follows.
    QTest::newRow("lit box unchecked by hand")
        << Intervention::UncheckLitBox << quint8(0xFF) << std::vector<Step>{FirstUp, Cycle[5]};
    QTest::newRow("all-off button") << Intervention::AllOffButton << quint8(0xFF)
                                    << std::vector<Step>{FirstUp, Cycle[5]};
    // The light stands still: 0x00 is outside the walk, and so is the byte the lit box's handler leaves.
    QTest::newRow("script writes all on")
        << Intervention::ScriptWritesAllOn << quint8(0x00)
        << std::vector<Step>{{{"00"}, {"20", "20"}, {"20"}, 0x20, false, -1}, {{}, {"20"}, {}, 0x20, false, -1}};
}

void TestPanelTest::scanAfterIntervention()
{
    QFETCH(Intervention, intervention);
    QFETCH(quint8, portDataThen);
    QFETCH(std::vector<Step>, steps);

    if (intervention == Intervention::StartWithD0AndD2) {
        click(lineBox(0));
        click(lineBox(2));
        QCOMPARE(fakemmp::dataRegister(), 0xFAu);
        // Only the button handler runs here, with no scan step, so the two checked boxes are still
        // lit when the steps begin.
        panel_->SpeedButton2Click();
    } else {
        startScanAtD5();
    }
    switch (intervention) {
    case Intervention::CheckD0ByHand:
        click(lineBox(0));
        break;
    case Intervention::UncheckLitBox:
        click(lineBox(5));
        break;
    case Intervention::AllOffButton:
        click(button("SpeedButton1"));
        break;
    case Intervention::ScriptWritesAllOn:
        // A direct write of the data byte, as a script would make, outside any box handler.
        port_->WriteDataByte(0x00);
        break;
    case Intervention::StartWithD0AndD2:
        break;
    }
    QCOMPARE(port_->portData(), portDataThen);
    QVERIFY(timer("Timer2")->isActive());
    takeCalls();
    log_.take();

    for (std::size_t index = 0; index < steps.size() && !QTest::currentTestFailed(); ++index)
        expectStep(steps[index], static_cast<int>(index) + 1);
}

void TestPanelTest::fullLogStopsTheScan()
{
    startScanAtD5();
    log_.room = 0;

    tick(timer("Timer2"));

    // D5's handler wrote and recorded all off; its read-back line did not fit, and the step ended there.
    QCOMPARE(takeCalls(), QStringList({"MMPInp(0x378) = 0xDF", "MMPOutp(0x378, 0xFF) = 0", "MMPInp(0x378) = 0xFF"}));
    // The failed log line is presented once through the failure presenter. The scan timer is
    // stopped, and the boxes and Port are left all off.
    QCOMPARE(reports_, QStringList({"RichEdit line insertion error."}));
    QVERIFY(!timer("Timer2")->isActive());
    QCOMPARE(checkedLines(), quint8(0));
    QCOMPARE(port_->portData(), quint8(0xFF));
}

void TestPanelTest::statusPoll_data()
{
    QTest::addColumn<quint32>("status");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("digits");

    QTest::newRow("idle port") << 0x7Fu << "MMPInp(0x379) = 0x7F"
                               << "7F";
    // Status bits appear as they were read: bit 7 set in the register gives bit 7 set in the log
    // and on its box.
    QTest::newRow("busy as read, not inverted") << 0x80u << "MMPInp(0x379) = 0x80"
                                                << "80";
    QTest::newRow("leading zero") << 0x05u << "MMPInp(0x379) = 0x05"
                                  << "05";
    // The journal shows the whole value returned from the status read. The log line and the boxes
    // use only the low byte, so 0x3A5 shows as A5 and checks the boxes for bits 0, 2, 5 and 7.
    QTest::newRow("bits above the byte") << 0x3A5u << "MMPInp(0x379) = 0x3A5"
                                         << "A5";
}

void TestPanelTest::statusPoll()
{
    QFETCH(quint32, status);
    QFETCH(QString, call);
    QFETCH(QString, digits);
    const quint8 bits = static_cast<quint8>(status);
    // Every box starts with the wrong mark, so both directions are seen.
    for (int bit = 0; bit < 8; ++bit)
        statusBox(bit)->setChecked(!((bits >> bit) & 1));
    fakemmp::setStatus(status);

    // Calls the poll handler directly, in place of a Timer1 tick.
    panel_->Timer1Timer();

    QCOMPARE(takeCalls(), QStringList({call}));
    QCOMPARE(log_.take(), QStringList({"Status Byte  inp(0x379) = 0x" + digits}));
    for (int bit = 0; bit < 8; ++bit)
        QCOMPARE(statusBox(bit)->isChecked(), bool((bits >> bit) & 1));
}

void TestPanelTest::statusBoxClickOnlyToggles()
{
    // A status box only shows what was read. Clicking it changes its mark, but it reads and writes
    // nothing and logs nothing.
    click(statusBox(7));
    QVERIFY(statusBox(7)->isChecked());
    QVERIFY(takeCalls().isEmpty());
    QVERIFY(log_.lines.isEmpty());
}

void TestPanelTest::endScan_data()
{
    QTest::addColumn<bool>("byClose");
    QTest::addColumn<QStringList>("lines");

    // The all-off write's read-back is followed by a second read-back, from the handler of D5 as
    // its box is unchecked.
    const QStringList allOff = {AllOffLine, readBack("FF"), readBack("FF")};
    QTest::newRow("scan button") << false << QStringList({"End Scan Mode.....  "}) + allOff;
    QTest::newRow("window close") << true << allOff;
}

void TestPanelTest::endScan()
{
    QFETCH(bool, byClose);
    QFETCH(QStringList, lines);
    panel_->showPanel();
    startScanAtD5();

    if (byClose)
        panel_->close();
    else
        click(button("SpeedButton2"));

    QCOMPARE(log_.take(), lines);
    QVERIFY(!timer("Timer2")->isActive());
    // The scan button leaves the status poll running. Closing the window stops it and hides the
    // panel.
    QCOMPARE(timer("Timer1")->isActive(), !byClose);
    QCOMPARE(panel_->isVisible(), !byClose);
    QCOMPARE(checkedLines(), quint8(0));
    QCOMPARE(port_->portData(), quint8(0xFF));
}

void TestPanelTest::closeRecordsAllOff()
{
    panel_->showPanel();
    port_->WriteDataByte(0x12);
    takeCalls();

    panel_->close();

    // Closing writes all off, reads it back and logs both. The Port's stored byte becomes FF
    // although 0x12 was written before.
    QCOMPARE(takeCalls(), QStringList({"MMPOutp(0x378, 0xFF) = 0", "MMPInp(0x378) = 0xFF"}));
    QCOMPARE(log_.take(), QStringList({AllOffLine, readBack("FF")}));
    QCOMPARE(port_->portData(), quint8(0xFF));
    QVERIFY(!panel_->isVisible() && !timer("Timer1")->isActive());
}

void TestPanelTest::reopenKeepsDirection()
{
    panel_->showPanel();
    startScanAtD5();
    // From D5 moving up, three steps light D6 and then D7, then turn the scan, which sets
    // descending.
    for (int step = 0; step < 3; ++step)
        panel_->Timer2Timer();
    QVERIFY(logic()->scanDescending());
    panel_->close();

    panel_->showPanel();
    // Showing the panel again restarts the status poll but not the scan. The direction set before
    // the close is kept, so the next scan from all off starts with FirstDown.
    QVERIFY(timer("Timer1")->isActive());
    QVERIFY(!timer("Timer2")->isActive());
    QVERIFY(logic()->scanDescending());
    takeCalls();
    log_.take();

    panel_->SpeedButton2Click();
    // Discards the line logged when the scan starts.
    log_.take();
    expectStep(FirstDown, 1);
}

void TestPanelTest::destructionSwitchesNothing()
{
    panel_->showPanel();
    click(lineBox(0));
    takeCalls();
    log_.take();

    // Unlike closing, destroying the panel makes no port call and logs nothing, even with D0 still
    // lit.
    panel_.reset();

    QVERIFY(takeCalls().isEmpty());
    QVERIFY(log_.lines.isEmpty());
}

// QTEST_MAIN rather than the GUI-less form, because these tests build and click widgets.
QTEST_MAIN(TestPanelTest)
#include "test_test_panel.moc"
