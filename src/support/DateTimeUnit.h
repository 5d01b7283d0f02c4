#pragma once
// Date-times are days since 1899-12-30 00:00 local time, the time of day being the fraction of the wall clock
// (so 0.25 is 06:00 also on a day when the clocks change). Durations are measured on a clock that does not
// jump.

#include <QDateTime>

#include <functional>

using TDateTime = double;

constexpr double MillisecondsPerDay = 86400000.0;

TDateTime DateTimeFromQDateTime(const QDateTime& moment);
QDateTime QDateTimeFromDateTime(TDateTime value);
TDateTime Now();
// "yyyy-mm-dd hh:nn:ss" in the local time zone.
QString FormatDateTime(TDateTime value);

// Milliseconds on the monotonic clock (never set back, never moved by a time zone change).
qint64 MonotonicMilliseconds();

// Measures one period, such as a squelch opening, on the monotonic clock.
class TPeriodTimer {
public:
    void Start() { Started = MonotonicMilliseconds(); }
    void Stop() { Started = -1; }
    bool IsRunning() const { return Started >= 0; }
    double ElapsedDays() const
    {
        return IsRunning() ? double(MonotonicMilliseconds() - Started) / MillisecondsPerDay : 0;
    }

private:
    qint64 Started = -1;
};

// Tests replace the wall clock and the monotonic clock; empty functions restore the system's.
void SetClocksForTesting(std::function<QDateTime()> wall, std::function<qint64()> monotonic);
