// Squelch periods through the whole program: the simulated receiver opens the squelch on a memory channel
// while a 1 kHz tone plays into the private sound server, then closes it. The real program, offscreen, must
// leave one recording named by the rule that holds the whole tone with the pre-roll before it and the
// post-roll after it, and a frequency log row with count 1 and the open time. Killing the sound server and
// starting it again mid-run must not end the recordings. (The event log's lines and colours are checked on
// the controller itself in AudioPulseTest: the program keeps its log file only when the user closes the log
// window.)

#include "ProgramFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

namespace {

constexpr double ToneHz = 1000;
constexpr double RollMs = 250; // the default pre-roll and post-roll

QString Describe(const TToneExtent& tone)
{
    return QStringLiteral("tone %1 to %2 ms of %3 ms").arg(tone.StartMs).arg(tone.EndMs).arg(tone.FileMs);
}

// One opening on A05 with the tone played into the sink from the opening until the closing.
void OpenWithTone(ReceiverSimulator& simulator, const TPulseServer& pulse, const QString& tone)
{
    simulator.OpenSquelch(SquelchSource::MemoryChannel('A', 5), 150);
    const auto player = pulse.Play(tone);
    QVERIFY(player->waitForFinished(15000));
    simulator.CloseSquelch(12);
    QVERIFY(simulator.WaitUntilIdle());
}

} // namespace

class SquelchRecordingE2ETest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wholeToneRecordedCountedTimedAndLogged()
    {
        TProgramFolder folder;
        QVERIFY(folder.IsValid());
        TPulseServer pulse(folder.Path(QStringLiteral("pulse")));
        QVERIFY2(pulse.IsRunning(), qPrintable(pulse.Problem()));
        SimulatorOptions options;
        options.resortMs = 0;
        ReceiverSimulator simulator(options);
        const qint32 stored = simulator.State().Memory('A', 5)->frequency;
        QVERIFY(stored > 0);
        folder.SetOption(QStringLiteral("SerialPortDevices"), simulator.DevicePath());
        folder.SetOption(QStringLiteral("SquelchRecordOn"), QStringLiteral("T"));
        const QString tone = folder.Path(QStringLiteral("tone.wav"));
        QVERIFY(MakeToneFile(tone, 3.0, ToneHz));

        TProgram program(folder, pulse);
        program.Start();
        QVERIFY2(WaitForStartUp(simulator, pulse), qPrintable(program.Output()));
        QTest::qWait(2000); // the first capture after the server started may come late

        QElapsedTimer period;
        period.start();
        OpenWithTone(simulator, pulse, tone);
        const double openSeconds = period.elapsed() / 1000.0;
        QVERIFY(WaitUntil(
            [&] { return folder.Recordings().size() == 1 && program.OpenFiles(".Wav").isEmpty(); }, 10000));
        QCOMPARE(program.Terminate(), 0);

        // One recording, named by the rule (the frequency keeps its leading blank).
        const QStringList recordings = folder.Recordings();
        QCOMPARE(recordings.size(), 1);
        const QString name = QFileInfo(recordings.first()).fileName();
        const QString frequencyText = QString::asprintf("%11.6f MHz", stored / 1e6);
        QVERIFY2(QRegularExpression(
                     "^" + QRegularExpression::escape(frequencyText) + R"(_\d{8}_\d{6}\.\d{3}\.Wav$)")
                     .match(name)
                     .hasMatch(),
            qPrintable(name));
        QVERIFY(IsClosedWave(recordings.first()));
        // The whole tone, with audio from before the opening in front of it and after the closing behind it.
        const TToneExtent extent = ToneExtentOf(recordings.first(), ToneHz);
        QVERIFY2(
            extent.StartMs >= RollMs - 150 && extent.StartMs <= RollMs + 250, qPrintable(Describe(extent)));
        QVERIFY2(extent.EndMs - extent.StartMs >= 2950, qPrintable(Describe(extent)));
        QVERIFY2(extent.FileMs - extent.EndMs >= 100, qPrintable(Describe(extent)));

        // The frequency log: counted once, open for about as long as the simulator held the squelch open.
        const auto rows = folder.Rows(QStringLiteral(
            "SELECT SquelchCount, SquelchDuration FROM FrequencyLogTable_ WHERE Frequency = %1")
                                          .arg(stored));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().at(0).toInt(), 1);
        const double loggedSeconds = rows.first().at(1).toDouble() * 86400;
        QVERIFY2(std::abs(loggedSeconds - openSeconds) < 0.3,
            qPrintable(QStringLiteral("logged %1 s, open %2 s").arg(loggedSeconds).arg(openSeconds)));
        qInfo("open %.3f s, logged %.3f s; %s", openSeconds, loggedSeconds, qPrintable(Describe(extent)));
    }

    void recordingSurvivesARestartOfTheSoundServer()
    {
        TProgramFolder folder;
        QVERIFY(folder.IsValid());
        TPulseServer pulse(folder.Path(QStringLiteral("pulse")));
        QVERIFY2(pulse.IsRunning(), qPrintable(pulse.Problem()));
        ReceiverSimulator simulator(QuickReceiver());
        const qint32 stored = simulator.State().Memory('A', 5)->frequency;
        folder.SetOption(QStringLiteral("SerialPortDevices"), simulator.DevicePath());
        folder.SetOption(QStringLiteral("SquelchRecordOn"), QStringLiteral("T"));
        const QString tone = folder.Path(QStringLiteral("tone.wav"));
        QVERIFY(MakeToneFile(tone, 1.0, ToneHz));

        TProgram program(folder, pulse);
        program.Start();
        QVERIFY2(WaitForStartUp(simulator, pulse), qPrintable(program.Output()));
        QTest::qWait(2000);

        // Server gone: the openings are counted but leave no file, not even an empty one.
        pulse.Kill();
        QTest::qWait(1000);
        simulator.OpenSquelch(SquelchSource::MemoryChannel('A', 5), 150);
        QTest::qWait(1000);
        simulator.CloseSquelch(12);
        QVERIFY(simulator.WaitUntilIdle());
        QTest::qWait(7000);
        QVERIFY2(folder.Recordings().isEmpty(), qPrintable(folder.Recordings().join(u'\n')));

        // Back 8 s after the kill: a later opening's recording carries the tone again.
        QVERIFY(pulse.Restart());
        QElapsedTimer sinceRestart;
        sinceRestart.start();
        TToneExtent extent;
        int openings = 0;
        while (extent.StartMs < 0 && sinceRestart.elapsed() < 20000) {
            OpenWithTone(simulator, pulse, tone);
            ++openings;
            QVERIFY(WaitUntil([&] { return program.OpenFiles(".Wav").isEmpty(); }, 5000));
            const QStringList recordings = folder.Recordings();
            if (!recordings.isEmpty()) {
                QVERIFY(IsClosedWave(recordings.last()));
                extent = ToneExtentOf(recordings.last(), ToneHz);
            }
        }
        QVERIFY2(extent.StartMs >= 0, "no recording after the restart carries the tone");
        QVERIFY2(extent.EndMs - extent.StartMs >= 950, qPrintable(Describe(extent)));
        qInfo("tone recorded %.1f s after the restart, at opening %d; %s", sinceRestart.elapsed() / 1000.0,
            openings, qPrintable(Describe(extent)));
        QCOMPARE(program.Terminate(), 0);
        QCOMPARE(folder
                     .Rows(QStringLiteral("SELECT SquelchCount FROM FrequencyLogTable_ WHERE Frequency = %1")
                               .arg(stored))
                     .first()
                     .first()
                     .toInt(),
            1 + openings);
    }
};

QTEST_GUILESS_MAIN(SquelchRecordingE2ETest)
#include "SquelchRecordingE2ETest.moc"
