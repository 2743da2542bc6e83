#pragma once

#include "core/EndSignals.h"
#include "port/Port.h"
#include "port/PortRecording.h"
#include "port/PortSelection.h"
#include "port/SimulatedInputs.h"
#include "ui/About.h"
#include "ui/LinesWindow.h"
#include "ui/Main.h"
#include "ui/TestPanel.h"

class QApplication;

// The settings of the platform, made before the application object exists.
void preparePlatform();

// The start-up steps before the windows are created: title, names, fonts.
void prepareApplication(QApplication& application);

// The port choice, the port and its recording, the program's three windows and the Lines window, created in
// this order and destroyed in the reverse one, without running any close handler. The choice comes first:
// it hands the saved port to the driver before any driver call. While they exist, a signal that ends the
// program (SIGTERM, SIGHUP, SIGINT) and the loss of the display close the main window as its close box does.
struct ProgramWindows {
    ProgramWindows();
    ~ProgramWindows();

    PortSelection portSelection;
    Port port;
    PortRecording recording;
    TWin2kAppForm main{port};
    TAboutBox about{&main};
    TForm1 testPanel{port, main.log()};
    EndSignals endSignals;
    SimulatedInputs inputs{port};
    LinesWindow lines{port, recording, inputs, main.playbackPacer(), main.layoutScale()};

    // Shows the main window centred on its screen.
    void showMain();
};
