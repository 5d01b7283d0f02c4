#pragma once
// The frequency log store: FrequencyLogTable_ on the data module's connection. It fills the data module's log
// query (the grid's source) and owns the grid's view of it, which shows each stored change at once.

#include "data/FrequencyLogViewUnit.h"

#include <QSqlDatabase>
#include <QString>

#include <cstdint>
#include <memory>

class TDataModuleQuery;
class TLookupStore;

class TFrequencyLogStore {
public:
    // The queries are the data module's: the log (reopened here on a clear or a new order) and the work query
    // that finds a memory's text. The lookups name a new row.
    TFrequencyLogStore(QSqlDatabase database, TDataModuleQuery& frequencyLogQuery,
        TDataModuleQuery& generalPurposeQuery, TLookupStore& lookups);
    ~TFrequencyLogStore();
    TFrequencyLogStore(const TFrequencyLogStore&) = delete;
    TFrequencyLogStore& operator=(const TFrequencyLogStore&) = delete;

    // Counts an opening (countIncrement 1) or adds a period's duration (countIncrement 0) into the
    // frequency's row, naming it from the lookup table and the memory copy; totalDuration := the row's new
    // total. A frequency of 0 or less changes nothing. Failures are logged and never passed on. The grid's
    // view shows the row at once and makes it current.
    void UpdateFrequencyLog(std::int32_t frequency, int countIncrement, double dateTime, double duration,
        bool isSearch, char bank, int channel, double& totalDuration);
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
