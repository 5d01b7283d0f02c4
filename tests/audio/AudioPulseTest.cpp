// Capture, recording, live output and speech against a real PulseAudio server (scripts/pulse-start): a 1 kHz
// tone played into the null sink must show up in the recording.

#include "EventLogCapture.h"
#include "PrivatePulse.h"
#include "audio/AudioControllerUnit.h"
#include "audio/SimpleSpeechUnit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace {

TPrivatePulse Pulse;

// Fraction of a block's energy at the frequency, for the left channel of 16-bit stereo samples.
double ToneShare(const QByteArray& samples, qsizetype firstFrame, int frames, double frequency, double rate)
{
    return ToneShareOf(samples.constData() + firstFrame * 4, frames, 4, frequency, rate).Share;
}

// A 1 kHz stereo tone file of the given length.
bool MakeTone(const QString& file, const char* seconds)
{
    return QProcess::execute("sox",
               {"-n", "-r", "22050", "-c", "2", "-b", "16", file, "synth", seconds, "sine", "1000", "vol",
                   "0.5"})
        == 0;
}

void WaitFor(QProcess& process, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (process.state() != QProcess::NotRunning && timer.elapsed() < milliseconds) {
        QTest::qWait(50);
    }
}

} // namespace

class AudioPulseTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void capturedToneIsRecorded();
    void liveOutputPlaysAndCloses();
    void synchronousSpeechWaitsForTheSentence();
    // Last: it kills the sound server the other cases use.
    void serverKilledAndRestartedIsLoggedAndSurvived();

private:
    QTemporaryDir Folder;
};

void AudioPulseTest::initTestCase()
{
    if (!Pulse.Problem.isEmpty()) {
        QSKIP(qPrintable(Pulse.Problem));
    }
    for (const char* tool : {"sox", "paplay"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            QSKIP(qPrintable(QString(tool) + " is not installed"));
        }
    }
}

void AudioPulseTest::capturedToneIsRecorded()
{
    const QString tone = Folder.filePath("tone.wav");
    QVERIFY(MakeTone(tone, "2"));
    TEventLogCapture log;
    TAudioController controller;
    controller.UseRunningFormats();
    int traces = 0; // full buffers; the ones handed back at the close are shorter
    connect(&controller, &TAudioController::TraceChanged, this,
        [&](const QList<QPointF>& points) { traces += points.size() == 551 ? 1 : 0; });
    QVERIFY2(controller.SetAudioInput(true), qPrintable(log.Messages().join('\n')));
    const QString recording = Folder.filePath("capture.Wav");
    QVERIFY(controller.StartRecording(recording));

    QProcess player;
    player.start("paplay", {"-d", "varnull", tone});
    WaitFor(player, 10000);
    QTest::qWait(1500); // the first capture after the server starts may come late
    controller.StopRecording();
    QVERIFY(controller.SetAudioInput(false));
    QCOMPARE(controller.InputBufferCount(), 0);

    QFile file(recording);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray samples = file.readAll().mid(44);
    QVERIFY2(samples.size() >= 4 * 22048, qPrintable(QString::number(samples.size())));
    QCOMPARE(samples.size() % 4, 0); // whole frames only
    QVERIFY(traces >= 4);
    const int block = 2205; // a tenth of a second
    int toneBlocks = 0;
    for (qsizetype frame = 0; frame + block <= samples.size() / 4; frame += block) {
        if (ToneShare(samples, frame, block, 1000, 22050) > 0.9) {
            ++toneBlocks;
        }
    }
    qInfo("%lld sample bytes captured, %d tenths of a second carry the tone", qlonglong(samples.size()),
        toneBlocks);
    QVERIFY2(toneBlocks >= 10, qPrintable(QString("%1 blocks carry the tone").arg(toneBlocks)));
    for (const EventLogLine& line : log.Lines) {
        QVERIFY2(line.colour != clRed, qPrintable(line.text));
    }
}

void AudioPulseTest::liveOutputPlaysAndCloses()
{
    const QString tone = Folder.filePath("live-tone.wav");
    QVERIFY(MakeTone(tone, "1.5"));
    TEventLogCapture log;
    TAudioController controller;
    controller.UseRunningFormats();
    QVERIFY(controller.SetAudioInput(true));
    QTest::qWait(1500); // the first capture after the stream starts may come late
    QVERIFY(controller.SetAudioOutput(true));
    // What the sink plays is the tone and, through the live output, its captured copy later: the sink's
    // monitor must sound for longer than the tone alone.
    TSinkRecorder sink;
    QProcess player;
    player.start("paplay", {"-d", "varnull", tone});
    WaitFor(player, 10000);
    QTest::qWait(1500);
    const int tenths = TSinkRecorder::ToneTenths(sink.Finish(), 1000);
    QVERIFY(controller.SetAudioInput(false)); // takes the output down first
    QVERIFY(!controller.OutputAudioOn());
    QCOMPARE(controller.OutputBufferCount(), 0);
    QCOMPARE(controller.InputBufferCount(), 0);
    QVERIFY2(log.Lines.empty(), qPrintable(log.Messages().join('\n')));
    qInfo("%d tenths of a second sounded for a 1.5 s tone", tenths);
    QVERIFY2(tenths >= 18, qPrintable(QString("%1 tenths sounded").arg(tenths)));
}

void AudioPulseTest::serverKilledAndRestartedIsLoggedAndSurvived()
{
    const QString tone = Folder.filePath("restart-tone.wav");
    QVERIFY(MakeTone(tone, "1"));
    TEventLogCapture log;
    TAudioController controller;
    controller.UseRunningFormats();
    QVERIFY(controller.SetAudioInput(true));
    QVERIFY(controller.SetAudioOutput(true));
    const QString cut = Folder.filePath("cut.Wav");
    QTest::qWait(1500); // the first capture after the stream starts may come late
    QVERIFY(controller.StartRecording(cut));
    QVERIFY(QTest::qWaitFor([&] { return controller.RecordedDataBytes() > 0; }, 5000));

    Pulse.Kill();
    QVERIFY(QTest::qWaitFor([&] { return !controller.InputAudioOn() && !controller.OutputAudioOn(); }, 3000));
    // The recording open at the loss is closed with its sizes.
    QVERIFY(controller.CurrentRecordingFileName().isEmpty());
    {
        QFile file(cut);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.size() > 44);
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 40), quint32(bytes.size() - 44));
    }
    // Wanted still; two openings while down: no file, one line.
    QVERIFY(controller.InputAudioWanted());
    QVERIFY(controller.OutputAudioWanted());
    QVERIFY(!controller.StartRecording(Folder.filePath("down1.Wav")));
    QVERIFY(!controller.StartRecording(Folder.filePath("down2.Wav")));
    QVERIFY(!QFile::exists(Folder.filePath("down1.Wav")));
    QTest::qWait(7000); // retries meanwhile say nothing
    QVERIFY(Pulse.Restart());
    QVERIFY(QTest::qWaitFor([&] { return controller.InputAudioOn() && controller.OutputAudioOn(); }, 5000));
    QTest::qWait(1000);

    const QString later = Folder.filePath("later.Wav");
    QVERIFY(controller.StartRecording(later, TAudioController::NowUs()));
    QProcess player;
    player.start("paplay", {"-d", "varnull", tone});
    WaitFor(player, 10000);
    controller.StopRecordingAt(TAudioController::NowUs() + 250'000);
    QVERIFY(QTest::qWaitFor([&] { return controller.CurrentRecordingFileName().isEmpty(); }, 5000));
    QVERIFY(controller.SetAudioInput(false));

    for (const EventLogLine& line : log.Lines)
        qInfo("%s %s",
            line.colour == clRed        ? "red "
                : line.colour == clGray ? "gray"
                                        : "    ",
            qPrintable(line.text));
    const auto count = [&](const QString& start, TColor colour) {
        return std::count_if(log.Lines.begin(), log.Lines.end(),
            [&](const EventLogLine& line) { return line.text.startsWith(start) && line.colour == colour; });
    };
    QCOMPARE(count("Capture from ", clRed), 1);
    QCOMPARE(count("Live audio to ", clRed), 1);
    QCOMPARE(count("No recording while capture from ", clRed), 1);
    QCOMPARE(count("Capture from ", clGray), 1);
    QCOMPARE(count("Live audio to ", clGray), 1);
    QCOMPARE(std::count_if(log.Lines.begin(), log.Lines.end(),
                 [](const EventLogLine& line) { return line.colour == clRed; }),
        3);

    QFile file(later);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray samples = file.readAll().mid(44);
    int toneBlocks = 0;
    for (qsizetype frame = 0; frame + 2205 <= samples.size() / 4; frame += 2205)
        toneBlocks += ToneShare(samples, frame, 2205, 1000, 22050) > 0.9 ? 1 : 0;
    QVERIFY2(toneBlocks >= 8, qPrintable(QString("%1 tenths carry the tone").arg(toneBlocks)));
}

void AudioPulseTest::synchronousSpeechWaitsForTheSentence()
{
    TSimpleSpeech speech;
    if (!speech.HasVoice()) {
        QSKIP("eSpeak NG has no voice data here");
    }
    const double seconds = speech.Synthesize("Frequency held").size() / 2.0 / speech.SampleRate();
    QElapsedTimer timer;
    timer.start();
    QVERIFY(speech.Speak("Frequency held", SpeakSynchronous));
    QVERIFY(!speech.IsSpeaking());
    QVERIFY2(timer.elapsed() >= seconds * 1000 * 0.8, qPrintable(QString::number(timer.elapsed())));
}

int main(int argc, char** argv)
{
    Pulse.Start();
    int result = 0;
    {
        QApplication application(argc, argv);
        AudioPulseTest test;
        result = QTest::qExec(&test, argc, argv);
    }
    Pulse.Stop();
    return result;
}

#include "AudioPulseTest.moc"
