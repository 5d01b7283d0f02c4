/*
 * Provides the grid machinery shared by the lookup windows, and the special frequencies window
 * built on it. SetUpLookupGrid wires a QTableView to a TLookupTableModel: a row is saved when the
 * user leaves it, Insert and Delete act on rows, and refused saves are logged and shown.
 * TLookupGridDelegate paints cells through a window's callback and turns one field into a list or
 * a button that calls the window back. ReportCsvImport and ReportCsvExport wrap a window's CSV
 * work with progress, the event log and a message. The window itself paints colours and
 * frequencies, shows a frequency's long comment, picks colours and imports or exports CSV.
 */
#include "tables/SpecialFrequenciesFormUnit.h"

#include "app/FormLocationUnit.h"
#include "app/SplashFormUnit.h"
#include "data/DataModuleUnit.h"
#include "data/SpecialFrequencyColoursUnit.h"
#include "support/EventLogUnit.h"
#include "support/FrequencyTextUnit.h"
#include "support/QuonMessageDlgUnit.h"
#include "tables/LookupTableModelsUnit.h"
#include "tables/ReceiverBracketUnit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

TSpecialFrequenciesForm* SpecialFrequenciesForm = nullptr;

namespace {

QColor ToQColor(TColor colour)
{
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

QString FieldOf(const QModelIndex& index)
{
    const auto* model = qobject_cast<const TLookupTableModel*>(index.model());
    return model ? model->FieldName(index.column()) : QString();
}

// Every table access goes through here, so a missing data module raises EDatabaseError instead of
// being dereferenced.
TDataModule1& Tables(TDataModule1* dataModule)
{
    if (!dataModule)
        throw EDatabaseError(QStringLiteral("no data module"));
    return *dataModule;
}

// An empty path means the user cancelled. A saved name without a suffix gets .csv: "list" becomes
// "list.csv", while "list.txt" is kept as it is.
QString DefaultChooseCsvFile(QWidget* parent, bool save, const QString& title)
{
    const QString filter = QStringLiteral("CSV files (*.csv);;All files (*)");
    if (!save)
        return QFileDialog::getOpenFileName(parent, title, QString(), filter);
    QString path = QFileDialog::getSaveFileName(parent, title, QString(), filter);
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    return path;
}

} // namespace

// A global so that the file choice can be replaced; both CSV actions call it.
std::function<QString(QWidget* parent, bool save, const QString& title)> ChooseCsvFile = DefaultChooseCsvFile;

// ---------------------------------------------------------------------------------------------------------------
// The grid pieces both windows share

TLookupGridDelegate::TLookupGridDelegate(QTableView* grid, TLookupTableModel* model, TDrawCell draw,
    QString ellipsisField, TEllipsisClick ellipsis)
    : QStyledItemDelegate(grid)
    , Grid(grid)
    , Model(model)
    , Draw(std::move(draw))
    , EllipsisField(std::move(ellipsisField))
    , Ellipsis(std::move(ellipsis))
{
}

bool TLookupGridDelegate::IsEllipsisCell(const QModelIndex& index) const
{
    return index.isValid() && Model->FieldName(index.column()) == EllipsisField;
}

bool TLookupGridDelegate::IsFrequencyCell(const QModelIndex& index) const
{
    return index.isValid() && Model->FieldName(index.column()) == QLatin1String("Frequency");
}

// A square as tall as the cell, at its right edge: a cell from x 100 to 199 that is 20 high gives
// x 180 to 199.
QRect TLookupGridDelegate::EllipsisRect(const QRect& cell)
{
    const int side = cell.height();
    return QRect(cell.right() - side + 1, cell.top(), side, side);
}

void TLookupGridDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
    bool drawn = false;
    // Null values, and windows without a callback, get the grid's plain painting.
    if (Draw && !index.data(Qt::EditRole).isNull()) {
        // The grid's own cell (background, selection, focus) without its text, then the window's content.
        cell.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
        drawn = Draw(painter, cell, index);
    }
    // A callback that returns false leaves the cell to the default painting.
    if (!drawn)
        QStyledItemDelegate::paint(painter, option, index);
    // The button is drawn only on the current cell, which is also the only cell where editorEvent
    // accepts a press on it.
    if (IsEllipsisCell(index) && index == Grid->currentIndex()) {
        QStyleOptionButton button;
        button.rect = EllipsisRect(option.rect);
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.text = QStringLiteral("...");
        style->drawControl(QStyle::CE_PushButton, &button, painter, cell.widget);
    }
}

bool TLookupGridDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (IsEllipsisCell(index)) {
        const auto* mouse = dynamic_cast<QMouseEvent*>(event);
        const bool onButton = mouse && event->type() == QEvent::MouseButtonPress
            && index == Grid->currentIndex()
            && EllipsisRect(option.rect).contains(mouse->position().toPoint());
        // On a press on the button, or a double click anywhere in the cell, the callback gets the
        // global mouse position. Returning true keeps the view from starting its own editor.
        if (onButton || (mouse && event->type() == QEvent::MouseButtonDblClick)) {
            Ellipsis(mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QWidget* TLookupGridDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // With choices, the cell is edited through a list whose row numbers are the stored values, as
    // setEditorData and setModelData read and write them.
    if (IsEllipsisCell(index) && !EllipsisChoices.isEmpty()) {
        auto* list = new QComboBox(parent);
        list->addItems(EllipsisChoices);
        return list;
    }
    if (IsEllipsisCell(index)) {
        // The value is never typed: an edit key opens the list or dialog under the cell instead.
        const QPoint where = Grid->viewport()->mapToGlobal(option.rect.bottomLeft());
        // The callback is queued until the event loop runs again, so it opens after the view's
        // edit request has returned without an editor.
        QTimer::singleShot(0, Grid, [click = Ellipsis, where] { click(where); });
        return nullptr;
    }
    if (IsFrequencyCell(index)) {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        return edit;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void TLookupGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* list = qobject_cast<QComboBox*>(editor); list && IsEllipsisCell(index)) {
        const QVariant value = index.data(Qt::EditRole);
        // A null value selects nothing (index -1).
        list->setCurrentIndex(value.isNull() ? -1 : value.toInt());
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && IsFrequencyCell(index)) {
        const QVariant value = index.data(Qt::EditRole);
        // The frequency is edited in the text FormatFrequency gives, without its padding, and
        // ParseReceiverFrequency reads it back in setModelData.
        edit->setText(value.isNull() ? QString() : FormatFrequency(qint32(value.toLongLong())).trimmed());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TLookupGridDelegate::setModelData(
    QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* list = qobject_cast<QComboBox*>(editor); list && IsEllipsisCell(index)) {
        // A value outside the choices stays until one is picked.
        if (list->currentIndex() >= 0 && list->currentIndex() != index.data(Qt::EditRole).toInt())
            model->setData(index, list->currentIndex(), Qt::EditRole);
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit || !IsFrequencyCell(index)) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // Clearing the text stores null; text that does not parse is reported over the grid, and the
    // cell keeps its value.
    const QString text = edit->text().trimmed();
    if (text.isEmpty()) {
        model->setData(index, QVariant(), Qt::EditRole);
        return;
    }
    try {
        model->setData(index, ParseReceiverFrequency(text), Qt::EditRole);
    } catch (const EFrequencyOutOfRange& error) {
        ShowMessageAtControl(QString::fromUtf8(error.what()), TMsgDlgType::mtError, MsgDlgBtn::mbOK, Grid, 0);
    } catch (const EConvertError& error) {
        ShowMessageAtControl(
            QStringLiteral("'%1' is not a frequency (%2). Type it with its unit, as \"145.5 MHz\" or "
                           "\"145500 kHz\", or in hertz, as \"145500000\".")
                .arg(text, QString::fromUtf8(error.what())),
            TMsgDlgType::mtError, MsgDlgBtn::mbOK, Grid, 0);
    }
}

// Each row with any selected cell counts once, since the grid selects cells. The rows come back in
// ascending order, which DeleteSelectedRows relies on.
QList<int> SelectedGridRows(const QTableView* grid)
{
    QList<int> rows;
    for (const QModelIndex& index : grid->selectionModel()->selectedIndexes()) {
        if (!rows.contains(index.row()))
            rows << index.row();
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// SaveQuietly answers with the reason it refused, or empty when the pending row was saved or there
// was none. True means the caller may reopen: either the row was saved, or the user chose to throw
// it away and revertAll dropped it. Cancel keeps the row and returns false.
bool SaveOrAskBeforeReopen(QTableView* grid, TLookupTableModel* model)
{
    const QString refusal = model->SaveQuietly();
    if (refusal.isEmpty())
        return true;
    if (ShowMessageAtControl(refusal
                + QStringLiteral("\n\nThe row being typed cannot be saved as it is. "
                                 "Throw it away?"),
            TMsgDlgType::mtConfirmation, MsgDlgBtn::mbOK | MsgDlgBtn::mbCancel, grid, 0)
        != mrOk)
        return false;
    model->revertAll();
    return true;
}

void ReopenKeepingPlace(QTableView* grid, TLookupTableModel* model)
{
    if (!SaveOrAskBeforeReopen(grid, model))
        return;
    // The current cell and scroll position are taken before Reopen resets the model.
    const QModelIndex current = grid->currentIndex();
    const int scroll = grid->verticalScrollBar()->value();
    model->Reopen();
    // Rows are fetched until the old row exists again or nothing is left. Example: a current row
    // of 120 with only 100 rows after reopening makes row 99 current.
    while (current.isValid() && model->canFetchMore(QModelIndex()) && model->rowCount() <= current.row())
        model->fetchMore(QModelIndex());
    if (current.isValid() && model->rowCount() > 0) {
        const int row = std::min(current.row(), model->rowCount() - 1);
        // NoUpdate moves the current cell without changing the selection.
        grid->selectionModel()->setCurrentIndex(
            model->index(row, current.column()), QItemSelectionModel::NoUpdate);
    }
    grid->verticalScrollBar()->setValue(scroll);
}

namespace {

void DeleteSelectedRows(QTableView* grid, TLookupTableModel* model)
{
    QList<int> rows = SelectedGridRows(grid);
    if (rows.isEmpty() && grid->currentIndex().isValid())
        rows << grid->currentIndex().row();
    if (rows.isEmpty())
        return;
    const QString question = rows.size() == 1 ? QStringLiteral("Delete record?")
                                              : QStringLiteral("Delete all selected records?");
    if (ShowMessageAtControl(
            question, TMsgDlgType::mtConfirmation, MsgDlgBtn::mbOK | MsgDlgBtn::mbCancel, grid, 0)
        != mrOk)
        return;
    // Removing from the highest row down keeps the lower row numbers valid: rows 2 and 5 are
    // removed as 5, then 2.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        model->removeRow(*row);
    // The model is reopened after the removals, keeping the current place.
    ReopenKeepingPlace(grid, model);
}

void InsertRow(QTableView* grid, TLookupTableModel* model)
{
    // The row being edited is saved first; a refusal stops the insert.
    if (!model->SaveOrReport())
        return;
    const QModelIndex current = grid->currentIndex();
    // The new row goes below the current one, or at the end when there is none, and editing starts
    // in its first column.
    const int row = current.isValid() ? current.row() + 1 : model->rowCount();
    if (!model->insertRow(row))
        return;
    const QModelIndex first = model->index(row, 0);
    grid->setCurrentIndex(first);
    grid->edit(first);
}

QAction* AddGridAction(
    QTableView* grid, const char* name, const QString& caption, const QList<QKeySequence>& keys)
{
    auto* action = new QAction(caption, grid);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    // The keys act only while focus is in the grid or its editors, and the same actions fill the
    // grid's context menu.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    grid->addAction(action);
    return action;
}

} // namespace

// The grid selects single cells across rows (extended selection) and starts editing on a double
// click, an edit key or any typed key.
void SetUpLookupGrid(QTableView* grid, TLookupTableModel* model, const QString& logName)
{
    grid->setModel(model);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed);
    grid->setTabKeyNavigation(true);
    grid->setShowGrid(true);
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    // Pointing hand over the titles (they order the view), the default cursor elsewhere.
    grid->horizontalHeader()->setCursor(Qt::PointingHandCursor);
    grid->viewport()->setCursor(Qt::ArrowCursor);

    // Leaving a row saves it; a row just added is checked only when the user leaves it, not when it appears.
    // The view's own hook submits at every row change, the new row's arrival included: it is replaced.
    QObject::disconnect(
        grid->selectionModel(), SIGNAL(currentRowChanged(QModelIndex, QModelIndex)), model, SLOT(submit()));
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, model,
        [model](const QModelIndex&, const QModelIndex& previous) {
            // Only the row being typed is submitted when the user leaves it; moving between saved
            // rows writes nothing.
            if (previous.isValid() && model->PendingRow() == previous.row())
                model->submit();
        });
    // A refused save is both logged under the window's name and shown over the grid.
    QObject::connect(model, &TLookupTableModel::SaveRefused, grid, [grid, logName](const QString& message) {
        AddToEventLog(logName + QStringLiteral(" ") + message, clRed, true);
        ShowMessageAtControl(message, TMsgDlgType::mtError, MsgDlgBtn::mbOK, grid, 0);
    });

    QAction* insert
        = AddGridAction(grid, "InsertRowAction", QStringLiteral("Add row"), {QKeySequence(Qt::Key_Insert)});
    QObject::connect(insert, &QAction::triggered, grid, [grid, model] { InsertRow(grid, model); });
    QAction* remove = AddGridAction(grid, "DeleteRowsAction", QStringLiteral("Delete rows"),
        {QKeySequence(Qt::CTRL | Qt::Key_Delete), QKeySequence(Qt::Key_Delete)});
    QObject::connect(remove, &QAction::triggered, grid, [grid, model] { DeleteSelectedRows(grid, model); });
    // Every action added to the grid, these two and any a window adds later, appears in its
    // right-click menu.
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
}

// ---------------------------------------------------------------------------------------------------------------
// CSV outcome

namespace {
// The progress window over the importing window for the scope of an import, with the hourglass.
class TImportProgress {
public:
    // Without a splash form nothing is shown, but the hourglass still covers the import.
    TImportProgress(QWidget* window, const QString& what)
    {
        if (SplashForm) {
            SplashForm->PlaceOver(window, true);
            SplashForm->show();
            ShowProgressStatus(QStringLiteral("Importing ") + what);
            ShowProgress(0, 1000, 0);
        }
    }
    ~TImportProgress() { HideProgressWindow(); }
    TImportProgress(const TImportProgress&) = delete;
    TImportProgress& operator=(const TImportProgress&) = delete;

    void Tell(qint64 done, qint64 total) const
    {
        // Progress runs in thousandths: 250 done of 1000 shows 250, and a total of 0 shows 0.
        ShowProgress(0, 1000, total > 0 ? int(done * 1000 / total) : 0);
        KeepWindowsPainted();
    }

private:
    THourglass Hourglass;
};
} // namespace

void ReportCsvImport(QWidget* window, const QString& what, const QString& path,
    const std::function<TCsvImportResult(const TCsvProgress& progress)>& import)
{
    try {
        // The progress object lives only inside this lambda, so the progress window is hidden
        // before the summary message appears, and also when import throws.
        const TCsvImportResult result = [&] {
            const TImportProgress progress(window, what);
            return import([&progress](qint64 done, qint64 total) { progress.Tell(done, total); });
        }();
        const QString summary = CsvImportSummary(result);
        // The log gets the summary's first line and the message gets all of it; any refused row
        // makes the message a warning.
        AddToEventLog(QStringLiteral("%1 imported from %2: %3").arg(what, path, summary.section(u'\n', 0, 0)),
            clGray, false);
        ShowMessageAtControl(QStringLiteral("%1 imported from %2:\n%3").arg(what, path, summary),
            result.Refused > 0 ? TMsgDlgType::mtWarning : TMsgDlgType::mtInformation, MsgDlgBtn::mbOK, window,
            0);
    } catch (const std::exception& error) {
        const QString message = QStringLiteral("%1 not imported: nothing was changed.\n%2\n%3")
                                    .arg(what, path, QString::fromUtf8(error.what()));
        // simplified joins the message's lines into one for the log.
        AddToEventLog(message.simplified(), clRed, true);
        ShowMessageAtControl(message, TMsgDlgType::mtError, MsgDlgBtn::mbOK, window, 0);
    }
}

void ReportCsvExport(
    QWidget* window, const QString& what, const QString& path, const std::function<QByteArray()>& text)
{
    try {
        // The CSV text is built before the file is written. An exception from either step is
        // logged and shown; success is only logged.
        WriteCsvFile(path, text());
        AddToEventLog(QStringLiteral("%1 exported to %2").arg(what, path), clGray, false);
    } catch (const std::exception& error) {
        const QString message
            = QStringLiteral("%1 not exported.\n%2").arg(what, QString::fromUtf8(error.what()));
        AddToEventLog(message.simplified(), clRed, true);
        ShowMessageAtControl(message, TMsgDlgType::mtError, MsgDlgBtn::mbOK, window, 0);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The window

TSpecialFrequenciesForm::TSpecialFrequenciesForm(TDataModule1& dataModule, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , DataModule(&dataModule)
{
    setObjectName(QStringLiteral("SpecialFrequenciesForm"));
    setWindowTitle(QStringLiteral("SpecialFrequencies"));
    // FModel must exist before CreateControls, which hands it to the grid and its delegate.
    FModel = SpecialFrequenciesTableModel(Tables(DataModule));
    CreateControls();
    // A row the grid writes (or deletes) changes what the other grids paint: the colours are read again
    // once the write is done.
    ColourReload.setSingleShot(true);
    ColourReload.setInterval(0);
    connect(&ColourReload, &QTimer::timeout, this,
        [this] { ReloadSpecialColours(Tables(DataModule), QStringLiteral("TSpecialFrequenciesForm")); });
    const auto reloadSoon = [this] { ColourReload.start(); };
    connect(FModel, &QSqlTableModel::beforeInsert, this, reloadSoon);
    connect(FModel, &QSqlTableModel::beforeUpdate, this, reloadSoon);
    connect(FModel, &QSqlTableModel::beforeDelete, this, reloadSoon);
    resize(640, 302); // every column's title shows
}

TSpecialFrequenciesForm::~TSpecialFrequenciesForm()
{
    // The window's place is stored when it is destroyed and restored on its first show.
    StoreFormLocation(this, DataModule);
}

void TSpecialFrequenciesForm::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    SpecialFrequenciesQuery_DBGrid = new QTableView(this);
    SpecialFrequenciesQuery_DBGrid->setObjectName(QStringLiteral("SpecialFrequenciesQuery_DBGrid"));
    SetUpLookupGrid(SpecialFrequenciesQuery_DBGrid, FModel, QStringLiteral("TSpecialFrequenciesForm"));
    SpecialFrequenciesQuery_DBGrid->setItemDelegate(new TLookupGridDelegate(
        SpecialFrequenciesQuery_DBGrid, FModel,
        [this](QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) {
            return SpecialFrequenciesQuery_DBGridDrawColumnCell(painter, option, index);
        },
        QStringLiteral("DisplayColour"),
        [this](const QPoint&) { SpecialFrequenciesQuery_DBGridEditButtonClick(); }));
    SpecialFrequenciesQuery_DBGrid->setColumnWidth(FModel->FieldIndex(QStringLiteral("Frequency")), 90);
    // The switch columns as wide as their titles.
    SpecialFrequenciesQuery_DBGrid->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    SpecialFrequenciesQuery_DBGrid->setColumnWidth(FModel->FieldIndex(QStringLiteral("Frequency")),
        SpecialFrequenciesQuery_DBGrid->fontMetrics().horizontalAdvance(QStringLiteral(" 1296.000000 MHz"))
            + 16);
    connect(SpecialFrequenciesQuery_DBGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
        &TSpecialFrequenciesForm::SpecialFrequenciesQuery_DBGridTitleClick);
    // Each move of the current cell updates the long comment below the grid.
    connect(SpecialFrequenciesQuery_DBGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
        &TSpecialFrequenciesForm::SpecialFrequenciesQuery_DBGridCellClick);
    layout->addWidget(SpecialFrequenciesQuery_DBGrid, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(35);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch keeps the comment line at the panel's bottom edge.
    panelLayout->addStretch(1);
    LongCommentPanel = new QLabel(Panel1);
    LongCommentPanel->setObjectName(QStringLiteral("LongCommentPanel"));
    LongCommentPanel->setFixedHeight(17);
    LongCommentPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LongCommentPanel->setFrameShape(QFrame::Panel);
    LongCommentPanel->setFrameShadow(QFrame::Sunken);
    panelLayout->addWidget(LongCommentPanel);
    layout->addWidget(Panel1);

    ImportCsvAction = new QAction(QStringLiteral("Import Special &Frequencies (CSV)..."), this);
    ImportCsvAction->setObjectName(QStringLiteral("ImportCsvAction"));
    connect(ImportCsvAction, &QAction::triggered, this, &TSpecialFrequenciesForm::ImportCsvActionExecute);
    ExportCsvAction = new QAction(QStringLiteral("Export Special F&requencies (CSV)..."), this);
    ExportCsvAction->setObjectName(QStringLiteral("ExportCsvAction"));
    connect(ExportCsvAction, &QAction::triggered, this, &TSpecialFrequenciesForm::ExportCsvActionExecute);
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    // These follow, after a separator, the Add and Delete row actions that SetUpLookupGrid put in
    // the context menu.
    SpecialFrequenciesQuery_DBGrid->addActions({separator, ImportCsvAction, ExportCsvAction});
}

void TSpecialFrequenciesForm::showEvent(QShowEvent* event)
{
    if (!FirstShowDone) {
        FirstShowDone = true;
        RestoreFormLocation(this, DataModule);
    }
    QWidget::showEvent(event);
}

// Refresh saves or asks about a pending row first, and keeps the current cell and scroll position.
void TSpecialFrequenciesForm::Refresh()
{
    ReopenKeepingPlace(SpecialFrequenciesQuery_DBGrid, FModel);
}

bool TSpecialFrequenciesForm::SpecialFrequenciesQuery_DBGridDrawColumnCell(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    try {
        const QString field = FieldOf(index);
        const QVariant value = index.data(Qt::EditRole);
        if (field == QLatin1String("DisplayColour")) {
            // The colour cell is filled with the stored colour inside a 1-pixel border; no text is
            // drawn.
            painter->fillRect(option.rect.adjusted(1, 1, -1, -1), ToQColor(TColor(value.toLongLong())));
            return true;
        }
        // Other fields return false and get the grid's default painting.
        if (field != QLatin1String("Frequency"))
            return false;
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setClipRect(option.rect); // a narrow column cuts the text, as the grid's own cells do
        painter->setFont(option.font);
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QFontMetrics metrics(option.font);
        const QRect rect = option.rect;
        // The baseline centres the text vertically: a 22-pixel row with a 16-pixel font of ascent
        // 13 gives top + 3 + 13.
        painter->drawText(rect.left() + 2,
            rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent(),
            FormatFrequency(qint32(value.toLongLong())));
        painter->restore();
        return true;
    } catch (const std::exception& error) {
        AddToEventLog(QStringLiteral("TSpecialFrequenciesForm.SpecialFrequenciesQuery_DBGridDrawColumnCell ")
                + QString::fromUtf8(error.what()),
            clRed, true);
        // Returns true even on failure, so the delegate paints nothing over the background already
        // drawn.
        return true;
    }
}

void TSpecialFrequenciesForm::SpecialFrequenciesQuery_DBGridCellClick(const QModelIndex& current)
{
    QString longComment;
    const QVariant value = current.data(Qt::EditRole);
    // Only a non-null frequency cell has a long comment; any other cell clears the panel. The mode
    // and short comment are not used here.
    if (FieldOf(current) == QLatin1String("Frequency") && !value.isNull() && DataModule) {
        int mode = -1;
        QString shortComment;
        DataModule->LookupFrequency(std::int32_t(value.toLongLong()), mode, shortComment, longComment);
    }
    LongCommentPanel->setText(longComment);
}

void TSpecialFrequenciesForm::SpecialFrequenciesQuery_DBGridEditButtonClick()
{
    const QModelIndex current = SpecialFrequenciesQuery_DBGrid->currentIndex();
    if (FieldOf(current) != QLatin1String("DisplayColour"))
        return;
    // The picker starts at the last colour picked in this window, not at the cell's own colour.
    const std::optional<TColor> chosen = PickColour(LastPickedColour, this);
    if (!chosen)
        return;
    LastPickedColour = *chosen;
    // A different row still being edited is saved (or refused) first.
    const int pending = FModel->PendingRow();
    // A different pending row that cannot be saved stops the change; the current row's own pending
    // edit is saved along with the colour.
    if (pending >= 0 && pending != current.row() && !FModel->SaveOrReport())
        return;
    if (FModel->setData(current, qint64(*chosen), Qt::EditRole))
        FModel->SaveOrReport();
}

void TSpecialFrequenciesForm::SpecialFrequenciesQuery_DBGridTitleClick(int column)
{
    const QString field = FModel->FieldName(column);
    // A column without a field name is ignored, and a pending row must be saved or thrown away
    // before OrderBy reorders the rows.
    if (field.isEmpty() || !SaveOrAskBeforeReopen(SpecialFrequenciesQuery_DBGrid, FModel))
        return;
    FModel->OrderBy(field);
}

void TSpecialFrequenciesForm::ImportCsv(const QString& path)
{
    // The row being typed is saved first; a refusal stops the import before any file is read.
    if (!FModel->SaveOrReport())
        return;
    ReportCsvImport(
        this, QStringLiteral("Special frequencies"), path, [this, &path](const TCsvProgress& progress) {
            return ImportSpecialFrequenciesCsvFile(Tables(DataModule), path, progress);
        });
    // The grid and the colours are read again whether the import succeeded or not, since
    // ReportCsvImport catches its failures.
    Refresh();
    ReloadSpecialColours(Tables(DataModule), QStringLiteral("TSpecialFrequenciesForm"));
}

void ReloadSpecialColours(TDataModule1& dataModule, const QString& logName)
{
    try {
        // A failed reload is logged and not raised, so the timer and import callers carry on.
        dataModule.SpecialFrequencyColours().Reload();
    } catch (const std::exception& error) {
        AddToEventLog(logName + QStringLiteral(".ReloadSpecialColours ") + QString::fromUtf8(error.what()),
            clRed, true);
    }
}

void TSpecialFrequenciesForm::ExportCsv(const QString& path)
{
    ReportCsvExport(this, QStringLiteral("Special frequencies"), path,
        [this] { return SpecialFrequenciesCsv(Tables(DataModule)); });
}

void TSpecialFrequenciesForm::ImportCsvActionExecute()
{
    const QString path = ChooseCsvFile(this, false, QStringLiteral("Import special frequencies"));
    // An empty path is a cancelled choice.
    if (!path.isEmpty())
        ImportCsv(path);
}

void TSpecialFrequenciesForm::ExportCsvActionExecute()
{
    // With the default chooser, a name without a suffix gets .csv.
    const QString path = ChooseCsvFile(this, true, QStringLiteral("Export special frequencies"));
    if (!path.isEmpty())
        ExportCsv(path);
}
