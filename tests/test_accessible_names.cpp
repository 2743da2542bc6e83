// What a screen reader finds in the program's windows: every control with a name (a hint's short part, or a
// plain name where the control has no hint) and the Test Panel as a window of its own.
#include "app/Application.h"
#include "tests/ProgramTest.h"
#include "tests/WindowParts.h"
#include "ui/ErrorReport.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <memory>

namespace {

// Looks up Qt's accessibility interface for an object. If there is none, it stops the whole run
// with qFatal and names the object by its objectName, so callers use the result without a null
// check.
QAccessibleInterface* accessible(QObject* object)
{
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(object);
    if (!interface)
        qFatal("%s has no accessible interface", qPrintable(object->objectName()));
    return interface;
}

}  // namespace

class AccessibleNamesTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any test. Failures reported while the windows are built or used go to the
    // test output as warnings. All windows are created together, and the main window's
    // SpeedButton1 is clicked once, so every test sees the state that click leaves.
    void initTestCase()
    {
        prepareApplicationForTest();
        setFailurePresenter([](const QString& text) { qWarning("reported: %s", qPrintable(text)); });
        windows_ = std::make_unique<ProgramWindows>();
        windows_->main.SpeedButton1Click();
    }

    // Runs after the last test and destroys every window; windows_ is empty from then on.
    void cleanupTestCase() { windows_.reset(); }

    // Each row gives a window key ("main", "panel" or "about"), an objectName looked up inside
    // that window, and the accessible Name expected for it. Rows are tagged "window control", for
    // example "main ToolButton3".
    void controlsAreNamed_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        const auto row = [](const char* window, const char* control, const char* name) {
            QTest::addRow("%s %s", window, control) << window << control << name;
        };
        row("main", "ToolButton3", "Save");
        row("main", "SpeedButton1", "MMP");
        row("main", "SpeedButton2", "Test Panel");
        row("main", "RichEdit1", "Activity log");
        row("main", "DBGrid1", "Commands");
        row("main", "DBGrid2", "Script");
        row("main", "DBEdit1", "Command name");
        row("main", "DBEdit2", "Line");
        row("main", "DBEdit3", "Command");
        row("main", "DBEdit4", "Data");
        row("main", "LoopBox", "Loop");
        // The panel's buttons are found by the names LMDButtonPanel1Buttons0 to
        // LMDButtonPanel1Buttons5, and each is matched by index to one hint. For example, Buttons0
        // must be named "Play Script" and Buttons5 "Clear Script".
        const char* const panelHints[] = {"Play Script",    "Stop",           "Stop and All Bits Off",
                                          "Insert Command", "Delete Command", "Clear Script"};
        for (int index = 0; index < 6; ++index)
            QTest::addRow("main panel button %d", index)
                << "main" << QStringLiteral("LMDButtonPanel1Buttons%1").arg(index) << panelHints[index];
        // Pairs of button objectName and expected Name, used for both navigators.
        const char* const navigatorButtons[][2] = {{"First", "First record"},   {"Prior", "Prior record"},
                                                   {"Next", "Next record"},     {"Last", "Last record"},
                                                   {"Insert", "Insert record"}, {"Delete", "Delete record"}};
        for (const char* navigator : {"DBNavigator1", "DBNavigator2"}) {
            for (const auto& [button, name] : navigatorButtons) {
                // DBNavigator1 gets rows for only the four movement buttons, while DBNavigator2
                // gets all six.
                if (QString::fromLatin1(navigator) == "DBNavigator1"
                    && (QString::fromLatin1(button) == "Insert" || QString::fromLatin1(button) == "Delete"))
                    continue;
                QTest::addRow("%s %s", navigator, button) << navigator << button << name;
            }
        }
        row("panel", "SpeedButton1", "All Off");
        row("panel", "SpeedButton2", "Scan");
        row("panel", "D0", "D0");
        row("panel", "CheckBox8", "Busy");
        row("about", "OKButton", "OK");
    }

    void controlsAreNamed()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, name);
        const QObject* parent = windowNamed(window);
        // windowNamed gives nullptr for any other key. Such a key is instead taken as the
        // objectName of a widget inside the main window, and the control is looked up beneath it.
        if (window != "main" && window != "panel" && window != "about")
            parent = part<QWidget>(windows_->main, window);
        QCOMPARE(accessible(part<QWidget>(*parent, control))->text(QAccessible::Name), name);
    }

    // An open menu's item is named by its caption; its key is its accelerator.
    void menuItemsAreNamedByTheirCaptions()
    {
        // The menu is popped up so that it is open while its accessible children are read.
        // child(0) is its first item, which must carry the Save caption and Ctrl+S.
        auto* file = part<QMenu>(windows_->main, "File1");
        file->popup(QPoint());
        QAccessibleInterface* save = accessible(file)->child(0);
        QCOMPARE(save->text(QAccessible::Name), QStringLiteral("Save"));
        // The expected accelerator is produced by QKeySequence::toString, so the comparison uses
        // the same spelling of Ctrl+S that Qt does.
        QCOMPARE(save->text(QAccessible::Accelerator), QKeySequence(Qt::CTRL | Qt::Key_S).toString());
        // Hidden again so the open menu does not stay up for the tests that follow.
        file->hide();
    }

    // Walking the accessibility tree as a screen reader does, no button, box, edit or grid that is shown goes
    // without a name. A grid's own children are its cells, named by their contents.
    void noControlIsNameless()
    {
        // Both windows must be shown first, because collectNameless skips any invisible interface
        // along with everything beneath it. With hidden windows, nothing would be walked and the
        // check would pass without looking at a control.
        windows_->main.show();
        windows_->testPanel.show();
        QStringList nameless;
        for (const char* window : {"main", "panel"})
            collectNameless(accessible(windowNamed(window)), QString::fromLatin1(window), nameless);
        // On failure, the message lists the path of every nameless control, separated by commas.
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QStringLiteral(", "))));
    }

    // Like the main window and the About box, the Test Panel is a window, not a filler inside another one.
    void windowsAreWindows_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        // The role goes into an int column and is compared as an int, because QTest data columns
        // here are declared as int.
        QTest::newRow("main window") << "main" << int(QAccessible::Window) << "Quillet 2005";
        QTest::newRow("Test Panel") << "panel" << int(QAccessible::Window) << "Test Panel";
        QTest::newRow("About box") << "about" << int(QAccessible::Dialog) << "About Quillet 2005";
    }

    void windowsAreWindows()
    {
        QFETCH(QString, window);
        QFETCH(int, role);
        QFETCH(QString, name);
        QAccessibleInterface* interface = accessible(windowNamed(window));
        QCOMPARE(int(interface->role()), role);
        QCOMPARE(interface->text(QAccessible::Name), name);
    }

private:
    // A depth-first walk. Each level adds "/objectName" to the path, or just "/" for an interface
    // without an object, so entries read like main/<window name>/.../<control name>. Only the six
    // roles in controls must have a name; other roles are walked through but never reported. A
    // table is checked itself but its subtree is not walked.
    static void collectNameless(QAccessibleInterface* interface, const QString& path, QStringList& nameless)
    {
        static const QSet<QAccessible::Role> controls = {QAccessible::PushButton,   QAccessible::CheckBox,
                                                         QAccessible::EditableText, QAccessible::Table,
                                                         QAccessible::ButtonMenu,   QAccessible::RadioButton};
        if (interface->state().invisible)
            return;
        const QString name = interface->text(QAccessible::Name);
        const QString here = path + u'/' + (interface->object() ? interface->object()->objectName() : QString());
        if (controls.contains(interface->role()) && name.isEmpty())
            nameless << here;
        if (interface->role() == QAccessible::Table)
            return;
        for (int index = 0; index < interface->childCount(); ++index)
            collectNameless(interface->child(index), here, nameless);
    }

    // Maps the three window keys to the windows held in windows_; any other key gives nullptr.
    QWidget* windowNamed(const QString& window) const
    {
        if (window == "main")
            return &windows_->main;
        if (window == "panel")
            return &windows_->testPanel;
        if (window == "about")
            return &windows_->about;
        return nullptr;
    }

    // Holds every window for the whole run. It is filled in initTestCase and released in
    // cleanupTestCase.
    std::unique_ptr<ProgramWindows> windows_;
};

QTEST_MAIN(AccessibleNamesTest)
#include "test_accessible_names.moc"
