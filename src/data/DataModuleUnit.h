#pragma once
// TDataModule1: the program's one database (SQLite, beside the executable with ".ABS"). It opens the database
// (backup, connection, tables, queries), owns the connection and the query models the grids show, and is the
// one facade over the per-concern stores of this folder, each on its connection: options, frequency log,
// memory and bank tables, lookups, chart series. It lives in the core library and never shows a window:
// start-up progress and problems go through TDataModuleReporter, fatal problems are EDataModule exceptions.

#include "data/ChartSeriesStoreUnit.h"
#include "data/DataModuleQueryUnit.h"
#include "data/DatabaseErrorsUnit.h"
#include "data/DatabaseTablesUnit.h"
#include "data/FrequencyLogStoreUnit.h"
#include "data/LookupStoreUnit.h"
#include "data/MemoryTablesStoreUnit.h"
#include "data/OptionsStoreUnit.h"

#include <QObject>
#include <QPointF>
#include <QSqlDatabase>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlError;
struct TSquelchReport;
class TSpecialFrequencyColours;

// How start-up steps and problems reach the user; any hook may be left empty.
struct TDataModuleReporter {
    std::function<void(const QString& text)> Status; // the start-up window's ShowSplashStatus(text, 2, 20)
    std::function<void(int minimum, int maximum, int position)> Progress;
    std::function<void(const QString& message)> Error; // shown in a box; start-up goes on
};

class TDataModule1 : public QObject {
    Q_OBJECT
public:
    // Runs the start-up steps: backup, open, tables, queries. Throws EDataModule when the program cannot
    // start.
    explicit TDataModule1(TDataModuleReporter reporter = {}, QObject* parent = nullptr);
    ~TDataModule1() override;

    // The file beside the executable and its backup.
    static QString DatabasePath();
    static QString BackupPath();
    static const std::vector<TTableDefinition>& Tables();
    // Tables, queries, data sources and the connection: the range of the start-up progress bar.
    static int ComponentCount();

    // The connection (component AOR8200Database) for the table operations of the other modules.
    QSqlDatabase Database() const;
    // The engine's own version text, for the About box.
    QString DatabaseVersion() const;

    // Each operation below is forwarded to the store its section names, on this module's connection.

    // ---- Options (OptionsStoreUnit.h) ----
    // Keys are matched exactly (case-sensitively). Writers swallow failures.
    QString GetOptionString(const QString& key) const;
    void SetOptionString(const QString& key, const QString& text);
    bool GetOptionBoolean(const QString& key) const;
    void SetOptionBoolean(const QString& key, bool value);
    int GetOptionInteger(const QString& key) const; // EConvertError when the stored text is no integer
    void SetOptionInteger(const QString& key, int value);

    // Window placement under name + "_Left", "_Top", "_Width", "_Height"; absent keys read 0.
    void GetStoredFormLocation(const QString& formName, FormLocation& location) const;
    void SetStoredFormLocation(const QString& formName, const FormLocation& location);

    // Queries in declaration order; the grids attach to the data sources (the same models).
    TDataModuleQuery* AOR8200MemoriesQuery_ = nullptr;
    TDataModuleQuery* FrequencyLookupQuery_ = nullptr;
    TDataModuleQuery* FrequencyLogQuery_ = nullptr;
    TDataModuleQuery* GeneralPurposeQuery_ = nullptr;
    TDataModuleQuery* SearchPassFrequenciesQuery_ = nullptr;
    TDataModuleQuery* SpecialFrequenciesQuery_ = nullptr;

    QAbstractItemModel* FrequencyLogDataSource_ = nullptr;
    QAbstractItemModel* FrequencyLookupDataSource_ = nullptr;
    QAbstractItemModel* SpecialFrequenciesDataSource_ = nullptr;

    // ---- Frequency log (FrequencyLogStoreUnit.h) ----
    // Counts an opening (countIncrement 1) or adds a period's duration (countIncrement 0) into the row of the
    // report's frequency, naming it from the lookup table and the memory copy (the report's search flag, bank
    // and channel); returns the row's new total. A frequency of 0 or less changes nothing and returns
    // nothing, as does a failure, which is logged and never passed on. The grid's view shows the row at once
    // and makes it current.
    std::optional<double> UpdateFrequencyLog(
        const TSquelchReport& report, int countIncrement, double dateTime, double duration);
    // Removes every row; failures are passed on.
    void ClearFrequencyLog();
    // Reopens the log view ordered by a column of the log; other names do nothing.
    void OrderFrequencyLogBy(const QString& columnName);
    // The same, highest first when descending.
    void OrderFrequencyLogBy(const QString& columnName, bool descending);
    // The grid's model over FrequencyLogQuery_, made at first use and owned by the data module.
    TFrequencyLogView* FrequencyLogView();

    // ---- Frequency lookups (LookupStoreUnit.h) ----
    // Both read the tables directly and pass failures on; out-values are set only when a row is found.
    // receiveMode: negative for any mode; on success the row's mode.
    bool LookupFrequency(
        std::int32_t frequency, int& receiveMode, QString& shortComment, QString& longComment);
    bool GetSpecialFrequencyAttributes(std::int32_t frequency, quint32& displayColour,
        bool& makeAudioFilesReadOnly, bool& holdOnSquelch, bool& switchAudioOn);

    // ---- Special frequency colours (SpecialFrequencyColoursUnit.h) ----
    // Every special frequency's colour, read at first use and owned by the data module; the grids paint from
    // it. Whoever writes the special frequencies table reloads it.
    TSpecialFrequencyColours& SpecialFrequencyColours();

    // ---- Memories, banks, pass frequencies, groups (MemoryTablesStoreUnit.h) ----
    // Banks are keyed by the letter's character code; readers return true when the row exists (the scan bank
    // readers: when the value is known) and fill their out-values only then. Writers insert or update the
    // one row of their key; which of them log and which pass a failure on is noted per writer.

    // Logs and passes a failure on.
    void UpdateAOR8200MemoriesTable_(char bank, int channel, bool isEmpty, bool passFlag,
        std::int32_t frequency, std::int32_t stepSize, bool autoMode, AOR8200RxModeType receiveMode,
        bool attenuator, const QString& text);
    bool ReadAOR8200MemoriesTable_(char bank, int channel, bool& isEmpty, bool& passFlag,
        std::int32_t& frequency, std::int32_t& stepSize, bool& autoMode, AOR8200RxModeType& receiveMode,
        bool& attenuator, QString& text);
    // Every stored channel of the bank becomes empty ("?", frequency 0); no row is added.
    void EmptyScanBankMemories(char bank);
    // The memories a sort or a bank size change is moving, kept until every one is back on the receiver
    // (a failed, crashed or cut-off series leaves them here for the next sort of the bank). Keeping
    // replaces the bank's set in one transaction; both pass failures on.
    void KeepPendingMemories(char bank, const std::vector<MemoryChannelRecord>& memories);
    std::vector<MemoryChannelRecord> PendingMemories(char bank);
    void ReleasePendingMemories(char bank);

    // ---- The bank algorithms' own reads and clears (MemoryTablesStoreUnit.h) ----
    // The stored channels below each half's size of a bank pair, upper bank first, in channel order. Passes
    // failures on.
    std::vector<MemoryChannelRecord> ScanPairMemories(char upper, int upperSize, char lower, int lowerSize);
    // Removes every row of one of the copy's bank and group tables before a retrieval refills it (only
    // AOR8200ScanBanksTable_, AOR8200MemoriesTable_, ScanGroupTable_, SearchBankTable_ and SearchGroupTable_;
    // another name raises EDatabaseError). Passes failures on.
    void EmptyCopyTable(const QString& tableName);

    // A new row gets the other value's marker: NoBankText for the label, -1 for the size. Both log as
    // "SetScanBankText" and pass a failure on.
    bool GetScanBankText(char bank, QString& text);
    void SetScanBankText(char bank, const QString& text);
    bool GetScanBankSize(char bank, int& size);
    void SetScanBankSize(char bank, int size);

    // Logs a failure and swallows it.
    bool GetSearchData(char bank, std::int32_t& lowerFrequency, std::int32_t& upperFrequency,
        std::int32_t& stepSize, bool& autoMode, AOR8200RxModeType& receiveMode, std::uint8_t& attenuator,
        QString& text, bool& isEmpty);
    void SetSearchData(char bank, std::int32_t lowerFrequency, std::int32_t upperFrequency,
        std::int32_t stepSize, bool autoMode, AOR8200RxModeType receiveMode, std::uint8_t attenuator,
        const QString& text, bool isEmpty);

    // -1 is stored as it is: the receiver's slot is known to be empty. The writer logs and swallows a
    // failure; the deleters pass it on without logging.
    bool ReadPassFrequency(char bank, int index, std::int32_t& frequency);
    void WritePassFrequency(char bank, int index, std::int32_t frequency);
    void DeletePassFrequencyIndex(char bank, int index);
    void DeleteAllPassFrequencies(char bank);

    // Groups 0-9, values 0-255. Setters log a failure under their own name and swallow it.
    bool GetScanBankLinkGroup(int groupIndex, BankLetterSet& group);
    void SetScanBankLinkGroup(int groupIndex, const BankLetterSet& group);
    bool GetScanDelayDeciSecs(int groupIndex, int& value);
    void SetScanDelayDeciSecs(int groupIndex, int value);
    bool GetScanPauseSecs(int groupIndex, int& value);
    void SetScanPauseSecs(int groupIndex, int value);
    bool GetAudioScanSetting(int groupIndex, int& value);
    void SetAudioScanSetting(int groupIndex, int value);
    bool GetLevelScanSetting(int groupIndex, int& value);
    void SetLevelScanSetting(int groupIndex, int value);
    bool GetSearchBankLinkGroup(int groupIndex, BankLetterSet& group);
    void SetSearchBankLinkGroup(int groupIndex, const BankLetterSet& group);
    bool GetSearchDelayDeciSecs(int groupIndex, int& value);
    void SetSearchDelayDeciSecs(int groupIndex, int value);
    bool GetSearchPauseSecs(int groupIndex, int& value);
    void SetSearchPauseSecs(int groupIndex, int value);
    bool GetAudioSearchSetting(int groupIndex, int& value);
    void SetAudioSearchSetting(int groupIndex, int value);
    bool GetLevelSearchSetting(int groupIndex, int& value);
    void SetLevelSearchSetting(int groupIndex, int value);

    // ---- Chart series (ChartSeriesStoreUnit.h) ----
    // The points in stored order; the save replaces the table's rows in one transaction. Both throw
    // EDatabaseError.
    std::vector<QPointF> LoadSeriesPoints(const QString& table) const;
    void SaveSeriesPoints(const QString& table, const std::vector<QPointF>& points);

private:
    struct TStores;

    void DataModuleCreate();
    void CreateStores();
    void BackupDatabase();
    void OpenDatabase();
    void SetFrequencyLogTitles();
    void OpenTable(const TTableDefinition& table);
    void SecureJournal();
    void OpenQueries();
    std::vector<TDataModuleQuery*> Queries() const;
    static QString OpenFailureText(const QString& path, const QSqlError& error);
    void Report(const QString& text) const;

    TDataModuleReporter Reporter;
    QString ConnectionName;
    // Made once the connection is open; let go of before it closes.
    std::unique_ptr<TStores> Stores;
    TSpecialFrequencyColours* SpecialColours = nullptr; // a child, made at first use
};

// The one data module of the running program (set while it exists).
extern TDataModule1* DataModule1;
