#pragma once
// What a long bank operation tells whoever watches it: the progress window's status line and bar, and a
// write the receiver refused. The editors show the progress window and beep; the command-line tool shows
// nothing. Each does nothing unless overridden.

#include <QString>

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
