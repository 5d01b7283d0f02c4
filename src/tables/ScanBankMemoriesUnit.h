#pragma once
// The scan banks' algorithms, without a window: reading a bank, sorting it by frequency, changing the size
// of a bank pair, copying lookup rows into a bank, the retrieval of every bank and group into the copy, and
// the duplicate check. Memories that a sort or a size change is moving are kept in the database until they
// are on the receiver again (docs/bank-editors.md). Used by the scan bank editor, the lookup window and
// varnock-rx; they see the same commands go to the receiver in the same order.

#include "receiver/AOR8200Unit.h"
#include "tables/BankProgressUnit.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <vector>

class TDataModule1;
class TDBAOR8200;

class TScanBankMemories {
public:
    TScanBankMemories(TDBAOR8200& driver, TDataModule1& data);

    // Failed tries a sort may spend in all, and a size change on one channel, before they stop (tests
    // lower them).
    int SortAttemptLimit = 100;
    int RewriteAttemptLimit = 101;

    // Told of each step; nothing is told without one. Not owned.
    void SetProgress(IBankProgress* progress);

    // Channels 0 to size - 1 of the bank as the driver reads them (the copy or the receiver, as set).
    std::vector<MemoryChannelRecord> ReadBank(char bank, int size, const QString& status);

    // Sorts the bank by frequency on the receiver, also putting back what an earlier sort or size change
    // kept; what it cannot put back stays kept and is named in the event log.
    void SortBank(char bank);

    // Sends the new size of the pair holding bank and, once resortDone() says the receiver has finished its
    // re-sort, writes the pair's memories back in their sequence. resortDone() false writes nothing back.
    // Either way the pair is then read again: what is on the receiver is let go, the rest stays kept and is
    // named in the event log. Raises EDatabaseError when the copy of the pair does not hold
    // 100 channels (nothing is sent then).
    void SetBankPairSize(char bank, int size, const std::function<bool()>& resortDone);
    // Asks the receiver for the pair's size until it answers (it is deaf while it re-sorts); false when
    // timeoutMs passed first. For callers without a user to say when the re-sort has ended.
    bool AwaitResort(char bank, int timeoutMs);

    // A lookup row for a bank: it goes into the next empty channel.
    struct TBankEntry {
        std::int32_t Frequency = 0;
        int Mode = 0;
        QString ShortComment;
    };
    // Writes each entry into the next channel that is empty on the receiver; afterEach runs after each
    // entry (the lookup window repaints its grid).
    void CopyIntoBank(
        char bank, const QList<TBankEntry>& entries, const std::function<void()>& afterEach = {});
    // Between two channel reads of the copy (tests make it instant).
    std::function<void(int milliseconds)> CopyPause;

    // Empties the copy's scan banks, memories and groups and reads them again from the receiver; the
    // receiver's scan group index is put back as it was.
    void RetrieveAll();

    // One line per pair of scan memories on the same frequency (every bank read).
    QStringList DuplicateLines();

private:
    bool SortWritingPass(char bank, int size, const std::vector<MemoryChannelRecord>& memories, int& attempts,
        int& firstUnwritten);
    bool SortClearingPass(char bank, int size, int firstUnwritten, int& attempts);
    bool RewriteChannel(char bank, int channel, int size, const MemoryChannelRecord& row);
    void KeepPairPending(char upper, char lower, const std::vector<MemoryChannelRecord>& rows);
    void SettlePairPending(char upper, char lower, bool complete) noexcept;
    bool EmptyOnReceiver(char bank, int channel);
    void Status(const QString& text);
    void Position(int minimum, int maximum, int position);

    TDBAOR8200& Driver;
    TDataModule1& Data;
    IBankProgress* Progress = nullptr;
};
