#include "app/Application.h"

#include "ui/Fonts.h"
#include "ui/Pictures.h"
#include "ui/ScreenCentre.h"

#include <QApplication>

#include <QThread>

namespace {

TWin2kAppForm* openMainWindow = nullptr;
QtMessageHandler earlierMessageHandler = nullptr;

// Qt's X11 platform ends the program with exit(1) when its connection to the X server breaks, right after
// it warns "The X11 connection broke (error N). Did the X11 server die?" on the GUI thread, from inside
// the event loop. That warning is the last moment at which the windows, the database and the driver are
// all still there (exit() destroys the driver's objects before any handler registered with atexit at
// start-up would run), so the main window is closed then, without the display.
void closeOnLostDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && openMainWindow && QThread::currentThread() == openMainWindow->thread()
        && message.startsWith(QLatin1String("The X11 connection broke")))
        openMainWindow->closeUnattended();
    earlierMessageHandler(type, context, message);
}

// Why: a playing script has the window repaint 25 times a second, a few small regions each time. With X
// shared-memory images (MIT-SHM) every repaint first waits for a round trip to the X server, so that the
// server has finished reading the last picture before the buffer is drawn into again; on a busy machine that
// wait alone can outlast the 1 ms gap between two rows. Without it, the pixels of each repaint travel with
// the request through the X connection's socket, which for regions this small costs less than the wait.
//
// What it costs: one more copy of the pixels, in the program and in the server, in proportion to the area
// repainted; it shows only in repaints of a whole window (shown, resized, uncovered), and a remote display
// never has shared memory anyway.
//
// Why for the whole run: Qt's X11 platform reads the variable once, when it connects to the X server as the
// application object is created, and every window's backing store keeps that choice for the life of the
// connection. So it is set before that, in the environment, and it cannot be switched back on when a
// playback ends. The program starts no programs of its own that would inherit it.
//
// A value the user set is left as it is. Qt asks only whether the variable is set, so any value (even 0 or
// an empty one) turns shared memory off; the variable offers no way to keep it on.
void turnOffSharedMemoryImages()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

}  // namespace

void preparePlatform()
{
    turnOffSharedMemoryImages();
}

void prepareApplication(QApplication& application)
{
    // The application title. No display name: the platform would append it to every window's caption.
    QApplication::setApplicationName(QStringLiteral("Quillet2005"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quillet2005"));
    registerProgramFonts();
    // The layout is designed around the 8-point dialog face.
    QApplication::setFont(msSansSerifFont(8));
    QApplication::setWindowIcon(pictures::programIcon());
    application.setQuitOnLastWindowClosed(false);
}

ProgramWindows::ProgramWindows()
{
    port.join(recording);
    main.setSecondaryWindows(about, testPanel);
    main.setPortSelection(portSelection);
    QObject::connect(&endSignals, &EndSignals::received, &main, [this] { main.closeUnattended(); });
    openMainWindow = &main;
    earlierMessageHandler = qInstallMessageHandler(closeOnLostDisplay);
    main.setLinesWindow(lines);
}

ProgramWindows::~ProgramWindows()
{
    qInstallMessageHandler(earlierMessageHandler);
    openMainWindow = nullptr;
    port.leave(recording);
}

void ProgramWindows::showMain()
{
    main.show();
    centreOnScreen(main);
}
