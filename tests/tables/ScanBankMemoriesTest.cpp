// The scan bank algorithms against the simulated receiver, without a window: the sort with its retries and
// kept memories, the bank pair size change, the duplicate check, and varnock-rx sort-bank and set-bank-size
// sending the same commands as the class.

#include "BankRig.h"
#include "support/FrequencyTextUnit.h"
#include "tables/BankGroupsUnit.h"
#include "tables/ScanBankMemoriesUnit.h"

#include <QProcess>
#include <QTest>

namespace {

ReceiverState BankA(const QList<qint32>& frequencies)
{
    ReceiverState state = ReceiverState::Empty();
    state.SetBankSize('A', 10);
    for (int channel = 0; channel < frequencies.size(); ++channel) {
        if (frequencies[channel])
            *state.Memory('A', channel) = Held(frequencies[channel]);
    }
    return state;
}

ReceiverState PairB()
{
    ReceiverState state = ReceiverState::Empty();
    for (const auto& [bank, channel, frequency] : {std::tuple {'B', 0, 118100000}, {'B', 49, 118200000},
             {'b', 0, 118300000}, {'b', 31, 118400000}, {'b', 49, 118500000}})
        *state.Memory(bank, channel) = Held(frequency);
    return state;
}

// The commands without the driver's own repetitions: a reply that comes late on the paced line is asked for
// again (one command, or a read and its "RX" twice over), which depends on the line's timing and not on the
// algorithm. The algorithms never send the same command twice in a row themselves.
QByteArrayList WithoutRetries(QByteArrayList commands)
{
    for (qsizetype i = 0; i < commands.size(); ++i) {
        while (i + 1 < commands.size() && commands[i + 1] == commands[i])
            commands.removeAt(i + 1);
        while (
            i + 3 < commands.size() && commands[i + 2] == commands[i] && commands[i + 3] == commands[i + 1])
            commands.remove(i + 2, 2);
    }
    return commands;
}

struct Run {
    int exitCode = -1;
    QString err;
};

Run RunRx(const QStringList& arguments)
{
    QProcess process;
    process.start(qEnvironmentVariable("VARNOCK_BINARY_DIR") + "/bin/varnock-rx", arguments);
    if (!process.waitForFinished(240000)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromLocal8Bit(process.readAllStandardError())};
}

} // namespace

class ScanBankMemoriesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sortingMovesMemoriesDownInFrequencyOrder_data()
    {
        QTest::addColumn<QList<qint32>>("before");
        QTest::addColumn<QList<qint32>>("after");
        QTest::addColumn<int>("writes");
        QTest::newRow("gaps") << QList<qint32> {0, 146000000, 0, 145000000, 0, 0, 0, 144000000, 0, 0}
                              << QList<qint32> {144000000, 145000000, 146000000, 0, 0, 0, 0, 0, 0, 0} << 3;
        QTest::newRow("already sorted")
            << QList<qint32> {144000000, 145000000, 146000000, 0, 0, 0, 0, 0, 0, 0}
            << QList<qint32> {144000000, 145000000, 146000000, 0, 0, 0, 0, 0, 0, 0} << 0;
        QTest::newRow("equal frequencies and a memory at the end")
            << QList<qint32> {0, 0, 0, 0, 0, 0, 0, 0, 145000000, 145000000}
            << QList<qint32> {145000000, 145000000, 0, 0, 0, 0, 0, 0, 0, 0} << 2;
    }
    void sortingMovesMemoriesDownInFrequencyOrder()
    {
        QFETCH(QList<qint32>, before);
        QFETCH(QList<qint32>, after);
        QFETCH(int, writes);
        EditorRig rig(BankA(before));
        TScanBankMemories memories(rig.driver(), *rig.tables);
        TEventLogCapture log;
        rig.Commands();

        memories.SortBank('A');

        const ReceiverState sorted = rig.rx.simulator.State();
        QCOMPARE(Frequencies(sorted, 'A'), after);
        QCOMPARE(rig.CommandsStartingWith("MX").size(), writes);
        // The texts travelled with their frequencies.
        for (int channel = 0; channel < after.size() && after[channel]; ++channel)
            QCOMPARE(sorted.Memory('A', channel)->text, Held(after[channel]).text);
        QVERIFY(!rig.driver().UseDatabaseCopy);
        QCOMPARE(log.Messages(), QStringList {});
        QVERIFY(rig.tables->PendingMemories('A').empty());
    }

    // The receiver takes two writes and refuses the rest: the sort stops, deletes nothing more, names what is
    // not on the receiver now, and the next sort (once writes are taken again) puts every memory back.
    void sortThatRunsOutOfAttemptsLosesNoMemory()
    {
        SimulatorOptions options;
        options.faults.acceptedMemoryWrites = 2;
        EditorRig rig(BankA({146000000, 0, 145000000, 0, 144000000, 0, 147000000, 0, 143000000, 0}), options);
        TScanBankMemories memories(rig.driver(), *rig.tables);
        memories.SortAttemptLimit = 3;
        TEventLogCapture log;

        memories.SortBank('A');

        // 143 and 144 went to channels 0 and 1, 145 already sat in channel 2; the write of 146 into channel 3
        // was refused, so 146 (overwritten in channel 0) is not on the receiver. The later channels keep what
        // they held.
        QCOMPARE(Frequencies(rig.rx.simulator.State(), 'A'),
            (QList<qint32> {143000000, 144000000, 145000000, 0, 144000000, 0, 147000000, 0, 143000000, 0}));
        QCOMPARE(rig.tables->PendingMemories('A').size(), std::size_t(5));
        const QString missing = log.Messages().constLast();
        QVERIFY2(missing.startsWith("TScanBankMemoriesForm.SortMemoryBank Bank A: 1 memories are not on the "
                                    "receiver now (M1460 "
                     + FormatFrequency(146000000, 0) + ")"),
            qPrintable(missing));
        QVERIFY(missing.endsWith("the next sort of bank A puts them back"));

        rig.rx.simulator.SetFaults({});
        log.Clear();
        memories.SortBank('A');

        const ReceiverState sorted = rig.rx.simulator.State();
        QCOMPARE(Frequencies(sorted, 'A'),
            (QList<qint32> {143000000, 144000000, 145000000, 146000000, 147000000, 0, 0, 0, 0, 0}));
        for (int channel = 0; channel < 5; ++channel)
            QCOMPARE(sorted.Memory('A', channel)->text, Held(sorted.Memory('A', channel)->frequency).text);
        QCOMPARE(log.Messages(), QStringList {});
        QVERIFY(rig.tables->PendingMemories('A').empty());
    }

    void sizeChangeKeepsTheSequenceOfThePair()
    {
        EditorRig rig(PairB());
        TScanBankMemories memories(rig.driver(), *rig.tables);
        TEventLogCapture log;
        const auto sequence = [&] { return rig.rx.simulator.State().Pair('B').channels; };
        const auto before = sequence();

        // Twice: the second change finds the rows the first one left beyond the new sizes.
        for (const int size : {60, 30}) {
            int asked = 0;
            memories.SetBankPairSize('b', size, [&] { return ++asked > 0; });
            QCOMPARE(asked, 1);
            QCOMPARE(rig.rx.simulator.State().BankSize('b'), size);
            QCOMPARE(sequence(), before);
        }
        QCOMPARE(log.Messages(), QStringList {});
        QVERIFY(rig.tables->PendingMemories('B').empty());
        QVERIFY(rig.tables->PendingMemories('b').empty());
    }

    // Told the re-sort did not end, the change stops once the size is sent: nothing is written back, the
    // pair is read again, and the memories the receiver's re-sort kept (all of them, somewhere in the pair)
    // are let go.
    void sizeChangeNotToldTheResortEndedWritesNothingBack()
    {
        EditorRig rig(PairB());
        TScanBankMemories memories(rig.driver(), *rig.tables);
        TEventLogCapture log;
        rig.Commands();
        memories.SetBankPairSize('B', 70, [] { return false; });
        QCOMPARE(rig.rx.simulator.State().BankSize('B'), 70);
        for (const QByteArray& sent : rig.Commands())
            QVERIFY2(!sent.startsWith("MX") && !sent.startsWith("MQ"), sent.constData());
        QVERIFY(rig.tables->PendingMemories('B').empty() && rig.tables->PendingMemories('b').empty());
        QCOMPARE(log.Messages(), QStringList {});
    }

    // The receiver takes one write of the rewrite after a size change and refuses the rest: the rewrite
    // stops, the memories it could not put back are kept and named per bank, and sorting each bank once the
    // receiver takes writes again brings every one of them back.
    void sizeChangeThatStopsLosesNoMemory()
    {
        EditorRig rig(PairB());
        TScanBankMemories memories(rig.driver(), *rig.tables);
        memories.RewriteAttemptLimit = 2;
        FaultOptions faults;
        faults.acceptedMemoryWrites = 1;
        rig.rx.simulator.SetFaults(faults);
        TEventLogCapture log;
        memories.SetBankPairSize('b', 60, [] { return true; });
        QCOMPARE(rig.rx.simulator.State().BankSize('b'), 60);
        // 118.1 (B00) and 118.2 (now b09, as the pair's sequence keeps it) were written; the empty rows
        // before them had already deleted the receiver's re-sorted 118.3 to 118.5.
        const QStringList named = log.Messages().filter("are not on the receiver now");
        QVERIFY2(named.size() == 1, qPrintable(log.Messages().join("\n")));
        QVERIFY2(
            named[0].startsWith("TScanBankMemoriesForm.SetScanBankSizeClick Bank b: 3 memories are not on "
                                "the receiver now (M1183 "
                + FormatFrequency(118300000, 0)),
            qPrintable(named[0]));
        QCOMPARE(rig.tables->PendingMemories('b').size(), std::size_t(3));
        QVERIFY(rig.tables->PendingMemories('B').empty());

        rig.rx.simulator.SetFaults({});
        memories.SortBank('b');
        const ReceiverState after = rig.rx.simulator.State();
        QCOMPARE(Frequencies(after, 'B').mid(0, 2), (QList<qint32> {118100000, 0}));
        QCOMPARE(Frequencies(after, 'b').mid(0, 5),
            (QList<qint32> {118200000, 118300000, 118400000, 118500000, 0}));
        QCOMPARE(Frequencies(after, 'b').count(0), 56);
        QVERIFY(rig.tables->PendingMemories('b').empty());
    }

    void pairThatDoesNotAddUpStopsBeforeAnySizeIsSent()
    {
        EditorRig<TShortPairDriver> rig;
        TScanBankMemories memories(rig.driver(), *rig.tables);
        rig.Commands();
        bool asked = false;
        QCOMPARE(ErrorOf([&] { memories.SetBankPairSize('A', 40, [&] { return asked = true; }); }),
            QStringLiteral("Unexpected DataModule1.AOR8200MemoriesQuery_.RecordCount 90"));
        QVERIFY(!asked);
        for (const QByteArray& command : rig.Commands())
            QVERIFY2(!(command.startsWith("MW") && command.size() > 3), command.constData());
        QVERIFY(!rig.driver().UseDatabaseCopy);
    }

    void duplicateLinesNameEveryPairOnOneFrequency()
    {
        ReceiverState state = ReceiverState::Empty();
        *state.Memory('A', 3) = HeldMemory(145500000, "Repeater");
        *state.Memory('b', 10) = HeldMemory(145500000, "Same");
        *state.Memory('c', 3) = HeldMemory(156800000, "Channel 16");
        EditorRig rig(state);
        TScanBankMemories memories(rig.driver(), *rig.tables);
        QCOMPARE(memories.DuplicateLines(), QStringList {FormatFrequency(145500000, 0) + "  A03  b10"});
    }

    void retrievalRefillsTheCopyAndPutsTheGroupIndexBack()
    {
        ReceiverState state = ReceiverState::Empty();
        *state.Memory('A', 3) = HeldMemory(145500000, "Repeater");
        state.scanGroups[4] = SimGroup {"Ac", 20, 30, 10, 5};
        state.scanGroupIndex = 4;
        EditorRig rig(state);
        // The copy holds what the receiver no longer has, also beyond the bank's size.
        for (const int channel : {7, 60})
            rig.tables->UpdateAOR8200MemoriesTable_('J', channel, false, false, 100000000, 5000, false,
                AOR8200RxModeWFM, false, QStringLiteral("Stale"));
        rig.tables->SetScanBankText('A', QStringLiteral("Old"));
        rig.driver().UseDatabaseCopy = true;
        TScanBankMemories memories(rig.driver(), *rig.tables);
        TEventLogCapture log;

        memories.RetrieveAll();

        QCOMPARE(log.Messages(), QStringList {});
        QVERIFY(rig.driver().UseDatabaseCopy);
        QCOMPARE(rig.rx.simulator.State().scanGroupIndex, 4);
        MemoryChannelRecord record;
        rig.driver().ReadMemoryRecord('J', 7, record);
        QVERIFY(record.IsEmpty);
        bool flag = false;
        std::int32_t number = 0;
        AOR8200RxModeType mode = AOR8200RxModeWFM;
        QString stale;
        QVERIFY(!rig.tables->ReadAOR8200MemoriesTable_(
            'J', 60, flag, flag, number, number, flag, mode, flag, stale));
        rig.driver().ReadMemoryRecord('A', 3, record);
        QCOMPARE(record.Frequency, 145500000);
        QString text;
        QVERIFY(rig.tables->GetScanBankText('A', text));
        QCOMPARE(text.trimmed(), QString());
        BankLetterSet linked;
        QVERIFY(rig.tables->GetScanBankLinkGroup(4, linked));
        QCOMPARE(linked, BankLetterSet::FromLetters(QStringLiteral("Ac")));
        // Everything is in the copy now: reading it again sends nothing.
        rig.Commands();
        QCOMPARE(memories.DuplicateLines(), QStringList {});
        QCOMPARE(rig.CommandsStartingWith("MR"), QByteArrayList {});
    }

    // A group's settings are read after its index is sent; group 0 has none, and only its index is sent.
    void groupsLoadTheirSettingsAndGroupZeroOnlyItsIndex_data()
    {
        QTest::addColumn<bool>("scan");
        QTest::newRow("scan") << true;
        QTest::newRow("search") << false;
    }
    void groupsLoadTheirSettingsAndGroupZeroOnlyItsIndex()
    {
        QFETCH(bool, scan);
        ReceiverState state = ReceiverState::Empty();
        (scan ? state.scanGroups : state.searchGroups)[3] = SimGroup {scan ? "ACb" : "AKt", 40, 50, 12, 7};
        EditorRig rig(state);
        TBankGroups groups(rig.driver(), scan ? TBankKind::Scan : TBankKind::Search);
        rig.Commands();

        const TBankGroupSettings three = groups.Load(3);
        QCOMPARE(rig.Commands().constFirst(), QByteArray(scan ? "GM3" : "GS3"));
        QVERIFY(three.HasSettings);
        QCOMPARE(
            (QList<int> {three.Audio, three.Level, three.Delay, three.Pause}), (QList<int> {40, 50, 12, 7}));
        QCOMPARE(
            three.Linked.MembersIn(groups.Letters()), scan ? QStringLiteral("ACb") : QStringLiteral("AKt"));

        const TBankGroupSettings zero = groups.Load(0);
        QCOMPARE(rig.Commands(), QByteArrayList {scan ? "GM0" : "GS0"});
        QVERIFY(!zero.HasSettings);
        QCOMPARE((QList<int> {zero.Audio, zero.Level, zero.Delay, zero.Pause}), (QList<int> {0, 0, 0, 0}));
        QVERIFY(zero.Linked.MembersIn(groups.Letters()).isEmpty());
    }

    // The memories the commands move are kept in the database: without one nothing is sent.
    void toolBankCommandsNeedADatabase()
    {
        ReceiverSimulator simulator;
        for (const QStringList& command :
            {QStringList {"sort-bank", "A"}, QStringList {"set-bank-size", "A", "40"}}) {
            const Run run = RunRx(QStringList {"--port", simulator.DevicePath()} + command);
            QCOMPARE(run.exitCode, 2);
            QVERIFY2(run.err.contains(command.first() + " needs --db FILE"), qPrintable(run.err));
        }
        QCOMPARE(simulator.ReceivedCommands(), QByteArrayList {});
    }

    // varnock-rx sort-bank and the class, each on a receiver of its own in the same state, send the same
    // commands in the same order and leave the same bank behind; so do set-bank-size and the class.
    void toolSendsWhatTheClassSends_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<int>("faults"); // accepted memory writes, -1 for all
        QTest::newRow("sort") << QStringList {"sort-bank", "A"} << -1;
        QTest::newRow("sort running out of attempts") << QStringList {"sort-bank", "A"} << 2;
        QTest::newRow("pair size") << QStringList {"set-bank-size", "b", "60"} << -1;
    }
    void toolSendsWhatTheClassSends()
    {
        QFETCH(QStringList, command);
        QFETCH(int, faults);
        ReceiverState state = BankA({146000000, 0, 145000000, 0, 144000000, 0, 147000000, 0, 143000000, 0});
        for (const auto& [bank, channel, frequency] :
            {std::tuple {'B', 0, 118100000}, {'b', 0, 118300000}, {'b', 31, 118400000}})
            *state.Memory(bank, channel) = Held(frequency);
        SimulatorOptions options;
        options.faults.acceptedMemoryWrites = faults;
        options.faults.splitRate = 0; // the same line on both sides: retries follow only the refusals
        options.resortMs = 0;
        const char bank = command.at(1).at(0).toLatin1();

        EditorRig rig(state, options);
        TScanBankMemories memories(rig.driver(), *rig.tables);
        memories.SortAttemptLimit = 3;
        TEventLogCapture log;
        rig.Commands();
        if (command.first() == "sort-bank")
            memories.SortBank(bank);
        else
            memories.SetBankPairSize(
                bank, command.at(2).toInt(), [&] { return memories.AwaitResort(bank, 5000); });
        const QByteArrayList classCommands = rig.Commands();
        QCOMPARE(log.Messages().filter("are not on").size(), faults < 0 ? 0 : 1);

        options.state = state;
        ReceiverSimulator simulator(options);
        QTemporaryDir folder;
        const QString database = PrepareProgramFolder(folder);
        QVERIFY(!database.isEmpty());
        const Run tool = RunRx(
            QStringList {"--port", simulator.DevicePath(), "--db", database, "--attempts", "3"} + command);
        QCOMPARE(tool.exitCode, 0);
        // The tool switches the squelch reports off around its work, as the editor's bracket does.
        const QByteArrayList received = simulator.ReceivedCommands();
        QCOMPARE(received.mid(0, 2), (QByteArrayList {"LC", "LC0"}));
        QByteArrayList toolCommands;
        for (const QByteArray& each : received) {
            if (!each.startsWith("LC"))
                toolCommands.append(each);
        }
        // The driver says goodbye when the tool closes the port.
        QCOMPARE(toolCommands.takeLast(), QByteArray("EX"));
        QCOMPARE(WithoutRetries(toolCommands), WithoutRetries(classCommands));
        QVERIFY(classCommands.size() > 20);
        for (const char each : {'A', 'B', 'b'})
            QCOMPARE(Frequencies(simulator.State(), each), Frequencies(rig.rx.simulator.State(), each));
        QCOMPARE(tool.err.count("are not on the receiver now"), log.Messages().filter("are not on").size());
    }
};

QTEST_GUILESS_MAIN(ScanBankMemoriesTest)
#include "ScanBankMemoriesTest.moc"
