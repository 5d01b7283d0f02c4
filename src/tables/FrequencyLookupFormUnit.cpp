/*
 * A window that shows the frequency lookup table in a grid, with filtering, ordering by column
 * title, and a pop-up for picking a receive mode by name. It also has commands that send the
 * current frequency to the receiver VFO, copy the selected rows into a scan bank or into the
 * special frequencies, and import or export the table as CSV. The grid's model, FModel, is shared
 * by the grid, its delegate and every command. The model must exist before CreateActions and
 * CreateControls run, and the actions must exist before the controls that use them. The free
 * functions at the end export the frequency log and add the CSV actions to a File menu.
 */
#include "tables/FrequencyLookupFormUnit.h"

#include "app/FormLocationUnit.h"
#include "data/DataModuleUnit.h"
#include "data/SpecialFrequencyColoursUnit.h"
#include "receiver/DBAOR8200Unit.h"
#include "support/EventLogUnit.h"
#include "support/FrequencyTextUnit.h"
#include "support/QuonMessageDlgUnit.h"
#include "tables/CsvExchangeUnit.h"
#include "tables/LookupTableModelsUnit.h"
#include "tables/ReceiverBracketUnit.h"
#include "tables/SpecialFrequenciesAttributesFormUnit.h"
#include "tables/SpecialFrequenciesFormUnit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

TFrequencyLookupForm* FrequencyLookupForm = nullptr;

namespace {

// Prefixes every event log entry from this form, and is passed to SetUpLookupGrid and
// ReloadSpecialColours.
const QString LogName = QStringLiteral("TFrequencyLookupForm");

// A null data module becomes an EDatabaseError instead of a null dereference, so callers get it
// like any other database failure.
TDataModule1& Tables(TDataModule1* dataModule)
{
    if (!dataModule)
        throw EDatabaseError(QStringLiteral("no data module"));
    return *dataModule;
}

// Produces entries such as "TFrequencyLookupForm.SelectionToSpecialFrequenciesActionExecute
// <message>" in red.
void LogFailure(const QString& operation, const QString& message)
{
    AddToEventLog(LogName + u'.' + operation + u' ' + message, clRed, true);
}

// The text starts 2 px from the left and is centred vertically: the baseline is top + (height -
// font height) / 2 + ascent. For example, a height of 20, font height 14 and ascent 11 put the
// baseline at top + 14. save/restore keep the clip, font and pen from leaking into later painting.
void DrawCellText(
    QPainter* painter, const QStyleOptionViewItem& option, const QString& text, const QColor& colour)
{
    painter->save();
    painter->setClipRect(option.rect); // a narrow column cuts the text, as the grid's own cells do
    painter->setFont(option.font);
    painter->setPen(colour);
    const QFontMetrics metrics(option.font);
    const QRect rect = option.rect;
    painter->drawText(
        rect.left() + 2, rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent(), text);
    painter->restore();
}

// Shows a wait cursor for its own lifetime and takes it away in the destructor, also during stack
// unwinding. Copying is deleted because each Qt override cursor must be restored exactly once.
class THourglass {
public:
    THourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~THourglass() { QApplication::restoreOverrideCursor(); }
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;
};

// The copy's bracket: hourglass and squelch reports off for the whole series of receiver commands, both put
// back afterwards, also when the series fails (that failure then goes on, not one of putting back).
void RunWithReportsOff(TDBAOR8200& driver, const std::function<void()>& body)
{
    // Declared first, so it is destroyed last, after squelch reporting has been put back.
    THourglass hourglass;
    // The current setting is saved so the earlier value comes back, rather than reporting being
    // forced on.
    const auto reporting = std::uint8_t(driver.GetSquelchReporting());
    driver.SetSquelchReporting(0);
    try {
        body();
    } catch (...) {
        try {
            driver.SetSquelchReporting(reporting);
        } catch (...) {
        }
        throw;
    }
    // On success a failure to restore reporting does propagate, unlike on the failure path.
    driver.SetSquelchReporting(reporting);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Creation

TFrequencyLookupForm::TFrequencyLookupForm(TDBAOR8200& driver, TDataModule1& dataModule, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , Driver(&driver)
    , DataModule(&dataModule)
{
    setObjectName(QStringLiteral("FrequencyLookupForm"));
    setWindowTitle(QStringLiteral("FrequencyLookup"));
    // The model must exist before CreateControls, which hands it to the grid and its delegate.
    FModel = FrequencyLookupTableModel(Tables(DataModule));
    // The default pause blocks the calling (GUI) thread. CopyToScanBank passes it to
    // TScanBankMemories as CopyPause.
    Pause = [](int milliseconds) { QThread::msleep(static_cast<unsigned long>(milliseconds)); };
    // Order matters: CreateControls uses the action pointers for its buttons and for the grid's
    // context actions.
    CreateActions();
    CreateControls();
    resize(658, 415);
}

TFrequencyLookupForm::~TFrequencyLookupForm()
{
    // Pairs with RestoreFormLocation in showEvent.
    StoreFormLocation(this, DataModule);
}

void TFrequencyLookupForm::CreateActions()
{
    // Each action is parented to the form and runs one member handler when triggered.
    auto makeAction = [this](const char* name, const char* caption, void (TFrequencyLookupForm::*execute)()) {
        auto* action = new QAction(QString::fromLatin1(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, execute);
        return action;
    };
    SetVFOAction = makeAction("SetVFOAction", "SetVFO", &TFrequencyLookupForm::SetVFOActionExecute);
    SelectionToScanBankAction = makeAction("SelectionToScanBankAction", "SelectionToScanBank",
        &TFrequencyLookupForm::SelectionToScanBankActionExecute);
    SelectionToSpecialFrequenciesAction = makeAction("SelectionToSpecialFrequenciesAction",
        "SelectionToSpecialFrequencies", &TFrequencyLookupForm::SelectionToSpecialFrequenciesActionExecute);
    ImportCsvAction = makeAction("ImportCsvAction", "&Import Frequency Lookup (CSV)...",
        &TFrequencyLookupForm::ImportCsvActionExecute);
    ExportCsvAction = makeAction("ExportCsvAction", "Export Frequency Look&up (CSV)...",
        &TFrequencyLookupForm::ExportCsvActionExecute);

    // Window creation steps 1 and 2: the mode names, each a pop-up item tagged with its ordinal.
    RxModePopupMenu = new QMenu(this);
    RxModePopupMenu->setObjectName(QStringLiteral("RxModePopupMenu"));
    QStringList modes;
    FillReceiveModeList(&modes);
    // RxModePopupItemClick writes this data straight into the RxMode column, so the order of
    // FillReceiveModeList decides the stored number.
    for (int mode = 0; mode < modes.size(); ++mode)
        RxModePopupMenu->addAction(modes[mode])->setData(mode);
    // One connection for the whole menu; the clicked item arrives as the QAction.
    connect(RxModePopupMenu, &QMenu::triggered, this, &TFrequencyLookupForm::RxModePopupItemClick);
}

void TFrequencyLookupForm::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FrequencyLookupQuery_DBGrid = new QTableView(this);
    FrequencyLookupQuery_DBGrid->setObjectName(QStringLiteral("FrequencyLookupQuery_DBGrid"));
    SetUpLookupGrid(FrequencyLookupQuery_DBGrid, FModel, LogName);
    // The draw callback reports whether it painted the cell itself. It returns false for columns
    // other than Frequency and RxMode. The RxMode column gets an ellipsis button, whose click
    // position goes to FrequencyLookupQuery_DBGridEditButtonClick.
    FrequencyLookupQuery_DBGrid->setItemDelegate(new TLookupGridDelegate(
        FrequencyLookupQuery_DBGrid, FModel,
        [this](QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) {
            return FrequencyLookupQuery_DBGridDrawColumnCell(painter, option, index);
        },
        QStringLiteral("RxMode"),
        [this](const QPoint& where) { FrequencyLookupQuery_DBGridEditButtonClick(where); }));
    // This list is built from AOR8200RxModeCount and RxModeName, not from FillReceiveModeList as
    // the pop-up menu is.
    QStringList modes;
    for (int mode = 0; mode < AOR8200RxModeCount; ++mode)
        modes << RxModeName(AOR8200RxModeType(mode));
    // The cast holds because the delegate was set just above.
    static_cast<TLookupGridDelegate*>(FrequencyLookupQuery_DBGrid->itemDelegate())->SetEllipsisChoices(modes);
    // Wide enough for the widest frequency as the grid draws it.
    FrequencyLookupQuery_DBGrid->setColumnWidth(FModel->FieldIndex(QStringLiteral("Frequency")),
        std::max(97,
            FrequencyLookupQuery_DBGrid->fontMetrics().horizontalAdvance(QStringLiteral(" 1296.000000 MHz"))
                + 16));
    FrequencyLookupQuery_DBGrid->horizontalHeader()->setStretchLastSection(true);
    // A title click reorders the rows by that column's field.
    connect(FrequencyLookupQuery_DBGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
        &TFrequencyLookupForm::FrequencyLookupQuery_DBGridTitleClick);
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    // The separator puts the two CSV actions apart from any actions the grid already holds.
    FrequencyLookupQuery_DBGrid->addActions({separator, ImportCsvAction, ExportCsvAction});
    layout->addWidget(FrequencyLookupQuery_DBGrid, 1);

    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    BottomPanel->setFixedHeight(52);
    auto* row = new QHBoxLayout(BottomPanel);
    row->setContentsMargins(8, 4, 8, 4);
    ScanBankComboBox = new QComboBox(BottomPanel);
    ScanBankComboBox->setObjectName(QStringLiteral("ScanBankComboBox"));
    // ScanBankLetters is read as a zero-terminated string with one item per letter.
    // SelectionToScanBankActionExecute reads the first character back as the bank.
    for (const char* letter = ScanBankLetters; *letter; ++letter)
        ScanBankComboBox->addItem(QString(QLatin1Char(*letter)));
    // No bank is chosen at first, so a copy is refused with "No Scan Bank Selected" until the user
    // picks one.
    ScanBankComboBox->setCurrentIndex(-1);
    ScanBankComboBox->setPlaceholderText(QStringLiteral("Bank"));
    row->addWidget(ScanBankComboBox);
    // Each button takes its caption from the action and triggers it, so button and menu run the
    // same handler.
    auto makeButton = [this, row](const char* name, QAction* action) {
        auto* button = new QPushButton(action->text(), BottomPanel);
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        row->addWidget(button);
        return button;
    };
    SelectionToScanBankBitBtn = makeButton("SelectionToScanBankBitBtn", SelectionToScanBankAction);
    SelectionToSpecialFrequenciesBitBtn
        = makeButton("SelectionToSpecialFrequenciesBitBtn", SelectionToSpecialFrequenciesAction);
    SetVFOBitBtn = makeButton("SetVFOBitBtn", SetVFOAction);
    FilterLabel = new QLabel(QStringLiteral("Filter"), BottomPanel);
    FilterLabel->setObjectName(QStringLiteral("FilterLabel"));
    FilterEdit = new QLineEdit(BottomPanel);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    FilterLabel->setBuddy(FilterEdit);
    // A change of special colours repaints the grid, so frequency colours follow at once.
    connect(&Tables(DataModule).SpecialFrequencyColours(), &TSpecialFrequencyColours::Changed,
        FrequencyLookupQuery_DBGrid->viewport(), qOverload<>(&QWidget::update));
    connect(FilterEdit, &QLineEdit::textChanged, this, &TFrequencyLookupForm::FilterEditChange);
    row->addWidget(FilterLabel);
    row->addWidget(FilterEdit, 1);
    layout->addWidget(BottomPanel);
}

void TFrequencyLookupForm::showEvent(QShowEvent* event)
{
    // The saved location is applied on the first show only, not on every later show.
    if (!FirstShowDone) {
        FirstShowDone = true;
        RestoreFormLocation(this, DataModule);
    }
    QWidget::showEvent(event);
}

TSpecialFrequencyAttributesForm* TFrequencyLookupForm::AttributesForm()
{
    // A shared attributes form is preferred when one is set. Otherwise one is created on first use
    // and parented to this form, so it is freed with it.
    if (SharedAttributesForm)
        return SharedAttributesForm;
    if (!OwnAttributesForm)
        OwnAttributesForm = new TSpecialFrequencyAttributesForm(this);
    return OwnAttributesForm;
}

TDBAOR8200& TFrequencyLookupForm::Rx() const
{
    if (Driver)
        return *Driver;
    // Commands that need the receiver throw here when there is no driver, before any receiver
    // command is sent.
    throw EAOR8200(QStringLiteral("No receiver driver"));
}

QWidget* TFrequencyLookupForm::MessageOwner()
{
    // While the form is hidden, messages get no owner widget.
    return isVisible() ? this : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Grid

bool TFrequencyLookupForm::FrequencyLookupQuery_DBGridDrawColumnCell(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const QString field = FModel->FieldName(index.column());
    // The edit role gives the stored number, not the displayed text.
    const QVariant value = index.data(Qt::EditRole);
    const bool selected = option.state & QStyle::State_Selected;
    const QColor textColour = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    try {
        if (field == QLatin1String("Frequency")) {
            const auto frequency = std::int32_t(value.toLongLong());
            QColor colour = textColour;
            // Frequencies with no special colour keep the normal or highlighted text colour.
            if (const auto special = DataModule->SpecialFrequencyColours().ColourOf(frequency))
                colour = QColor(RedOf(*special), GreenOf(*special), BlueOf(*special));
            DrawCellText(painter, option, FormatFrequency(frequency), colour);
            return true;
        }
        if (field == QLatin1String("RxMode")) {
            bool ok = false;
            const int mode = value.toInt(&ok);
            // A value that is not a number, or is outside 0 to AOR8200RxModeCount - 1, throws. The
            // catch below paints it as an error cell.
            if (!ok || mode < 0 || mode >= AOR8200RxModeCount)
                throw EConvertError(QStringLiteral("Receive mode %1 is not a mode of the receiver (0 to %2)")
                                        .arg(value.toString())
                                        .arg(AOR8200RxModeCount - 1)
                                        .toStdString());
            DrawCellText(painter, option, RxModeName(AOR8200RxModeType(mode)), textColour);
            return true;
        }
        return false;
    } catch (const std::exception& error) {
        // An error cell, logged once for each bad value rather than at every repaint.
        painter->fillRect(option.rect.adjusted(1, 1, -1, -1), QColor(255, 200, 200));
        DrawCellText(painter, option, value.toString() + QStringLiteral(" ?"), Qt::red);
        const QString message = QString::fromUtf8(error.what());
        // LoggedDrawFailures holds each distinct message, so each is logged once until
        // FilterEditChange clears the set.
        if (!LoggedDrawFailures.contains(message)) {
            LoggedDrawFailures.insert(message);
            LogFailure(QStringLiteral("FrequencyLookupQuery_DBGridDrawColumnCell"), message);
        }
        // True means the cell counts as painted.
        return true;
    }
}

void TFrequencyLookupForm::FrequencyLookupQuery_DBGridEditButtonClick(const QPoint& globalPosition)
{
    // The mode pop-up opens only when the current cell is in the RxMode column. The position is
    // already in global coordinates.
    if (FModel->FieldName(FrequencyLookupQuery_DBGrid->currentIndex().column()) == QLatin1String("RxMode"))
        RxModePopupMenu->popup(globalPosition);
}

void TFrequencyLookupForm::RxModePopupItemClick(QAction* item)
{
    const QModelIndex current = FrequencyLookupQuery_DBGrid->currentIndex();
    if (!current.isValid() || !item)
        return;
    // The mode is written to the current row's RxMode cell, whichever column is current. The value
    // is the item's ordinal set in CreateActions.
    FModel->setData(FModel->index(current.row(), FModel->FieldIndex(QStringLiteral("RxMode"))),
        item->data().toInt(), Qt::EditRole);
}

void TFrequencyLookupForm::FilterEditChange()
{
    // The row being typed is saved first, or kept (and the filter waits) when the user does not let it go.
    if (!SaveOrAskBeforeReopen(FrequencyLookupQuery_DBGrid, FModel))
        return;
    FModel->SetFilterText(FilterEdit->text());
    // Bad values in the newly filtered rows are logged again.
    LoggedDrawFailures.clear();
}

void TFrequencyLookupForm::FrequencyLookupQuery_DBGridTitleClick(int column)
{
    const QString field = FModel->FieldName(column);
    // A column with no field name is ignored. Ordering waits, like filtering, until the pending
    // row is saved or the user keeps it.
    if (field.isEmpty() || !SaveOrAskBeforeReopen(FrequencyLookupQuery_DBGrid, FModel))
        return;
    FModel->OrderBy(field);
}

// ---------------------------------------------------------------------------------------------------------------
// Commands

void TFrequencyLookupForm::SetVFOActionExecute()
{
    const QModelIndex current = FrequencyLookupQuery_DBGrid->currentIndex();
    if (!current.isValid())
        return;
    const QVariant frequency
        = FModel->index(current.row(), FModel->FieldIndex(QStringLiteral("Frequency"))).data(Qt::EditRole);
    // A row with no frequency yet, such as a new one, sends nothing to the receiver.
    if (!frequency.isNull())
        Rx().SetVFOFrequency(std::int32_t(frequency.toLongLong()));
}

void TFrequencyLookupForm::SelectionToSpecialFrequenciesActionExecute()
{
    const QList<int> rows = SelectedGridRows(FrequencyLookupQuery_DBGrid);
    if (rows.isEmpty())
        return;
    std::int32_t frequency = 0;
    TColor colour = RGBColour(128, 128, 128);
    bool readOnly = false, hold = false, switchOn = false;
    // The dialog is asked once, starting from grey and all switches off. Its answers apply to
    // every selected row. Cancelling writes nothing.
    if (!AttributesForm()->EditSpecialFrequencyAttributes(
            frequency, colour, readOnly, hold, switchOn, false, false, this))
        return;
    const int frequencyColumn = FModel->FieldIndex(QStringLiteral("Frequency"));
    for (const int row : rows) {
        // Each row has its own try, so a row that fails is logged and the remaining rows are still
        // written. The signal fires once for each row written.
        try {
            const QVariant value = FModel->index(row, frequencyColumn).data(Qt::EditRole);
            if (value.isNull())
                throw EDatabaseError(QStringLiteral("row %1 has no frequency").arg(row + 1));
            WriteSpecialFrequency(
                Tables(DataModule), std::int32_t(value.toLongLong()), colour, readOnly, hold, switchOn);
            Q_EMIT SpecialFrequenciesWritten();
        } catch (const std::exception& error) {
            LogFailure(QStringLiteral("SelectionToSpecialFrequenciesActionExecute"),
                QString::fromUtf8(error.what()));
        }
    }
    // Colours are reloaded after the loop, so the new special frequencies show in the grid.
    ReloadSpecialColours(Tables(DataModule), LogName);
    FrequencyLookupQuery_DBGrid->viewport()->update();
}

void TFrequencyLookupForm::SelectionToScanBankActionExecute()
{
    if (ScanBankComboBox->currentIndex() < 0) {
        ShowMessageAtControl(QStringLiteral("No Scan Bank Selected"), TMsgDlgType::mtError, MsgDlgBtn::mbOK,
            MessageOwner(), 0);
        ScanBankComboBox->setFocus();
        return;
    }
    const char bank = ScanBankComboBox->currentText().at(0).toLatin1();
    // The pending edit is saved first, so the copy reads stored values. If the save fails, it is
    // reported and nothing is sent to the receiver.
    if (!FModel->SaveOrReport())
        return;
    const int frequencyColumn = FModel->FieldIndex(QStringLiteral("Frequency"));
    const int modeColumn = FModel->FieldIndex(QStringLiteral("RxMode"));
    const int commentColumn = FModel->FieldIndex(QStringLiteral("ShortComment"));
    QList<TBankEntry> entries;
    // Entries are gathered in the order SelectedGridRows returns, before any receiver command
    // runs.
    for (const int row : SelectedGridRows(FrequencyLookupQuery_DBGrid)) {
        entries.push_back({std::int32_t(FModel->index(row, frequencyColumn).data(Qt::EditRole).toLongLong()),
            FModel->index(row, modeColumn).data(Qt::EditRole).toInt(),
            FModel->index(row, commentColumn).data(Qt::EditRole).toString()});
    }
    TDBAOR8200& driver = Rx();
    RunWithReportsOff(driver, [&] { CopyToScanBank(driver, bank, entries); });
    // The bank is shown only when the copy finished; an exception from the copy skips this.
    if (ShowScanBank)
        ShowScanBank(bank);
}

void TFrequencyLookupForm::CopyToScanBank(TDBAOR8200& driver, char bank, const QList<TBankEntry>& entries)
{
    TScanBankMemories memories(driver, Tables(DataModule));
    memories.CopyPause = Pause;
    // repaint paints at once, unlike update, because the copy runs on the GUI thread without
    // returning to the event loop.
    memories.CopyIntoBank(bank, entries, [this] { FrequencyLookupQuery_DBGrid->viewport()->repaint(); });
}

// ---------------------------------------------------------------------------------------------------------------
// CSV exchange

void TFrequencyLookupForm::ImportCsv(const QString& path)
{
    // Unsaved edits are saved before importing. If the save fails, the import does not start.
    if (!FModel->SaveOrReport())
        return;
    ReportCsvImport(MessageOwner(), QStringLiteral("Frequency lookup table"), path,
        [this, &path](const TCsvProgress& progress) {
            return ImportFrequencyLookupCsvFile(Tables(DataModule), path, progress);
        });
    // The model is reopened so imported rows show, with the grid keeping its place.
    ReopenKeepingPlace(FrequencyLookupQuery_DBGrid, FModel);
}

void TFrequencyLookupForm::ExportCsv(const QString& path)
{
    ReportCsvExport(MessageOwner(), QStringLiteral("Frequency lookup table"), path,
        [this] { return FrequencyLookupCsv(Tables(DataModule)); });
}

void TFrequencyLookupForm::ImportCsvActionExecute()
{
    const QString path
        = ChooseCsvFile(MessageOwner(), false, QStringLiteral("Import frequency lookup table"));
    // An empty path means the user cancelled the file dialog.
    if (!path.isEmpty())
        ImportCsv(path);
}

void TFrequencyLookupForm::ExportCsvActionExecute()
{
    const QString path = ChooseCsvFile(MessageOwner(), true, QStringLiteral("Export frequency lookup table"));
    if (!path.isEmpty())
        ExportCsv(path);
}

// A free function, so any window can export the frequency log without a lookup form.
void ExportFrequencyLogCsvActionExecute(QWidget* window, TDataModule1& dataModule)
{
    const QString path = ChooseCsvFile(window, true, QStringLiteral("Export frequency log"));
    if (path.isEmpty())
        return;
    ReportCsvExport(
        window, QStringLiteral("Frequency log"), path, [&dataModule] { return FrequencyLogCsv(dataModule); });
}

void InstallCsvFileMenu(QMenu* fileMenu, QWidget* window, TDataModule1& dataModule,
    TFrequencyLookupForm& lookup, TSpecialFrequenciesForm& special)
{
    // Everything is inserted above the first existing item, in order: log export, separator,
    // lookup import/export, separator, special import/export. With an empty menu, before is null
    // and the items are appended. The last separator is added only when existing items follow.
    QAction* before = fileMenu->actions().isEmpty() ? nullptr : fileMenu->actions().front();
    auto* exportLog = new QAction(QStringLiteral("Export Frequency &Log (CSV)..."), fileMenu);
    exportLog->setObjectName(QStringLiteral("ExportFrequencyLogCsvAction"));
    QObject::connect(exportLog, &QAction::triggered, window,
        [window, &dataModule] { ExportFrequencyLogCsvActionExecute(window, dataModule); });
    fileMenu->insertAction(before, exportLog);
    fileMenu->insertSeparator(before);
    fileMenu->insertActions(before, {lookup.ImportCsvAction, lookup.ExportCsvAction});
    fileMenu->insertSeparator(before);
    fileMenu->insertActions(before, {special.ImportCsvAction, special.ExportCsvAction});
    if (before)
        fileMenu->insertSeparator(before);
}
