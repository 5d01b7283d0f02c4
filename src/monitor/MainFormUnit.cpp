/*
 * Builds the program's main window and wires its working parts together. The constructor creates
 * the actions, then the menus and the widget tree that use them, then FormCreate connects them in
 * a fixed order: recording directory, playback, the receiver driver with its squelch pipeline and
 * lost-receiver watch, audio, the first receiver search, the stored options, and the frequency log
 * view. Driver callbacks that report serial traffic are queued onto the window's thread before any
 * widget is touched. A repeating clock tick moves the analogue clock and the held-frequency
 * reminder. Closing saves the options once, stops audio and may power the receiver off, then
 * releases the network server and the driver.
 */
#include "monitor/MainFormUnit.h"

#include "app/FormLocationUnit.h"
#include "app/PlainWordsUnit.h"
#include "audio/AudioControllerUnit.h"
#include "audio/SimpleSpeechUnit.h"
#include "data/DataModuleUnit.h"
#include "data/FrequencyLogViewUnit.h"
#include "data/SpecialFrequencyColoursUnit.h"
#include "monitor/HelpFormUnit.h"
#include "monitor/SettingsFormUnit.h"
#include "monitor/SquelchPipelineUnit.h"
#include "receiver/DBAOR8200Unit.h"
#include "receiver/FindAOR8200UiUnit.h"
#include "receiver/SerialCommUnit.h"
#include "rigctl/RigctlServerUnit.h"
#include "support/EventLogUnit.h"
#include "support/FrequencyTextUnit.h"
#include "support/ImageListUnit.h"
#include "support/ProgramFilesUnit.h"
#include "support/QuonMessageDlgUnit.h"
#include "support/TQuonAnalogueClockUnit.h"
#include "support/VersionInfoUnit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>

// Set by the constructor and cleared by the destructor only while it still points at that window.
TVarnockMainForm* VarnockMainForm = nullptr;

namespace {

// Five ticks a second, so the snapped second hand moves close to each second.
constexpr int ClockIntervalMs = 200;

// Bold monospaced text keeps the digits of frequencies and times lined up from row to row.
QFont GridFont()
{
    QFont font(QStringLiteral("Courier New"), 8);
    font.setStyleHint(QFont::TypeWriter);
    font.setBold(true);
    return font;
}

// MakeToolButton reads this property back, so a button carries the help context of its action.
void SetHelpContext(QObject* object, int helpContext)
{
    object->setProperty("helpContext", helpContext);
}

// The grid's cells: its own drawing, then the window's handler for the columns it draws itself.
class TFrequencyLogGridDelegate : public QStyledItemDelegate {
public:
    TFrequencyLogGridDelegate(TVarnockMainForm* form, QObject* parent)
        : QStyledItemDelegate(parent)
        , Form(form)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Columns the window does not draw itself are painted entirely by the grid.
        if (FrequencyLogDrawnColumn(index) == TFrequencyLogColumn::Other) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The grid's own cell (background, selection, focus) without its text, then the window's text.
        QStyleOptionViewItem cell(option);
        // Clearing the text lets the style draw only the background, selection and focus;
        // FrequencyLogDBGridDrawColumnCell then draws the formatted text on top.
        initStyleOption(&cell, index);
        cell.text.clear();
        QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
        Form->FrequencyLogDBGridDrawColumnCell(painter, cell, index);
    }

private:
    TVarnockMainForm* Form;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Creation

TVarnockMainForm::TVarnockMainForm(TDataModule1& dataModule, QWidget* parent)
    : QMainWindow(parent)
    , FDataModule(dataModule)
{
    // Actions come before menus and layout, which place them, and FormCreate comes last because it
    // needs every widget.
    setObjectName(QStringLiteral("VarnockMainForm"));
    setWindowTitle(QStringLiteral("Varnock"));
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    resize(544, 570);
    // The global is set before FormCreate, so code that runs during creation can already reach the
    // window.
    VarnockMainForm = this;
    CreateActions();
    CreateMenus();
    CreateLayout();
    FormCreate();
}

// The server is built on Driver.get(), so it goes first. The device-source callback captures this,
// so it is removed before the window dies.
TVarnockMainForm::~TVarnockMainForm()
{
    // The network server and the driver first: their threads may still report to this window until stopped.
    RigctlServer.reset();
    Driver.reset();
    SetReceiverDeviceSource(nullptr);
    if (VarnockMainForm == this)
        VarnockMainForm = nullptr;
}

// An imageIndex of -1 gives no icon, and a null execute leaves the action unconnected here; the
// image index and help context are kept as properties for the buttons made from the action.
QAction* TVarnockMainForm::MakeAction(const char* name, const char* caption, int imageIndex, int helpContext,
    void (TVarnockMainForm::*execute)())
{
    auto* action = new QAction(QString::fromLatin1(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    action->setProperty("imageIndex", imageIndex);
    SetHelpContext(action, helpContext);
    if (imageIndex >= 0)
        action->setIcon(ImageListIcon(imageIndex));
    if (execute)
        connect(action, &QAction::triggered, this, execute);
    return action;
}

void TVarnockMainForm::CreateActions()
{
    using F = TVarnockMainForm;
    // none means no image; noHelp means help context 0.
    constexpr int none = -1, noHelp = 0;
    AudioOffAction = MakeAction("AudioOffAction", "Audio Off", 0, noHelp, &F::AudioOffActionExecute);
    AudioOnAction = MakeAction("AudioOnAction", "Audio On", 1, noHelp, &F::AudioOnActionExecute);
    AudioToggleAction = MakeAction("AudioToggleAction", "Audio", 0, 10053, &F::AudioToggleActionExecute);
    AudioToggleAction->setCheckable(true);
    SquelchRecordAction
        = MakeAction("SquelchRecordAction", "Record", 23, 10054, &F::SquelchRecordActionExecute);
    SquelchRecordAction->setCheckable(true);
    RetrieveSearchFromRadioAction = MakeAction("RetrieveSearchFromRadioAction", "Retrieve&SearchFromRadio",
        none, 10018, &F::RetrieveSearchFromRadioActionExecute);
    RetrieveScanFromRadioAction = MakeAction("RetrieveScanFromRadioAction", "RetrieveS&canFromRadio", none,
        10019, &F::RetrieveScanFromRadioActionExecute);
    RetrieveAllInfoFromRadioAction = MakeAction("RetrieveAllInfoFromRadioAction", "Retrieve&AllInfoFromRadio",
        none, 10020, &F::RetrieveAllInfoFromRadioActionExecute);
    ClearFrequencyLogAction = MakeAction(
        "ClearFrequencyLogAction", "Clear Frequency Log", 2, 10049, &F::ClearFrequencyLogActionExecute);
    // The four cursor actions have no caption; they show only their icons and share one help
    // context.
    AOR8200LeftAction = MakeAction("AOR8200LeftAction", "", 4, 10051, &F::AOR8200LeftActionExecute);
    AOR8200RightAction = MakeAction("AOR8200RightAction", "", 6, 10051, &F::AOR8200RightActionExecute);
    AOR8200UpAction = MakeAction("AOR8200UpAction", "", 8, 10051, &F::AOR8200UpActionExecute);
    AOR8200DownAction = MakeAction("AOR8200DownAction", "", 10, 10051, &F::AOR8200DownActionExecute);
    AOR8200SearchAction
        = MakeAction("AOR8200SearchAction", "Searc&h", 14, 10021, &F::AOR8200SearchActionExecute);
    AOR8200ScanAction = MakeAction("AOR8200ScanAction", "Sca&n", 12, 10022, &F::AOR8200ScanActionExecute);
    Radio_SearchBanks_Action = MakeAction("Radio_SearchBanks_Action", "Search &Banks", none, 10023, nullptr);
    Radio_ScanBanks_Action = MakeAction("Radio_ScanBanks_Action", "Scan Ban&ks", 14, 10024, nullptr);
    PlayWavesAction = MakeAction("PlayWavesAction", "PlayWaves", 1, 10043, &F::PlayWavesActionExecute);
    // The Tag property is the playback counter; SwitchAudioOnForSpecialFrequency sets it to 0 to
    // stop playback.
    PlayWavesAction->setCheckable(true); // group 1: a toggle
    PlayWavesAction->setProperty("Tag", 0);
    DeletePlayedWavesAction = MakeAction(
        "DeletePlayedWavesAction", "DeletePlayedWaves", 20, 10047, &F::DeletePlayedWavesActionExecute);
    // These start disabled; the playback panel's buttons copy the action's enabled state through
    // MakeActionButton.
    DeletePlayedWavesAction->setEnabled(false);
    SavePlayedWavesAction
        = MakeAction("SavePlayedWavesAction", "SavePlayedWaves", 18, 10048, &F::SavePlayedWavesActionExecute);
    SavePlayedWavesAction->setEnabled(false);
    PurgeDeletedWavesAction = MakeAction(
        "PurgeDeletedWavesAction", "PurgeDeletedWaves", 16, 10050, &F::PurgeDeletedWavesActionExecute);
    FindAOR8200Action
        = MakeAction("FindAOR8200Action", "&FindAOR8200", none, 10017, &F::FindAOR8200ActionExecute);
    FrequencyLookupAction = MakeAction("FrequencyLookupAction", "Frequency &Lookup", none, noHelp, nullptr);
    SpecialFrequenciesAction
        = MakeAction("SpecialFrequenciesAction", "&SpecialFrequencies", none, noHelp, nullptr);
    CheckForDuplicateScanMemoriesAction = MakeAction("CheckForDuplicateScanMemoriesAction",
        "CheckForD&uplicateScanMemories", none, 10025, &F::CheckForDuplicateScanMemoriesActionExecute);
    RecordOnAction = MakeAction("RecordOnAction", "RecordOnAction", none, noHelp, &F::RecordOnActionExecute);
    RecordOffAction
        = MakeAction("RecordOffAction", "RecordOffAction", none, noHelp, &F::RecordOffActionExecute);
    ShowHelpAction = MakeAction("ShowHelpAction", "Show&Help", none, 10028, &F::ShowHelpActionExecute);
    EventLogShowAction = MakeAction("EventLogShowAction", "&ShowEventLog", none, 10059, nullptr);
    EventLogClearAction = MakeAction("EventLogClearAction", "&ClearEventLog", 2, 10060, nullptr);
    EventLogSaveAction = MakeAction("EventLogSaveAction", "S&aveEventLog", 18, 10061, nullptr);
    About1 = MakeAction("About1", "&About", none, 10031, &F::About1Click);
    SettingsAction = MakeAction("SettingsAction", "&Settings...", none, noHelp, &F::SettingsActionExecute);
    ExitAction = MakeAction("ExitAction", "E&xit", none, noHelp, &F::ExitActionExecute);
    // An application shortcut works from every window of the program, not only this one.
    ExitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    ExitAction->setShortcutContext(Qt::ApplicationShortcut);
    // F1 anywhere in the program: the help of the focused control or window.
    ContextHelpAction
        = MakeAction("ContextHelpAction", "Help on this window", none, noHelp, &F::ContextHelpActionExecute);
    ContextHelpAction->setShortcut(QKeySequence(Qt::Key_F1));
    ContextHelpAction->setShortcutContext(Qt::ApplicationShortcut);
    // A Qt action's shortcut takes effect only once the action is added to a widget, and
    // ContextHelpAction is in no menu.
    addAction(ContextHelpAction);
    AudioToggleAction->setToolTip(QStringLiteral("Live audio on or off (right-click: automatic switch-on)"));
    SquelchRecordAction->setToolTip(QStringLiteral("Record every squelch opening into a WAV file"));
    AOR8200SearchAction->setToolTip(
        QStringLiteral("Start a search of the bank chosen in the search bank editor"));
    AOR8200ScanAction->setToolTip(
        QStringLiteral("Start a memory scan of the bank chosen in the scan bank editor"));
    AOR8200LeftAction->setToolTip(QStringLiteral("Receiver cursor key left"));
    AOR8200RightAction->setToolTip(QStringLiteral("Receiver cursor key right"));
    AOR8200UpAction->setToolTip(QStringLiteral("Receiver cursor key up"));
    AOR8200DownAction->setToolTip(QStringLiteral("Receiver cursor key down"));
    PlayWavesAction->setToolTip(QStringLiteral("Play the recordings in order"));
    // Created before CreateMenus runs, which puts it in the Radio menu.
    RigctlServerAction = MakeAction(
        "RigctlServerAction", "Share over Net&work (rigctl)", none, noHelp, &F::RigctlServerActionExecute);
    RigctlServerAction->setCheckable(true);
}

void TVarnockMainForm::CreateMenus()
{
    auto addMenu = [this](const char* name, const char* title) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(title));
        menu->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    FileMenu = addMenu("File1", "&File");
    FileMenu->addAction(SettingsAction);
    FileMenu->addSeparator();
    FileMenu->addAction(ExitAction);
    OptionsMenu = addMenu("Options1", "Options");
    // The Options menu exists but is hidden from the menu bar.
    OptionsMenu->menuAction()->setVisible(false);

    RadioMenu = addMenu("Radio1", "&Radio");
    RadioMenu->addActions({FindAOR8200Action, RetrieveSearchFromRadioAction, RetrieveScanFromRadioAction,
        RetrieveAllInfoFromRadioAction});
    RadioMenu->addSeparator();
    RadioMenu->addActions({AOR8200SearchAction, AOR8200ScanAction});
    RadioMenu->addSeparator();
    RadioMenu->addActions(
        {Radio_SearchBanks_Action, Radio_ScanBanks_Action, CheckForDuplicateScanMemoriesAction});
    RadioMenu->addSeparator();
    RadioMenu->addAction(RigctlServerAction);

    FrequenciesMenu = addMenu("Frequencies1", "Fre&quencies");
    FrequenciesMenu->addActions({FrequencyLookupAction, SpecialFrequenciesAction});

    EventLogMenu = addMenu("EventLogMenu", "&EventLog");
    EventLogMenu->addActions({EventLogShowAction, EventLogClearAction, EventLogSaveAction});

    HelpMenu = addMenu("Help1", "&Help");
    HelpMenu->addActions({ShowHelpAction, About1});
}

// Copying the action's help context lets F1 on the button find the same help as the action.
QToolButton* TVarnockMainForm::MakeToolButton(const char* name, QAction* action)
{
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setDefaultAction(action);
    SetHelpContext(button, action->property("helpContext").toInt());
    return button;
}

namespace {
// A button carrying its own caption for an action (the playback panel's buttons).
QPushButton* MakeActionButton(const char* name, const char* caption, QAction* action, int helpContext)
{
    // Unlike MakeToolButton, the caption given here replaces the action's text. A click triggers
    // the action, and the action's changed signal keeps the button's enabled state in step.
    auto* button = new QPushButton(action->icon(), QString::fromLatin1(caption));
    button->setObjectName(QString::fromLatin1(name));
    button->setEnabled(action->isEnabled());
    button->setProperty("helpContext", helpContext);
    button->setToolTip(action->toolTip());
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(
        action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    return button;
}
} // namespace

void TVarnockMainForm::CreateLayout()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("CentralWidget"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // A read-only grid where one whole row is selected at a time; its model is set later in
    // FormCreate.
    FrequencyLogDBGrid = new QTableView;
    FrequencyLogDBGrid->setObjectName(QStringLiteral("FrequencyLogDBGrid"));
    FrequencyLogDBGrid->setFont(GridFont());
    FrequencyLogDBGrid->horizontalHeader()->setFont(GridFont());
    FrequencyLogDBGrid->verticalHeader()->setFont(GridFont());
    FrequencyLogDBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FrequencyLogDBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FrequencyLogDBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FrequencyLogDBGrid->setShowGrid(true);
    FrequencyLogDBGrid->setWordWrap(false);
    FrequencyLogDBGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    FrequencyLogDBGrid->horizontalHeader()->setStretchLastSection(
        true); // the long comment takes what is left
    FrequencyLogDBGrid->horizontalHeader()->setHighlightSections(false);
    FrequencyLogDBGrid->horizontalHeader()->setSectionsClickable(true);
    FrequencyLogDBGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height: the grid font's line height plus 4 pixels.
    FrequencyLogDBGrid->verticalHeader()->setDefaultSectionSize(QFontMetrics(GridFont()).height() + 4);
    FrequencyLogDBGrid->verticalHeader()->setFixedWidth(14); // the row indicator
    // The delegate is parented to the grid, so it is deleted with the grid.
    FrequencyLogDBGrid->setItemDelegate(new TFrequencyLogGridDelegate(this, FrequencyLogDBGrid));
    FrequencyLogDBGrid->setMouseTracking(true);
    FrequencyLogDBGrid->viewport()->setMouseTracking(true);
    FrequencyLogDBGrid->horizontalHeader()->setMouseTracking(true);
    // The event filter on the cell area and the titles sets the mouse cursor (see eventFilter);
    // the mouse tracking above lets it see moves without a button held.
    FrequencyLogDBGrid->viewport()->installEventFilter(this);
    FrequencyLogDBGrid->horizontalHeader()->installEventFilter(this);
    // The titles' own area too: the sort arrow changes the titles' layout, and the mouse may then move over
    // them without entering the header again.
    FrequencyLogDBGrid->horizontalHeader()->viewport()->setMouseTracking(true);
    FrequencyLogDBGrid->horizontalHeader()->viewport()->installEventFilter(this);
    // A click on a title orders the log by that column (FrequencyLogDBGridTitleClick).
    connect(FrequencyLogDBGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
        &TVarnockMainForm::FrequencyLogDBGridTitleClick);

    AudioChart = new QWidget;
    AudioChart->setObjectName(QStringLiteral("AudioChart"));
    AudioChart->setMinimumHeight(5);
    AudioChart->setAutoFillBackground(true);
    AudioChart->setPalette(QPalette(Qt::white));
    AudioChartLayout = new QVBoxLayout(AudioChart);
    AudioChartLayout->setContentsMargins(0, 0, 0, 0);

    Splitter1 = new QSplitter(Qt::Vertical);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(9);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(FrequencyLogDBGrid);
    Splitter1->addWidget(AudioChart);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    // Window height 570 minus the 212-pixel bottom area, the 96-pixel chart and the 9-pixel handle
    // leaves 253 pixels for the grid.
    Splitter1->setSizes({570 - 212 - 96 - 9, 96});
    // Stretch factor 1 gives the splitter all extra height when the window grows.
    layout->addWidget(Splitter1, 1);

    BottomPanel = CreateBottomArea();
    layout->addWidget(BottomPanel, 0);
    setCentralWidget(central);

    // Not single shot, but ClockTimerTimer stops and restarts it on each tick, so the next tick is
    // timed from the end of the work.
    ClockTimer = new QTimer(this);
    ClockTimer->setObjectName(QStringLiteral("ClockTimer"));
    ClockTimer->setInterval(ClockIntervalMs);
    ClockTimer->setSingleShot(false);
    connect(ClockTimer, &QTimer::timeout, this, &TVarnockMainForm::ClockTimerTimer);
}

QWidget* TVarnockMainForm::CreateBottomArea()
{
    auto* bottom = new QWidget;
    bottom->setObjectName(QStringLiteral("BottomPanel"));
    bottom->setMinimumHeight(212);
    // Fixed at 212 pixels; the splitter sizes above count on this height.
    bottom->setFixedHeight(212);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* left = new QWidget;
    left->setObjectName(QStringLiteral("BottomLeftPanel"));
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);

    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(8);
    column->addWidget(StatusBar1);

    LongCommentPanel = new QLabel;
    LongCommentPanel->setObjectName(QStringLiteral("LongCommentPanel"));
    QFont commentFont = font();
    commentFont.setPointSize(10);
    commentFont.setBold(true);
    LongCommentPanel->setFont(commentFont);
    LongCommentPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LongCommentPanel->setFrameShape(QFrame::Panel);
    LongCommentPanel->setFrameShadow(QFrame::Raised);
    LongCommentPanel->setTextFormat(Qt::PlainText);
    LongCommentPanel->setFixedHeight(QFontMetrics(commentFont).height() + 6);
    // The ignored horizontal size policy keeps a long comment from widening the window; the text
    // is cut at the panel's edge.
    LongCommentPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(LongCommentPanel);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(2);
    PlaybackPanel = CreatePlaybackPanel();
    middle->addWidget(PlaybackPanel, 0);

    QuonAnalogueClock1 = new TQuonAnalogueClock;
    QuonAnalogueClock1->setObjectName(QStringLiteral("QuonAnalogueClock1"));
    QuonAnalogueClock1->setFixedSize(125, 153);
    // Only the second hand snaps; the minute and hour hands move smoothly.
    QuonAnalogueClock1->SetSnapSecondHand(true);
    QuonAnalogueClock1->SetSnapMinuteHand(false);
    QuonAnalogueClock1->SetSnapHourHand(false);
    QuonAnalogueClock1->SetHourPenColour(clBlack);
    QuonAnalogueClock1->SetHourPenWidth(3);
    QuonAnalogueClock1->SetMinutePenColour(clBlack);
    QuonAnalogueClock1->SetMinutePenWidth(2);
    QuonAnalogueClock1->SetSecondPenColour(clRed);
    QuonAnalogueClock1->SetSecondPenWidth(1);
    QuonAnalogueClock1->SetCentreDiscColour(RGBColour(192, 192, 192));
    QuonAnalogueClock1->SetCentreDiscRadiusPerCent(12);
    QuonAnalogueClock1->SetTickPenColour(clGray);
    QuonAnalogueClock1->SetTickPenWidth(0);
    QuonAnalogueClock1->SetTransparent(false);
    // Called after the clock has drawn itself; it adds the AM/PM marker.
    QuonAnalogueClock1->SetOnPaintExit(
        [this](TQuonAnalogueClock* sender) { QuonAnalogueClock1PaintExit(sender); });
    middle->addWidget(QuonAnalogueClock1, 0, Qt::AlignLeft | Qt::AlignVCenter);

    ActivityChart = new QWidget;
    ActivityChart->setObjectName(QStringLiteral("ActivityChart"));
    ActivityChart->setAutoFillBackground(true);
    ActivityChart->setPalette(QPalette(Qt::white));
    ActivityChartLayout = new QVBoxLayout(ActivityChart);
    ActivityChartLayout->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(ActivityChart, 1);
    column->addLayout(middle, 1);

    SquelchProgressBar = new QProgressBar;
    SquelchProgressBar->setObjectName(QStringLiteral("SquelchProgressBar"));
    // The bar takes squelch levels from 0 to 255.
    SquelchProgressBar->setRange(0, 255);
    SquelchProgressBar->setValue(0);
    SquelchProgressBar->setTextVisible(false);
    SquelchProgressBar->setFixedHeight(12);
    column->addWidget(SquelchProgressBar);

    // Tx and Rx show the last serial write and read. Tx has a fixed width, Rx takes the rest, and
    // the rigctl panel sits at the right as a permanent widget.
    TxRxStatusBar = new QStatusBar;
    TxRxStatusBar->setObjectName(QStringLiteral("TxRxStatusBar"));
    TxRxStatusBar->setSizeGripEnabled(false);
    TxPanel = new QLabel(QStringLiteral("Tx"));
    TxPanel->setObjectName(QStringLiteral("TxPanel"));
    TxPanel->setFixedWidth(224);
    TxPanel->setTextFormat(Qt::PlainText);
    RxPanel = new QLabel(QStringLiteral("Rx"));
    RxPanel->setObjectName(QStringLiteral("RxPanel"));
    RxPanel->setMinimumWidth(50);
    RxPanel->setTextFormat(Qt::PlainText);
    TxRxStatusBar->addWidget(TxPanel, 0);
    TxRxStatusBar->addWidget(RxPanel, 1);
    RigctlPanel = new QLabel;
    RigctlPanel->setObjectName(QStringLiteral("RigctlPanel"));
    RigctlPanel->setTextFormat(Qt::PlainText);
    TxRxStatusBar->addPermanentWidget(RigctlPanel, 0);
    column->addWidget(TxRxStatusBar);
    row->addWidget(left, 1);

    ToolBar1 = new QToolBar;
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setOrientation(Qt::Vertical);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(20, 20));
    AudioToggleToolButton = MakeToolButton("AudioToggleToolButton", AudioToggleAction);
    // A right-click on the audio button opens this popup; its one item is created with empty text.
    AudioPopupMenu = new QMenu(this);
    AudioPopupMenu->setObjectName(QStringLiteral("AudioPopupMenu"));
    Autoswitchon1 = AudioPopupMenu->addAction(QString());
    Autoswitchon1->setObjectName(QStringLiteral("Autoswitchon1"));
    connect(Autoswitchon1, &QAction::triggered, this, &TVarnockMainForm::Autoswitchon1Click);
    AudioToggleToolButton->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(AudioToggleToolButton, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& point) { AudioPopupMenu->popup(AudioToggleToolButton->mapToGlobal(point)); });
    SquelchRecordToolButton = MakeToolButton("SquelchRecordToolButton", SquelchRecordAction);
    SearchToolButton = MakeToolButton("SearchToolButton", AOR8200SearchAction);
    ScanToolButton = MakeToolButton("ScanToolButton", AOR8200ScanAction);
    // All four buttons get the same size, so they line up in the vertical toolbar.
    for (QToolButton* button :
        {AudioToggleToolButton, SquelchRecordToolButton, SearchToolButton, ScanToolButton}) {
        button->setFixedSize(42, 36);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        ToolBar1->addWidget(button);
    }
    row->addWidget(ToolBar1, 0);
    return bottom;
}

QWidget* TVarnockMainForm::CreatePlaybackPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("PlaybackPanel"));
    panel->setFixedWidth(214);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setSpacing(1);

    // The button spans all four grid columns, as do the progress bar, player and scroll bar below
    // it.
    PlayWavesSpeedButton = MakeToolButton("PlayWavesSpeedButton", PlayWavesAction);
    PlayWavesSpeedButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    PlayWavesSpeedButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->addWidget(PlayWavesSpeedButton, 0, 0, 1, 4);

    PlayWavesProgressBar = new QProgressBar;
    PlayWavesProgressBar->setObjectName(QStringLiteral("PlayWavesProgressBar"));
    PlayWavesProgressBar->setTextVisible(false);
    PlayWavesProgressBar->setFixedHeight(8);
    PlayWavesProgressBar->setRange(0, 0);
    PlayWavesProgressBar->setRange(0, 100);
    PlayWavesProgressBar->setValue(0);
    grid->addWidget(PlayWavesProgressBar, 1, 0, 1, 4);

    MediaPlayer1 = new QWidget;
    MediaPlayer1->setObjectName(QStringLiteral("MediaPlayer1"));
    SetHelpContext(MediaPlayer1, 10045);
    MediaPlayer1->setEnabled(false);
    auto* player = new QHBoxLayout(MediaPlayer1);
    player->setContentsMargins(0, 0, 0, 0);
    player->setSpacing(0);
    // Each player button is appended to the player's row, gets the same help context as the
    // player, and widens to share its width.
    auto playerButton = [this, player](const char* name, QStyle::StandardPixmap pixmap) {
        auto* button = new QToolButton;
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(style()->standardIcon(pixmap));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        SetHelpContext(button, 10045);
        player->addWidget(button);
        return button;
    };
    MediaPlayer1PlayButton = playerButton("MediaPlayer1PlayButton", QStyle::SP_MediaPlay);
    MediaPlayer1PauseButton = playerButton("MediaPlayer1PauseButton", QStyle::SP_MediaPause);
    MediaPlayer1NextButton = playerButton("MediaPlayer1NextButton", QStyle::SP_MediaSkipForward);
    MediaPlayer1PrevButton = playerButton("MediaPlayer1PrevButton", QStyle::SP_MediaSkipBackward);
    grid->addWidget(MediaPlayer1, 2, 0, 1, 4);

    MediaPlayerScrollBar = new QScrollBar(Qt::Horizontal);
    MediaPlayerScrollBar->setObjectName(QStringLiteral("MediaPlayerScrollBar"));
    MediaPlayerScrollBar->setEnabled(false);
    // Dragging reports its position directly.
    connect(
        MediaPlayerScrollBar, &QScrollBar::sliderMoved, this, &TVarnockMainForm::MediaPlayerScrollBarScroll);
    // Clicks on the arrows or the track emit actionTriggered before the slider's value changes, so
    // the handler is deferred to a zero-delay timer to read the new position.
    connect(MediaPlayerScrollBar, &QScrollBar::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove && action != QAbstractSlider::SliderNoAction)
            QTimer::singleShot(0, this, &TVarnockMainForm::MediaPlayerScrollBarScroll);
    });
    grid->addWidget(MediaPlayerScrollBar, 3, 0, 1, 4);

    DeletePlayedWavesBitBtn
        = MakeActionButton("DeletePlayedWavesBitBtn", "DeletePlayedWaves", DeletePlayedWavesAction, 10047);
    ClearBitBtn = MakeActionButton("ClearBitBtn", "ClearFrequencyLog", ClearFrequencyLogAction, 10049);
    SavePlayedWavesBitBtn
        = MakeActionButton("SavePlayedWavesBitBtn", "SavePlayedWaves", SavePlayedWavesAction, 10048);
    PurgePlayedWavesBitBtn
        = MakeActionButton("PurgePlayedWavesBitBtn", "PurgeDeletedWaves", PurgeDeletedWavesAction, 10050);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(1);
    for (QPushButton* button :
        {DeletePlayedWavesBitBtn, ClearBitBtn, SavePlayedWavesBitBtn, PurgePlayedWavesBitBtn}) {
        button->setStyleSheet(QStringLiteral("text-align: left; padding: 1px 2px;"));
        button->setIconSize(QSize(12, 12));
        button->setMinimumWidth(144);
        buttons->addWidget(button);
    }
    // The action buttons fill rows 4 to 6 of columns 0 and 1, and the arrow keys fill columns 2
    // and 3.
    grid->addLayout(buttons, 4, 0, 3, 2);

    UpBitBtn = MakeToolButton("UpBitBtn", AOR8200UpAction);
    LeftBitBtn = MakeToolButton("LeftBitBtn", AOR8200LeftAction);
    RightBitBtn = MakeToolButton("RightBitBtn", AOR8200RightAction);
    DownBitBtn = MakeToolButton("DownBitBtn", AOR8200DownAction);
    auto* arrows = new QGridLayout;
    arrows->setSpacing(0);
    arrows->addWidget(UpBitBtn, 0, 1);
    arrows->addWidget(LeftBitBtn, 1, 0);
    arrows->addWidget(RightBitBtn, 1, 2);
    arrows->addWidget(DownBitBtn, 2, 1);
    for (QToolButton* arrow : {UpBitBtn, LeftBitBtn, RightBitBtn, DownBitBtn})
        arrow->setFixedSize(22, 22);
    grid->addLayout(arrows, 4, 2, 3, 2, Qt::AlignCenter);
    // Row 7 takes any spare height, so the rows above keep their sizes.
    grid->setRowStretch(7, 1);
    return panel;
}

// The numbered steps run in order: the driver must exist before the squelch pipeline (which throws
// without it) and before the lost-receiver watch, which connects to the driver's signal.
void TVarnockMainForm::FormCreate()
{
    // 1
    LongCommentPanel->clear();
    // 2
    FormCreateRecordingDirectory();
    // 3: Qt widgets are double buffered already.
    // 4, 5
    FormCreatePlayback();
    // 6
    LoadSeries();
    // 7
    CreateDriver();
    // This must follow CreateDriver, because SquelchPipeline() below is used without a null check.
    FormCreateSquelch();
    WatchReceiverLink();
    // 8
    FormCreateAudio();
    // 9
    if (Driver)
        FindAOR8200(*Driver, nullptr);
    // 10
    SetAudioInput(true);
    // Input opens and output stays off; the stored OutputAudioOn may switch output on through its
    // action below.
    SetAudioOutput(false);
    // 11
    qApp->setProperty("HelpFile", ProgramFile(QStringLiteral(".chm")));
    // 12
    if (FDataModule.GetOptionBoolean(QStringLiteral("SquelchRecordOn")))
        RecordOnAction->trigger();
    if (FDataModule.GetOptionBoolean(QStringLiteral("OutputAudioOn")))
        AudioOnAction->trigger();
    // 13
    int announcementInterval = 0;
    try {
        // When the read fails, the error is logged and the interval stays 0.
        announcementInterval = FDataModule.GetOptionInteger(QStringLiteral("AnnouncementInterval"));
    } catch (const std::exception& error) {
        AddToEventLog(
            QStringLiteral("TVarnockMainForm.FormCreate ") + QString::fromUtf8(error.what()), clRed, true);
    }
    SquelchPipeline()->SetAnnouncementInterval(announcementInterval);
    // 14
    QuonOptionsOn = FDataModule.GetOptionBoolean(QStringLiteral("QuonOptionsOn"));
    SetAudioAutoSwitchOn(FDataModule.GetOptionBoolean(QStringLiteral("AudioAutoSwitchOn")));
    // 15: the application has the start-up window repaint this one.
    {
        TFrequencyLogView* view = FDataModule.FrequencyLogView();
        FrequencyLogDBGrid->setModel(view);
        // The grid uses the view's own selection model, so the current row is shared with the data
        // module.
        FrequencyLogDBGrid->setSelectionModel(view->Cursor());
        // A reopened log (ordering, clearing) gets its columns back at their widths.
        connect(view, &QAbstractItemModel::modelReset, this, &TVarnockMainForm::SizeFrequencyLogColumns);
        // A reset drops the header's sort arrow; ShowLogOrder shows it again from LogOrderColumn.
        connect(view, &QAbstractItemModel::modelReset, this, &TVarnockMainForm::ShowLogOrder);
        // Column widths are set before widening, because WidenToShowTheWholeLog adds them up.
        SizeFrequencyLogColumns();
        WidenToShowTheWholeLog();
        connect(view->Cursor(), &QItemSelectionModel::currentRowChanged, this,
            &TVarnockMainForm::FollowCurrentLogRow);
        // A row shown again after a store keeps its place but may hold new values.
        connect(view, &QAbstractItemModel::dataChanged, this, &TVarnockMainForm::FollowCurrentLogRow);
        // The marker is recomputed on reset, on changed values and on special-colour changes; the
        // viewport update repaints rows drawn in the old colours.
        connect(view, &QAbstractItemModel::modelReset, this, &TVarnockMainForm::FollowCurrentLogRow);
        connect(&FDataModule.SpecialFrequencyColours(), &TSpecialFrequencyColours::Changed, this, [this] {
            FollowCurrentLogRow();
            FrequencyLogDBGrid->viewport()->update();
        });
        FollowCurrentLogRow();
    }
    // The clock starts last, once everything its tick calls has been created.
    ClockTimer->start();
}

void TVarnockMainForm::CreateDriver()
{
    // Port 0 leaves the receiver closed until a search finds it.
    Driver = std::make_unique<TDBAOR8200>(nullptr, &FDataModule);
    Driver->SetCommPortNumber(0);
    // The serial callbacks hand text to ShowSerialWrite and ShowSerialRead, which queue the panel
    // update onto the window's thread.
    Driver->SetOnSerialWrite([this](TAOR8200* sender, QString& text) { ShowSerialWrite(sender, text); });
    Driver->SetOnSerialRead([this](TAOR8200* sender, QString& text) { ShowSerialRead(sender, text); });
    Driver->SetOnAOR8200Squelch([this](TAOR8200* sender, bool squelchOpen, std::uint8_t signalLevel,
                                    std::int32_t frequency, bool isSearch, char bank, std::int32_t channel) {
        HandleAOR8200Squelch(sender, squelchOpen, signalLevel, frequency, isSearch, bank, channel);
    });
    // A transfer switches reports off: an open period ends there, so it counts no time that was not heard.
    connect(
        Driver.get(), &TAOR8200::SquelchReportsSwitchedOff, this, &TVarnockMainForm::EndOpenSquelchPeriod);
    Driver->UseDatabaseCopy = true;
    // Plain-words errors name the device the receiver is on.
    SetReceiverDeviceSource([this] {
        const int port = Driver ? Driver->GetCommPortNumber() : 0;
        return port != 0 ? SerialPortDevice(port) : QString();
    });
    // The server is created here because it needs the driver.
    CreateRigctlServer();
}

// ---------------------------------------------------------------------------------------------------------------
// Showing and closing

void TVarnockMainForm::FormShow()
{
    // The stored placement is applied only on the first show, so a window restored from minimized
    // keeps where the user left it.
    if (FirstShowDone)
        return;
    FirstShowDone = true;
    RestoreFormLocation(this, &FDataModule);
}

void TVarnockMainForm::FormCloseQuery(bool& canClose)
{
    // Closing is never refused; ClosingStarted makes the saving, audio shutdown and power-off
    // question run only once, even if closing is asked for again.
    canClose = true;
    // The suffix is added on each call.
    setWindowTitle(windowTitle() + QStringLiteral(" - Closing"));
    if (!ClosingStarted) {
        ClosingStarted = true;
        ClockTimer->stop();
        FDataModule.SetOptionBoolean(QStringLiteral("SquelchRecordOn"), SquelchRecordOn());
        // What the user chose, also when the sound server is away at this moment.
        FDataModule.SetOptionBoolean(
            QStringLiteral("OutputAudioOn"), AudioController() && AudioController()->OutputAudioWanted());
        FDataModule.SetOptionInteger(
            QStringLiteral("AnnouncementInterval"), SquelchPipeline()->AnnouncementInterval());
        FDataModule.SetOptionBoolean(QStringLiteral("AudioAutoSwitchOn"), AudioAutoSwitchOn());
        StopRecording();
        SetAudioOutput(false);
        SetAudioInput(false);
        FreeAudioBuffers();
        // The power-off question is asked only while a port is open.
        if (Driver && Driver->GetCommPortNumber() != 0) {
            const TModalResult answer = ShowMessageAtControl(QStringLiteral("Power Off AOR8200?"),
                TMsgDlgType::mtConfirmation, MsgDlgBtn::mbYes | MsgDlgBtn::mbNo, this, 0);
            if (answer == mrYes)
                Driver->PowerOff();
        }
    }
    // The placement is stored on every call, outside the one-time block.
    StoreFormLocation(this, &FDataModule);
}

// The series are saved while everything is still alive; the server is freed before the driver it
// was built on.
void TVarnockMainForm::FormClose()
{
    SaveSeries();
    RigctlServer.reset();
    Driver.reset();
    PlayedWaves.clear();
}

void TVarnockMainForm::showEvent(QShowEvent* event)
{
    FormShow();
    QMainWindow::showEvent(event);
}

void TVarnockMainForm::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    // Signalled only after the close has been accepted.
    Q_EMIT FormClosed();
}

// ---------------------------------------------------------------------------------------------------------------
// Application events

void TVarnockMainForm::ApplicationEvents1Exception(const QString& message)
{
    AddToEventLog(QStringLiteral("--->") + message, clRed, true);
}

void TVarnockMainForm::ApplicationEvents1Message(quint32 wParam, quint32 /*lParam*/)
{
    // Only message 1 is handled: it brings the window forward. Every other value is ignored.
    if (wParam != 1)
        return;
    if (isMinimized()) {
        showNormal();
    } else {
        show();
        raise();
        activateWindow();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Clock, status bar

void TVarnockMainForm::ClockTimerTimer()
{
    // Stopping first keeps a slow tick from stacking ticks, and the restart below is skipped once
    // closing has begun.
    ClockTimer->stop();
    try {
        const TDateTime now = Now();
        QuonAnalogueClock1->SetTimeBeingDisplayed(now);
        // The reminder's interval is timed on a clock that does not jump when the clocks change.
        AnnounceHeldFrequency(MonotonicMilliseconds() / MillisecondsPerDay);
    } catch (const std::exception& error) {
        AddToEventLog(
            QStringLiteral("procedure TVarnockMainForm.ClockTimerTimer ") + QString::fromUtf8(error.what()),
            clRed, true);
    }
    if (!ClosingStarted && !QCoreApplication::closingDown())
        ClockTimer->start();
}

void TVarnockMainForm::QuonAnalogueClock1PaintExit(TQuonAnalogueClock* sender)
{
    if (sender != QuonAnalogueClock1 || sender->Canvas() == nullptr)
        return;
    try {
        const TDateTime shown = sender->TimeBeingDisplayed();
        // The fractional part of the day decides: 45123.75 leaves 0.75, which is 18:00, so PM;
        // 0.25 gives AM.
        const QString text = shown - std::floor(shown) >= 0.5 ? QStringLiteral("PM") : QStringLiteral("AM");
        QPainter& canvas = *sender->Canvas();
        // Text takes the font's colour, not the pen the last hand or the disc left behind.
        canvas.setPen(sender->palette().color(QPalette::WindowText));
        const QFontMetrics metrics(canvas.font());
        // The text is centred across the face and raised 1 pixel; y is the top of the line, and
        // the ascent converts it to the baseline.
        const int x = (sender->width() - metrics.horizontalAdvance(text)) / 2;
        const int y = (sender->height() - metrics.height()) / 2 - 1;
        canvas.drawText(x, y + metrics.ascent(), text);
    } catch (...) {
        // Drawing the marker is decoration only.
    }
}

void TVarnockMainForm::ShowStatusPanel(QLabel* panel, const QString& text)
{
    panel->setText(text);
    // An immediate repaint shows the text even while the event loop is busy.
    TxRxStatusBar->repaint();
}

namespace {
// The panel shows one line: line ends and other control characters become blanks.
QString StatusPanelText(const QString& text)
{
    // For example, "FR\r\n" becomes "12:00:01  FR  ".
    QString line = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + text;
    for (QChar& c : line) {
        if (c.unicode() < 32)
            c = u' ';
    }
    return line;
}
} // namespace

void TVarnockMainForm::ShowSerialWrite(TAOR8200* /*sender*/, QString& text)
{
    // The line and its time are built on the calling thread; the label is set later on the
    // window's thread.
    QMetaObject::invokeMethod(
        this, [this, line = StatusPanelText(text)] { ShowStatusPanel(TxPanel, line); }, Qt::QueuedConnection);
}

void TVarnockMainForm::ShowSerialRead(TAOR8200* /*sender*/, QString& text)
{
    QMetaObject::invokeMethod(
        this, [this, line = StatusPanelText(text)] { ShowStatusPanel(RxPanel, line); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------------------------
// The frequency log grid

void TVarnockMainForm::FrequencyLogDBGridDrawColumnCell(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    try {
        const TFrequencyLogColumn column = FrequencyLogDrawnColumn(index);
        const QVariant value = index.data(Qt::DisplayRole);
        // Null or empty cells keep only what the delegate drew: the background and selection.
        if (column == TFrequencyLogColumn::Other || value.isNull() || value.toString().isEmpty())
            return;

        const bool selected = option.state & QStyle::State_Selected;
        QColor fontColour = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        QString text;
        if (column == TFrequencyLogColumn::SquelchDuration) {
            text = FormatDurationText(value.toDouble());
        } else {
            // A special frequency's colour is used even on a selected row, in place of the
            // highlight text colour.
            const auto frequency = std::int32_t(value.toLongLong());
            text = FormatFrequency(frequency, 0);
            if (const auto colour = SpecialColourOf(frequency))
                fontColour = QColor(RedOf(*colour), GreenOf(*colour), BlueOf(*colour));
        }
        painter->save();
        painter->setFont(option.font);
        painter->setPen(fontColour);
        const QRect rect = option.rect;
        const QFontMetrics metrics(option.font);
        // Text starts 2 pixels in and is centred vertically; the ascent turns the line's top into
        // its baseline.
        painter->drawText(
            rect.left() + 2, rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent(), text);
        painter->restore();
    } catch (const std::exception& error) {
        // Errors are logged rather than allowed out of the paint call.
        AddToEventLog(QStringLiteral("TVarnockMainForm.FrequencyLogDBGridDrawColumnCell ")
                + QString::fromUtf8(error.what()),
            clRed, true);
    }
}

std::optional<TColor> TVarnockMainForm::SpecialColourOf(std::int32_t frequency) const
{
    return FDataModule.SpecialFrequencyColours().ColourOf(frequency);
}

// The audio chart marks the log's current row in the colour the grid draws it selected.
void TVarnockMainForm::FollowCurrentLogRow()
{
    const QModelIndex current = FrequencyLogDBGrid->selectionModel()
        ? FrequencyLogDBGrid->selectionModel()->currentIndex()
        : QModelIndex();
    // With no current row the index has no model, the cast gives null, and the marker is cleared
    // below.
    const auto* view = qobject_cast<const TFrequencyLogView*>(current.model());
    int column = -1;
    // The Frequency column is found by field name, so reordered columns still work.
    for (int c = 0; view && c < view->columnCount() && column < 0; ++c) {
        if (view->FieldName(c) == QLatin1String("Frequency"))
            column = c;
    }
    const QVariant value = column >= 0 ? view->index(current.row(), column).data(Qt::EditRole) : QVariant();
    if (value.isNull()) {
        SelectedMarker = {};
        return;
    }
    const auto frequency = std::int32_t(value.toLongLong());
    const QColor highlighted = FrequencyLogDBGrid->palette().color(QPalette::HighlightedText);
    // Without a special colour, the grid's highlighted-text colour is used, matching how the row
    // looks when selected.
    const TColor colour = SpecialColourOf(frequency).value_or(
        RGBColour(highlighted.red(), highlighted.green(), highlighted.blue()));
    SelectedMarker = {frequency, colour, colour};
}

void TVarnockMainForm::SizeFrequencyLogColumns()
{
    const auto* view = qobject_cast<const TFrequencyLogView*>(FrequencyLogDBGrid->model());
    if (!view)
        return;
    // Wide enough for the column's widest text as it is drawn, and for its title.
    static const std::map<QString, QString> samples {{"Frequency", " 1296.000000 MHz"},
        {"LastSquelchDateTime", "2024-12-31 23:59:59"}, {"SquelchCount", "99999"},
        {"SquelchDuration", "00:00:00.000"}, {"MemoryId", "Sch"}, {"ShortComment", "MMMMMMMMMMMM"}};
    const QFontMetrics metrics(FrequencyLogDBGrid->font());
    const QFontMetrics titleMetrics(FrequencyLogDBGrid->horizontalHeader()->font());
    for (int column = 0; column < view->columnCount(); ++column) {
        // Columns without a sample, such as the long comment, keep their width; the last column
        // stretches anyway.
        const auto sample = samples.find(view->FieldName(column));
        if (sample == samples.end())
            continue;
        const QString title = view->headerData(column, Qt::Horizontal).toString();
        // The wider of sample and title, plus 12 pixels of margin; "Sch" is narrower than most
        // titles, so such a column takes its title's width.
        FrequencyLogDBGrid->setColumnWidth(column,
            std::max(metrics.horizontalAdvance(sample->second), titleMetrics.horizontalAdvance(title)) + 12);
    }
}

// The designed width leaves LongComment out of sight at today's fonts: the window opens wide enough for every
// column and some of the comment, within the screen. A stored placement still wins when the window is shown.
void TVarnockMainForm::WidenToShowTheWholeLog()
{
    const QHeaderView* titles = FrequencyLogDBGrid->horizontalHeader();
    // Needed width is the row indicator, both frames, a scroll bar and 8 pixels of slack, plus
    // every column but the last, plus 32 'M' characters of comment.
    int needed = FrequencyLogDBGrid->verticalHeader()->sizeHint().width()
        + 2 * FrequencyLogDBGrid->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    for (int column = 0; column + 1 < titles->count(); ++column)
        needed += FrequencyLogDBGrid->columnWidth(column);
    needed += QFontMetrics(FrequencyLogDBGrid->font()).horizontalAdvance(QString(32, u'M'));
    const QScreen* screen = this->screen();
    // With no screen known, the width is not capped; the window only ever widens here.
    const int room = screen ? screen->availableGeometry().width() : needed;
    if (needed > width())
        resize(std::min(needed, room), height());
}

void TVarnockMainForm::FrequencyLogDBGridMouseMove(QWidget* over)
{
    const bool overTitles = over == FrequencyLogDBGrid->horizontalHeader();
    FrequencyLogDBGrid->setCursor(overTitles ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool TVarnockMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Enter is handled too, so the cursor is right as soon as the mouse arrives, before it moves.
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        if (watched == FrequencyLogDBGrid->viewport() || watched == FrequencyLogDBGrid->horizontalHeader())
            FrequencyLogDBGridMouseMove(static_cast<QWidget*>(watched));
        else if (watched == FrequencyLogDBGrid->horizontalHeader()->viewport())
            FrequencyLogDBGridMouseMove(FrequencyLogDBGrid->horizontalHeader());
    }
    // The event is never consumed; the grid still gets every event.
    return QMainWindow::eventFilter(watched, event);
}

void TVarnockMainForm::FrequencyLogDBGridTitleClick(int column)
{
    const QString fieldName = FDataModule.FrequencyLogView()->FieldName(column);
    // A column with no field name is not ordered.
    if (fieldName.isEmpty())
        return;
    // A second click on the same title turns the order round.
    LogOrderDescending = column == LogOrderColumn && !LogOrderDescending;
    LogOrderColumn = column;
    FDataModule.OrderFrequencyLogBy(fieldName, LogOrderDescending);
    ShowLogOrder();
}

void TVarnockMainForm::ShowLogOrder()
{
    QHeaderView* titles = FrequencyLogDBGrid->horizontalHeader();
    // A negative LogOrderColumn hides the arrow.
    titles->setSortIndicatorShown(LogOrderColumn >= 0);
    titles->setSortIndicator(LogOrderColumn, LogOrderDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// ---------------------------------------------------------------------------------------------------------------
// Actions

namespace {
// The hourglass for the scope of an operation, put away also when it raises.
class THourglass {
public:
    // The override cursor is pushed on construction and popped on destruction, so exceptions
    // cannot leave the hourglass showing; copying is disabled so it pops only once.
    THourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~THourglass() { QApplication::restoreOverrideCursor(); }
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;
};
} // namespace

void TVarnockMainForm::ClearFrequencyLogActionExecute()
{
    // Weeks of counts go in one click and cannot be brought back: a misclick must not do it.
    if (ShowMessageAtControl(QStringLiteral("Clear the whole frequency log and the activity charts?\n"
                                            "The counts and durations cannot be brought back."),
            TMsgDlgType::mtConfirmation, MsgDlgBtn::mbOK | MsgDlgBtn::mbCancel, this, 0)
        != mrOk)
        return;
    const THourglass hourglass;
    // The hourglass is held only while the log and charts are cleared, after the question.
    FDataModule.ClearFrequencyLog();
    ClearCharts();
}

void TVarnockMainForm::AOR8200LeftActionExecute()
{
    Driver->SendCursorKey(char(29));
}

void TVarnockMainForm::AOR8200RightActionExecute()
{
    Driver->SendCursorKey(char(28));
}

void TVarnockMainForm::AOR8200UpActionExecute()
{
    Driver->SendCursorKey(char(30));
}

void TVarnockMainForm::AOR8200DownActionExecute()
{
    Driver->SendCursorKey(char(31));
}

bool TVarnockMainForm::Connected(void (TVarnockMainForm::*signal)()) const
{
    // True when anything is connected to the signal, meaning a bank editor is there to choose the
    // bank.
    return isSignalConnected(QMetaMethod::fromSignal(signal));
}

void TVarnockMainForm::AOR8200ScanActionExecute()
{
    // Recording stops before the receiver changes activity, and the hold is released afterwards,
    // as in ResumeReportedActivity.
    StopRecording();
    // Without the editor no bank is chosen: the receiver scans its linked banks.
    if (Connected(&TVarnockMainForm::ScanStartRequested))
        Q_EMIT ScanStartRequested();
    else
        Driver->StartMemoryScan(0);
    ReleaseHold();
}

void TVarnockMainForm::AOR8200SearchActionExecute()
{
    StopRecording();
    if (Connected(&TVarnockMainForm::SearchStartRequested))
        Q_EMIT SearchStartRequested();
    else
        Driver->StartSearch(0);
    ReleaseHold();
}

void TVarnockMainForm::FindAOR8200ActionExecute()
{
    // A search by hand may find a receiver that was lost; ReceiverFound then stops the quiet
    // search and clears the red status.
    FindAOR8200(*Driver, this);
    if (ReceiverMissing && Driver->GetCommPortNumber() != 0)
        ReceiverFound();
}

void TVarnockMainForm::ShowHelpActionExecute()
{
    ShowHelpContents(this);
}

void TVarnockMainForm::ContextHelpActionExecute()
{
    ShowHelpFor(
        QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow(), this);
}

void TVarnockMainForm::SettingsActionExecute()
{
    TSettingsForm settings(FDataModule, SystemSerialDevices(), ProgramVoiceNames(), this);
    // Find applies the device list being edited, searches with the dialog as parent, and returns
    // the device found or an empty text.
    settings.OnFind = [this, &settings](const QStringList& devices) {
        SetSerialPortTable(devices);
        FindAOR8200(*Driver, &settings);
        const int port = Driver->GetCommPortNumber();
        return port != 0 ? SerialPortDevice(port) : QString();
    };
    settings.exec();
    // The port table follows the stored option, whatever Find tried.
    SetSerialPortTable(
        FDataModule.GetOptionString(SettingsOption::SerialPortDevices).split(u';', Qt::SkipEmptyParts));
}

void TVarnockMainForm::ExitActionExecute()
{
    close();
}

QString TVarnockMainForm::AboutText()
{
    // N/A is shown when the executable's version cannot be read.
    QString version = GetFileVersionText(ExecutablePath());
    if (version.isEmpty())
        version = QStringLiteral("N/A");
    QStringList lines {QStringLiteral("Version ") + version,
        QStringLiteral("Database Version ") + FDataModule.DatabaseVersion()};
    // Port and firmware are listed only while a port is open. A failure is logged, and the lines
    // gathered so far are still shown.
    try {
        if (Driver && Driver->GetCommPortNumber() != 0) {
            // The device path is what a user can check; the port number only indexes the port table.
            const int port = Driver->GetCommPortNumber();
            lines << QStringLiteral("Serial device %1 (port %2)").arg(SerialPortDevice(port)).arg(port);
            lines << QStringLiteral("AOR8200 Firmware Version ")
                    + QString::number(Driver->GetFirmwareVersion());
        }
    } catch (const std::exception& error) {
        AddToEventLog(
            QStringLiteral("TVarnockMainForm.About1Click ") + QString::fromUtf8(error.what()), clRed, true);
    }
    // Lines are joined with CR, and About1Click turns them into LF before the dialog shows them.
    return lines.join(QChar(13));
}

void TVarnockMainForm::About1Click()
{
    QString text = AboutText();
    text.replace(QChar(13), QChar(10));
    ShowMessageAtControl(text, TMsgDlgType::mtInformation, MsgDlgBtn::mbOK, this, 0);
}
