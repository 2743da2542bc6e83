/*
 * Checks how the program picks a parallel port. A failed driver open logs the driver's own reason
 * when the MMPGetLastError entry point exists. readPortCatalogue builds its rows from a temporary
 * tree laid out like /proc, /dev and /sys, judged for a given user and group list. PortSelection
 * keeps a choice in a settings file, exports it as MMP_PORT when it is next constructed, and
 * passes it to MMPSelectPort when the driver offers that. Before every test and data row, init
 * resets fakemmp, the two globals behind the entry points and MMP_PORT, and makes a fresh tree;
 * the last two tests drive the main window and ChoosePortDialog.
 */
#include "ProgramTest.h"
#include "RecordingLog.h"
#include "WindowParts.h"
#include "fake/FakeMmp.h"
#include "port/Port.h"
#include "port/PortCatalogue.h"
#include "port/PortSelection.h"
#include "port/mmpOptional.h"
#include "ui/ChoosePort.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A driver's optional entry points, as the tests make them answer.
QByteArray reasonGiven;
// Each setting passed to selectOfTest, in call order; tests clear it after setup calls so a
// comparison sees only the step under test.
QStringList portsSelected;

// qstrncpy cuts the reason to fit size bytes with its terminator, but the full length is returned
// whatever the buffer, so a caller can tell its buffer was too small; longReasonIsLoggedWhole
// depends on that.
int32_t reasonOfTest(char* buffer, int32_t size) noexcept
{
    // A null buffer or a size of zero only asks for the length.
    if (buffer && size > 0)
        qstrncpy(buffer, reasonGiven.constData(), static_cast<size_t>(size));
    return static_cast<int32_t>(reasonGiven.size());
}

// Returning 0 reports success; the log lines checked after choose depend on it.
int32_t selectOfTest(const char* setting) noexcept
{
    portsSelected << QString::fromLocal8Bit(setting);
    return 0;
}

// A driver with both optional entry points, with only MMPGetLastError, or with only the five.
enum class Extras { Both, ReasonOnly, None };

// A null answer from the lookup makes that entry point absent. For example, ReasonOnly finds
// MMPGetLastError but gets null for MMPSelectPort, so choosing cannot switch a running driver.
DriverExtras extrasOf(Extras extras)
{
    return DriverExtras([extras](const char* name) -> void* {
        if (extras != Extras::None && std::strcmp(name, "MMPGetLastError") == 0)
            return reinterpret_cast<void*>(&reasonOfTest);
        if (extras == Extras::Both && std::strcmp(name, "MMPSelectPort") == 0)
            return reinterpret_cast<void*>(&selectOfTest);
        return nullptr;
    });
}

}  // namespace

// The program's windows find it in the test program as they find it in a loaded driver.
extern "C" int32_t MMPSelectPort(const char* setting) noexcept
{
    // Forwarding here lands a window's selection in the same portsSelected list the tests compare.
    return selectOfTest(setting);
}

// Lets QFETCH carry Extras as a data column.
Q_DECLARE_METATYPE(Extras)

// The reason of a failed open in the log, the ports the system reports, the choice kept and applied,
// and the dialog that shows them.
class PortChoiceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplicationForTest(); }

    // Unsetting MMP_PORT keeps a value left by environmentWinsOverChoice, or exported by
    // PortSelection, from reaching the next test. Emplace destroys the previous QTemporaryDir,
    // which removes its tree, before making a new one.
    void init()
    {
        fakemmp::reset();
        reasonGiven.clear();
        portsSelected.clear();
        qunsetenv("MMP_PORT");
        tree_.emplace();
        // Without a created directory, every path built by make would point nowhere.
        QVERIFY(tree_->isValid());
    }

    // Only a driver that has MMPGetLastError and gives a nonempty reason adds the indented third
    // line. The last row sets a reason, but its driver has neither optional entry point, so the
    // reason is never asked for.
    void failedOpenLogsDriversReason_data()
    {
        QTest::addColumn<Extras>("extras");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QStringList>("lines");
        const QString tried = "Try to open the driver...";
        const QString error = "  ERROR: can't open!";
        const QByteArray held = "parport0 is held by the printer driver lp: unload it (sudo rmmod lp) and try again";
        QTest::newRow("reason given") << Extras::Both << held << QStringList{tried, error, "  " + held};
        QTest::newRow("no reason given") << Extras::ReasonOnly << QByteArray() << QStringList{tried, error};
        QTest::newRow("driver with only the five") << Extras::None << held << QStringList{tried, error};
    }
    void failedOpenLogsDriversReason()
    {
        QFETCH(Extras, extras);
        QFETCH(QByteArray, reason);
        QFETCH(QStringList, lines);
        reasonGiven = reason;
        // The first MMPOpen answers 1, a failure; the journal then shows that Port made that one
        // call and no other driver call.
        fakemmp::setOpenResults({1});
        Port port(extrasOf(extras));
        RecordingLog log;
        QVERIFY(!port.initialise(log));
        QCOMPARE(log.lines, lines);
        QVERIFY(!port.isOpen());
        QCOMPARE(fakemmp::journal(), std::vector<std::string>{"MMPOpen() = 1"});
    }

    // Whatever buffer Port passes first, the last line must hold all 1000 characters after the
    // two-space indent, so a reason cut to the first buffer fails the test.
    void longReasonIsLoggedWhole()
    {
        reasonGiven = QByteArray(1000, 'x');
        fakemmp::setOpenResults({1});
        Port port(extrasOf(Extras::ReasonOnly));
        RecordingLog log;
        port.initialise(log);
        QCOMPARE(log.lines.last(), "  " + QString(1000, 'x'));
    }

    // Every device node is mode 0660 and the stranger is not in its group, so each port that
    // exists is refused for permission. The rows show how values are shown: base-addr 888 and 1912
    // become "0x378, 0x778", an irq of -1 becomes "none", "none" in devices/active becomes
    // "nobody", a ppdev holder is marked "(registered)", and missing files leave fields empty.
    // parport3 has a kernel entry but no node; parport4 has a node but no kernel entry.
    void catalogueListsWhatTheSystemReports()
    {
        make("proc/sys/dev/parport/parport0/base-addr", "888\t1912");
        make("proc/sys/dev/parport/parport0/irq", "7");
        make("proc/sys/dev/parport/parport0/modes", "PCSPP,TRISTATE,COMPAT,EPP,ECP");
        make("proc/sys/dev/parport/parport0/devices/active", "none");
        make("proc/sys/dev/parport/parport1/base-addr", "53264\t53248");
        make("proc/sys/dev/parport/parport1/irq", "-1");
        make("proc/sys/dev/parport/parport1/modes", "PCSPP");
        make("proc/sys/dev/parport/parport1/devices/active", "lp");
        make("proc/sys/dev/parport/parport1/devices/lp/timeslice", "200");
        make("proc/sys/dev/parport/parport2/devices/active", "none");
        make("proc/sys/dev/parport/parport2/devices/ppdev2/timeslice", "200");
        make("proc/sys/dev/parport/parport3/irq", "5");
        make("dev/parport0", "", 0660);
        make("dev/parport1", "", 0660);
        make("dev/parport2", "", 0660);
        make("dev/parport4", "", 0660);
        make("dev/usb/lp0", "");
        make("sys/kernel/security/lockdown", "none [integrity] confidentiality");

        const UserIdentity stranger{4242, {4242}};
        const auto ports = readPortCatalogue(tree_->path(), stranger);
        QStringList rows;
        for (const PortEntry& port : ports)
            rows << QStringList{port.setting, port.name,  port.device, port.address,
                                port.irq,     port.modes, port.holder, port.mayOpen ? "yes" : "no: " + port.whyNot}
                        .join(" | ");
        // The order is the numbered ports, then the USB adapter, then sim and direct, which are
        // listed even though the tree names neither.
        QCOMPARE(
            rows,
            QStringList({
                "parport0 | parport0 | /dev/parport0 | 0x378, 0x778 | 7 | PCSPP,TRISTATE,COMPAT,EPP,ECP | nobody | "
                "no: no permission to use /dev/parport0 (join group lp)",
                "parport1 | parport1 | /dev/parport1 | 0xD010, 0xD000 | none | PCSPP | lp | "
                "no: no permission to use /dev/parport1 (join group lp)",
                "parport2 | parport2 | /dev/parport2 |  |  |  | ppdev2 (registered) | "
                "no: no permission to use /dev/parport2 (join group lp)",
                "parport3 | parport3 | /dev/parport3 |  | 5 |  | nobody | no: no /dev/parport3 (load ppdev: sudo "
                "modprobe ppdev)",
                "parport4 | parport4 | /dev/parport4 |  |  |  |  | no: the kernel lists no parport4 (load parport_pc)",
                " | USB printer adapter | /dev/usb/lp0 |  |  |  |  | no: it cannot switch lines; it is a printer "
                "adapter",
                "sim | Simulated port |  |  |  |  | nobody | yes",
                "direct | Direct I/O |  | 0x378 |  |  |  | no: root only",
            }));

        // In the device's group: held ports say by whom; root may use direct I/O unless locked down.
        struct stat device {};
        // The node carries whatever group the test process created it with, so the member identity
        // adds that gid rather than a fixed group.
        QVERIFY(::stat(QFile::encodeName(tree_->path() + "/dev/parport0").constData(), &device) == 0);
        const UserIdentity member{4242, {4242, device.st_gid}};
        const auto asMember = readPortCatalogue(tree_->path(), member);
        QCOMPARE(asMember[0].mayOpen, true);
        // Once permission is granted, a port with a holder is refused for that holder: lp by name,
        // ppdev2 as another program.
        QCOMPARE(asMember[1].whyNot, "held by the printer driver lp");
        QCOMPARE(asMember[2].whyNot, "held by another program");
        // Root is uid 0, and direct I/O is the last row; the lockdown file with [integrity]
        // selected refuses it, and removing the file allows it.
        const auto asRoot = readPortCatalogue(tree_->path(), UserIdentity{0, {0}});
        QCOMPARE(asRoot.last().whyNot, "the kernel is locked down (integrity, Secure Boot)");
        QFile::remove(tree_->path() + "/sys/kernel/security/lockdown");
        QVERIFY(readPortCatalogue(tree_->path(), UserIdentity{0, {0}}).last().mayOpen);
    }

    // A program that holds a port through ppdev is named from /proc where this user may see it; the port
    // this program has open is no reason not to choose it.
    void programsHoldingAPortAreNamed_data()
    {
        QTest::addColumn<QString>("holder");  // empty: no process with the port open to be seen
        QTest::addColumn<QString>("holderShown");
        QTest::addColumn<QString>("whyNot");
        QTest::newRow("not to be seen") << ""
                                        << "ppdev0"
                                        << "held by another program";
        QTest::newRow("another program") << "4321"
                                         << "pinball (process 4321)"
                                         << "held by pinball (process 4321)";
        // applicationPid makes the running test itself the process holding the port.
        QTest::newRow("this program") << QString::number(QCoreApplication::applicationPid()) << "this program"
                                      << "";
    }
    // parport0 is held through ppdev0, and its node is mode 0666 so permission is never the
    // reason. Process 4000's only descriptor links to /dev/null, so a scan that does not check
    // link targets would wrongly name it. With no holder, the row keeps the ppdev name; with the
    // test's own pid, it shows "this program" and may still be opened.
    void programsHoldingAPortAreNamed()
    {
        QFETCH(QString, holder);
        QFETCH(QString, holderShown);
        QFETCH(QString, whyNot);
        make("proc/sys/dev/parport/parport0/devices/active", "ppdev0");
        make("proc/sys/dev/parport/parport0/devices/ppdev0/timeslice", "200");
        make("dev/parport0", "", 0666);
        make("proc/4000/comm", "bystander");
        QVERIFY(QDir().mkpath(tree_->filePath("proc/4000/fd")));
        // Entries under /proc/<pid>/fd are symbolic links, so the tree builds them with
        // QFile::link for the scan to read their targets.
        QVERIFY(QFile::link("/dev/null", tree_->filePath("proc/4000/fd/0")));
        if (!holder.isEmpty()) {
            make("proc/" + holder + "/comm", "pinball");
            QVERIFY(QDir().mkpath(tree_->filePath("proc/" + holder + "/fd")));
            QVERIFY(QFile::link("/dev/parport0", tree_->filePath("proc/" + holder + "/fd/3")));
        }
        const PortEntry port = readPortCatalogue(tree_->path(), UserIdentity{4242, {4242}}).first();
        QCOMPARE(port.holder, holderShown);
        QCOMPARE(port.whyNot, whyNot);
        QCOMPARE(port.mayOpen, whyNot.isEmpty());
    }

    // With nothing in the tree, only the two entries that are always listed remain, sim first.
    void emptySystemOffersSimulatedPortAndDirectIo()
    {
        const auto ports = readPortCatalogue(tree_->path(), UserIdentity{1000, {1000}});
        QCOMPARE(ports.size(), 2);
        QCOMPARE(ports[0].setting, "sim");
        QCOMPARE(ports[1].setting, "direct");
    }

    // The driver here has no MMPSelectPort, so the choice is only stored and the log says it waits
    // for a restart. The inner scope ends the first selection before next reads the file; next
    // exports the choice as MMP_PORT, yet environmentSetting stays empty because the variable was
    // not in the environment when next was constructed.
    void choiceIsKeptAndHandedToDriverAtStart()
    {
        const QString file = tree_->filePath("settings.conf");
        {
            PortSelection selection(file);
            QCOMPARE(selection.chosen(), QString());
            QVERIFY(!qEnvironmentVariableIsSet("MMP_PORT"));
            Port port(extrasOf(Extras::None));
            RecordingLog log;
            selection.choose("parport1", port, log);
            QCOMPARE(log.lines, QStringList{"Port chosen: parport1; it takes effect when the program starts again."});
        }
        PortSelection next(file);
        QCOMPARE(next.chosen(), "parport1");
        QCOMPARE(qgetenv("MMP_PORT"), "parport1");
        QCOMPARE(next.environmentSetting(), QString());
    }

    void environmentWinsOverChoice()
    {
        const QString file = tree_->filePath("settings.conf");
        // A throwaway selection stores parport1; its MMPSelectPort call is cleared from
        // portsSelected at the next line.
        PortSelection(file).choose("parport1", *std::make_unique<Port>(extrasOf(Extras::Both)),
                                   *std::make_unique<RecordingLog>());
        portsSelected.clear();
        // Set before construction, so PortSelection leaves it as sim and reports it. choose still
        // stores direct, but it does not call MMPSelectPort even though the driver has it, as the
        // empty portsSelected shows.
        qputenv("MMP_PORT", "sim");
        PortSelection selection(file);
        QCOMPARE(qgetenv("MMP_PORT"), "sim");
        QCOMPARE(selection.environmentSetting(), "sim");
        Port port(extrasOf(Extras::Both));
        RecordingLog log;
        selection.choose("direct", port, log);
        QCOMPARE(log.lines,
                 QStringList{"Port chosen: direct; MMP_PORT=sim in the environment decides the port while it is set."});
        QCOMPARE(portsSelected, QStringList());
        QCOMPARE(PortSelection(file).chosen(), "direct");
    }

    // With MMPSelectPort available and the driver closed, choose selects the port and makes no
    // driver call, as the empty journal shows. Once initialise has opened the driver, choosing
    // again selects the port and then reopens the driver.
    void switchingReopensDriverThatCanSelect()
    {
        PortSelection selection(tree_->filePath("settings.conf"));
        Port port(extrasOf(Extras::Both));
        RecordingLog log;
        selection.choose("parport1", port, log);
        QCOMPARE(log.take(), QStringList{"Port chosen: parport1."});
        QCOMPARE(portsSelected, QStringList{"parport1"});
        QVERIFY(fakemmp::journal().empty());

        QVERIFY(port.initialise(log));
        log.take();
        // Emptying the journal here makes front() the reopen's MMPOpen.
        fakemmp::takeJournal();
        selection.choose("sim", port, log);
        QCOMPARE(portsSelected, QStringList({"parport1", "sim"}));
        // Only the first three lines are fixed; more may follow the open.
        QCOMPARE(log.take().mid(0, 3), QStringList({"Port chosen: sim.", "Try to open the driver...", "  Open OK!"}));
        QCOMPARE(fakemmp::journal().front(), "MMPOpen() = 0");
        QVERIFY(port.isOpen());
    }

    // The folder is read-and-enter only for its owner, so sub/ cannot be created under it; a
    // process that can still write there is skipped. choose throws Failure after the driver
    // already got sim, and the selection still reports sim.
    void choiceThatCannotBeKeptIsStillUsed()
    {
        const QString folder = tree_->filePath("readonly");
        QVERIFY(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        if (::access(QFile::encodeName(folder).constData(), W_OK) == 0)
            QSKIP("root writes anywhere");
        PortSelection selection(folder + "/sub/settings.conf");
        Port port(extrasOf(Extras::Both));
        RecordingLog log;
        QVERIFY_THROWS_EXCEPTION(Failure, selection.choose("sim", port, log));
        QCOMPARE(portsSelected, QStringList{"sim"});
        QCOMPARE(selection.chosen(), "sim");
    }

    // The driver closes to take the new port and opens again; when that open fails, the main window goes back
    // to how it was before the driver was opened, so that nothing goes on using the port and the connector
    // button can try again.
    void failedReopenTakesTheWindowBackToTheClosedDriver()
    {
        // The scope guard removes the port key from the default settings file even when a check
        // ends the test early, so the choice made by switchPort does not outlast the test.
        ProgramWindows windows;
        const auto forgetChoice = qScopeGuard([] {
            QSettings(PortSelection::defaultSettingsFile(), QSettings::IniFormat).remove(QStringLiteral("port"));
        });
        windows.showMain();
        // The first click opens the driver and the second shows the test panel, giving the window
        // a state to fall back from.
        windows.main.SpeedButton1Click();
        windows.main.SpeedButton2Click();
        QVERIFY(windows.testPanel.isVisible());

        // Makes the reopen after the switch fail.
        fakemmp::setOpenResults({1});
        windows.main.switchPort(QStringLiteral("parport1"));
        QCOMPARE(portsSelected, QStringList{"parport1"});
        QVERIFY(!windows.port.isOpen());
        QVERIFY(!windows.testPanel.isVisible());
        // part looks up a child of the window by object name.
        const auto* connector = part<QToolButton>(windows.main, "SpeedButton1");
        QVERIFY(connector->isVisible() && connector->isEnabled());
        QVERIFY(!part<QToolButton>(windows.main, "SpeedButton2")->isVisible());
        QVERIFY(!part<QWidget>(windows.main, "LMDButtonPanel1")->isVisible());
        QVERIFY(part<QAction>(windows.main, "InitialiseDriver1")->isEnabled());
        QVERIFY(!part<QAction>(windows.main, "TestPanel1")->isEnabled());

        // The queued failure is used up, and this open succeeds, which again hides the connector.
        windows.main.SpeedButton1Click();
        QVERIFY(windows.port.isOpen());
        QVERIFY(!connector->isVisible());
    }

    // PortEntry fields run setting, name, device, address, irq, modes, holder, mayOpen, whyNot.
    // Column 6 shows mayOpen as "yes" or "no: " plus the reason, and a row that may not be opened
    // cannot be selected. The row matching the current setting starts selected; clearing the
    // selection disables OK.
    void dialogShowsPortsAndReturnsChoice()
    {
        QList<PortEntry> ports = {
            {"parport0", "parport0", "/dev/parport0", "0x378", "7", "PCSPP", "nobody", true, {}},
            {{},
             "USB printer adapter",
             "/dev/usb/lp0",
             {},
             {},
             {},
             {},
             false,
             "it cannot switch lines; it is a printer adapter"},
            {"sim", "Simulated port", {}, {}, {}, {}, "nobody", true, {}},
        };
        ChoosePortDialog dialog(ports, "sim", {});
        auto* table = dialog.findChild<QTableWidget*>("PortTable");
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->item(0, 6)->text(), "yes");
        QCOMPARE(table->item(1, 6)->text(), "no: it cannot switch lines; it is a printer adapter");
        QVERIFY(!(table->item(1, 0)->flags() & Qt::ItemIsSelectable));
        QCOMPARE(dialog.chosenSetting(), "sim");
        auto* ok = dialog.findChild<QDialogButtonBox*>("PortButtons")->button(QDialogButtonBox::Ok);
        QVERIFY(ok->isEnabled());
        table->selectRow(0);
        QCOMPARE(dialog.chosenSetting(), "parport0");
        table->clearSelection();
        QVERIFY(!ok->isEnabled());
        QVERIFY(dialog.findChild<QLabel*>("PortNote")->text().startsWith("The port chosen here is kept"));

        // With MMP_PORT given and no current setting, the note names the variable and nothing
        // starts chosen.
        ChoosePortDialog overridden(ports, {}, "parport1");
        QVERIFY(overridden.findChild<QLabel*>("PortNote")
                    ->text()
                    .startsWith("MMP_PORT=parport1 is set in the environment: it decides the port while it is set."));
        QCOMPARE(overridden.chosenSetting(), QString());
    }

private:
    // Writes text ending in a newline, then chmod sets the exact mode so the umask cannot change
    // the permission bits the catalogue reads.
    void make(const QString& relative, const QByteArray& text, int mode = 0644)
    {
        const QString path = tree_->filePath(relative);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text + "\n");
        file.close();
        QVERIFY(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0);
    }

    // Held in an optional so init can replace the whole tree before each test.
    std::optional<QTemporaryDir> tree_;
};

// QTEST_MAIN makes a QApplication, which the windows and the dialog need.
QTEST_MAIN(PortChoiceTest)
#include "test_port_choice.moc"
