#pragma once
// What the bank algorithms share. IBankProgress: what a long bank operation tells whoever watches it (the
// progress window's status line and bar, a write the receiver refused); the editors show the progress
// window and beep, the command-line tool shows nothing.

#include <QString>

class TDBAOR8200;

class IBankProgress {
public:
    virtual ~IBankProgress() = default;
    virtual void Status(const QString& text) { static_cast<void>(text); }
    virtual void Position(int minimum, int maximum, int position)
    {
        static_cast<void>(minimum);
        static_cast<void>(maximum);
        static_cast<void>(position);
    }
    virtual void Refused() { }
};

// A pause between receiver writes: a main-thread wait, so queued work and the windows keep running.
void BankPauseMs(int milliseconds);

// The driver's database copy switched on or off while it exists; as it was afterwards.
class TDatabaseCopySwitch {
public:
    TDatabaseCopySwitch(TDBAOR8200& driver, bool useDatabaseCopy);
    ~TDatabaseCopySwitch();
    TDatabaseCopySwitch(const TDatabaseCopySwitch&) = delete;
    TDatabaseCopySwitch& operator=(const TDatabaseCopySwitch&) = delete;

private:
    TDBAOR8200& Driver;
    bool Saved;
};
