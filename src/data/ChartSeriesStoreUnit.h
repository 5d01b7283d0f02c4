#pragma once
// The chart series kept between runs: one row per point, columns Abscissa (x) and Ordinate (y).

#include <QPointF>
#include <QSqlDatabase>
#include <QString>

#include <vector>

inline const QString FrequencyDistributionSeriesTable = QStringLiteral("FrequencyDistributionSeriesTable_");
inline const QString ActivityChartActivitySeriesTable = QStringLiteral("ActivityChartActivitySeriesTable_");
inline const QString ActivityChartSquelchSeriesTable = QStringLiteral("ActivityChartSquelchSeriesTable_");

class TChartSeriesStore {
public:
    explicit TChartSeriesStore(QSqlDatabase database);

    // The points in stored order. Throws EDatabaseError.
    std::vector<QPointF> LoadSeriesPoints(const QString& table) const;

    // Replaces the table's rows by the points, in one transaction: a failure leaves the old rows. Throws
    // EDatabaseError.
    void SaveSeriesPoints(const QString& table, const std::vector<QPointF>& points);

private:
    QSqlDatabase Connection;
};
