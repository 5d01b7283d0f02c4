/*
 * The search bank editor window: a list of the search banks, an 18-row grid of pass frequencies,
 * the fields of the selected bank's search data, and the shared group panel, with every receiver
 * access wrapped in the receiver bracket. Choosing a bank reads its search record and pass
 * frequencies from the database copy. Setting data writes to the receiver with the copy off and
 * then reloads from the copy. Pass frequency edits go to the driver, and the grid is read again
 * afterwards. The first show restores the window's place and loads once, while retrieval empties
 * the copy through Memories and reloads everything.
 */
#include "tables/SearchBankMemoriesFormUnit.h"

#include "app/FormLocationUnit.h"
#include "data/DataModuleUnit.h"
#include "receiver/DBAOR8200Unit.h"
#include "support/EventLogUnit.h"
#include "support/FrequencyTextUnit.h"
#include "support/MiscellaneousRoutinesUnit.h"
#include "support/QuonMessageDlgUnit.h"
#include "support/RadioGroupUnit.h"
#include "support/ScrollableWindowUnit.h"
#include "tables/BankGroupPanelUnit.h"
#include "tables/ReceiverBracketUnit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

TSearchBankMemoriesForm* SearchBankMemoriesForm = nullptr;

namespace {

const QString ClassName = QStringLiteral("TSearchBankMemoriesForm");
// The grid holds three pairs of columns, each an index column followed by a frequency column; row
// 0 is the header, so rows 1 to 17 hold the pass entries.
constexpr int GridColumns = 6;
constexpr int GridRows = 18;
constexpr int PassPairs = GridColumns / 2;
constexpr int PassLimit = TSearchBankMemories::PassLimit;

void LogError(const QString& text)
{
    AddToEventLog(text, clRed, true);
}

QString MessageOf(const std::exception& e)
{
    return QString::fromStdString(e.what());
}

} // namespace

// Memories shares this window's driver and data module, so its reads and writes follow the same
// copy switch that the bracket sets.
TSearchBankMemoriesForm::TSearchBankMemoriesForm(TDBAOR8200& driver, TDataModule1& data, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , Driver(driver)
    , Data(data)
    , Memories(driver, data)
{
    // Every status and position step that Memories reports goes to ProgressReport, which reaches
    // the progress window.
    Memories.SetProgress(&ProgressReport);
    setObjectName(QStringLiteral("SearchBankMemoriesForm"));
    setWindowTitle(QStringLiteral("Search"));
    resize(552, 593);
    CreateControls();
    FormCreate();
    // The status label is built after CreateControls because only then does layout() exist; it is
    // appended below the group panel and stays hidden until a failure is shown.
    StatusLabel = new QLabel;
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setWordWrap(true);
    StatusLabel->hide();
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->addWidget(StatusLabel);
    MakeWindowScrollable(this); // fits small screens
}

void TSearchBankMemoriesForm::ShowFailureStatus(const QString& plainWords)
{
    // A later failure replaces the earlier words, and the label stays visible from then on.
    StatusLabel->setText(plainWords);
    StatusLabel->show();
}

TSearchBankMemoriesForm::~TSearchBankMemoriesForm()
{
    FormDestroy();
}

void TSearchBankMemoriesForm::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    // The lambda returns the widget so that naming can wrap each construction in one expression.
    const auto named = [](QWidget* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };

    SearchBanksRadioGroup = new TRadioGroup(QStringLiteral("Search Banks"), this);
    named(SearchBanksRadioGroup, "SearchBanksRadioGroup");
    SearchBanksRadioGroup->setColumns(5);
    layout->addWidget(SearchBanksRadioGroup);

    PassFrequencyStringGrid = new QTableWidget(GridRows, GridColumns, this);
    named(PassFrequencyStringGrid, "PassFrequencyStringGrid");
    PassFrequencyStringGrid->horizontalHeader()->hide();
    PassFrequencyStringGrid->verticalHeader()->hide();
    PassFrequencyStringGrid->verticalHeader()->setDefaultSectionSize(18);
    // The height is 18 rows × 18 pixels + 4, which is 328, so every row shows without the grid
    // scrolling.
    PassFrequencyStringGrid->setMinimumHeight(GridRows * 18 + 4); // every row shows; the window scrolls
    // A contiguous selection gives one rectangular range, which is the only one
    // DeleteSelectionBitBtnClick reads.
    PassFrequencyStringGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    PassFrequencyStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[GridColumns] = {48, 128, 43, 128, 39, 128};
    for (int column = 0; column < GridColumns; ++column)
        PassFrequencyStringGrid->setColumnWidth(column, widths[column]);
    layout->addWidget(PassFrequencyStringGrid, 1);

    auto* data = new QGridLayout;
    // The caption goes in row 0 and the edit in row 1 of the given grid column; the mode combo in
    // column 4 has no caption.
    const auto labeledEdit = [&](const char* name, const QString& caption, int column) {
        auto* edit = new QLineEdit(this);
        named(edit, name);
        data->addWidget(new QLabel(caption, this), 0, column);
        data->addWidget(edit, 1, column);
        return edit;
    };
    SearchBankTextLabeledEdit
        = labeledEdit("SearchBankTextLabeledEdit", QStringLiteral("Search Bank Text"), 0);
    SearchLowerFrequencyLabeledEdit
        = labeledEdit("SearchLowerFrequencyLabeledEdit", QStringLiteral("Lower Frequency"), 1);
    SearchUpperFrequencyLabeledEdit
        = labeledEdit("SearchUpperFrequencyLabeledEdit", QStringLiteral("Upper Frequency"), 2);
    SearchStepSizeLabeledEdit = labeledEdit("SearchStepSizeLabeledEdit", QStringLiteral("Step Size"), 3);
    SearchRxModeComboBox = new QComboBox(this);
    named(SearchRxModeComboBox, "SearchRxModeComboBox");
    data->addWidget(SearchRxModeComboBox, 1, 4);
    SearchAutoModeIsOnCheckBox = new QCheckBox(QStringLiteral("AutoMode"), this);
    named(SearchAutoModeIsOnCheckBox, "SearchAutoModeIsOnCheckBox");
    SearchAttenuatorIsOnCheckBox = new QCheckBox(QStringLiteral("Attenuator"), this);
    named(SearchAttenuatorIsOnCheckBox, "SearchAttenuatorIsOnCheckBox");
    SearchIsEmpyCheckBox = new QCheckBox(QStringLiteral("Is Empty"), this);
    named(SearchIsEmpyCheckBox, "SearchIsEmpyCheckBox");
    data->addWidget(SearchAutoModeIsOnCheckBox, 2, 0);
    data->addWidget(SearchAttenuatorIsOnCheckBox, 2, 1);
    data->addWidget(SearchIsEmpyCheckBox, 2, 2);
    const auto button = [&](const char* name, const QString& caption) {
        auto* pushButton = new QPushButton(caption, this);
        named(pushButton, name);
        return pushButton;
    };
    SetSearchBankDataBitBtn = button("SetSearchBankDataBitBtn", QStringLiteral("&Set Search Bank Data"));
    SearchWritePassBitBtn = button("SearchWritePassBitBtn", QStringLiteral("Add &Pass"));
    DeleteSelectionBitBtn = button("DeleteSelectionBitBtn", QStringLiteral("Se&lection"));
    DeleteAllPassFrequenciesBitBtn = button("DeleteAllPassFrequenciesBitBtn", QStringLiteral("Delete &All"));
    data->addWidget(SetSearchBankDataBitBtn, 3, 0);
    data->addWidget(SearchWritePassBitBtn, 3, 1);
    data->addWidget(DeleteSelectionBitBtn, 3, 2);
    data->addWidget(DeleteAllPassFrequenciesBitBtn, 3, 3);
    layout->addLayout(data);

    // The group controls belong to the panel; these members only alias them under the window's own
    // names.
    GroupPanel = new TBankGroupPanel(Driver, TBankKind::Search, this);
    SearchGroupIndexRadioGroup = GroupPanel->IndexRadioGroup;
    SearchPauseSpinEdit = GroupPanel->PauseSpinEdit;
    SearchDelaySpinEdit = GroupPanel->DelaySpinEdit;
    SearchBankGroupGroupBox = GroupPanel->LinkGroupBox;
    SearchAudioScrollBar = GroupPanel->AudioScrollBar;
    SearchLevelScrollBar = GroupPanel->LevelScrollBar;
    SearchAudioSquelchLabel = GroupPanel->AudioSquelchLabel;
    SearchLevelSquelchLabel = GroupPanel->LevelSquelchLabel;
    layout->addWidget(GroupPanel);

    using F = TSearchBankMemoriesForm;
    connect(SearchBanksRadioGroup, &TRadioGroup::clicked, this, &F::SearchBanksRadioGroupClick);
    connect(SetSearchBankDataBitBtn, &QPushButton::clicked, this, &F::SetSearchBankDataBitBtnClick);
    connect(SearchWritePassBitBtn, &QPushButton::clicked, this, &F::SearchWritePassBitBtnClick);
    connect(DeleteSelectionBitBtn, &QPushButton::clicked, this, &F::DeleteSelectionBitBtnClick);
    connect(
        DeleteAllPassFrequenciesBitBtn, &QPushButton::clicked, this, &F::DeleteAllPassFrequenciesBitBtnClick);
}

// ---- Creation and showing ----

void TSearchBankMemoriesForm::FormCreate()
{
    QStringList modes;
    // The combo's index is used as the receive mode number in both directions (ShowSearchBankData
    // and SetSearchBankDataBitBtnClick), so the list must come in mode order.
    FillReceiveModeList(&modes);
    SearchRxModeComboBox->addItems(modes);
}

void TSearchBankMemoriesForm::FormShow()
{
    // Only the first show loads; later shows keep whatever the window already displays.
    if (LoadedOnce)
        return;
    RestoreFormLocation(this, &Data);
    // The progress shows over ProgressOwner when one is set, otherwise over this window.
    LoadSearchBanks(true, ProgressOwner ? ProgressOwner : this);
    SearchGroupIndexRadioGroup->setItemIndex(GroupPanel->Groups.CurrentIndex());
    LoadedOnce = true;
}

void TSearchBankMemoriesForm::FormDestroy()
{
    // The window's place is stored when it is destroyed, so RestoreFormLocation finds it at the
    // next start.
    StoreFormLocation(this, &Data);
}

void TSearchBankMemoriesForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TSearchBankMemoriesForm::closeEvent(QCloseEvent* event)
{
    // Closing only hides the window: it lives until the program ends.
    event->accept();
}

char TSearchBankMemoriesForm::SelectedBank() const
{
    // itemIndex is -1 when nothing is selected.
    const int index = SearchBanksRadioGroup->itemIndex();
    if (index < 0)
        return 0;
    const QString caption = SearchBanksRadioGroup->button(index)->text();
    // Captions are built in LoadSearchBanks as the letter, two spaces and the text, so the first
    // character is the bank letter.
    return caption.isEmpty() ? 0 : caption.at(0).toLatin1();
}

int TSearchBankMemoriesForm::PassRow(int index)
{
    // The grid row for pass index k is k / 3 + 1; for k = 7 it is row 3.
    return index / PassPairs + 1;
}

int TSearchBankMemoriesForm::PassColumn(int index)
{
    // The index column for pass index k is (k % 3) × 2, with the frequency to its right; for k = 7
    // that is column 2, with the frequency in column 3.
    return (index % PassPairs) * 2;
}

void TSearchBankMemoriesForm::SetCell(int row, int column, const QString& text)
{
    // A QTableWidget cell has no item until one is set, so one is made on the first write.
    QTableWidgetItem* item = PassFrequencyStringGrid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        PassFrequencyStringGrid->setItem(row, column, item);
    }
    item->setText(text);
}

QString TSearchBankMemoriesForm::Cell(int row, int column) const
{
    const QTableWidgetItem* item = PassFrequencyStringGrid->item(row, column);
    // A cell that was never written reads as an empty string.
    return item ? item->text() : QString();
}

void TSearchBankMemoriesForm::StartSearch()
{
    // A 0 from SelectedBank is passed on as it is.
    Driver.StartSearch(SelectedBank());
}

// ---- Loading ----

void TSearchBankMemoriesForm::LoadSearchBanks(bool useDatabaseCopy, QWidget* owner)
{
    TDBAOR8200& driver = Driver;
    TReceiverBracket bracket;
    bracket.UseDatabaseCopy = useDatabaseCopy;
    bracket.ProgressOver = owner;
    RunInReceiverBracket(driver, bracket, [&] {
        RunThenAlways(
            [&] {
                // The selection is remembered before the list is emptied and put back afterwards,
                // if that index still exists.
                const int remembered = SearchBanksRadioGroup->itemIndex();
                SearchBanksRadioGroup->setItems({});
                QStringList items;
                for (const char letter : std::string_view(SearchBankLetters)) {
                    QString text;
                    try {
                        text = driver.GetSearchBankText(letter);
                    } catch (const std::exception& e) {
                        // A text that cannot be read does not stop the list: the item shows
                        // "Error!" and the failure is logged.
                        text = QStringLiteral("Error!");
                        LogError(ClassName + QStringLiteral(".LoadSearchBanks ") + MessageOf(e));
                    }
                    items.append(QLatin1Char(letter) + QStringLiteral("  ") + text);
                    // The items are set again after each letter so that the list grows on screen
                    // while the receiver is read.
                    SearchBanksRadioGroup->setItems(items);
                    ShowProgressStatus(QStringLiteral("Search Bank ") + items.constLast());
                    repaint();
                }
                if (remembered < SearchBanksRadioGroup->count())
                    SearchBanksRadioGroup->setItemIndex(remembered);
                // The receiver's current group is loaded into the panel, and its radio is set
                // silently so that no click handler loads it a second time.
                const int groupIndex = driver.GetSearchGroupIndex();
                LoadSearchGroup(groupIndex, useDatabaseCopy, owner);
                SetRadioGroupSilently(SearchGroupIndexRadioGroup, groupIndex);
            },
            [](bool) { HideProgressWindow(); });
    });
}

void TSearchBankMemoriesForm::LoadSearchGroup(int index, bool useDatabaseCopy, QWidget* owner)
{
    GroupPanel->LoadGroup(index, useDatabaseCopy, owner);
}

void TSearchBankMemoriesForm::ShowSearchBankData(char bank, bool useDatabaseCopy, QWidget* owner)
{
    TDBAOR8200& driver = Driver;
    TReceiverBracket bracket;
    bracket.UseDatabaseCopy = useDatabaseCopy;
    RunInReceiverBracket(driver, bracket, [&] {
        // This bracket has no ProgressOver; the owner only reaches the pass frequency load below.
        SearchBankRecord data = driver.ReadSearchBankRecord(bank);
        SetCheckBoxSilently(SearchIsEmpyCheckBox, data.IsEmpty);
        if (data.IsEmpty) {
            SearchBankTextLabeledEdit->clear();
            SearchLowerFrequencyLabeledEdit->clear();
            SearchUpperFrequencyLabeledEdit->clear();
            SearchStepSizeLabeledEdit->clear();
            // An index of -1 leaves the mode combo showing no mode.
            SearchRxModeComboBox->setCurrentIndex(-1);
            SetCheckBoxSilently(SearchAutoModeIsOnCheckBox, false);
            SetCheckBoxSilently(SearchAttenuatorIsOnCheckBox, false);
        } else {
            SearchBankTextLabeledEdit->setText(data.Text.ToString());
            SearchLowerFrequencyLabeledEdit->setText(FormatFrequency(data.LowerFrequency, 0));
            SearchUpperFrequencyLabeledEdit->setText(FormatFrequency(data.UpperFrequency, 0));
            // The step is held in Hz and shown in kHz with four decimals: 12500 becomes "  12.5000
            // kHz", padded to nine characters.
            SearchStepSizeLabeledEdit->setText(QString::asprintf("%9.4f kHz", data.StepSize / 1000.0));
            SearchRxModeComboBox->setCurrentIndex(int(data.ReceiveMode));
            SetCheckBoxSilently(SearchAutoModeIsOnCheckBox, data.AutoMode);
            SetCheckBoxSilently(SearchAttenuatorIsOnCheckBox, data.Attenuator != 0);
        }
        LoadPassFrequencies(bank, useDatabaseCopy, owner);
    });
}

void TSearchBankMemoriesForm::LoadPassFrequencies(char bank, bool useDatabaseCopy, QWidget* owner)
{
    TReceiverBracket bracket;
    bracket.UseDatabaseCopy = useDatabaseCopy;
    bracket.ProgressOver = owner;
    bracket.Status = QStringLiteral("Retrieving PassFrequencies");
    RunInReceiverBracket(Driver, bracket, [&] {
        RunThenAlways(
            [&] {
                for (int pair = 0; pair < PassPairs; ++pair) {
                    SetCell(0, pair * 2, QStringLiteral("Pass"));
                    SetCell(0, pair * 2 + 1, QStringLiteral("Frequency"));
                }
                // The loop below reads entries 0 to PassLimit - 1 of this vector.
                const std::vector<std::int32_t> frequencies
                    = Memories.ReadPassFrequencies(bank, useDatabaseCopy);
                for (int k = 0; k < PassLimit; ++k) {
                    const std::int32_t frequency = frequencies[std::size_t(k)];
                    SetCell(PassRow(k), PassColumn(k), QString::number(k));
                    SetCell(PassRow(k), PassColumn(k) + 1,
                        frequency > 0 ? FormatFrequency(frequency, 0) : QString());
                }
            },
            [](bool) { HideProgressWindow(); });
    });
}

// ---- Handlers ----

void TSearchBankMemoriesForm::SearchBanksRadioGroupClick()
{
    if (const char bank = SelectedBank())
        ShowSearchBankData(bank, true, this);
}

void TSearchBankMemoriesForm::SetSearchBankDataBitBtnClick()
{
    TDBAOR8200& driver = Driver;
    // The limits are checked before anything goes to the receiver.
    if (SelectedBank()) {
        // The parsed values are thrown away; the parse is only there to raise its error early, and
        // the values are parsed again inside the bracket. With no bank selected this step is
        // skipped, and the message below reports the missing bank instead.
        ParseReceiverFrequency(SearchUpperFrequencyLabeledEdit->text());
        ParseReceiverFrequency(SearchLowerFrequencyLabeledEdit->text());
    }
    TReceiverBracket bracket;
    // With the copy off, the new data goes to the receiver itself.
    bracket.UseDatabaseCopy = false;
    RunInReceiverBracket(driver, bracket, [&] {
        const char bank = SelectedBank();
        if (!bank) {
            ShowMessageAtControl(
                QStringLiteral("No search bank selected"), TMsgDlgType::mtError, MsgDlgBtn::mbOK, this, 0);
            return;
        }
        const qint32 upper = ParseReceiverFrequency(SearchUpperFrequencyLabeledEdit->text());
        const qint32 step = ParseKHzText(SearchStepSizeLabeledEdit->text());
        const bool autoMode = SearchAutoModeIsOnCheckBox->isChecked();
        // With no mode chosen (index -1), mode 0 is sent.
        const int mode = qMax(0, SearchRxModeComboBox->currentIndex());
        const bool attenuator = SearchAttenuatorIsOnCheckBox->isChecked();
        const QString text = SearchBankTextLabeledEdit->text();
        const qint32 lower = ParseReceiverFrequency(SearchLowerFrequencyLabeledEdit->text());
        driver.SetSearchData(bank, lower, upper, step, autoMode, AOR8200RxModeType(mode),
            std::uint8_t(attenuator ? 1 : 0), text.left(12));
        // The list is reloaded because the bank text may have changed; the bank's fields are then
        // shown again from the copy.
        LoadSearchBanks(true, this);
        ShowSearchBankData(bank, true, this);
    });
}

void TSearchBankMemoriesForm::SearchWritePassBitBtnClick()
{
    Driver.AddPassFrequency();
    // StopRecording is optional and runs after the pass frequency has been added.
    if (StopRecording)
        StopRecording();
    if (const char bank = SelectedBank())
        LoadPassFrequencies(bank, true, this);
}

void TSearchBankMemoriesForm::DeleteAllPassFrequenciesBitBtnClick()
{
    const char bank = SelectedBank();
    if (!bank)
        return;
    // After the delete, the grid is read again from the copy.
    Driver.DeleteAllPassFrequencies(bank);
    LoadPassFrequencies(bank, true, this);
}

void TSearchBankMemoriesForm::DeleteSelectionBitBtnClick()
{
    const char bank = SelectedBank();
    if (!bank)
        return;
    TDBAOR8200& driver = Driver;
    const QList<QTableWidgetSelectionRange> ranges = PassFrequencyStringGrid->selectedRanges();
    // Bottom row first and right to left: the highest indexes go first, so the lower ones keep their place.
    try {
        if (!ranges.isEmpty()) {
            const QTableWidgetSelectionRange& range = ranges.constFirst();
            // For rows 2 to 3 selected across all columns, the deletes run on indexes 8, 7, 6,
            // then 5, 4, 3.
            for (int row = range.bottomRow(); row >= range.topRow(); --row) {
                for (int column = range.rightColumn(); column >= range.leftColumn(); --column) {
                    // Only frequency columns (odd) that hold text name an entry; its index is read
                    // from the pass column to its left.
                    if (column % 2 == 0 || Cell(row, column).isEmpty())
                        continue;
                    const int index = StrToInt(Cell(row, column - 1));
                    try {
                        driver.DeletePassFrequencyIndex(bank, index);
                    } catch (const std::exception& e) {
                        // A refused delete is logged and the walk goes on to the next cell.
                        LogError(ClassName + QStringLiteral(".DeleteSelectionBitBtnClick ") + MessageOf(e));
                    }
                    PauseMs(100);
                }
            }
        }
    } catch (const std::exception&) {
        // A cell that holds no index (the header row) ends the walk.
    }
    // Unlike the other handlers, this reload asks the receiver with the copy off.
    LoadPassFrequencies(bank, false, this);
}

// ---- Retrieval ----

void TSearchBankMemoriesForm::RetrieveSearchBanksFromRadio(QWidget* owner)
{
    // A port number of 0 stops retrieval here with a message, before the bracket starts.
    if (Driver.GetCommPortNumber() == 0) {
        ShowMessageAtControl(QStringLiteral("No comm port"), TMsgDlgType::mtError, MsgDlgBtn::mbOK, owner, 0);
        return;
    }
    TReceiverBracket bracket;
    bracket.ProgressOver = owner;
    RunInReceiverBracket(Driver, bracket, [&] {
        // The window then shows the copy as it is, with the bank chosen before still chosen (and its pass
        // frequencies); also after a failure, whose error is the one that goes on.
        RunThenAlways([&] { Memories.RetrieveAll(); },
            [&](bool failed) {
                // A failure of the reload propagates only when the retrieval itself succeeded.
                try {
                    LoadSearchBanks(true, owner);
                } catch (...) {
                    if (!failed)
                        throw;
                }
            });
    });
}
