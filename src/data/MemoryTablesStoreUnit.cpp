// The database copy of the receiver's memories, banks, pass frequencies and groups: the store of the six
// memory tables. Each writer is one statement (an upsert on the table's unique key), so a failed write leaves
// the table as it was.

#include "data/MemoryTablesStoreUnit.h"

#include "data/DatabaseErrorsUnit.h"
#include "data/SqlStatementUnit.h"
#include "receiver/AOR8200Unit.h"
#include "support/EventLogUnit.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace {

// Text widths applied when text is written and again when it is read back.
constexpr int MemoryTextWidth = 12;
constexpr int ScanBankTextWidth = 8;
constexpr int SearchBankTextWidth = 12;

// A bank letter is stored as its unsigned character code, so codes above 127 stay positive and
// every read and write uses the same key.
int Key(char bank)
{
    return int(static_cast<unsigned char>(bank));
}

// Booleans are stored as the integers 0 and 1.
int Flag(bool value)
{
    return value ? 1 : 0;
}

// A stored value outside the mode range reads as WFM rather than an invalid enum value, so -1 and
// AOR8200RxModeCount both give WFM.
AOR8200RxModeType ModeOf(const QVariant& stored)
{
    const int ordinal = stored.toInt();
    return ordinal >= 0 && ordinal < AOR8200RxModeCount ? AOR8200RxModeType(ordinal) : AOR8200RxModeWFM;
}

// The first row of a select, or false when there is none.
bool FirstRow(QSqlQuery& query)
{
    return query.next();
}

// Runs work as one transaction: all of its writes or none (a transaction already open is joined).
void InTransaction(const QSqlDatabase& database, const std::function<void()>& work)
{
    // A copy of the handle, because transaction, commit and rollback cannot be called through a
    // const reference.
    QSqlDatabase connection = database;
    // false, for example when a transaction is already open on the connection, means the work runs
    // inside the caller's transaction, and only that caller commits or rolls back.
    const bool own = connection.transaction();
    try {
        work();
        if (own && !connection.commit())
            throw EDatabaseError(connection.lastError().text());
    } catch (...) {
        if (own)
            connection.rollback();
        throw;
    }
}

// A writer's failure goes to the event log as "TDataModule1." + name + " " + message, in red with a beep;
// passOn decides whether the caller sees it as well.
void Logged(const QString& name, bool passOn, const std::function<void()>& write)
{
    // Only std::exception is caught, so other exceptions pass through without being logged.
    try {
        write();
    } catch (const std::exception& error) {
        AddToEventLog(
            QStringLiteral("TDataModule1.") + name + QLatin1Char(' ') + QString::fromUtf8(error.what()),
            clRed, true);
        // With passOn false, the caller sees success even though the write failed.
        if (passOn)
            throw;
    }
}

// The two kinds of group table, which differ only in their names and bank letters.
struct GroupTable {
    // The table name and its key column, which holds the group index.
    const char* Table;
    const char* Key;
    const char* Audio;
    const char* Level;
    const char* Pause;
    const char* Delay;
    const char* Group;
    // The bank letters of this kind of group; IsLetter is the matching test, used to filter stored
    // group text when it is read.
    const char* Letters;
    bool (*IsLetter)(char);
};

const GroupTable ScanGroups {"ScanGroupTable_", "ScanBankIndex", "ScanAudioSquelch", "ScanLevelSquelch",
    "ScanPause", "ScanDelay", "ScanBankGroup", ScanBankLetters, [](char c) { return IsScanBankLetter(c); }};
const GroupTable SearchGroups {"SearchGroupTable_", "SearchBankIndex", "SearchAudioSquelch",
    "SearchLevelSquelch", "SearchPause", "SearchDelay", "SearchBankGroup", SearchBankLetters,
    [](char c) { return IsSearchBankLetter(c); }};

// Table and column names are formatted into the SQL. Every caller takes them from the GroupTable
// constants, and only the group index is bound. Returns false when the group has no row.
bool ReadGroupColumn(
    const QSqlDatabase& database, const GroupTable& t, int groupIndex, const char* column, QVariant& value)
{
    QSqlQuery query = RunStatement(database,
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
            .arg(QLatin1String(column), QLatin1String(t.Table), QLatin1String(t.Key)),
        {groupIndex});
    if (!FirstRow(query))
        return false;
    value = query.value(0);
    return true;
}

// A new group row starts with every value 0 and the group text "-" (the empty set); then the one column is
// set.
void SetGroupColumn(const QSqlDatabase& database, const GroupTable& t, int groupIndex, const char* column,
    const QVariant& value)
{
    // ON CONFLICT DO NOTHING leaves an existing row untouched; the UPDATE that follows then sets
    // the one column, whether the row is new or old.
    const QString sql = QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7) VALUES (?, 0, 0, 0, 0, '-') "
                                       "ON CONFLICT(%2) DO NOTHING")
                            .arg(QLatin1String(t.Table), QLatin1String(t.Key), QLatin1String(t.Audio),
                                QLatin1String(t.Level), QLatin1String(t.Pause), QLatin1String(t.Delay),
                                QLatin1String(t.Group));
    // One transaction, so that a failing update does not leave a fresh default row behind.
    InTransaction(database, [&] {
        RunStatement(database, sql, {groupIndex});
        RunStatement(database,
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                .arg(QLatin1String(t.Table), QLatin1String(column), QLatin1String(t.Key)),
            {value, groupIndex});
    });
}

bool GetGroupValue(
    const QSqlDatabase& database, const GroupTable& t, int groupIndex, const char* column, int& value)
{
    QVariant stored;
    if (!ReadGroupColumn(database, t, groupIndex, column, stored))
        return false;
    // The stored value goes through toInt, so a null column reads as 0.
    value = stored.toInt();
    return true;
}

bool GetLinkGroup(const QSqlDatabase& database, const GroupTable& t, int groupIndex, BankLetterSet& group)
{
    QVariant stored;
    if (!ReadGroupColumn(database, t, groupIndex, t.Group, stored))
        return false;
    // The set is emptied first, so only letters found in the text end up in it. Characters outside
    // ASCII or outside this kind's bank letters are skipped, which makes the "-" of a new row an
    // empty set.
    group = BankLetterSet();
    for (const QChar c : stored.toString())
        if (c.unicode() < 128 && t.IsLetter(char(c.unicode())))
            group.Include(char(c.unicode()));
    return true;
}

} // namespace

TMemoryTablesStore::TMemoryTablesStore(QSqlDatabase database)
    : Connection(std::move(database))
{
}

// ---- Memories ----

void TMemoryTablesStore::UpdateAOR8200MemoriesTable_(char bank, int channel, bool isEmpty, bool passFlag,
    std::int32_t frequency, std::int32_t stepSize, bool autoMode, AOR8200RxModeType receiveMode,
    bool attenuator, const QString& text)
{
    // A failure is logged and passed on to the caller.
    Logged(QStringLiteral("UpdateAOR8200MemoriesTable_"), true, [&] {
        RunStatement(Database(),
            QStringLiteral(
                "INSERT INTO AOR8200MemoriesTable_ (MemoryBank, MemoryChannel, MemoryIsEmpty, "
                "MemoryPassFlag, MemoryFrequency, MemoryStepSize, MemoryAutoMode, MemoryReceiveMode, "
                "MemoryAttenuatorFlag, MemoryChannelText) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                "ON CONFLICT(MemoryBank, MemoryChannel) DO UPDATE SET "
                "MemoryIsEmpty = excluded.MemoryIsEmpty, MemoryPassFlag = excluded.MemoryPassFlag, "
                "MemoryFrequency = excluded.MemoryFrequency, MemoryStepSize = excluded.MemoryStepSize, "
                "MemoryAutoMode = excluded.MemoryAutoMode, "
                "MemoryReceiveMode = excluded.MemoryReceiveMode, "
                "MemoryAttenuatorFlag = excluded.MemoryAttenuatorFlag, "
                "MemoryChannelText = excluded.MemoryChannelText"),
            {Key(bank), channel, Flag(isEmpty), Flag(passFlag), frequency, stepSize, Flag(autoMode),
                int(receiveMode), Flag(attenuator), text.left(MemoryTextWidth)});
    });
}

bool TMemoryTablesStore::ReadAOR8200MemoriesTable_(char bank, int channel, bool& isEmpty, bool& passFlag,
    std::int32_t& frequency, std::int32_t& stepSize, bool& autoMode, AOR8200RxModeType& receiveMode,
    bool& attenuator, QString& text)
{
    QSqlQuery query = RunStatement(Database(),
        QStringLiteral(
            "SELECT MemoryIsEmpty, MemoryPassFlag, MemoryFrequency, MemoryStepSize, MemoryAutoMode, "
            "MemoryReceiveMode, MemoryAttenuatorFlag, MemoryChannelText FROM AOR8200MemoriesTable_ "
            "WHERE MemoryBank = ? AND MemoryChannel = ?"),
        {Key(bank), channel});
    // When there is no row, every out-value keeps its old value.
    if (!FirstRow(query))
        return false;
    isEmpty = query.value(0).toBool();
    passFlag = query.value(1).toBool();
    frequency = query.value(2).toInt();
    stepSize = query.value(3).toInt();
    autoMode = query.value(4).toBool();
    // The receive mode goes through ModeOf, so a bad stored value reads as WFM.
    receiveMode = ModeOf(query.value(5));
    attenuator = query.value(6).toBool();
    text = query.value(7).toString().left(MemoryTextWidth);
    return true;
}

// Only channels already stored for the bank are touched. Each is overwritten with an empty memory:
// frequency 0, mode WFM, text "?".
void TMemoryTablesStore::EmptyScanBankMemories(char bank)
{
    QList<int> channels;
    {
        // The select is closed before any write, since the block ends here.
        QSqlQuery query = RunStatement(Database(),
            QStringLiteral("SELECT MemoryChannel FROM AOR8200MemoriesTable_ WHERE MemoryBank = ?"),
            {Key(bank)});
        while (query.next())
            channels << query.value(0).toInt();
    }
    // All channels or none: a failure half-way does not leave the bank half emptied.
    InTransaction(Database(), [&] {
        // Each write logs its own failure and passes it on, which ends the loop and rolls back
        // every channel written so far.
        for (const int channel : channels)
            UpdateAOR8200MemoriesTable_(
                bank, channel, true, false, 0, 0, false, AOR8200RxModeWFM, false, "?");
    });
}

// ---- Scan banks ----

bool TMemoryTablesStore::GetScanBankText(char bank, QString& text)
{
    QSqlQuery query = RunStatement(Database(),
        QStringLiteral("SELECT ScanBankText FROM AOR8200ScanBanksTable_ WHERE ScanBank = ?"), {Key(bank)});
    if (!FirstRow(query))
        return false;
    text = query.value(0).toString().left(ScanBankTextWidth);
    // Text equal to NoBankText counts as no text: text is set, but the result is false.
    return text != NoBankText;
}

void TMemoryTablesStore::SetScanBankText(char bank, const QString& text)
{
    Logged(QStringLiteral("SetScanBankText"), true, [&] {
        // A new row gets size -1, which GetScanBankSize reports as unknown; an existing row keeps
        // its size, and only its text changes.
        RunStatement(Database(),
            QStringLiteral(
                "INSERT INTO AOR8200ScanBanksTable_ (ScanBank, ScanBankText, ScanBankSize) "
                "VALUES (?, ?, -1) ON CONFLICT(ScanBank) DO UPDATE SET ScanBankText = excluded.ScanBankText"),
            {Key(bank), text.left(ScanBankTextWidth)});
    });
}

bool TMemoryTablesStore::GetScanBankSize(char bank, int& size)
{
    QSqlQuery query = RunStatement(Database(),
        QStringLiteral("SELECT ScanBankSize FROM AOR8200ScanBanksTable_ WHERE ScanBank = ?"), {Key(bank)});
    if (!FirstRow(query))
        return false;
    size = query.value(0).toInt();
    // A negative size means unknown, so size is set but the result is false.
    return size >= 0;
}

void TMemoryTablesStore::SetScanBankSize(char bank, int size)
{
    Logged(QStringLiteral("SetScanBankText"), true, [&] {
        // A new row gets NoBankText, so GetScanBankText reports no text for it; an existing row
        // keeps its text, and only its size changes.
        RunStatement(Database(),
            QStringLiteral(
                "INSERT INTO AOR8200ScanBanksTable_ (ScanBank, ScanBankText, ScanBankSize) "
                "VALUES (?, ?, ?) ON CONFLICT(ScanBank) DO UPDATE SET ScanBankSize = excluded.ScanBankSize"),
            {Key(bank), NoBankText, size});
    });
}

// ---- Search banks ----

bool TMemoryTablesStore::GetSearchData(char bank, std::int32_t& lowerFrequency, std::int32_t& upperFrequency,
    std::int32_t& stepSize, bool& autoMode, AOR8200RxModeType& receiveMode, std::uint8_t& attenuator,
    QString& text, bool& isEmpty)
{
    QSqlQuery query = RunStatement(Database(),
        QStringLiteral("SELECT SearchLowerFrequency, SearchUpperFrequency, SearchTuningStepSize, AutoMode, "
                       "MemoryReceiveMode, AttenuatorIsOn, SearchBankText, IsEmpty FROM SearchBankTable_ "
                       "WHERE SearchBank = ?"),
        {Key(bank)});
    if (!FirstRow(query))
        return false;
    lowerFrequency = query.value(0).toInt();
    upperFrequency = query.value(1).toInt();
    stepSize = query.value(2).toInt();
    autoMode = query.value(3).toBool();
    receiveMode = ModeOf(query.value(4));
    // The attenuator is stored as an integer and cut to 8 bits when read.
    attenuator = std::uint8_t(query.value(5).toInt());
    text = query.value(6).toString().left(SearchBankTextWidth);
    isEmpty = query.value(7).toBool();
    return true;
}

void TMemoryTablesStore::SetSearchData(char bank, std::int32_t lowerFrequency, std::int32_t upperFrequency,
    std::int32_t stepSize, bool autoMode, AOR8200RxModeType receiveMode, std::uint8_t attenuator,
    const QString& text, bool isEmpty)
{
    // With passOn false, a failure is only logged, and the caller is not told.
    Logged(QStringLiteral("SetSearchData"), false, [&] {
        RunStatement(Database(),
            QStringLiteral(
                "INSERT INTO SearchBankTable_ (SearchBank, SearchBankText, SearchLowerFrequency, "
                "SearchUpperFrequency, SearchTuningStepSize, AutoMode, MemoryReceiveMode, "
                "AttenuatorIsOn, IsEmpty) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                "ON CONFLICT(SearchBank) DO UPDATE SET SearchBankText = excluded.SearchBankText, "
                "SearchLowerFrequency = excluded.SearchLowerFrequency, "
                "SearchUpperFrequency = excluded.SearchUpperFrequency, "
                "SearchTuningStepSize = excluded.SearchTuningStepSize, AutoMode = excluded.AutoMode, "
                "MemoryReceiveMode = excluded.MemoryReceiveMode, "
                "AttenuatorIsOn = excluded.AttenuatorIsOn, IsEmpty = excluded.IsEmpty"),
            {Key(bank), text.left(SearchBankTextWidth), lowerFrequency, upperFrequency, stepSize,
                Flag(autoMode), int(receiveMode), int(attenuator), Flag(isEmpty)});
    });
}

// ---- Pass frequencies ----

bool TMemoryTablesStore::ReadPassFrequency(char bank, int index, std::int32_t& frequency)
{
    QSqlQuery query = RunStatement(Database(),
        QStringLiteral("SELECT PassFrequency FROM SearchPassFrequenciesTable_ "
                       "WHERE SearchBank = ? AND PassFrequencyIndex = ?"),
        {Key(bank), index});
    // When there is no row for the bank and index, frequency keeps its old value.
    if (!FirstRow(query))
        return false;
    frequency = query.value(0).toInt();
    return true;
}

void TMemoryTablesStore::WritePassFrequency(char bank, int index, std::int32_t frequency)
{
    // With passOn false, a failure is only logged.
    Logged(QStringLiteral("WritePassFrequency"), false, [&] {
        RunStatement(Database(),
            QStringLiteral(
                "INSERT INTO SearchPassFrequenciesTable_ (SearchBank, PassFrequencyIndex, PassFrequency) "
                "VALUES (?, ?, ?) ON CONFLICT(SearchBank, PassFrequencyIndex) DO UPDATE SET "
                "PassFrequency = excluded.PassFrequency"),
            {Key(bank), index, frequency});
    });
}

void TMemoryTablesStore::DeletePassFrequencyIndex(char bank, int index)
{
    // Not wrapped in Logged, so nothing is written to the event log here. Deleting an index that
    // is not stored changes nothing.
    RunStatement(Database(),
        QStringLiteral(
            "DELETE FROM SearchPassFrequenciesTable_ WHERE SearchBank = ? AND PassFrequencyIndex = ?"),
        {Key(bank), index});
}

void TMemoryTablesStore::DeleteAllPassFrequencies(char bank)
{
    // Removes every pass frequency of the bank and leaves other banks alone.
    RunStatement(Database(), QStringLiteral("DELETE FROM SearchPassFrequenciesTable_ WHERE SearchBank = ?"),
        {Key(bank)});
}

// ---- Groups ----

bool TMemoryTablesStore::GetScanBankLinkGroup(int groupIndex, BankLetterSet& group)
{
    // Returns false, leaving group untouched, when the group index has no row.
    return GetLinkGroup(Database(), ScanGroups, groupIndex, group);
}

void TMemoryTablesStore::SetScanBankLinkGroup(int groupIndex, const BankLetterSet& group)
{
    Logged(QStringLiteral("SetScanBankLinkGroup"), false, [&] {
        // The set is stored as its pattern over the scan bank letters, and GetLinkGroup reads it
        // back letter by letter.
        SetGroupColumn(Database(), ScanGroups, groupIndex, ScanGroups.Group, group.Pattern(ScanBankLetters));
    });
}

bool TMemoryTablesStore::GetSearchBankLinkGroup(int groupIndex, BankLetterSet& group)
{
    return GetLinkGroup(Database(), SearchGroups, groupIndex, group);
}

void TMemoryTablesStore::SetSearchBankLinkGroup(int groupIndex, const BankLetterSet& group)
{
    Logged(QStringLiteral("SetSearchBankLinkGroup"), false, [&] {
        SetGroupColumn(
            Database(), SearchGroups, groupIndex, SearchGroups.Group, group.Pattern(SearchBankLetters));
    });
}

bool TMemoryTablesStore::GetScanDelayDeciSecs(int groupIndex, int& value)
{
    // Like every group getter, returns false and leaves value untouched when the group has no row.
    return GetGroupValue(Database(), ScanGroups, groupIndex, ScanGroups.Delay, value);
}

void TMemoryTablesStore::SetScanDelayDeciSecs(int groupIndex, int value)
{
    // Like every group setter, creates the group row with default values on first use and only
    // logs a failure.
    Logged(QStringLiteral("SetScanDelayDeciSecs"), false,
        [&] { SetGroupColumn(Database(), ScanGroups, groupIndex, ScanGroups.Delay, value); });
}

bool TMemoryTablesStore::GetScanPauseSecs(int groupIndex, int& value)
{
    return GetGroupValue(Database(), ScanGroups, groupIndex, ScanGroups.Pause, value);
}

void TMemoryTablesStore::SetScanPauseSecs(int groupIndex, int value)
{
    Logged(QStringLiteral("SetScanPauseSecs"), false,
        [&] { SetGroupColumn(Database(), ScanGroups, groupIndex, ScanGroups.Pause, value); });
}

bool TMemoryTablesStore::GetAudioScanSetting(int groupIndex, int& value)
{
    return GetGroupValue(Database(), ScanGroups, groupIndex, ScanGroups.Audio, value);
}

void TMemoryTablesStore::SetAudioScanSetting(int groupIndex, int value)
{
    Logged(QStringLiteral("SetAudioScanSetting"), false,
        [&] { SetGroupColumn(Database(), ScanGroups, groupIndex, ScanGroups.Audio, value); });
}

bool TMemoryTablesStore::GetLevelScanSetting(int groupIndex, int& value)
{
    return GetGroupValue(Database(), ScanGroups, groupIndex, ScanGroups.Level, value);
}

void TMemoryTablesStore::SetLevelScanSetting(int groupIndex, int value)
{
    Logged(QStringLiteral("SetLevelScanSetting"), false,
        [&] { SetGroupColumn(Database(), ScanGroups, groupIndex, ScanGroups.Level, value); });
}

bool TMemoryTablesStore::GetSearchDelayDeciSecs(int groupIndex, int& value)
{
    return GetGroupValue(Database(), SearchGroups, groupIndex, SearchGroups.Delay, value);
}

void TMemoryTablesStore::SetSearchDelayDeciSecs(int groupIndex, int value)
{
    Logged(QStringLiteral("SetSearchDelayDeciSecs"), false,
        [&] { SetGroupColumn(Database(), SearchGroups, groupIndex, SearchGroups.Delay, value); });
}

bool TMemoryTablesStore::GetSearchPauseSecs(int groupIndex, int& value)
{
    return GetGroupValue(Database(), SearchGroups, groupIndex, SearchGroups.Pause, value);
}

void TMemoryTablesStore::SetSearchPauseSecs(int groupIndex, int value)
{
    Logged(QStringLiteral("SetSearchPauseSecs"), false,
        [&] { SetGroupColumn(Database(), SearchGroups, groupIndex, SearchGroups.Pause, value); });
}

bool TMemoryTablesStore::GetAudioSearchSetting(int groupIndex, int& value)
{
    return GetGroupValue(Database(), SearchGroups, groupIndex, SearchGroups.Audio, value);
}

void TMemoryTablesStore::SetAudioSearchSetting(int groupIndex, int value)
{
    Logged(QStringLiteral("SetAudioSearchSetting"), false,
        [&] { SetGroupColumn(Database(), SearchGroups, groupIndex, SearchGroups.Audio, value); });
}

bool TMemoryTablesStore::GetLevelSearchSetting(int groupIndex, int& value)
{
    return GetGroupValue(Database(), SearchGroups, groupIndex, SearchGroups.Level, value);
}

void TMemoryTablesStore::SetLevelSearchSetting(int groupIndex, int value)
{
    Logged(QStringLiteral("SetLevelSearchSetting"), false,
        [&] { SetGroupColumn(Database(), SearchGroups, groupIndex, SearchGroups.Level, value); });
}

// ---- Memories on their way back to the receiver ----
// One option row per memory ("PendingScanMemory A 07"), so that no table has to be added to a stored
// database; the text comes last and may hold any character.

namespace {

// The prefix of every option name that holds a pending memory.
const QString PendingPrefix = QStringLiteral("PendingScanMemory ");

// The bank letter is followed by a space, so the pattern is the same length for every bank and
// matches only that bank's names.
QString PendingPattern(char bank)
{
    return PendingPrefix + QLatin1Char(bank) + QLatin1Char(' ');
}

// The seven fields are joined by ';' in a fixed order. The text comes last, so any ';' inside it
// survives: ParsePending joins everything from the seventh field on.
QString PendingValue(const MemoryChannelRecord& memory)
{
    return QStringLiteral("%1;%2;%3;%4;%5;%6;%7")
        .arg(memory.Frequency)
        .arg(memory.StepSize)
        .arg(Flag(memory.PassFlag))
        .arg(Flag(memory.AutoMode))
        .arg(int(memory.ReceiveMode))
        .arg(Flag(memory.Attenuator))
        .arg(memory.Text.ToString());
}

// Fewer than seven fields are rejected. A value of "145000000;12500;0;1;2;0;a;b" gives the text
// "a;b". A frequency of 0 or less, which includes an unparsable number since toInt then gives 0,
// also rejects the row. Channel and IsEmpty keep the values of a default record.
bool ParsePending(char bank, const QString& value, MemoryChannelRecord& memory)
{
    const QStringList fields = value.split(QLatin1Char(';'));
    if (fields.size() < 7)
        return false;
    memory = MemoryChannelRecord();
    memory.Bank = bank;
    memory.Frequency = fields[0].toInt();
    memory.StepSize = fields[1].toInt();
    memory.PassFlag = fields[2] == QLatin1String("1");
    memory.AutoMode = fields[3] == QLatin1String("1");
    memory.ReceiveMode = ModeOf(fields[4].toInt());
    memory.Attenuator = fields[5] == QLatin1String("1");
    memory.Text = fields.mid(6).join(QLatin1Char(';'));
    return memory.Frequency > 0;
}

} // namespace

// Replaces the bank's whole pending list in one transaction: the old rows are deleted, then one
// row is written per memory, named with its index padded to three digits, such as
// "PendingScanMemory A 007". The padding keeps the name order equal to the list order for indices
// up to 999.
void TMemoryTablesStore::KeepPendingMemories(char bank, const std::vector<MemoryChannelRecord>& memories)
{
    InTransaction(Database(), [&] {
        ReleasePendingMemories(bank);
        for (std::size_t i = 0; i < memories.size(); ++i)
            RunStatement(Database(),
                QStringLiteral("INSERT INTO OptionsTable_ (OptionName, OptionValue) VALUES (?, ?)"),
                {PendingPattern(bank) + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')),
                    PendingValue(memories[i])});
    });
}

std::vector<MemoryChannelRecord> TMemoryTablesStore::PendingMemories(char bank)
{
    // substr takes the first n characters of each name, n being the pattern's length, and compares
    // them with the pattern. ORDER BY OptionName returns the memories in the order they were kept.
    QSqlQuery query = RunStatement(Database(),
        QStringLiteral("SELECT OptionValue FROM OptionsTable_ WHERE substr(OptionName, 1, ?) = ? "
                       "ORDER BY OptionName"),
        {PendingPattern(bank).size(), PendingPattern(bank)});
    std::vector<MemoryChannelRecord> memories;
    // Values that ParsePending rejects are skipped, so the result can be shorter than the list
    // that was kept.
    while (query.next()) {
        MemoryChannelRecord memory;
        if (ParsePending(bank, query.value(0).toString(), memory))
            memories.push_back(memory);
    }
    return memories;
}

void TMemoryTablesStore::ReleasePendingMemories(char bank)
{
    // Removes only this bank's pending rows, matched by the same prefix test as PendingMemories.
    RunStatement(Database(), QStringLiteral("DELETE FROM OptionsTable_ WHERE substr(OptionName, 1, ?) = ?"),
        {PendingPattern(bank).size(), PendingPattern(bank)});
}

// ---- The bank algorithms' own reads and clears ----

std::vector<MemoryChannelRecord> TMemoryTablesStore::ScanPairMemories(
    char upper, int upperSize, char lower, int lowerSize)
{
    // Reads channels 0 to upperSize-1 of one bank and 0 to lowerSize-1 of the other. Rows are
    // sorted by bank code and then channel, so the bank with the lower character code comes first,
    // whatever the argument names say.
    QSqlQuery query = RunStatement(Database(),
        QStringLiteral(
            "SELECT MemoryBank, MemoryChannel, MemoryIsEmpty, MemoryPassFlag, MemoryFrequency, "
            "MemoryStepSize, MemoryAutoMode, MemoryReceiveMode, MemoryAttenuatorFlag, "
            "MemoryChannelText FROM AOR8200MemoriesTable_ "
            "WHERE (MemoryBank = ? AND MemoryChannel < ?) OR (MemoryBank = ? AND MemoryChannel < ?) "
            "ORDER BY MemoryBank, MemoryChannel"),
        {int(static_cast<unsigned char>(upper)), upperSize, int(static_cast<unsigned char>(lower)),
            lowerSize});
    std::vector<MemoryChannelRecord> rows;
    while (query.next()) {
        MemoryChannelRecord record;
        // Turns the stored bank code back into a character, the reverse of Key.
        record.Bank = char(query.value(0).toInt());
        record.Channel = query.value(1).toInt();
        record.IsEmpty = query.value(2).toBool();
        record.PassFlag = query.value(3).toBool();
        record.Frequency = query.value(4).toInt();
        record.StepSize = query.value(5).toInt();
        record.AutoMode = query.value(6).toBool();
        record.ReceiveMode = AOR8200RxModeType(query.value(7).toInt());
        record.Attenuator = query.value(8).toBool();
        record.Text = query.value(9).toString();
        rows.push_back(record);
    }
    return rows;
}

void TMemoryTablesStore::EmptyCopyTable(const QString& tableName)
{
    // The name is concatenated into the DELETE, so only these five tables are accepted. Any other
    // name, the pass frequency and options tables included, throws before any SQL runs.
    static const QStringList copyTables {QStringLiteral("AOR8200ScanBanksTable_"),
        QStringLiteral("AOR8200MemoriesTable_"), QStringLiteral("ScanGroupTable_"),
        QStringLiteral("SearchBankTable_"), QStringLiteral("SearchGroupTable_")};
    if (!copyTables.contains(tableName))
        throw EDatabaseError(tableName + QStringLiteral(": not a table of the receiver's copy"));
    QSqlQuery query(Database());
    if (!query.exec(QStringLiteral("DELETE FROM ") + tableName))
        throw EDatabaseError(tableName + QStringLiteral(": ") + query.lastError().text());
}
