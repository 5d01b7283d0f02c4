// The stores on a bare connection: each works on the connection it was given, beside (or without) a data
// module on another file, and the frequency log store keeps its own view.

#include "../app/TestDatabase.h"
#include "data/DataModuleUnit.h"
#include "receiver/AOR8200Unit.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

constexpr double Second = 1.0 / 86400.0;
constexpr double T0 = 45321.5; // 2024-01-30 12:00
const QString BareConnection = QStringLiteral("bare");

} // namespace

class DataStoresTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> Folder;
    QString BarePath;

    static QSqlDatabase Bare() { return QSqlDatabase::database(BareConnection, false); }

    static void Exec(const QSqlDatabase& database, const QString& sql)
    {
        QSqlQuery query(database);
        QVERIFY2(query.exec(sql), qPrintable(query.lastError().text() + " in " + sql));
    }

private Q_SLOTS:
    void init()
    {
        Folder = std::make_unique<QTemporaryDir>();
        QVERIFY(!PrepareProgramFolder(*Folder).isEmpty());
        // A second copy of the database, opened on a connection of the test's own.
        BarePath = Folder->filePath(QStringLiteral("bare.ABS"));
        QVERIFY(QFile::copy(TemplateDatabasePath(), BarePath));
        QFile::setPermissions(BarePath, QFile::ReadOwner | QFile::WriteOwner);
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), BareConnection);
        database.setDatabaseName(BarePath);
        QVERIFY(database.open());
        Exec(database, "DELETE FROM FrequencyLookupTable_");
        Exec(database, "DELETE FROM FrequencyLogTable_");
    }

    void cleanup()
    {
        Bare().close();
        QSqlDatabase::removeDatabase(BareConnection);
        Folder.reset();
    }

    // With the program's data module open on its own file, stores on another connection read and write that
    // connection only, in both directions.
    void storesUseTheConnectionTheyAreGiven()
    {
        TDataModule1 module;
        QCOMPARE(DataModule1, &module);
        Exec(module.Database(), "DELETE FROM FrequencyLookupTable_");
        Exec(Bare(),
            "INSERT INTO FrequencyLookupTable_ (Frequency, RxMode, ShortComment, LongComment) "
            "VALUES (145500000, 1, 'Tower', 'Approach')");

        TOptionsStore options(Bare());
        TMemoryTablesStore memories(Bare());
        TLookupStore lookups(Bare());
        options.SetOptionString(QStringLiteral("StoreTest"), QStringLiteral("bare"));
        module.SetOptionString(QStringLiteral("StoreTest"), QStringLiteral("module"));
        QCOMPARE(options.GetOptionString(QStringLiteral("StoreTest")), QStringLiteral("bare"));
        QCOMPARE(module.GetOptionString(QStringLiteral("StoreTest")), QStringLiteral("module"));

        memories.SetScanBankText('C', QStringLiteral("Bare"));
        QString text;
        QVERIFY(memories.GetScanBankText('C', text));
        QCOMPARE(text, QStringLiteral("Bare"));
        QVERIFY(!module.GetScanBankText('C', text) || text != QStringLiteral("Bare"));

        int mode = -1;
        QString shortComment, longComment;
        QVERIFY(lookups.LookupFrequency(145500000, mode, shortComment, longComment));
        QCOMPARE(shortComment, QStringLiteral("Tower"));
        mode = -1;
        QVERIFY(!module.LookupFrequency(145500000, mode, shortComment, longComment));
    }

    // Without any data module: the log store counts into its table, names the row from its lookup store and
    // shows it in the view it owns, made over the log query it was given.
    void frequencyLogStoreWithoutDataModule()
    {
        QVERIFY(DataModule1 == nullptr);
        Exec(Bare(),
            "INSERT INTO FrequencyLookupTable_ (Frequency, RxMode, ShortComment, LongComment) "
            "VALUES (145500000, 1, 'Tower', 'Approach')");
        TDataModuleQuery logQuery(QStringLiteral("FrequencyLogQuery_"),
            QStringLiteral("Select * From FrequencyLogTable_ Order by Frequency"), nullptr);
        TDataModuleQuery workQuery(QStringLiteral("GeneralPurposeQuery_"),
            QStringLiteral("Select * From AOR8200MemoriesTable_ where MemoryFrequency=0"), nullptr);
        logQuery.Open(Bare());
        TLookupStore lookups(Bare());
        auto store = std::make_unique<TFrequencyLogStore>(Bare(), logQuery, workQuery, lookups);

        const TSquelchReport report {true, 0, 145500000, true, 'A', 0};
        QCOMPARE(store->UpdateFrequencyLog(report, 1, T0, 0), 0.0);
        QCOMPARE(store->UpdateFrequencyLog(report, 0, T0 + 2 * Second, 3 * Second), 3 * Second);

        TFrequencyLogView* view = store->FrequencyLogView();
        QCOMPARE(view, store->FrequencyLogView());
        const int row = view->RowOf(145500000);
        QCOMPARE(row, 0);
        QCOMPARE(view->Cursor()->currentIndex().row(), row);
        const auto shown = [&](const char* field) {
            for (int column = 0; column < view->columnCount(); ++column) {
                if (view->FieldName(column) == QLatin1String(field))
                    return view->data(view->index(row, column), Qt::EditRole);
            }
            return QVariant();
        };
        QCOMPARE(shown("SquelchCount").toInt(), 1);
        QCOMPARE(shown("ShortComment").toString(), QStringLiteral("Tower"));
        QCOMPARE(shown("MemoryId").toString(), QStringLiteral("Sch"));

        store->ClearFrequencyLog();
        QCOMPARE(view->rowCount(), 0);
        QSqlQuery count(Bare());
        QVERIFY(count.exec("SELECT COUNT(*) FROM FrequencyLogTable_") && count.next());
        QCOMPARE(count.value(0).toInt(), 0);
        store.reset(); // the view goes with its store, before the queries it sits on
    }
};

QTEST_GUILESS_MAIN(DataStoresTest)
#include "DataStoresTest.moc"
