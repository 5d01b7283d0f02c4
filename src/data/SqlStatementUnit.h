#pragma once
// One statement on a connection: prepared, its values bound in order, run; the engine's complaint becomes an
// EDatabaseError. The result is read forward only.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

QSqlQuery RunStatement(const QSqlDatabase& database, const QString& sql, const QVariantList& values = {});
