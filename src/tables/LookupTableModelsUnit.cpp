/*
 * Implements the editable SQL views behind the lookup and special frequencies grids on top of
 * QSqlTableModel. The base model builds its own SELECT from a subclass's WHERE clause and bound
 * values, then the chosen order with the key columns as tie-breakers, and writes a row when the
 * user leaves it. A refused write becomes a user message through the virtual RefusalMessage and is
 * emitted through SaveRefused once, until an edit, insert, removal or reopen clears the flag.
 * Subclasses supply the table, key, filter and the starting values of a new row through
 * primeInsert. The data module owns one model of each kind, made and opened on first request,
 * while WriteSpecialFrequency writes directly with an upsert.
 */
#include "tables/LookupTableModelsUnit.h"

#include "data/DataModuleUnit.h"
#include "receiver/AOR8200Unit.h"
#include "support/Colour.h"
#include "support/FrequencyTextUnit.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The two refusals a user can cause from the grid, as SQLite words them (the driver reports only the primary
// result code, the same for both).
bool IsUniqueViolation(const QSqlError& error)
{
    return error.databaseText().contains(QLatin1String("UNIQUE constraint failed"));
}

bool IsNotNullViolation(const QSqlError& error)
{
    return error.databaseText().contains(QLatin1String("NOT NULL constraint failed"));
}

// Formatted only when the value converts to an integer that fits in qint32; otherwise the value's
// own text is used, so a non-numeric entry still appears in the message.
QString FrequencyText(const QVariant& value)
{
    bool ok = false;
    const qint64 hertz = value.toLongLong(&ok);
    if (!ok || hertz < INT32_MIN || hertz > INT32_MAX)
        return value.toString();
    return FormatFrequency(qint32(hertz)).trimmed();
}

// "NOT NULL constraint failed: Table.Column" names the column after the last dot.
QString MissingColumn(const QSqlError& error)
{
    const QString text = error.databaseText();
    const qsizetype dot = text.lastIndexOf(u'.');
    // Text without a dot gives an empty name, and RefusalMessage then falls back to the general
    // message.
    return dot < 0 ? QString() : text.mid(dot + 1).trimmed();
}

// A value a new row starts with; it is written with the row even when the user never touches it.
void SetNewRowValue(QSqlRecord& record, const QString& field, const QVariant& value)
{
    record.setValue(field, value);
    // Marking the field as generated makes QSqlTableModel include it in the INSERT.
    record.setGenerated(field, true);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

TLookupTableModel::TLookupTableModel(const QString& tableName, const QStringList& keyFields,
    const QString& defaultOrder, const QSqlDatabase& database, QObject* parent)
    : QSqlTableModel(parent, database)
    , DefaultOrder(defaultOrder)
    , Order(defaultOrder)
{
    setTable(tableName);
    // Edits stay in the model's cache until the current row changes, and then submit() writes
    // them.
    setEditStrategy(OnRowChange);
    // The driver sees no primary key in a unique index; without one every column would identify the row.
    QSqlIndex key(QString(), QStringLiteral("C_PK"));
    const QSqlRecord columns = database.record(tableName);
    for (const QString& field : keyFields)
        key.append(columns.field(field));
    setPrimaryKey(key);
    // primeInsert fires for each inserted row, so every new row starts with the subclass's values.
    connect(
        this, &QSqlTableModel::primeInsert, this, [this](int, QSqlRecord& record) { PrimeNewRow(record); });
}

QString TLookupTableModel::FieldName(int column) const
{
    return record().fieldName(column);
}

int TLookupTableModel::FieldIndex(const QString& fieldName) const
{
    return record().indexOf(fieldName);
}

bool TLookupTableModel::IsBooleanColumn(int column) const
{
    return BooleanFields.contains(FieldName(column));
}

bool TLookupTableModel::OrderBy(const QString& fieldName)
{
    // Only the table's own column names reach the SQL text.
    const int column = FieldIndex(fieldName);
    if (column < 0)
        return false;
    // The record's own spelling of the name is stored, not the caller's text.
    Order = FieldName(column);
    Reopen();
    return true;
}

void TLookupTableModel::Reopen()
{
    // Callers of Reopen must be ready for EDatabaseError, whereas select() only returns false.
    if (!select())
        throw EDatabaseError(tableName() + QStringLiteral(": ") + lastError().text());
}

bool TLookupTableModel::select()
{
    if (tableName().isEmpty())
        return false;
    // Reopening drops every unsaved edit and inserted row, including a refused row still shown as
    // typed.
    revertAll();
    QString sql = QStringLiteral("SELECT * FROM ") + tableName();
    const QString where = WhereClause();
    if (!where.isEmpty())
        sql += u' ' + where;
    // The key columns break ties, so rows keep their places between openings.
    QStringList order {Order};
    const QSqlIndex key = primaryKey();
    for (int i = 0; i < key.count(); ++i) {
        if (key.fieldName(i) != Order)
            order << key.fieldName(i);
    }
    sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));

    QSqlQuery query(database());
    if (!query.prepare(sql)) {
        setLastError(query.lastError());
        return false;
    }
    // The values are bound by position, so WhereValues must list them in the order of the ?
    // placeholders in WhereClause.
    for (const QVariant& value : WhereValues())
        query.addBindValue(value);
    if (!query.exec()) {
        setLastError(query.lastError());
        return false;
    }
    // The model is given the prepared query itself, bypassing QSqlTableModel's own SELECT, which
    // has no bound values.
    QSqlQueryModel::setQuery(std::move(query));
    RefusalReported = false;
    // setQuery can record an error of its own, which is checked here.
    return !lastError().isValid();
}

int TLookupTableModel::PendingRow() const
{
    // This is a quick exit when nothing is pending; otherwise every cell is scanned and the first
    // dirty row wins.
    if (!isDirty())
        return -1;
    for (int row = 0; row < rowCount(); ++row) {
        for (int column = 0; column < columnCount(); ++column) {
            if (isDirty(index(row, column)))
                return row;
        }
    }
    return -1;
}

bool TLookupTableModel::submit()
{
    // Having nothing to write counts as success, so the grid can move on.
    if (!isDirty())
        return true;
    if (QSqlTableModel::submit())
        return true;
    // The flag stays set until setData, insertRows, removeRows, select or SaveOrReport clears it,
    // so repeated row changes over the same refusal stay silent.
    if (!RefusalReported) {
        RefusalReported = true;
        Q_EMIT SaveRefused(RefusalMessage(PendingRow(), lastError()));
    }
    return false;
}

bool TLookupTableModel::SaveOrReport()
{
    // Clearing the flag first means the refusal is emitted even if it was already reported.
    RefusalReported = false;
    return submit();
}

QString TLookupTableModel::SaveQuietly()
{
    // The base submit is called directly, so neither the flag nor the signal is touched.
    if (!isDirty() || QSqlTableModel::submit())
        return {};
    return RefusalMessage(PendingRow(), lastError());
}

QString TLookupTableModel::RefusalMessage(int, const QSqlError& error) const
{
    // "NOT NULL constraint failed: FrequencyLookupTable_.Frequency" gives "Frequency needs a
    // value."
    if (IsNotNullViolation(error) && !MissingColumn(error).isEmpty())
        return MissingColumn(error) + QStringLiteral(" needs a value.");
    return QStringLiteral("The row cannot be saved: ") + error.text();
}

QVariant TLookupTableModel::data(const QModelIndex& index, int role) const
{
    if (index.isValid() && IsBooleanColumn(index.column())) {
        // Boolean columns read the stored value: NULL shows no check state, and the display text
        // is suppressed so that 1 appears as a tick rather than "1".
        const QVariant value = QSqlTableModel::data(index, Qt::EditRole);
        if (role == Qt::CheckStateRole)
            return value.isNull() ? QVariant() : QVariant(value.toBool() ? Qt::Checked : Qt::Unchecked);
        if (role == Qt::DisplayRole)
            return {};
    }
    return QSqlTableModel::data(index, role);
}

bool TLookupTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Any edit counts as a change to the row, so its next refusal is reported again.
    RefusalReported = false;
    if (role == Qt::CheckStateRole && index.isValid() && IsBooleanColumn(index.column()))
        return QSqlTableModel::setData(index, value.toInt() == Qt::Checked ? 1 : 0, Qt::EditRole);
    return QSqlTableModel::setData(index, value, role);
}

bool TLookupTableModel::insertRows(int row, int count, const QModelIndex& parent)
{
    RefusalReported = false;
    return QSqlTableModel::insertRows(row, count, parent);
}

bool TLookupTableModel::removeRows(int row, int count, const QModelIndex& parent)
{
    RefusalReported = false;
    return QSqlTableModel::removeRows(row, count, parent);
}

Qt::ItemFlags TLookupTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QSqlTableModel::flags(index);
    if (index.isValid() && IsBooleanColumn(index.column()))
        result |= Qt::ItemIsUserCheckable;
    return result;
}

// ---------------------------------------------------------------------------------------------------------------

TFrequencyLookupTableModel::TFrequencyLookupTableModel(const QSqlDatabase& database, QObject* parent)
    : TLookupTableModel(QStringLiteral("FrequencyLookupTable_"),
        {QStringLiteral("Frequency"), QStringLiteral("RxMode")}, QStringLiteral("Frequency"), database,
        parent)
{
    setObjectName(QStringLiteral("FrequencyLookupTableModel"));
}

void TFrequencyLookupTableModel::SetFilterText(const QString& text)
{
    Filter = text;
    // A new filter also returns to frequency order, and the reopen discards any unsaved edit.
    ResetOrder();
    Reopen();
}

// instr matches the text as it is, with no wildcard or escape characters of its own.
QString TFrequencyLookupTableModel::WhereClause() const
{
    return Filter.isEmpty() ? QString() : QStringLiteral("WHERE instr(lower(LongComment), lower(?)) > 0");
}

QVariantList TFrequencyLookupTableModel::WhereValues() const
{
    return Filter.isEmpty() ? QVariantList() : QVariantList {Filter};
}

QString TFrequencyLookupTableModel::RefusalMessage(int row, const QSqlError& error) const
{
    if (!IsUniqueViolation(error))
        return TLookupTableModel::RefusalMessage(row, error);
    // The refused row is still in the cache, so the frequency and mode read here are the values
    // the user typed.
    const QVariant frequency = data(index(row, FieldIndex(QStringLiteral("Frequency"))), Qt::EditRole);
    const int mode = data(index(row, FieldIndex(QStringLiteral("RxMode"))), Qt::EditRole).toInt();
    return QStringLiteral("%1 %2 is already in the lookup table: each frequency may have one row per "
                          "receive mode.")
        .arg(FrequencyText(frequency), RxModeName(AOR8200RxModeType(mode)));
}

// The frequency is left for the user to type: a row saved without one is refused.
void TFrequencyLookupTableModel::PrimeNewRow(QSqlRecord& record) const
{
    // New rows start in AM with empty comments, and Frequency is left unset.
    SetNewRowValue(record, QStringLiteral("RxMode"), int(AOR8200RxModeAM));
    SetNewRowValue(record, QStringLiteral("ShortComment"), QString(""));
    SetNewRowValue(record, QStringLiteral("LongComment"), QString(""));
}

// ---------------------------------------------------------------------------------------------------------------

TSpecialFrequenciesTableModel::TSpecialFrequenciesTableModel(const QSqlDatabase& database, QObject* parent)
    : TLookupTableModel(QStringLiteral("SpecialFrequenciesTable_"), {QStringLiteral("Frequency")},
        QStringLiteral("Frequency"), database, parent)
{
    setObjectName(QStringLiteral("SpecialFrequenciesTableModel"));
    // These three columns show as check boxes through data(), setData() and flags().
    SetBooleanFields({QStringLiteral("MakeAudioFilesReadOnly"), QStringLiteral("HoldOnSquelch"),
        QStringLiteral("SwitchAudioOn")});
}

QString TSpecialFrequenciesTableModel::RefusalMessage(int row, const QSqlError& error) const
{
    if (!IsUniqueViolation(error))
        return TLookupTableModel::RefusalMessage(row, error);
    // The key is the frequency alone, so only the frequency is named.
    const QVariant frequency = data(index(row, FieldIndex(QStringLiteral("Frequency"))), Qt::EditRole);
    return QStringLiteral("%1 is already a special frequency: each frequency may appear only once.")
        .arg(FrequencyText(frequency));
}

void TSpecialFrequenciesTableModel::PrimeNewRow(QSqlRecord& record) const
{
    // New rows start grey with every switch off.
    SetNewRowValue(record, QStringLiteral("DisplayColour"), qint64(clGray));
    for (const char* field : {"MakeAudioFilesReadOnly", "HoldOnSquelch", "SwitchAudioOn"})
        SetNewRowValue(record, QLatin1String(field), 0);
}

// ---------------------------------------------------------------------------------------------------------------

namespace {
template <class Model> Model* OwnedModel(TDataModule1& dataModule)
{
    // A model already parented to the data module is returned, so its filter, order and cache last
    // for the run.
    if (auto* model = dataModule.findChild<Model*>(QString(), Qt::FindDirectChildrenOnly))
        return model;
    auto* model = new Model(dataModule.Database(), &dataModule);
    // If Reopen throws, the model is still a child of the data module, so a later call returns it
    // without reopening it.
    model->Reopen();
    return model;
}
} // namespace

TFrequencyLookupTableModel* FrequencyLookupTableModel(TDataModule1& dataModule)
{
    return OwnedModel<TFrequencyLookupTableModel>(dataModule);
}

TSpecialFrequenciesTableModel* SpecialFrequenciesTableModel(TDataModule1& dataModule)
{
    return OwnedModel<TSpecialFrequenciesTableModel>(dataModule);
}

void WriteSpecialFrequency(TDataModule1& dataModule, std::int32_t frequency, quint32 displayColour,
    bool makeAudioFilesReadOnly, bool holdOnSquelch, bool switchAudioOn)
{
    QSqlQuery query(dataModule.Database());
    const QString sql = QStringLiteral(
        "INSERT INTO SpecialFrequenciesTable_ (Frequency, DisplayColour, MakeAudioFilesReadOnly, "
        "HoldOnSquelch, SwitchAudioOn) VALUES (?, ?, ?, ?, ?) ON CONFLICT (Frequency) DO UPDATE SET "
        "DisplayColour = excluded.DisplayColour, MakeAudioFilesReadOnly = excluded.MakeAudioFilesReadOnly, "
        "HoldOnSquelch = excluded.HoldOnSquelch, SwitchAudioOn = excluded.SwitchAudioOn");
    if (query.prepare(sql)) {
        // The values are bound in column order: the colour is widened to qint64 so that values
        // above INT32_MAX stay positive, and the switches are stored as 0 or 1.
        for (const QVariant& value :
            {QVariant(frequency), QVariant(qint64(displayColour)), QVariant(int(makeAudioFilesReadOnly)),
                QVariant(int(holdOnSquelch)), QVariant(int(switchAudioOn))})
            query.addBindValue(value);
        // When the frequency already exists, ON CONFLICT overwrites that row's colour and switches
        // instead of failing.
        if (query.exec())
            return;
    }
    // A failure to prepare and a failure to execute both end here, reporting the query's last
    // error.
    throw EDatabaseError(QStringLiteral("SpecialFrequenciesTable_: ") + query.lastError().text());
}
