/*
 * Builds the main window and runs its commands. The constructor calls its create steps in a fixed
 * order: actions first, because the menu and toolbar reuse them. The client area and timers come
 * before the player, which writes to the log pane and is driven by both timers. Signals are
 * connected only once every sender exists. The whole layout is designed in pixels for a 13-pixel
 * text height and scaled by the default font's height. The toolbar, the button panel and the
 * driver menu items switch between two states as the driver opens and closes. Closing stores
 * pending script edits, writes a last log line and ends the event loop.
 */
#include "ui/Main.h"

#include "log/LogFileSaver.h"
#include "port/Port.h"
#include "script/DataSet.h"
#include "script/ScriptFileCommands.h"
#include "script/ScriptPlayer.h"
#include "script/ScriptRows.h"
#include "script/StepTimer.h"
#include "script/SystemScheduling.h"
#include "ui/About.h"
#include "ui/BlinkLabel.h"
#include "ui/DataControls.h"
#include "ui/DesktopNotice.h"
#include "ui/Fonts.h"
#include "ui/Handlers.h"
#include "ui/HintDisplay.h"
#include "ui/LinesWindow.h"
#include "ui/LogPane.h"
#include "ui/MenuItemLink.h"
#include "ui/PictureWidgets.h"
#include "ui/Pictures.h"
#include "ui/PlaybackPacer.h"
#include "ui/TestPanel.h"
#include "ui/ToolBarSeparator.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>

// Set by the constructor and cleared by the destructor; the asserts allow only one main window at
// a time.
TWin2kAppForm* Win2kAppForm = nullptr;

namespace {

// Design height of the toolbar, in unscaled pixels. It fixes the toolbar's height and is also
// subtracted from every top passed to scaled().
constexpr int ToolBarHeight = 24;
// Design height of the log pane, in unscaled pixels, used both for its first geometry and for the
// height ClientArea keeps it at.
constexpr int LogPaneHeight = 161;

// The client area below the toolbar: the log pane is docked to its top edge, everything else keeps
// its place when the window is resized.
class ClientArea : public QWidget {
public:
    // The height is given already scaled; the pane keeps it on every resize while its width
    // follows the client area.
    ClientArea(QWidget* parent, int paneHeight) : QWidget(parent), paneHeight_(paneHeight) {}
    void setDockedPane(QWidget* pane) { pane_ = pane; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // Until setDockedPane is called there is nothing to lay out. Only the pane moves here;
        // every other child keeps the geometry it was given.
        if (pane_)
            pane_->setGeometry(0, 0, width(), paneHeight_);
    }

private:
    int paneHeight_;
    QWidget* pane_ = nullptr;
};

}  // namespace

TWin2kAppForm::TWin2kAppForm(Port& port, QWidget* parent) : QMainWindow(parent), port_(port)
{
    setObjectName(QStringLiteral("Win2kAppForm"));
    Q_ASSERT(!Win2kAppForm);
    Win2kAppForm = this;
    setWindowTitle(QStringLiteral("Quillet 2005"));
    setWindowIcon(pictures::programIcon());
    // Dividing by 13.0 keeps the ratio fractional. For example, a 16-pixel font gives 1.2308, so
    // the 537-pixel design width becomes qRound(660.9) = 661.
    scale_ = QFontMetrics(font()).height() / 13.0;

    createActions();
    createMenu();
    createToolBar();
    createClientArea();
    createTimers();
    createPlayer();
    createLogSaving();
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(true);
    StatusBar->setFixedHeight(qRound(19 * scale_));
    setStatusBar(StatusBar);
    // Connecting comes last among the widget steps, because the handlers refer to the toolbar
    // buttons, actions, button panel, LoopBox and timers created above.
    connectHandlers();

    openScriptStore();
    createScriptFiles();
    // FormCreate reads the script table's name, so it runs after the script store is opened.
    FormCreate();

    const int menuHeight = menuBar()->sizeHint().height();
    // The design height excludes the menu bar. Its real height is added unscaled, because it is
    // measured from the menu bar itself.
    resize(qRound(537 * scale_), qRound(505 * scale_) + menuHeight);
    RichEdit1->setFocus();
}

TWin2kAppForm::~TWin2kAppForm()
{
    Q_ASSERT(Win2kAppForm == this);
    Win2kAppForm = nullptr;
}

void TWin2kAppForm::setSecondaryWindows(TAboutBox& about, TForm1& testPanel)
{
    // Held in QPointers, so they read as null once those windows are destroyed; showDriverClosed
    // checks for that, and the show handlers assert it.
    about_ = &about;
    testPanel_ = &testPanel;
}

void TWin2kAppForm::setLinesWindow(LinesWindow& lines)
{
    lines_ = &lines;
}

LogSink& TWin2kAppForm::log()
{
    // The log pane is the sink. It is valid only once createClientArea has run, which is why
    // createPlayer can call this but earlier steps cannot.
    return *RichEdit1;
}

// Example: scaled(112, 384, 192, 33) gives (112, 360, 192, 33) at scale 1. At scale 1.5 it gives
// (168, 540, 288, 50), since (384 - 24) × 1.5 = 540 and qRound(49.5) = 50.
QRect TWin2kAppForm::scaled(int left, int top, int width, int height) const
{
    // Tops are client coordinates of the whole window; the client widget starts below the toolbar.
    return QRect(qRound(left * scale_), qRound((top - ToolBarHeight) * scale_), qRound(width * scale_),
                 qRound(height * scale_));
}

QAction* TWin2kAppForm::newAction(const char* name, const QString& caption, const QString& hint,
                                  const QKeySequence& shortcut)
{
    // Parented to ActionList1, so createActions must create that object before the first call.
    auto* action = new QAction(caption, ActionList1);
    action->setObjectName(QString::fromLatin1(name));
    action->setProperty("hint", hint);
    action->setShortcut(shortcut);
    // The main window's keys work while the Test Panel is active too, but not behind a modal window.
    action->setShortcutContext(Qt::ApplicationShortcut);
    // Also added to the window itself, so the shortcut is live even for actions the menus show
    // only through linked items or toolbar buttons.
    addAction(action);
    return action;
}

void TWin2kAppForm::createActions()
{
    // A plain QObject that owns the actions and is destroyed with the window.
    ActionList1 = new QObject(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    FileSave1 = newAction("FileSave1", QStringLiteral("&Save"), QStringLiteral("Save|Save current file"),
                          QKeySequence(Qt::CTRL | Qt::Key_S));
    FileSave1->setIcon(pictures::sharpIcon(pictures::floppyDisk()));
    FileSaveAs1 = newAction("FileSaveAs1", QStringLiteral("Save &As..."),
                            QStringLiteral("Save As|Save current file with different name"), {});
    FileExit1 = newAction("FileExit1", QStringLiteral("E&xit"), QStringLiteral("Exit|Exit application"), {});
    HelpAbout1 = newAction("HelpAbout1", QStringLiteral("&About..."),
                           QStringLiteral("About|Displays program information, version number, and copyright"), {});
    // Play1 carries no hint of its own; the Play menu item is given one in createMenu.
    Play1 = newAction("Play1", QStringLiteral("&Play"), QString(), QKeySequence(Qt::Key_F5));
}

void TWin2kAppForm::createMenu()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    File1 = MainMenu1->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    File1->menuAction()->setProperty("hint", QStringLiteral("File related commands"));
    File1->addAction(linkedMenuItem(FileSave1, "FileSaveItem", File1));
    File1->addAction(linkedMenuItem(FileSaveAs1, "FileSaveAsItem", File1));
    File1->addSeparator()->setObjectName(QStringLiteral("N1"));
    File1->addAction(linkedMenuItem(FileExit1, "FileExitItem", File1));

    Help1 = MainMenu1->addMenu(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Help1->menuAction()->setProperty("hint", QStringLiteral("Help topics"));
    Help1->addAction(linkedMenuItem(HelpAbout1, "HelpAboutItem", Help1));

    Script1 = MainMenu1->addMenu(QStringLiteral("&Script"));
    Script1->setObjectName(QStringLiteral("Script1"));
    // Unlike File and Help, which show linked items, these actions are placed in the Script menu
    // directly.
    LoadScript = newAction("LoadScript", QStringLiteral("&Load..."), QString(), QKeySequence(Qt::Key_F2));
    Script1->addAction(LoadScript);
    SaveScript = newAction("SaveScript", QStringLiteral("&Save..."), QString(), QKeySequence(Qt::Key_F3));
    Script1->addAction(SaveScript);
    Clear = newAction("Clear", QStringLiteral("&Clear"), QString(), QKeySequence(Qt::Key_F4));
    Script1->addAction(Clear);
    QAction* playItem = linkedMenuItem(Play1, "Play", Script1);
    playItem->setProperty("hint", QStringLiteral("Play Script"));
    Script1->addAction(playItem);
    StopAction = newAction("Stop", QStringLiteral("S&top"), QStringLiteral("Stop|Stop Playing Script"),
                           QKeySequence(Qt::Key_F6));
    Script1->addAction(StopAction);
    StopOff1 = newAction("StopOff1", QStringLiteral("Stop/&Off"), QString(), QKeySequence(Qt::Key_F7));
    Script1->addAction(StopOff1);
    createPortMenu();
}

void TWin2kAppForm::createToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setContentsMargins(0, 0, 0, 0);
    ToolBar1->layout()->setSpacing(0);
    ToolBar1->layout()->setContentsMargins(0, 0, 0, 0);
    // The toolbar's height scales, but its icons stay at 16 by 16 pixels.
    ToolBar1->setFixedHeight(qRound(ToolBarHeight * scale_));
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    ToolButton3 = new QToolButton(ToolBar1);
    ToolButton3->setObjectName(QStringLiteral("ToolButton3"));
    ToolButton3->setDefaultAction(FileSave1);
    ToolButton3->setAutoRaise(true);
    ToolButton3->setFixedSize(qRound(23 * scale_), qRound(22 * scale_));
    ToolButton3->setFocusPolicy(Qt::NoFocus);
    ToolBar1->addWidget(ToolButton3);
    // Two spacers, 8 and 40 design pixels wide, follow the Save button.
    ToolBar1->addWidget(new ToolBarSeparator(QStringLiteral("ToolButton4"), qRound(8 * scale_), ToolBar1));
    ToolBar1->addWidget(new ToolBarSeparator(QStringLiteral("ToolButton6"), qRound(40 * scale_), ToolBar1));

    const auto pictureButton = [this](const char* name, const QPixmap& picture, int width, const QString& hint) {
        // Every picture button is made from the picture with black removed.
        auto* button = new PictureButton(QString::fromLatin1(name), pictures::withoutBlack(picture), ToolBar1);
        button->setFixedSize(qRound(width * scale_), qRound(22 * scale_));
        // Mouse only: no keyboard focus, no shortcut.
        button->setFocusPolicy(Qt::NoFocus);
        button->setProperty("hint", hint);
        button->setAccessibleName(shortHint(hint));
        return button;
    };
    SpeedButton1 =
        pictureButton("SpeedButton1", pictures::connector(), 40, QStringLiteral("MMP|Initialize MMP Driver"));
    SpeedButton2 = pictureButton("SpeedButton2", pictures::lamps(), 23, QStringLiteral("Test Panel|Open Test Panel"));
    // The Test Panel button starts disabled and hidden. showDriverInitialised hides the connector
    // button and shows this one, and showDriverClosed does the reverse.
    SpeedButton2->setEnabled(false);
    // A QToolBar hides a widget through the QAction that addWidget returns, so both items are kept
    // for the driver state changes.
    speedButton1Item_ = ToolBar1->addWidget(SpeedButton1);
    speedButton2Item_ = ToolBar1->addWidget(SpeedButton2);
    speedButton2Item_->setVisible(false);
}

void TWin2kAppForm::createClientArea()
{
    auto* client = new ClientArea(this, qRound(LogPaneHeight * scale_));
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);

    RichEdit1 = new LogPane(client);
    RichEdit1->setAccessibleName(QStringLiteral("Activity log"));
    client->setDockedPane(RichEdit1);
    // The pane's first geometry, set before any resize event reaches ClientArea.
    RichEdit1->setGeometry(0, 0, qRound(537 * scale_), qRound(LogPaneHeight * scale_));

    // These steps must run before the tab order below, which uses the grids, edits, navigators,
    // panel buttons and LoopBox they create.
    createDataControls(client);
    createButtonPanel(client);
    createPlayerControls(client);

    // The tab order of the layout: log pane, toolbar (its buttons take no focus), button panel, grids, edits,
    // navigators, Loop.
    QWidget* order[] = {RichEdit1,
                        LMDButtonPanel1Buttons[0],
                        LMDButtonPanel1Buttons[1],
                        LMDButtonPanel1Buttons[2],
                        LMDButtonPanel1Buttons[3],
                        LMDButtonPanel1Buttons[4],
                        LMDButtonPanel1Buttons[5],
                        DBGrid1,
                        DBGrid2,
                        DBEdit1,
                        DBEdit2,
                        DBEdit3,
                        DBEdit4,
                        DBNavigator1,
                        DBNavigator2,
                        LoopBox};
    QWidget* previous = nullptr;
    for (QWidget* widget : order) {
        // A missing widget is skipped without breaking the chain. If DBEdit1 were null, DBGrid2
        // would be followed directly by DBEdit2.
        if (!widget)
            continue;
        if (previous)
            setTabOrder(previous, widget);
        previous = widget;
    }
}

void TWin2kAppForm::createButtonPanel(QWidget* client)
{
    LMDButtonPanel1 = new QFrame(client);
    LMDButtonPanel1->setObjectName(QStringLiteral("LMDButtonPanel1"));
    LMDButtonPanel1->setGeometry(scaled(112, 384, 192, 33));
    LMDButtonPanel1->setAutoFillBackground(true);
    QPalette sky = LMDButtonPanel1->palette();
    sky.setColor(QPalette::Window, QColor(166, 202, 240));
    sky.setColor(QPalette::Button, QColor(166, 202, 240));
    LMDButtonPanel1->setPalette(sky);

    // Index order matters: entry N becomes LMDButtonPanel1Buttons[N], and connectHandlers wires it
    // to LMDButtonPanel1ButtonsNClick.
    const struct {
        QPixmap picture;
        const char* hint;
    } buttons[6] = {
        {pictures::playTriangle(), "Play Script"},
        {pictures::stopSquare(), "Stop"},
        {pictures::noEntryOverExclamation(), "Stop and All Bits Off"},
        {pictures::insertCommand(), "Insert Command"},
        {pictures::deleteCommand(), "Delete Command"},
        {pictures::wasteBin(), "Clear Script"},
    };
    const int size = qRound(32 * scale_);
    for (int index = 0; index < 6; ++index) {
        auto* button = new QToolButton(LMDButtonPanel1);
        button->setObjectName(QStringLiteral("LMDButtonPanel1Buttons%1").arg(index));
        button->setIcon(pictures::sharpIcon(buttons[index].picture));
        button->setIconSize(QSize(16, 16));
        // Square buttons placed side by side; at scale 1 the third sits at x = 64, and six
        // 32-pixel squares fill the 192-pixel panel.
        button->setGeometry(index * size, 0, size, size);
        button->setProperty("hint", QString::fromLatin1(buttons[index].hint));
        button->setAccessibleName(QString::fromLatin1(buttons[index].hint));
        LMDButtonPanel1Buttons[index] = button;
    }
    // The panel stays hidden until the driver is initialised.
    LMDButtonPanel1->hide();
}

void TWin2kAppForm::createPlayerControls(QWidget* client)
{
    LoopBox = new QCheckBox(QStringLiteral("Loop"), client);
    LoopBox->setObjectName(QStringLiteral("LoopBox"));
    LoopBox->setGeometry(scaled(264, 336, 49, 17));

    LMDLabel2 = new BlinkLabel(QStringLiteral("Playing"), QColor(255, 0, 0), QColor(255, 255, 0), client);
    LMDLabel2->setObjectName(QStringLiteral("LMDLabel2"));
    LMDLabel2->setFont(tahomaFont(8));
    LMDLabel2->setGeometry(scaled(16, 392, 36, 15));
    LMDLabel2->hide();

    LMDLabel1 = new QLabel(client);
    LMDLabel1->setObjectName(QStringLiteral("LMDLabel1"));
    // Only the position is scaled; the label's size comes from adjustSize once FormCreate has set
    // its text.
    LMDLabel1->move(scaled(112, 424, 0, 0).topLeft());
}

void TWin2kAppForm::createTimers()
{
    Timer1 = new WaitTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2 = new StepTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
}

void TWin2kAppForm::createPlayer()
{
    // The rows read from ADOTable2, which must exist by now.
    scriptRows_ = std::make_unique<DataSetRows>(*ADOTable2);
    // The player is a child of the window, and it writes to the log pane and is driven by both
    // timers.
    player_ = new ScriptPlayer(port_, log(), *scriptRows_, *Timer2, *Timer1, this);
    player_->setObjectName(QStringLiteral("ScriptPlayer"));
    // The rows and waits run on this thread, so it is the one that plays at real-time priority.
    playbackPriority_ = new PlaybackPriority(systemThreadScheduling(), systemRealtimeKit(), this);
    playbackPriority_->setObjectName(QStringLiteral("PlaybackPriority"));
    connect(playbackPriority_, &PlaybackPriority::notice, this, &showDesktopNotice);
    player_->setPriority(playbackPriority_);
    // Every view the player moves joins here and nowhere else. The log and the record's views catch up and
    // repaint in gaps of their own: together they take longer than one.
    playbackPacer_ = new PlaybackPacer([this] { return player_->isPlaying() && !player_->isWaiting(); }, this);
    playbackPacer_->join(*this, {&RichEdit1->deferredUpdate()});
    playbackPacer_->join(*this, {&DBGrid2->deferredUpdate(), &DBEdit2->deferredUpdate(), &DBEdit3->deferredUpdate(),
                                 &DBEdit4->deferredUpdate()});
    // The pacer runs only while the player reports that it is playing.
    connect(player_, &ScriptPlayer::playingChanged, playbackPacer_, &PlaybackPacer::setActive);
    // The Playing label is shown and blinks together, and hides and stops blinking together.
    connect(player_, &ScriptPlayer::indicatorChanged, LMDLabel2, [this](bool shown) {
        LMDLabel2->setVisible(shown);
        LMDLabel2->setBlinking(shown);
    });
}

void TWin2kAppForm::connectHandlers()
{
    // Every user command goes through runHandler; closeEvent relies on the same wrapper to learn
    // whether its step finished.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { runHandler([this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { runHandler([this] { SpeedButton2Click(); }); });
    connect(FileSave1, &QAction::triggered, this, [this] { runHandler([this] { FileSave1Execute(); }); });
    connect(FileSaveAs1, &QAction::triggered, this, [this] { runHandler([this] { FileSaveAs1Execute(); }); });
    connect(FileExit1, &QAction::triggered, this, [this] { runHandler([this] { FileExit1Execute(); }); });
    connect(HelpAbout1, &QAction::triggered, this, [this] { runHandler([this] { HelpAbout1Execute(); }); });
    connect(Play1, &QAction::triggered, this, [this] { runHandler([this] { PlayClick(); }); });
    connect(StopAction, &QAction::triggered, this, [this] { runHandler([this] { StopClick(); }); });
    connect(StopOff1, &QAction::triggered, this, [this] { runHandler([this] { StopOff1Click(); }); });
    // The Initialise Driver and Test Panel menu items share the toolbar buttons' handlers.
    connect(InitialiseDriver1, &QAction::triggered, this, [this] { runHandler([this] { SpeedButton1Click(); }); });
    connect(TestPanel1, &QAction::triggered, this, [this] { runHandler([this] { SpeedButton2Click(); }); });
    connect(Lines1, &QAction::triggered, this, [this] { runHandler([this] { Lines1Execute(); }); });
    // toggled fires only on a change. That is why FormCreate sets the player's loop flag directly
    // instead of relying on setChecked(false), which does not fire on a box that is already
    // unchecked.
    connect(LoopBox, &QCheckBox::toggled, this, [this] { runHandler([this] { LoopBoxClick(); }); });
    connect(LMDButtonPanel1Buttons[0], &QToolButton::clicked, this,
            [this] { runHandler([this] { LMDButtonPanel1Buttons0Click(); }); });
    connect(LMDButtonPanel1Buttons[1], &QToolButton::clicked, this,
            [this] { runHandler([this] { LMDButtonPanel1Buttons1Click(); }); });
    connect(LMDButtonPanel1Buttons[2], &QToolButton::clicked, this,
            [this] { runHandler([this] { LMDButtonPanel1Buttons2Click(); }); });
    connect(LoadScript, &QAction::triggered, this, [this] { runHandler([this] { LoadScriptClick(); }); });
    connect(SaveScript, &QAction::triggered, this, [this] { runHandler([this] { SaveScriptClick(); }); });
    connect(Clear, &QAction::triggered, this, [this] { runHandler([this] { ClearClick(); }); });
    connect(LMDButtonPanel1Buttons[3], &QToolButton::clicked, this,
            [this] { runHandler([this] { LMDButtonPanel1Buttons3Click(); }); });
    connect(LMDButtonPanel1Buttons[4], &QToolButton::clicked, this,
            [this] { runHandler([this] { LMDButtonPanel1Buttons4Click(); }); });
    connect(LMDButtonPanel1Buttons[5], &QToolButton::clicked, this,
            [this] { runHandler([this] { LMDButtonPanel1Buttons5Click(); }); });
    // The step timer calls its handler directly, not through runHandler, and then tells the pacer
    // a row has been played.
    connect(Timer2, &StepTimer::timeout, this, [this] {
        Timer2Timer();
        playbackPacer_->rowPlayed();
    });
    connect(Timer1, &WaitTimer::timeout, this, [this] { runTimerHandler(Timer1, [this] { Timer1Timer(); }); });
}

void TWin2kAppForm::FormCreate()
{
    LMDLabel1->setText(QStringLiteral("Script: ") + ADOTable2->tableName());
    LMDLabel1->adjustSize();
    player_->setLoopEnabled(false);
    LoopBox->setChecked(false);
}

void TWin2kAppForm::SpeedButton1Click()
{
    // The window switches to the initialised state only when the port reports success.
    if (port_.initialise(log()))
        showDriverInitialised();
}

void TWin2kAppForm::showDriverInitialised()
{
    SpeedButton1->setEnabled(false);
    speedButton1Item_->setVisible(false);
    speedButton2Item_->setVisible(true);
    // The toolbar hides and shows its widgets at its next layout; do it now so the state is visible at once.
    ToolBar1->layout()->activate();
    SpeedButton2->setEnabled(true);
    LMDButtonPanel1->show();
    InitialiseDriver1->setEnabled(false);
    TestPanel1->setEnabled(true);
}

void TWin2kAppForm::showDriverClosed()
{
    // Playback stops before the Test Panel closes and the controls that start it are hidden.
    player_->stop();
    if (testPanel_)
        testPanel_->close();
    SpeedButton2->setEnabled(false);
    speedButton2Item_->setVisible(false);
    speedButton1Item_->setVisible(true);
    ToolBar1->layout()->activate();
    SpeedButton1->setEnabled(true);
    LMDButtonPanel1->hide();
    InitialiseDriver1->setEnabled(true);
    TestPanel1->setEnabled(false);
}

void TWin2kAppForm::SpeedButton2Click()
{
    Q_ASSERT(testPanel_);
    testPanel_->showPanel();
}

void TWin2kAppForm::Lines1Execute()
{
    Q_ASSERT(lines_);
    lines_->showWindow();
}

void TWin2kAppForm::FileExit1Execute()
{
    close();
}

void TWin2kAppForm::HelpAbout1Execute()
{
    Q_ASSERT(about_);
    about_->exec();
}

void TWin2kAppForm::closeEvent(QCloseEvent* event)
{
    // Once FormClose has run, through this method or closeUnattended, any later close is accepted
    // without storing or logging again.
    if (closed_) {
        event->accept();
        return;
    }
    bool stored = false;
    runHandler([this, &stored] {
        storePendingScriptEdits();
        // Reached only when storePendingScriptEdits returns normally; otherwise stored stays false
        // and the window stays open.
        stored = true;
    });
    // A row the database refused stays on screen in editing rather than being lost with the window.
    if (!stored) {
        event->ignore();
        return;
    }
    FormClose();
    // Set before the loop ends, so a close event arriving after exit is accepted at once.
    closed_ = true;
    event->accept();
    // exit, not quit: quit first closes every window, which would run the Test Panel's close handler.
    QCoreApplication::exit(0);
}

// Nobody is left to answer a box: a pending edit that cannot be stored is reported on standard error, and the
// close goes ahead without it.
void TWin2kAppForm::closeUnattended()
{
    if (closed_)
        return;
    // ADOTable2 is posted first. Each table is posted on its own, so a failure on one still lets
    // the other be stored.
    for (DataSet* table : {ADOTable2, ADOTable1}) {
        try {
            table->post();
        } catch (const Failure& failure) {
            std::fputs(qPrintable(QStringLiteral("Quillet2005: the change to the %1 table was not stored: %2\n")
                                      .arg(table->tableName(), withFullStop(failure.message()))),
                       stderr);
        }
    }
    FormClose();
    closed_ = true;
    QCoreApplication::exit(0);
}

void TWin2kAppForm::FormClose()
{
    // The port is closed before the final log line is written, so that line follows the port's own
    // output.
    port_.close();
    try {
        log().AppendLogLine(QStringLiteral("Close and end."));
    } catch (const Failure&) {
        // A full log cannot take the last line; the close goes ahead all the same, with nowhere left to show it.
    }
}
