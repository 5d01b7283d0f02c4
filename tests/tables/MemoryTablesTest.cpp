// The memory and bank tables of the data module: keys, missing-value markers, link-group texts, and which
// failures are logged and which reach the caller.

#include "../app/TestDatabase.h"
#include "../audio/EventLogCapture.h"
#include "data/DataModuleUnit.h"
#include "receiver/AOR8200Unit.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// A fresh copy of the build's database, opened by a data module of its own.
struct TablesRig {
    // The folder is prepared before the data module is created, so the module only ever sees a
    // finished copy; if preparation returns an empty path the constructor throws and the test
    // stops before any module exists.
    TablesRig()
    {
        if (PrepareProgramFolder(folder).isEmpty())
            throw std::runtime_error("no template database");
        tables = std::make_unique<TDataModule1>();
    }
    // A single column of every row the SQL selects, as text, in order.
    QStringList Column(const QString& sql) const
    {
        // Queries go through the module's own connection, so the rig reads exactly what the module
        // wrote.
        QSqlQuery query(tables->Database());
        QStringList values;
        // A failed query yields a one-element list holding the SQL error text, so a QCOMPARE
        // against expected values fails and shows that error rather than throwing.
        if (!query.exec(sql))
            return {query.lastError().text()};
        while (query.next())
            values << query.value(0).toString();
        return values;
    }
    void Execute(const QString& sql) const
    {
        QSqlQuery query(tables->Database());
        // Unlike Column, a failure here throws, because setup statements such as triggers must not
        // fail quietly.
        if (!query.exec(sql))
            throw std::runtime_error(query.lastError().text().toStdString());
    }
    // Every insert and update of the table fails from now on.
    void Refuse(const QString& table) const
    {
        // One BEFORE trigger per event, named from table and event (for example
        // RefuseScanGroupTable_UPDATE), aborts the statement with the message 'refused'; calling
        // this twice for one table throws, because the trigger names already exist.
        for (const char* event : {"INSERT", "UPDATE", "DELETE"})
            Execute(QStringLiteral(
                "CREATE TRIGGER Refuse%1%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                        .arg(table, QLatin1String(event)));
    }

    // Members are destroyed in reverse order, so the module is released before the temporary
    // directory holding its database is removed.
    QTemporaryDir folder;
    std::unique_ptr<TDataModule1> tables;
};

// Gathers the reader's out-values; the defaults (WFM mode, zero frequency) differ from what the
// tests write, so a passing comparison shows the reader set each field.
struct MemoryRow {
    bool found = false;
    bool isEmpty = false;
    bool pass = false;
    std::int32_t frequency = 0;
    std::int32_t step = 0;
    bool autoMode = false;
    AOR8200RxModeType mode = AOR8200RxModeWFM;
    bool attenuator = false;
    QString text;
};

// found is the reader's return value; the other fields are whatever the call writes through its
// reference arguments.
MemoryRow ReadMemory(TDataModule1& tables, char bank, int channel)
{
    MemoryRow r;
    r.found = tables.ReadAOR8200MemoriesTable_(
        bank, channel, r.isEmpty, r.pass, r.frequency, r.step, r.autoMode, r.mode, r.attenuator, r.text);
    return r;
}

using Operation = std::function<void(TDataModule1&)>;

} // namespace

class MemoryTablesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Bank 'A' and bank 'a' are separate rows, and a second write to 'A',5 replaces the first
    // rather than adding a row, so the table ends with two rows.
    void memoriesAreKeyedByCaseSensitiveBankAndChannel()
    {
        TablesRig rig;
        TDataModule1& t = *rig.tables;
        t.UpdateAOR8200MemoriesTable_(
            'A', 5, false, true, 118100000, 25000, false, AOR8200RxModeAM, true, "Tower north runway");
        t.UpdateAOR8200MemoriesTable_(
            'a', 5, false, false, 156800000, 12500, true, AOR8200RxModeNFM, false, "Ch16");
        t.UpdateAOR8200MemoriesTable_(
            'A', 5, false, true, 118700000, 25000, false, AOR8200RxModeAM, true, "Ground");

        const MemoryRow upper = ReadMemory(t, 'A', 5);
        QVERIFY(upper.found);
        QCOMPARE(upper.frequency, 118700000);
        QCOMPARE(upper.text, QStringLiteral("Ground"));
        QVERIFY(upper.pass && upper.attenuator && !upper.isEmpty);
        QCOMPARE(upper.mode, AOR8200RxModeAM);
        const MemoryRow lower = ReadMemory(t, 'a', 5);
        QCOMPARE(lower.frequency, 156800000);
        QVERIFY(lower.autoMode);
        // Channel 6 of bank 'A' was never written, so the reader reports it missing.
        QVERIFY(!ReadMemory(t, 'A', 6).found);
        QCOMPARE(rig.Column("SELECT COUNT(*) FROM AOR8200MemoriesTable_"), QStringList {"2"});

        // A 15-character text is cut to its first 12, "123456789012", and the raw column shows the
        // cut happens when the row is written.
        t.UpdateAOR8200MemoriesTable_(
            'B', 1, false, false, 1, 1, false, AOR8200RxModeAM, false, "123456789012345");
        QCOMPARE(ReadMemory(t, 'B', 1).text, QStringLiteral("123456789012"));
        // The bank is stored as its character code, so 'B' is found under MemoryBank = 66.
        QCOMPARE(rig.Column("SELECT MemoryChannelText FROM AOR8200MemoriesTable_ WHERE MemoryBank = 66"),
            QStringList {"123456789012"});
    }

    // Emptying bank 'C' rewrites its channels 0 and 7 as empty rows (flags false, frequency 0,
    // text "?") and leaves bank 'c' at 145500000.
    void emptyingABankTouchesOnlyItsStoredChannels()
    {
        TablesRig rig;
        TDataModule1& t = *rig.tables;
        for (const char bank : {'C', 'c'})
            for (const int channel : {0, 7})
                t.UpdateAOR8200MemoriesTable_(
                    bank, channel, false, true, 145500000, 12500, true, AOR8200RxModeNFM, true, "Repeater");
        t.EmptyScanBankMemories('C');
        for (const int channel : {0, 7}) {
            const MemoryRow emptied = ReadMemory(t, 'C', channel);
            QVERIFY(emptied.isEmpty && !emptied.pass && !emptied.autoMode && !emptied.attenuator);
            QCOMPARE(emptied.frequency, 0);
            QCOMPARE(emptied.text, QStringLiteral("?"));
            QCOMPARE(ReadMemory(t, 'c', channel).frequency, 145500000);
        }
        // Four rows still exist, so emptying updates the stored channels and deletes none.
        QCOMPARE(rig.Column("SELECT COUNT(*) FROM AOR8200MemoriesTable_"), QStringList {"4"});
    }

    // The memories a sort is moving survive a failing replacement, keep every field (a text with ";"
    // included), and belong to one bank only (letters in both cases).
    void pendingMemoriesAreKeptPerBankUntilReleased()
    {
        TablesRig rig;
        MemoryChannelRecord first;
        first.Frequency = 145500000;
        first.StepSize = 12500;
        first.PassFlag = true;
        first.AutoMode = true;
        first.ReceiveMode = AOR8200RxModeNFM;
        first.Attenuator = true;
        // A text holding ";" and repeated spaces checks that the stored form keeps such characters
        // intact.
        first.Text = QStringLiteral("A;B  ;C");
        MemoryChannelRecord second;
        second.Frequency = 118100000;
        second.StepSize = 25000;
        second.ReceiveMode = AOR8200RxModeAM;
        second.Text = QStringLiteral("TOWER");
        rig.tables->KeepPendingMemories('A', {first, second});
        rig.tables->KeepPendingMemories('a', {second});

        const std::vector<MemoryChannelRecord> kept = rig.tables->PendingMemories('A');
        QCOMPARE(kept.size(), std::size_t(2));
        // PendingMemories fills Bank from the key it is asked for, so the expected records get it
        // before they are compared.
        first.Bank = 'A';
        second.Bank = 'A';
        QVERIFY(kept[0] == first);
        QVERIFY(kept[1] == second);
        QCOMPARE(rig.tables->PendingMemories('a').size(), std::size_t(1));

        // A replacement that fails half-way leaves the kept set as it was.
        rig.Execute("CREATE TRIGGER RefuseSecond BEFORE INSERT ON OptionsTable_ WHEN NEW.OptionValue LIKE "
                    "'118100000;%' BEGIN SELECT RAISE(ABORT, 'refused'); END");
        // With the first record's row allowed and the second refused, the old set survives only if
        // the whole replacement is undone, and the count of 2 checks that.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, rig.tables->KeepPendingMemories('A', {first, second}));
        QCOMPARE(rig.tables->PendingMemories('A').size(), std::size_t(2));
        rig.Execute("DROP TRIGGER RefuseSecond");

        // Releasing 'A' clears only that bank; the single record kept for 'a' remains.
        rig.tables->ReleasePendingMemories('A');
        QVERIFY(rig.tables->PendingMemories('A').empty());
        QCOMPARE(rig.tables->PendingMemories('a').size(), std::size_t(1));
    }

    // Bank text and bank size share one row; writing one leaves a marker in the other, and the
    // getter for a marked value returns false.
    void scanBankRowsKeepMarkersForTheValueNotWritten()
    {
        TablesRig rig;
        TDataModule1& t = *rig.tables;
        QString text;
        // Starting from 123 shows that the failing size getter writes -1 rather than leaving the
        // value alone.
        int size = 123;
        t.SetScanBankText('A', "AIRBAND");
        QVERIFY(t.GetScanBankText('A', text));
        QCOMPARE(text, QStringLiteral("AIRBAND"));
        QVERIFY(!t.GetScanBankSize('A', size));
        QCOMPARE(size, -1);
        t.SetScanBankSize('A', 50);
        QVERIFY(t.GetScanBankSize('A', size));
        QCOMPARE(size, 50);
        QVERIFY(t.GetScanBankText('A', text));
        QCOMPARE(text, QStringLiteral("AIRBAND"));

        // A size of 0 is a real value and reads back true, while the text of that row holds the
        // marker and reads as NoBankText.
        t.SetScanBankSize('b', 0);
        QVERIFY(t.GetScanBankSize('b', size));
        QCOMPARE(size, 0);
        text = "untouched";
        QVERIFY(!t.GetScanBankText('b', text));
        QCOMPARE(text, NoBankText);
        QVERIFY(!t.GetScanBankText('B', text));
        QCOMPARE(text, NoBankText); // untouched: no row

        // Bank texts are cut to eight characters: "Harbour pilots" becomes "Harbour ", trailing
        // space included.
        t.SetScanBankText('c', "Harbour pilots");
        QVERIFY(t.GetScanBankText('c', text));
        QCOMPARE(text, QStringLiteral("Harbour "));
    }

    // Search texts are cut to 12 characters ("Airband wide text" to "Airband wide"), and bank 't'
    // is distinct from 'T', so reading it fails.
    void searchBanksAndPassFrequencies()
    {
        TablesRig rig;
        TDataModule1& t = *rig.tables;
        t.SetSearchData(
            'T', 108000000, 137000000, 25000, false, AOR8200RxModeAM, 3, "Airband wide text", false);
        std::int32_t lower = 0, upper = 0, step = 0;
        bool autoMode = true, isEmpty = true;
        AOR8200RxModeType mode = AOR8200RxModeWFM;
        std::uint8_t attenuator = 0;
        QString text;
        QVERIFY(t.GetSearchData('T', lower, upper, step, autoMode, mode, attenuator, text, isEmpty));
        QCOMPARE(lower, 108000000);
        QCOMPARE(upper, 137000000);
        QCOMPARE(step, 25000);
        QVERIFY(!autoMode && !isEmpty);
        QCOMPARE(mode, AOR8200RxModeAM);
        QCOMPARE(attenuator, std::uint8_t(3));
        QCOMPARE(text, QStringLiteral("Airband wide"));
        QVERIFY(!t.GetSearchData('t', lower, upper, step, autoMode, mode, attenuator, text, isEmpty));

        // Pass frequencies are keyed by bank and index: the fourth write replaces 118000000 with
        // 118500000, and -1 is stored and read back as an ordinary value.
        t.WritePassFrequency('A', 0, 118000000);
        t.WritePassFrequency('A', 1, -1);
        t.WritePassFrequency('a', 0, 150000000);
        t.WritePassFrequency('A', 0, 118500000);
        std::int32_t frequency = 0;
        QVERIFY(t.ReadPassFrequency('A', 0, frequency));
        QCOMPARE(frequency, 118500000);
        QVERIFY(t.ReadPassFrequency('A', 1, frequency));
        QCOMPARE(frequency, -1);
        // Deleting an index that has no row is silent, and DeleteAllPassFrequencies('A') leaves
        // bank 'a' untouched.
        t.DeletePassFrequencyIndex('A', 7); // not there: nothing happens
        t.DeletePassFrequencyIndex('A', 1);
        QVERIFY(!t.ReadPassFrequency('A', 1, frequency));
        t.DeleteAllPassFrequencies('A');
        QVERIFY(!t.ReadPassFrequency('A', 0, frequency));
        QVERIFY(t.ReadPassFrequency('a', 0, frequency));
    }

    void groupRowsAndLinkGroupTexts()
    {
        TablesRig rig;
        TDataModule1& t = *rig.tables;
        BankLetterSet group = BankLetterSet::FromLetters("x");
        t.SetScanBankLinkGroup(3, {});
        QVERIFY(t.GetScanBankLinkGroup(3, group));
        QVERIFY(group.IsEmpty());
        // Letters outside the scan set, such as 'z', are dropped and the rest come back in set
        // order, "ACb".
        t.SetScanBankLinkGroup(2, BankLetterSet::FromLetters("bCAz"));
        QVERIFY(t.GetScanBankLinkGroup(2, group));
        QCOMPARE(group, BankLetterSet::FromLetters("ACb"));
        t.SetSearchBankLinkGroup(2, BankLetterSet::FromLetters("Tt"));
        // The scan group column has 20 positions, one per letter with '-' for absent: A at 0, C at
        // 2, b at 11; an empty group is 20 dashes.
        QCOMPARE(rig.Column("SELECT ScanBankGroup FROM ScanGroupTable_ ORDER BY ScanBankIndex"),
            (QStringList {"A-C--------b--------", "--------------------"}));
        // The search group column has 40 positions: T at 19 and t at 39.
        QCOMPARE(rig.Column("SELECT SearchBankGroup FROM SearchGroupTable_"),
            QStringList {"-------------------T-------------------t"});

        // Setting one field on a new group index creates the row with the other numbers at 0 and
        // the group as a single "-", which still reads back as an empty group.
        t.SetLevelScanSetting(7, 120);
        QCOMPARE(
            rig.Column("SELECT ScanAudioSquelch || ',' || ScanLevelSquelch || ',' || ScanPause || ',' || "
                       "ScanDelay || ',' || ScanBankGroup FROM ScanGroupTable_ WHERE ScanBankIndex = 7"),
            QStringList {"0,120,0,0,-"});
        QVERIFY(t.GetScanBankLinkGroup(7, group));
        QVERIFY(group.IsEmpty());
        t.SetScanPauseSecs(7, 5);
        t.SetScanDelayDeciSecs(7, 25);
        t.SetAudioScanSetting(7, 60);
        int value = 0;
        QVERIFY(t.GetLevelScanSetting(7, value));
        QCOMPARE(value, 120);
        QVERIFY(t.GetScanDelayDeciSecs(7, value));
        QCOMPARE(value, 25);
        // Scan and search groups are separate tables, so scan index 7 gives search index 7 no row.
        QVERIFY(!t.GetSearchDelayDeciSecs(7, value)); // the search group 7 is another row

        // A new search row gets its other fields at 0, so the delay reads back as 0 and true.
        t.SetSearchPauseSecs(1, 9);
        QVERIFY(t.GetSearchPauseSecs(1, value));
        QCOMPARE(value, 9);
        QVERIFY(t.GetSearchDelayDeciSecs(1, value));
        QCOMPARE(value, 0);
    }

    // Each row names the table to refuse, the write to try, the expected log prefix, and whether
    // the exception reaches the caller (passedOn true) or is swallowed after logging.
    void failuresAreLoggedAndPassedOnAsListed_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("logged"); // empty: nothing logged
        QTest::addColumn<bool>("passedOn");
        const auto row = [](const char* name, const char* table, Operation op, const char* logged,
                             bool passed) {
            QTest::newRow(name) << QString::fromLatin1(table) << op << QString::fromLatin1(logged) << passed;
        };
        row(
            "memory", "AOR8200MemoriesTable_",
            [](TDataModule1& t) {
                t.UpdateAOR8200MemoriesTable_(
                    'A', 1, false, false, 2, 3, false, AOR8200RxModeAM, false, "new");
            },
            "TDataModule1.UpdateAOR8200MemoriesTable_ ", true);
        row(
            "empty bank", "AOR8200MemoriesTable_", [](TDataModule1& t) { t.EmptyScanBankMemories('A'); },
            "TDataModule1.UpdateAOR8200MemoriesTable_ ", true);
        row(
            "bank text", "AOR8200ScanBanksTable_", [](TDataModule1& t) { t.SetScanBankText('A', "new"); },
            "TDataModule1.SetScanBankText ", true);
        // A failed size write is logged with the SetScanBankText prefix.
        row(
            "bank size", "AOR8200ScanBanksTable_", [](TDataModule1& t) { t.SetScanBankSize('A', 7); },
            "TDataModule1.SetScanBankText ", true);
        row(
            "search", "SearchBankTable_",
            [](TDataModule1& t) { t.SetSearchData('A', 1, 2, 3, false, AOR8200RxModeAM, 0, "new", false); },
            "TDataModule1.SetSearchData ", false);
        row(
            "pass write", "SearchPassFrequenciesTable_",
            [](TDataModule1& t) { t.WritePassFrequency('A', 0, 5); }, "TDataModule1.WritePassFrequency ",
            false);
        // Both pass-frequency deletions reach the caller without any log line.
        row(
            "pass delete", "SearchPassFrequenciesTable_",
            [](TDataModule1& t) { t.DeletePassFrequencyIndex('A', 0); }, "", true);
        row(
            "pass delete all", "SearchPassFrequenciesTable_",
            [](TDataModule1& t) { t.DeleteAllPassFrequencies('A'); }, "", true);
        row(
            "scan link group", "ScanGroupTable_", [](TDataModule1& t) { t.SetScanBankLinkGroup(1, {}); },
            "TDataModule1.SetScanBankLinkGroup ", false);
        row(
            "scan delay", "ScanGroupTable_", [](TDataModule1& t) { t.SetScanDelayDeciSecs(1, 4); },
            "TDataModule1.SetScanDelayDeciSecs ", false);
        row(
            "search level", "SearchGroupTable_", [](TDataModule1& t) { t.SetLevelSearchSetting(1, 4); },
            "TDataModule1.SetLevelSearchSetting ", false);
        row(
            "search link group", "SearchGroupTable_",
            [](TDataModule1& t) { t.SetSearchBankLinkGroup(1, {}); }, "TDataModule1.SetSearchBankLinkGroup ",
            false);
    }
    void failuresAreLoggedAndPassedOnAsListed()
    {
        QFETCH(QString, table);
        QFETCH(Operation, operation);
        QFETCH(QString, logged);
        QFETCH(bool, passedOn);
        TablesRig rig;
        TDataModule1& t = *rig.tables;
        // One row of every kind, so that the writers meet an existing row as well as a missing one.
        t.UpdateAOR8200MemoriesTable_('A', 0, false, false, 1, 1, false, AOR8200RxModeAM, false, "old");
        t.SetScanBankText('A', "old");
        t.SetSearchData('A', 1, 2, 3, false, AOR8200RxModeAM, 0, "old", false);
        t.WritePassFrequency('A', 0, 7);
        t.SetScanBankLinkGroup(1, BankLetterSet::FromLetters("A"));
        t.SetSearchBankLinkGroup(1, BankLetterSet::FromLetters("A"));
        // The snapshot renders every row as comma-joined fields; comparing it before and after
        // shows a refused write changed nothing.
        const QString contents = QStringLiteral("SELECT * FROM ") + table;
        const auto snapshot = [&] {
            QSqlQuery query(t.Database());
            QStringList rows;
            query.exec(contents);
            while (query.next()) {
                QStringList fields;
                for (int i = 0; i < query.record().count(); ++i)
                    fields << query.value(i).toString();
                rows << fields.join(',');
            }
            return rows;
        };
        const QStringList before = snapshot();
        // Triggers are added only after the setup writes and the first snapshot, so those succeed.
        rig.Refuse(table);

        // The capture is created after the setup writes, so the lines it holds come from the
        // operation under test.
        TEventLogCapture log;
        bool thrown = false;
        try {
            operation(t);
        } catch (const std::exception&) {
            thrown = true;
        }
        QCOMPARE(thrown, passedOn);
        QCOMPARE(snapshot(), before);
        if (logged.isEmpty()) {
            QVERIFY(log.Lines.empty());
            return;
        }
        QCOMPARE(log.Lines.size(), std::size_t(1));
        // The message must start with the prefix and then the trigger's text, for example
        // "TDataModule1.SetSearchData refused", and the line must be red.
        QVERIFY2(log.Messages().first().startsWith(logged + "refused"), qPrintable(log.Messages().first()));
        QCOMPARE(log.Lines.front().colour, clRed);
    }
};

// Runs the test slots with no GUI application object; the moc include supplies the Q_OBJECT code
// for this class.
QTEST_GUILESS_MAIN(MemoryTablesTest)
#include "MemoryTablesTest.moc"
