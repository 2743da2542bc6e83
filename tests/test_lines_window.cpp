/*
 * Exercises the Lines window over the fakemmp recording driver through a ProgramWindows set. It
 * checks when the window first calls the driver, how it keeps its geometry between runs, and how
 * its lamps follow data and status accesses made through windows.port. It also checks how clicks
 * and keys on status lamps change the driver's inputs unless the loopback is wired, and covers the
 * timing diagram's zoom, its marks and durationText. Failures the program would report are
 * collected in reported_, and cleanup fails any test that left one.
 */
#include "app/Application.h"
#include "tests/ProgramTest.h"
#include "tests/WindowParts.h"
#include "tests/fake/FakeMmp.h"
#include "ui/ErrorReport.h"
#include "ui/LineLamps.h"
#include "ui/TimingDiagram.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

// The Lines window over the recording driver, whose optional entry points this test exports so that the
// window finds them in the process as it finds them in a loaded driver.
class LinesWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        prepareApplicationForTest();
        // Reports go to reported_ instead of a dialog, so a test never blocks on one and cleanup
        // can list them.
        setFailurePresenter([this](const QString& text) { reported_ << text; });
    }

    void init()
    {
        fakemmp::reset();
        reported_.clear();
    }

    void cleanup() { QVERIFY2(reported_.isEmpty(), qPrintable(reported_.join(u'\n'))); }

    void hiddenAtStartAndNoDriverCallUntilShown()
    {
        ProgramWindows windows;
        windows.showMain();
        QVERIFY(!windows.lines.isVisible());
        // Until the window is shown, the title names the configured port and the journal stays
        // empty; showing it makes exactly one driver call, after which the title says the port is
        // simulated and the loopback box appears.
        QCOMPARE(windows.lines.windowTitle(), QStringLiteral("Lines: port at 0x378"));
        QVERIFY(fakemmp::journal().empty());
        windows.lines.showWindow();
        QCOMPARE(windows.lines.windowTitle(), QStringLiteral("Lines: simulated port"));
        QCOMPARE(fakemmp::journal(), std::vector<std::string>{"MMPSimGetStatus() = 0x78"});
        QVERIFY(part<QCheckBox>(windows.lines, "LoopbackBox")->isVisible());
    }

    // The window comes back at the place and size the user left it, in the next run too.
    void placeAndSizeKeptForTheNextRun()
    {
        QRect left;
        {
            ProgramWindows windows;
            windows.showMain();
            windows.lines.showWindow();
            QVERIFY(QTest::qWaitForWindowExposed(&windows.lines));
            // The size is above minimumSizeHint, so the window can take it as asked.
            left = QRect(QPoint(140, 120), windows.lines.minimumSizeHint() + QSize(40, 30));
            windows.lines.setGeometry(left);
            // Geometry changes reach the window asynchronously, hence the retrying compare.
            QTRY_COMPARE(windows.lines.geometry(), left);
            windows.lines.close();
        }
        // The first set of windows was destroyed at the end of the block; a new set stands for the
        // next run and must restore the saved place and size.
        ProgramWindows windows;
        windows.showMain();
        windows.lines.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.lines));
        QTRY_COMPARE(windows.lines.geometry(), left);
    }

    // Data lamps lit while a line is on (bit 0); status lamps lit while the level is high, Busy inverted.
    void lampsFollowEveryAccess_data()
    {
        QTest::addColumn<int>("data");
        QTest::addColumn<int>("status");
        QTest::newRow("D0 on, inputs idle") << 0xFE << 0x78;
        QTest::newRow("all on, Busy bit set") << 0x00 << 0xF8;
        QTest::newRow("all off, inputs low") << 0xFF << 0x80;
    }

    void lampsFollowEveryAccess()
    {
        QFETCH(int, data);
        QFETCH(int, status);
        ProgramWindows windows;
        windows.lines.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.lines));
        // The status is set in the driver before readStatus, and both accesses go through
        // windows.port, whose accesses the lamps follow.
        fakemmp::setStatus(static_cast<std::uint32_t>(status));
        windows.port.WriteDataByte(static_cast<std::uint8_t>(data));
        (void)windows.port.readStatus();
        auto* lamps = part<LineLamps>(windows.lines, "LineLamps");
        const QImage picture = lamps->grab().toImage();
        // The lamp index equals the PortPins index. Data lamps are lit for a low level and status
        // lamps for a high one: with data 0xFE, D0 is the only lit data lamp.
        for (int index = 0; index < static_cast<int>(PortPins.size()) - 4; ++index) {
            const PortPin& pin = PortPins[static_cast<std::size_t>(index)];
            const QColor colour = picture.pixelColor(lamps->lampCentre(index));
            // A lit lamp is drawn with a full red channel at its centre.
            const bool lit = colour.red() == 255;
            const bool expected = pin.reg == PortRegister::Data ? !pin.levelIn(static_cast<std::uint8_t>(data))
                                                                : pin.levelIn(static_cast<std::uint8_t>(status));
            QVERIFY2(lit == expected, pin.name);
        }
    }

    // A click on the Error lamp takes that input low: the next status read, the Test Panel's poll, sees it.
    void clickOnAStatusLampSwitchesThatInput()
    {
        ProgramWindows windows;
        windows.lines.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.lines));
        auto* lamps = part<LineLamps>(windows.lines, "LineLamps");
        // Lamp 8 clears bit 3 of the status, so 0x78 becomes 0x70; lamp 12 then sets bit 7, giving
        // 0xF0.
        QTest::mouseClick(lamps, Qt::LeftButton, {}, lamps->lampCentre(8));
        QCOMPARE(windows.port.readStatus(), 0x70);
        QTest::mouseClick(lamps, Qt::LeftButton, {}, lamps->lampCentre(12));
        QCOMPARE(windows.port.readStatus(), 0xF0);
        // A data lamp is no input.
        QTest::mouseClick(lamps, Qt::LeftButton, {}, lamps->lampCentre(0));
        QCOMPARE(windows.port.readStatus(), 0xF0);

        // With the loopback box checked, the status follows the written data, 0xEE giving 0xF7,
        // and lamp clicks change nothing; unchecking brings back 0xF0, the inputs as the clicks
        // left them.
        QTest::mouseClick(part<QCheckBox>(windows.lines, "LoopbackBox"), Qt::LeftButton);
        windows.port.WriteDataByte(0xEE);
        QCOMPARE(windows.port.readStatus(), 0xF7);
        QTest::mouseClick(lamps, Qt::LeftButton, {}, lamps->lampCentre(8));
        QCOMPARE(windows.port.readStatus(), 0xF7);
        QTest::mouseClick(part<QCheckBox>(windows.lines, "LoopbackBox"), Qt::LeftButton);
        QCOMPARE(windows.port.readStatus(), 0xF0);
    }

    // The same from the keyboard: Left and Right choose a status lamp, Space or Enter switches it; with the
    // loopback wired the lamps take no keys, as they take no clicks.
    void keysChooseAndSwitchAStatusLamp()
    {
        ProgramWindows windows;
        windows.lines.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.lines));
        auto* lamps = part<LineLamps>(windows.lines, "LineLamps");
        // The lamps take keyboard focus only while the loopback is off; checking the box turns the
        // policy to NoFocus.
        QCOMPARE(lamps->focusPolicy(), Qt::StrongFocus);
        lamps->setFocus();
        // The first chosen status lamp is 8; Left moves to 12 and Right back to 8, and each switch
        // shows at the next readStatus.
        QCOMPARE(lamps->chosenStatusPin(), 8);
        QTest::keyClick(lamps, Qt::Key_Space);
        QCOMPARE(windows.port.readStatus(), 0x70);
        QTest::keyClick(lamps, Qt::Key_Left);
        QCOMPARE(lamps->chosenStatusPin(), 12);
        QVERIFY(lamps->accessibleDescription().contains(QStringLiteral("Busy, pin 11")));
        QTest::keyClick(lamps, Qt::Key_Return);
        QCOMPARE(windows.port.readStatus(), 0xF0);
        QTest::keyClick(lamps, Qt::Key_Right);
        QCOMPARE(lamps->chosenStatusPin(), 8);

        QTest::mouseClick(part<QCheckBox>(windows.lines, "LoopbackBox"), Qt::LeftButton);
        QCOMPARE(lamps->focusPolicy(), Qt::NoFocus);
        const int wired = windows.port.readStatus();
        QTest::keyClick(lamps, Qt::Key_Space);
        QCOMPARE(windows.port.readStatus(), wired);
        QTest::mouseClick(part<QCheckBox>(windows.lines, "LoopbackBox"), Qt::LeftButton);
    }

    void zoomGoesFromSingleMillisecondsToMinutes()
    {
        ProgramWindows windows;
        windows.lines.showWindow();
        auto* diagram = part<TimingDiagram>(windows.lines, "TimingDiagram");
        auto* zoomIn = part<QPushButton>(windows.lines, "ZoomInButton");
        auto* zoomOut = part<QPushButton>(windows.lines, "ZoomOutButton");
        // Clicking until a button disables reaches each end of the zoom; span is in microseconds,
        // so 10,000 is the 10 ms shown and 300,000,000 is 300 s, shown as 5 min.
        while (zoomIn->isEnabled())
            zoomIn->click();
        QCOMPARE(diagram->span(), 10'000);
        QVERIFY(part<QLabel>(windows.lines, "TimeLabel")->text().startsWith(QStringLiteral("Span 10.000 ms")));
        while (zoomOut->isEnabled())
            zoomOut->click();
        QCOMPARE(diagram->span(), 300'000'000);
        QVERIFY(part<QLabel>(windows.lines, "TimeLabel")->text().startsWith(QStringLiteral("Span 5 min 0.000 s")));
    }

    void pointerAndMarksGiveTimesAndTheirDistance()
    {
        ProgramWindows windows;
        windows.lines.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.lines));
        part<QPushButton>(windows.lines, "PauseButton")->click();
        auto* diagram = part<TimingDiagram>(windows.lines, "TimingDiagram");
        // The right edge is put at 1,000,000 µs with the diagram paused. The right-button click on
        // the last pixel sets mark B at or just below that, within 10,000 µs, and the left-button
        // click 100 pixels to the left sets mark A before B.
        diagram->setRightEdge(1'000'000, 2'000'000);
        const int right = diagram->width() - 1;
        QTest::mouseClick(diagram, Qt::RightButton, {}, QPoint(right, 10));
        const std::int64_t b = *diagram->markB();
        QTest::mouseClick(diagram, Qt::LeftButton, {}, QPoint(right - 100, 10));
        const std::int64_t a = *diagram->markA();
        QVERIFY(a < b && b <= 1'000'000 && b > 990'000);
        // The label ends with the B - A distance in durationText's format.
        QVERIFY(
            part<QLabel>(windows.lines, "TimeLabel")->text().endsWith(QStringLiteral("B - A ") + durationText(b - a)));
    }

    void durations_data()
    {
        // durationText takes microseconds. 250 stays in µs, 1000 becomes 1.000 ms and 2,500,000
        // becomes 2.500000 s. 123,500,000 is 123.5 s, shown as 2 min 3.500 s, and a negative
        // distance keeps its sign.
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("text");
        QTest::newRow("microseconds") << qint64{250} << "250 µs";
        QTest::newRow("one step") << qint64{1000} << "1.000 ms";
        QTest::newRow("seconds") << qint64{2'500'000} << "2.500000 s";
        QTest::newRow("minutes") << qint64{123'500'000} << "2 min 3.500 s";
        QTest::newRow("backwards") << qint64{-1500} << "-1.500 ms";
    }

    void durations()
    {
        QFETCH(qint64, micros);
        QFETCH(QString, text);
        QCOMPARE(durationText(micros), text);
    }

private:
    // Failure texts reported during the current test; init clears the list and cleanup requires it
    // empty.
    QStringList reported_;
};

QTEST_MAIN(LinesWindowTest)
#include "test_lines_window.moc"
