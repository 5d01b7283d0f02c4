#pragma once
// The data module's named queries: read-only models the grids show.

#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QString>

#include <map>

// A read-only model over the SQL text last given to it.
class TDataModuleQuery : public QSqlQueryModel {
    Q_OBJECT
public:
    TDataModuleQuery(const QString& name, const QString& designSql, QObject* parent);

    const QString& Name() const { return QueryName; }
    const QString& SQL() const { return SqlText; }
    // The text stays until the next replacement; Open or ExecSQL runs it.
    void SetSQL(const QString& sql) { SqlText = sql; }
    void Open(const QSqlDatabase& database);
    void ExecSQL(const QSqlDatabase& database);
    // The column title shown for a field, kept across reopenings; without one the field name is shown.
    void SetDisplayLabel(const QString& fieldName, const QString& title);
    QString DisplayLabel(const QString& fieldName) const;

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString QueryName;
    QString SqlText;
    std::map<QString, QString> DisplayLabels;
};
