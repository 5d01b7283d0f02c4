// The real program against the simulated receiver and a private sound server (null sink):
//   tones:   COUNT openings (default 50) of 1 to 5 s on A05, a 1 kHz tone played into the sink for exactly
//            the open period; for each recording, where the tone starts and ends against where it should
//            (the file's start plus the pre-roll, its end minus the post-roll), median and worst in ms, and
//            whether a tone was ever cut at either end. The file's start follows from the moment the program
//            handled the opening report; how long after the report was written to the line that was, and the
//            tone's start measured from the line's moment instead, are printed too.
//   restart: the sound server killed, started again 8 s later, then openings of 0.5 s back to back while a
//            tone plays; the time from the restart to the first recording that carries the tone (COUNT
//            rounds, default 3).
// Usage: RecordingToneBench [tones [COUNT] | restart [COUNT] | all]; VARNOCK_BINARY_DIR picks another build's
// program.

#include "ProgramFixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr double ToneHz = 1000;
constexpr double RollMs = 250; // the default pre-roll and post-roll

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Worst(const std::vector<double>& values)
{
    double worst = 0;
    for (double value : values)
        worst = std::abs(value) > std::abs(worst) ? value : worst;
    return worst;
}

// The moment in a recording's name ("..._yyyymmdd_hhmmss.zzz.Wav"), in milliseconds since the epoch.
qint64 NamedMoment(const QString& file)
{
    const QString name = QFileInfo(file).fileName();
    const QString moment = name.mid(name.indexOf(u'_') + 1, 19);
    return QDateTime::fromString(moment, QStringLiteral("yyyyMMdd_hhmmss.zzz")).toMSecsSinceEpoch();
}

struct TRun {
    TRun()
        : Pulse(Folder.Path(QStringLiteral("pulse")))
        , Simulator(QuickReceiver())
        , Program(Folder, Pulse)
    {
        Folder.SetOption(QStringLiteral("SerialPortDevices"), Simulator.DevicePath());
        Folder.SetOption(QStringLiteral("SquelchRecordOn"), QStringLiteral("T"));
        Program.Start();
        if (!WaitForStartUp(Simulator, Pulse))
            throw std::runtime_error("the program did not start: " + Program.Output().toStdString());
        QTest::qWait(2000);
    }
    ~TRun() { Program.Terminate(); }
    bool RecordingClosed()
    {
        return WaitUntil([&] { return Program.OpenFiles(".Wav").isEmpty(); }, 5000);
    }

    TProgramFolder Folder;
    TPulseServer Pulse;
    ReceiverSimulator Simulator;
    TProgram Program;
};

int Tones(int count)
{
    TRun run;
    std::mt19937 random(13);
    std::uniform_int_distribution<int> tenths(10, 50);
    std::vector<double> played;
    std::vector<qint64> sent; // when each opening report was written to the line
    for (int i = 0; i < count; ++i) {
        const double seconds = tenths(random) / 10.0;
        const QString tone = run.Folder.Path(QStringLiteral("tone%1.wav").arg(i));
        if (!MakeToneFile(tone, seconds, ToneHz))
            throw std::runtime_error("sox failed");
        sent.push_back(QDateTime::currentMSecsSinceEpoch());
        run.Simulator.OpenSquelch(SquelchSource::MemoryChannel('A', 5), 150);
        const auto player = run.Pulse.Play(tone);
        player->waitForFinished(15000);
        run.Simulator.CloseSquelch(12);
        run.Simulator.WaitUntilIdle();
        played.push_back(seconds * 1000);
        if (!run.RecordingClosed())
            throw std::runtime_error("a recording was not closed");
        QTest::qWait(300);
    }
    const QStringList recordings = run.Folder.Recordings();
    std::vector<double> startErrors, endErrors, lengthErrors, handled, clockErrors;
    int cut = 0;
    for (qsizetype i = 0; i < recordings.size() && i < qsizetype(played.size()); ++i) {
        const TToneExtent tone = ToneExtentOf(recordings.at(i), ToneHz);
        if (tone.StartMs < 0) {
            ++cut;
            continue;
        }
        startErrors.push_back(tone.StartMs - RollMs);
        // The file is named by the moment the opening was handled; the line had it that much earlier.
        const double delay = double(NamedMoment(recordings.at(i)) - sent[size_t(i)]);
        handled.push_back(delay);
        clockErrors.push_back(tone.StartMs - RollMs + delay);
        endErrors.push_back(tone.EndMs - (tone.FileMs - RollMs));
        lengthErrors.push_back(tone.EndMs - tone.StartMs - played[size_t(i)]);
        // Cut: the tone touches an end of the file, or less of it is there than was played.
        if (tone.StartMs <= 0 || tone.EndMs >= tone.FileMs - 10
            || tone.EndMs - tone.StartMs < played[size_t(i)] - 30)
            ++cut;
    }
    std::printf("tones: %d openings of 1 to 5 s, %lld recordings\n", count, qlonglong(recordings.size()));
    std::printf("  tone start - (file start + pre-roll): median %.0f ms, worst %.0f ms\n",
        Median(startErrors), Worst(startErrors));
    std::printf("  tone end - (file end - post-roll):    median %.0f ms, worst %.0f ms\n", Median(endErrors),
        Worst(endErrors));
    std::printf("  tone length in the file - played:     median %.0f ms, worst %.0f ms\n",
        Median(lengthErrors), Worst(lengthErrors));
    std::printf("  opening handled after it was sent:    median %.0f ms, worst %.0f ms\n", Median(handled),
        Worst(handled));
    std::printf("  tone start against the line's moment: median %.0f ms, worst %.0f ms\n",
        Median(clockErrors), Worst(clockErrors));
    std::printf("  tones cut at either end: %d\n", cut);
    return recordings.size() == count && cut == 0 ? 0 : 1;
}

int Restart(int rounds)
{
    TRun run;
    const QString tone = run.Folder.Path(QStringLiteral("long-tone.wav"));
    if (!MakeToneFile(tone, 30, ToneHz))
        throw std::runtime_error("sox failed");
    std::vector<double> delays;
    for (int round = 0; round < rounds; ++round) {
        run.Pulse.Kill();
        QTest::qWait(8000);
        if (!run.Pulse.Restart())
            throw std::runtime_error("the sound server did not come back");
        QElapsedTimer sinceRestart;
        sinceRestart.start();
        const auto player = run.Pulse.Play(tone);
        double found = -1;
        while (found < 0 && sinceRestart.elapsed() < 30000) {
            const double openedAt = sinceRestart.elapsed() / 1000.0;
            const qsizetype before = run.Folder.Recordings().size();
            run.Simulator.OpenSquelch(SquelchSource::MemoryChannel('A', 5), 150);
            QTest::qWait(500);
            run.Simulator.CloseSquelch(12);
            run.Simulator.WaitUntilIdle();
            run.RecordingClosed();
            const QStringList recordings = run.Folder.Recordings();
            if (recordings.size() > before && ToneExtentOf(recordings.last(), ToneHz).StartMs >= 0)
                found = openedAt;
            QTest::qWait(300);
        }
        player->kill();
        player->waitForFinished();
        delays.push_back(found);
        std::printf(
            "restart %d: first recording with sound opened %.1f s after the restart\n", round + 1, found);
    }
    std::printf("restart: median %.1f s, worst %.1f s over %d rounds\n", Median(delays),
        *std::max_element(delays.begin(), delays.end()), rounds);
    return std::all_of(delays.begin(), delays.end(), [](double delay) { return delay >= 0; }) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    qputenv("VARNOCK_SOURCE_DIR", VARNOCK_SOURCE_DIR);
    // Another build's program may be measured (an earlier version, for comparison).
    if (qEnvironmentVariableIsEmpty("VARNOCK_BINARY_DIR"))
        qputenv("VARNOCK_BINARY_DIR", VARNOCK_BINARY_DIR);
    const QStringList arguments = application.arguments();
    const QString mode = arguments.value(1, QStringLiteral("all"));
    const int number = arguments.value(2).toInt();
    try {
        int result = 0;
        if (mode == QLatin1String("tones") || mode == QLatin1String("all"))
            result |= Tones(number > 0 ? number : 50);
        if (mode == QLatin1String("restart") || mode == QLatin1String("all"))
            result |= Restart(number > 0 ? number : 3);
        return result;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
