/*
 * Tests the main window's hints: how a hint text splits into a short and a long part, the status
 * bar text for the control or menu entry under the pointer, tooltip texts, and when toolbar
 * tooltips appear. initTestCase builds one window, resets the fake driver, shows the window active
 * and attaches a HintDisplay to it; every test then shares that window, so state carries over
 * between them. Once SpeedButton1Click has run, SpeedButton2 shows in SpeedButton1's place for the
 * rest of the run. Each status bar check writes "stale" into the bar, moves the real cursor, lets
 * the event loop go idle and then reads the message back.
 */
#include "port/Port.h"
#include "tests/WindowParts.h"
#include "tests/fake/FakeMmp.h"
#include "ui/About.h"
#include "ui/ErrorReport.h"
#include "ui/HintDisplay.h"
#include "ui/Main.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFrame>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <memory>

class HintsTest : public QObject {
    Q_OBJECT

    Port port_;
    // The one main window shared by all tests; created in initTestCase and destroyed after hints_.
    std::unique_ptr<TWin2kAppForm> form_;
    // Built on *form_ once the window is active, and reset before it in cleanupTestCase, the
    // reverse of creation order.
    std::unique_ptr<HintDisplay> hints_;

    // A component of the main window by objectName; "DBNavigator1/First" names a child of a child.
    QWidget* find(const QString& path) const
    {
        // Each segment is looked up among all descendants of the previous match, since findChild
        // searches recursively by default, so "DBNavigator1/First" finds First anywhere under
        // DBNavigator1.
        QObject* object = form_.get();
        // Once a segment is missing, object stays null for the rest of the path, and qobject_cast
        // of null is null, so a bad path returns nullptr; a match that is not a widget also gives
        // nullptr.
        for (const QString& name : path.split(u'/'))
            object = object ? object->findChild<QObject*>(name) : nullptr;
        return qobject_cast<QWidget*>(object);
    }

    // Moves the real system cursor in global coordinates, because the hint code follows the actual
    // pointer position, not synthetic mouse events.
    static void pointAt(const QWidget* widget) { QCursor::setPos(widget->mapToGlobal(widget->rect().center())); }

    // The status bar follows the pointer when the event loop has nothing left to do and is about to wait:
    // deliver what is pending, then let the loop run empty.
    static void runUntilIdle()
    {
        // processEvents delivers what is already queued; the zero timer's quit fires only after
        // the nested loop has started, so that loop passes its idle point once before returning.
        QCoreApplication::processEvents();
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // The message read back is whatever the hint code left after the loop has gone idle with the
    // pointer in place.
    QString statusBarAfterIdle()
    {
        runUntilIdle();
        return part<QStatusBar>(*form_, "StatusBar")->currentMessage();
    }

    void checkStatusBarAt()
    {
        QFETCH(QString, control);
        QFETCH(QString, shown);
        QWidget* widget = find(control);
        // A missing or hidden control fails with its path as the message, for example SpeedButton2
        // while the driver is still closed.
        QVERIFY2(widget && widget->isVisible(), qPrintable(control));
        // Seeding "stale" makes an untouched status bar fail the compare; rows that expect an
        // empty text depend on this, since only a real clear passes them.
        part<QStatusBar>(*form_, "StatusBar")->showMessage(QStringLiteral("stale"));
        pointAt(widget);
        QCOMPARE(statusBarAfterIdle(), shown);
    }

    // Shared by both status bar data functions, whose rows both run through checkStatusBarAt.
    static void statusBarColumns()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("shown");
    }

private slots:
    void initTestCase()
    {
        // Any failure the program reports through its presenter fails the running test with the
        // reported text.
        setFailurePresenter([](const QString& text) { QFAIL(qPrintable(text)); });
        // The window opens the script database: a folder of this test's own, not the user's.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationName(QStringLiteral("test_hints"));
        fakemmp::reset();
        form_ = std::make_unique<TWin2kAppForm>(port_);
        form_->move(0, 0);
        form_->show();
        form_->activateWindow();
        // Later tests read hints from the real cursor position, so the window must be shown,
        // active and at a known place before they run.
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        hints_ = std::make_unique<HintDisplay>(*form_);
    }

    void cleanupTestCase()
    {
        // Dropped in reverse creation order; the presenter is cleared last so nothing reports into
        // a finished test.
        hints_.reset();
        form_.reset();
        setFailurePresenter({});
    }

    // Worked example from the rows: "a|b|c" splits at its first bar only, giving "a" and "b|c";
    // with no bar at all, the whole text serves as both parts.
    void splitting_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("shortPart");
        QTest::addColumn<QString>("longPart");
        QTest::newRow("both parts") << "Save|Save current file"
                                    << "Save"
                                    << "Save current file";
        QTest::newRow("no bar serves as both") << "Play Script"
                                               << "Play Script"
                                               << "Play Script";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("long part only") << "|Only long"
                                        << ""
                                        << "Only long";
        QTest::newRow("short part only") << "Only short|"
                                         << "Only short"
                                         << "";
        QTest::newRow("later bars belong to the long part") << "a|b|c"
                                                            << "a"
                                                            << "b|c";
    }
    void splitting()
    {
        QFETCH(QString, hint);
        QFETCH(QString, shortPart);
        QFETCH(QString, longPart);
        QCOMPARE(shortHint(hint), shortPart);
        QCOMPARE(longHint(hint), longPart);
    }

    // Rows expecting "" are controls without a hint: pointing at them must clear the seeded
    // "stale", not leave it.
    void statusBarBeforeDriverOpens_data()
    {
        statusBarColumns();
        QTest::newRow("Save tool button, from its action") << "ToolButton3"
                                                           << "Save current file";
        QTest::newRow("driver button") << "SpeedButton1"
                                       << "Initialize MMP Driver";
        QTest::newRow("toolbar separator") << "ToolButton4"
                                           << "";
        QTest::newRow("first navigator button") << "DBNavigator1/First"
                                                << "First record";
        QTest::newRow("script navigator, insert") << "DBNavigator2/Insert"
                                                  << "Insert record";
        QTest::newRow("script navigator, delete") << "DBNavigator2/Delete"
                                                  << "Delete record";
        QTest::newRow("Loop box") << "LoopBox"
                                  << "";
        QTest::newRow("command grid") << "DBGrid1"
                                      << "";
        QTest::newRow("script grid") << "DBGrid2"
                                     << "";
        QTest::newRow("edit box") << "DBEdit3"
                                  << "";
        QTest::newRow("log pane") << "RichEdit1"
                                  << "";
        QTest::newRow("script label") << "LMDLabel1"
                                      << "";
    }
    // Runs before the driver is opened, because QTest runs the slots in their declared order and
    // the next slot opens it.
    void statusBarBeforeDriverOpens() { checkStatusBarAt(); }

    // The Test Panel button takes the driver button's place under a pointer that does not move.
    void buttonChangingUnderStillPointer()
    {
        // The pointer stays put while SpeedButton1Click swaps in the Test Panel button, so the new
        // hint must come without any pointer movement; the driver stays open for every later test.
        pointAt(part<QToolButton>(*form_, "SpeedButton1"));
        QCOMPARE(statusBarAfterIdle(), QStringLiteral("Initialize MMP Driver"));
        form_->SpeedButton1Click();
        QVERIFY(part<QToolButton>(*form_, "SpeedButton2")->isVisible());
        QCOMPARE(statusBarAfterIdle(), QStringLiteral("Open Test Panel"));
    }

    void statusBarAfterDriverOpens_data()
    {
        statusBarColumns();
        QTest::newRow("Test Panel button") << "SpeedButton2"
                                           << "Open Test Panel";
        const char* panelHints[] = {"Play Script",    "Stop",           "Stop and All Bits Off",
                                    "Insert Command", "Delete Command", "Clear Script"};
        // Rows LMDButtonPanel1Buttons0 to LMDButtonPanel1Buttons5 are paired by index with the six
        // panelHints entries.
        for (int index = 0; index < 6; ++index) {
            const QString name = QStringLiteral("LMDButtonPanel1Buttons%1").arg(index);
            QTest::newRow(qPrintable(name)) << name << panelHints[index];
        }
    }
    void statusBarAfterDriverOpens()
    {
        // Opens the driver if it is not open yet, so these rows still work when run on their own.
        if (!part<QToolButton>(*form_, "SpeedButton2")->isVisible())
            form_->SpeedButton1Click();
        checkStatusBarAt();
    }

    void statusBarEmptyOutsideTheMainWindow()
    {
        TAboutBox about(form_.get());
        // Placed 10 pixels right of the main window, so a pointer over the box is not over any
        // main-window control.
        about.move(form_->frameGeometry().topRight() + QPoint(10, 0));
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));

        const auto shownAt = [this](const QPoint& position) {
            part<QStatusBar>(*form_, "StatusBar")->showMessage(QStringLiteral("stale"));
            QCursor::setPos(position);
            return statusBarAfterIdle();
        };
        // Both the box's Panel1 and a point outside both windows must clear the bar: only
        // main-window controls give hints.
        QCOMPARE(shownAt(about.mapToGlobal(part<QFrame>(about, "Panel1")->geometry().center())), QString());
        QCOMPARE(shownAt(about.frameGeometry().bottomRight() + QPoint(20, 20)), QString());

        // While the box is modal the main window takes no input, and its controls tell nothing.
        about.hide();
        // Modality set on a visible window takes effect only after it is hidden and shown again,
        // hence the hide before and the show after.
        about.setWindowModality(Qt::ApplicationModal);
        about.show();
        // Save would otherwise show "Save current file"; under the modal box it must show nothing.
        QCOMPARE(shownAt(part<QToolButton>(*form_, "ToolButton3")
                             ->mapToGlobal(part<QToolButton>(*form_, "ToolButton3")->rect().center())),
                 QString());
    }

    void menuEntries_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("entry");  // empty: the title is highlighted, no entry yet
        QTest::addColumn<QString>("shown");
        QTest::newRow("File title") << "File1"
                                    << ""
                                    << "File related commands";
        QTest::newRow("File, Save") << "File1"
                                    << "FileSaveItem"
                                    << "Save current file";
        QTest::newRow("File, Save As") << "File1"
                                       << "FileSaveAsItem"
                                       << "Save current file with different name";
        QTest::newRow("File, Exit") << "File1"
                                    << "FileExitItem"
                                    << "Exit application";
        QTest::newRow("Help title") << "Help1"
                                    << ""
                                    << "Help topics";
        QTest::newRow("Help, About") << "Help1"
                                     << "HelpAboutItem"
                                     << "Displays program information, version number, and copyright";
        QTest::newRow("Script title") << "Script1"
                                      << ""
                                      << "";
        QTest::newRow("Script, Play") << "Script1"
                                      << "Play"
                                      << "Play Script";
        QTest::newRow("Script, Stop") << "Script1"
                                      << "Stop"
                                      << "Stop Playing Script";
        QTest::newRow("Script, Load has none") << "Script1"
                                               << "LoadScript"
                                               << "";
    }
    void menuEntries()
    {
        QFETCH(QString, menu);
        QFETCH(QString, entry);
        QFETCH(QString, shown);
        // The pointer rests on LoopBox, which has no hint, so any text shown must come from the
        // highlighted menu title or entry.
        pointAt(part<QCheckBox>(*form_, "LoopBox"));
        auto* opened = form_->findChild<QMenu*>(menu);
        QVERIFY(opened);
        part<QMenuBar>(*form_, "MainMenu1")->setActiveAction(opened->menuAction());
        // Waits for the popup to open before picking an entry, since the menu bar opens it
        // asynchronously.
        QTRY_COMPARE(QApplication::activePopupWidget(), opened);
        if (!entry.isEmpty())
            opened->setActiveAction(form_->findChild<QAction*>(entry));
        part<QStatusBar>(*form_, "StatusBar")->showMessage(QStringLiteral("stale"));
        QCOMPARE(statusBarAfterIdle(), shown);

        // Seeded again so that clearing the bar after the menu closes is checked, not assumed.
        part<QStatusBar>(*form_, "StatusBar")->showMessage(QStringLiteral("stale"));
        opened->close();
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(statusBarAfterIdle(), QString());
    }

    void tooltipTexts_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::newRow("Save, with its shortcut") << "ToolButton3"
                                                 << "Save (Ctrl+S)";
        QTest::newRow("driver button") << "SpeedButton1"
                                       << "MMP";
        QTest::newRow("Test Panel button") << "SpeedButton2"
                                           << "Test Panel";
    }
    void tooltipTexts()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        // The expected texts show the tooltip form, such as Save's shortcut in parentheses, which
        // the status bar texts do not have.
        QCOMPARE(tooltipText(find(control)), text);
    }

    void tooltipsOnTheToolbar()
    {
        pointAt(part<QCheckBox>(*form_, "LoopBox"));
        // Parking on LoopBox and hiding any tip resets the state, so the next tip needs the full
        // rest delay that QTRY waits out.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        pointAt(part<QToolButton>(*form_, "ToolButton3"));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Save (Ctrl+S)"));

        // Across the separators to the next button while the tip shows: its tip comes without a new rest.
        QToolButton* next = part<QToolButton>(*form_, "SpeedButton1")->isVisible()
                                ? part<QToolButton>(*form_, "SpeedButton1")
                                : part<QToolButton>(*form_, "SpeedButton2");
        for (QWidget* step : {find("ToolButton4"), find("ToolButton6"), static_cast<QWidget*>(next)}) {
            pointAt(step);
            // Only pending events are processed and there is no wait, so the tip must switch to
            // the next button at once.
            QCoreApplication::processEvents();
        }
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), tooltipText(next));

        // Off the toolbar and back: the rest is needed again.
        pointAt(part<QCheckBox>(*form_, "LoopBox"));
        QTRY_VERIFY(!QToolTip::isVisible());
        pointAt(part<QToolButton>(*form_, "ToolButton3"));
        // Again no wait: right after returning from LoopBox, no tip may show yet, because a new
        // rest is needed first.
        QCoreApplication::processEvents();
        QVERIFY(!QToolTip::isVisible());
    }

    // Left alone, a tool button shows its action's caption as a tooltip.
    void qtsOwnTooltipsStayOff()
    {
        pointAt(part<QCheckBox>(*form_, "LoopBox"));
        QTRY_VERIFY(!QToolTip::isVisible());
        QToolButton* save = part<QToolButton>(*form_, "ToolButton3");
        const QPoint inside = save->rect().center();
        // A tooltip help event sent straight to Save, the request Qt's own tooltip handling
        // answers; no tip may result.
        QHelpEvent request(QEvent::ToolTip, inside, save->mapToGlobal(inside));
        QApplication::sendEvent(save, &request);
        QVERIFY(!QToolTip::isVisible());
    }
};

// QTEST_MAIN creates the application and runs the private slots in declared order, which the
// shared window state relies on.
QTEST_MAIN(HintsTest)
#include "test_hints.moc"
