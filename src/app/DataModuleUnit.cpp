/*
 * Opens the program's SQLite database at start-up, checks and backs it up, and then serves it to
 * the rest of the program. The constructor runs the steps in a fixed order: check that the file
 * exists, run a quick check and an online backup through raw SQLite, open the named QtSql
 * connection under an exclusive lock, check the columns of each listed table, switch to WAL with
 * full sync, and open the six query models. Any failure throws, and the constructor then releases
 * the connection and the global pointer before rethrowing. Raw SQLite handles sit in unique_ptrs
 * with custom deleters, so every return path closes them. After start-up, the options store reads
 * and writes key/value rows of OptionsTable_ over the same connection.
 */
#include "app/DataModuleUnit.h"

#include "app/EventLogUnit.h"
#include "support/ProgramFilesUnit.h"

#include <QFile>
#include <QFileInfo>
#include <QSize>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <memory>

// Set before the start-up steps run, so code they call can already reach the module. It is cleared
// when start-up fails, and in the destructor only while it still points at that instance.
TDataModule1* DataModule1 = nullptr;

EDatabaseMissing::EDatabaseMissing(const QString& path)
    : EDataModule(QStringLiteral("Database file ") + path + QStringLiteral(" not found"))
{
}

int StrToInt(const QString& text)
{
    bool ok = false;
    // Trimming first lets blanks around the number through. Base 10 and the range of int both
    // apply: "  42 " gives 42, while "0x10", "4a" or a value past the int range make ok false.
    const int value = text.trimmed().toInt(&ok, 10);
    // The message quotes the text as given, untrimmed.
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return value;
}

FormLocation ClampFormLocation(FormLocation location, const QSize& screen)
{
    // The size is shrunk before the position moves, so the move can only bring Left or Top below 0
    // when they were negative to begin with. Example on 1920x1080: Left 1800, Top -50, Width 400,
    // Height 2000 becomes Height 1080, then Left 1520 (1800+400 > 1920), Top stays -50 (-50+1080 ≤
    // 1080), then Top becomes 0.
    if (location.Width > screen.width())
        location.Width = screen.width();
    if (location.Height > screen.height())
        location.Height = screen.height();
    if (location.Left + location.Width > screen.width())
        location.Left = screen.width() - location.Width;
    if (location.Top + location.Height > screen.height())
        location.Top = screen.height() - location.Height;
    if (location.Left < 0)
        location.Left = 0;
    if (location.Top < 0)
        location.Top = 0;
    return location;
}

// ---------------------------------------------------------------------------------------------------------------
// Queries

TDataModuleQuery::TDataModuleQuery(const QString& name, const QString& designSql, QObject* parent)
    : QSqlQueryModel(parent)
    , QueryName(name)
    , SqlText(designSql)
{
    setObjectName(name);
}

void TDataModuleQuery::Open(const QSqlDatabase& database)
{
    // setQuery reports failure only through lastError, so the check has to follow it. The query
    // name is prefixed so that OpenQueries can tell which model failed.
    setQuery(SqlText, database);
    if (lastError().isValid())
        throw EDatabaseError(QueryName + QStringLiteral(": ") + lastError().text());
}

void TDataModuleQuery::ExecSQL(const QSqlDatabase& database)
{
    // Runs on its own QSqlQuery, so the rows the model shows are left as they were.
    QSqlQuery query(database);
    if (!query.exec(SqlText))
        throw EDatabaseError(QueryName + QStringLiteral(": ") + query.lastError().text());
}

void TDataModuleQuery::SetDisplayLabel(const QString& fieldName, const QString& title)
{
    DisplayLabels[fieldName] = title;
    // Which column a field sits in is not tracked, so every horizontal header is refreshed. qMax
    // keeps the range at 0..0 on a model with no columns instead of 0..-1.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
}

QString TDataModuleQuery::DisplayLabel(const QString& fieldName) const
{
    const auto found = DisplayLabels.find(fieldName);
    // Without a stored label, the field name itself is the title.
    return found == DisplayLabels.end() ? fieldName : found->second;
}

QVariant TDataModuleQuery::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only display-role column headers inside the current record get labels; rows, other roles and
    // out-of-range sections keep the base behaviour.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < record().count())
        return DisplayLabel(record().fieldName(section));
    return QSqlQueryModel::headerData(section, orientation, role);
}

// ---------------------------------------------------------------------------------------------------------------
// Raw SQLite access for the integrity check and the online backup, done before QtSql opens the file.

namespace {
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

SqliteHandle OpenSqlite(const QString& path, int flags, int* status)
{
    sqlite3* db = nullptr;
    *status = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    // The handle is kept even when the open fails, because SQLite usually still returns a
    // connection that carries the error text and must be closed. Callers read that text through
    // SqliteMessage before the handle goes.
    SqliteHandle handle(db);
    if (*status == SQLITE_OK)
        sqlite3_busy_timeout(db, 2000);
    return handle;
}

QString SqliteMessage(sqlite3* db)
{
    // A null connection means SQLite could not allocate one at all.
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

struct IntegrityResult {
    // SQLITE_OK after a full run, otherwise the code that stopped the prepare or the step.
    int Status = SQLITE_OK;
    QString Text; // "ok" when sound
};

IntegrityResult QuickCheck(sqlite3* db)
{
    sqlite3_stmt* raw = nullptr;
    IntegrityResult result;
    // A file that is not a database, or one that is locked, typically fails here, and Text then
    // stays empty.
    result.Status = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &raw, nullptr);
    StatementHandle statement(raw);
    if (result.Status != SQLITE_OK)
        return result;
    QStringList lines;
    // The assignment inside the condition keeps the last step's code, so the code of a step that
    // breaks off is what gets reported.
    while ((result.Status = sqlite3_step(statement.get())) == SQLITE_ROW)
        lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)));
    // SQLITE_DONE is folded into SQLITE_OK, so callers test a single success value.
    if (result.Status == SQLITE_DONE)
        result.Status = SQLITE_OK;
    // A sound file yields one row, "ok"; a damaged file yields one row per problem, joined here.
    result.Text = lines.join(QStringLiteral("; "));
    return result;
}

void RemoveFile(const QString& path)
{
    std::error_code ignored;
    // The error_code overload keeps a missing file or a failed removal from throwing; either is
    // ignored.
    std::filesystem::remove(QFile::encodeName(path).toStdString(), ignored);
}

// Copies source into a fresh file and only then puts it in place, so a failed copy leaves the old backup.
QString WriteBackup(sqlite3* source, const QString& backupPath)
{
    const QString partial = backupPath + QStringLiteral(".partial");
    // Leftovers of an interrupted earlier attempt, its rollback journal included, are removed so
    // that the copy starts from an empty file.
    RemoveFile(partial);
    RemoveFile(partial + QStringLiteral("-journal"));
    int status = SQLITE_OK;
    QString failure;
    {
        // This block closes both connections before the rename, so the file is complete and
        // unlocked when it moves. The backup is declared after the target, so it is destroyed, and
        // so finished, first.
        SqliteHandle target = OpenSqlite(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &status);
        if (status != SQLITE_OK)
            return SqliteMessage(target.get());
        BackupHandle backup(sqlite3_backup_init(target.get(), "main", source, "main"));
        if (!backup)
            return SqliteMessage(target.get());
        // -1 copies every page in one step; any result but SQLITE_DONE, BUSY and LOCKED included,
        // counts as a failure.
        status = sqlite3_backup_step(backup.get(), -1);
        if (status != SQLITE_DONE)
            failure = QString::fromUtf8(sqlite3_errstr(status));
    }
    std::error_code error;
    // The rename happens only after a full copy, and on POSIX it replaces an existing backup in
    // one move.
    if (failure.isEmpty())
        std::filesystem::rename(
            QFile::encodeName(partial).toStdString(), QFile::encodeName(backupPath).toStdString(), error);
    if (error)
        failure = QString::fromStdString(error.message());
    // On any failure the partial copy goes, and the previous backup stays untouched.
    if (!failure.isEmpty())
        RemoveFile(partial);
    // An empty string means success.
    return failure;
}

const QString ConnectionComponentName = QStringLiteral("AOR8200Database");

QString NextConnectionName()
{
    static std::atomic<int> counter {0};
    // QSqlDatabase connection names have to be unique, so each module instance gets the component
    // name followed by 1, 2, and so on. The counter is atomic, so instances made on different
    // threads never share a number.
    return ConnectionComponentName + QString::number(++counter);
}

constexpr std::array<const char*, 4> Sides {"Left", "Top", "Width", "Height"};

QString SideKey(const QString& formName, const char* side)
{
    // Example: SideKey("Main", "Left") gives "Main_Left".
    return formName + u'_' + QLatin1String(side);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The data module

const std::vector<TTableDefinition>& TDataModule1::Tables()
{
    // Each entry gives the reported name, the stored table name and the columns that must exist.
    // Extra columns are allowed, and column order is not checked. In one entry, the search banks,
    // the stored name differs from the reported one.
    static const std::vector<TTableDefinition> tables {
        {"AOR8200MemoriesTable_", "AOR8200MemoriesTable_",
            {"MemoryBank", "MemoryChannel", "MemoryIsEmpty", "MemoryPassFlag", "MemoryFrequency",
                "MemoryStepSize", "MemoryAutoMode", "MemoryReceiveMode", "MemoryAttenuatorFlag",
                "MemoryChannelText"}},
        {"FrequencyLookupTable_", "FrequencyLookupTable_",
            {"Frequency", "RxMode", "ShortComment", "LongComment"}},
        {"FrequencyLogTable_", "FrequencyLogTable_",
            {"Frequency", "LastSquelchDateTime", "SquelchCount", "SquelchDuration", "MemoryId",
                "ShortComment", "LongComment"}},
        {"AOR8200ScanBanksTable_", "AOR8200ScanBanksTable_", {"ScanBank", "ScanBankText", "ScanBankSize"}},
        {"FrequencyDistributionSeriesTable_", "FrequencyDistributionSeriesTable_", {"Abscissa", "Ordinate"}},
        {"AOR8200SearchBanksTable_", "SearchBankTable_",
            {"SearchBank", "SearchBankText", "SearchLowerFrequency", "SearchUpperFrequency",
                "SearchTuningStepSize", "AutoMode", "MemoryReceiveMode", "AttenuatorIsOn", "IsEmpty"}},
        {"SearchPassFrequenciesTable_", "SearchPassFrequenciesTable_",
            {"SearchBank", "PassFrequencyIndex", "PassFrequency"}},
        {"ScanGroupTable_", "ScanGroupTable_",
            {"ScanBankIndex", "ScanAudioSquelch", "ScanLevelSquelch", "ScanPause", "ScanDelay",
                "ScanBankGroup"}},
        {"SearchGroupTable_", "SearchGroupTable_",
            {"SearchBankIndex", "SearchAudioSquelch", "SearchLevelSquelch", "SearchPause", "SearchDelay",
                "SearchBankGroup"}},
        {"SpecialFrequenciesTable_", "SpecialFrequenciesTable_",
            {"Frequency", "DisplayColour", "MakeAudioFilesReadOnly", "HoldOnSquelch", "SwitchAudioOn"}},
        {"ActivityChartSquelchSeriesTable_", "ActivityChartSquelchSeriesTable_", {"Abscissa", "Ordinate"}},
        {"ActivityChartActivitySeriesTable_", "ActivityChartActivitySeriesTable_", {"Abscissa", "Ordinate"}},
        {"OptionsTable_", "OptionsTable_", {"OptionName", "OptionValue"}},
    };
    return tables;
}

int TDataModule1::ComponentCount()
{
    // 1 + 13 tables + 6 + 3 = 23. These constants have to match the size of Queries() and the
    // three data-source members.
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

TDataModule1::TDataModule1(TDataModuleReporter reporter, QObject* parent)
    : QObject(parent)
    , Reporter(std::move(reporter))
    , ConnectionName(NextConnectionName())
{
    setObjectName(QStringLiteral("DataModule1"));
    // The queries are made as children before any start-up step runs, so Queries() returns live
    // pointers on the failure path as well.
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
    // The data sources are the query models themselves, not separate models.
    FrequencyLogDataSource_ = FrequencyLogQuery_;
    FrequencyLookupDataSource_ = FrequencyLookupQuery_;
    SpecialFrequenciesDataSource_ = SpecialFrequenciesQuery_;

    DataModule1 = this;
    try {
        DataModuleCreate();
    } catch (...) {
        // Each model drops its result set on the connection before removeDatabase, which otherwise
        // finds the connection still in use. The models themselves go with the QObject base once
        // the rethrow unwinds construction.
        for (TDataModuleQuery* query : Queries())
            query->clear();
        QSqlDatabase::removeDatabase(ConnectionName);
        DataModule1 = nullptr;
        throw;
    }
}

TDataModule1::~TDataModule1()
{
    // Deleted queries leave the child list, so the next line never deletes them a second time.
    for (TDataModuleQuery* query : Queries())
        delete query;
    // Views other modules made on the connection (owned here) let go of it before it closes.
    qDeleteAll(findChildren<QAbstractItemModel*>(Qt::FindDirectChildrenOnly));
    {
        // The inner block destroys this handle before removeDatabase runs. false keeps a
        // connection that is already closed from being reopened.
        QSqlDatabase database = QSqlDatabase::database(ConnectionName, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
    if (DataModule1 == this)
        DataModule1 = nullptr;
}

std::vector<TDataModuleQuery*> TDataModule1::Queries() const
{
    // The order matches the member declarations; both opening and cleanup walk this list.
    return {AOR8200MemoriesQuery_, FrequencyLookupQuery_, FrequencyLogQuery_, GeneralPurposeQuery_,
        SearchPassFrequenciesQuery_, SpecialFrequenciesQuery_};
}

void TDataModule1::Report(const QString& text) const
{
    if (Reporter.Status)
        Reporter.Status(text);
}

void TDataModule1::DataModuleCreate()
{
    // Sets the bar's range to 0..ComponentCount at position 0; the steps below only report status
    // text.
    if (Reporter.Progress)
        Reporter.Progress(0, ComponentCount(), 0);
    Report(QStringLiteral("Initializing DataBase"));
    if (!QFileInfo(DatabasePath()).isFile())
        throw EDatabaseMissing(DatabasePath());
    // The backup runs before QtSql opens the file, because the exclusive lock taken there would
    // shut out the raw connection. The tables are checked before SecureJournal, so a wrong file is
    // never switched to WAL, and the queries open last because they need the tables.
    BackupDatabase();
    OpenDatabase();
    Report(ConnectionComponentName + QStringLiteral(" Connected"));
    SetFrequencyLogTitles();
    for (const TTableDefinition& table : Tables())
        OpenTable(table);
    SecureJournal();
    OpenQueries();
}

// The backup is replaced only by a database that passes the quick check: a file damaged in the last run must
// not overwrite the one good copy. The online backup reads through the write-ahead log a killed run left
// behind.
void TDataModule1::BackupDatabase()
{
    const QString path = DatabasePath();
    int status = SQLITE_OK;
    // Read-write without create: a file that vanished since the existence check fails here instead
    // of being made empty.
    SqliteHandle source = OpenSqlite(path, SQLITE_OPEN_READWRITE, &status);
    if (status != SQLITE_OK)
        throw EDatabaseInvalid(
            QStringLiteral("Database file %1 cannot be opened: %2").arg(path, SqliteMessage(source.get())));
    const IntegrityResult check = QuickCheck(source.get());
    if (check.Status == SQLITE_NOTADB)
        throw EDatabaseInvalid(QStringLiteral("Database file %1 is not an SQLite database").arg(path));
    if (check.Status == SQLITE_BUSY || check.Status == SQLITE_LOCKED)
        throw EDatabaseInvalid(QStringLiteral("Database file %1 is in use by another program").arg(path));
    // A damaged file is logged, shown through the Error hook and left without a backup, and
    // start-up goes on. The reason is cut to 500 characters because the check can list many
    // problems.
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
    // A backup that cannot be written is only logged, and start-up goes on.
    const QString failure = WriteBackup(source.get(), BackupPath());
    if (!failure.isEmpty())
        AddToEventLog(
            QStringLiteral("TDataModule1.BackupDatabase %1 not written: %2").arg(BackupPath(), failure),
            clGray, false);
}

void TDataModule1::OpenDatabase()
{
    const QString path = DatabasePath();
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
    // mode=rw: the program never creates the file.
    QUrl uri = QUrl::fromLocalFile(path);
    uri.setQuery(QStringLiteral("mode=rw"));
    database.setDatabaseName(uri.toString(QUrl::FullyEncoded));
    // The URI option makes the driver parse mode=rw, so a missing file fails rather than being
    // created. The busy timeout matches the raw connection's two seconds.
    database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=2000"));
    if (!database.open())
        throw EDatabaseInvalid(
            QStringLiteral("Database file %1 cannot be opened: %2").arg(path, database.lastError().text()));
    // Exclusive from the first access on, held until the connection closes; nothing is written yet.
    QSqlQuery query(database);
    // locking_mode=EXCLUSIVE takes effect only at the next lock. BEGIN EXCLUSIVE takes that lock
    // at once, so another holder is found now, and COMMIT ends the transaction while exclusive
    // mode keeps the lock.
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
    // The mask turns an extended result code into its primary one: 261, a busy code with recovery
    // detail, becomes 5, SQLITE_BUSY. Text that is not a number gives 0, which matches none of the
    // cases below.
    const int code = error.nativeErrorCode().toInt() & 0xFF;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return QStringLiteral("Database file %1 is in use by another program (%2)").arg(path, detail);
    const QString folder = QFileInfo(path).absolutePath();
    // access() checks write permission for the user running the program.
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
    // The labels are set before the query opens and are kept across reopenings, so the headers are
    // right from the first fill.
    FrequencyLogQuery_->SetDisplayLabel("Frequency", "   Frequency   ");
    FrequencyLogQuery_->SetDisplayLabel("LastSquelchDateTime", " LastActiveDateTime ");
    FrequencyLogQuery_->SetDisplayLabel("SquelchCount", "Count");
    FrequencyLogQuery_->SetDisplayLabel("SquelchDuration", " Duration    ");
    FrequencyLogQuery_->SetDisplayLabel("MemoryId", "Mem");
}

void TDataModule1::OpenTable(const TTableDefinition& table)
{
    const QSqlRecord record = Database().record(table.TableName);
    // An absent table yields an empty record.
    if (record.isEmpty())
        throw EDatabaseInvalid(
            QStringLiteral("Database file %1 has no table %2").arg(DatabasePath(), table.TableName));
    QStringList present;
    for (int i = 0; i < record.count(); ++i)
        present << record.fieldName(i);
    QStringList missing;
    for (const QString& column : table.Columns) {
        // The comparison is case-sensitive, and all missing columns are gathered: with
        // SquelchCount and MemoryId absent, the message ends "has no column SquelchCount,
        // MemoryId".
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
    // The journal mode is stored in the file, while synchronous is set for this connection only,
    // so both run on each start.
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
            // Rewrapping makes the failure an EDataModule, the type start-up callers handle.
            throw EDatabaseInvalid(QStringLiteral("Database file %1: %2").arg(DatabasePath(), error.what()));
        }
        Report(query->Name() + QStringLiteral(" Opened"));
    }
}

QSqlDatabase TDataModule1::Database() const
{
    // false: a closed connection is returned as it is instead of being reopened.
    return QSqlDatabase::database(ConnectionName, false);
}

QString TDataModule1::DatabaseVersion() const
{
    QSqlQuery query(Database());
    if (query.exec(QStringLiteral("select sqlite_version()")) && query.next())
        return QStringLiteral("SQLite ") + query.value(0).toString();
    // If the query fails, the text falls back to the version of the linked library.
    return QStringLiteral("SQLite ") + QString::fromLatin1(sqlite3_libversion());
}

// ---------------------------------------------------------------------------------------------------------------
// Options

namespace {
// The same cuts apply to reading and writing, so a long key reads back its own row. Two keys that
// share their first 64 characters land on the same row.
constexpr int OptionNameLength = 64;
constexpr int OptionValueLength = 255;
} // namespace

QString TDataModule1::LookupOption(const QString& key, bool* found) const
{
    QSqlQuery query(Database());
    query.prepare(QStringLiteral("SELECT OptionValue FROM OptionsTable_ WHERE OptionName = ?"));
    query.addBindValue(key.left(OptionNameLength));
    if (!query.exec())
        throw EDatabaseError(QStringLiteral("OptionsTable_: ") + query.lastError().text());
    *found = query.next();
    return *found ? query.value(0).toString() : QString();
}

void TDataModule1::WriteOption(const QString& key, const QString& value)
{
    const QString name = key.left(OptionNameLength);
    const QString text = value.left(OptionValueLength);
    QSqlQuery update(Database());
    // Update first, and insert only when no row matched, so each key keeps one row without relying
    // on a unique constraint.
    update.prepare(QStringLiteral("UPDATE OptionsTable_ SET OptionValue = ? WHERE OptionName = ?"));
    update.addBindValue(text);
    update.addBindValue(name);
    if (!update.exec())
        throw EDatabaseError(update.lastError().text());
    if (update.numRowsAffected() > 0)
        return;
    QSqlQuery insert(Database());
    insert.prepare(QStringLiteral("INSERT INTO OptionsTable_ (OptionName, OptionValue) VALUES (?, ?)"));
    insert.addBindValue(name);
    insert.addBindValue(text);
    if (!insert.exec())
        throw EDatabaseError(insert.lastError().text());
}

QString TDataModule1::GetOptionString(const QString& key) const
{
    bool found = false;
    // A missing key and a stored empty value both read as an empty string.
    return LookupOption(key, &found);
}

void TDataModule1::SetOptionString(const QString& key, const QString& text)
{
    // EDatabaseError derives from std::runtime_error, so database failures are caught here and
    // dropped.
    try {
        WriteOption(key, text);
    } catch (const std::exception&) {
        // Option writers ignore failures by design.
    }
}

bool TDataModule1::GetOptionBoolean(const QString& key) const
{
    bool found = false;
    const QString text = LookupOption(key, &found);
    // Only the first character counts: "T", "yes" and "true" read as true, while "F", "1", an
    // empty value or a missing key read as false.
    return found && !text.isEmpty() && QStringLiteral("TtYy").contains(text.front());
}

void TDataModule1::SetOptionBoolean(const QString& key, bool value)
{
    SetOptionString(key, value ? QStringLiteral("T") : QStringLiteral("F"));
}

int TDataModule1::GetOptionInteger(const QString& key) const
{
    bool found = false;
    const QString text = LookupOption(key, &found);
    // A missing key reads 0, but a stored value that is empty or not a number throws
    // EConvertError.
    return found ? StrToInt(text) : 0;
}

void TDataModule1::SetOptionInteger(const QString& key, int value)
{
    SetOptionString(key, QString::number(value));
}

void TDataModule1::GetStoredFormLocation(const QString& formName, FormLocation& location) const
{
    // Each side is read on its own, so a throw on a later side leaves the earlier sides already
    // assigned in location.
    location.Left = GetOptionInteger(SideKey(formName, Sides[0]));
    location.Top = GetOptionInteger(SideKey(formName, Sides[1]));
    location.Width = GetOptionInteger(SideKey(formName, Sides[2]));
    location.Height = GetOptionInteger(SideKey(formName, Sides[3]));
}

void TDataModule1::SetStoredFormLocation(const QString& formName, const FormLocation& location)
{
    const std::array<int, 4> values {location.Left, location.Top, location.Width, location.Height};
    // Each side is written on its own: a failure is logged and the remaining sides are still
    // written, so the stored placement can end up partly updated.
    for (std::size_t i = 0; i < Sides.size(); ++i) {
        try {
            WriteOption(SideKey(formName, Sides[i]), QString::number(values[i]));
        } catch (const std::exception& error) {
            AddToEventLog(
                QStringLiteral("TDataModule1.SetStoredFormLocation ") + QString::fromUtf8(error.what()),
                clRed, true);
        }
    }
}
