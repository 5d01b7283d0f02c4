// varnock-rx discovery and memory commands against the simulated receiver: CSV out and in, the database
// copy, and rows that do not parse.

#include "../app/TestDatabase.h"
#include "PtyReceiver.h"
#include "ReceiverProtocol.h"
#include "ReceiverSimulator.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the varnock-rx binary from the folder named by VARNOCK_BINARY_DIR and waits up to 60 s
// for it. If it is still running then, it is killed and reaped, so the test reads a finished
// process instead of hanging.
Run RunRx(const QStringList& arguments)
{
    QProcess process;
    process.start(qEnvironmentVariable("VARNOCK_BINARY_DIR") + "/bin/varnock-rx", arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
    }
    // A crash or the kill gives a non-normal exit status, which is reported as -1. No test can
    // then mistake it for success (0) or for the tool's own failure codes 1 and 2.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromLocal8Bit(process.readAllStandardOutput()),
        QString::fromLocal8Bit(process.readAllStandardError())};
}

// With no argument the simulator starts from ReceiverState::Empty(). Otherwise the given state is
// used, with every other option left at its default.
SimulatorOptions WithState(const ReceiverState& state = ReceiverState::Empty())
{
    SimulatorOptions options;
    options.state = state;
    return options;
}

// The tests count the "MX" and "MQ" prefixes with this to show that a load sent no write.
int CountPrefixed(const QByteArrayList& commands, const QByteArray& prefix)
{
    int count = 0;
    for (const QByteArray& command : commands)
        count += command.startsWith(prefix) ? 1 : 0;
    return count;
}

// The report switch's commands, in order.
QByteArrayList Switches(const QByteArrayList& commands)
{
    // Only the LC commands are kept, in the order received, so a test can compare the exact
    // sequence, e.g. {"LC", "LC0", "LC1"}.
    QByteArrayList switches;
    for (const QByteArray& command : commands)
        if (command.startsWith("LC"))
            switches.append(command);
    return switches;
}

const QString Header = QStringLiteral("Bank,Channel,Empty,Pass,Frequency,Step,Auto,Mode,Attenuator,Text\n");

} // namespace

class RxMemoryToolTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two pseudo-terminals that never answer come before the simulator. Only the simulator's path
    // may be printed, and each silent device must have received the "LC1" probe exactly five
    // times.
    void findPrintsTheDeviceOrFails()
    {
        PtyReceiver silent1;
        PtyReceiver silent2;
        ReceiverSimulator simulator(WithState());
        const Run found = RunRx({"find", silent1.DevicePath(), silent2.DevicePath(), simulator.DevicePath()});
        QCOMPARE(found.exitCode, 0);
        QCOMPARE(found.out, simulator.DevicePath() + "\n");
        QCOMPARE(silent1.Commands().count("LC1"), 5);

        // With only a silent device, the tool exits with 1, prints nothing on standard output and
        // gives the message on standard error.
        const Run missing = RunRx({"find", silent1.DevicePath()});
        QCOMPARE(missing.exitCode, 1);
        QCOMPARE(missing.out, QString());
        QCOMPARE(missing.err, QStringLiteral("AOR8200 not found\n"));
    }

    void writeReadAndDeleteAMemory()
    {
        ReceiverSimulator simulator(WithState());
        const QString port = simulator.DevicePath();
        // The lower-case mode "nfm" reads back as "NFM". The 11-character text "Ch 16, call" comes
        // back padded to 12 characters with one trailing blank, and quoted because it holds a
        // comma.
        QCOMPARE(RunRx({"--port", port, "write-memory", "b", "7", "156800000", "25000", "nfm", "--pass",
                           "--att", "--text", "Ch 16, call"})
                     .exitCode,
            0);
        QCOMPARE(RunRx({"--port", port, "read-memory", "b", "7"}).out,
            Header + "b,7,0,1,156800000,25000,0,NFM,1,\"Ch 16, call \"\n");
        // A deleted channel reads back as Empty 1, Pass 0, zero frequency and step, mode WFM and
        // the text Empty.
        QCOMPARE(RunRx({"--port", port, "delete-memory", "b", "7"}).exitCode, 0);
        QCOMPARE(
            RunRx({"--port", port, "read-memory", "b", "7"}).out, Header + "b,7,1,0,0,0,0,WFM,0,Empty\n");
        // A bad bank letter on the command line gives exit code 2, not the 1 that find and load
        // failures give.
        const Run bad = RunRx({"--port", port, "read-memory", "K", "7"});
        QCOMPARE(bad.exitCode, 2);
        QVERIFY(bad.err.contains("'K' is no scan bank letter"));
    }

    void dumpLoadsBackIntoAnotherReceiver()
    {
        // The dump line count is one header line plus one row per channel of C and a.
        ReceiverSimulator source; // the realistic default state
        const Run dump = RunRx({"--port", source.DevicePath(), "dump-memories", "C", "a"});
        QCOMPARE(dump.exitCode, 0);
        const ReceiverState original = source.State();
        QCOMPARE(dump.out.count('\n'), 1 + original.BankSize('C') + original.BankSize('a'));

        QTemporaryDir folder;
        const QString file = folder.filePath("memories.csv");
        QFile csv(file);
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write(dump.out.toLocal8Bit());
        csv.close();

        // Loaded into the same receiver, everything already matches: nothing is written.
        source.ClearRecords();
        QCOMPARE(RunRx({"--port", source.DevicePath(), "load-memories", file}).exitCode, 0);
        QCOMPARE(CountPrefixed(source.ReceivedCommands(), "MX"), 0);
        QCOMPARE(CountPrefixed(source.ReceivedCommands(), "MQ"), 0);

        // The empty target gets bank C resized to the source's size, so every dumped C channel
        // exists there.
        ReceiverState state = ReceiverState::Empty();
        state.SetBankSize('C', original.BankSize('C'));
        ReceiverSimulator target(WithState(state));
        const Run load = RunRx({"--port", target.DevicePath(), "load-memories", file});
        QCOMPARE(load.err, QString());
        QCOMPARE(load.exitCode, 0);
        // Each channel is compared through its CSV rendering, so the check covers every column the
        // dump writes.
        for (const char bank : {'C', 'a'})
            for (int channel = 0; channel < original.BankSize(bank); ++channel)
                QCOMPARE(MemoryLine(bank, channel, *target.State().Memory(bank, channel)),
                    MemoryLine(bank, channel, *original.Memory(bank, channel)));
    }

    void rowsThatDoNotParseStopTheLoadBeforeAnyWrite_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("error");
        QTest::newRow("frequency") << "A,2,0,0,14x,12500,0,NFM,0,Bad"
                                   << "line 3, column Frequency: '14x'";
        QTest::newRow("bank") << "K,2,0,0,145000000,12500,0,NFM,0,Bad"
                              << "line 3, column Bank: 'K'";
        QTest::newRow("mode") << "A,2,0,0,145000000,12500,0,FM,0,Bad"
                              << "line 3, column Mode: 'FM'";
        QTest::newRow("flag") << "A,2,0,2,145000000,12500,0,NFM,0,Bad"
                              << "line 3, column Pass: '2'";
        QTest::newRow("text too long") << "A,2,0,0,145000000,12500,0,NFM,0,Thirteen char"
                                       << "line 3, column Text";
        QTest::newRow("missing column") << "A,2,0,0,145000000,12500,0,NFM,0"
                                        << "line 3, column Text: missing";
        QTest::newRow("open quote") << "A,2,0,0,145000000,12500,0,NFM,0,\"Bad"
                                    << "line 3, column Text: quote";
        QTest::newRow("long field shown cut") << "A,2,0,0," + QString(500, u'7') + ",12500,0,NFM,0,Bad"
                                              << "line 3, column Frequency: '" + QString(80, u'7') + "...";
        QTest::newRow("channel twice") << "A,1,0,0,145000000,12500,0,NFM,0,Again"
                                       << "line 3, column Channel: A01 is given on line 2 already";
        QTest::newRow("channel beyond the bank") << "A,60,0,0,145000000,12500,0,NFM,0,Beyond"
                                                 << "line 3, column Channel: bank A holds 50 channels";
    }
    // Squelch reporting starts on. The failed load must exit with 1 and give a message under 300
    // characters, which keeps the 500-character field from being echoed whole. The switch commands
    // must be either absent or end on "LC1".
    void rowsThatDoNotParseStopTheLoadBeforeAnyWrite()
    {
        QFETCH(QString, row);
        QFETCH(QString, error);
        ReceiverState state = ReceiverState::Empty();
        state.squelchReporting = true;
        ReceiverSimulator simulator(WithState(state));
        QTemporaryDir folder;
        QFile csv(folder.filePath("bad.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write((Header + "A,1,0,0,145500000,12500,0,NFM,0,Calling\n" + row + "\n").toLocal8Bit());
        csv.close();
        const Run run = RunRx({"--port", simulator.DevicePath(), "load-memories", csv.fileName()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(error), qPrintable(run.err));
        QVERIFY2(run.err.size() < 300, qPrintable(run.err));
        // Everything the tool sent arrives before its closing "EX": no write, the report switch as it was.
        QTRY_VERIFY(simulator.ReceivedCommands().endsWith("EX"));
        QCOMPARE(CountPrefixed(simulator.ReceivedCommands(), "MX"), 0);
        QCOMPARE(CountPrefixed(simulator.ReceivedCommands(), "MQ"), 0);
        const QByteArrayList switches = Switches(simulator.ReceivedCommands());
        QVERIFY(switches.isEmpty() || switches.last() == "LC1");
    }

    // The receiver refuses a row mid-way: the rows written before it are named, and the report switch is
    // put back.
    void failureMidwayNamesTheRowsWritten()
    {
        ReceiverState state = ReceiverState::Empty();
        state.squelchReporting = true;
        ReceiverSimulator simulator(WithState(state));
        QTemporaryDir folder;
        QFile csv(folder.filePath("refused.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write((Header + "A,1,0,0,145500000,12500,0,NFM,0,One\nA,2,0,0,145525000,12500,0,NFM,0,Two\n"
            + "A,3,0,0,50,12500,0,NFM,0,Too low\nA,4,0,0,145550000,12500,0,NFM,0,Four\n")
                      .toLocal8Bit());
        csv.close();
        const Run run = RunRx({"--port", simulator.DevicePath(), "load-memories", csv.fileName()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("written before: lines 2-3 of " + csv.fileName()), qPrintable(run.err));
        QTRY_VERIFY(simulator.ReceivedCommands().endsWith("EX"));
        QVERIFY(!simulator.State().Memory('A', 2)->isEmpty);
        QVERIFY(simulator.State().Memory('A', 4)->isEmpty);
        // The switch is queried ("LC"), turned off before the writes ("LC0") and turned back on
        // ("LC1") after the refusal.
        QCOMPARE(Switches(simulator.ReceivedCommands()), (QByteArrayList {"LC", "LC0", "LC1"}));
    }

    // A dump goes past a bank half of size 0, with the reports off while it reads and back on after.
    void dumpSkipsAnEmptyHalfAndRestoresTheReportSwitch()
    {
        // Bank B is set to size 0, so only bank C's rows follow the header. "LC0" must come before
        // the first read "MRC00", and "MRB00" is never sent.
        ReceiverState state = ReceiverState::Empty();
        state.squelchReporting = true;
        state.SetBankSize('B', 0);
        ReceiverSimulator simulator(WithState(state));
        const Run dump = RunRx({"--port", simulator.DevicePath(), "dump-memories", "B", "C"});
        QCOMPARE(dump.err, QString());
        QCOMPARE(dump.exitCode, 0);
        QCOMPARE(dump.out.count('\n'), 1 + state.BankSize('C'));
        const QByteArrayList commands = simulator.ReceivedCommands();
        QCOMPARE(Switches(commands), (QByteArrayList {"LC", "LC0", "LC1"}));
        QVERIFY(commands.indexOf("LC0") < commands.indexOf("MRC00"));
        QVERIFY(!commands.contains("MRB00"));
    }

    // The first read with --db asks the receiver once ("MRA01"). After the records are cleared,
    // the same read gives the same output with no "MR" command at all. Adding --no-copy sends
    // "MRA01" again, and the count of 1 covers only that run.
    void databaseCopyAnswersWithoutTraffic()
    {
        ReceiverSimulator simulator;
        QTemporaryDir folder;
        const QString database = PrepareProgramFolder(folder);
        QVERIFY(!database.isEmpty());
        const QStringList read {"--port", simulator.DevicePath(), "--db", database, "read-memory", "A", "1"};
        const Run first = RunRx(read);
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(CountPrefixed(simulator.ReceivedCommands(), "MRA01"), 1);
        simulator.ClearRecords();
        QCOMPARE(RunRx(read).out, first.out);
        QCOMPARE(CountPrefixed(simulator.ReceivedCommands(), "MR"), 0);
        QCOMPARE(RunRx(read + QStringList {"--no-copy"}).out, first.out);
        QCOMPARE(CountPrefixed(simulator.ReceivedCommands(), "MRA01"), 1);
    }

    void searchBanksAndPassFrequencies()
    {
        // Bank A starts with two pass frequencies, at index 0 and 1.
        ReceiverState state = ReceiverState::Empty();
        state.SearchBank('A')->passFrequencies = {118000000, 119000000};
        ReceiverSimulator simulator(WithState(state));
        const QString port = simulator.DevicePath();
        // The lower edge 430000049 reads back as 430000000. The text "70 cm" reads back padded to
        // 12 characters.
        QCOMPARE(RunRx({"--port", port, "write-search", "t", "430000049", "440000000", "25000", "NFM",
                           "--att", "3", "--text", "70 cm"})
                     .exitCode,
            0);
        QCOMPARE(RunRx({"--port", port, "read-search", "t"}).out,
            QStringLiteral("Bank,Empty,Lower,Upper,Step,Auto,Mode,Attenuator,Text\n"
                           "t,0,430000000,440000000,25000,0,NFM,3,\"70 cm       \"\n"));
        QCOMPARE(RunRx({"--port", port, "read-pass", "A", "1"}).out, QStringLiteral("119000000\n"));
        // Deleting index 0 removes 118000000, so index 0 then holds 119000000. After "all" is
        // deleted, reading index 0 prints -1.
        QCOMPARE(RunRx({"--port", port, "delete-pass", "A", "0"}).exitCode, 0);
        QCOMPARE(RunRx({"--port", port, "read-pass", "A", "0"}).out, QStringLiteral("119000000\n"));
        QCOMPARE(RunRx({"--port", port, "delete-pass", "A", "all"}).exitCode, 0);
        QCOMPARE(RunRx({"--port", port, "read-pass", "A", "0"}).out, QStringLiteral("-1\n"));
    }
};

QTEST_GUILESS_MAIN(RxMemoryToolTest)
#include "RxMemoryToolTest.moc"
