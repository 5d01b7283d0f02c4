/*
 * Stores chart series as ordered point lists in per-series tables on the given connection. Loading
 * returns the rows in insertion order, and saving replaces all rows of a table inside one
 * transaction. Every database failure is thrown as EDatabaseError, with the table name in front of
 * the driver's message.
 */
#include "data/ChartSeriesStoreUnit.h"

#include "data/DatabaseErrorsUnit.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

[[noreturn]] void Fail(const QString& table, const QSqlError& error)
{
    throw EDatabaseError(table + QStringLiteral(": ") + error.text());
}

} // namespace

TChartSeriesStore::TChartSeriesStore(QSqlDatabase database)
    : Connection(std::move(database))
{
}

std::vector<QPointF> TChartSeriesStore::LoadSeriesPoints(const QString& table) const
{
    // Table names are our own constants, never user text.
    QSqlQuery query(Connection);
    query.setForwardOnly(true);
    // The table name is pasted into the SQL text, since table names cannot be bound as parameters.
    // Ordering by rowid returns points in the order SaveSeriesPoints inserted them.
    if (!query.exec(QStringLiteral("SELECT Abscissa, Ordinate FROM %1 ORDER BY rowid").arg(table)))
        Fail(table, query.lastError());
    std::vector<QPointF> points;
    while (query.next())
        points.emplace_back(query.value(0).toDouble(), query.value(1).toDouble());
    return points;
}

void TChartSeriesStore::SaveSeriesPoints(const QString& table, const std::vector<QPointF>& points)
{
    // A local copy of the connection handle, because this method changes transaction state through
    // it.
    QSqlDatabase db = Connection;
    if (!db.transaction())
        Fail(table, db.lastError());
    QSqlQuery query(db);
    // An empty point list leaves the table empty. The first failing step stops the loop and skips
    // every later insert.
    bool ok = query.exec(QStringLiteral("DELETE FROM %1").arg(table));
    ok = ok && query.prepare(QStringLiteral("INSERT INTO %1 (Abscissa, Ordinate) VALUES (?, ?)").arg(table));
    for (auto point = points.begin(); ok && point != points.end(); ++point) {
        query.bindValue(0, point->x());
        query.bindValue(1, point->y());
        ok = query.exec();
    }
    if (!ok) {
        // The error is copied before the rollback, which could replace it, so the reported cause
        // is the original one.
        const QSqlError error = query.lastError();
        db.rollback();
        Fail(table, error);
    }
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        Fail(table, error);
    }
}
