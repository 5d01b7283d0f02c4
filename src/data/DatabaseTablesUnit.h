#pragma once
// The tables the program expects in its database.

#include <QString>
#include <QStringList>

#include <vector>

// A table as the program expects it: the component name it reports, the stored name and its columns in order.
struct TTableDefinition {
    QString ComponentName;
    QString TableName;
    QStringList Columns;
};

// Every table, in the order start-up opens them.
const std::vector<TTableDefinition>& DatabaseTables();
