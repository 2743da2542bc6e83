/*
 * Builds the Lines window from a lamps widget, a button row, a timing diagram with its scroll bar
 * and a label of times, and keeps them moving with the recording. A timer running while the window
 * is shown calls follow, which sets the scroll bar's range in milliseconds from the oldest
 * recorded change to now and puts the diagram's right edge at now, or leaves it where it is while
 * Pause is checked. Buttons and lamp clicks go through runHandler to the handler methods; loopback
 * and status lamps act on the simulated inputs, offered on first show. Geometry is saved to the
 * settings file on hide and destruction and restored on first show.
 */
#include "ui/LinesWindow.h"

#include "core/Failure.h"
#include "core/FileOutput.h"
#include "port/Port.h"
#include "port/PortRecording.h"
#include "port/PortSelection.h"
#include "port/SimulatedInputs.h"
#include "port/ValueChangeDump.h"
#include "ui/FileDialog.h"
#include "ui/Handlers.h"
#include "ui/LineLamps.h"
#include "ui/LogDialogs.h"
#include "ui/PlaybackPacer.h"
#include "ui/TimingDiagram.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// Scroll bar positions are the right edge's time in milliseconds.
constexpr std::int64_t MicrosPerStep = 1000;

// The port the driver's identification names: the last part in its brackets ("simulated port",
// "/dev/parport0"), else the whole text.
QString portNamed(const QString& identification)
{
    const qsizetype open = identification.lastIndexOf(u'(');
    const qsizetype close = identification.lastIndexOf(u')');
    if (open < 0 || close < open)
        return identification;
    const QString inside = identification.mid(open + 1, close - open - 1);
    // With no ", " inside, lastIndexOf gives -1 and mid(0) keeps all of it; otherwise the text
    // after the last comma is taken and its leading space trimmed.
    return inside.mid(inside.lastIndexOf(QStringLiteral(", ")) + 1).trimmed();
}

}  // namespace

LinesWindow::LinesWindow(Port& port, const PortRecording& recording, SimulatedInputs& inputs, PlaybackPacer& pacer,
                         double scale, QWidget* parent)
    : QWidget(parent, Qt::Window), port_(port), recording_(recording), inputs_(inputs), scale_(scale)
{
    setObjectName(QStringLiteral("LinesWindow"));
    createControls();
    updateTitle();
    follower_.setInterval(PlaybackPacer::DefaultInterval);
    connect(&follower_, &QTimer::timeout, this, &LinesWindow::follow);
    // Joining the port makes it call portAccessed on each access; the destructor leaves it again.
    port_.join(*this);
    pacer.join(*this);
    resize(qRound(600 * scale_), qRound(560 * scale_));
}

namespace {

const QString GeometryKey = QStringLiteral("lines/geometry");

}  // namespace

LinesWindow::~LinesWindow()
{
    // A window already hidden saved its geometry in hideEvent, so only a visible one needs saving
    // here.
    if (isVisible())
        keepGeometry();
    port_.leave(*this);
}

// Kept beside the port chosen, so that the window comes back where the user left it at the next start.
void LinesWindow::keepGeometry() const
{
    QSettings(PortSelection::defaultSettingsFile(), QSettings::IniFormat).setValue(GeometryKey, saveGeometry());
}

void LinesWindow::restoreKeptGeometry()
{
    const QByteArray kept =
        QSettings(PortSelection::defaultSettingsFile(), QSettings::IniFormat).value(GeometryKey).toByteArray();
    // In the screen's top left corner the first time, where it leaves most of a centred main window free.
    if (kept.isEmpty() || !restoreGeometry(kept))
        move(screen()->availableGeometry().topLeft());
}

void LinesWindow::createControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(qRound(4 * scale_));
    LineLampsView = new LineLamps(recording_, scale_, this);
    // Lamp clicks go through runHandler as the buttons' clicks do.
    LineLampsView->setStatusLampClicked(
        [this](int pinIndex) { runHandler([this, pinIndex] { statusLampClick(pinIndex); }); });
    layout->addWidget(LineLampsView, 0, Qt::AlignLeft);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(qRound(8 * scale_), 0, qRound(8 * scale_), 0);
    const auto button = [this, buttons](const char* name, const QString& caption) {
        auto* made = new QPushButton(caption, this);
        made->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(made);
        return made;
    };
    PauseButton = button("PauseButton", QStringLiteral("&Pause"));
    // Checked means paused: follow then keeps the diagram's right edge where it is.
    PauseButton->setCheckable(true);
    ZoomInButton = button("ZoomInButton", QStringLiteral("Zoom &In"));
    ZoomOutButton = button("ZoomOutButton", QStringLiteral("Zoom &Out"));
    LoopbackBox = new QCheckBox(QStringLiteral("&Loopback"), this);
    LoopbackBox->setObjectName(QStringLiteral("LoopbackBox"));
    LoopbackBox->setToolTip(
        QStringLiteral("Wire D0..D4 to Error, Select, Paper-out, Ack and Busy, as a loopback plug does"));
    // Hidden until offerInputs finds simulated inputs on first show.
    LoopbackBox->hide();
    buttons->addWidget(LoopbackBox);
    buttons->addStretch();
    SaveTraceButton = button("SaveTraceButton", QStringLiteral("&Save Trace As..."));
    layout->addLayout(buttons);

    Diagram = new TimingDiagram(recording_, this);
    Diagram->setTimesChanged([this] { showTimes(); });
    // Stretch 1 gives the diagram all spare height.
    layout->addWidget(Diagram, 1);
    DiagramScrollBar = new QScrollBar(Qt::Horizontal, this);
    DiagramScrollBar->setObjectName(QStringLiteral("DiagramScrollBar"));
    layout->addWidget(DiagramScrollBar);
    TimeLabel = new QLabel(this);
    TimeLabel->setObjectName(QStringLiteral("TimeLabel"));
    TimeLabel->setContentsMargins(qRound(8 * scale_), 0, qRound(8 * scale_), qRound(4 * scale_));
    layout->addWidget(TimeLabel);

    connect(PauseButton, &QPushButton::clicked, this, [this] { runHandler([this] { PauseButtonClick(); }); });
    connect(ZoomInButton, &QPushButton::clicked, this, [this] { runHandler([this] { ZoomInButtonClick(); }); });
    connect(ZoomOutButton, &QPushButton::clicked, this, [this] { runHandler([this] { ZoomOutButtonClick(); }); });
    connect(LoopbackBox, &QCheckBox::clicked, this, [this] { runHandler([this] { LoopbackBoxClick(); }); });
    connect(SaveTraceButton, &QPushButton::clicked, this, [this] { runHandler([this] { SaveTraceButtonClick(); }); });
    // Dragging the bar or clicking beside its slider looks back: the diagram stops following the time.
    connect(DiagramScrollBar, &QScrollBar::actionTriggered, this, [this] {
        // actionTriggered comes only from user actions and before the new value is applied, so
        // sliderPosition already holds where the user is moving; the value follow sets never
        // triggers it.
        PauseButton->setChecked(true);
        scrollTo(DiagramScrollBar->sliderPosition());
    });
    // Fills the label and the zoom buttons' states before any change.
    showTimes();
}

void LinesWindow::showWindow()
{
    // Later shows keep the geometry the hidden window still has.
    if (!shownBefore_) {
        shownBefore_ = true;
        offerInputs();
        restoreKeptGeometry();
    }
    show();
    raise();
    activateWindow();
}

void LinesWindow::offerInputs()
{
    // Asked once the user wants the lines, never at start-up: the driver chooses its port on the first call.
    const bool offered = inputs_.offered();
    LoopbackBox->setVisible(offered);
    LineLampsView->setStatusLampsClickable(offered);
    updateTitle();
}

void LinesWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Follows at once rather than after a timer interval, so the diagram is current when it
    // appears.
    follow();
    follower_.start();
}

void LinesWindow::hideEvent(QHideEvent* event)
{
    follower_.stop();
    keepGeometry();
    QWidget::hideEvent(event);
}

void LinesWindow::portAccessed(const PortAccess&)
{
    // A hidden window skips the lamp repaint.
    if (isVisible())
        LineLampsView->update();
}

std::int64_t LinesWindow::now() const
{
    return recording_.microsAt(std::chrono::steady_clock::now());
}

void LinesWindow::follow()
{
    updateTitle();
    const std::int64_t time = now();
    // An empty recording counts as starting now.
    const std::int64_t oldest = recording_.size() > 0 ? recording_.change(0).micros : time;
    // No signals leave the scroll bar while follow adjusts it from code.
    const QSignalBlocker quiet(DiagramScrollBar);
    const auto span = static_cast<int>(Diagram->span() / MicrosPerStep);
    // Positions are the right edge in milliseconds, from one span after the oldest change, so the
    // left edge never goes before it, up to now: oldest 2,000,000 µs, now 10,000,000 µs and a
    // one-second span give range 3000 to 10000, page step 1000 and single step 100.
    DiagramScrollBar->setRange(static_cast<int>(std::min(oldest, time) / MicrosPerStep) + span,
                               static_cast<int>(time / MicrosPerStep));
    DiagramScrollBar->setPageStep(span);
    DiagramScrollBar->setSingleStep(std::max(1, span / 10));
    if (PauseButton->isChecked()) {
        DiagramScrollBar->setValue(static_cast<int>(Diagram->rightEdge() / MicrosPerStep));
        // Paused, the right edge stays put while the diagram still learns the current time.
        Diagram->setRightEdge(Diagram->rightEdge(), time);
        return;
    }
    DiagramScrollBar->setValue(DiagramScrollBar->maximum());
    Diagram->setRightEdge(time, time);
}

void LinesWindow::scrollTo(int value)
{
    // Turns milliseconds back into microseconds: 4500 sets the right edge at 4,500,000.
    Diagram->setRightEdge(static_cast<std::int64_t>(value) * MicrosPerStep, now());
}

void LinesWindow::showTimes()
{
    QStringList parts{QStringLiteral("Span %1").arg(durationText(Diagram->span()))};
    if (const auto pointer = Diagram->pointerTime())
        parts << QStringLiteral("Pointer %1").arg(durationText(*pointer));
    const auto markA = Diagram->markA();
    const auto markB = Diagram->markB();
    if (markA)
        parts << QStringLiteral("A %1").arg(durationText(*markA));
    if (markB)
        parts << QStringLiteral("B %1").arg(durationText(*markB));
    if (markA && markB)
        parts << QStringLiteral("B - A %1").arg(durationText(*markB - *markA));
    TimeLabel->setText(parts.join(QStringLiteral("    ")));
    // Zoom is an index into TimingDiagram::Spans: Zoom In lowers it and is disabled at 0, Zoom Out
    // raises it and is disabled at the last index.
    ZoomInButton->setEnabled(Diagram->zoom() > 0);
    ZoomOutButton->setEnabled(Diagram->zoom() + 1 < static_cast<int>(TimingDiagram::Spans.size()));
}

void LinesWindow::updateTitle()
{
    QString port = QStringLiteral("port at 0x378");
    // The simulated port is named only once the first show has asked for the inputs; otherwise the
    // driver's identification names it, and without one the fixed default stays.
    if (shownBefore_ && inputs_.offered())
        port = QStringLiteral("simulated port");
    else if (!port_.identification().isEmpty())
        port = portNamed(port_.identification());
    const QString title = QStringLiteral("Lines: ") + port;
    // follow calls this on every timer tick, so the title is set only when it changes.
    if (windowTitle() != title)
        setWindowTitle(title);
}

void LinesWindow::PauseButtonClick()
{
    // Unchecking jumps the diagram back to now; checking freezes its right edge where it is.
    follow();
}

void LinesWindow::ZoomInButtonClick()
{
    // Lowers the index, then follow re-derives the scroll range, which depends on the span.
    Diagram->setZoom(Diagram->zoom() - 1);
    follow();
}

void LinesWindow::ZoomOutButtonClick()
{
    Diagram->setZoom(Diagram->zoom() + 1);
    follow();
}

void LinesWindow::LoopbackBoxClick()
{
    inputs_.setLoopback(LoopbackBox->isChecked());
    // While loopback drives the status inputs from the data lines, the lamps take no clicks.
    LineLampsView->setStatusLampsClickable(!LoopbackBox->isChecked());
    LineLampsView->update();
}

void LinesWindow::statusLampClick(int pinIndex)
{
    const PortPin& pin = PortPins[static_cast<std::size_t>(pinIndex)];
    Q_ASSERT(pin.reg == PortRegister::Status);
    // Flips just this pin's bit: bit 3 of status 0x00 gives 0x08, and a second click gives 0x00
    // again.
    inputs_.setStatus(static_cast<std::uint8_t>(inputs_.status() ^ (1u << pin.bit)));
    LineLampsView->update();
}

void LinesWindow::SaveTraceButtonClick()
{
    // The trace as it stands when the user asks, not while the dialog is open.
    const QByteArray dump = valueChangeDump(recording_, now());
    const QString path = askFilePath(this,
                                     {QStringLiteral("SaveTraceDialog"),
                                      QFileDialog::AcceptSave,
                                      {QStringLiteral("Value change dumps (*.vcd)"), QStringLiteral("All Files (*)")},
                                      QStringLiteral("vcd")},
                                     tracePath_);
    // Nothing is saved for an empty path.
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path) && !confirmLogOverwrite(path))
        return;
    // Passed to the next askFilePath call.
    tracePath_ = path;
    FileOutput output(path);
    // A failed write throws Failure naming the path instead of returning quietly.
    if (!output.write(dump))
        throw Failure(QStringLiteral("Cannot write the trace to %1").arg(path));
}
