#pragma once
// The exceptions of the database: start-up failures (EDataModule and its kinds) and failed operations after
// it.

#include <QString>

#include <stdexcept>

// Start-up cannot go on: the caller shows the message, writes it to standard error and ends with exit code 1.
class EDataModule : public std::runtime_error {
public:
    explicit EDataModule(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};
// "Database file " + path + " not found"
class EDatabaseMissing : public EDataModule {
public:
    explicit EDatabaseMissing(const QString& path)
        : EDataModule(QStringLiteral("Database file ") + path + QStringLiteral(" not found"))
    {
    }
};
// Not an SQLite file, a table or column missing, locked by another program, a query that does not run.
class EDatabaseInvalid : public EDataModule {
public:
    using EDataModule::EDataModule;
};
// A database operation failed after start-up.
class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};
