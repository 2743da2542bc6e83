#include "RecordingLog.h"
#include "port/Port.h"
#include "port/PortSelection.h"

#include <QTemporaryDir>
#include <QTest>

// The program's port object over the real library: the optional entry points found at run time in the
// loaded driver, the reason after a failed open, and a port chosen in the program. MMP_PORT is set
// before the first driver call and cleared again, as the program's start-up leaves it when unset.
class DriverProgramTest : public QObject {
    Q_OBJECT

private slots:
    void reasonThenChosenPortOpens()
    {
        qputenv("MMP_PORT", "bogus");
        Port port;
        QVERIFY(port.extras().canSelectPort());
        RecordingLog log;
        QVERIFY(!port.initialise(log));
        QCOMPARE(log.take(), QStringList({"Try to open the driver...", "  ERROR: can't open!",
                                          "  MMP_PORT=bogus is not understood; use sim, direct, parportN or "
                                          "/dev/parportN"}));

        qunsetenv("MMP_PORT");
        QTemporaryDir folder;
        PortSelection selection(folder.filePath("settings.conf"));
        selection.choose("sim", port, log);
        QCOMPARE(log.take(), QStringList{"Port chosen: sim."});
        QVERIFY(port.initialise(log));
        QCOMPARE(log.take().mid(0, 4),
                 QStringList({"Try to open the driver...", "  Open OK!", "Try to get driver ID...",
                              "  ID = MMP Linux driver 1.0 (simulated port)"}));

        // Chosen while open: closed, switched and initialised again at once.
        selection.choose("bogus2", port, log);
        QCOMPARE(log.take(), QStringList({"Port chosen: bogus2.", "Try to open the driver...", "  ERROR: can't open!",
                                          "  MMP_PORT=bogus2 is not understood; use sim, direct, parportN or "
                                          "/dev/parportN"}));
        QVERIFY(!port.isOpen());
    }
};

QTEST_APPLESS_MAIN(DriverProgramTest)
#include "driver_program_test.moc"
