#pragma once
// A receiver that stops taking memory writes part-way through a series: after a set number of accepted
// "MX" writes every further one is answered "?" CR LF and stores nothing. Kept apart from the line timing.

#include <QByteArray>

struct WriteRefusal {
    int limit = -1; // accepted writes before the refusals start; -1: never refuses
    int accepted = 0;

    // Starts counting afresh with a new limit.
    void Reset(int newLimit)
    {
        limit = newLimit;
        accepted = 0;
    }
    // True when this command line is a memory write to be refused; counts the accepted ones.
    bool Refuses(const QByteArray& line)
    {
        if (limit < 0 || !line.startsWith("MX"))
            return false;
        if (accepted < limit) {
            ++accepted;
            return false;
        }
        return true;
    }
};
