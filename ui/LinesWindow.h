#pragma once

#include "port/PortAccess.h"

#include <QTimer>
#include <QWidget>

class LineLamps;
class PlaybackPacer;
class Port;
class PortRecording;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;
class SimulatedInputs;
class TimingDiagram;

// The Lines window: the port's lines as lamps with their registers, live, and their recent history as a
// timing diagram that scrolls while the port is used, can be paused, zoomed and scrolled back, shows the
// time under the pointer and between two marks, and is saved as a value change dump. On the simulated
// port a click on a status lamp switches that input, and Loopback wires the inputs to the data lines.
// Non-modal, created hidden at start-up; it keeps its place and size while hidden, and from one run to the
// next in the program's settings file. While a script plays it
// repaints in the paced gaps between rows, as the main window does.
class LinesWindow : public QWidget, public PortListener {
public:
    LinesWindow(Port& port, const PortRecording& recording, SimulatedInputs& inputs, PlaybackPacer& pacer, double scale,
                QWidget* parent = nullptr);
    ~LinesWindow() override;

    // Shows the window non-modally and brings it to the front.
    void showWindow();
    void portAccessed(const PortAccess& access) override;

    // Handlers.
    void PauseButtonClick();
    void ZoomInButtonClick();
    void ZoomOutButtonClick();
    void LoopbackBoxClick();
    void SaveTraceButtonClick();
    void statusLampClick(int pinIndex);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void createControls();
    void offerInputs();
    void follow();
    void scrollTo(int value);
    void showTimes();
    void updateTitle();
    void keepGeometry() const;
    void restoreKeptGeometry();
    std::int64_t now() const;

    Port& port_;
    const PortRecording& recording_;
    SimulatedInputs& inputs_;
    double scale_;
    LineLamps* LineLampsView = nullptr;
    QPushButton* PauseButton = nullptr;
    QPushButton* ZoomInButton = nullptr;
    QPushButton* ZoomOutButton = nullptr;
    QCheckBox* LoopbackBox = nullptr;
    QPushButton* SaveTraceButton = nullptr;
    TimingDiagram* Diagram = nullptr;
    QScrollBar* DiagramScrollBar = nullptr;
    QLabel* TimeLabel = nullptr;
    // Moves the diagram along with the time while it is shown and not paused.
    QTimer follower_;
    bool shownBefore_ = false;
    QString tracePath_;
};
