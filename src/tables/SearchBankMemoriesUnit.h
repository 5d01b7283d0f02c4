#pragma once
// The search banks' algorithms, without a window: the pass frequency reads (the copy first, then the
// receiver from the first index the copy lacks) and the retrieval of every search bank, pass frequency and
// search group into the copy. Used by the search bank editor.

#include "tables/BankProgressUnit.h"

#include <cstdint>
#include <vector>

class TDataModule1;
class TDBAOR8200;

class TSearchBankMemories {
public:
    static constexpr int PassLimit = 50; // pass frequency slots of a search bank

    TSearchBankMemories(TDBAOR8200& driver, TDataModule1& data);

    // Told of each step; nothing is told without one. Not owned.
    void SetProgress(IBankProgress* progress);

    // The bank's pass frequencies by index, 0 for a slot that holds none. With useDatabaseCopy the copy
    // answers what it holds, and the receiver is asked from the first index it lacks; the last index read
    // from the copy is read again from the receiver. The driver's copy flag is as it was afterwards.
    std::vector<std::int32_t> ReadPassFrequencies(char bank, bool useDatabaseCopy);

    // Empties the copy's search banks and groups and reads them again from the receiver, with every pass
    // frequency; the receiver's search group index is put back as it was.
    void RetrieveAll();

private:
    void Status(const QString& text);

    TDBAOR8200& Driver;
    TDataModule1& Data;
    IBankProgress* Progress = nullptr;
};
