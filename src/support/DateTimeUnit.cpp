/*
 * Converts between the program's day-count date-times and QDateTime, formats them, and reads the
 * current time and monotonic milliseconds. Now and MonotonicMilliseconds call the replaceable
 * functions held in two function-local statics, and fall back to the system clocks while those are
 * empty; SetClocksForTesting replaces both together.
 */
#include "support/DateTimeUnit.h"

#include <chrono>
#include <cmath>

namespace {

const QDate Epoch(1899, 12, 30);

std::function<QDateTime()>& WallClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

std::function<qint64()>& MonotonicClock()
{
    static std::function<qint64()> clock;
    return clock;
}

} // namespace

TDateTime DateTimeFromQDateTime(const QDateTime& moment)
{
    const QDateTime local = moment.toLocalTime();
    const double days = double(Epoch.daysTo(local.date()));
    const double fraction = double(local.time().msecsSinceStartOfDay()) / MillisecondsPerDay;
    // Before the epoch the day count is negative while the time of day still counts forward, so
    // the fraction is subtracted: 1899-12-29 06:00 gives -1 - 0.25 = -1.25.
    return days >= 0 ? days + fraction : days - fraction;
}

// The time of day is put on the wall clock of that date, never added as elapsed time to its midnight: on
// the days the clocks change those differ by an hour.
QDateTime QDateTimeFromDateTime(TDateTime value)
{
    const double whole = std::trunc(value);
    const double fraction = std::fabs(value - whole);
    QDate date = Epoch.addDays(qint64(whole));
    auto msecs = qint64(std::llround(fraction * MillisecondsPerDay));
    // Rounding can reach a whole day (0.9999999999 gives 86400000 ms), which QTime cannot hold, so
    // it becomes midnight of the next day.
    if (msecs >= qint64(MillisecondsPerDay)) {
        date = date.addDays(1);
        msecs = 0;
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

TDateTime Now()
{
    return DateTimeFromQDateTime(WallClock() ? WallClock()() : QDateTime::currentDateTime());
}

QString FormatDateTime(TDateTime value)
{
    return QDateTimeFromDateTime(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

qint64 MonotonicMilliseconds()
{
    if (MonotonicClock())
        return MonotonicClock()();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SetClocksForTesting(std::function<QDateTime()> wall, std::function<qint64()> monotonic)
{
    WallClock() = std::move(wall);
    MonotonicClock() = std::move(monotonic);
}
