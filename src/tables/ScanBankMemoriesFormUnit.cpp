/*
 * A window for the receiver's scan banks: a list of the banks with their texts, the chosen bank's
 * memory channels, one memory's data for editing, and the bank's group settings through a
 * TBankGroupPanel. Loading runs LoadScanBanks, which also loads the group and then the remembered
 * bank's memories; LoadScanBankMemories then fills each channel through RefreshScanMemoryData,
 * which sets the channel's caption and colour. Each series of receiver commands runs inside
 * RunInReceiverBracket, and RunThenAlways makes the reloads and restores happen even when a
 * command fails. Clicking a memory reads it with the database copy off and shows a recall notice
 * whose resume button restarts what ActivityLink last reported. Closing only hides the window, and
 * its first showing does the loading.
 */
#include "tables/ScanBankMemoriesFormUnit.h"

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

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <exception>
#include <vector>

TScanBankMemoriesForm* ScanBankMemoriesForm = nullptr;

namespace {

// Prefixed to the method names in the event log entries written by this file.
const QString ClassName = QStringLiteral("TScanBankMemoriesForm");

void LogError(const QString& text)
{
    AddToEventLog(text, clRed, true);
}

QString MessageOf(const std::exception& e)
{
    return QString::fromStdString(e.what());
}

// The step is divided by 1000 and shown with four decimals in a field nine characters wide; for
// example 12500 becomes "  12.5000 kHz".
QString StepText(std::int32_t step)
{
    return QString::asprintf("%9.4f kHz", step / 1000.0);
}

// Each later test overrides the earlier ones, so empty beats pass, pass beats attenuator, and
// attenuator beats auto mode. A record with both AutoMode and Attenuator set is drawn blue, and an
// empty one is drawn white whatever its other flags are.
QColor MemoryItemColour(const MemoryChannelRecord& record, const QColor& normal)
{
    QColor colour = normal;
    if (record.AutoMode)
        colour = QColor(0, 128, 0);
    if (record.Attenuator)
        colour = QColor(0, 0, 255);
    if (record.PassFlag)
        colour = QColor(128, 128, 128);
    if (record.IsEmpty)
        colour = QColor(255, 255, 255);
    return colour;
}

} // namespace

// Memories shares the form's driver and data module and reports into ProgressReport, which sends
// its progress to the progress window. CreateControls must run before FormCreate fills the mode
// box, and before CreateRecallNotice appends its row to the layout that CreateControls made.
TScanBankMemoriesForm::TScanBankMemoriesForm(TDBAOR8200& driver, TDataModule1& data, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , Driver(driver)
    , Data(data)
    , Memories(driver, data)
{
    Memories.SetProgress(&ProgressReport);
    setObjectName(QStringLiteral("ScanBankMemoriesForm"));
    setWindowTitle(QStringLiteral("ScanBankMemoriesForm"));
    resize(569, 604);
    CreateControls();
    FormCreate();
    CreateRecallNotice();
    MakeWindowScrollable(this); // fits small screens
}

TScanBankMemoriesForm::~TScanBankMemoriesForm()
{
    FormDestroy();
}

void TScanBankMemoriesForm::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    // Gives the widget an object name and returns it, so that it can be found by name.
    const auto named = [](QWidget* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };

    ScanBanksRadioGroup = new TRadioGroup(QStringLiteral("Scan Banks"), this);
    named(ScanBanksRadioGroup, "ScanBanksRadioGroup");
    ScanBanksRadioGroup->setColumns(4);
    layout->addWidget(ScanBanksRadioGroup);

    ScanMemoriesRadioGroup = new TRadioGroup(QStringLiteral("Scan Memories"), this);
    named(ScanMemoriesRadioGroup, "ScanMemoriesRadioGroup");
    ScanMemoriesRadioGroup->setColumns(4);
    layout->addWidget(ScanMemoriesRadioGroup, 1);

    MemoryDataGroupBox = new QGroupBox(QStringLiteral("Memory Data"), this);
    named(MemoryDataGroupBox, "MemoryDataGroupBox");
    auto* data = new QGridLayout(MemoryDataGroupBox);
    const auto boldLabel = [&](const char* name) {
        auto* label = new QLabel(MemoryDataGroupBox);
        named(label, name);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        return label;
    };
    // Places the caption at the given row and the edit one row below it, in the same column of the
    // Memory Data grid.
    const auto labeledEdit = [&](const char* name, const QString& caption, int row, int column) {
        auto* edit = new QLineEdit(MemoryDataGroupBox);
        named(edit, name);
        data->addWidget(new QLabel(caption, MemoryDataGroupBox), row, column);
        data->addWidget(edit, row + 1, column);
        return edit;
    };
    ScanBankLabel = boldLabel("ScanBankLabel");
    ScanChannelLabel = boldLabel("ScanChannelLabel");
    data->addWidget(ScanBankLabel, 1, 0);
    data->addWidget(ScanChannelLabel, 1, 1);
    ScanTextLabeledEdit = labeledEdit("ScanTextLabeledEdit", QStringLiteral("Text"), 0, 2);
    ScanTextLabeledEdit->setMaxLength(12);
    ScanFrequencyLabeledEdit = labeledEdit("ScanFrequencyLabeledEdit", QStringLiteral("Frequency"), 0, 3);
    ScanStepSizeLabeledEdit = labeledEdit("ScanStepSizeLabeledEdit", QStringLiteral("Step Size"), 0, 4);
    ScanRxModeComboBox = new QComboBox(MemoryDataGroupBox);
    named(ScanRxModeComboBox, "ScanRxModeComboBox");
    data->addWidget(new QLabel(QStringLiteral("RxMode"), MemoryDataGroupBox), 0, 5);
    data->addWidget(ScanRxModeComboBox, 1, 5);
    ScanAutoModeIsOnCheckBox = new QCheckBox(QStringLiteral("AutoMode"), MemoryDataGroupBox);
    named(ScanAutoModeIsOnCheckBox, "ScanAutoModeIsOnCheckBox");
    ScanPassIsOnCheckBox = new QCheckBox(QStringLiteral("Pass"), MemoryDataGroupBox);
    named(ScanPassIsOnCheckBox, "ScanPassIsOnCheckBox");
    ScanAttenuatorIsOnCheckBox = new QCheckBox(QStringLiteral("Attenuator"), MemoryDataGroupBox);
    named(ScanAttenuatorIsOnCheckBox, "ScanAttenuatorIsOnCheckBox");
    data->addWidget(ScanAutoModeIsOnCheckBox, 2, 2);
    data->addWidget(ScanPassIsOnCheckBox, 2, 3);
    data->addWidget(ScanAttenuatorIsOnCheckBox, 2, 4);
    SaveMemoryBitBtn = new QPushButton(QStringLiteral("&Update"), MemoryDataGroupBox);
    named(SaveMemoryBitBtn, "SaveMemoryBitBtn");
    SaveMemoryBitBtn->setDefault(true);
    // Update stays disabled until ShowMemoryData has put a memory into the box.
    SaveMemoryBitBtn->setEnabled(false);
    MemoryDeleteBitBtn = new QPushButton(QStringLiteral("Delete"), MemoryDataGroupBox);
    named(MemoryDeleteBitBtn, "MemoryDeleteBitBtn");
    // Escape presses Delete only while the button is enabled, and the deletion still asks for
    // confirmation first.
    MemoryDeleteBitBtn->setShortcut(QKeySequence(Qt::Key_Escape));
    MemoryDeleteBitBtn->setEnabled(false);
    data->addWidget(SaveMemoryBitBtn, 2, 5);
    data->addWidget(MemoryDeleteBitBtn, 2, 6);
    ShortCommentLabel = new QLabel(MemoryDataGroupBox);
    named(ShortCommentLabel, "ShortCommentLabel");
    LongCommentLabel = new QLabel(MemoryDataGroupBox);
    named(LongCommentLabel, "LongCommentLabel");
    data->addWidget(ShortCommentLabel, 3, 0, 1, 3);
    data->addWidget(LongCommentLabel, 3, 3, 1, 4);
    layout->addWidget(MemoryDataGroupBox);

    // The panel owns the group widgets. The form only keeps these pointers to them under its own
    // names.
    GroupPanel = new TBankGroupPanel(Driver, TBankKind::Scan, this);
    ScanGroupIndexRadioGroup = GroupPanel->IndexRadioGroup;
    ScanPauseSpinEdit = GroupPanel->PauseSpinEdit;
    ScanDelaySpinEdit = GroupPanel->DelaySpinEdit;
    ScanBankGroupGroupBox = GroupPanel->LinkGroupBox;
    ScanAudioScrollBar = GroupPanel->AudioScrollBar;
    ScanLevelScrollBar = GroupPanel->LevelScrollBar;
    ScanAudioSquelchLabel = GroupPanel->AudioSquelchLabel;
    ScanLevelSquelchLabel = GroupPanel->LevelSquelchLabel;
    layout->addWidget(GroupPanel);

    auto* bankRow = new QHBoxLayout;
    bankRow->addWidget(new QLabel(QStringLiteral("ScanBankText"), this));
    ScanBankTextLabeledEdit = new QLineEdit(this);
    named(ScanBankTextLabeledEdit, "ScanBankTextLabeledEdit");
    ScanBankTextLabeledEdit->setMaxLength(8);
    bankRow->addWidget(ScanBankTextLabeledEdit);
    SeScanBankTextBitBtn = new QPushButton(QStringLiteral("Set &Text"), this);
    named(SeScanBankTextBitBtn, "SeScanBankTextBitBtn");
    SeScanBankTextBitBtn->setDefault(true);
    bankRow->addWidget(SeScanBankTextBitBtn);
    ScanBankSizeSpinEdit = new QSpinBox(this);
    named(ScanBankSizeSpinEdit, "ScanBankSizeSpinEdit");
    // Bank sizes run from 10 to 90 in steps of 10.
    ScanBankSizeSpinEdit->setRange(10, 90);
    ScanBankSizeSpinEdit->setSingleStep(10);
    ScanBankSizeSpinEdit->setValue(10);
    bankRow->addWidget(ScanBankSizeSpinEdit);
    SetScanBankSize = new QPushButton(QStringLiteral("Set&BankSize"), this);
    named(SetScanBankSize, "SetScanBankSize");
    bankRow->addWidget(SetScanBankSize);
    DeleteBankBitBtn = new QPushButton(QStringLiteral("Delete Ban&k"), this);
    named(DeleteBankBitBtn, "DeleteBankBitBtn");
    bankRow->addWidget(DeleteBankBitBtn);
    SortBankBitBtn = new QPushButton(QStringLiteral("S&ortBank"), this);
    named(SortBankBitBtn, "SortBankBitBtn");
    bankRow->addWidget(SortBankBitBtn);
    layout->addLayout(bankRow);

    using F = TScanBankMemoriesForm;
    connect(ScanBanksRadioGroup, &TRadioGroup::clicked, this, &F::ScanBanksRadioGroupClick);
    connect(ScanMemoriesRadioGroup, &TRadioGroup::clicked, this, &F::ScanMemoriesRadioGroupClick);
    connect(SaveMemoryBitBtn, &QPushButton::clicked, this, &F::SaveMemoryBitBtnClick);
    connect(MemoryDeleteBitBtn, &QPushButton::clicked, this, &F::MemoryDeleteBitBtnClick);
    connect(SeScanBankTextBitBtn, &QPushButton::clicked, this, &F::SeScanBankTextBitBtnClick);
    connect(DeleteBankBitBtn, &QPushButton::clicked, this, &F::DeleteBankBitBtnClick);
    connect(SetScanBankSize, &QPushButton::clicked, this, &F::SetScanBankSizeClick);
    connect(SortBankBitBtn, &QPushButton::clicked, this, &F::SortBankBitBtnClick);
}

// ---- Creation and showing ----

void TScanBankMemoriesForm::FormCreate()
{
    // ShowMemoryData selects the box entry at the index int(ReceiveMode), and
    // SaveMemoryBitBtnClick turns the entry's position back into AOR8200RxModeType. So the list's
    // order must match the numbering of the receive modes.
    QStringList modes;
    FillReceiveModeList(&modes);
    ScanRxModeComboBox->addItems(modes);
    ScanBankLabel->clear();
    ScanChannelLabel->clear();
}

void TScanBankMemoriesForm::FormShow()
{
    // Later showings keep what is already loaded. ShowBank and RetrieveScanBanksFromRadio are what
    // load the data again.
    if (LoadedOnce)
        return;
    RestoreFormLocation(this, &Data);
    // The progress window appears over ProgressOwner when one is set, otherwise over this window.
    LoadScanBanks(true, ProgressOwner ? ProgressOwner : this);
    ScanGroupIndexRadioGroup->setItemIndex(GroupPanel->Groups.CurrentIndex());
    LoadedOnce = true;
}

void TScanBankMemoriesForm::FormDestroy()
{
    StoreFormLocation(this, &Data);
}

void TScanBankMemoriesForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TScanBankMemoriesForm::closeEvent(QCloseEvent* event)
{
    // Closing only hides the window: it lives until the program ends.
    event->accept();
}

// Reads the first character of the chosen caption, which LoadScanBanks and
// SeScanBankTextBitBtnClick build as the letter, a space and the text. It returns 0 when nothing
// is chosen or the caption is empty, and every caller treats 0 as no bank.
char TScanBankMemoriesForm::SelectedBank() const
{
    const int index = ScanBanksRadioGroup->itemIndex();
    if (index < 0)
        return 0;
    const QString caption = ScanBanksRadioGroup->button(index)->text();
    return caption.isEmpty() ? 0 : caption.at(0).toLatin1();
}

void TScanBankMemoriesForm::ShowBank(char bank)
{
    show();
    raise();
    // A letter that is not in ScanBankLetters still shows and raises the window, but it loads
    // nothing.
    const int index = int(QByteArray(ScanBankLetters).indexOf(bank));
    if (index < 0)
        return;
    SetRadioGroupSilently(ScanBanksRadioGroup, index);
    ShortCommentLabel->clear();
    LongCommentLabel->clear();
    LoadScanBankMemories(bank, this);
}

void TScanBankMemoriesForm::StartScan()
{
    // Hiding the notice clears RecallText, so the next recall reads the reported activity again
    // rather than keeping the one from before this scan.
    HideRecallNotice();
    Driver.StartMemoryScan(SelectedBank());
}

// A widget window has no default button of its own: Enter presses the one of the panel that has the focus.
void TScanBankMemoriesForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget* focus = focusWidget();
        QPushButton* button = nullptr;
        if (focus && MemoryDataGroupBox->isAncestorOf(focus))
            button = SaveMemoryBitBtn;
        else if (focus == ScanBankTextLabeledEdit)
            button = SeScanBankTextBitBtn;
        // A focused push button is left to handle Enter itself, and a disabled target button
        // leaves the key to QWidget.
        if (button && button->isEnabled() && !qobject_cast<QPushButton*>(focus)) {
            button->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// ---- Loading ----

void TScanBankMemoriesForm::LoadScanBanks(bool useDatabaseCopy, QWidget* owner)
{
    // The chosen bank's index is read before setItems({}) empties the list. The cleanup step uses
    // it to load and choose that same bank again, or the first letter when nothing was chosen
    // (-1).
    TDBAOR8200& driver = Driver;
    TReceiverBracket bracket;
    bracket.UseDatabaseCopy = useDatabaseCopy;
    bracket.ProgressOver = owner;
    RunInReceiverBracket(driver, bracket, [&] {
        const int remembered = ScanBanksRadioGroup->itemIndex();
        RunThenAlways(
            [&] {
                ScanBanksRadioGroup->setItems({});
                QStringList items;
                for (const char letter : std::string_view(ScanBankLetters)) {
                    QString text;
                    // A letter whose text cannot be read shows "ERROR!" and is logged, and the
                    // loop goes on to the next letter.
                    try {
                        text = driver.GetScanBankText(letter);
                    } catch (const std::exception& e) {
                        text = QStringLiteral("ERROR!");
                        LogError(ClassName + QStringLiteral(".LoadScanBanks ") + MessageOf(e));
                    }
                    items.append(QLatin1Char(letter) + QStringLiteral(" ") + text);
                    // The list is set again after each letter, so it grows while the banks are
                    // read: after the third letter it holds three items.
                    ScanBanksRadioGroup->setItems(items);
                    ScanBanksRadioGroup->repaint();
                    ShowProgressStatus(QStringLiteral("Scan Bank ") + items.constLast());
                }
                // The group choice is cleared before the receiver's index is read, so a failed
                // read leaves no group chosen.
                SetRadioGroupSilently(ScanGroupIndexRadioGroup, -1);
                const int groupIndex = driver.GetScanGroupIndex();
                SetRadioGroupSilently(ScanGroupIndexRadioGroup, groupIndex);
                LoadScanGroup(groupIndex, useDatabaseCopy, owner);
            },
            [&](bool) {
                HideProgressWindow();
                const int index = qMax(0, remembered);
                LoadScanBankMemories(ScanBankLetters[index], owner);
                SetRadioGroupSilently(ScanBanksRadioGroup, index);
            });
    });
}

// The bracket leaves UseDatabaseCopy unset, so the driver's flag stays as the caller left it. The
// bank size is read first, and the spin box and the list of channel placeholders follow from it.
void TScanBankMemoriesForm::LoadScanBankMemories(char bank, QWidget* owner)
{
    TDBAOR8200& driver = Driver;
    TReceiverBracket bracket;
    bracket.ProgressOver = owner;
    RunInReceiverBracket(driver, bracket, [&] {
        ScanMemoriesRadioGroup->setItems({});
        const int size = driver.GetScanBankSize(bank);
        SetSpinEditSilently(ScanBankSizeSpinEdit, size);
        // The items are made at once and given their captions as the channels are read.
        QStringList numbers;
        for (int channel = 0; channel < size; ++channel)
            numbers.append(QString::number(channel) + QStringLiteral("  "));
        ScanMemoriesRadioGroup->setItems(numbers);
        // Each channel is read without filling the edit box. The progress runs from 0 to size - 1,
        // so a bank of 50 channels reports positions 0 to 49, and a size of 0 reports nothing.
        for (int channel = 0; channel < size; ++channel) {
            ShowProgressStatus(QStringLiteral("Scan Bank ") + QLatin1Char(bank) + QStringLiteral("  Channel ")
                + QString::number(channel));
            RefreshScanMemoryData(bank, channel, false);
            ShowProgress(0, size - 1, channel);
        }
        // The bank text is read only after all the channels have been read.
        ScanBankTextLabeledEdit->setText(driver.GetScanBankText(bank));
    });
    // The list was made again: what the box showed may no longer be on its channel.
    ClearMemoryData();
}

// Empties the bank and channel labels, which the save and delete handlers check as "no memory
// selected", and disables both of their buttons.
void TScanBankMemoriesForm::ClearMemoryData()
{
    ScanBankLabel->clear();
    ScanChannelLabel->clear();
    for (QLineEdit* edit : {ScanTextLabeledEdit, ScanFrequencyLabeledEdit, ScanStepSizeLabeledEdit})
        edit->clear();
    ShortCommentLabel->clear();
    LongCommentLabel->clear();
    SaveMemoryBitBtn->setEnabled(false);
    MemoryDeleteBitBtn->setEnabled(false);
}

// A failed read does not throw: the channel gets a default record, the caption "ERROR!" and a log
// entry. Bank and Channel are set after the try block, so even the default record carries the
// position it stands for.
void TScanBankMemoriesForm::RefreshScanMemoryData(char bank, int channel, bool show)
{
    MemoryChannelRecord record;
    QString caption = QString::number(channel) + QStringLiteral("  ");
    try {
        Driver.ReadMemoryRecord(bank, channel, record);
        caption += record.IsEmpty ? QStringLiteral("Empty") : FormatFrequency(record.Frequency, 0);
    } catch (const std::exception& e) {
        record = MemoryChannelRecord();
        caption += QStringLiteral("ERROR!");
        LogError(QStringLiteral("procedure ") + ClassName + QStringLiteral(".RefreshScanMemoryData ")
            + MessageOf(e));
    }
    record.Bank = bank;
    record.Channel = channel;
    SetMemoryItem(channel, caption, record);
    if (show)
        ShowMemoryData(bank, channel, record);
}

// A channel beyond the end of the list grows it. The existing captions are kept and placeholders
// are added up to the channel; for example, 10 items and channel 12 add "10  ", "11  " and "12  ".
void TScanBankMemoriesForm::SetMemoryItem(
    int channel, const QString& caption, const MemoryChannelRecord& record)
{
    if (channel >= ScanMemoriesRadioGroup->count()) {
        QStringList captions;
        for (int i = 0; i < ScanMemoriesRadioGroup->count(); ++i)
            captions.append(ScanMemoriesRadioGroup->button(i)->text());
        while (captions.size() <= channel)
            captions.append(QString::number(captions.size()) + QStringLiteral("  "));
        ScanMemoriesRadioGroup->setItems(captions);
    }
    QRadioButton* item = ScanMemoriesRadioGroup->button(channel);
    item->setText(caption);
    // The colour is derived from the group's WindowText colour and set on both WindowText and
    // ButtonText of this one item's palette.
    QPalette palette = ScanMemoriesRadioGroup->palette();
    const QColor colour = MemoryItemColour(record, palette.color(QPalette::WindowText));
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    item->setPalette(palette);
    item->repaint();
}

void TScanBankMemoriesForm::ShowMemoryData(char bank, int channel, const MemoryChannelRecord& record)
{
    SaveMemoryBitBtn->setEnabled(true);
    ScanBankLabel->setText(QString(QLatin1Char(bank)));
    // The channel is padded to two digits, so 7 shows as "07", and SaveMemoryBitBtnClick and
    // MemoryDeleteBitBtnClick read it back with StrToInt.
    ScanChannelLabel->setText(QStringLiteral("%1").arg(channel, 2, 10, QLatin1Char('0')));
    ScanTextLabeledEdit->setText(record.Text.ToString());
    SetCheckBoxSilently(ScanPassIsOnCheckBox, record.PassFlag);
    ScanFrequencyLabeledEdit->setText(FormatFrequency(record.Frequency, 0));
    ScanStepSizeLabeledEdit->setText(StepText(record.StepSize));
    ScanRxModeComboBox->setCurrentIndex(int(record.ReceiveMode));
    SetCheckBoxSilently(ScanAttenuatorIsOnCheckBox, record.Attenuator);
    SetCheckBoxSilently(ScanAutoModeIsOnCheckBox, record.AutoMode);
    ShortCommentLabel->clear();
    LongCommentLabel->clear();
    // LookupFrequency fills the mode as well, but only the two comments are used here.
    int mode = -1;
    QString shortComment;
    QString longComment;
    if (Data.LookupFrequency(record.Frequency, mode, shortComment, longComment)) {
        ShortCommentLabel->setText(shortComment);
        LongCommentLabel->setText(longComment);
    }
}

void TScanBankMemoriesForm::LoadScanGroup(int index, bool useDatabaseCopy, QWidget* owner)
{
    GroupPanel->LoadGroup(index, useDatabaseCopy, owner);
}

// ---- Selecting ----

void TScanBankMemoriesForm::ScanBanksRadioGroupClick()
{
    ShortCommentLabel->clear();
    LongCommentLabel->clear();
    if (const char bank = SelectedBank())
        LoadScanBankMemories(bank, this);
}

void TScanBankMemoriesForm::ScanMemoriesRadioGroupClick()
{
    const char bank = SelectedBank();
    const int channel = ScanMemoriesRadioGroup->itemIndex();
    if (!bank || channel < 0)
        return;
    // The record is read from the receiver itself rather than from the database copy. The driver's
    // flag is restored even when the read fails, and the error then goes on before the notice or
    // the data are shown.
    TDBAOR8200& driver = Driver;
    MemoryChannelRecord record;
    const bool useDatabaseCopy = driver.UseDatabaseCopy;
    driver.UseDatabaseCopy = false;
    RunThenAlways([&] { driver.ReadMemoryRecord(bank, channel, record); },
        [&](bool) { driver.UseDatabaseCopy = useDatabaseCopy; });
    ShowRecallNotice(bank, channel);
    ShowMemoryData(bank, channel, record);
    // Delete is offered only for a memory that is not empty.
    MemoryDeleteBitBtn->setEnabled(!record.IsEmpty);
}

// Builds a row that is appended to the form's main vertical layout, below the controls made in
// CreateControls. Both of its widgets stay hidden until ShowRecallNotice.
void TScanBankMemoriesForm::CreateRecallNotice()
{
    auto* row = new QHBoxLayout;
    RecallNoticeLabel = new QLabel;
    RecallNoticeLabel->setObjectName(QStringLiteral("RecallNoticeLabel"));
    RecallNoticeLabel->setWordWrap(true);
    ResumeScanButton = new QPushButton(QStringLiteral("&Resume scan"));
    ResumeScanButton->setObjectName(QStringLiteral("ResumeScanButton"));
    connect(
        ResumeScanButton, &QPushButton::clicked, this, &TScanBankMemoriesForm::ResumeActivityBeforeRecall);
    row->addWidget(RecallNoticeLabel, 1);
    row->addWidget(ResumeScanButton, 0);
    RecallNoticeLabel->hide();
    ResumeScanButton->hide();
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->addLayout(row);
}

// Last and Resume may each be empty. ShowRecallNotice then assumes that nothing ran before, and
// ResumeActivityBeforeRecall starts the scan or search through the driver itself.
void TScanBankMemoriesForm::SetActivityLink(TActivityLink link)
{
    ActivityLink = std::move(link);
}

namespace {
// A search with Bank 0 gets the wording without a bank. Kind None gets the text saying the
// receiver stays on the memory until the main window starts something again.
QString RecallNoticeText(const QString& memory, const TReportedActivity& before)
{
    const QString bank = QString(QLatin1Char(before.Bank));
    switch (before.Kind) {
    case TReportedActivity::Scan:
        return QStringLiteral(
            "The receiver is now on %1 and no longer scans bank %2. Resume scan starts scanning "
            "bank %2 again.")
            .arg(memory, bank);
    case TReportedActivity::Search:
        if (before.Bank)
            return QStringLiteral(
                "The receiver is now on %1 and no longer searches bank %2. Resume search starts "
                "searching bank %2 again.")
                .arg(memory, bank);
        return QStringLiteral("The receiver is now on %1 and no longer searches. Resume search starts the "
                              "search again.")
            .arg(memory);
    case TReportedActivity::None:
        break;
    }
    return QStringLiteral("The receiver is now on %1 and stays there until Scan or Search in the main window "
                          "starts it again.")
        .arg(memory);
}
} // namespace

void TScanBankMemoriesForm::ShowRecallNotice(char bank, int channel)
{
    // Once the receiver sits on a recalled channel its reports come from there: what ran before is what the
    // reports showed at the first recall of this notice.
    if (RecallText.isEmpty())
        ActivityBeforeRecall = ActivityLink.Last ? ActivityLink.Last() : TReportedActivity {};
    // The text is made again at each recall for the new memory, while the activity stays the one
    // taken at the first recall.
    RecallText = RecallNoticeText(MemoryName(bank, channel), ActivityBeforeRecall);
    RecallNoticeLabel->setText(RecallText);
    RecallNoticeLabel->show();
    const bool search = ActivityBeforeRecall.Kind == TReportedActivity::Search;
    ResumeScanButton->setText(search ? QStringLiteral("&Resume search") : QStringLiteral("&Resume scan"));
    ResumeScanButton->setToolTip(search ? QStringLiteral("Start the search that ran before again")
                                        : QStringLiteral("Start the scan that ran before again"));
    // The resume button is hidden when nothing ran before the recall.
    ResumeScanButton->setVisible(ActivityBeforeRecall.Kind != TReportedActivity::None);
}

// Clearing RecallText makes the next ShowRecallNotice read ActivityLink.Last again.
void TScanBankMemoriesForm::HideRecallNotice()
{
    RecallText.clear();
    RecallNoticeLabel->hide();
    ResumeScanButton->hide();
}

void TScanBankMemoriesForm::ResumeActivityBeforeRecall()
{
    const TReportedActivity activity = ActivityBeforeRecall;
    HideRecallNotice();
    // When no Resume callback is set, the driver restarts a scan or a search directly, and None
    // does nothing.
    if (ActivityLink.Resume)
        ActivityLink.Resume(activity);
    else if (activity.Kind == TReportedActivity::Scan)
        Driver.StartMemoryScan(activity.Bank);
    else if (activity.Kind == TReportedActivity::Search)
        Driver.StartSearch(activity.Bank);
}

void TScanBankMemoriesForm::ShowFailureStatus(const QString& plainWords)
{
    // The plain words go above the recall text when a notice is up. The resume button's visibility
    // is left as it was.
    RecallNoticeLabel->setText(RecallText.isEmpty() ? plainWords : plainWords + u'\n' + RecallText);
    RecallNoticeLabel->show();
}

// ---- Editing memories and banks ----

void TScanBankMemoriesForm::SaveMemoryBitBtnClick()
{
    // Nothing is written before a memory has been shown: its bank and channel are not known.
    if (ScanBankLabel->text().isEmpty() || ScanChannelLabel->text().isEmpty()) {
        ShowMessageAtControl(
            QStringLiteral("No memory selected"), TMsgDlgType::mtError, MsgDlgBtn::mbOK, this, 0);
        return;
    }
    // The bank and channel come from the labels that ShowMemoryData filled, not from the list's
    // current selection.
    const char bank = ScanBankLabel->text().at(0).toLatin1();
    const int channel = StrToInt(ScanChannelLabel->text());
    // A text that does not parse puts the focus on its edit and beeps, and then the error goes on,
    // so nothing is written.
    const auto parsed = [](QLineEdit* edit, qint32 (*parse)(const QString&)) {
        try {
            return parse(edit->text());
        } catch (...) {
            edit->setFocus();
            QApplication::beep();
            throw;
        }
    };
    const qint32 frequency = parsed(ScanFrequencyLabeledEdit, &ParseReceiverFrequency);
    const qint32 step = parsed(ScanStepSizeLabeledEdit, &ParseKHzText);
    // A frequency or step below 1 returns without writing and without a message.
    if (frequency < 1 || step < 1)
        return;
    TDBAOR8200& driver = Driver;
    TReceiverBracket bracket;
    bracket.Hourglass = false;
    RunInReceiverBracket(driver, bracket, [&] {
        const int mode = qMax(0, ScanRxModeComboBox->currentIndex());
        driver.WriteMemory(bank, channel, ScanPassIsOnCheckBox->isChecked(), frequency, step,
            ScanAutoModeIsOnCheckBox->isChecked(), AOR8200RxModeType(mode),
            ScanAttenuatorIsOnCheckBox->isChecked(), ScanTextLabeledEdit->text());
        // Reading the memory back with show set to true puts the receiver's own values into the
        // box and into the item's caption and colour.
        RefreshScanMemoryData(bank, channel, true);
        MemoryDeleteBitBtn->setEnabled(true);
    });
}

void TScanBankMemoriesForm::MemoryDeleteBitBtnClick()
{
    // Deleting needs a chosen list item as well as a memory shown in the box.
    if (ScanMemoriesRadioGroup->itemIndex() < 0 || ScanBankLabel->text().isEmpty()
        || ScanChannelLabel->text().isEmpty()) {
        ShowMessageAtControl(
            QStringLiteral("No memory selected"), TMsgDlgType::mtError, MsgDlgBtn::mbOK, this, 0);
        return;
    }
    if (ShowMessageAtControl(QStringLiteral("Are You sure?"), TMsgDlgType::mtConfirmation,
            MsgDlgBtn::mbOK | MsgDlgBtn::mbCancel, this, 0)
        != mrOk)
        return;
    const char bank = ScanBankLabel->text().at(0).toLatin1();
    const int channel = StrToInt(ScanChannelLabel->text());
    TDBAOR8200& driver = Driver;
    // The default bracket shows the hourglass, turns reports off and leaves the driver's database
    // flag alone, with no progress window.
    RunInReceiverBracket(driver, TReceiverBracket(), [&] {
        driver.DeleteMemory(bank, channel);
        RefreshScanMemoryData(bank, channel, true);
        MemoryDeleteBitBtn->setEnabled(false);
    });
}

void TScanBankMemoriesForm::SeScanBankTextBitBtnClick()
{
    // The hourglass is held for the whole method, including the message, so the bracket's own
    // hourglass is turned off.
    THourglass hourglass;
    const char bank = SelectedBank();
    if (!bank) {
        ShowMessageAtControl(
            QStringLiteral("No scan bank selected"), TMsgDlgType::mtError, MsgDlgBtn::mbOK, this, 0);
        return;
    }
    TDBAOR8200& driver = Driver;
    TReceiverBracket bracket;
    bracket.Hourglass = false;
    RunInReceiverBracket(driver, bracket, [&] {
        const QString text = ScanBankTextLabeledEdit->text();
        driver.SetScanBankText(bank, text);
        // The caption is built as in LoadScanBanks, letter, space and text, so SelectedBank still
        // finds the letter.
        ScanBanksRadioGroup->button(ScanBanksRadioGroup->itemIndex())
            ->setText(QLatin1Char(bank) + QStringLiteral(" ") + text);
    });
}

void TScanBankMemoriesForm::DeleteBankBitBtnClick()
{
    const char bank = SelectedBank();
    if (!bank) {
        ShowMessageAtControl(
            QStringLiteral("Please select bank"), TMsgDlgType::mtInformation, MsgDlgBtn::mbOK, this, 0);
        return;
    }
    if (ShowMessageAtControl(QStringLiteral("This will clear the ENTIRE bank"), TMsgDlgType::mtConfirmation,
            MsgDlgBtn::mbOK | MsgDlgBtn::mbCancel, this, 0)
        != mrOk)
        return;
    TDBAOR8200& driver = Driver;
    TReceiverBracket bracket;
    bracket.Hourglass = false;
    RunInReceiverBracket(driver, bracket, [&] {
        driver.DeleteCurrentBank(bank);
        // The bank is loaded again inside the same bracket, so it reflects the deletion.
        ScanBanksRadioGroupClick();
    });
}

// ---- Sorting a bank ----

void TScanBankMemoriesForm::SortBankBitBtnClick()
{
    if (const char bank = SelectedBank())
        SortMemoryBank(bank);
}

// The sort runs with the database copy off, and the bank is loaded again even when the sort fails,
// before its error goes on.
void TScanBankMemoriesForm::SortMemoryBank(char bank)
{
    TReceiverBracket bracket;
    bracket.UseDatabaseCopy = false;
    bracket.ProgressOver = this;
    bracket.Status = QStringLiteral("Sorting Bank ") + QLatin1Char(bank);
    RunInReceiverBracket(Driver, bracket, [&] {
        RunThenAlways([&] { Memories.SortBank(bank); }, [&](bool) { LoadScanBankMemories(bank, this); });
    });
}

// ---- Changing the size of a bank pair ----

void TScanBankMemoriesForm::SetScanBankSizeClick()
{
    const char selected = SelectedBank();
    if (!selected) {
        ShowMessageAtControl(
            QStringLiteral("Please select bank"), TMsgDlgType::mtInformation, MsgDlgBtn::mbOK, this, 0);
        return;
    }
    if (ShowMessageAtControl(QStringLiteral("This will take a long time"), TMsgDlgType::mtConfirmation,
            MsgDlgBtn::mbOK | MsgDlgBtn::mbCancel, this, 0)
        != mrOk)
        return;
    TReceiverBracket bracket;
    bracket.UseDatabaseCopy = false;
    bracket.ProgressOver = this;
    bracket.Status = QStringLiteral("ScanBankSize");
    // The user says when the receiver has finished its re-sort.
    const auto resortDone = [this] {
        return ShowMessageAtControl(
                   QStringLiteral("Wait for the radio to finish sorting memories\rand then click Ok"),
                   TMsgDlgType::mtConfirmation, MsgDlgBtn::mbOK, this, 0)
            == mrOk;
    };
    RunInReceiverBracket(Driver, bracket, [&] {
        // The size comes from the spin box. The bank list is reloaded only when the change
        // succeeds.
        RunThenAlways([&] { Memories.SetBankPairSize(selected, ScanBankSizeSpinEdit->value(), resortDone); },
            [&](bool failed) {
                if (!failed)
                    ScanBanksRadioGroupClick();
            });
    });
}

// ---- Retrieval and the duplicate check ----

void TScanBankMemoriesForm::RetrieveScanBanksFromRadio(QWidget* owner)
{
    // Port number 0 counts as no comm port, and nothing is sent to the receiver.
    if (Driver.GetCommPortNumber() == 0) {
        ShowMessageAtControl(QStringLiteral("No comm port"), TMsgDlgType::mtError, MsgDlgBtn::mbOK, owner, 0);
        return;
    }
    TReceiverBracket bracket;
    bracket.ProgressOver = owner;
    RunInReceiverBracket(Driver, bracket, [&] {
        // The memory's position is read before the reload, and it is chosen again only when it
        // still falls inside the reloaded list.
        const int memoryIndex = ScanMemoriesRadioGroup->itemIndex();
        // The window then shows the copy as it is, with the bank and memory chosen before still chosen; also
        // after a failure, whose error is the one that goes on.
        RunThenAlways([&] { Memories.RetrieveAll(); },
            [&](bool failed) {
                try {
                    LoadScanBanks(true, owner);
                    if (memoryIndex >= 0 && memoryIndex < ScanMemoriesRadioGroup->count())
                        ScanMemoriesRadioGroup->setItemIndex(memoryIndex);
                } catch (...) {
                    if (!failed)
                        throw;
                }
            });
    });
}

void TScanBankMemoriesForm::CheckForDuplicateScanMemories(QWidget* owner)
{
    TReceiverBracket bracket;
    bracket.ProgressOver = owner;
    RunInReceiverBracket(Driver, bracket, [&] {
        // The duplicate lines are joined with line breaks into a single message shown over owner.
        ShowMessageAtControl(Memories.DuplicateLines().join(QLatin1Char('\n')), TMsgDlgType::mtCustom,
            MsgDlgBtn::mbOK, owner, 0);
    });
}
