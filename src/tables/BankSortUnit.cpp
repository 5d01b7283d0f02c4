/*
 * Compares memory records by content and builds the lists a bank sort needs: the wanted memories
 * the receiver lacks, the full set to write back, and a readable line naming what is missing.
 * Every comparison ignores bank and channel.
 */
#include "tables/BankSortUnit.h"

#include "support/FrequencyTextUnit.h"

#include <QStringList>

#include <algorithm>

bool SameMemory(const MemoryChannelRecord& a, const MemoryChannelRecord& b)
{
    // Bank and Channel are left out, so a memory moved to another channel still counts as the
    // same.
    return a.IsEmpty == b.IsEmpty && a.PassFlag == b.PassFlag && a.Frequency == b.Frequency
        && a.StepSize == b.StepSize && a.AutoMode == b.AutoMode && a.ReceiveMode == b.ReceiveMode
        && a.Attenuator == b.Attenuator && a.Text == b.Text;
}

std::vector<MemoryChannelRecord> MissingMemories(
    const std::vector<MemoryChannelRecord>& wanted, const std::vector<MemoryChannelRecord>& onReceiver)
{
    // Each receiver memory can match at most one wanted memory. With two equal wanted memories and
    // one held, one is reported missing.
    std::vector<bool> used(onReceiver.size(), false);
    std::vector<MemoryChannelRecord> missing;
    for (const MemoryChannelRecord& memory : wanted) {
        // An empty wanted slot is never reported missing.
        if (memory.IsEmpty)
            continue;
        bool found = false;
        for (std::size_t i = 0; i < onReceiver.size() && !found; ++i) {
            if (!used[i] && SameMemory(memory, onReceiver[i]))
                used[i] = found = true;
        }
        if (!found)
            missing.push_back(memory);
    }
    return missing;
}

std::vector<MemoryChannelRecord> MemoriesToRestore(
    const std::vector<MemoryChannelRecord>& onReceiver, const std::vector<MemoryChannelRecord>& kept)
{
    std::vector<MemoryChannelRecord> memories;
    // Kept memories come first, in their own order, with empty ones dropped. A receiver memory
    // follows only when no kept memory equals it, so two equal receiver memories that match no
    // kept memory are both added.
    std::copy_if(kept.begin(), kept.end(), std::back_inserter(memories),
        [](const MemoryChannelRecord& memory) { return !memory.IsEmpty; });
    for (const MemoryChannelRecord& memory : onReceiver) {
        const auto same = [&](const MemoryChannelRecord& k) { return SameMemory(k, memory); };
        if (!memory.IsEmpty && std::none_of(kept.begin(), kept.end(), same))
            memories.push_back(memory);
    }
    return memories;
}

void SortByFrequency(std::vector<MemoryChannelRecord>& memories)
{
    // stable_sort keeps the input order for equal frequencies, so in a list built by
    // MemoriesToRestore kept memories stay ahead of receiver ones at the same frequency.
    std::stable_sort(memories.begin(), memories.end(),
        [](const MemoryChannelRecord& a, const MemoryChannelRecord& b) { return a.Frequency < b.Frequency; });
}

QString MissingMemoriesLine(char bank, const std::vector<MemoryChannelRecord>& missing)
{
    QStringList names;
    // Each name is the memory's text with surrounding spaces trimmed, followed by its frequency.
    for (const MemoryChannelRecord& memory : missing)
        names.append(
            memory.Text.ToString().trimmed() + QLatin1Char(' ') + FormatFrequency(memory.Frequency, 0));
    return QStringLiteral(
        "Bank %1: %2 memories are not on the receiver now (%3); they are kept, and the next "
        "sort of bank %1 puts them back")
        .arg(QLatin1Char(bank))
        .arg(missing.size())
        .arg(names.join(QStringLiteral(", ")));
}
