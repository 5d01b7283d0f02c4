/*
 * Opens the program's SQLite database and offers it to the rest of the program through one module
 * object. At startup the file is first checked and copied to a backup with the raw SQLite library.
 * QtSql then opens its own named connection, takes an exclusive lock, checks every expected table
 * and column, switches to WAL and opens the six grid queries. Last it builds the stores, which
 * handle all table reads and writes; the module's public methods forward to them. DataModule1
 * points to the live module and is cleared again when construction fails or that module is
 * destroyed.
 */
#include "data/DataModuleUnit.h"

#include "receiver/AOR8200Unit.h"
#include "support/EventLogUnit.h"
#include "support/ProgramFilesUnit.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>

// Set before DataModuleCreate runs, so code called during creation can already reach the module.
TDataModule1* DataModule1 = nullptr;

// ---------------------------------------------------------------------------------------------------------------
// Raw SQLite access for the integrity check and the online backup, done before QtSql opens the file.

namespace {
// These deleters let every early return in the raw SQLite code release its handles.
struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

struct StatementFinaliser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinaliser>;

struct BackupFinisher {
    void operator()(sqlite3_backup* backup) const { sqlite3_backup_finish(backup); }
};
using BackupHandle = std::unique_ptr<sqlite3_backup, BackupFinisher>;

// The handle is returned even when opening fails, because SQLite may still hand back a handle that
// carries the error message for SqliteMessage. A failed open yields a non-OK status, which callers
// must check. The 2000 ms busy timeout is set only on a successful open.
SqliteHandle OpenSqlite(const QString& path, int flags, int* status)
{
    sqlite3* db = nullptr;
    *status = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    SqliteHandle handle(db);
    if (*status == SQLITE_OK)
        sqlite3_busy_timeout(db, 2000);
    return handle;
}

QString SqliteMessage(sqlite3* db)
{
    // A null handle means SQLite could not allocate a connection at all, hence the fixed text.
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

struct IntegrityResult {
    int Status = SQLITE_OK;
    QString Text; // "ok" when sound
};

// A sound database yields a single row "ok"; damage yields one or more description rows, joined
// here with "; ". SQLITE_DONE is mapped to SQLITE_OK, and any other step status is kept next to
// the rows read so far.
IntegrityResult QuickCheck(sqlite3* db)
{
    sqlite3_stmt* raw = nullptr;
    IntegrityResult result;
    result.Status = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &raw, nullptr);
    StatementHandle statement(raw);
    if (result.Status != SQLITE_OK)
        return result;
    QStringList lines;
    while ((result.Status = sqlite3_step(statement.get())) == SQLITE_ROW)
        lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)));
    if (result.Status == SQLITE_DONE)
        result.Status = SQLITE_OK;
    result.Text = lines.join(QStringLiteral("; "));
    return result;
}

void RemoveFile(const QString& path)
{
    // A file that does not exist, or cannot be removed, is not an error here.
    std::error_code ignored;
    std::filesystem::remove(QFile::encodeName(path).toStdString(), ignored);
}

// Copies source into a fresh file and only then puts it in place, so a failed copy leaves the old backup.
QString WriteBackup(sqlite3* source, const QString& backupPath)
{
    const QString partial = backupPath + QStringLiteral(".partial");
    // A partial file and journal left by an interrupted earlier backup are removed, so the copy
    // starts in an empty file.
    RemoveFile(partial);
    RemoveFile(partial + QStringLiteral("-journal"));
    int status = SQLITE_OK;
    QString failure;
    {
        SqliteHandle target = OpenSqlite(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &status);
        if (status != SQLITE_OK)
            return SqliteMessage(target.get());
        BackupHandle backup(sqlite3_backup_init(target.get(), "main", source, "main"));
        if (!backup)
            return SqliteMessage(target.get());
        // Passing -1 copies all pages in one step; any result other than SQLITE_DONE, busy
        // included, counts as failure.
        status = sqlite3_backup_step(backup.get(), -1);
        if (status != SQLITE_DONE)
            failure = QString::fromUtf8(sqlite3_errstr(status));
    }
    std::error_code error;
    // The rename replaces the previous backup only after a complete copy. An empty return string
    // means success.
    if (failure.isEmpty())
        std::filesystem::rename(
            QFile::encodeName(partial).toStdString(), QFile::encodeName(backupPath).toStdString(), error);
    if (error)
        failure = QString::fromStdString(error.message());
    if (!failure.isEmpty())
        RemoveFile(partial);
    return failure;
}

const QString ConnectionComponentName = QStringLiteral("AOR8200Database");

// Each module instance gets its own connection name, the component name followed by 1, 2 and so
// on, so two instances never share a QtSql connection.
QString NextConnectionName()
{
    static std::atomic<int> counter {0};
    return ConnectionComponentName + QString::number(++counter);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The data module

const std::vector<TTableDefinition>& TDataModule1::Tables()
{
    return DatabaseTables();
}

int TDataModule1::ComponentCount()
{
    // The progress maximum: one connection, every table, the six queries from Queries() and the
    // three data source aliases.
    constexpr int connection = 1, queries = 6, dataSources = 3;
    return connection + int(Tables().size()) + queries + dataSources;
}

QString TDataModule1::DatabasePath()
{
    return ProgramFile(QStringLiteral(".ABS"));
}

QString TDataModule1::BackupPath()
{
    return ProgramFile(QStringLiteral(".DatabaseBackup"));
}

// The queries are children of this module, and the three data sources are aliases of three of
// them, not separate models. If creation throws, the stores are dropped and the query models
// cleared before the connection is removed, so nothing still uses it. The exception is then
// rethrown.
TDataModule1::TDataModule1(TDataModuleReporter reporter, QObject* parent)
    : QObject(parent)
    , Reporter(std::move(reporter))
    , ConnectionName(NextConnectionName())
{
    setObjectName(QStringLiteral("DataModule1"));
    AOR8200MemoriesQuery_ = new TDataModuleQuery("AOR8200MemoriesQuery_",
        "Select * from AOR8200MemoriesTable_ Order By MemoryBank, MemoryChannel", this);
    FrequencyLookupQuery_
        = new TDataModuleQuery("FrequencyLookupQuery_", "Select * From FrequencyLookupTable_", this);
    FrequencyLogQuery_ = new TDataModuleQuery(
        "FrequencyLogQuery_", "Select * From FrequencyLogTable_ Order by Frequency", this);
    GeneralPurposeQuery_ = new TDataModuleQuery(
        "GeneralPurposeQuery_", "Select * From AOR8200MemoriesTable_ where MemoryFrequency=0", this);
    SearchPassFrequenciesQuery_ = new TDataModuleQuery(
        "SearchPassFrequenciesQuery_", "Select * from SearchPassFrequenciesTable_", this);
    SpecialFrequenciesQuery_ = new TDataModuleQuery(
        "SpecialFrequenciesQuery_", "Select * from SpecialFrequenciesTable_ order by Frequency", this);
    FrequencyLogDataSource_ = FrequencyLogQuery_;
    FrequencyLookupDataSource_ = FrequencyLookupQuery_;
    SpecialFrequenciesDataSource_ = SpecialFrequenciesQuery_;

    DataModule1 = this;
    try {
        DataModuleCreate();
    } catch (...) {
        Stores.reset();
        for (TDataModuleQuery* query : Queries())
            query->clear();
        QSqlDatabase::removeDatabase(ConnectionName);
        DataModule1 = nullptr;
        throw;
    }
}

// Teardown runs in the reverse order of use: stores, queries, other models on the connection, then
// close. The QSqlDatabase copy is scoped so that no handle is alive when removeDatabase runs.
TDataModule1::~TDataModule1()
{
    Stores.reset();
    for (TDataModuleQuery* query : Queries())
        delete query;
    // Views other modules made on the connection (owned here) let go of it before it closes.
    qDeleteAll(findChildren<QAbstractItemModel*>(Qt::FindDirectChildrenOnly));
    {
        QSqlDatabase database = QSqlDatabase::database(ConnectionName, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
    if (DataModule1 == this)
        DataModule1 = nullptr;
}

// A fixed order, which is also the order OpenQueries opens and reports them.
std::vector<TDataModuleQuery*> TDataModule1::Queries() const
{
    return {AOR8200MemoriesQuery_, FrequencyLookupQuery_, FrequencyLogQuery_, GeneralPurposeQuery_,
        SearchPassFrequenciesQuery_, SpecialFrequenciesQuery_};
}

void TDataModule1::Report(const QString& text) const
{
    if (Reporter.Status)
        Reporter.Status(text);
}

// The order matters. The backup runs before OpenDatabase because the exclusive lock taken there
// would block the raw SQLite connection. Tables are verified before SecureJournal changes the
// file. The stores are built last, so every forwarding method below requires a construction that
// has finished.
void TDataModule1::DataModuleCreate()
{
    if (Reporter.Progress)
        Reporter.Progress(0, ComponentCount(), 0);
    Report(QStringLiteral("Initializing DataBase"));
    // A missing file is reported as its own exception before anything tries to open it.
    if (!QFileInfo(DatabasePath()).isFile())
        throw EDatabaseMissing(DatabasePath());
    BackupDatabase();
    OpenDatabase();
    Report(ConnectionComponentName + QStringLiteral(" Connected"));
    SetFrequencyLogTitles();
    for (const TTableDefinition& table : Tables())
        OpenTable(table);
    SecureJournal();
    OpenQueries();
    CreateStores();
}

// The backup is replaced only by a database that passes the quick check: a file damaged in the last run must
// not overwrite the one good copy. The online backup reads through the write-ahead log a killed run left
// behind.
void TDataModule1::BackupDatabase()
{
    const QString path = DatabasePath();
    int status = SQLITE_OK;
    // Opened without the create flag, so a missing file fails here instead of becoming a new empty
    // database.
    SqliteHandle source = OpenSqlite(path, SQLITE_OPEN_READWRITE, &status);
    if (status != SQLITE_OK)
        throw EDatabaseInvalid(
            QStringLiteral("Database file %1 cannot be opened: %2").arg(path, SqliteMessage(source.get())));
    const IntegrityResult check = QuickCheck(source.get());
    if (check.Status == SQLITE_NOTADB)
        throw EDatabaseInvalid(QStringLiteral("Database file %1 is not an SQLite database").arg(path));
    if (check.Status == SQLITE_BUSY || check.Status == SQLITE_LOCKED)
        throw EDatabaseInvalid(QStringLiteral("Database file %1 is in use by another program").arg(path));
    // A damaged database does not stop startup: it is logged in red and shown through the error
    // callback, no backup is written, and the program goes on to open the file. The reason is cut
    // to 500 characters.
    if (check.Status != SQLITE_OK || check.Text != QLatin1String("ok")) {
        const QString reason
            = check.Status != SQLITE_OK ? QString::fromUtf8(sqlite3_errstr(check.Status)) : check.Text;
        const QString message
            = QStringLiteral("Database file %1 failed its integrity check (%2). The backup %3 was "
                             "kept as it was; restore it from there if data is missing or wrong.")
                  .arg(path, reason.left(500), BackupPath());
        AddToEventLog(QStringLiteral("TDataModule1.BackupDatabase ") + message, clRed, true);
        if (Reporter.Error)
            Reporter.Error(message);
        return;
    }
    // Failing to write the backup is only logged in grey; startup goes on.
    const QString failure = WriteBackup(source.get(), BackupPath());
    if (!failure.isEmpty())
        AddToEventLog(
            QStringLiteral("TDataModule1.BackupDatabase %1 not written: %2").arg(BackupPath(), failure),
            clGray, false);
}

// The URI with mode=rw makes opening fail on a missing file instead of creating it. The connect
// options enable URI names and the same 2000 ms busy wait as the raw connection.
void TDataModule1::OpenDatabase()
{
    const QString path = DatabasePath();
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
    // mode=rw: the program never creates the file.
    QUrl uri = QUrl::fromLocalFile(path);
    uri.setQuery(QStringLiteral("mode=rw"));
    database.setDatabaseName(uri.toString(QUrl::FullyEncoded));
    database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=2000"));
    if (!database.open())
        throw EDatabaseInvalid(
            QStringLiteral("Database file %1 cannot be opened: %2").arg(path, database.lastError().text()));
    // Exclusive from the first access on, held until the connection closes; nothing is written yet.
    QSqlQuery query(database);
    // In exclusive locking mode the lock is taken at the first access and kept. The empty BEGIN
    // EXCLUSIVE and COMMIT force that access now, so a second running copy fails here, at startup,
    // rather than on a later write.
    for (const char* statement : {"PRAGMA locking_mode=EXCLUSIVE", "BEGIN EXCLUSIVE", "COMMIT"}) {
        if (!query.exec(QLatin1String(statement)))
            throw EDatabaseInvalid(OpenFailureText(path, query.lastError()));
    }
}

QString TDataModule1::OpenFailureText(const QString& path, const QSqlError& error)
{
    // The lock is the usual cause, but a file or folder that cannot be written fails here too (the journal
    // cannot be made): each is named for what it is.
    const QString detail = error.text();
    // The driver may report an extended SQLite code; its low byte is the primary code. Example:
    // 261 & 0xFF = 5, which is SQLITE_BUSY. An empty code converts to 0 and matches nothing.
    const int code = error.nativeErrorCode().toInt() & 0xFF;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return QStringLiteral("Database file %1 is in use by another program (%2)").arg(path, detail);
    const QString folder = QFileInfo(path).absolutePath();
    // access checks write permission for the real user. The message names the folder only when the
    // folder is read-only and the file is not.
    const bool fileReadOnly = ::access(QFile::encodeName(path).constData(), W_OK) != 0;
    const bool folderReadOnly = ::access(QFile::encodeName(folder).constData(), W_OK) != 0;
    if (fileReadOnly || folderReadOnly || code == SQLITE_READONLY)
        return QStringLiteral("Database file %1 cannot be written: %2 is read-only. Make it writable for you "
                              "(chmod u+w), then start Varnock again (%3)")
            .arg(path,
                folderReadOnly && !fileReadOnly ? QStringLiteral("its folder ") + folder
                                                : QStringLiteral("the file"),
                detail);
    return QStringLiteral("Database file %1 cannot be written (%2)").arg(path, detail);
}

void TDataModule1::SetFrequencyLogTitles()
{
    // Header titles for the frequency log grid, kept across reopenings of the query and set before
    // it is opened.
    FrequencyLogQuery_->SetDisplayLabel("Frequency", "   Frequency   ");
    FrequencyLogQuery_->SetDisplayLabel("LastSquelchDateTime", " LastActiveDateTime ");
    FrequencyLogQuery_->SetDisplayLabel("SquelchCount", "Count");
    FrequencyLogQuery_->SetDisplayLabel("SquelchDuration", " Duration    ");
    FrequencyLogQuery_->SetDisplayLabel("MemoryId", "Mem");
}

void TDataModule1::OpenTable(const TTableDefinition& table)
{
    // record() is empty when the table does not exist. Extra columns are allowed, and every
    // missing column is listed in one message.
    const QSqlRecord record = Database().record(table.TableName);
    if (record.isEmpty())
        throw EDatabaseInvalid(
            QStringLiteral("Database file %1 has no table %2").arg(DatabasePath(), table.TableName));
    QStringList present;
    for (int i = 0; i < record.count(); ++i)
        present << record.fieldName(i);
    QStringList missing;
    for (const QString& column : table.Columns) {
        if (!present.contains(column, Qt::CaseSensitive))
            missing << column;
    }
    if (!missing.isEmpty())
        throw EDatabaseInvalid(QStringLiteral("Database file %1: table %2 has no column %3")
                                   .arg(DatabasePath(), table.TableName, missing.join(QStringLiteral(", "))));
    Report(table.ComponentName + QStringLiteral(" Opened"));
}

// Only a database whose tables are all there is switched to WAL (a no-op for the file the build made), so a
// wrong file is left as it was.
void TDataModule1::SecureJournal()
{
    QSqlQuery query(Database());
    // The journal mode is stored in the file itself, while synchronous=FULL holds only for this
    // connection.
    for (const char* statement : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"}) {
        if (!query.exec(QLatin1String(statement)))
            throw EDatabaseInvalid(
                QStringLiteral("Database file %1: %2 failed: %3")
                    .arg(DatabasePath(), QLatin1String(statement), query.lastError().text()));
    }
}

void TDataModule1::OpenQueries()
{
    for (TDataModuleQuery* query : Queries()) {
        try {
            query->Open(Database());
        } catch (const EDatabaseError& error) {
            // A query failure is rethrown as EDatabaseInvalid that names the database file; the
            // queries opened before it stay open.
            throw EDatabaseInvalid(QStringLiteral("Database file %1: %2").arg(DatabasePath(), error.what()));
        }
        Report(query->Name() + QStringLiteral(" Opened"));
    }
}

QSqlDatabase TDataModule1::Database() const
{
    // Looks the connection up by name without opening it, so after close it returns the closed
    // connection.
    return QSqlDatabase::database(ConnectionName, false);
}

QString TDataModule1::DatabaseVersion() const
{
    QSqlQuery query(Database());
    // Asks the connection for the engine version, falling back to the linked library's version
    // when the query fails.
    if (query.exec(QStringLiteral("select sqlite_version()")) && query.next())
        return QStringLiteral("SQLite ") + query.value(0).toString();
    return QStringLiteral("SQLite ") + QString::fromLatin1(sqlite3_libversion());
}

// ---------------------------------------------------------------------------------------------------------------
// The stores, each on the connection; the facade forwards every table operation to its store.

struct TDataModule1::TStores {
    // The member order matters: FrequencyLog receives Lookups, so Lookups must be declared, and
    // thus built, before it.
    TStores(const QSqlDatabase& database, TDataModuleQuery& frequencyLogQuery,
        TDataModuleQuery& generalPurposeQuery)
        : Options(database)
        , Lookups(database)
        , FrequencyLog(database, frequencyLogQuery, generalPurposeQuery, Lookups)
        , MemoryTables(database)
        , ChartSeries(database)
    {
    }
    TOptionsStore Options;
    TLookupStore Lookups;
    TFrequencyLogStore FrequencyLog;
    TMemoryTablesStore MemoryTables;
    TChartSeriesStore ChartSeries;
};

void TDataModule1::CreateStores()
{
    // The stores share this module's connection and its frequency log and general purpose queries;
    // none of them owns these.
    Stores = std::make_unique<TStores>(Database(), *FrequencyLogQuery_, *GeneralPurposeQuery_);
}

QString TDataModule1::GetOptionString(const QString& key) const
{
    // Every forwarder dereferences Stores, which exists only after DataModuleCreate has completed.
    return Stores->Options.GetOptionString(key);
}

void TDataModule1::SetOptionString(const QString& key, const QString& text)
{
    Stores->Options.SetOptionString(key, text);
}

bool TDataModule1::GetOptionBoolean(const QString& key) const
{
    return Stores->Options.GetOptionBoolean(key);
}

void TDataModule1::SetOptionBoolean(const QString& key, bool value)
{
    Stores->Options.SetOptionBoolean(key, value);
}

int TDataModule1::GetOptionInteger(const QString& key) const
{
    return Stores->Options.GetOptionInteger(key);
}

void TDataModule1::SetOptionInteger(const QString& key, int value)
{
    Stores->Options.SetOptionInteger(key, value);
}

void TDataModule1::GetStoredFormLocation(const QString& formName, FormLocation& location) const
{
    Stores->Options.GetStoredFormLocation(formName, location);
}

void TDataModule1::SetStoredFormLocation(const QString& formName, const FormLocation& location)
{
    Stores->Options.SetStoredFormLocation(formName, location);
}

std::optional<double> TDataModule1::UpdateFrequencyLog(
    const TSquelchReport& report, int countIncrement, double dateTime, double duration)
{
    return Stores->FrequencyLog.UpdateFrequencyLog(report, countIncrement, dateTime, duration);
}

void TDataModule1::ClearFrequencyLog()
{
    Stores->FrequencyLog.ClearFrequencyLog();
}

void TDataModule1::OrderFrequencyLogBy(const QString& columnName)
{
    // The one-argument overload always sorts ascending.
    Stores->FrequencyLog.OrderFrequencyLogBy(columnName, false);
}

void TDataModule1::OrderFrequencyLogBy(const QString& columnName, bool descending)
{
    Stores->FrequencyLog.OrderFrequencyLogBy(columnName, descending);
}

TFrequencyLogView* TDataModule1::FrequencyLogView()
{
    return Stores->FrequencyLog.FrequencyLogView();
}

bool TDataModule1::LookupFrequency(
    std::int32_t frequency, int& receiveMode, QString& shortComment, QString& longComment)
{
    return Stores->Lookups.LookupFrequency(frequency, receiveMode, shortComment, longComment);
}

bool TDataModule1::GetSpecialFrequencyAttributes(std::int32_t frequency, quint32& displayColour,
    bool& makeAudioFilesReadOnly, bool& holdOnSquelch, bool& switchAudioOn)
{
    return Stores->Lookups.GetSpecialFrequencyAttributes(
        frequency, displayColour, makeAudioFilesReadOnly, holdOnSquelch, switchAudioOn);
}

void TDataModule1::UpdateAOR8200MemoriesTable_(char bank, int channel, bool isEmpty, bool passFlag,
    std::int32_t frequency, std::int32_t stepSize, bool autoMode, AOR8200RxModeType receiveMode,
    bool attenuator, const QString& text)
{
    Stores->MemoryTables.UpdateAOR8200MemoriesTable_(
        bank, channel, isEmpty, passFlag, frequency, stepSize, autoMode, receiveMode, attenuator, text);
}

bool TDataModule1::ReadAOR8200MemoriesTable_(char bank, int channel, bool& isEmpty, bool& passFlag,
    std::int32_t& frequency, std::int32_t& stepSize, bool& autoMode, AOR8200RxModeType& receiveMode,
    bool& attenuator, QString& text)
{
    return Stores->MemoryTables.ReadAOR8200MemoriesTable_(
        bank, channel, isEmpty, passFlag, frequency, stepSize, autoMode, receiveMode, attenuator, text);
}

void TDataModule1::EmptyScanBankMemories(char bank)
{
    Stores->MemoryTables.EmptyScanBankMemories(bank);
}

// Pending memories for a bank are kept by the memory table store until ReleasePendingMemories is
// called for that bank.
void TDataModule1::KeepPendingMemories(char bank, const std::vector<MemoryChannelRecord>& memories)
{
    Stores->MemoryTables.KeepPendingMemories(bank, memories);
}

std::vector<MemoryChannelRecord> TDataModule1::PendingMemories(char bank)
{
    return Stores->MemoryTables.PendingMemories(bank);
}

void TDataModule1::ReleasePendingMemories(char bank)
{
    Stores->MemoryTables.ReleasePendingMemories(bank);
}

std::vector<MemoryChannelRecord> TDataModule1::ScanPairMemories(
    char upper, int upperSize, char lower, int lowerSize)
{
    return Stores->MemoryTables.ScanPairMemories(upper, upperSize, lower, lowerSize);
}

void TDataModule1::EmptyCopyTable(const QString& tableName)
{
    Stores->MemoryTables.EmptyCopyTable(tableName);
}

bool TDataModule1::GetScanBankText(char bank, QString& text)
{
    return Stores->MemoryTables.GetScanBankText(bank, text);
}

void TDataModule1::SetScanBankText(char bank, const QString& text)
{
    Stores->MemoryTables.SetScanBankText(bank, text);
}

bool TDataModule1::GetScanBankSize(char bank, int& size)
{
    return Stores->MemoryTables.GetScanBankSize(bank, size);
}

void TDataModule1::SetScanBankSize(char bank, int size)
{
    Stores->MemoryTables.SetScanBankSize(bank, size);
}

bool TDataModule1::GetSearchData(char bank, std::int32_t& lowerFrequency, std::int32_t& upperFrequency,
    std::int32_t& stepSize, bool& autoMode, AOR8200RxModeType& receiveMode, std::uint8_t& attenuator,
    QString& text, bool& isEmpty)
{
    return Stores->MemoryTables.GetSearchData(
        bank, lowerFrequency, upperFrequency, stepSize, autoMode, receiveMode, attenuator, text, isEmpty);
}

void TDataModule1::SetSearchData(char bank, std::int32_t lowerFrequency, std::int32_t upperFrequency,
    std::int32_t stepSize, bool autoMode, AOR8200RxModeType receiveMode, std::uint8_t attenuator,
    const QString& text, bool isEmpty)
{
    Stores->MemoryTables.SetSearchData(
        bank, lowerFrequency, upperFrequency, stepSize, autoMode, receiveMode, attenuator, text, isEmpty);
}

bool TDataModule1::ReadPassFrequency(char bank, int index, std::int32_t& frequency)
{
    return Stores->MemoryTables.ReadPassFrequency(bank, index, frequency);
}

void TDataModule1::WritePassFrequency(char bank, int index, std::int32_t frequency)
{
    Stores->MemoryTables.WritePassFrequency(bank, index, frequency);
}

void TDataModule1::DeletePassFrequencyIndex(char bank, int index)
{
    Stores->MemoryTables.DeletePassFrequencyIndex(bank, index);
}

void TDataModule1::DeleteAllPassFrequencies(char bank)
{
    Stores->MemoryTables.DeleteAllPassFrequencies(bank);
}

bool TDataModule1::GetScanBankLinkGroup(int groupIndex, BankLetterSet& group)
{
    return Stores->MemoryTables.GetScanBankLinkGroup(groupIndex, group);
}

void TDataModule1::SetScanBankLinkGroup(int groupIndex, const BankLetterSet& group)
{
    Stores->MemoryTables.SetScanBankLinkGroup(groupIndex, group);
}

bool TDataModule1::GetSearchBankLinkGroup(int groupIndex, BankLetterSet& group)
{
    return Stores->MemoryTables.GetSearchBankLinkGroup(groupIndex, group);
}

void TDataModule1::SetSearchBankLinkGroup(int groupIndex, const BankLetterSet& group)
{
    Stores->MemoryTables.SetSearchBankLinkGroup(groupIndex, group);
}

bool TDataModule1::GetScanDelayDeciSecs(int groupIndex, int& value)
{
    return Stores->MemoryTables.GetScanDelayDeciSecs(groupIndex, value);
}

void TDataModule1::SetScanDelayDeciSecs(int groupIndex, int value)
{
    Stores->MemoryTables.SetScanDelayDeciSecs(groupIndex, value);
}

bool TDataModule1::GetScanPauseSecs(int groupIndex, int& value)
{
    return Stores->MemoryTables.GetScanPauseSecs(groupIndex, value);
}

void TDataModule1::SetScanPauseSecs(int groupIndex, int value)
{
    Stores->MemoryTables.SetScanPauseSecs(groupIndex, value);
}

bool TDataModule1::GetAudioScanSetting(int groupIndex, int& value)
{
    return Stores->MemoryTables.GetAudioScanSetting(groupIndex, value);
}

void TDataModule1::SetAudioScanSetting(int groupIndex, int value)
{
    Stores->MemoryTables.SetAudioScanSetting(groupIndex, value);
}

bool TDataModule1::GetLevelScanSetting(int groupIndex, int& value)
{
    return Stores->MemoryTables.GetLevelScanSetting(groupIndex, value);
}

void TDataModule1::SetLevelScanSetting(int groupIndex, int value)
{
    Stores->MemoryTables.SetLevelScanSetting(groupIndex, value);
}

bool TDataModule1::GetSearchDelayDeciSecs(int groupIndex, int& value)
{
    return Stores->MemoryTables.GetSearchDelayDeciSecs(groupIndex, value);
}

void TDataModule1::SetSearchDelayDeciSecs(int groupIndex, int value)
{
    Stores->MemoryTables.SetSearchDelayDeciSecs(groupIndex, value);
}

bool TDataModule1::GetSearchPauseSecs(int groupIndex, int& value)
{
    return Stores->MemoryTables.GetSearchPauseSecs(groupIndex, value);
}

void TDataModule1::SetSearchPauseSecs(int groupIndex, int value)
{
    Stores->MemoryTables.SetSearchPauseSecs(groupIndex, value);
}

bool TDataModule1::GetAudioSearchSetting(int groupIndex, int& value)
{
    return Stores->MemoryTables.GetAudioSearchSetting(groupIndex, value);
}

void TDataModule1::SetAudioSearchSetting(int groupIndex, int value)
{
    Stores->MemoryTables.SetAudioSearchSetting(groupIndex, value);
}

bool TDataModule1::GetLevelSearchSetting(int groupIndex, int& value)
{
    return Stores->MemoryTables.GetLevelSearchSetting(groupIndex, value);
}

void TDataModule1::SetLevelSearchSetting(int groupIndex, int value)
{
    Stores->MemoryTables.SetLevelSearchSetting(groupIndex, value);
}

std::vector<QPointF> TDataModule1::LoadSeriesPoints(const QString& table) const
{
    // Chart series go through the same exclusive connection, so a save is committed in the
    // database file that was opened at startup.
    return Stores->ChartSeries.LoadSeriesPoints(table);
}

void TDataModule1::SaveSeriesPoints(const QString& table, const std::vector<QPointF>& points)
{
    Stores->ChartSeries.SaveSeriesPoints(table, points);
}
