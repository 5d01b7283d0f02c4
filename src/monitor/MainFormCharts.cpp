// The audio chart (distribution bars, audio trace, playing and selected markers) and the activity chart (open
// seconds and openings per bin) of the main window, with their saved series.
//
// The bars are a candlestick series whose sets stand from 0 to the total (open = low = 0, close = high = the
// total): it places each set at its own x on the numeric axis and does the axes and the hit-testing. Qt
// Charts paints every body in the series' one colour, though, so the bodies are left transparent and the bars
// are painted over them in their own colours after each repaint, at the places mapToPosition gives.

#include "monitor/MainFormUnit.h"

#include "audio/AudioControllerUnit.h"
#include "data/ChartSeriesStoreUnit.h"
#include "data/DataModuleUnit.h"
#include "monitor/ActivityBinsUnit.h"
#include "support/EventLogUnit.h"

#include <QCandlestickSeries>
#include <QCandlestickSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace {

// Builds an opaque QColor from the red, green and blue parts of a TColor; the alpha stays at its
// default of 255.
QColor ToQColor(TColor colour)
{
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

// A chart view that reports clicks that hit no bar and draws on top after each repaint.
class TAudioChartView : public QChartView {
public:
    using QChartView::QChartView;
    // Runs after the base foreground is painted and before AfterDraw, so anything AfterDraw draws,
    // such as the frequency markers, lies over the bars.
    std::function<void(QPainter*)> DrawBars;
    std::function<void(QPainter*)> AfterDraw;
    // Fires only for a release that the bar series did not claim by setting BarHit.
    std::function<void()> ChartClick;
    bool BarHit = false;

protected:
    // The order is fixed: the chart first, then the bars over the transparent candlestick bodies,
    // then the extra drawing on top of both.
    void drawForeground(QPainter* painter, const QRectF& rect) override
    {
        QChartView::drawForeground(painter, rect);
        if (DrawBars)
            DrawBars(painter);
        if (AfterDraw)
            AfterDraw(painter);
    }
    // BarHit is cleared before the base handler runs, so a bar click on an earlier release cannot
    // suppress ChartClick for this one.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The bar series reports its click while the release is delivered.
        BarHit = false;
        QChartView::mouseReleaseEvent(event);
        if (!BarHit && ChartClick)
            ChartClick();
    }
};

// Setup shared by both charts: no legend, a square white background, thin margins and no
// animation, so series and axis changes show at once. The caller owns the chart until a view takes
// it.
QChart* PlainChart()
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundBrush(Qt::white);
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

// The default font at 7 points, used for every axis and chart title in this file.
QFont SmallFont()
{
    QFont font;
    font.setPointSize(7);
    return font;
}

// Steps for "hh:nn:ss" labels, in seconds.
constexpr std::array<double, 16> DurationSteps {
    1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 4 * 3600, 12 * 3600};

// Clears the old labels, then picks a step that gives at most four intervals. The top is maxDays
// in seconds, at least 1 s, plus 10 % headroom. Example: maxDays 0.01 gives 864 s and a top of
// 950.4 s; 120 s would give 7.92 intervals, and 300 s gives 3.17, so labels go at 0, 300, 600 and
// 900 s. With no bars, maxDays 0 gives a top of 1.1 s and labels at 0 and 1 s.
void LabelDurationAxis(QCategoryAxis* axis, double maxDays)
{
    // Every existing category is removed first, so repeated calls replace the labels instead of
    // adding to them.
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
    const double maxSeconds = std::max(maxDays * 86400.0, 1.0) * 1.1;
    double step = DurationSteps.back();
    for (double candidate : DurationSteps) {
        if (maxSeconds / candidate <= 4) {
            step = candidate;
            break;
        }
    }
    // This runs only when even the 12 h step is too small. Example: a top of 300000 s gives 6.9
    // intervals at 43200 s, so the step doubles to 86400 s and gives 3.5.
    while (maxSeconds / step > 4)
        step *= 2;
    // Range and label positions are in days, the unit of the bar heights.
    axis->setRange(0, maxSeconds / 86400.0);
    for (double s = 0; s <= maxSeconds; s += step)
        axis->append(DurationText(s / 86400.0), s / 86400.0);
}

// QDateTimeAxis places points by milliseconds since the epoch, so every activity x goes through
// this conversion.
qint64 ChartMSecs(TDateTime t)
{
    return QDateTimeFromDateTime(t).toMSecsSinceEpoch();
}

// Keeps each y and replaces each TDateTime x with its epoch milliseconds.
QList<QPointF> ChartPoints(const TActivitySeries& series)
{
    QList<QPointF> points;
    points.reserve(qsizetype(series.size()));
    for (const QPointF& p : series)
        points.append({double(ChartMSecs(p.x())), p.y()});
    return points;
}

// The axis runs from 0 to 5 % above the highest y, for example 0..42 when the top is 40. An empty
// series, or one with no positive y, gets 0..1 so the axis never has zero span.
void FitValueAxis(QValueAxis* axis, const TActivitySeries& series)
{
    double top = 0;
    for (const QPointF& p : series)
        top = std::max(top, p.y());
    axis->setRange(0, top > 0 ? top * 1.05 : 1);
}

} // namespace

struct TMainFormChartsState {
    // Context of every connection into the charts: they end with the state, before the widgets go.
    QObject Guard;
    // Audio chart
    TAudioChartView* AudioView = nullptr;
    QChart* Audio = nullptr;
    // Holds one candlestick set per bar of Bars, in the same order, so a set's index in sets() is
    // its bar's index. ShowAllBars and UpdateDistributionBar keep this true.
    QCandlestickSeries* Series4 = nullptr;
    QLineSeries* Series1 = nullptr;
    QLineSeries* Series2 = nullptr;
    // Shared x axis of the bars and the markers, in frequency / 1000000.
    QValueAxis* Bottom = nullptr;
    // Duration labels for the bar heights, in days.
    QCategoryAxis* Right = nullptr;
    // Hidden y axis of the two traces, fixed at ±30000 and never refitted.
    QValueAxis* Left = nullptr;
    // Hidden x axis of the traces, refitted from each new trace.
    QValueAxis* Top = nullptr;
    TDistributionBars Bars;
    double BarWidth = 2; // pixels
    // Activity chart
    QChartView* ActivityView = nullptr;
    QChart* Activity = nullptr;
    QLineSeries* LineSeries3 = nullptr; // series 0: open seconds
    QLineSeries* LineSeries4 = nullptr; // series 1: openings
    QDateTimeAxis* ActivityBottom = nullptr;
    QValueAxis* ActivityLeft = nullptr;
    QValueAxis* ActivityRight = nullptr;
    TActivitySeries Squelch;
    TActivitySeries Openings;
    // The markers last drawn: a change repaints the chart.
    TFrequencyMarker DrawnPlaying;
    TFrequencyMarker DrawnSelected;
    QTimer MarkerWatch;
};

// Defined here, where TMainFormChartsState is a complete type, so the delete runs its destructor.
void TMainFormChartsStateDeleter::operator()(TMainFormChartsState* state) const
{
    delete state;
}

namespace {

// Used by MarkerWatch to spot a marker that differs from the one last drawn in any of its three
// fields.
bool operator!=(const TFrequencyMarker& a, const TFrequencyMarker& b)
{
    return a.Frequency != b.Frequency || a.PenColour != b.PenColour || a.BrushColour != b.BrushColour;
}

QCandlestickSet* MakeBarSet(const TDistributionBar& bar)
{
    return new QCandlestickSet(0, bar.Y, 0, bar.Y, bar.X);
}

// Each bar's top and base go from values to chart positions through Series4's axes, then to scene
// coordinates, the space the foreground painter uses. The clip to the plot area cuts bars that
// fall partly outside the axis ranges.
void PaintBars(QPainter* painter, const TMainFormChartsState& s)
{
    const QRectF plot = s.Audio->mapRectToScene(s.Audio->plotArea());
    painter->save();
    painter->setClipRect(plot);
    painter->setPen(QPen(QColor(96, 96, 96), 1));
    for (const TDistributionBar& bar : s.Bars.Bars()) {
        const QPointF top = s.Audio->mapToScene(s.Audio->mapToPosition(QPointF(bar.X, bar.Y), s.Series4));
        const QPointF base = s.Audio->mapToScene(s.Audio->mapToPosition(QPointF(bar.X, 0), s.Series4));
        painter->setBrush(ToQColor(bar.Colour));
        // The height is base minus top, which is positive because larger values sit higher on the
        // screen.
        painter->drawRect(QRectF(top.x() - s.BarWidth / 2, top.y(), s.BarWidth, base.y() - top.y()));
    }
    painter->restore();
}

// Declared ahead because BuildAudioChart and ShowAllBars call these before their definitions.
void FitAudioAxes(TMainFormChartsState& s);
void FitBarWidth(TMainFormChartsState& s);
void ShowActivitySeries(TMainFormChartsState& s);

// Series and axes are added to the chart before any attachAxis call, as Qt Charts requires both to
// belong to the chart.
void BuildAudioChart(TVarnockMainForm& form, TMainFormChartsState& s)
{
    s.Audio = PlainChart();
    s.Audio->setTitleFont(SmallFont());

    s.Series4 = new QCandlestickSeries;
    s.Series4->setObjectName(QStringLiteral("Series4"));
    // Outline, caps, pen and fill are all made invisible. The bodies still take hit tests, while
    // PaintBars draws what is seen.
    s.Series4->setBodyOutlineVisible(false);
    s.Series4->setCapsVisible(false);
    s.Series4->setPen(Qt::NoPen);
    s.Series4->setIncreasingColor(Qt::transparent);
    s.Series4->setDecreasingColor(Qt::transparent);
    s.Series1 = new QLineSeries;
    s.Series1->setObjectName(QStringLiteral("Series1"));
    s.Series1->setColor(ToQColor(clGray));
    s.Series2 = new QLineSeries;
    s.Series2->setObjectName(QStringLiteral("Series2"));
    s.Series2->setColor(ToQColor(RGBColour(192, 192, 192)));
    // The trace lies behind the bars.
    s.Audio->addSeries(s.Series1);
    s.Audio->addSeries(s.Series2);
    s.Audio->addSeries(s.Series4);

    s.Bottom = new QValueAxis;
    s.Bottom->setLabelsFont(SmallFont());
    s.Bottom->setLabelFormat(QStringLiteral("%.3f"));
    s.Right = new QCategoryAxis;
    s.Right->setLabelsFont(SmallFont());
    s.Right->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    s.Left = new QValueAxis;
    s.Left->setRange(-30000, 30000);
    s.Left->setVisible(false);
    s.Top = new QValueAxis;
    s.Top->setVisible(false);
    s.Audio->addAxis(s.Bottom, Qt::AlignBottom);
    s.Audio->addAxis(s.Right, Qt::AlignRight);
    s.Audio->addAxis(s.Left, Qt::AlignLeft);
    s.Audio->addAxis(s.Top, Qt::AlignTop);
    // The bars use Bottom and Right, and the traces use the hidden Top and Left, so the traces
    // scale independently of the bars.
    s.Series4->attachAxis(s.Bottom);
    s.Series4->attachAxis(s.Right);
    for (QLineSeries* trace : {s.Series1, s.Series2}) {
        trace->attachAxis(s.Top);
        trace->attachAxis(s.Left);
    }

    s.AudioView = new TAudioChartView(s.Audio);
    s.AudioView->setObjectName(QStringLiteral("AudioChartView"));
    s.AudioView->setFrameShape(QFrame::NoFrame);
    // The lambdas keep references to the state and the form and call back into them on every
    // repaint and click.
    s.AudioView->DrawBars = [&s](QPainter* painter) { PaintBars(painter, s); };
    s.AudioView->AfterDraw = [&form](QPainter* canvas) { form.AudioChartAfterDraw(canvas); };
    s.AudioView->ChartClick = [&form] { form.AudioChartClick(); };
    form.AudioChartLayout->addWidget(s.AudioView);

    // Setting BarHit here stops the release handler from calling ChartClick as well. The set's
    // index is the bar's index because the two lists share their order. A set that is not found
    // gives -1, which DistributionBarClick rejects.
    QObject::connect(s.Series4, &QCandlestickSeries::clicked, &s.Guard, [&form, &s](QCandlestickSet* set) {
        s.AudioView->BarHit = true;
        form.DistributionBarClick(int(s.Series4->sets().indexOf(set)));
    });
    // A resized plot area changes each bar's share of the width, so the width is fitted again.
    QObject::connect(s.Audio, &QChart::plotAreaChanged, &s.Guard, [&s] { FitBarWidth(s); });
    // With no controller, the traces are never filled in or recoloured.
    if (TAudioController* controller = form.AudioController()) {
        QObject::connect(
            controller, &TAudioController::TraceChanged, &s.Guard, [&s](const QList<QPointF>& points) {
                s.Series1->replace(points);
                // The trace's x span runs from 0 to its last point's x, at least 1. An empty trace
                // gets 0..1.
                s.Top->setRange(0, points.isEmpty() ? 1 : std::max(points.last().x(), 1.0));
            });
        // One trace colour is used for both trace series.
        QObject::connect(controller, &TAudioController::TraceColourChanged, &s.Guard, [&s](TColor colour) {
            s.Series1->setColor(ToQColor(colour));
            s.Series2->setColor(ToQColor(colour));
        });
    }
    // The grid marks its selected row while it paints; the chart follows within a quarter of a second.
    s.MarkerWatch.setInterval(250);
    QObject::connect(&s.MarkerWatch, &QTimer::timeout, &s.Guard, [&form, &s] {
        // Repaints only on a change. AudioChartAfterDraw records what it drew, so an unchanged
        // marker costs no repaint.
        if (s.DrawnSelected != form.SelectedMarker || s.DrawnPlaying != form.PlayingMarker)
            s.AudioView->viewport()->update();
    });
    s.MarkerWatch.start();
    // With no bars yet, this gives Bottom 0..1 and duration labels for 1.1 s.
    FitAudioAxes(s);
}

void BuildActivityChart(TVarnockMainForm& form, TMainFormChartsState& s)
{
    s.Activity = PlainChart();
    s.Activity->setTitleFont(SmallFont());
    s.Activity->setTitle(QStringLiteral(" "));

    s.LineSeries3 = new QLineSeries;
    s.LineSeries3->setObjectName(QStringLiteral("LineSeries3"));
    s.LineSeries3->setColor(Qt::red);
    s.LineSeries4 = new QLineSeries;
    s.LineSeries4->setObjectName(QStringLiteral("LineSeries4"));
    s.LineSeries4->setColor(ToQColor(clPurple));
    s.Activity->addSeries(s.LineSeries3);
    s.Activity->addSeries(s.LineSeries4);

    s.ActivityBottom = new QDateTimeAxis;
    s.ActivityBottom->setFormat(QStringLiteral("hh:mm")); // seconds would not fit the narrow chart: "12:03:…"
    s.ActivityBottom->setLabelsFont(SmallFont());
    s.ActivityBottom->setTickCount(3);
    s.ActivityLeft = new QValueAxis;
    s.ActivityLeft->setTitleText(QStringLiteral("Squelch (Seconds)"));
    s.ActivityLeft->setLabelsColor(Qt::red);
    s.ActivityLeft->setTitleBrush(Qt::red);
    s.ActivityLeft->setGridLineColor(Qt::red);
    s.ActivityLeft->setLabelFormat(QStringLiteral("%g"));
    s.ActivityRight = new QValueAxis;
    s.ActivityRight->setTitleText(QStringLiteral("Activity"));
    s.ActivityRight->setLabelsColor(ToQColor(clPurple));
    s.ActivityRight->setTitleBrush(ToQColor(clPurple));
    s.ActivityRight->setGridLineVisible(false);
    s.ActivityRight->setLabelFormat(QStringLiteral("%g"));
    for (QValueAxis* axis : {s.ActivityLeft, s.ActivityRight}) {
        axis->setLabelsFont(SmallFont());
        axis->setTitleFont(SmallFont());
    }
    s.Activity->addAxis(s.ActivityBottom, Qt::AlignBottom);
    s.Activity->addAxis(s.ActivityLeft, Qt::AlignLeft);
    s.Activity->addAxis(s.ActivityRight, Qt::AlignRight);
    // Both series share the time axis. Squelch seconds read against the red left axis, and
    // openings against the purple right axis.
    s.LineSeries3->attachAxis(s.ActivityBottom);
    s.LineSeries3->attachAxis(s.ActivityLeft);
    s.LineSeries4->attachAxis(s.ActivityBottom);
    s.LineSeries4->attachAxis(s.ActivityRight);

    s.ActivityView = new QChartView(s.Activity);
    s.ActivityView->setObjectName(QStringLiteral("ActivityChartView"));
    s.ActivityView->setFrameShape(QFrame::NoFrame);
    form.ActivityChartLayout->addWidget(s.ActivityView);
    // Both series are still empty here, so the time axis shows the last hour up to now.
    ShowActivitySeries(s);
}

// Rebuilds every set from Bars in order, which restores the index match. The view is repainted
// explicitly because the visible bars are drawn in the foreground, not by the series.
void ShowAllBars(TMainFormChartsState& s)
{
    QCandlestickSeries* series = s.Series4;
    series->clear();
    QList<QCandlestickSet*> sets;
    for (const TDistributionBar& bar : s.Bars.Bars())
        sets.append(MakeBarSet(bar));
    series->append(sets);
    FitAudioAxes(s);
    s.AudioView->viewport()->update();
}

// The tallest bar sets the duration labels. The first and last bars are taken as the ends of the x
// range, padded by 5 % of the span and at least 0.01. Example: bars from 144.0 to 146.0 give
// 143.9..146.1, and one bar at 145 gives 144.99..145.01. With no bars the range is 0..1.
void FitAudioAxes(TMainFormChartsState& s)
{
    const TDistributionBars& bars = s.Bars;
    double top = 0;
    for (const TDistributionBar& bar : bars.Bars())
        top = std::max(top, bar.Y);
    LabelDurationAxis(s.Right, top);
    if (bars.Count() == 0) {
        s.Bottom->setRange(0, 1);
    } else {
        const double low = bars.Bars().front().X;
        const double high = bars.Bars().back().X;
        const double pad = std::max((high - low) * 0.05, 0.01);
        s.Bottom->setRange(low - pad, high + pad);
    }
    FitBarWidth(s);
}

// Example: a 600 px plot with 10 bars gives 18 px, one bar gives 180 px clamped to 24, and 1000
// bars give 0.18 px clamped to 2. The count is at least 1, so no bars never divides by zero.
void FitBarWidth(TMainFormChartsState& s)
{
    // Each bar takes 30 % of its share of the plot's width.
    const int count = std::max(s.Bars.Count(), 1);
    s.BarWidth = std::clamp(s.Audio->plotArea().width() / count * 0.3, 2.0, 24.0);
    // A body as wide as its column, whose width is pinned to BarWidth, makes the hit area of each
    // set match the bar painted over it.
    s.Series4->setBodyWidth(1.0);
    s.Series4->setMinimumColumnWidth(s.BarWidth);
    s.Series4->setMaximumColumnWidth(s.BarWidth);
}

// The time range runs from the earliest first point to the latest last point of the two series,
// with first == 0 meaning nothing is found yet. Both series empty gives the last hour up to now. A
// span under five minutes is stretched back from the last point, so one point at 12:00 shows
// 11:55..12:00.
void ShowActivitySeries(TMainFormChartsState& s)
{
    s.LineSeries3->replace(ChartPoints(s.Squelch));
    s.LineSeries4->replace(ChartPoints(s.Openings));
    TDateTime first = 0;
    TDateTime last = 0;
    for (const TActivitySeries* series : {&s.Squelch, &s.Openings}) {
        if (series->empty())
            continue;
        first = first == 0 ? series->front().x() : std::min(first, series->front().x());
        last = std::max(last, series->back().x());
    }
    if (first == 0) {
        const TDateTime now = Now();
        first = now - 1.0 / 24;
        last = now;
    } else if (last - first < 5.0 / 1440) {
        first = last - 5.0 / 1440;
    }
    s.ActivityBottom->setRange(QDateTimeFromDateTime(first), QDateTimeFromDateTime(last));
    FitValueAxis(s.ActivityLeft, s.Squelch);
    FitValueAxis(s.ActivityRight, s.Openings);
}

} // namespace

// The charts are built on the first call only, and later calls reuse them. Each table is read with
// its own store on the same database connection, so a failing table does not stop the other two.
void TVarnockMainForm::LoadSeries()
{
    if (!ChartsState) {
        ChartsState.reset(new TMainFormChartsState);
        BuildAudioChart(*this, *ChartsState);
        BuildActivityChart(*this, *ChartsState);
    }
    const QSqlDatabase database = FDataModule.Database();
    const auto load = [&](const QString& table, auto&& use) {
        try {
            use(TChartSeriesStore(database).LoadSeriesPoints(table));
        } catch (const std::exception& error) {
            // As an error reaching the event loop would be: the start-up goes on without this series.
            ApplicationEvents1Exception(QString::fromUtf8(error.what()));
        }
    };
    load(FrequencyDistributionSeriesTable, [this](const std::vector<QPointF>& points) {
        for (const QPointF& p : points) {
            // The stored x is frequency / 1000000. It is scaled back and rounded to find the
            // frequency's special attributes: 145.5 becomes 145500000.
            const auto frequency = std::int32_t(std::llround(p.x() * 1000000.0));
            quint32 displayColour = 0;
            bool readOnly = false;
            bool hold = false;
            bool switchOn = false;
            TColor colour = DistributionSeriesColour;
            // A special frequency's display colour replaces the default bar colour.
            if (FDataModule.GetSpecialFrequencyAttributes(frequency, displayColour, readOnly, hold, switchOn))
                colour = displayColour;
            ChartsState->Bars.Add(p.x(), p.y(), colour);
        }
    });
    load(ActivityChartActivitySeriesTable, [this](const std::vector<QPointF>& points) {
        ChartsState->Openings.assign(points.begin(), points.end());
    });
    load(ActivityChartSquelchSeriesTable, [this](const std::vector<QPointF>& points) {
        ChartsState->Squelch.assign(points.begin(), points.end());
    });
    // Both charts are redrawn from what was loaded, also when some tables failed and left their
    // data empty.
    ShowAllBars(*ChartsState);
    ShowActivitySeries(*ChartsState);
}

// Does nothing if the charts were never built. Only each bar's X and Y are stored; LoadSeries
// works out the colours again from the special frequency attributes. Each table is saved on its
// own, so one failure does not stop the others.
void TVarnockMainForm::SaveSeries()
{
    if (!ChartsState)
        return;
    std::vector<QPointF> bars;
    for (const TDistributionBar& bar : ChartsState->Bars.Bars())
        bars.emplace_back(bar.X, bar.Y);
    const QSqlDatabase database = FDataModule.Database();
    const auto save = [&](const QString& table, const std::vector<QPointF>& points) {
        try {
            TChartSeriesStore(database).SaveSeriesPoints(table, points);
        } catch (const std::exception& error) {
            // Logged as the event loop would; the closing goes on and the driver is still freed.
            ApplicationEvents1Exception(QString::fromUtf8(error.what()));
        }
    };
    save(FrequencyDistributionSeriesTable, bars);
    save(ActivityChartActivitySeriesTable, ChartsState->Openings);
    save(ActivityChartSquelchSeriesTable, ChartsState->Squelch);
}

// Bars.Update returns the bar's index, and a negative index means nothing to show. A grown count
// means a new bar at that index, so a set is inserted at the same place. Otherwise the existing
// set's high and close take the new total, while open and low stay 0. A colour change needs only
// the repaint at the end, since PaintBars reads colours from Bars.
void TVarnockMainForm::UpdateDistributionBar(std::int32_t frequency, TColor colour, double totalDuration)
{
    if (!ChartsState)
        return;
    TDistributionBars& bars = ChartsState->Bars;
    const int before = bars.Count();
    const int index = bars.Update(frequency, colour, totalDuration);
    if (index < 0)
        return;
    if (bars.Count() != before) {
        ChartsState->Series4->insert(index, MakeBarSet(bars.At(index)));
    } else {
        QCandlestickSet* set = ChartsState->Series4->sets().at(index);
        set->setHigh(totalDuration);
        set->setClose(totalDuration);
    }
    FitAudioAxes(*ChartsState);
    ChartsState->AudioView->viewport()->update();
}

// Both series advance with the same bin and window. The squelch series adds y0, and the openings
// series adds 1 for this one opening.
void TVarnockMainForm::AddActivityPoint(int binMinutes, int windowMinutes, double y0, TDateTime t)
{
    if (!ChartsState)
        return;
    AdvanceActivitySeries(ChartsState->Squelch, binMinutes, windowMinutes, y0, t);
    AdvanceActivitySeries(ChartsState->Openings, binMinutes, windowMinutes, 1, t);
    ShowActivitySeries(*ChartsState);
    ChartsState->Activity->setTitle(ActivityTitle(ChartsState->Squelch, ChartsState->Openings));
}

// Empties all three collections and redraws: the bar axis falls back to 0..1 and the time axis to
// the last hour.
void TVarnockMainForm::ClearCharts()
{
    if (!ChartsState)
        return;
    ChartsState->Bars.Clear();
    ChartsState->Squelch.clear();
    ChartsState->Openings.clear();
    ShowAllBars(*ChartsState);
    ShowActivitySeries(*ChartsState);
    ChartsState->Activity->setTitle(QString());
}

// The index comes from a clicked set and may be -1 or out of range, so it is checked against Bars.
// Bars in the default colour get a black title, and special frequencies get a title in their own
// colour.
void TVarnockMainForm::DistributionBarClick(int index)
{
    if (!ChartsState || index < 0 || index >= ChartsState->Bars.Count())
        return;
    const TDistributionBar& bar = ChartsState->Bars.At(index);
    int receiveMode = -1;
    QString shortComment;
    QString longComment;
    const bool found = FDataModule.LookupFrequency(BarFrequency(bar), receiveMode, shortComment, longComment);
    QChart* chart = ChartsState->Audio;
    chart->setTitleBrush(bar.Colour == DistributionSeriesColour ? QColor(Qt::black) : ToQColor(bar.Colour));
    chart->setTitle(DistributionBarTitle(bar, found, shortComment, longComment));
}

// A click that hits no bar clears the bar title.
void TVarnockMainForm::AudioChartClick()
{
    if (ChartsState)
        ChartsState->Audio->setTitle(QString());
}

// The markers last drawn are recorded only when both draws succeed. After an exception they stay
// different, so MarkerWatch keeps asking for repaints.
void TVarnockMainForm::AudioChartAfterDraw(QPainter* canvas)
{
    if (!ChartsState)
        return;
    try {
        DrawFrequencyMarker(canvas, PlayingMarker, true);
        DrawFrequencyMarker(canvas, SelectedMarker, false);
        ChartsState->DrawnPlaying = PlayingMarker;
        ChartsState->DrawnSelected = SelectedMarker;
    } catch (const std::exception& error) {
        AddToEventLog(
            QStringLiteral("TVarnockMainForm.AudioChartBeforeDrawSeries ") + QString::fromUtf8(error.what()),
            clRed, true);
    }
}

// Must be called only while ChartsState exists; AudioChartAfterDraw checks this. A frequency of 0
// or below means no marker. The x comes from the frequency / 1000000 on the bar axes, and the y is
// the bottom edge of the whole chart in scene coordinates. Both are rounded to whole pixels.
void TVarnockMainForm::DrawFrequencyMarker(QPainter* canvas, const TFrequencyMarker& marker, bool disc)
{
    if (marker.Frequency <= 0)
        return;
    QChart* chart = ChartsState->Audio;
    const QPointF at = chart->mapToScene(
        chart->mapToPosition(QPointF(marker.Frequency / 1000000.0, 0), ChartsState->Series4));
    const double x = std::round(at.x());
    const double h = std::round(chart->mapToScene(QPointF(0, chart->size().height())).y());
    canvas->save();
    canvas->setRenderHint(QPainter::Antialiasing);
    canvas->setPen(ToQColor(marker.PenColour));
    canvas->setBrush(ToQColor(marker.BrushColour));
    // An 8-by-8 disc standing on the bottom edge. AudioChartAfterDraw uses it for the playing
    // marker and the arrow for the selected one.
    if (disc) {
        canvas->drawEllipse(QRectF(QPointF(x - 4, h - 9), QPointF(x + 4, h - 1)));
    } else {
        // A filled arrow pointing up from the bottom edge: head 8 wide and 8 high.
        QPainterPath arrow;
        arrow.moveTo(x, h - 9);
        arrow.lineTo(x + 4, h - 1);
        arrow.lineTo(x - 4, h - 1);
        arrow.closeSubpath();
        canvas->drawPath(arrow);
        // The stem from the arrow's base up to its tip.
        canvas->drawLine(QPointF(x, h - 1), QPointF(x, h - 9));
    }
    canvas->restore();
}
