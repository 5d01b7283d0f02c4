// The database-mirrored driver against the simulated receiver and a fresh database: reads answered from the
// copy without traffic, receiver reads and writes stored, the group index cache, and failures on either side.

#include "../app/TestDatabase.h"
#include "../audio/EventLogCapture.h"
#include "SimulatedReceiver.h"
#include "data/DataModuleUnit.h"
#include "receiver/DBAOR8200Unit.h"

#include <QSqlQuery>
#include <QTest>

namespace {

// Prepares the temporary folder from the template database; an empty result from
// PrepareProgramFolder means no template was found. The data module is created only after that.
std::unique_ptr<TDataModule1> OpenTables(const QTemporaryDir& folder)
{
    if (PrepareProgramFolder(folder).isEmpty())
        throw std::runtime_error("no template database");
    return std::make_unique<TDataModule1>();
}

// The data module outlives the driver.
struct MirrorRig {
    // Members are built in declaration order: folder, then tables from that folder, then rx using
    // tables.get(). They are destroyed in reverse, so the driver inside rx goes before the data
    // module.
    explicit MirrorRig(const ReceiverState& state = ReceiverState::Empty())
        : tables(OpenTables(folder))
        , rx(QuickOptions(state), nullptr, tables.get())
    {
    }
    TDBAOR8200& Driver() { return *rx.driver; }
    // Reads one row of the memories table into a record. A missing row gives a default-constructed
    // record, so comparing with MemoryChannelRecord() checks that no row exists.
    MemoryChannelRecord Stored(char bank, int channel)
    {
        MemoryChannelRecord record;
        record.Bank = bank;
        record.Channel = channel;
        QString text;
        if (!tables->ReadAOR8200MemoriesTable_(bank, channel, record.IsEmpty, record.PassFlag,
                record.Frequency, record.StepSize, record.AutoMode, record.ReceiveMode, record.Attenuator,
                text))
            return {};
        record.Text = text;
        return record;
    }

    QTemporaryDir folder;
    std::unique_ptr<TDataModule1> tables;
    SimulatedReceiver<TDBAOR8200> rx;
};

} // namespace

class DBAOR8200Test : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void memoryReadsComeFromTheCopyWhileItIsOn()
    {
        ReceiverState state = ReceiverState::Empty();
        *state.Memory('A', 5) = HeldMemory(118100000, "Tower");
        MirrorRig rig(state);
        MemoryChannelRecord record;
        rig.Driver().ReadMemoryRecord('A', 5, record);
        // Each read from the receiver is a recall, "MRA05", then "RX", and its result is stored as
        // the copy's row.
        QCOMPARE(rig.rx.TakeCommands(), (QByteArrayList {"MRA05", "RX"}));
        QCOMPARE(rig.Stored('A', 5), record);

        *state.Memory('A', 5) = HeldMemory(118700000, "Ground");
        // The receiver now holds different data, but with the copy on the old stored record comes
        // back with no traffic at all.
        rig.rx.simulator.SetState(state);
        rig.Driver().UseDatabaseCopy = true;
        MemoryChannelRecord copy;
        rig.Driver().ReadMemoryRecord('A', 5, copy);
        QCOMPARE(copy, record);
        QCOMPARE(rig.rx.TakeCommands(), QByteArrayList {});

        rig.Driver().UseDatabaseCopy = false;
        rig.Driver().ReadMemoryRecord('A', 5, record);
        QCOMPARE(record.Frequency, 118700000);
        QCOMPARE(rig.Stored('A', 5), record);
        QCOMPARE(rig.rx.TakeCommands(), (QByteArrayList {"MRA05", "RX"}));

        // A channel the copy does not hold is asked for even with the copy on, and stored empty.
        rig.Driver().UseDatabaseCopy = true;
        rig.Driver().ReadMemoryRecord('b', 9, record);
        QVERIFY(record.IsEmpty);
        QVERIFY(rig.Stored('b', 9).IsEmpty);
        QCOMPARE(rig.rx.TakeCommands(), (QByteArrayList {"MRb09", "RX"}));
    }

    void writesGoToTheReceiverThenTheCopy()
    {
        ReceiverState state = ReceiverState::Empty();
        for (int channel = 0; channel < 3; ++channel) {
            *state.Memory('C', channel) = HeldMemory(156000000 + channel * 25000, "Marine");
            *state.Memory('c', channel) = HeldMemory(157000000 + channel * 25000, "Marine");
        }
        MirrorRig rig(state);
        // Reading all six channels first puts rows for both halves of bank C into the copy.
        for (const char bank : {'C', 'c'})
            for (int channel = 0; channel < 3; ++channel) {
                MemoryChannelRecord record;
                rig.Driver().ReadMemoryRecord(bank, channel, record);
            }

        // The write reaches both the simulated receiver and the stored row, including the pass
        // flag and text.
        rig.Driver().WriteMemory('D', 1, true, 145500000, 12500, false, AOR8200RxModeNFM, false, "Calling");
        const MemoryChannelRecord written = rig.Stored('D', 1);
        QVERIFY(!written.IsEmpty && written.PassFlag);
        QCOMPARE(written.Text.ToString(), QStringLiteral("Calling"));
        QVERIFY(!rig.rx.simulator.State().Memory('D', 1)->isEmpty);

        rig.Driver().DeleteMemory('C', 2);
        QVERIFY(rig.Stored('C', 2).IsEmpty);
        // A deleted channel is stored as empty with the text "?".
        QCOMPARE(rig.Stored('C', 2).Text.ToString(), QStringLiteral("?"));

        // Resizing C stores the size for C only, and empties the stored rows of both C and c.
        rig.Driver().SetScanBankSize('C', 30);
        int size = 0;
        QVERIFY(rig.tables->GetScanBankSize('C', size));
        QCOMPARE(size, 30);
        QVERIFY(!rig.tables->GetScanBankSize('c', size));
        for (const char bank : {'C', 'c'})
            for (int channel = 0; channel < 3; ++channel)
                QVERIFY(rig.Stored(bank, channel).IsEmpty);
    }

    void passSlotsAndSearchBanksAreStoredAsRead()
    {
        ReceiverState state = ReceiverState::Empty();
        state.SearchBank('A')->passFrequencies = {118000000};
        MirrorRig rig(state);
        // Pass slot 3 is unused, so -1 is returned and stored as a row holding -1, not left
        // missing.
        QCOMPARE(rig.Driver().ReadPassFrequency('A', 3), -1);
        std::int32_t stored = 0;
        QVERIFY(rig.tables->ReadPassFrequency('A', 3, stored));
        QCOMPARE(stored, -1);
        rig.Driver().SetSearchData('A', 108000000, 137000000, 25000, false, AOR8200RxModeAM, 0, "Air");
        rig.rx.TakeCommands();

        // With the copy on, the slot and the search bank text written at 694 are answered from
        // storage with no commands.
        rig.Driver().UseDatabaseCopy = true;
        QCOMPARE(rig.Driver().ReadPassFrequency('A', 3), -1);
        QCOMPARE(rig.Driver().GetSearchBankText('A'), QStringLiteral("Air"));
        QCOMPARE(rig.rx.TakeCommands(), QByteArrayList {});

        // Deleting all pass frequencies removes the stored row for slot 3 too.
        rig.Driver().DeleteAllPassFrequencies('A');
        QVERIFY(!rig.tables->ReadPassFrequency('A', 3, stored));
    }

    void groupIndexesAreCachedOnlyWhenSetHere()
    {
        ReceiverState state = ReceiverState::Empty();
        state.searchGroupIndex = 2;
        state.searchGroups[2].delayTenths = 25;
        state.searchGroups[2].pauseSecs = 4;
        MirrorRig rig(state);
        rig.Driver().UseDatabaseCopy = true;
        // The copy is on, yet the scan group index is asked for with "GM" because it has not been
        // set through this driver. After the set at 716 it is answered without a query.
        QCOMPARE(rig.Driver().GetScanGroupIndex(), 1);
        QCOMPARE(rig.rx.TakeCommands(), QByteArrayList {"GM"});
        rig.Driver().SetScanGroupIndex(4);
        QCOMPARE(rig.Driver().GetScanGroupIndex(), 4);
        QCOMPARE(rig.rx.TakeCommands(), QByteArrayList {"GM4"});

        // The delay read from the receiver becomes the group's delay; the stored pause stays.
        rig.tables->SetSearchPauseSecs(2, 9);
        rig.Driver().UseDatabaseCopy = false;
        // Reading the delay also asks "GS" for the current search group, which is 2. The delay of
        // 25 is stored for group 2, while the stored pause of 9 is kept.
        QCOMPARE(rig.Driver().GetSearchDelayDeciSecs(), 25);
        QCOMPARE(rig.rx.TakeCommands(), (QByteArrayList {"SD", "GS"}));
        int value = 0;
        QVERIFY(rig.tables->GetSearchDelayDeciSecs(2, value));
        QCOMPARE(value, 25);
        QVERIFY(rig.tables->GetSearchPauseSecs(2, value));
        QCOMPARE(value, 9);

        rig.Driver().UseDatabaseCopy = true;
        // Setting the search group index through the driver lets its delay and pause come from the
        // copy with no traffic.
        rig.Driver().SetSearchGroupIndex(2);
        rig.rx.TakeCommands();
        QCOMPARE(rig.Driver().GetSearchDelayDeciSecs(), 25);
        QCOMPARE(rig.Driver().GetSearchPauseSecs(), 9);
        QCOMPARE(rig.rx.TakeCommands(), QByteArrayList {});
        // A set goes to both the receiver and the copy: group 2's pause becomes 30 in each.
        rig.Driver().SetSearchPauseSecs(30);
        QVERIFY(rig.tables->GetSearchPauseSecs(2, value));
        QCOMPARE(value, 30);
        QCOMPARE(rig.rx.simulator.State().searchGroups[2].pauseSecs, 30);
    }

    void receiverFailuresLeaveTheCopyAlone()
    {
        ReceiverState state = ReceiverState::Empty();
        for (int channel = 0; channel < 8; ++channel)
            *state.Memory('E', channel) = HeldMemory(446006250 + channel * 12500, "PMR");
        MirrorRig rig(state);
        // Fewer attempts, so the failures below come quickly.
        rig.Driver().RetryCount = 2;
        for (int channel = 0; channel < 5; ++channel) {
            MemoryChannelRecord record;
            rig.Driver().ReadMemoryRecord('E', channel, record);
        }
        const MemoryChannelRecord before = rig.Stored('E', 4);

        // A silent receiver makes the write throw, and the stored row stays as it was before.
        rig.rx.simulator.SetSilent(true);
        QVERIFY(!ErrorOf([&] {
            rig.Driver().WriteMemory('E', 4, false, 1000000, 5000, false, AOR8200RxModeAM, false, "Gone");
        }).isEmpty());
        QCOMPARE(rig.Stored('E', 4), before);

        // Unplugged in the middle of a dump: the rows read so far stay as they were read.
        rig.rx.simulator.Stop();
        MemoryChannelRecord record;
        QCOMPARE(
            ErrorOf([&] { rig.Driver().ReadMemoryRecord('E', 5, record); }), QStringLiteral("RecallMemory"));
        // Channel 5 failed, so no row is stored for it, while channels 0 to 4 keep the frequencies
        // read earlier.
        QVERIFY(rig.Stored('E', 5) == MemoryChannelRecord());
        for (int channel = 0; channel < 5; ++channel)
            QCOMPARE(rig.Stored('E', channel).Frequency, 446006250 + channel * 12500);
    }

    void databaseFailuresWhileMirroring()
    {
        MirrorRig rig;
        TEventLogCapture log;
        QSqlQuery query(rig.tables->Database());
        // Triggers make every insert into these two tables abort with "disk full", while the
        // receiver keeps working.
        for (const char* table : {"AOR8200MemoriesTable_", "SearchBankTable_"})
            QVERIFY(query.exec(QStringLiteral("CREATE TRIGGER Refuse%1 BEFORE INSERT ON %1 BEGIN SELECT "
                                              "RAISE(ABORT, 'disk full'); END")
                                   .arg(QLatin1String(table))));

        // The receiver has changed; the caller hears of the copy that could not follow.
        QVERIFY(ErrorOf([&] {
            rig.Driver().WriteMemory(
                'A', 0, false, 145500000, 12500, false, AOR8200RxModeNFM, false, "Calling");
        }).startsWith("disk full"));
        // The memory write reached the receiver even though its copy failed and the caller got the
        // error.
        QVERIFY(!rig.rx.simulator.State().Memory('A', 0)->isEmpty);
        // A search bank's copy failing is only logged.
        QCOMPARE(ErrorOf([&] {
            rig.Driver().SetSearchData('B', 144000000, 146000000, 12500, false, AOR8200RxModeNFM, 0, "2m");
        }),
            QString());
        QVERIFY(!rig.rx.simulator.State().SearchBank('B')->isEmpty);
        const QStringList messages = log.Messages();
        // One log line for each failed copy, memory first, then search bank.
        QCOMPARE(messages.size(), 2);
        QVERIFY(messages.at(0).startsWith("TDataModule1.UpdateAOR8200MemoriesTable_ disk full"));
        QVERIFY(messages.at(1).startsWith("TDataModule1.SetSearchData disk full"));
    }
};

// Runs the tests without a GUI application. The moc include is needed because the test class is
// declared in this source file.
QTEST_GUILESS_MAIN(DBAOR8200Test)
#include "DBAOR8200Test.moc"
