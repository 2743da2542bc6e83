// The Test Panel's logic on its own: no window, the recording driver, timers whose ticks the test
// delivers, and one list of what happened in order: log lines and boxes set from code.
#include "core/Failure.h"
#include "port/Port.h"
#include "port/TestPanelLogic.h"
#include "tests/RecordingLog.h"
#include "tests/fake/FakeMmp.h"

#include <QTest>
#include <QTimer>

class TestPanelLogicTest : public QObject {
    Q_OBJECT

private slots:
    // Each test starts from a fresh fake driver, an empty record and new objects. The slot checks
    // that the logic already reports the box's new state when it signals, then appends a line to
    // the same record the log writes to, so box changes and log lines are compared in the order
    // they happened.
    void init()
    {
        fakemmp::reset();
        events_ = {};
        port_ = std::make_unique<Port>();
        pollTimer_ = std::make_unique<QTimer>();
        scanTimer_ = std::make_unique<QTimer>();
        logic_ = std::make_unique<TestPanelLogic>(*port_, events_, *pollTimer_, *scanTimer_);
        connect(logic_.get(), &TestPanelLogic::lineBoxChanged, this, [this](int line, bool checked) {
            QCOMPARE(logic_->lineBoxChecked(line), checked);
            events_.lines << QStringLiteral("D%1 %2").arg(line).arg(checked ? "checked" : "unchecked");
        });
    }

    void cleanup()
    {
        // The logic goes first, before the port and timers it was built on.
        logic_.reset();
        scanTimer_.reset();
        pollTimer_.reset();
        port_.reset();
    }

    void userClickSwitchesTheLine()
    {
        // Checking D3 clears bit 3 in a read, write, read-back sequence: 0xFF becomes 0xF7, so a
        // checked box drives its line low. Only the read-back reaches the log.
        logic_->lineBoxClicked(3, true);
        QCOMPARE(fakemmp::takeJournal(), std::vector<std::string>({"MMPInp(0x378) = 0xFF", "MMPOutp(0x378, 0xF7) = 0",
                                                                   "MMPInp(0x378) = 0xF7"}));
        QCOMPARE(events_.take(), QStringList{"  inp(0x378) = 0xF7"});
        QCOMPARE(port_->portData(), quint8(0xF7));
        QVERIFY(logic_->lineBoxChecked(3));

        // Unchecking sets bit 3 again: 0xF7 goes back to 0xFF.
        logic_->lineBoxClicked(3, false);
        QCOMPARE(events_.take(), QStringList{"  inp(0x378) = 0xFF"});
        QCOMPARE(port_->portData(), quint8(0xFF));
    }

    void allOffRunsEachCheckedBoxsHandlerInside()
    {
        // With D0 and D3 both on, the register holds 0xF6 (bits 0 and 3 cleared).
        logic_->lineBoxClicked(0, true);
        logic_->lineBoxClicked(3, true);
        events_.take();
        fakemmp::takeJournal();

        // allOff writes 0xFF itself and reads it back, then unchecks D0 and D3 in turn. Each box's
        // handler runs inside allOff and logs its own read, already 0xFF.
        logic_->allOff();

        QCOMPARE(events_.take(), QStringList({"  outp(0x378, 0xff)", "  inp(0x378) = 0xFF", "D0 unchecked",
                                              "  inp(0x378) = 0xFF", "D3 unchecked", "  inp(0x378) = 0xFF"}));
        QCOMPARE(port_->portData(), quint8(0xFF));
    }

    void aFailureUnwindsThroughEveryCaller_data()
    {
        QTest::addColumn<bool>("scanStep");
        QTest::addColumn<QStringList>("happened");
        QTest::addColumn<std::vector<std::string>>("calls");
        // allOff's own write and read are logged. D0's handler then reads, writes 0xFF and reads
        // again, and the failure comes before that read is logged.
        QTest::newRow("all off") << false << QStringList({"  outp(0x378, 0xff)", "  inp(0x378) = 0xFF", "D0 unchecked"})
                                 << std::vector<std::string>({"MMPOutp(0x378, 0xFF) = 0", "MMPInp(0x378) = 0xFF",
                                                              "MMPInp(0x378) = 0xFF", "MMPOutp(0x378, 0xFF) = 0",
                                                              "MMPInp(0x378) = 0xFF"});
        // D0's handler switches its line off on the register as read (D0 and D3 on); the step's own write
        // never comes.
        QTest::newRow("scan step") << true << QStringList({"D0 unchecked"})
                                   << std::vector<std::string>(
                                          {"MMPInp(0x378) = 0xF6", "MMPOutp(0x378, 0xF7) = 0", "MMPInp(0x378) = 0xF7"});
    }
    void aFailureUnwindsThroughEveryCaller()
    {
        QFETCH(bool, scanStep);
        QFETCH(QStringList, happened);
        QFETCH(std::vector<std::string>, calls);
        logic_->lineBoxClicked(0, true);
        logic_->lineBoxClicked(3, true);
        events_.take();
        fakemmp::takeJournal();
        events_.room = scanStep ? 0 : 2;

        // In both rows the Failure is raised while D0's handler is running, so D3's handler never
        // runs.
        QVERIFY_THROWS_EXCEPTION(Failure, scanStep ? logic_->scanStep() : logic_->allOff());

        QCOMPARE(events_.take(), happened);
        QCOMPARE(fakemmp::takeJournal(), calls);
        // D0's box was unchecked before the failure and is not put back. D3's box is still
        // checked, though its handler never ran.
        QVERIFY(!logic_->lineBoxChecked(0));
        QVERIFY(logic_->lineBoxChecked(3));
    }

    void scanStartsNextToTheMiddleAndEndsWithAllOff()
    {
        // Starting the scan touches no register and leaves the port at 0xFF.
        logic_->toggleScan();
        QVERIFY(logic_->isScanning());
        QCOMPARE(port_->portData(), quint8(0xFF));
        QVERIFY(fakemmp::takeJournal().empty());

        // The first step checks D5: 0xFF with bit 5 cleared is 0xDF. D5's handler does its read,
        // write and read-back, and then the step writes 0xDF itself.
        logic_->scanStep();
        QCOMPARE(events_.take(), QStringList({"Scan Mode.....  ", "D5 checked", "  inp(0x378) = 0xDF"}));
        QCOMPARE(fakemmp::takeJournal(),
                 std::vector<std::string>({"MMPInp(0x378) = 0xFF", "MMPOutp(0x378, 0xDF) = 0", "MMPInp(0x378) = 0xDF",
                                           "MMPOutp(0x378, 0xDF) = 0"}));

        // Stopping logs its own line, then runs the same sequence as allOff, which unchecks D5.
        logic_->toggleScan();
        QVERIFY(!logic_->isScanning());
        QCOMPARE(events_.take(), QStringList({"End Scan Mode.....  ", "  outp(0x378, 0xff)", "  inp(0x378) = 0xFF",
                                              "D5 unchecked", "  inp(0x378) = 0xFF"}));
    }

    void directionOutlivesTheScan()
    {
        // Descending, the first step checks D3 where ascending checks D5.
        logic_->setScanDescending(true);
        logic_->toggleScan();
        logic_->scanStep();
        QVERIFY(logic_->lineBoxChecked(3));
        // closed stops both scanning and polling and turns every line off, but the chosen
        // direction stays.
        logic_->closed();
        QVERIFY(logic_->scanDescending());
        QVERIFY(!logic_->isScanning() && !logic_->isPolling());
        QCOMPARE(port_->portData(), quint8(0xFF));
    }

    void statusPollReportsTheLowByte()
    {
        int shown = -1;
        connect(logic_.get(), &TestPanelLogic::statusRead, this, [&](std::uint8_t status) { shown = status; });
        // The fake status read returns 0x3A5, more than a byte. The journal shows that raw value,
        // while the log line and statusRead carry 0x3A5 & 0xFF = 0xA5.
        fakemmp::setStatus(0x3A5);
        logic_->shown();
        QVERIFY(logic_->isPolling());

        logic_->pollStatus();

        QCOMPARE(events_.take(), QStringList{"Status Byte  inp(0x379) = 0xA5"});
        QCOMPARE(fakemmp::takeJournal(), std::vector<std::string>({"MMPInp(0x379) = 0x3A5"}));
        QCOMPARE(shown, 0xA5);
    }

private:
    // One ordered record, shared by the logic's log output and the box slot set up in init.
    RecordingLog events_;
    std::unique_ptr<Port> port_;
    std::unique_ptr<QTimer> pollTimer_;
    std::unique_ptr<QTimer> scanTimer_;
    std::unique_ptr<TestPanelLogic> logic_;
};

// Runs under a core application only, since nothing here opens a window.
QTEST_GUILESS_MAIN(TestPanelLogicTest)
#include "test_test_panel_logic.moc"
