#pragma once
// What a bank sort or a bank pair size change must put back on the receiver, and what is still missing from
// it. Memories are compared by content (bank and channel aside), as a multiset: two equal memories are two.

#include "receiver/AOR8200Unit.h"

#include <QString>

#include <vector>

// Same content, wherever it is stored.
bool SameMemory(const MemoryChannelRecord& a, const MemoryChannelRecord& b);

// The kept memories, then every memory read from the receiver that is like none of them. The kept set speaks
// for every memory like one of its own: an interrupted series leaves copies of them behind, which are not
// doubled.
std::vector<MemoryChannelRecord> MemoriesToRestore(
    const std::vector<MemoryChannelRecord>& onReceiver, const std::vector<MemoryChannelRecord>& kept);

// The wanted memories that the receiver's channels do not hold (each held memory accounts for one).
std::vector<MemoryChannelRecord> MissingMemories(
    const std::vector<MemoryChannelRecord>& wanted, const std::vector<MemoryChannelRecord>& onReceiver);

// Sorted by frequency; equal frequencies keep their order.
void SortByFrequency(std::vector<MemoryChannelRecord>& memories);

// The red line after a series that stopped: which memories are not on the receiver now (text and
// frequency) and that the next sort of the bank puts them back.
QString MissingMemoriesLine(char bank, const std::vector<MemoryChannelRecord>& missing);
