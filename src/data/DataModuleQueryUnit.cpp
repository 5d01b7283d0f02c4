/*
 * Wraps one named SQL text as a read-only table model for the grids. Open runs the text as the
 * model's query, while ExecSQL runs it as a plain statement and leaves the model unchanged. Column
 * headers come from a per-field label map, with the field name used when no label is set.
 */
#include "data/DataModuleQueryUnit.h"

#include "data/DatabaseErrorsUnit.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

TDataModuleQuery::TDataModuleQuery(const QString& name, const QString& designSql, QObject* parent)
    : QSqlQueryModel(parent)
    , QueryName(name)
    , SqlText(designSql)
{
    // The query's name is also its object name, so it can be found among the module's children.
    setObjectName(name);
}

void TDataModuleQuery::Open(const QSqlDatabase& database)
{
    setQuery(SqlText, database);
    // setQuery reports failure only through lastError, so it is checked here and turned into an
    // exception.
    if (lastError().isValid())
        throw EDatabaseError(QueryName + QStringLiteral(": ") + lastError().text());
}

void TDataModuleQuery::ExecSQL(const QSqlDatabase& database)
{
    QSqlQuery query(database);
    if (!query.exec(SqlText))
        throw EDatabaseError(QueryName + QStringLiteral(": ") + query.lastError().text());
}

void TDataModuleQuery::SetDisplayLabel(const QString& fieldName, const QString& title)
{
    DisplayLabels[fieldName] = title;
    // Asks views to refresh every column header; qMax keeps the range at column 0 when the model
    // has no columns yet.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
}

QString TDataModuleQuery::DisplayLabel(const QString& fieldName) const
{
    const auto found = DisplayLabels.find(fieldName);
    return found == DisplayLabels.end() ? fieldName : found->second;
}

QVariant TDataModuleQuery::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display headers for existing columns are relabelled; everything else keeps
    // the base model's answer.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < record().count())
        return DisplayLabel(record().fieldName(section));
    return QSqlQueryModel::headerData(section, orientation, role);
}
