#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>

class BlinkLabel;
class DBEdit;
class DBGrid;
class DBNavigator;
class DataSet;
class LinesWindow;
class LogFileSaver;
class LogPane;
class LogSink;
class PlaybackPacer;
class PlaybackPriority;
class Port;
class PortSelection;
class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class ScriptDatabase;
class ScriptFileCommands;
class ScriptPlayer;
class ScriptRows;
class StepTimer;
class TAboutBox;
class TForm1;
class WaitTimer;

// The main window: menu, actions, toolbar, log pane, script views, player controls and status bar, wired
// to the port, the script player and the log saver.
class TWin2kAppForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TWin2kAppForm(Port& port, QWidget* parent = nullptr);
    ~TWin2kAppForm() override;

    // The activity log, for the other windows to write to.
    LogSink& log();
    // The windows that Help > About... and the Test Panel button show; created after this one.
    void setSecondaryWindows(TAboutBox& about, TForm1& testPanel);
    // The port choice that Port > Choose Port... shows and changes.
    void setPortSelection(PortSelection& selection);
    // The window that Port > Lines shows; created after the Test Panel.
    void setLinesWindow(LinesWindow& lines);
    // The registry of views that catch up and repaint between a playing script's rows.
    PlaybackPacer& playbackPacer() { return *playbackPacer_; }
    // The layout is designed for a text height of 13 pixels and scaled by the default font's.
    double layoutScale() const { return scale_; }

    // Handlers.
    void FormCreate();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void FileExit1Execute();
    void HelpAbout1Execute();
    void FormClose();
    // Closes as the close box does when the program is told to end from outside (a signal, the display
    // gone), where nobody can answer a question.
    void closeUnattended();
    void FileSave1Execute();
    void FileSaveAs1Execute();
    void PlayClick();
    void StopClick();
    void StopOff1Click();
    void LoopBoxClick();
    void Timer2Timer();
    void Timer1Timer();
    void PlayScript();
    void LMDButtonPanel1Buttons0Click();
    void LMDButtonPanel1Buttons1Click();
    void LMDButtonPanel1Buttons2Click();
    void LoadScriptClick();
    void SaveScriptClick();
    void ClearClick();
    void LMDButtonPanel1Buttons3Click();
    void LMDButtonPanel1Buttons4Click();
    void LMDButtonPanel1Buttons5Click();
    void ChoosePort1Execute();
    // Hands the port chosen to the driver. When the driver was open and does not open again on the new port,
    // the window goes back to how it was before the driver was opened: the player and the Test Panel stop,
    // and the connector button is there to try again.
    void switchPort(const QString& setting);
    void Lines1Execute();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* newAction(const char* name, const QString& caption, const QString& hint, const QKeySequence& shortcut);
    void createActions();
    void createMenu();
    void createPortMenu();
    void createToolBar();
    void createClientArea();
    void createButtonPanel(QWidget* client);
    void createPlayerControls(QWidget* client);
    void createTimers();
    void createPlayer();
    QRect scaled(int left, int top, int width, int height) const;
    void showDriverInitialised();
    void showDriverClosed();
    void connectHandlers();
    // While playing, repaints are throttled and the views the player moves defer their updates.

    // Implemented beside the script views and the player.
    void createScriptStore();
    void openScriptStore();
    void createDataControls(QWidget* client);
    void storePendingScriptEdits();
    void createLogSaving();
    void createScriptFiles();

    // Components.
    QMenuBar* MainMenu1 = nullptr;
    QObject* ActionList1 = nullptr;
    QAction* FileSave1 = nullptr;
    QAction* FileSaveAs1 = nullptr;
    QAction* FileExit1 = nullptr;
    QAction* HelpAbout1 = nullptr;
    QAction* Play1 = nullptr;
    QMenu* File1 = nullptr;
    QMenu* Help1 = nullptr;
    QMenu* Script1 = nullptr;
    QAction* LoadScript = nullptr;
    QAction* SaveScript = nullptr;
    QAction* Clear = nullptr;
    QAction* StopAction = nullptr;
    QAction* StopOff1 = nullptr;
    QMenu* Port1 = nullptr;
    QAction* ChoosePort1 = nullptr;
    QAction* InitialiseDriver1 = nullptr;
    QAction* TestPanel1 = nullptr;
    QAction* Lines1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton3 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    LogPane* RichEdit1 = nullptr;
    ScriptDatabase* ADOConnection1 = nullptr;
    DataSet* ADOTable1 = nullptr;
    DataSet* ADOTable2 = nullptr;
    DBGrid* DBGrid1 = nullptr;
    DBGrid* DBGrid2 = nullptr;
    DBNavigator* DBNavigator1 = nullptr;
    DBNavigator* DBNavigator2 = nullptr;
    DBEdit* DBEdit1 = nullptr;
    DBEdit* DBEdit2 = nullptr;
    DBEdit* DBEdit3 = nullptr;
    DBEdit* DBEdit4 = nullptr;
    QCheckBox* LoopBox = nullptr;
    QFrame* LMDButtonPanel1 = nullptr;
    QToolButton* LMDButtonPanel1Buttons[6] = {};
    BlinkLabel* LMDLabel2 = nullptr;
    QLabel* LMDLabel1 = nullptr;
    QStatusBar* StatusBar = nullptr;
    WaitTimer* Timer1 = nullptr;
    StepTimer* Timer2 = nullptr;
    std::unique_ptr<LogFileSaver> SaveLogic;
    std::unique_ptr<ScriptFileCommands> ScriptFiles;

    Port& port_;
    std::unique_ptr<ScriptRows> scriptRows_;
    ScriptPlayer* player_ = nullptr;
    QPointer<TAboutBox> about_;
    QPointer<TForm1> testPanel_;
    PortSelection* portSelection_ = nullptr;
    QPointer<LinesWindow> lines_;
    double scale_ = 1.0;
    QAction* speedButton1Item_ = nullptr;
    QAction* speedButton2Item_ = nullptr;
    bool closed_ = false;
    // Playback catches the views up and repaints 25 times a second, between rows.
    PlaybackPacer* playbackPacer_ = nullptr;
    PlaybackPriority* playbackPriority_ = nullptr;
};

extern TWin2kAppForm* Win2kAppForm;
