#pragma once
// For tests: every statement a connection starts while the trace exists, with its SQL. SQLite's own trace, so
// nothing that reaches the database past Qt's classes goes unseen.

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

class TStatementTrace {
public:
    explicit TStatementTrace(const QSqlDatabase& database)
    {
        const QVariant handle = database.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            Connection = *static_cast<sqlite3* const*>(handle.constData());
        if (Connection)
            sqlite3_trace_v2(Connection, SQLITE_TRACE_STMT, &TStatementTrace::Started, this);
    }
    ~TStatementTrace()
    {
        if (Connection)
            sqlite3_trace_v2(Connection, 0, nullptr, nullptr);
    }
    TStatementTrace(const TStatementTrace&) = delete;
    TStatementTrace& operator=(const TStatementTrace&) = delete;

    bool Tracing() const { return Connection != nullptr; }
    QStringList Statements;

private:
    static int Started(unsigned, void* context, void* statement, void*)
    {
        static_cast<TStatementTrace*>(context)->Statements
            << QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
        return 0;
    }
    sqlite3* Connection = nullptr;
};
