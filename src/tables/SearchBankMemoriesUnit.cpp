/*
 * Reads a search bank's pass frequencies, first from what the database copy holds and then from
 * the receiver, and refills the copy's search banks, pass frequencies and groups from the
 * receiver. Progress text goes to the IBankProgress given to SetProgress, if there is one. Each
 * driver read reports a step.
 */
#include "tables/SearchBankMemoriesUnit.h"

#include "data/DataModuleUnit.h"
#include "receiver/DBAOR8200Unit.h"
#include "support/EventLogUnit.h"
#include "tables/BankGroupsUnit.h"

#include <string_view>

TSearchBankMemories::TSearchBankMemories(TDBAOR8200& driver, TDataModule1& data)
    : Driver(driver)
    , Data(data)
{
}

void TSearchBankMemories::SetProgress(IBankProgress* progress)
{
    Progress = progress;
}

void TSearchBankMemories::Status(const QString& text)
{
    if (Progress)
        Progress->Status(text);
}

std::vector<std::int32_t> TSearchBankMemories::ReadPassFrequencies(char bank, bool useDatabaseCopy)
{
    const TDatabaseCopySwitch copy(Driver, useDatabaseCopy);
    std::vector<std::int32_t> frequencies(PassLimit, 0);
    // First what the copy holds; from the first index it lacks on, the receiver.
    int k = 0;
    int phase = 0;
    // Trace with the copy holding indices 0 to 2: index 3 reads 0 from the copy, so phase becomes
    // 1, the copy is switched off and index 3 is read from the receiver. The receiver then carries
    // on until it returns 0 or index 49 is done. Without the copy, the index that stopped the
    // first pass is simply read once more.
    for (;;) {
        const std::int32_t frequency = Driver.ReadPassFrequency(bank, k);
        Status(QStringLiteral("SearchBank ") + QLatin1Char(bank) + QStringLiteral("   PassFrequency ")
            + QString::number(k));
        if (frequency > 0)
            frequencies[std::size_t(k)] = frequency;
        ++k;
        if (k < PassLimit && frequency > 0)
            continue;
        if (++phase == 2)
            break;
        Driver.UseDatabaseCopy = false;
        --k;
    }
    return frequencies;
}

void TSearchBankMemories::RetrieveAll()
{
    const TDatabaseCopySwitch copyOff(Driver, false);
    Data.EmptyCopyTable(QStringLiteral("SearchBankTable_"));
    // A failed text read is logged and the next letter is tried.
    for (const char letter : std::string_view(SearchBankLetters)) {
        try {
            Status(QStringLiteral("Search Bank ") + QLatin1Char(letter) + QStringLiteral("  ")
                + Driver.GetSearchBankText(letter));
        } catch (const std::exception& e) {
            AddToEventLog(
                QStringLiteral("TSearchBankMemoriesForm.LoadSearchBanks ") + QString::fromStdString(e.what()),
                clRed, true);
        }
    }
    // The returned frequencies are not kept here.
    for (const char letter : std::string_view(SearchBankLetters))
        ReadPassFrequencies(letter, false);
    Data.EmptyCopyTable(QStringLiteral("SearchGroupTable_"));
    TBankGroups groups(Driver, TBankKind::Search);
    groups.SetProgress(Progress);
    // Loading the saved index last leaves the receiver on the group it had before.
    const int groupIndex = groups.CurrentIndex();
    for (int index = 0; index <= 9; ++index)
        groups.Load(index);
    groups.Load(groupIndex);
}
