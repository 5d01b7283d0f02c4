/*
 * Lists each pair of memory channels that share a frequency, one line per pair: the frequency and
 * both channel names, separated by two spaces.
 */
#include "tables/DuplicateScanMemoriesUnit.h"

#include "support/FrequencyTextUnit.h"

QStringList DuplicateScanMemoryLines(const std::vector<MemoryChannelRecord>& memories)
{
    QStringList lines;
    // Each unordered pair is visited once (b > a), so three memories on one frequency give three
    // lines: (a,b), (a,c) and (b,c).
    for (std::size_t a = 0; a < memories.size(); ++a) {
        for (std::size_t b = a + 1; b < memories.size(); ++b) {
            if (memories[a].Frequency != memories[b].Frequency)
                continue;
            lines.append(FormatFrequency(memories[a].Frequency, 0) + QStringLiteral("  ")
                + MemoryName(memories[a].Bank, memories[a].Channel) + QStringLiteral("  ")
                + MemoryName(memories[b].Bank, memories[b].Channel));
        }
    }
    return lines;
}
