#pragma once
// The frequency log store: FrequencyLogTable_ on the data module's connection. It fills the data module's log
// query (the grid's source) and owns the grid's view of it, which shows each stored change at once.

#include "data/FrequencyLogViewUnit.h"

#include <QSqlDatabase>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class TDataModuleQuery;
class TLookupStore;
struct TSquelchReport;

class TFrequencyLogStore {
public:
    // The queries are the data module's: the log (reopened here on a clear or a new order) and the work query
    // that finds a memory's text. The lookups name a new row.
    TFrequencyLogStore(QSqlDatabase database, TDataModuleQuery& frequencyLogQuery,
        TDataModuleQuery& generalPurposeQuery, TLookupStore& lookups);
    ~TFrequencyLogStore();
    TFrequencyLogStore(const TFrequencyLogStore&) = delete;
    TFrequencyLogStore& operator=(const TFrequencyLogStore&) = delete;

    // Counts an opening (countIncrement 1) or adds a period's duration (countIncrement 0) into the row of the
    // report's frequency, naming it from the lookup table and the memory copy; returns the row's new total.
    // A frequency of 0 or less changes nothing and returns nothing, as does a failure, which is logged and
    // never passed on. The grid's view shows the row at once and makes it current.
    std::optional<double> UpdateFrequencyLog(
        const TSquelchReport& report, int countIncrement, double dateTime, double duration);
    // Removes every row; failures are passed on.
    void ClearFrequencyLog();
    // Reopens the log view ordered by a column of the log, highest first when descending; other names do
    // nothing.
    void OrderFrequencyLogBy(const QString& columnName, bool descending);
    // The grid's model over the log query, made at first use.
    TFrequencyLogView* FrequencyLogView();

private:
    const QSqlDatabase& Database() const { return Connection; }

    QSqlDatabase Connection;
    TDataModuleQuery* FrequencyLogQuery_;
    TDataModuleQuery* GeneralPurposeQuery_;
    TLookupStore& Lookups;
    std::unique_ptr<TFrequencyLogView> View;
};
