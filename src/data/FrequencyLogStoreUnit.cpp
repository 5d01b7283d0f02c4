// The frequency log rows: each squelch opening and period counted into its frequency's row, named from the
// lookup table and the receiver memory, and shown at once in the grid's view.

#include "data/FrequencyLogStoreUnit.h"

#include "data/DataModuleQueryUnit.h"
#include "data/DatabaseErrorsUnit.h"
#include "data/DatabaseTablesUnit.h"
#include "data/LookupStoreUnit.h"
#include "receiver/AOR8200Unit.h"
#include "support/EventLogUnit.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {

// Widths the stored row is cut to before the upsert: MemoryId keeps 3 characters, which fits "Sch"
// or a bank letter plus two digits, ShortComment keeps 12 and LongComment keeps 255.
constexpr int MemoryIdWidth = 3;
constexpr int ShortCommentWidth = 12;
constexpr int LongCommentWidth = 255;

// Prefix of every event-log message written by UpdateFrequencyLog, whether the failure came from
// the memory lookup or from the whole update.
const QString ErrorPrefix = QStringLiteral("TDataModule1.UpdateFrequencyLog");

// One write in its own transaction: rolled back unless Commit succeeds.
class TWriteTransaction {
public:
    // Starts the transaction at once, and throws if the connection cannot start one, so the write
    // never runs outside a transaction.
    explicit TWriteTransaction(QSqlDatabase database)
        : Database(std::move(database))
    {
        if (!Database.transaction())
            throw EDatabaseError(Database.lastError().text());
    }
    // Rolls back whenever Commit was not reached, so an exception thrown anywhere between
    // construction and Commit leaves the table as it was.
    ~TWriteTransaction()
    {
        if (!Committed)
            Database.rollback();
    }
    void Commit()
    {
        if (!Database.commit())
            throw EDatabaseError(Database.lastError().text());
        // Set only after a successful commit; a failed commit throws first, and the destructor
        // then still rolls back.
        Committed = true;
    }
    // Copying would let two objects commit or roll back the same transaction.
    TWriteTransaction(const TWriteTransaction&) = delete;
    TWriteTransaction& operator=(const TWriteTransaction&) = delete;

private:
    QSqlDatabase Database;
    bool Committed = false;
};

// Builds the MemoryId text: "Sch" for a search report, otherwise the bank letter and the channel
// padded to two digits, so bank 'A' channel 7 gives "A07". A channel above 99 gives four
// characters, which UpdateFrequencyLog cuts to MemoryIdWidth.
QString MemoryIdOf(bool isSearch, char bank, int channel)
{
    if (isSearch)
        return QStringLiteral("Sch");
    return QChar::fromLatin1(bank) + QString::number(channel).rightJustified(2, u'0');
}

} // namespace

// Only pointers to the data module's queries are kept, so those queries must outlive this store;
// the view is not made here.
TFrequencyLogStore::TFrequencyLogStore(QSqlDatabase database, TDataModuleQuery& frequencyLogQuery,
    TDataModuleQuery& generalPurposeQuery, TLookupStore& lookups)
    : Connection(std::move(database))
    , FrequencyLogQuery_(&frequencyLogQuery)
    , GeneralPurposeQuery_(&generalPurposeQuery)
    , Lookups(lookups)
{
}

TFrequencyLogStore::~TFrequencyLogStore() = default;

// Makes the view at first use, with no Qt parent; the unique_ptr owns it, so it lives as long as
// the store.
TFrequencyLogView* TFrequencyLogStore::FrequencyLogView()
{
    if (!View)
        View = std::make_unique<TFrequencyLogView>(FrequencyLogQuery_, nullptr);
    return View.get();
}

namespace {

// The text of the receiver memory holding the frequency, through the work query; false when there is none.
bool FindMemoryText(TDataModuleQuery& query, const QSqlDatabase& database, std::int32_t frequency, char bank,
    int channel, QString& text)
{
    // The values are formatted into the SQL text. The bank goes in as its unsigned character code,
    // the same form the memory store writes into MemoryBank.
    query.SetSQL(QStringLiteral("Select * from AOR8200MemoriesTable_ where (MemoryFrequency=%1) and "
                                "(MemoryBank=%2) and (MemoryChannel=%3)")
                     .arg(frequency)
                     .arg(int(static_cast<unsigned char>(bank)))
                     .arg(channel));
    query.Open(database);
    // When no memory matches, text is left untouched, so the caller keeps the short comment it got
    // from the lookup table.
    if (query.rowCount() == 0)
        return false;
    // Only the first matching row counts, and its text is trimmed.
    text = query.record(0).value(QStringLiteral("MemoryChannelText")).toString().trimmed();
    return true;
}

// Counts the update into the stored row, or stores a new one, and returns the row as stored.
TFrequencyLogRow StoreFrequencyLogRow(
    const QSqlDatabase& database, const TFrequencyLogRow& update, int countIncrement)
{
    // The transaction covers both the upsert and the reading of its RETURNING row, so the returned
    // values are the ones committed.
    TWriteTransaction transaction(database);
    QSqlQuery query(database);
    query.setForwardOnly(true);
    // A new frequency is inserted with SquelchCount 1, whatever countIncrement is. An existing
    // frequency adds countIncrement to its count and the duration to its total, and takes the new
    // time and both new comments; MemoryId keeps its first value. For example, a stored count of 4
    // and duration of 0.01 with countIncrement 0 and duration 0.002 becomes count 4 and duration
    // 0.012.
    if (!query.prepare(QStringLiteral(
            "INSERT INTO FrequencyLogTable_ (Frequency, LastSquelchDateTime, SquelchCount, SquelchDuration, "
            "MemoryId, ShortComment, LongComment) VALUES (?, ?, 1, ?, ?, ?, ?) "
            "ON CONFLICT(Frequency) DO UPDATE SET LastSquelchDateTime = excluded.LastSquelchDateTime, "
            "SquelchCount = SquelchCount + ?, SquelchDuration = SquelchDuration + excluded.SquelchDuration, "
            "ShortComment = excluded.ShortComment, LongComment = excluded.LongComment "
            "RETURNING Frequency, LastSquelchDateTime, SquelchCount, SquelchDuration, MemoryId, "
            "ShortComment, "
            "LongComment")))
        throw EDatabaseError(query.lastError().text());
    // Binding is positional: first the six VALUES placeholders, then the count increment of the DO
    // UPDATE clause, in the order they appear in the text.
    query.addBindValue(update.Frequency);
    query.addBindValue(update.LastSquelchDateTime);
    query.addBindValue(update.SquelchDuration);
    query.addBindValue(update.MemoryId);
    query.addBindValue(update.ShortComment);
    query.addBindValue(update.LongComment);
    query.addBindValue(countIncrement);
    if (!query.exec())
        throw EDatabaseError(query.lastError().text());
    // RETURNING gives one row for an insert and for an update alike, so no row means nothing was
    // stored.
    if (!query.next())
        throw EDatabaseError(QStringLiteral("FrequencyLogTable_: the row was not stored"));
    TFrequencyLogRow stored;
    stored.Frequency = std::int32_t(query.value(0).toLongLong());
    stored.LastSquelchDateTime = query.value(1).toDouble();
    stored.SquelchCount = query.value(2).toInt();
    stored.SquelchDuration = query.value(3).toDouble();
    stored.MemoryId = query.value(4).toString();
    stored.ShortComment = query.value(5).toString();
    stored.LongComment = query.value(6).toString();
    // Releases the statement's result before the commit.
    query.finish();
    transaction.Commit();
    return stored;
}

} // namespace

std::optional<double> TFrequencyLogStore::UpdateFrequencyLog(
    const TSquelchReport& report, int countIncrement, double dateTime, double duration)
{
    const std::int32_t frequency = report.Frequency;
    const bool isSearch = report.IsSearch;
    const char bank = report.Bank;
    const int channel = int(report.Channel);
    std::optional<double> totalDuration;
    // A frequency of zero or less returns an empty optional without touching the database or the
    // view.
    if (frequency <= 0)
        return totalDuration;
    try {
        // -1 asks the lookup for any mode, and it answers with the lowest mode stored for the
        // frequency; the mode found is not used further here.
        int receiveMode = -1;
        QString shortComment, longComment;
        // A failing lookup throws to the outer catch, so nothing is stored and the result stays
        // empty.
        Lookups.LookupFrequency(frequency, receiveMode, shortComment, longComment);
        const QString memoryId = MemoryIdOf(isSearch, bank, channel);
        // For a memory report, the memory's text takes the place of the lookup's short comment; a
        // search report keeps the lookup's comment. A failure here is only logged, and the update
        // goes on.
        if (!isSearch) {
            try {
                FindMemoryText(*GeneralPurposeQuery_, Database(), frequency, bank, channel, shortComment);
            } catch (const std::exception& error) {
                AddToEventLog(ErrorPrefix + QString::fromUtf8(error.what()), clRed, true);
            }
        }
        // Defaults, so that a frequency found in neither table still gets readable comments.
        if (shortComment.isEmpty())
            shortComment = QStringLiteral("N/A");
        if (longComment.isEmpty())
            longComment = QStringLiteral("Not found in database");

        TFrequencyLogRow update;
        update.Frequency = frequency;
        update.LastSquelchDateTime = dateTime;
        update.SquelchDuration = duration;
        update.MemoryId = memoryId.left(MemoryIdWidth);
        update.ShortComment = shortComment.left(ShortCommentWidth);
        update.LongComment = longComment.left(LongCommentWidth);
        // If this throws, totalDuration stays unset, so a failed store returns an empty optional.
        const TFrequencyLogRow stored = StoreFrequencyLogRow(Database(), update, countIncrement);
        totalDuration = stored.SquelchDuration;

        // The view shows the row as committed without running the log query again.
        TFrequencyLogView* view = FrequencyLogView();
        // ShowRow returns -1 when the view has no source or no columns, and MakeCurrent ignores
        // -1.
        view->MakeCurrent(view->ShowRow(stored));
    } catch (const std::exception& error) {
        AddToEventLog(ErrorPrefix + QLatin1Char(' ') + QString::fromUtf8(error.what()), clRed, true);
    }
    return totalDuration;
}

// The log query is cleared first and reopened after the delete. A failing delete throws before the
// reopen, which leaves the query cleared.
void TFrequencyLogStore::ClearFrequencyLog()
{
    FrequencyLogQuery_->clear();
    QSqlQuery query(Database());
    if (!query.exec(QStringLiteral("DELETE FROM FrequencyLogTable_")))
        throw EDatabaseError(QStringLiteral("ClearFrequencyLog ") + query.lastError().text());
    FrequencyLogQuery_->Open(Database());
}

// The column name is concatenated into the SQL, so it must be one of FrequencyLogTable_'s listed
// columns; any other name returns without error and leaves the query as it was.
void TFrequencyLogStore::OrderFrequencyLogBy(const QString& columnName, bool descending)
{
    // Only a column of the log: the name becomes part of the SQL text.
    const bool known
        = std::any_of(DatabaseTables().begin(), DatabaseTables().end(), [&](const TTableDefinition& table) {
              return table.ComponentName == QLatin1String("FrequencyLogTable_")
                  && table.Columns.contains(columnName);
          });
    if (!known)
        return;
    // Clears and reopens the query, which resets the view and drops the changes it was showing.
    FrequencyLogQuery_->clear();
    FrequencyLogQuery_->SetSQL(QStringLiteral("Select * From FrequencyLogTable_ Order by ") + columnName
        + (descending ? QStringLiteral(" Desc") : QString()));
    FrequencyLogQuery_->Open(Database());
}
