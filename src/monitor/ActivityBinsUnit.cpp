/*
 * Builds the activity chart's data. AdvanceActivitySeries puts each value into the bin that BinEnd
 * computes, fills gaps with zero bins and trims the series to the window. TDistributionBars keeps
 * one bar per frequency in ascending megahertz; Update finds a bar with IndexOf or inserts one
 * with Add. The remaining functions turn the series and bars into axis text, titles and durations.
 */
#include "monitor/ActivityBinsUnit.h"

#include "support/FrequencyTextUnit.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double MinutesPerDay = 1440.0;
}

TDateTime BinEnd(TDateTime t, int binMinutes)
{
    const double day = std::floor(t);
    const double minuteOfDay = (t - day) * MinutesPerDay;
    // Example: noon with 15-minute bins is minute 720, trunc(48) + 1 = 49, so the bin ends at
    // 12:15. A t exactly on a boundary belongs to the next bin.
    return day + (std::trunc(minuteOfDay / binMinutes) + 1) * binMinutes / MinutesPerDay;
}

void AdvanceActivitySeries(TActivitySeries& series, int binMinutes, int windowMinutes, double y, TDateTime t)
{
    const double bin = binMinutes / MinutesPerDay;
    if (series.empty() || series.back().x() < t) {
        const TDateTime binEnd = BinEnd(t, binMinutes);
        // A last point at x 0 or below skips both the gap fill and the trimming.
        if (!series.empty() && series.back().x() > 0) {
            // The 1.1 factor allows for rounding. With the last point at 12:15, t at 12:50 and
            // 15-minute bins, binEnd is 13:00, so this fills 12:30 and 12:45 and stops, since
            // 12:45 is not before 12:43:30.
            while (series.back().x() < binEnd - 1.1 * bin)
                series.emplace_back(series.back().x() + bin, 0.0);
            const TDateTime oldest = t - windowMinutes / MinutesPerDay;
            const auto firstKept = std::find_if(
                series.begin(), series.end(), [oldest](const QPointF& p) { return p.x() >= oldest; });
            series.erase(series.begin(), firstKept);
        }
        series.emplace_back(binEnd, 0.0);
    }
    series.back().ry() += y;
}

QString FormatAxisValue(double value)
{
    // As the axes' "%g" labels: a point for decimals, no thousands separators, whatever the user's locale.
    QString text = QString::number(value, 'f', 3);
    const QChar point = u'.';
    if (text.contains(point)) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(1);
    }
    return text;
}

QString ActivityTitle(const TActivitySeries& squelchSeries, const TActivitySeries& activitySeries)
{
    const auto last = [](const TActivitySeries& series) { return series.empty() ? 0.0 : series.back().y(); };
    return FormatAxisValue(last(squelchSeries)) + QStringLiteral("   ")
        + FormatAxisValue(last(activitySeries));
}

QString DurationText(double days)
{
    // The 1e-6 seconds absorb rounding, so a value meant as whole seconds is not floored one
    // short. Hours are not wrapped: 1.5 days gives 36:00:00.
    const auto seconds = qint64(std::floor(days * 86400.0 + 1e-6));
    return QString::asprintf("%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

int TDistributionBars::IndexOf(double x) const
{
    const auto at
        = std::find_if(FBars.begin(), FBars.end(), [x](const TDistributionBar& b) { return b.X == x; });
    return at == FBars.end() ? -1 : int(at - FBars.begin());
}

int TDistributionBars::Add(double x, double y, TColor colour)
{
    const auto at = std::upper_bound(
        FBars.begin(), FBars.end(), x, [](double v, const TDistributionBar& b) { return v < b.X; });
    const auto inserted = FBars.insert(at, TDistributionBar {x, y, colour});
    return int(inserted - FBars.begin());
}

int TDistributionBars::Update(qint32 frequency, TColor colour, double total)
{
    if (frequency < 1)
        return -1;
    const double x = frequency / 1000000.0;
    const int index = IndexOf(x);
    if (index < 0)
        return Add(x, total, colour == 0 ? DistributionSeriesColour : colour);
    FBars[size_t(index)].Y = total;
    return index;
}

qint32 BarFrequency(const TDistributionBar& bar)
{
    return qint32(std::llround(bar.X * 1000000.0));
}

QString DistributionBarTitle(
    const TDistributionBar& bar, bool found, const QString& shortComment, const QString& longComment)
{
    QString text = FormatFrequency(BarFrequency(bar), 0) + QStringLiteral("  ") + DurationText(bar.Y);
    if (found)
        text += QStringLiteral("  ") + shortComment + QStringLiteral("  ") + longComment;
    return text;
}
