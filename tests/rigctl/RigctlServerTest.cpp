// The network control server beside the simulated receiver, with Debian's own network client (rigctl -m 2)
// and with raw sockets for what no client would send.

#include "EventLogCapture.h"
#include "RigctlClient.h"
#include "SimulatedReceiver.h"
#include "rigctl/RigctlServerUnit.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>

namespace {

// The driver on the simulator, the server on a free port of this machine, and the squelch reports handed to
// the server as the main window does.
struct Rig {
    // The server keeps the driver pointer, and each squelch callback copies its fields into a
    // report for the server and counts it; the callback ignores its last argument.
    Rig()
        : receiver(QuickOptions())
    {
        server = std::make_unique<TRigctlServer>(receiver.driver.get());
        receiver.driver->SetOnAOR8200Squelch(
            [this](TAOR8200*, bool open, std::uint8_t level, std::int32_t frequency, bool isSearch, char bank,
                std::int32_t) {
                TSquelchReport report;
                report.SquelchOpen = open;
                report.SignalLevel = level;
                report.Frequency = frequency;
                report.IsSearch = isSearch;
                report.Bank = bank;
                server->NoteSquelchReport(report);
                ++reports;
            });
    }
    // The server is destroyed explicitly before the receiver whose driver it holds.
    ~Rig() { server.reset(); }
    bool Start()
    {
        QString error;
        // Port 0 lets the system choose, so Address must ask the server for the port it actually
        // got.
        const bool ok = server->Start(QHostAddress::LocalHost, 0, &error);
        if (!ok)
            qWarning() << error;
        return ok;
    }
    QString Address() const { return QStringLiteral("127.0.0.1:") + QString::number(server->Port()); }

    SimulatedReceiver<TAOR8200> receiver;
    std::unique_ptr<TRigctlServer> server;
    int reports = 0;
};

// Waits until the answer holds the given number of newlines or 5000 ms have passed, and returns
// whatever arrived, which may be short; it only blocks when nothing is already buffered.
QByteArray Exchange(QTcpSocket& socket, const QByteArray& line, int lines = 1)
{
    socket.write(line);
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    while (answer.count('\n') < lines && timer.elapsed() < 5000) {
        if (socket.bytesAvailable() == 0)
            socket.waitForReadyRead(50);
        answer += socket.readAll();
    }
    return answer;
}

bool Connect(QTcpSocket& socket, quint16 port)
{
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(5000);
}

int LinesAbout(const TEventLogCapture& log, const QString& client)
{
    return int(log.Messages().filter(QStringLiteral("client ") + client + QLatin1Char(' ')).size());
}

// The socket's local port is how the server names this client in its log lines.
QString Name(const QTcpSocket& socket)
{
    return QStringLiteral("127.0.0.1:") + QString::number(socket.localPort());
}

} // namespace

class RigctlServerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Skipping in initTestCase skips every test in the class.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("rigctl")).isEmpty())
            QSKIP("rigctl (libhamlib-utils) is not installed: run scripts/setup");
    }

    void tuningReachesTheReceiverAsItsCommand()
    {
        TEventLogCapture log;
        Rig rig;
        QVERIFY(rig.Start());
        // Clears the commands sent while starting up, so the later TakeCommands holds only what
        // this tuning sent.
        rig.receiver.TakeCommands();
        const QStringList answers = Lines(Rigctl(rig.Address(), {"F", "145500000", "f"}));
        QVERIFY2(answers.contains(QStringLiteral("145500000")), qPrintable(answers.join('|')));
        QVERIFY(rig.receiver.TakeCommands().contains("VA0145500000"));
        QCOMPARE(rig.server->State().TunedFrequency, 145500000);
        // Who moved the receiver, in gray, written on this (the main) thread.
        QTRY_COMPARE(log.Messages().filter(QStringLiteral("tuned the receiver to 145.500000 MHz")).size(), 1);
        const int tuned
            = int(log.Messages().indexOf(QRegularExpression(QStringLiteral(".*tuned the receiver.*"))));
        QCOMPARE(log.Lines.at(tuned).colour, clGray);
        QVERIFY(log.Messages().at(tuned).startsWith(QStringLiteral("rigctl client 127.0.0.1:")));
    }

    void frequencyAndSquelchFollowTheReports()
    {
        Rig rig;
        QVERIFY(rig.Start());
        rig.receiver.driver->SetSquelchReporting(1);
        const QStringList query {"f", "get_dcd", "l", "RAWSTR"};

        rig.receiver.simulator.OpenSquelch(SquelchSource::Search('b', 118100000), 200);
        // QTRY waits because the report arrives asynchronously through the driver callback.
        QTRY_COMPARE(rig.reports, 1);
        QCOMPARE(Lines(Rigctl(rig.Address(), query)), (QStringList {"118100000", "1", "200"}));

        rig.receiver.simulator.CloseSquelch(7);
        QTRY_COMPARE(rig.reports, 2);
        // Closed and never tuned: the last frequency heard.
        QCOMPARE(Lines(Rigctl(rig.Address(), query)), (QStringList {"118100000", "0", "7"}));

        rig.receiver.simulator.OpenSquelch(SquelchSource::Search('b', 121500000), 90);
        QTRY_COMPARE(rig.reports, 3);
        QCOMPARE(Lines(Rigctl(rig.Address(), {"f", "get_dcd"})), (QStringList {"121500000", "1"}));
        // Tuned away while open: the receiver is where it was tuned; what it hears there is not known yet.
        Rigctl(rig.Address(), {"F", "145000000"});
        // The squelch is still open at the old frequency, yet f now gives the tuned frequency and
        // get_dcd gives 0.
        QCOMPARE(Lines(Rigctl(rig.Address(), {"f", "get_dcd"})), (QStringList {"145000000", "0"}));
        rig.receiver.simulator.CloseSquelch();
        QTRY_COMPARE(rig.reports, 4);
        // Closed again: the frequency Varnock tuned last.
        QCOMPARE(Lines(Rigctl(rig.Address(), {"f", "get_dcd"})), (QStringList {"145000000", "0"}));
    }

    void unsupportedCommandGetsItsCode()
    {
        TEventLogCapture log;
        Rig rig;
        QVERIFY(rig.Start());
        // Hamlib's client sends "T 1"; a receiver cannot transmit.
        const QByteArray output = Rigctl(rig.Address(), {"set_ptt", "1"});
        QVERIFY2(output.contains("Feature not implemented"), output.constData());
        // rigctl leaves once its command is done; its "left (" log line counts the refused T 1 as
        // one error.
        QTRY_COMPARE(rig.server->ClientCount(), 0);
        QTRY_VERIFY(!log.Messages().filter(QStringLiteral("left (")).isEmpty());
        QVERIFY2(log.Messages().filter(QStringLiteral("left (")).first().contains(QStringLiteral("1 error")),
            qPrintable(log.Messages().join('|')));
    }

    void twoClientsAtOnceBothGetAnswers()
    {
        Rig rig;
        QVERIFY(rig.Start());
        QTcpSocket first;
        QTcpSocket second;
        QVERIFY(Connect(first, rig.server->Port()));
        QVERIFY(Connect(second, rig.server->Port()));
        QTRY_COMPARE(rig.server->ClientCount(), 2);

        // Two rigctl at the same time beside the two idle connections, each tuning and asking in turn.
        QObject owner;
        QStringList a;
        QStringList b;
        // The tuner's last F sets 145000000 + 9 × 12500 = 145112500, which is the frequency
        // checked below.
        for (int i = 0; i < 10; ++i) {
            a << "F" << QString::number(145000000 + i * 12500) << "f";
            b << "get_dcd";
        }
        QProcess* tuner = StartRigctl(&owner, rig.Address(), a);
        QProcess* watcher = StartRigctl(&owner, rig.Address(), b);
        QTRY_VERIFY_WITH_TIMEOUT(
            tuner->state() == QProcess::NotRunning && watcher->state() == QProcess::NotRunning, 30000);
        const QStringList tuned = Lines(tuner->readAllStandardOutput());
        QCOMPARE(tuned.size(), 10);
        QCOMPARE(tuned.last(), QStringLiteral("145112500"));
        QCOMPARE(Lines(watcher->readAllStandardOutput()), QStringList(10, QStringLiteral("0")));
        // The idle first connection sees the frequency the other client set, because every client
        // reads the same receiver state.
        QCOMPARE(Exchange(first, "f\n"), QByteArray("145112500\n"));
        QCOMPARE(Exchange(second, "+\\get_dcd\n", 3), QByteArray("get_dcd:\nDCD: 0\nRPRT 0\n"));
    }

    void badClientsAreAnsweredOrDroppedAndTheReportsGoOn()
    {
        TEventLogCapture log;
        Rig rig;
        // A short first-line timeout makes the silent client below get dropped quickly.
        rig.server->Limits.FirstLineTimeoutMs = 300;
        QVERIFY(rig.Start());
        rig.receiver.driver->SetSquelchReporting(1);
        // Five openings and five closings, giving the 10 reports checked at the end.
        for (int i = 0; i < 5; ++i) {
            rig.receiver.simulator.OpenSquelch(SquelchSource::Search('b', 145500000 + i * 25000), 100);
            rig.receiver.simulator.CloseSquelch();
        }

        QTcpSocket longLine;
        QVERIFY(Connect(longLine, rig.server->Port()));
        const QString longName = Name(longLine);
        // 2000 bytes with no newline go past the 1024-byte line limit: answered with -1, then
        // disconnected.
        QCOMPARE(Exchange(longLine, QByteArray(2000, 'f')), QByteArray("RPRT -1\n"));
        QTRY_COMPARE(longLine.state(), QAbstractSocket::UnconnectedState);

        QTcpSocket binary;
        QVERIFY(Connect(binary, rig.server->Port()));
        // The NUL and high bytes are refused, but this connection stays open.
        QCOMPARE(Exchange(binary, QByteArray("\x8b\x00\xff\n", 4)), QByteArray("RPRT -1\n"));
        QCOMPARE(Exchange(binary, "\\get_dcd\n"), QByteArray("0\n")); // still served

        QTcpSocket silent;
        QVERIFY(Connect(silent, rig.server->Port()));
        const QString silentName = Name(silent);
        QTRY_COMPARE(silent.state(), QAbstractSocket::UnconnectedState);

        // A flood: answered in order as fast as the client reads.
        QTcpSocket flood;
        QVERIFY(Connect(flood, rig.server->Port()));
        QByteArray many;
        for (int i = 0; i < 5000; ++i)
            many += "\\get_dcd\n";
        // All 5000 answers arrive even though the client sent everything before reading anything.
        QCOMPARE(Exchange(flood, many, 5000).count('\n'), 5000);

        // Gone in the middle of a tuning: the receiver is tuned, nothing else happens.
        QTcpSocket midCommand;
        QVERIFY(Connect(midCommand, rig.server->Port()));
        const QString midName = Name(midCommand);
        midCommand.write("F 146000000\nf\n");
        midCommand.waitForBytesWritten(1000);
        // Aborting right after the write still lets the pending F reach the receiver.
        midCommand.abort();
        QTRY_VERIFY(rig.receiver.simulator.ReceivedCommands().contains("VA0146000000"));

        QTRY_COMPARE(rig.server->ClientCount(), 2); // binary and flood
        binary.disconnectFromHost();
        flood.disconnectFromHost();
        QTRY_COMPARE(rig.server->ClientCount(), 0);

        // Every report reached the handler while all this went on.
        QVERIFY(rig.receiver.simulator.WaitUntilIdle());
        QTRY_COMPARE(rig.reports, 10);

        // One line per client (the tuning line aside), and none of them beeps red.
        for (const QString& name : {longName, silentName, midName})
            QTRY_COMPARE(
                LinesAbout(log, name) - int(log.Messages().filter(name + QStringLiteral(" tuned")).size()),
                1);
        QVERIFY(log.Messages().filter(longName).first().contains(
            QStringLiteral("dropped: line longer than 1024")));
        QVERIFY(log.Messages().filter(silentName).first().contains(QStringLiteral("said nothing")));
        for (const EventLogLine& line : log.Lines)
            QCOMPARE(line.colour, clGray);
    }

    void stopsWithClientsConnectedAndStartsAgain()
    {
        Rig rig;
        QVERIFY(rig.Start());
        QTcpSocket client;
        QVERIFY(Connect(client, rig.server->Port()));
        QTRY_COMPARE(rig.server->ClientCount(), 1);
        // Stopping disconnects the connected client, and starting again picks a new free port.
        rig.server->Stop();
        QVERIFY(!rig.server->IsListening());
        QTRY_COMPARE(client.state(), QAbstractSocket::UnconnectedState);
        QVERIFY(rig.Start());
        QTcpSocket again;
        QVERIFY(Connect(again, rig.server->Port()));
        QCOMPARE(Exchange(again, "\\chk_vfo\n"), QByteArray("0\n"));
    }

    void aTakenPortIsReported()
    {
        Rig first;
        QVERIFY(first.Start());
        Rig second;
        QString error;
        // Asking for a port the first server holds fails, fills in the error, and leaves the
        // server not listening.
        QVERIFY(!second.server->Start(QHostAddress::LocalHost, first.server->Port(), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!second.server->IsListening());
    }
};

QTEST_GUILESS_MAIN(RigctlServerTest)
#include "RigctlServerTest.moc"
