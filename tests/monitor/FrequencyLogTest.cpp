// The frequency log store: the update rules, the grid's view following each change without a re-query,
// clearing and ordering, and the two kinds of failure.

#include "../app/TestDatabase.h"
#include "../audio/EventLogCapture.h"
#include "data/DataModuleUnit.h"
#include "data/FrequencyLogViewUnit.h"
#include "receiver/AOR8200Unit.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// One second in the day-fraction units used for times and durations, so 12 * Second is 12/86400 of
// a day and FormatDurationText turns 75 * Second into 00:01:15.000.
constexpr double Second = 1.0 / 86400.0;
// A fixed report time in the same day units; the tests move it on only by whole multiples of
// Second.
constexpr double T0 = 45321.5; // 2024-01-30 12:00

// One row of FrequencyLogTable_ as read straight from the database by Stored, past the view, so a
// test can compare what was saved with what the grid shows.
struct StoredRow {
    double LastSquelchDateTime;
    int SquelchCount;
    double SquelchDuration;
    QString MemoryId, ShortComment, LongComment;
};

} // namespace

class FrequencyLogTest : public QObject {
    Q_OBJECT

private:
    // Created anew by init for each test; cleanup releases Module before Folder, so the data
    // module never outlives the folder it was prepared in.
    std::unique_ptr<QTemporaryDir> Folder;
    std::unique_ptr<TDataModule1> Module;

    // Runs one statement on the data module's own connection; a failing statement fails the test
    // with the driver's error text and the SQL that caused it.
    void Exec(const QString& sql)
    {
        QSqlQuery query(Module->Database());
        QVERIFY2(query.exec(sql), qPrintable(query.lastError().text() + " in " + sql));
    }

    // Reads the saved row for one frequency directly from the table, so results don't depend on
    // the view having been refreshed.
    std::optional<StoredRow> Stored(std::int32_t frequency)
    {
        QSqlQuery query(Module->Database());
        query.prepare("SELECT LastSquelchDateTime, SquelchCount, SquelchDuration, MemoryId, ShortComment, "
                      "LongComment FROM FrequencyLogTable_ WHERE Frequency = ?");
        query.addBindValue(frequency);
        // An empty result means either a failed query or no row for that frequency, which lets a
        // test tell "no row" apart from a row of zeros.
        if (!query.exec() || !query.next())
            return std::nullopt;
        return StoredRow {query.value(0).toDouble(), query.value(1).toInt(), query.value(2).toDouble(),
            query.value(3).toString(), query.value(4).toString(), query.value(5).toString()};
    }

    // The view's value in the row showing the frequency.
    QVariant Shown(std::int32_t frequency, const char* field)
    {
        // The column is found by its field name, not its position, so these checks keep working if
        // the grid's columns are reordered; a name that matches no column gives an invalid
        // QVariant.
        TFrequencyLogView* view = Module->FrequencyLogView();
        const int row = view->RowOf(frequency);
        for (int column = 0; column < view->columnCount(); ++column) {
            if (view->FieldName(column) == QLatin1String(field))
                return view->data(view->index(row, column), Qt::EditRole);
        }
        return {};
    }

    // Builds the squelch report that UpdateFrequencyLog takes; only the frequency, the search
    // flag, the bank and the channel matter to these tests.
    static TSquelchReport Report(std::int32_t f, bool search, char bank, int channel)
    {
        return {.Frequency = f, .IsSearch = search, .Bank = bank, .Channel = channel};
    }

    // UpdateFrequencyLog returns the row's total duration, or nothing when it refuses the
    // frequency or cannot save. That empty result becomes -1 here, so a QCOMPARE against a
    // duration fails visibly. A count of 1 opens a squelch period and adds to SquelchCount; a
    // count of 0 closes one and adds its duration.
    double Update(std::int32_t f, int count, double t, double duration, bool search, char bank, int channel)
    {
        return Module->UpdateFrequencyLog(Report(f, search, bank, channel), count, t, duration).value_or(-1);
    }

private Q_SLOTS:
    // Each test gets a fresh folder and data module. The memory and lookup rows are inserted
    // before the log query is opened, so the view starts from exactly this state.
    void init()
    {
        Folder = std::make_unique<QTemporaryDir>();
        QVERIFY(!PrepareProgramFolder(*Folder).isEmpty());
        Module = std::make_unique<TDataModule1>();
        // Emptied so that only the row inserted below can match; any other frequency then gets the
        // "not found" comments.
        Exec("DELETE FROM FrequencyLookupTable_");
        // A05 holds 145.5 MHz as TOWER, which the lookup table knows as TWR.
        Exec("INSERT INTO AOR8200MemoriesTable_ VALUES (65, 5, 0, 0, 145500000, 12500, 0, 1, 0, 'TOWER')");
        // The blanks around both texts are there on purpose: the tests expect "TWR" and "Airport
        // tower", so the update must trim what it copies from the lookup table.
        Exec("INSERT INTO FrequencyLookupTable_ VALUES (145500000, 1, '  TWR ', ' Airport tower  ')");
        // Opened last, after all inserts, so the query reads the prepared tables.
        Module->FrequencyLogQuery_->Open(Module->Database());
    }
    void cleanup()
    {
        // The form-free module goes first, then the folder it was built in.
        Module.reset();
        Folder.reset();
    }

    // One squelch period on a new frequency, and the names it gets.
    void periodCountsOnceAndAddsItsDuration()
    {
        const std::int32_t f = 146000000;
        // Opening a period on a new frequency: count 1, no duration yet. Bank B, channel 7 becomes
        // the memory id "B07", with the channel padded to two digits. Because the lookup table has
        // no entry, the comments are "N/A" and "Not found in database".
        QCOMPARE(Update(f, 1, T0, 0.0, false, 'B', 7), 0.0);
        auto row = Stored(f);
        QVERIFY(row);
        QCOMPARE(row->SquelchCount, 1);
        QCOMPARE(row->SquelchDuration, 0.0);
        QCOMPARE(row->LastSquelchDateTime, T0);
        QCOMPARE(row->MemoryId, QString("B07"));
        QCOMPARE(row->ShortComment, QString("N/A"));
        QCOMPARE(row->LongComment, QString("Not found in database"));

        // Closing the period with count 0 adds the 12 s, leaves SquelchCount at 1 and moves
        // LastSquelchDateTime to the closing time. The return value is the row's new total: 0 + 12
        // * Second.
        const double total = Update(f, 0, T0 + 12 * Second, 12 * Second, false, 'B', 7);
        QCOMPARE(total, 12 * Second);
        row = Stored(f);
        QCOMPARE(row->SquelchCount, 1);
        QCOMPARE(row->SquelchDuration, 12 * Second);
        QCOMPARE(row->LastSquelchDateTime, T0 + 12 * Second);
    }

    // Where the short comment comes from. On its own memory (A05) the memory's text "TOWER" wins.
    // During a search the id is "Sch" and the lookup's "TWR" is used. On some other memory the
    // lookup's text is used again, and the id keeps the bank's case ("a42").
    void commentsComeFromMemoryOrLookup_data()
    {
        QTest::addColumn<bool>("isSearch");
        QTest::addColumn<char>("bank");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("shortComment");
        QTest::addColumn<QString>("memoryId");
        QTest::newRow("heard on its memory") << false << 'A' << 5 << "TOWER"
                                             << "A05";
        QTest::newRow("heard during a search") << true << 'A' << 5 << "TWR"
                                               << "Sch";
        QTest::newRow("heard on another memory") << false << 'a' << 42 << "TWR"
                                                 << "a42";
    }
    void commentsComeFromMemoryOrLookup()
    {
        QFETCH(bool, isSearch);
        QFETCH(char, bank);
        QFETCH(int, channel);
        QFETCH(QString, shortComment);
        QFETCH(QString, memoryId);
        // The long comment comes from the lookup table in all three cases, trimmed of its blanks.
        Update(145500000, 1, T0, 0, isSearch, bank, channel);
        const auto row = Stored(145500000);
        QCOMPARE(row->ShortComment, shortComment);
        QCOMPARE(row->LongComment, QString("Airport tower"));
        QCOMPARE(row->MemoryId, memoryId);
    }

    // The first report sets the id to "A05". A second report made during a search would give
    // "Sch", but the stored id stays the first one while the count rises to 2.
    void memoryIdStaysTheFirstOne()
    {
        Update(145500000, 1, T0, 0, false, 'A', 5);
        Update(145500000, 1, T0 + Second, 0, true, 'A', 0);
        const auto row = Stored(145500000);
        QCOMPARE(row->MemoryId, QString("A05"));
        QCOMPARE(row->SquelchCount, 2);
        QCOMPARE(row->ShortComment, QString("TWR")); // comments follow the latest report
    }

    // Zero and negative frequencies are both refused, whether the report opens or closes a period:
    // the optional comes back empty and no row is written.
    void frequencyZeroChangesNothing()
    {
        QVERIFY(!Module->UpdateFrequencyLog(Report(0, false, 'A', 5), 0, T0, 3 * Second));
        QVERIFY(!Module->UpdateFrequencyLog(Report(-50, false, 'A', 5), 1, T0, 0));
        QSqlQuery count(Module->Database());
        QVERIFY(count.exec("SELECT COUNT(*) FROM FrequencyLogTable_") && count.next());
        QCOMPARE(count.value(0).toInt(), 0);
    }

    // ClearFrequencyLog also empties the view. Closing a period whose row was cleared still makes
    // a new row, with count 1 and the closing 9 s, so that duration is not lost.
    void closingAfterClearMakesARow()
    {
        Update(146000000, 1, T0, 0, false, 'B', 7);
        Module->ClearFrequencyLog();
        QCOMPARE(Module->FrequencyLogView()->rowCount(), 0);
        QCOMPARE(Update(146000000, 0, T0 + 9 * Second, 9 * Second, false, 'B', 7), 9 * Second);
        const auto row = Stored(146000000);
        QCOMPARE(row->SquelchCount, 1);
        QCOMPARE(row->SquelchDuration, 9 * Second);
    }

    // The grid's view shows new and changed rows at once and makes them current, without a re-query.
    void viewFollowsEachUpdate()
    {
        // Rows are inserted behind the module's back and the query is reopened, so the view starts
        // with exactly these two; 150 MHz then sits at row 1.
        Exec("INSERT INTO FrequencyLogTable_ VALUES (120000000, 1.0, 4, 0.5, 'C01', 'x', 'y')");
        Exec("INSERT INTO FrequencyLogTable_ VALUES (150000000, 1.0, 2, 0.5, 'C02', 'x', 'y')");
        Module->FrequencyLogQuery_->Open(Module->Database());
        TFrequencyLogView* view = Module->FrequencyLogView();
        int resets = 0;
        QObject scope;
        // Any model reset is counted, and the test requires none: an update must reach the view as
        // a change or insertion of single rows, not as a rebuild. The QObject scope ends the
        // connection when the test function returns.
        connect(view, &QAbstractItemModel::modelReset, &scope, [&resets] { ++resets; });
        QCOMPARE(view->rowCount(), 2);

        // An existing row: its count goes from 2 to 3, shows at once, and the row becomes both
        // current and selected.
        Update(150000000, 1, T0, 0, false, 'C', 2);
        QCOMPARE(Shown(150000000, "SquelchCount").toInt(), 3);
        QCOMPARE(view->Cursor()->currentIndex().row(), 1);
        QVERIFY(view->Cursor()->isRowSelected(1, QModelIndex()));

        // A new frequency adds a third row. The current row follows it to wherever the view placed
        // it, and the memory id and "N/A" comment are shown straight away.
        Update(130000000, 1, T0, 0, false, 'C', 3);
        QCOMPARE(view->rowCount(), 3);
        QCOMPARE(view->Cursor()->currentIndex().row(), view->RowOf(130000000));
        QCOMPARE(Shown(130000000, "MemoryId").toString(), QString("C03"));
        QCOMPARE(Shown(130000000, "ShortComment").toString(), QString("N/A"));
        QCOMPARE(resets, 0);
        // The underlying query still shows the state it was opened with.
        QCOMPARE(Module->FrequencyLogQuery_->rowCount(), 2);
    }

    void orderByColumnIsAscending()
    {
        Exec("INSERT INTO FrequencyLogTable_ VALUES (120000000, 1.0, 9, 0.5, 'C01', 'x', 'y')");
        Exec("INSERT INTO FrequencyLogTable_ VALUES (150000000, 1.0, 2, 0.5, 'C02', 'x', 'y')");
        Exec("INSERT INTO FrequencyLogTable_ VALUES (160000000, 1.0, 5, 0.5, 'C03', 'x', 'y')");
        // Reopens the query ordered by that column, ascending. Counts 2, 5 and 9 put 150 MHz, 160
        // MHz and 120 MHz at rows 0, 1 and 2.
        Module->OrderFrequencyLogBy("SquelchCount");
        QCOMPARE(Module->FrequencyLogQuery_->SQL(),
            QString("Select * From FrequencyLogTable_ Order by SquelchCount"));
        TFrequencyLogView* view = Module->FrequencyLogView();
        QCOMPARE(view->RowOf(150000000), 0);
        QCOMPARE(view->RowOf(160000000), 1);
        QCOMPARE(view->RowOf(120000000), 2);
        // Titles survive the reopening; a name that is no column of the log is refused.
        QCOMPARE(view->headerData(2, Qt::Horizontal).toString(), QString("Count"));
        // This text is not a column name, so it is refused and the SQL stays exactly as the
        // previous order left it.
        Module->OrderFrequencyLogBy("SquelchCount; DROP TABLE FrequencyLogTable_");
        QCOMPARE(Module->FrequencyLogQuery_->SQL(),
            QString("Select * From FrequencyLogTable_ Order by SquelchCount"));
    }

    // A row that cannot be stored loses that one update; the log and the view keep the earlier state.
    void failedSaveLosesOnlyThatUpdate()
    {
        // The row is first saved with duration 0. The trigger then aborts every UPDATE on the
        // table with the given message, so only changes to the existing row fail.
        Update(146000000, 1, T0, 0, false, 'B', 7);
        Exec("CREATE TRIGGER RefuseUpdate BEFORE UPDATE ON FrequencyLogTable_ "
             "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
        TEventLogCapture log;
        // The failed update returns nothing and writes exactly one red line to the event log. That
        // line starts with the method name and a blank and carries the database's error text.
        QVERIFY(!Module->UpdateFrequencyLog(Report(146000000, false, 'B', 7), 0, T0 + Second, Second));
        QCOMPARE(log.Lines.size(), size_t(1));
        QVERIFY2(log.Lines[0].text.startsWith("TDataModule1.UpdateFrequencyLog ")
                && log.Lines[0].text.contains("disk is full"),
            qPrintable(log.Lines[0].text));
        QCOMPARE(log.Lines[0].colour, clRed);
        // The saved table and the view both keep the earlier duration of 0.
        QCOMPARE(Stored(146000000)->SquelchDuration, 0.0);
        QCOMPARE(Shown(146000000, "SquelchDuration").toDouble(), 0.0);

        Exec("DROP TRIGGER RefuseUpdate");
        // Once the trigger is dropped, the next close adds only its own 2 s, giving a total of 2 s
        // rather than 3 s: the failed second is not kept pending.
        QCOMPARE(Update(146000000, 0, T0 + 2 * Second, 2 * Second, false, 'B', 7), 2 * Second);
    }

    // Without the memory table only the memory text is lost; the lookup comment stands in.
    void failedMemorySearchKeepsTheUpdate()
    {
        // Renaming the memory table makes the memory search fail while the lookup table and the
        // log table still work.
        Exec("ALTER TABLE AOR8200MemoriesTable_ RENAME TO MovedAway");
        TEventLogCapture log;
        Update(145500000, 1, T0, 0, false, 'A', 5);
        // One log line is written. It starts with the method name but not with the name followed
        // by a blank, which sets it apart from the save-failure line above. The row is still
        // saved, using the lookup's "TWR" in place of the memory text.
        QCOMPARE(log.Lines.size(), size_t(1));
        QVERIFY(log.Lines[0].text.startsWith("TDataModule1.UpdateFrequencyLog")
            && !log.Lines[0].text.startsWith("TDataModule1.UpdateFrequencyLog "));
        QCOMPARE(Stored(145500000)->ShortComment, QString("TWR"));
        QCOMPARE(Stored(145500000)->SquelchCount, 1);
    }

    // Days in, hh:mm:ss.zzz out. 3723.25 s gives 01:02:03.250. One day plus one hour gives
    // 01:00:00.000, so whole days are dropped and the hours never pass 24.
    void durationText_data()
    {
        QTest::addColumn<double>("days");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "00:00:00.000";
        QTest::newRow("75 s") << 75 * Second << "00:01:15.000";
        QTest::newRow("ms") << (3723 * Second + 0.25 * Second) << "01:02:03.250";
        QTest::newRow("a day and an hour") << (1.0 + 3600 * Second) << "01:00:00.000";
    }
    void durationText()
    {
        QFETCH(double, days);
        QFETCH(QString, text);
        QCOMPARE(FormatDurationText(days), text);
    }
};

// Runs the slots in order with a non-GUI application object, calling init before and cleanup after
// each test.
QTEST_GUILESS_MAIN(FrequencyLogTest)
#include "FrequencyLogTest.moc"
