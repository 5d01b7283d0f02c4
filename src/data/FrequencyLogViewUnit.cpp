/*
 * Presents the frequency log query to the grid as a flat table and lays on top of it the rows
 * stored since the query was opened. The query's reset and insert signals are passed on, so the
 * view's rows follow the query. ShowRow puts a stored row either into Replaced, keyed by a source
 * row, or into Appended, after the last source row; it finds the row through a map from frequency
 * to row, built at first use by fetching the whole query. Every reset of the source drops those
 * changes and the map. A selection model over the view acts as the dataset cursor, and a change of
 * its current row repaints the marker in the vertical header.
 */
#include "data/FrequencyLogViewUnit.h"

#include "data/DataModuleQueryUnit.h"
#include "support/DateTimeUnit.h"

#include <QSqlRecord>
#include <QTime>

#include <cmath>

namespace {

// Columns are found by these field names in the query's record, not by their position.
const QString FrequencyField = QStringLiteral("Frequency");
const QString LastSquelchDateTimeField = QStringLiteral("LastSquelchDateTime");
const QString SquelchDurationField = QStringLiteral("SquelchDuration");

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The view

TFrequencyLogView::TFrequencyLogView(TDataModuleQuery* source, QObject* parent)
    : QAbstractTableModel(parent)
    , Source(source)
    , FCursor(new QItemSelectionModel(this, this))
{
    setObjectName(QStringLiteral("FrequencyLogView"));
    // The source's resets and inserts are repeated as the view's own, so the view's row count
    // stays equal to the source rows plus the appended rows, with source rows first.
    connect(Source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    // SourceReset runs between the begin and the end of the reset, so the grid never sees the old
    // changes laid over the new result.
    connect(Source, &QAbstractItemModel::modelReset, this, [this] {
        SourceReset();
        endResetModel();
    });
    connect(Source, &QAbstractItemModel::rowsAboutToBeInserted, this,
        [this](const QModelIndex&, int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(Source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(Source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    // When the query object is destroyed, the view empties itself and stops using the pointer.
    connect(Source, &QObject::destroyed, this, [this] {
        beginResetModel();
        Source = nullptr;
        SourceReset();
        endResetModel();
    });
    // Only the header sections of the previous and the new current row are repainted, because only
    // they gain or lose the marker.
    connect(FCursor, &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current, const QModelIndex& previous) {
            for (const QModelIndex& index : {previous, current}) {
                if (index.isValid())
                    Q_EMIT headerDataChanged(Qt::Vertical, index.row(), index.row());
            }
        });
    // Reads FrequencyColumn from the source's record as it is at construction.
    SourceReset();
}

// The changes and the map point at rows of the old result, so they are dropped. RowOf builds the
// map again on its next call.
void TFrequencyLogView::SourceReset()
{
    Replaced.clear();
    Appended.clear();
    RowIndex.clear();
    RowIndexBuilt = false;
    FrequencyColumn = Source ? Source->record().indexOf(FrequencyField) : -1;
}

int TFrequencyLogView::SourceRows() const
{
    return Source ? Source->rowCount() : 0;
}

QString TFrequencyLogView::FieldName(int column) const
{
    if (!Source || column < 0 || column >= Source->record().count())
        return {};
    return Source->record().fieldName(column);
}

int TFrequencyLogView::rowCount(const QModelIndex& parent) const
{
    // Appended rows follow the source rows. The table is flat, so a valid parent has no rows.
    return parent.isValid() ? 0 : SourceRows() + int(Appended.size());
}

int TFrequencyLogView::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !Source ? 0 : Source->columnCount();
}

bool TFrequencyLogView::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && Source && Source->canFetchMore(QModelIndex());
}

void TFrequencyLogView::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        Source->fetchMore(QModelIndex());
}

QVariant TFrequencyLogView::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !Source)
        return {};
    const int row = index.row();
    const int sourceRows = SourceRows();
    QVariant value;
    // Roles other than display and edit come from the source for source rows; appended rows have
    // nothing for them.
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        if (row < sourceRows)
            return Source->data(Source->index(row, index.column()), role);
        return {};
    }
    if (row < sourceRows) {
        const auto replaced = Replaced.constFind(row);
        // A replaced row takes the place of the source in every column.
        value = replaced != Replaced.constEnd() ? replaced->value(index.column())
                                                : Source->data(Source->index(row, index.column()), role);
    } else if (row - sourceRows < Appended.size()) {
        value = Appended[row - sourceRows].value(index.column());
    }
    // Display formats LastSquelchDateTime with FormatDateTime, while the edit role keeps the raw
    // day number.
    if (role == Qt::DisplayRole && !value.isNull() && FieldName(index.column()) == LastSquelchDateTimeField)
        return FormatDateTime(value.toDouble());
    return value;
}

QVariant TFrequencyLogView::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // The row indicator: a marker on the current row, nothing elsewhere.
        if (role == Qt::DisplayRole)
            return FCursor->currentIndex().row() == section ? QStringLiteral("\u25B8") : QString();
        return {};
    }
    return Source ? Source->headerData(section, orientation, role) : QVariant();
}

// Fetches every remaining source row first, since a frequency not yet fetched would be missed, and
// ShowRow would then append it a second time. Values are read through data(), so replaced rows
// count. If the query has no Frequency column the map stays empty, and ShowRow appends every row.
// For duplicate frequencies the later row is kept.
void TFrequencyLogView::BuildRowIndex()
{
    while (Source && Source->canFetchMore(QModelIndex()))
        Source->fetchMore(QModelIndex());
    RowIndex.clear();
    const int rows = SourceRows();
    RowIndex.reserve(rows);
    if (FrequencyColumn >= 0) {
        for (int row = 0; row < rows; ++row)
            RowIndex.insert(std::int32_t(data(index(row, FrequencyColumn), Qt::EditRole).toLongLong()), row);
    }
    RowIndexBuilt = true;
}

int TFrequencyLogView::RowOf(std::int32_t frequency)
{
    if (!RowIndexBuilt)
        BuildRowIndex();
    // -1 means the frequency is shown in no row.
    return RowIndex.value(frequency, -1);
}

// Puts each field at the column found by its name in the query's record. Fields the record lacks
// are skipped, and columns without a field stay null.
QVector<QVariant> TFrequencyLogView::ValuesOf(const TFrequencyLogRow& row) const
{
    QVector<QVariant> values(columnCount());
    const QSqlRecord record = Source->record();
    auto put = [&](const char* field, const QVariant& value) {
        const int column = record.indexOf(QLatin1String(field));
        if (column >= 0)
            values[column] = value;
    };
    put("Frequency", row.Frequency);
    put("LastSquelchDateTime", row.LastSquelchDateTime);
    put("SquelchCount", row.SquelchCount);
    put("SquelchDuration", row.SquelchDuration);
    put("MemoryId", row.MemoryId);
    put("ShortComment", row.ShortComment);
    put("LongComment", row.LongComment);
    return values;
}

int TFrequencyLogView::ShowRow(const TFrequencyLogRow& row)
{
    if (!Source || columnCount() == 0)
        return -1;
    // The first call after an opening may fetch the whole query.
    int shown = RowOf(row.Frequency);
    if (shown >= 0) {
        // A source row is covered through Replaced; an appended row is overwritten in place.
        if (shown < SourceRows())
            Replaced.insert(shown, ValuesOf(row));
        else
            Appended[shown - SourceRows()] = ValuesOf(row);
        Q_EMIT dataChanged(index(shown, 0), index(shown, columnCount() - 1));
        return shown;
    }
    // A new frequency goes after the last row and into the map, so a second report for it replaces
    // this row instead of adding another.
    shown = rowCount();
    beginInsertRows(QModelIndex(), shown, shown);
    Appended.push_back(ValuesOf(row));
    RowIndex.insert(row.Frequency, shown);
    endInsertRows();
    return shown;
}

void TFrequencyLogView::MakeCurrent(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // ClearAndSelect together with Rows selects the whole row and drops any earlier selection.
    FCursor->setCurrentIndex(index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

TFrequencyLogColumn FrequencyLogDrawnColumn(const QModelIndex& index)
{
    // Any model other than this view gives Other.
    const auto* view = qobject_cast<const TFrequencyLogView*>(index.model());
    if (!view)
        return TFrequencyLogColumn::Other;
    const QString field = view->FieldName(index.column());
    if (field == FrequencyField)
        return TFrequencyLogColumn::Frequency;
    if (field == SquelchDurationField)
        return TFrequencyLogColumn::SquelchDuration;
    return TFrequencyLogColumn::Other;
}

// Shows only the fractional part of the day count as a time of day; whole days are dropped, and a
// negative duration uses the size of its fraction. With MillisecondsPerDay at 86 400 000, 1.5 days
// keeps 0.5, which is 43 200 000 ms and shows as "12:00:00.000". A fraction that rounds up to a
// full day wraps to 0, since a QTime cannot hold 24:00.
QString FormatDurationText(double days)
{
    const double fraction = std::fabs(days - std::trunc(days));
    auto ms = qint64(std::llround(fraction * MillisecondsPerDay));
    if (ms >= qint64(MillisecondsPerDay))
        ms = 0;
    return QTime::fromMSecsSinceStartOfDay(int(ms)).toString(QStringLiteral("HH:mm:ss.zzz"));
}
