#include "tables/ScanBankMemoriesUnit.h"

#include "data/DataModuleUnit.h"
#include "receiver/DBAOR8200Unit.h"
#include "support/EventLogUnit.h"
#include "support/FrequencyTextUnit.h"
#include "tables/BankGroupsUnit.h"
#include "tables/BankSortUnit.h"
#include "tables/DuplicateScanMemoriesUnit.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include <algorithm>
#include <exception>
#include <iterator>
#include <string_view>
#include <utility>

namespace {

// The event log names the operations as the editor's users know them from its earlier lines.
const QString ClassName = QStringLiteral("TScanBankMemoriesForm");
constexpr int CopyWriteAttempts = 21;

void LogError(const QString& text)
{
    AddToEventLog(text, clRed, true);
}

QString MessageOf(const std::exception& e)
{
    return QString::fromStdString(e.what());
}

void WriteRecord(TDBAOR8200& driver, char bank, int channel, const MemoryChannelRecord& record)
{
    driver.WriteMemory(bank, channel, record.PassFlag, record.Frequency, record.StepSize, record.AutoMode,
        record.ReceiveMode, record.Attenuator, record.Text.ToString());
}

} // namespace

TScanBankMemories::TScanBankMemories(TDBAOR8200& driver, TDataModule1& data)
    : CopyPause(BankPauseMs)
    , Driver(driver)
    , Data(data)
{
}

void TScanBankMemories::SetProgress(IBankProgress* progress)
{
    Progress = progress;
}

void TScanBankMemories::Status(const QString& text)
{
    if (Progress)
        Progress->Status(text);
}

void TScanBankMemories::Position(int minimum, int maximum, int position)
{
    if (Progress)
        Progress->Position(minimum, maximum, position);
}

std::vector<MemoryChannelRecord> TScanBankMemories::ReadBank(char bank, int size, const QString& status)
{
    std::vector<MemoryChannelRecord> memories;
    for (int channel = 0; channel < size; ++channel) {
        Status(status + MemoryName(bank, channel));
        MemoryChannelRecord record;
        Driver.ReadMemoryRecord(bank, channel, record);
        memories.push_back(record);
        Position(0, size - 1, channel);
    }
    return memories;
}

// ---- Sorting a bank ----

void TScanBankMemories::SortBank(char bank)
{
    const TDatabaseCopySwitch copyOff(Driver, false);
    Data.EmptyScanBankMemories(bank);
    const int size = Driver.GetScanBankSize(bank);
    const std::vector<MemoryChannelRecord> held = ReadBank(bank, size, QStringLiteral("Checking "));
    // From here on the copy answers the reads: it was refreshed just now.
    Driver.UseDatabaseCopy = true;
    // Memories an earlier sort or size change could not put back come back now.
    std::vector<MemoryChannelRecord> memories = MemoriesToRestore(held, Data.PendingMemories(bank));
    SortByFrequency(memories);
    // Kept before the first write, until every one of them is on the receiver again.
    Data.KeepPendingMemories(bank, memories);
    int attempts = 1;
    int firstUnwritten = 0;
    if (SortWritingPass(bank, size, memories, attempts, firstUnwritten))
        SortClearingPass(bank, size, firstUnwritten, attempts);
    const std::vector<MemoryChannelRecord> missing
        = MissingMemories(memories, ReadBank(bank, size, QStringLiteral("Checking ")));
    if (missing.empty())
        Data.ReleasePendingMemories(bank);
    else
        LogError(ClassName + QStringLiteral(".SortMemoryBank ") + MissingMemoriesLine(bank, missing));
}

// Writes the memories to channels 0, 1, 2 ... of the bank; false when the attempts ran out (or the bank is
// too small for them) and the pass stopped, leaving the later channels as they were.
bool TScanBankMemories::SortWritingPass(
    char bank, int size, const std::vector<MemoryChannelRecord>& memories, int& attempts, int& firstUnwritten)
{
    int target = 0;
    firstUnwritten = 0;
    for (const MemoryChannelRecord& row : memories) {
        if (target >= size)
            return false;
        bool done = false;
        while (!done) {
            if (attempts > SortAttemptLimit)
                return false;
            try {
                Status(QStringLiteral("Sorting Bank ") + MemoryName(bank, target) + QStringLiteral("  ")
                    + FormatFrequency(row.Frequency, 0) + QStringLiteral("   Attempt ")
                    + QString::number(attempts) + QStringLiteral("/") + QString::number(SortAttemptLimit));
                MemoryChannelRecord current;
                Driver.ReadMemoryRecord(bank, target, current);
                MemoryChannelRecord wanted = row;
                wanted.Bank = bank;
                wanted.Channel = target;
                if (!(wanted == current))
                    WriteRecord(Driver, bank, target, wanted);
                Position(0, size - 1, target);
                BankPauseMs(200);
                firstUnwritten = ++target;
                done = true;
            } catch (const std::exception& e) {
                LogError(ClassName + QStringLiteral(".SortMemoryBank, AOR8200.WriteMemory ") + MessageOf(e));
                ++attempts;
                if (Progress)
                    Progress->Refused();
                BankPauseMs(500);
            }
        }
        BankPauseMs(150);
    }
    return true;
}

// Empties the channels after the sorted memories; stops when the attempts run out.
bool TScanBankMemories::SortClearingPass(char bank, int size, int firstUnwritten, int& attempts)
{
    for (int channel = firstUnwritten; channel < size; ++channel) {
        for (;;) {
            if (attempts > SortAttemptLimit)
                return false;
            try {
                Status(QStringLiteral("Sorting Bank ") + MemoryName(bank, channel)
                    + QStringLiteral("   Attempt ") + QString::number(attempts) + QStringLiteral("/")
                    + QString::number(SortAttemptLimit));
                MemoryChannelRecord current;
                Driver.ReadMemoryRecord(bank, channel, current);
                if (!current.IsEmpty)
                    Driver.DeleteMemory(bank, channel);
                Position(0, size - 1, channel);
                break;
            } catch (const std::exception& e) {
                LogError(ClassName + QStringLiteral(".SortMemoryBank ") + MessageOf(e));
                ++attempts;
            }
        }
    }
    return true;
}

// ---- Changing the size of a bank pair ----

void TScanBankMemories::SetBankPairSize(char bank, int size, const std::function<bool()>& resortDone)
{
    const TDatabaseCopySwitch copyOff(Driver, false);
    const char upper = QChar(QLatin1Char(bank)).toUpper().toLatin1();
    const char lower = char(upper + 32);
    Data.EmptyScanBankMemories(lower);
    Data.EmptyScanBankMemories(upper);
    int sizes[2] = {0, 0};
    for (const int half : {0, 1}) {
        const char each = half == 0 ? upper : lower;
        sizes[half] = Driver.GetScanBankSize(each);
        ReadBank(each, sizes[half], QStringLiteral("Checking Memory "));
    }
    // Only the channels inside the two banks count: rows beyond a bank's size are left from an earlier size
    // and hold nothing (a second size change would otherwise always fail).
    const std::vector<MemoryChannelRecord> rows = Data.ScanPairMemories(upper, sizes[0], lower, sizes[1]);
    if (rows.size() != 100)
        throw EDatabaseError(QStringLiteral("Unexpected DataModule1.AOR8200MemoriesQuery_.RecordCount ")
            + QString::number(rows.size()));
    // Kept before the size is sent: the receiver re-sorts the pair, and whatever is not written back in the
    // end stays in the database for the next sort.
    KeepPairPending(upper, lower, rows);
    bool complete = false;
    const auto settle = qScopeGuard([&] { SettlePairPending(upper, lower, complete); });
    try {
        Driver.SetScanBankSize(bank, size);
    } catch (const std::exception& e) {
        LogError(ClassName + QStringLiteral(".SetScanBankSizeClick ") + MessageOf(e));
    }
    if (!resortDone())
        return;
    std::size_t next = 0;
    for (const char target : {upper, lower}) {
        const int targetSize = Driver.GetScanBankSize(target);
        for (int channel = 0; next < rows.size() && channel < targetSize; ++channel, ++next) {
            if (!RewriteChannel(target, channel, targetSize, rows[next]))
                return;
        }
    }
    complete = next == rows.size();
}

bool TScanBankMemories::AwaitResort(char bank, int timeoutMs)
{
    const TDatabaseCopySwitch copyOff(Driver, false);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            Driver.GetScanBankSize(bank);
            return true;
        } catch (const EAOR8200&) {
            // Still re-sorting.
        }
        if (waited.elapsed() >= timeoutMs)
            return false;
        Status(QStringLiteral("Waiting for the receiver's re-sort"));
        BankPauseMs(500);
    }
}

bool TScanBankMemories::RewriteChannel(char bank, int channel, int size, const MemoryChannelRecord& row)
{
    for (int attempt = 1; attempt <= RewriteAttemptLimit; ++attempt) {
        BankPauseMs(50);
        try {
            Status(QStringLiteral("Writing Memory ") + MemoryName(bank, channel));
            MemoryChannelRecord current;
            Driver.ReadMemoryRecord(bank, channel, current);
            Position(0, size - 1, channel);
            if (row.IsEmpty)
                Driver.DeleteMemory(bank, channel);
            else
                WriteRecord(Driver, bank, channel, row);
            return true;
        } catch (const std::exception& e) {
            LogError(QStringLiteral("SetScanBankSizeClick Attempts") + QString::number(attempt)
                + QStringLiteral("  ") + MessageOf(e));
        }
    }
    return false;
}

void TScanBankMemories::KeepPairPending(char upper, char lower, const std::vector<MemoryChannelRecord>& rows)
{
    for (const char bank : {upper, lower}) {
        std::vector<MemoryChannelRecord> held;
        std::copy_if(rows.begin(), rows.end(), std::back_inserter(held),
            [&](const MemoryChannelRecord& row) { return row.Bank == bank; });
        Data.KeepPendingMemories(bank, MemoriesToRestore(held, Data.PendingMemories(bank)));
    }
}

// After the rewrite: every kept memory is on the receiver (all written, or found there by reading the pair
// again) and is let go; the ones that are not stay kept under their bank and are named. A read that fails
// leaves everything kept.
void TScanBankMemories::SettlePairPending(char upper, char lower, bool complete) noexcept
{
    try {
        // After a complete rewrite the copy holds what was written; otherwise the receiver is asked.
        const TDatabaseCopySwitch copy(Driver, complete);
        std::vector<MemoryChannelRecord> held;
        std::vector<MemoryChannelRecord> kept;
        for (const char bank : {upper, lower}) {
            const std::vector<MemoryChannelRecord> memories
                = ReadBank(bank, Driver.GetScanBankSize(bank), QStringLiteral("Checking Memory "));
            held.insert(held.end(), memories.begin(), memories.end());
            const std::vector<MemoryChannelRecord> pending = Data.PendingMemories(bank);
            kept.insert(kept.end(), pending.begin(), pending.end());
        }
        const std::vector<MemoryChannelRecord> missing = MissingMemories(kept, held);
        for (const char bank : {upper, lower}) {
            std::vector<MemoryChannelRecord> lost;
            std::copy_if(missing.begin(), missing.end(), std::back_inserter(lost),
                [&](const MemoryChannelRecord& memory) { return memory.Bank == bank; });
            if (lost.empty()) {
                Data.ReleasePendingMemories(bank);
                continue;
            }
            Data.KeepPendingMemories(bank, lost);
            LogError(ClassName + QStringLiteral(".SetScanBankSizeClick ") + MissingMemoriesLine(bank, lost));
        }
    } catch (const std::exception& e) {
        LogError(ClassName + QStringLiteral(".SetScanBankSizeClick ") + MessageOf(e));
    }
}

// ---- Copying lookup rows into a bank ----

// The copy may call a channel empty that the receiver holds (after a bank size change, or a memory entered
// on the receiver's own keys): before anything is written there, the receiver itself is asked. A channel
// found in use is left alone and logged; the copy learns it from the read.
bool TScanBankMemories::EmptyOnReceiver(char bank, int channel)
{
    if (!Driver.UseDatabaseCopy)
        return true; // the read just made asked the receiver
    MemoryChannelRecord record;
    {
        const TDatabaseCopySwitch copyOff(Driver, false);
        Driver.ReadMemoryRecord(bank, channel, record);
    }
    if (!record.IsEmpty)
        AddToEventLog(QStringLiteral("TFrequencyLookupForm.SelectionToScanBankActionExecute ")
                + MemoryName(bank, channel) + QStringLiteral(" holds ")
                + FormatFrequency(record.Frequency).trimmed()
                + QStringLiteral(" on the receiver although the copy had it empty; left as it is"),
            clGray, false);
    return record.IsEmpty;
}

// Each entry goes into the next empty channel; the channel just written is found used by the next entry's
// search, which moves past it.
void TScanBankMemories::CopyIntoBank(
    char bank, const QList<TBankEntry>& entries, const std::function<void()>& afterEach)
{
    const auto logFailure = [](const QString& message) {
        AddToEventLog(
            QStringLiteral("TFrequencyLookupForm.SelectionToScanBankActionExecute ") + message, clRed, true);
    };
    const int size = Driver.GetScanBankSize(bank);
    int channel = 0;
    for (const TBankEntry& entry : entries) {
        if (channel >= size)
            break;
        if (entry.Mode < 0 || entry.Mode >= AOR8200RxModeCount) {
            // Written to the receiver such a mode would be garbage; the entry is left out and said so.
            logFailure(QStringLiteral("%1: receive mode %2 is not a mode of the receiver; not copied")
                           .arg(FormatFrequency(entry.Frequency).trimmed())
                           .arg(entry.Mode));
            continue;
        }
        bool isEmpty = false;
        do {
            bool passFlag = false, autoMode = false, attenuator = false;
            std::int32_t frequency = 0, stepSize = 0;
            AOR8200RxModeType mode = AOR8200RxModeWFM;
            QString text;
            Driver.RecallMemory(
                bank, channel, isEmpty, passFlag, frequency, stepSize, autoMode, mode, attenuator, text);
            if (isEmpty && !EmptyOnReceiver(bank, channel))
                isEmpty = false;
            if (!isEmpty) {
                ++channel;
                CopyPause(100);
            }
        } while (!isEmpty && channel < size);
        if (isEmpty && channel < size) {
            for (int attempt = 1; attempt <= CopyWriteAttempts; ++attempt) {
                try {
                    Driver.WriteMemory(bank, channel, false, entry.Frequency, 1000, false,
                        AOR8200RxModeType(entry.Mode), false, entry.ShortComment);
                    break;
                } catch (const std::exception& error) {
                    logFailure(QStringLiteral("AOR8200.WriteMemory ") + QString::fromUtf8(error.what()));
                    CopyPause(200);
                }
            }
            CopyPause(100);
        }
        if (afterEach)
            afterEach();
    }
}

// ---- Retrieval ----

void TScanBankMemories::RetrieveAll()
{
    const TDatabaseCopySwitch copyOff(Driver, false);
    Data.EmptyCopyTable(QStringLiteral("AOR8200ScanBanksTable_"));
    for (const char letter : std::string_view(ScanBankLetters)) {
        try {
            Status(QStringLiteral("Scan Bank ") + QLatin1Char(letter) + QLatin1Char(' ')
                + Driver.GetScanBankText(letter));
        } catch (const std::exception& e) {
            LogError(ClassName + QStringLiteral(".LoadScanBanks ") + MessageOf(e));
        }
    }
    Data.EmptyCopyTable(QStringLiteral("AOR8200MemoriesTable_"));
    for (const char bank : std::string_view(ScanBankLetters)) {
        const int size = Driver.GetScanBankSize(bank);
        for (int channel = 0; channel < size; ++channel) {
            Status(QStringLiteral("Scan Bank ") + QLatin1Char(bank) + QStringLiteral("  Channel ")
                + QString::number(channel));
            // A channel that cannot be read is named and passed over, as the editor's list shows it.
            try {
                MemoryChannelRecord record;
                Driver.ReadMemoryRecord(bank, channel, record);
            } catch (const std::exception& e) {
                LogError(QStringLiteral("procedure ") + ClassName + QStringLiteral(".RefreshScanMemoryData ")
                    + MessageOf(e));
            }
            Position(0, size - 1, channel);
        }
    }
    Data.EmptyCopyTable(QStringLiteral("ScanGroupTable_"));
    TBankGroups groups(Driver, TBankKind::Scan);
    groups.SetProgress(Progress);
    const int groupIndex = groups.CurrentIndex();
    for (int index = 0; index <= 9; ++index)
        groups.Load(index);
    groups.Load(groupIndex);
}

// ---- The duplicate check ----

QStringList TScanBankMemories::DuplicateLines()
{
    std::vector<MemoryChannelRecord> memories;
    for (const char bank : std::string_view(ScanBankLetters)) {
        const int size = Driver.GetScanBankSize(bank);
        for (int channel = 0; channel < size; ++channel) {
            Status(QStringLiteral("Retrieving ") + MemoryName(bank, channel));
            MemoryChannelRecord record;
            Driver.ReadMemoryRecord(bank, channel, record);
            if (!record.IsEmpty)
                memories.push_back(record);
        }
    }
    return DuplicateScanMemoryLines(memories);
}
