// The real program, offscreen, beside the simulated receiver, with its network control server switched on by
// its option: rigctl -m 2 follows a squelch opening and closing and tunes the receiver through it.

#include "ProgramFixture.h"
#include "RigctlClient.h"

#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

// Runs the whole program next to the simulated receiver and drives it with rigctl -m 2 through the
// port the RigctldPort option names.
class RigctlProgramE2ETest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rigctlFollowsTheSquelchAndTunesTheReceiver()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("rigctl")).isEmpty())
            QSKIP("rigctl (libhamlib-utils) is not installed: run scripts/setup");
        TProgramFolder folder;
        QVERIFY(folder.IsValid());
        TPulseServer pulse(folder.Path(QStringLiteral("pulse")));
        QVERIFY2(pulse.IsRunning(), qPrintable(pulse.Problem()));
        ReceiverSimulator simulator(QuickReceiver());
        // The probe listens on port 0 so the system hands out a free local port, and it releases
        // that port when its scope ends so the program can bind it.
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        // Both options go into the folder before the program is constructed and started.
        folder.SetOption(QStringLiteral("SerialPortDevices"), simulator.DevicePath());
        folder.SetOption(QStringLiteral("RigctldPort"), QString::number(port));
        const QString address = QStringLiteral("127.0.0.1:") + QString::number(port);

        TProgram program(folder, pulse);
        program.Start();
        QVERIFY2(WaitForStartUp(simulator, pulse), qPrintable(program.Output()));

        simulator.OpenSquelch(SquelchSource::Search('b', 118100000), 200);
        QVERIFY(simulator.WaitUntilIdle());
        // The squelch report reaches the program after the simulator goes idle, so get_dcd is
        // polled for up to 5000 ms until it reads 1.
        QVERIFY(WaitUntil([&] { return Lines(Rigctl(address, {"get_dcd"})) == QStringList {"1"}; }, 5000));
        // The frequency and the raw level are the ones the simulator's opening carried.
        QCOMPARE(Lines(Rigctl(address, {"f", "l", "RAWSTR"})), (QStringList {"118100000", "200"}));

        simulator.CloseSquelch(9);
        QVERIFY(simulator.WaitUntilIdle());
        QVERIFY(WaitUntil([&] { return Lines(Rigctl(address, {"get_dcd"})) == QStringList {"0"}; }, 5000));

        // Clearing the simulator's records means the VA command checked below can only have come
        // from this tuning.
        simulator.ClearRecords();
        QCOMPARE(
            Lines(Rigctl(address, {"F", "145500000", "f", "get_dcd"})), (QStringList {"145500000", "0"}));
        QVERIFY(simulator.ReceivedCommands().contains("VA0145500000"));

        QCOMPARE(program.Terminate(), 0);
    }
};

QTEST_GUILESS_MAIN(RigctlProgramE2ETest)
#include "RigctlProgramE2ETest.moc"
