/*
 * Prepares the statement, binds the values positionally in list order, runs it forward-only and
 * returns the query before its first row; a prepare or exec failure raises EDatabaseError.
 */
#include "data/SqlStatementUnit.h"

#include "data/DatabaseErrorsUnit.h"

#include <QSqlError>

QSqlQuery RunStatement(const QSqlDatabase& database, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw EDatabaseError(query.lastError().text());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw EDatabaseError(query.lastError().text());
    return query;
}
