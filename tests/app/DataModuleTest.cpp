// The data module: start-up steps and their reports, the backup, bad database files, options, placement
// clamping.

#include "TestDatabase.h"
#include "data/DataModuleUnit.h"

#include <QSize>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <sqlite3.h>

#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs SQL on a file through a raw SQLite connection of its own, apart from the module. A failed
// open or statement is recorded by the QTest macros, which return from this helper only, so the
// calling test goes on after the failure is noted.
void ExecuteSqlite(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int status = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // The message is copied before sqlite3_free releases the text it points into, and the
    // connection is closed before the check, so a failed statement still closes it.
    const QString message = error ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(status == SQLITE_OK, qPrintable(message));
}

// Value of an option as a separate connection sees it in a file (empty when absent).
QString OptionInFile(const QString& path, const QString& key)
{
    QString value;
    {
        // The inner block ends the QSqlDatabase and QSqlQuery objects before removeDatabase, which
        // Qt expects to find no copy of the connection still in use. A file that does not open, or
        // has no such row, yields the empty value.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT OptionValue FROM OptionsTable_ WHERE OptionName = ?"));
            query.addBindValue(key);
            if (query.exec() && query.next())
                value = query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
    return value;
}
} // namespace

// Registers FormLocation so QTest data columns and QFETCH can carry it.
Q_DECLARE_METATYPE(FormLocation)

namespace QTest {
// Lets QCOMPARE print a FormLocation as {left, top, width, height} on a mismatch; QTest frees the
// returned text with delete[], hence qstrdup.
template <> inline char* toString(const FormLocation& l)
{
    return qstrdup(
        QStringLiteral("{%1, %2, %3, %4}").arg(l.Left).arg(l.Top).arg(l.Width).arg(l.Height).toUtf8());
}
} // namespace QTest

class DataModuleTest : public QObject {
    Q_OBJECT
private:
    // Each test gets a new folder from init, so files left by one test never reach the next;
    // Database holds the path of the database inside it.
    std::unique_ptr<QTemporaryDir> Folder;
    QString Database;

    // Builds the module with a reporter whose callbacks append to the given lists. Status texts
    // and progress calls share one list, so their relative order can be compared; a null list
    // leaves that callback unset.
    std::unique_ptr<TDataModule1> Open(QStringList* reports = nullptr, QStringList* errors = nullptr)
    {
        TDataModuleReporter reporter;
        if (reports) {
            reporter.Status = [reports](const QString& text) { reports->append(text); };
            reporter.Progress = [reports](int minimum, int maximum, int position) {
                reports->append(
                    QStringLiteral("progress %1..%2 at %3").arg(minimum).arg(maximum).arg(position));
            };
        }
        if (errors)
            reporter.Error = [errors](const QString& message) { errors->append(message); };
        return std::make_unique<TDataModule1>(std::move(reporter));
    }

private Q_SLOTS:
    void init()
    {
        // Runs before every test: a fresh temporary folder is prepared as the program folder, and
        // the returned database path is empty when the template is absent.
        Folder = std::make_unique<QTemporaryDir>();
        Database = PrepareProgramFolder(*Folder);
        QVERIFY2(!Database.isEmpty(), "no database template; build the varnock_database target");
    }

    void startUpReportsEveryStepInOrder()
    {
        QStringList reports;
        auto module = Open(&reports);
        // One progress call comes first and no other progress call appears; then the connection
        // and each table and query report in the order they open, 21 status lines in all.
        const QStringList expected {
            "progress 0..23 at 0",
            "Initializing DataBase",
            "AOR8200Database Connected",
            "AOR8200MemoriesTable_ Opened",
            "FrequencyLookupTable_ Opened",
            "FrequencyLogTable_ Opened",
            "AOR8200ScanBanksTable_ Opened",
            "FrequencyDistributionSeriesTable_ Opened",
            "AOR8200SearchBanksTable_ Opened",
            "SearchPassFrequenciesTable_ Opened",
            "ScanGroupTable_ Opened",
            "SearchGroupTable_ Opened",
            "SpecialFrequenciesTable_ Opened",
            "ActivityChartSquelchSeriesTable_ Opened",
            "ActivityChartActivitySeriesTable_ Opened",
            "OptionsTable_ Opened",
            "AOR8200MemoriesQuery_ Opened",
            "FrequencyLookupQuery_ Opened",
            "FrequencyLogQuery_ Opened",
            "GeneralPurposeQuery_ Opened",
            "SearchPassFrequenciesQuery_ Opened",
            "SpecialFrequenciesQuery_ Opened",
        };
        QCOMPARE(reports, expected);
        // While the module lives the global DataModule1 points at it; destroying it sets that
        // pointer back to null, as checked at the end.
        QCOMPARE(DataModule1, module.get());

        // The log grid's titles, blanks included; the comments keep their field names.
        TDataModuleQuery* log = module->FrequencyLogQuery_;
        // Titles come from the query model's horizontal header, surrounding blanks and all.
        QStringList titles;
        for (int column = 0; column < log->columnCount(); ++column)
            titles << log->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(titles,
            (QStringList {"   Frequency   ", " LastActiveDateTime ", "Count", " Duration    ", "Mem",
                "ShortComment", "LongComment"}));

        // Opened exclusively: another connection cannot even read.
        sqlite3* other = nullptr;
        // A second raw connection to the same file gets SQLITE_BUSY even for a read, so the module
        // holds the file exclusively for as long as it lives.
        QCOMPARE(sqlite3_open(QFile::encodeName(Database).constData(), &other), SQLITE_OK);
        const int status
            = sqlite3_exec(other, "SELECT count(*) FROM OptionsTable_", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QCOMPARE(status, SQLITE_BUSY);

        module.reset();
        QCOMPARE(DataModule1, nullptr);
    }

    void badDatabaseEndsStartUpAndLeavesFiles_data()
    {
        // Each row names a way to damage the database and the exception text start-up must raise
        // for it.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("expected"); // %1 stands for the database path
        QTest::newRow("missing") << "delete"
                                 << "Database file %1 not found";
        QTest::newRow("not SQLite") << "text"
                                    << "Database file %1 is not an SQLite database";
        QTest::newRow("table missing") << "drop table"
                                       << "Database file %1 has no table SpecialFrequenciesTable_";
        QTest::newRow("column missing") << "drop column"
                                        << "Database file %1: table OptionsTable_ has no column OptionValue";
    }
    void badDatabaseEndsStartUpAndLeavesFiles()
    {
        QFETCH(QString, damage);
        QFETCH(QString, expected);
        // A backup from an earlier run is laid down first so the test can see whether start-up
        // replaced it.
        QFile backup(TDataModule1::BackupPath());
        QVERIFY(backup.open(QIODevice::WriteOnly));
        backup.write("earlier backup");
        backup.close();
        if (damage == "delete") {
            QVERIFY(QFile::remove(Database));
        } else if (damage == "text") {
            QFile file(Database);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(4096, 'x'));
        } else if (damage == "drop table") {
            ExecuteSqlite(Database, "DROP TABLE SpecialFrequenciesTable_");
        } else {
            // The last case recreates OptionsTable_ with OptionName only, so the table exists but
            // lacks OptionValue.
            ExecuteSqlite(Database, "DROP TABLE OptionsTable_; CREATE TABLE OptionsTable_ (OptionName TEXT)");
        }
        // Bytes of the damaged file, empty when it was deleted, to show that start-up leaves it
        // untouched.
        const QByteArray before = FileBytes(Database);

        QString message;
        try {
            // Start-up must throw EDataModule; if nothing is thrown, message stays empty and the
            // comparison below fails.
            Open();
        } catch (const EDataModule& error) {
            message = QString::fromUtf8(error.what());
        }
        QCOMPARE(message, expected.arg(Database));
        QCOMPARE(FileBytes(Database), before);
        QCOMPARE(DataModule1, nullptr);
        // For a missing or non-SQLite file the earlier backup must survive unchanged; the two
        // schema cases are not checked here.
        if (damage == "delete" || damage == "text")
            QCOMPARE(FileBytes(TDataModule1::BackupPath()), QByteArray("earlier backup"));
    }

    // A run killed with its last rows still in the write-ahead log: the backup must hold them.
    void backupIsConsistentAfterKilledRun()
    {
        // The child writes a row with WAL on and automatic checkpoints off, then kills itself with
        // SIGKILL, so no close or checkpoint moves the row into the main file; _exit runs only if
        // raise returns.
        const pid_t child = fork();
        if (child == 0) {
            sqlite3* db = nullptr;
            sqlite3_open(QFile::encodeName(Database).constData(), &db);
            sqlite3_exec(db,
                "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                "INSERT INTO OptionsTable_ VALUES ('LastWords', 'in the log');",
                nullptr, nullptr, nullptr);
            raise(SIGKILL);
            _exit(1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        // A non-empty -wal file shows the row exists only in the write-ahead log when the module
        // opens.
        QVERIFY(QFileInfo(Database + "-wal").size() > 0);

        // Opening and at once destroying the module is enough to write the backup, which must
        // include the logged row.
        Open().reset();
        QCOMPARE(OptionInFile(TDataModule1::BackupPath(), "LastWords"), QString("in the log"));

        // Starting twice in a row: the backup of the second start is the database as the first run left it.
        Open()->SetOptionString("Run", "first");
        Open().reset();
        QCOMPARE(OptionInFile(TDataModule1::BackupPath(), "Run"), QString("first"));
    }

    // A database that fails its check must not replace the one good copy; the user is told where both are.
    void damagedDatabaseKeepsTheBackup()
    {
        {
            // 400 options of 200 characters, about 80,000 characters, grow the file past eight
            // 4096-byte pages so there are pages to damage. The module closes at the end of the
            // block, leaving a good backup.
            auto module = Open();
            for (int i = 0; i < 400; ++i)
                module->SetOptionString(QStringLiteral("Filler%1").arg(i), QString(200, u'x'));
        }
        const QByteArray goodBackup = FileBytes(TDataModule1::BackupPath());
        QVERIFY(!goodBackup.isEmpty());
        {
            QFile file(Database);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Taking 4096 bytes per page, every second page from page 3 on gets 64 bytes of 0x7f
            // written at offset 8, while pages 0 to 2, the file header among them, are left alone.
            // A file of 24 pages is damaged at pages 3, 5, ..., 23.
            const qint64 pageSize = 4096;
            QVERIFY(file.size() > 8 * pageSize);
            for (qint64 page = 3; page < file.size() / pageSize; page += 2) {
                file.seek(page * pageSize + 8);
                file.write(QByteArray(64, char(0x7f)));
            }
        }
        QStringList errors;
        // Start-up may throw or not; errors collects what the reporter says in either case.
        try {
            Open(nullptr, &errors);
        } catch (const EDataModule&) {
            // Start-up may also stop at a table that no longer reads; what matters is the backup.
        }
        // The damaged file must not overwrite the backup, and exactly one error must name both the
        // database path and the backup path.
        QCOMPARE(FileBytes(TDataModule1::BackupPath()), goodBackup);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(Database) && errors[0].contains(TDataModule1::BackupPath()),
            qPrintable(errors[0]));
    }

    void unwritableBackupIsIgnored()
    {
        // A directory standing at the backup path makes writing the backup impossible; start-up
        // must still finish and leave the directory in place.
        QVERIFY(QDir().mkpath(TDataModule1::BackupPath())); // a folder where the file should go
        auto module = Open();
        QVERIFY(module->FrequencyLogQuery_ != nullptr);
        QVERIFY(QFileInfo(TDataModule1::BackupPath()).isDir());
    }

    void optionReadRules_data()
    {
        // stored is inserted under the key 'Key'; the other columns are what GetOptionString,
        // GetOptionBoolean and GetOptionInteger must return for it.
        QTest::addColumn<QString>("stored"); // "<absent>" for no row
        QTest::addColumn<QString>("asText");
        QTest::addColumn<bool>("asBoolean");
        QTest::addColumn<QString>("asInteger"); // "error" for a conversion error

        QTest::newRow("absent") << "<absent>"
                                << "" << false << "0";
        // By these rows only values starting with T or Y, in either case, read as true; F, a
        // digit, an empty value or a leading blank read as false.
        QTest::newRow("T") << "T"
                           << "T" << true << "error";
        QTest::newRow("t") << "t"
                           << "t" << true << "error";
        QTest::newRow("Yes") << "Yes"
                             << "Yes" << true << "error";
        QTest::newRow("y") << "y"
                           << "y" << true << "error";
        QTest::newRow("F") << "F"
                           << "F" << false << "error";
        QTest::newRow("True after blank") << " True"
                                          << " True" << false << "error";
        // For integers, blanks around the number are accepted, but an empty value, trailing
        // characters or a value past 32 bits throw EConvertError; only an absent row gives 0
        // without an error.
        QTest::newRow("digit") << "1"
                               << "1" << false << "1";
        QTest::newRow("empty") << ""
                               << "" << false << "error";
        QTest::newRow("negative") << "-120"
                                  << "-120" << false << "-120";
        QTest::newRow("blanks around") << " 42 "
                                       << " 42 " << false << "42";
        QTest::newRow("trailing junk") << "12x"
                                       << "12x" << false << "error";
        QTest::newRow("beyond 32 bits") << "4294967296"
                                        << "4294967296" << false << "error";
    }
    void optionReadRules()
    {
        QFETCH(QString, stored);
        QFETCH(QString, asText);
        QFETCH(bool, asBoolean);
        QFETCH(QString, asInteger);
        auto module = Open();
        // With "<absent>" no row is inserted; otherwise the value goes in through the module's own
        // connection, since the file is held exclusively.
        if (stored != "<absent>") {
            QSqlQuery insert(module->Database());
            insert.prepare("INSERT INTO OptionsTable_ VALUES ('Key', ?)");
            insert.addBindValue(stored);
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
        QCOMPARE(module->GetOptionString("Key"), asText);
        QCOMPARE(module->GetOptionBoolean("Key"), asBoolean);
        if (asInteger == "error") {
            QVERIFY_THROWS_EXCEPTION(EConvertError, module->GetOptionInteger("Key"));
            // Form_Left holds a valid 0 and Form_Top the bad text, so reading the stored location
            // must raise EConvertError as well.
            FormLocation location;
            module->SetOptionString("Form_Left", "0");
            module->SetOptionString("Form_Top", stored);
            if (stored != "<absent>")
                QVERIFY_THROWS_EXCEPTION(EConvertError, module->GetStoredFormLocation("Form", location));
        } else {
            QCOMPARE(module->GetOptionInteger("Key"), asInteger.toInt());
        }
    }

    void optionWriteRules()
    {
        auto module = Open();
        // Booleans are stored as the texts T and F.
        module->SetOptionBoolean("SquelchRecordOn", true);
        QCOMPARE(module->GetOptionString("SquelchRecordOn"), QString("T"));
        QVERIFY(module->GetOptionBoolean("SquelchRecordOn"));
        module->SetOptionBoolean("SquelchRecordOn", false);
        QCOMPARE(module->GetOptionString("SquelchRecordOn"), QString("F"));
        // Keys differ by case.
        module->SetOptionBoolean("squelchrecordon", true);
        QCOMPARE(module->GetOptionString("SquelchRecordOn"), QString("F"));
        QVERIFY(module->GetOptionBoolean("squelchrecordon"));
        // Integers are stored as decimal text, sign included.
        module->SetOptionInteger("AnnouncementInterval", -23);
        QCOMPARE(module->GetOptionString("AnnouncementInterval"), QString("-23"));
        QCOMPARE(module->GetOptionInteger("AnnouncementInterval"), -23);
        // Long texts are cut to the column's 255 characters.
        module->SetOptionString("RecordedWaveFileDirectory", QString(300, u'd'));
        QCOMPARE(module->GetOptionString("RecordedWaveFileDirectory"), QString(255, u'd'));

        // The second store replaces the first; reading a form never stored sets location to a
        // default FormLocation.
        module->SetStoredFormLocation("EventLogForm", {10, 20, 410, 461});
        module->SetStoredFormLocation("EventLogForm", {11, 21, 411, 462});
        FormLocation location;
        module->GetStoredFormLocation("EventLogForm", location);
        QCOMPARE(location, (FormLocation {11, 21, 411, 462}));
        module->GetStoredFormLocation("NeverStoredForm", location);
        QCOMPARE(location, FormLocation {});

        // One row per key.
        QSqlQuery count(module->Database());
        // Four rows under the form's prefix show that the second store updated the rows of the
        // four fields instead of adding new ones.
        QVERIFY(count.exec("SELECT count(*) FROM OptionsTable_ WHERE OptionName LIKE 'EventLogForm_%'"));
        QVERIFY(count.next());
        QCOMPARE(count.value(0).toInt(), 4);
    }

    void placementClamping_data()
    {
        // Each row pairs a stored location with where ClampFormLocation must place it on a 1024 by
        // 768 screen.
        QTest::addColumn<FormLocation>("stored");
        QTest::addColumn<FormLocation>("placed");
        const FormLocation inside {100, 50, 400, 300};
        QTest::newRow("inside stays") << inside << inside;
        // A size bigger than the screen is cut to the screen's size and the corner moves to 0, 0.
        QTest::newRow("larger than screen")
            << FormLocation {200, 100, 3000, 2000} << FormLocation {0, 0, 1024, 768};
        // 900 + 400 = 1300 passes 1024, so Left becomes 1024 - 400 = 624 with the size kept;
        // below, 700 + 300 = 1000 passes 768, so Top becomes 768 - 300 = 468.
        QTest::newRow("beyond right edge")
            << FormLocation {900, 10, 400, 300} << FormLocation {624, 10, 400, 300};
        QTest::newRow("beyond bottom edge")
            << FormLocation {10, 700, 400, 300} << FormLocation {10, 468, 400, 300};
        QTest::newRow("negative corner")
            << FormLocation {-50, -20, 400, 300} << FormLocation {0, 0, 400, 300};
        // Only the width is too big: it becomes 1024, Left -10 becomes 0, and Top and Height stay.
        QTest::newRow("wider only") << FormLocation {-10, 10, 1500, 300} << FormLocation {0, 10, 1024, 300};
    }
    void placementClamping()
    {
        QFETCH(FormLocation, stored);
        QFETCH(FormLocation, placed);
        QCOMPARE(ClampFormLocation(stored, QSize(1024, 768)), placed);
    }
};

QTEST_GUILESS_MAIN(DataModuleTest)
#include "DataModuleTest.moc"
