#pragma once
// The ten scan groups and the ten search groups: which banks a group links and its squelch, delay and pause
// settings. Group 0 has no settings: selecting it sends only the index. Each change goes to the receiver at
// once (and, through the mirrored driver, into the copy).

#include "receiver/AOR8200Unit.h"
#include "tables/BankProgressUnit.h"

class TDBAOR8200;

enum class TBankKind { Scan, Search };

struct TBankGroupSettings {
    bool HasSettings = false; // false for group 0: everything else is 0 and no bank is linked
    int Audio = 0;
    int Level = 0;
    int Delay = 0; // tenths of a second
    int Pause = 0; // seconds
    BankLetterSet Linked;
};

class TBankGroups {
public:
    TBankGroups(TDBAOR8200& driver, TBankKind kind);

    TBankKind Kind() const { return GroupKind; }
    // The letters of the banks a group may link, in the receiver's order.
    const char* Letters() const;

    // Told of each read; nothing is told without one. Not owned.
    void SetProgress(IBankProgress* progress);

    int CurrentIndex();
    // Selects the group on the receiver and reads its settings.
    TBankGroupSettings Load(int index);

    void SetLinked(const BankLetterSet& linked);
    void SetAudio(int value);
    void SetLevel(int value);
    void SetDelay(int value);
    void SetPause(int value);

private:
    void Status(const QString& text);

    TDBAOR8200& Driver;
    TBankKind GroupKind;
    IBankProgress* Progress = nullptr;
};
