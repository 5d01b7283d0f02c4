#pragma once
// The program's main window: the frequency log grid, the audio and activity charts, the clock, the playback
// panel and every command as an action. Its closing ends the program.
//
// The class grows in several source files, one per concern:
//   MainFormUnit.cpp      layout, actions, menus, start-up and closing, grid, clock timer, status bar, About
//   MainFormAudio.cpp     capture, recording, live output and their actions
//   MainFormSquelch.cpp   the squelch pipeline's reports in and what it shows (SquelchPipelineUnit)
//   MainFormPlayback.cpp  the recorded wave library and playback
//   MainFormCharts.cpp    the audio and activity charts
//   MainFormRetrieve.cpp  retrieval from the receiver and the duplicate check
//   MainFormRigctl.cpp    the network control server: its command, status panel, options and squelch feed
// Each later file may keep whatever else it needs in its own state structure (declared here, defined there).
//
// The window is given the data module it works on; it creates and owns the receiver driver. It knows no other
// window: the application shows the other windows from its actions and starts the bank editors' scan and
// search from ScanStartRequested and SearchStartRequested (see VarnockApplicationUnit.cpp).

#include "support/Colour.h"
#include "support/DateTimeUnit.h"

#include <QMainWindow>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QPainter;
class QProgressBar;
class QScrollBar;
class QSplitter;
class QStatusBar;
class QStyleOptionViewItem;
class QTableView;
class QTimer;
class QToolBar;
class QToolButton;
class QPushButton;
class QVBoxLayout;
class QModelIndex;
class TDBAOR8200;
class TDataModule1;
class TAOR8200;
class TQuonAnalogueClock;
class TRigctlServer;
struct TReportedActivity;
struct TSquelchReport;
class TSquelchPipeline;
class TAudioController;
class TAudioCaptureDevice;
class TAudioOutputDevice;

// A frequency marked on the audio chart with its two colours.
struct TFrequencyMarker {
    std::int32_t Frequency = 0;
    TColor PenColour = clBlack;
    TColor BrushColour = clBlack;
};

// Per-file state of the later source files: each structure and its deleter are defined in the file named,
// which creates the state in its start-up hook.
struct TMainFormAudioState; // MainFormAudio.cpp
struct TMainFormSquelchState; // MainFormSquelch.cpp
struct TMainFormPlaybackState; // MainFormPlayback.cpp
struct TMainFormChartsState; // MainFormCharts.cpp
struct TMainFormAudioStateDeleter {
    void operator()(TMainFormAudioState* state) const;
};
struct TMainFormSquelchStateDeleter {
    void operator()(TMainFormSquelchState* state) const;
};
struct TMainFormPlaybackStateDeleter {
    void operator()(TMainFormPlaybackState* state) const;
};
struct TMainFormChartsStateDeleter {
    void operator()(TMainFormChartsState* state) const;
};

class TVarnockMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TVarnockMainForm(TDataModule1& dataModule, QWidget* parent = nullptr);
    ~TVarnockMainForm() override;

    // The data module the window was given.
    TDataModule1& DataModule() const { return FDataModule; }

    // ---- helpers for the other windows
    // The receiver driver; other windows take it from here. Null only after FormClose.
    std::unique_ptr<TDBAOR8200> Driver;
    // The network control server beside it (off unless switched on); goes before the driver.
    std::unique_ptr<TRigctlServer> RigctlServer;
    // Ends the recording in progress, if any (the search bank editor's Add Pass calls it).
    void StopRecording();
    // The About box's lines joined by carriage returns; failures reading the receiver are logged.
    QString AboutText();

    // ---- controls (object names as given here)
    QTableView* FrequencyLogDBGrid = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* AudioChart = nullptr; // container: the charts file puts its chart view into AudioChartLayout
    QVBoxLayout* AudioChartLayout = nullptr;
    QWidget* BottomPanel = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* AudioToggleToolButton = nullptr;
    QToolButton* SquelchRecordToolButton = nullptr;
    QToolButton* SearchToolButton = nullptr;
    QToolButton* ScanToolButton = nullptr;
    QMenu* AudioPopupMenu = nullptr;
    QAction* Autoswitchon1 = nullptr; // the pop-up's one item; its caption is set by the audio file
    QStatusBar* StatusBar1 = nullptr; // the empty strip above the long comment panel
    QLabel* LongCommentPanel = nullptr;
    QWidget* PlaybackPanel = nullptr;
    QToolButton* PlayWavesSpeedButton = nullptr;
    QProgressBar* PlayWavesProgressBar = nullptr;
    QWidget* MediaPlayer1 = nullptr; // container of the four player buttons below
    QToolButton* MediaPlayer1PlayButton = nullptr;
    QToolButton* MediaPlayer1PauseButton = nullptr;
    QToolButton* MediaPlayer1NextButton = nullptr;
    QToolButton* MediaPlayer1PrevButton = nullptr;
    QScrollBar* MediaPlayerScrollBar = nullptr;
    QPushButton* DeletePlayedWavesBitBtn = nullptr;
    QPushButton* ClearBitBtn = nullptr;
    QPushButton* SavePlayedWavesBitBtn = nullptr;
    QPushButton* PurgePlayedWavesBitBtn = nullptr;
    QToolButton* UpBitBtn = nullptr;
    QToolButton* LeftBitBtn = nullptr;
    QToolButton* RightBitBtn = nullptr;
    QToolButton* DownBitBtn = nullptr;
    TQuonAnalogueClock* QuonAnalogueClock1 = nullptr;
    QWidget* ActivityChart
        = nullptr; // container: the charts file puts its chart view into ActivityChartLayout
    QVBoxLayout* ActivityChartLayout = nullptr;
    QProgressBar* SquelchProgressBar = nullptr;
    QStatusBar* TxRxStatusBar = nullptr;
    QLabel* TxPanel = nullptr; // status panel 0, "Tx"
    QLabel* RxPanel = nullptr; // status panel 1, "Rx"
    QLabel* RigctlPanel = nullptr; // the network control server and its clients
    QTimer* ClockTimer = nullptr;

    // ---- actions: caption, "imageIndex" and "helpContext" (properties)
    QAction* AudioOffAction = nullptr;
    QAction* AudioOnAction = nullptr;
    QAction* AudioToggleAction = nullptr;
    QAction* SquelchRecordAction = nullptr;
    QAction* RetrieveSearchFromRadioAction = nullptr;
    QAction* RetrieveScanFromRadioAction = nullptr;
    QAction* RetrieveAllInfoFromRadioAction = nullptr;
    QAction* ClearFrequencyLogAction = nullptr;
    QAction* AOR8200LeftAction = nullptr;
    QAction* AOR8200RightAction = nullptr;
    QAction* AOR8200UpAction = nullptr;
    QAction* AOR8200DownAction = nullptr;
    QAction* AOR8200SearchAction = nullptr;
    QAction* AOR8200ScanAction = nullptr;
    QAction* Radio_SearchBanks_Action = nullptr;
    QAction* Radio_ScanBanks_Action = nullptr;
    QAction* PlayWavesAction = nullptr; // its "Tag" property is the playback toggle counter
    QAction* DeletePlayedWavesAction = nullptr;
    QAction* SavePlayedWavesAction = nullptr;
    QAction* PurgeDeletedWavesAction = nullptr;
    QAction* FindAOR8200Action = nullptr;
    QAction* FrequencyLookupAction = nullptr;
    QAction* SpecialFrequenciesAction = nullptr;
    QAction* CheckForDuplicateScanMemoriesAction = nullptr;
    QAction* RecordOnAction = nullptr;
    QAction* RecordOffAction = nullptr;
    QAction* ShowHelpAction = nullptr;
    QAction* EventLogShowAction = nullptr;
    QAction* EventLogClearAction = nullptr;
    QAction* EventLogSaveAction = nullptr;
    QAction* About1 = nullptr; // the Help menu's "About" item
    QAction* RigctlServerAction = nullptr; // checkable: the network control server on or off
    QAction* SettingsAction = nullptr; // File > Settings: the settings dialog
    QAction* ExitAction = nullptr; // File > Exit (Ctrl+Q)
    QAction* ContextHelpAction = nullptr; // F1: help on the focused window

    QMenu* FileMenu = nullptr;
    QMenu* OptionsMenu = nullptr; // hidden
    QMenu* RadioMenu = nullptr;
    QMenu* FrequenciesMenu = nullptr;
    QMenu* EventLogMenu = nullptr;
    QMenu* HelpMenu = nullptr;

    // ---- window state
    bool ClosingStarted = false; // the close query has done its one-time work
    bool FirstShowDone = false; // the stored placement has been applied
    // The grid's current row as the audio chart marks it.
    TFrequencyMarker SelectedMarker;

    // ---- audio and recording (MainFormAudio.cpp)
    // The stored options read at start-up and written at closing.
    bool SquelchRecordOn() const;
    bool OutputAudioOn() const;
    bool AudioAutoSwitchOn() const;
    // Sets the flag and gives Autoswitchon1 its caption.
    void SetAudioAutoSwitchOn(bool value);
    void SetAudioInput(bool on);
    void SetAudioOutput(bool on);
    QString RecordingDirectory() const;
    QString MakeWaveFileName(std::int32_t frequency) const;
    // False when the file could not be opened (the failure is logged).
    bool StartRecording(const QString& fileName);
    // A squelch period's recording: it begins with the audio from the opening's moment minus the option
    // "RecordPreRollMs" and ends once the captured audio has passed the closing's moment plus
    // "RecordPostRollMs" (each 0 to 2000, 250 when absent).
    bool StartPeriodRecording(const QString& fileName, TDateTime opening);
    void StopPeriodRecording(TDateTime closing);
    // Stops and closes the media player at once, so that playback plays nothing more (live audio switched
    // on).
    void StopMediaPlayer();
    // Colour of both audio trace series.
    void SetTraceColour(TColor colour);
    TColor TraceColour() const;
    // Capture, recording and live output; exists from the first step of FormCreate. The audio chart shows
    // its TraceChanged points and TraceColourChanged colour.
    TAudioController* AudioController() const;
    // The next window created plays and captures on these devices instead of the default ones (tests).
    static void UseAudioDevicesForTesting(
        std::unique_ptr<TAudioCaptureDevice> capture, std::unique_ptr<TAudioOutputDevice> output);

    // ---- squelch pipeline (its state and steps in TSquelchPipeline; MainFormSquelch.cpp shows them)
    // Exists from FormCreate on.
    TSquelchPipeline* SquelchPipeline() const;
    // Runs on the main thread for every squelch report of the driver: the pipeline takes it.
    void HandleAOR8200Squelch(TAOR8200* sender, bool squelchOpen, std::uint8_t signalLevel,
        std::int32_t frequency, bool isSearch, char bank, std::int32_t channel);
    // What the last squelch report since start-up showed the receiver doing (nothing before the first).
    TReportedActivity LastReportedActivity() const;
    // Starts that scan or search again as Scan or Search does (a hold ends, a recording stops); a search
    // without a bank is the one Search starts.
    void ResumeReportedActivity(const TReportedActivity& activity);
    // Whether a squelch period is open (an opening report on a real frequency, no closing yet).
    bool SquelchPeriodOpen() const;
    // Ends the open period at this moment as a closing report would (open time counted up to now, recording
    // closed, charts and log updated), for when no closing report will come: the reports were switched off or
    // the receiver was lost. Does nothing when no period is open.
    void EndOpenSquelchPeriod();
    // The clock timer's held-frequency announcement step; now is in days on a clock that never jumps (the
    // clock timer gives the monotonic clock, so a change of the clocks neither delays nor hurries a
    // reminder).
    void AnnounceHeldFrequency(TDateTime now);

    // ---- network control server (MainFormRigctl.cpp)
    // Tells the server every squelch report, before the pipeline sees it, and the mode of its channel as far
    // as the memory copy knows it. Nothing while the server is off.
    void FeedRigctlServer(const TSquelchReport& report);

    // ---- playback (MainFormPlayback.cpp)
    bool QuonOptionsOn = false;
    QStringList PlayedWaves; // sorted, duplicates ignored
    TFrequencyMarker PlayingMarker;
    // Moves every played recording into the recording folder's subfolder, oldest first.
    void MoveListedWaves(const QString& subfolder, TColor clockColour);

    // ---- charts (MainFormCharts.cpp)
    void UpdateDistributionBar(std::int32_t frequency, TColor colour, double totalDuration);
    void AddActivityPoint(int binMinutes, int windowMinutes, double y0, TDateTime t);
    // FormCreate step 6: builds the charts into their containers, installs the bars' click handler, then
    // loads the three series from their tables.
    void LoadSeries();
    void SaveSeries();
    // The distribution bars, every activity series and the activity chart's title.
    void ClearCharts();
    // The bars' click handler: the bar's frequency, total and comments become the audio chart's title.
    void DistributionBarClick(int index);
    // After every repaint of the audio chart: the playing marker as a disc, then the selected one as an
    // arrow.
    void AudioChartAfterDraw(QPainter* canvas);
    void DrawFrequencyMarker(QPainter* canvas, const TFrequencyMarker& marker, bool disc);

public Q_SLOTS:
    // ---- this file
    // Every error that reaches the event loop: logged red with a beep as "--->" + message; the program goes
    // on.
    void ApplicationEvents1Exception(const QString& message);
    // The single-instance message: wParam 1 restores a minimised window or brings it to the front.
    void ApplicationEvents1Message(quint32 wParam, quint32 lParam);
    void ClockTimerTimer();
    void ClearFrequencyLogActionExecute();
    void AOR8200LeftActionExecute();
    void AOR8200RightActionExecute();
    void AOR8200UpActionExecute();
    void AOR8200DownActionExecute();
    // Scan and Search: the bank editor's bank when an editor is connected, else the receiver's own choice.
    void AOR8200SearchActionExecute();
    void AOR8200ScanActionExecute();
    void FindAOR8200ActionExecute();
    void ShowHelpActionExecute();
    void SettingsActionExecute();
    void ContextHelpActionExecute();
    void ExitActionExecute();
    void About1Click();
    void FrequencyLogDBGridTitleClick(int column);

    // ---- audio and recording (MainFormAudio.cpp)
    void AudioOffActionExecute();
    void AudioOnActionExecute();
    void AudioToggleActionExecute();
    void SquelchRecordActionExecute();
    void RecordOnActionExecute();
    void RecordOffActionExecute();
    void Autoswitchon1Click();

    // ---- playback (MainFormPlayback.cpp)
    void PlayWavesActionExecute();
    void DeletePlayedWavesActionExecute();
    void SavePlayedWavesActionExecute();
    void PurgeDeletedWavesActionExecute();
    void MediaPlayerScrollBarScroll();

    // ---- charts (MainFormCharts.cpp)
    void AudioChartClick();

    // ---- network control server (MainFormRigctl.cpp)
    void RigctlServerActionExecute();

    // ---- retrieval (MainFormRetrieve.cpp)
    void RetrieveSearchFromRadioActionExecute();
    void RetrieveScanFromRadioActionExecute();
    void RetrieveAllInfoFromRadioActionExecute();
    void CheckForDuplicateScanMemoriesActionExecute();

Q_SIGNALS:
    // The user (or a close signal) closed the window: the program ends.
    void FormClosed();
    // Scan or Search was chosen (a recording in progress has been stopped): the connected bank editor starts
    // its bank. Without a receiver of the signal the window starts the receiver's own scan or search.
    void ScanStartRequested();
    void SearchStartRequested();
    // Inside the retrieval frame (port checked, squelch reports and live audio off): the connected bank
    // editors read their banks from the receiver, or list the duplicate scan memories, over this window.
    void ScanRetrievalRequested(QWidget* owner);
    void SearchRetrievalRequested(QWidget* owner);
    void DuplicateCheckRequested(QWidget* owner);

public:
    // ---- grid drawing (public for the grid's delegate)
    // After the grid's own drawing of a cell: durations, frequencies and special colours.
    void FrequencyLogDBGridDrawColumnCell(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index);
    void FrequencyLogDBGridMouseMove(QWidget* over);
    // Draws AM or PM on the clock after it has painted itself.
    void QuonAnalogueClock1PaintExit(TQuonAnalogueClock* sender);
    // Driver handlers, called on its worker threads: the text is posted to the status bar.
    void ShowSerialWrite(TAOR8200* sender, QString& text);
    void ShowSerialRead(TAOR8200* sender, QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateLayout();
    QWidget* CreateBottomArea();
    QWidget* CreatePlaybackPanel();
    void SizeFrequencyLogColumns();
    void WidenToShowTheWholeLog(); // the default width, once the columns are sized
    void ShowLogOrder(); // the sort arrow of the log's order
    // SelectedMarker := the current row's frequency in its colour as the grid draws it selected.
    void FollowCurrentLogRow();
    std::optional<TColor> SpecialColourOf(std::int32_t frequency) const;
    int LogOrderColumn = -1; // the title last clicked, and whether the log is ordered highest first
    bool LogOrderDescending = false;
    QToolButton* MakeToolButton(const char* name, QAction* action);
    // execute may be null: the application connects the action to another window.
    QAction* MakeAction(const char* name, const char* caption, int imageIndex, int helpContext,
        void (TVarnockMainForm::*execute)());
    // Whether a window listens to the signal (a bank editor to Scan or Search).
    bool Connected(void (TVarnockMainForm::*signal)()) const;
    void ShowStatusPanel(QLabel* panel, const QString& text);

    void FormCreate();
    void FormShow();
    void FormCloseQuery(bool& canClose);
    void FormClose();

    void CreateDriver(); // FormCreate step 7

    // ---- a receiver that goes away and comes back (MainFormReceiverLink.cpp)
    void WatchReceiverLink(); // FormCreate, after the driver
    // The open port failed: stop using it, end an open period, say so once and look for the receiver.
    void ReceiverLost(const QString& reason);
    // The quiet search, every few seconds while the receiver is missing.
    void LookForLostReceiver();
    void ReceiverFound();
    void ShowReceiverLinkStatus(const QString& text, bool lost);
    QTimer* ReceiverSearchTimer = nullptr;
    QLabel* ReceiverLinkPanel = nullptr;
    bool ReceiverMissing = false;
    bool LookingForReceiver = false;

    // Hook points of the later files in FormCreate (steps as numbered there) and in closing.
    void FormCreateRecordingDirectory(); // step 2 (audio)
    void FormCreatePlayback(); // steps 4 and 5 (playback)
    void FormCreateAudio(); // step 8 (audio)
    void FormCreateSquelch(); // after step 7 (squelch pipeline)
    void FreeAudioBuffers(); // close query step 2.3 (audio)
    // Squelch pipeline (MainFormSquelch.cpp): a special frequency switches live audio on and stops playback.
    void SwitchAudioOnForSpecialFrequency();
    // Scan or search again: the hold ends and its text goes.
    void ReleaseHold();

    // Network control server (MainFormRigctl.cpp): created with the driver, started when its option says so.
    void CreateRigctlServer();
    // Switches it on (the stored port or the usual one) or off; the option follows what happened.
    void SetRigctlServerOn(bool on);
    void ShowRigctlPanel();
    int RigctlPort = 4532; // the port used when switched on
    QString RigctlModeSource; // the channel whose mode the server was told last

    TDataModule1& FDataModule;
    std::unique_ptr<TMainFormAudioState, TMainFormAudioStateDeleter> AudioState;
    std::unique_ptr<TMainFormSquelchState, TMainFormSquelchStateDeleter> SquelchState;
    std::unique_ptr<TMainFormPlaybackState, TMainFormPlaybackStateDeleter> PlaybackState;
    std::unique_ptr<TMainFormChartsState, TMainFormChartsStateDeleter> ChartsState;
};

// The main window while it exists: the application's start-up reference, read by no window.
extern TVarnockMainForm* VarnockMainForm;
