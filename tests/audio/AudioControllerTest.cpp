// The controller's buffer cycle on fake devices: the order of the full-buffer handling, closing, failures.

#include "EventLogCapture.h"
#include "audio/AudioControllerUnit.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <deque>

namespace {

// Records what happens, in order, across the fakes and the controller's signals.
QStringList Steps;

// Stands in for a capture device: it counts openings and can fail them, can refuse re-queueing,
// keeps queued buffers in order and hands them back only through posted calls.
class TFakeCapture : public QObject, public TAudioCaptureDevice {
public:
    void Open(const TAudioFormat& format, BufferHandler onFull) override
    {
        ++Opens;
        if (FailOpen) {
            throw EAudioDevice("waveInOpen 2 (no sound input device)");
        }
        // A successful Open replaces the format and the handler; with FailOpen it throws before
        // anything changes, though Opens still counts the attempt.
        Format = format;
        OnFull = std::move(onFull);
        IsOpen = true;
    }
    void Start() override { }
    void AddBuffer(TCaptureBuffer* buffer) override
    {
        // Each refusal uses up one of RefuseAdds and throws before the buffer is queued, so that
        // buffer adds no requeue step.
        if (RefuseAdds > 0) {
            --RefuseAdds;
            throw EAudioDevice("FAILED - waveInAddBuffer (refused)");
        }
        // Steps gets one line per accepted buffer, naming its UserWord.
        Steps.append("requeue " + QString::number(buffer->UserWord));
        Queued.push_back(buffer);
    }
    void Reset() override
    {
        // Hands every queued buffer back, each as its own posted call, emptying the queue.
        while (!Queued.empty()) {
            HandBack();
        }
    }
    void Close() override
    {
        // Drops the queue without handing any buffer back or posting anything.
        Queued.clear();
        IsOpen = false;
    }

    // The device fills the front buffer with a byte value and hands it back, as a posted call; with a time,
    // the buffer says when its first sample was on the input.
    void Fill(char value, qint64 firstSampleUs = 0)
    {
        // Precondition: at least one buffer is queued; the front one is filled whole, marked with
        // its byte count and time, and handed back.
        TCaptureBuffer* buffer = Queued.front();
        buffer->Data.fill(value);
        buffer->BytesRecorded = buffer->Data.size();
        buffer->FirstSampleUs = firstSampleUs;
        HandBack();
    }
    // The stream stopped on its own, as the device reports it.
    void Lose(const QString& reason) { OnLost("Fake Input", reason); }

    int Opens = 0;
    bool FailOpen = false;
    bool IsOpen = false;
    int RefuseAdds = 0;
    TAudioFormat Format;
    std::deque<TCaptureBuffer*> Queued;

private:
    // Marks the buffer done and posts the handler call. The lambda holds its own copy of the
    // handler, so a later Open that replaces OnFull does not change calls already posted; nothing
    // reaches the controller until events are processed.
    void HandBack()
    {
        TCaptureBuffer* buffer = Queued.front();
        Queued.pop_front();
        buffer->Done = true;
        QMetaObject::invokeMethod(
            this, [handler = OnFull, buffer] { handler(buffer); }, Qt::QueuedConnection);
    }

    BufferHandler OnFull;
};

// Stands in for an output device: Write records each buffer and the address of its data, and plays
// it at once unless PlayAtOnce is off, when a test calls Play itself.
class TFakeOutput : public QObject, public TAudioOutputDevice {
public:
    void Open(const TAudioFormat&, BufferHandler onDone) override
    {
        ++Opens;
        if (FailOpen) {
            throw EAudioDevice("waveOutOpen 2 (no sound output device)");
        }
        OnDone = std::move(onDone);
    }
    void Write(TOutputBuffer* buffer) override
    {
        Steps.append("output " + QString::number(buffer->UserWord));
        Written.push_back(buffer);
        // Keeping the data address lets a test show that output receives the capture buffer's own
        // memory.
        WrittenData.push_back(buffer->Data.constData());
        if (PlayAtOnce) {
            Play();
        }
    }
    void Reset() override
    {
        while (!Written.empty()) {
            Play();
        }
    }
    void Close() override { Written.clear(); }

    void Play()
    {
        // Precondition: a written buffer is waiting; the oldest is marked done and its completion
        // posted.
        TOutputBuffer* buffer = Written.front();
        Written.pop_front();
        buffer->Done = true;
        QMetaObject::invokeMethod(
            this, [handler = OnDone, buffer] { handler(buffer); }, Qt::QueuedConnection);
    }

    int Opens = 0;
    bool FailOpen = false;
    bool PlayAtOnce = true;
    std::deque<TOutputBuffer*> Written;
    std::vector<const char*> WrittenData;

private:
    BufferHandler OnDone;
};

struct TRig {
    // The controller owns both fakes, so capture and output stay valid only while controller
    // lives. Steps is cleared after construction so each test starts from an empty record.
    TRig()
    {
        auto captureDevice = std::make_unique<TFakeCapture>();
        auto outputDevice = std::make_unique<TFakeOutput>();
        capture = captureDevice.get();
        output = outputDevice.get();
        controller = std::make_unique<TAudioController>(std::move(captureDevice), std::move(outputDevice));
        controller->UseRunningFormats();
        Steps.clear();
    }
    TFakeCapture* capture;
    TFakeOutput* output;
    std::unique_ptr<TAudioController> controller;
};

void RunPosted()
{
    // Runs the handler calls the fakes have posted.
    QCoreApplication::processEvents();
}

} // namespace

class AudioControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensFourQuarterSecondBuffers();
    void fullBufferIsRecordedTracedPlayedAndRequeued();
    void closingFreesEveryBufferAndClosesOutputFirst();
    void refusedRequeueFreesTheBuffer();
    void openFailuresAreLoggedOnceAndLeaveTheDeviceOff();
    void formatChangeReopensCapture();
    void recordOffStopsTheRecording();
    void autoSwitchOnCaption();
    void recordingHoldsItsWindowOfCapturedTime();
    void lostCaptureIsReopenedWithOneLineEach();
    void vanishedFolderIsMadeAgainOrSaidOncePerOutage();
};

void AudioControllerTest::opensFourQuarterSecondBuffers()
{
    TRig rig;
    QVERIFY(rig.controller->SetAudioInput(true));
    // Opening capture queues four buffers in order, UserWords 1 to 4, each 22048 bytes, about a
    // quarter second at the 88200 bytes per second the window test divides by.
    QCOMPARE(rig.controller->InputBufferCount(), 4);
    QCOMPARE(rig.capture->Queued.size(), std::size_t(4));
    for (const TCaptureBuffer* buffer : rig.capture->Queued) {
        QCOMPARE(buffer->Data.size(), 22048);
    }
    QCOMPARE(rig.capture->Format, RunningAudioFormat());
    QCOMPARE(Steps, QStringList({"requeue 1", "requeue 2", "requeue 3", "requeue 4"}));
    // A second SetAudioInput(true) succeeds without opening the device again.
    QVERIFY(rig.controller->SetAudioInput(true)); // already on: nothing
    QCOMPARE(rig.capture->Opens, 1);
}

void AudioControllerTest::fullBufferIsRecordedTracedPlayedAndRequeued()
{
    QTemporaryDir folder;
    TEventLogCapture log;
    TRig rig;
    TAudioController& controller = *rig.controller;
    QVERIFY(controller.SetAudioInput(true));
    QVERIFY(controller.SetAudioOutput(true));
    const QString name = folder.filePath("cycle.Wav");
    QVERIFY(controller.StartRecording(name));
    // Records, at the moment TraceChanged fires, how many bytes the recording already holds.
    QObject::connect(&controller, &TAudioController::TraceChanged, [&](const QList<QPointF>& points) {
        // By the time the trace is drawn the buffer is already in the file.
        Steps.append(
            QString("trace %1 points, %2 recorded").arg(points.size()).arg(controller.RecordedDataBytes()));
    });
    Steps.clear();

    // Address of the first buffer's memory, compared below with what the output received.
    const char* firstData = rig.capture->Queued.front()->Data.constData();
    rig.capture->Fill('\x05');
    RunPosted();

    // One posted call gives the order: the trace, with the buffer already in the file, then output
    // of buffer 1, then its requeue.
    QCOMPARE(Steps, QStringList({"trace 551 points, 22048 recorded", "output 1", "requeue 1"}));
    QCOMPARE(rig.output->WrittenData.front(), firstData); // played from the capture memory, not a copy
    // The second run delivers the output device's posted completion, so no output buffer is left.
    RunPosted();
    QCOMPARE(controller.OutputBufferCount(), 0);
    // Every byte was 0x05, so a 16-bit sample reads 0x0505.
    QCOMPARE(controller.TracePoints().first().y(), double(0x0505));
    controller.StopRecording();
    // The file is a 44-byte WAV header plus the one 22048-byte buffer.
    QCOMPARE(QFile(name).size(), 44 + 22048);
}

void AudioControllerTest::closingFreesEveryBufferAndClosesOutputFirst()
{
    TEventLogCapture log;
    TRig rig;
    TAudioController& controller = *rig.controller;
    QVERIFY(controller.SetAudioInput(true));
    QVERIFY(controller.SetAudioOutput(true));
    // With PlayAtOnce off the output buffer stays with the device until Play.
    rig.output->PlayAtOnce = false;
    rig.capture->Fill('\x01');
    RunPosted();
    QCOMPARE(controller.OutputBufferCount(), 1); // not yet played
    Steps.clear();
    QSignalSpy outputs(&controller, &TAudioController::OutputAudioOnChanged);
    // The device plays the queued buffer while the close waits for it.
    QTimer::singleShot(300, rig.output, [&rig] { rig.output->Play(); });

    // Turning capture off also turns output off with a single OutputAudioOnChanged, and leaves no
    // buffer of either kind and the capture device closed.
    QVERIFY(controller.SetAudioInput(false));
    QVERIFY(!controller.OutputAudioOn());
    QCOMPARE(outputs.size(), 1);
    QCOMPARE(controller.OutputBufferCount(), 0);
    QCOMPARE(controller.InputBufferCount(), 0);
    QVERIFY(!rig.capture->IsOpen);
    // Capture buffers handed back after closing began are freed, so none produces a requeue step.
    QVERIFY(!Steps.join(' ').contains("requeue")); // handed back after the close began: freed, not re-queued
    QVERIFY2(log.Lines.empty(), qPrintable(log.Messages().join('\n')));
}

void AudioControllerTest::refusedRequeueFreesTheBuffer()
{
    TEventLogCapture log;
    TRig rig;
    TAudioController& controller = *rig.controller;
    QVERIFY(controller.SetAudioInput(true));
    // The next requeue is refused once; its buffer is freed, leaving 3, and one red line naming
    // waveInAddBuffer is logged.
    rig.capture->RefuseAdds = 1;
    rig.capture->Fill('\x02');
    RunPosted();

    QCOMPARE(controller.InputBufferCount(), 3);
    QCOMPARE(log.Lines.size(), std::size_t(1));
    QCOMPARE(log.Lines[0].colour, clRed);
    QVERIFY(log.Lines[0].text.contains("waveInAddBuffer"));
    // The next close does not wait for the lost buffer and complains about nothing.
    QVERIFY(controller.SetAudioInput(false));
    QCOMPARE(log.Lines.size(), std::size_t(1));
}

void AudioControllerTest::openFailuresAreLoggedOnceAndLeaveTheDeviceOff()
{
    TEventLogCapture log;
    TRig rig;
    TAudioController& controller = *rig.controller;
    rig.capture->FailOpen = true;
    rig.output->FailOpen = true;

    // Failed opens return false, leave the device off and log one red line each, prefixed with the
    // method's name.
    QVERIFY(!controller.SetAudioInput(true));
    QVERIFY(!controller.InputAudioOn());
    QCOMPARE(controller.InputBufferCount(), 0);
    QVERIFY(!controller.SetAudioOutput(true));
    QVERIFY(!controller.OutputAudioOn());
    QCOMPARE(log.Messages(),
        QStringList({"TVarnockMainForm.SetAudioInput waveInOpen 2 (no sound input device)",
            "TVarnockMainForm.SetAudioOutput waveOutOpen 2 (no sound output device)"}));
    QCOMPARE(log.Colours(), std::vector<TColor>({clRed, clRed}));

    // Audio Off has nothing to close; the next Audio On tries again.
    QVERIFY(controller.SetAudioOutput(false));
    rig.output->FailOpen = false;
    QVERIFY(controller.SetAudioOutput(true));
    QCOMPARE(rig.output->Opens, 2);
    QCOMPARE(log.Lines.size(), std::size_t(2));

    // Capture stays wanted: a sound server that starts later is found by the reopening, in one gray line.
    QVERIFY(controller.InputAudioWanted());
    rig.capture->FailOpen = false;
    QVERIFY(QTest::qWaitFor([&] { return controller.InputAudioOn(); }, 3000));
    QCOMPARE(log.Lines.size(), std::size_t(3));
    QVERIFY(log.Lines.back().text.startsWith("Capture from ") && log.Lines.back().text.endsWith(" is back"));
    QCOMPARE(log.Lines.back().colour, clGray);
}

void AudioControllerTest::formatChangeReopensCapture()
{
    TRig rig;
    TAudioController& controller = *rig.controller;
    QVERIFY(controller.SetAudioInput(true));
    QVERIFY(controller.SetAudioOutput(true));
    // Two channels is the running format already, so nothing reopens.
    controller.SetInputChannels(2); // unchanged: nothing happens
    QCOMPARE(rig.capture->Opens, 1);

    // One channel reopens capture with BlockAlign 2 and 44100 bytes per second, half the running
    // 88200, so each buffer halves from 22048 to 11024 bytes; output stays on.
    controller.SetInputChannels(1);
    QCOMPARE(rig.capture->Opens, 2);
    QCOMPARE(controller.InputFormat().BlockAlign, 2);
    QCOMPARE(controller.InputFormat().AvgBytesPerSec, 44100u);
    QCOMPARE(rig.capture->Queued.front()->Data.size(), 11024);
    QVERIFY(controller.InputAudioOn());
    QVERIFY(controller.OutputAudioOn());
}

void AudioControllerTest::recordOffStopsTheRecording()
{
    QTemporaryDir folder;
    TEventLogCapture log;
    TRig rig;
    TAudioController& controller = *rig.controller;
    // Two toggles must give two SquelchRecordOnChanged signals.
    QSignalSpy record(&controller, &TAudioController::SquelchRecordOnChanged);
    controller.ToggleSquelchRecord();
    QVERIFY(controller.SquelchRecordOn());
    QVERIFY(controller.StartRecording(folder.filePath("r.Wav")));
    // Turning recording off ends the recording in progress, so the file name clears.
    controller.ToggleSquelchRecord();
    QVERIFY(!controller.SquelchRecordOn());
    QVERIFY(controller.CurrentRecordingFileName().isEmpty());
    QCOMPARE(record.size(), 2);
}

void AudioControllerTest::autoSwitchOnCaption()
{
    TRig rig;
    QSignalSpy changes(rig.controller.get(), &TAudioController::AudioAutoSwitchOnChanged);
    // The signal's second argument is a caption offering the opposite: off gives "Enable Auto
    // Switch On", on gives "Disable Auto Switch On".
    rig.controller->SetAudioAutoSwitchOn(false);
    rig.controller->SetAudioAutoSwitchOn(true);
    QCOMPARE(changes.at(0).at(1).toString(), QString("Enable Auto Switch On"));
    QCOMPARE(changes.at(1).at(1).toString(), QString("Disable Auto Switch On"));
}

void AudioControllerTest::recordingHoldsItsWindowOfCapturedTime()
{
    // Buffers k = 0, 1, ... of a quarter second each, filled with the value k, the first captured at base.
    QTemporaryDir folder;
    TEventLogCapture log;
    TRig rig;
    TAudioController& controller = *rig.controller;
    QVERIFY(controller.SetAudioInput(true));
    // base lies 10 s in the past so every buffer time here is earlier than now; bufferUs is the
    // length of one 22048-byte buffer, a quarter second.
    const qint64 base = TAudioController::NowUs() - 10'000'000;
    const qint64 bufferUs = BytesToUs(RunningAudioFormat(), 22048);
    int next = 0;
    // Each call fills the front buffer with the value next, stamps it base + next * bufferUs and
    // runs the posted handler.
    const auto capture = [&](int count) {
        for (int i = 0; i < count; ++i, ++next) {
            rig.capture->Fill(char(next), base + next * bufferUs);
            RunPosted();
        }
    };
    capture(4); // 0 to 1 s captured before the recording starts
    const QString name = folder.filePath("window.Wav");
    // From 0.6 s: the start comes out of the kept audio, in the middle of buffer 2.
    QVERIFY(controller.StartRecording(name, base + 600'000));
    // Buffers 4 and 5 cover 1.0 s to 1.5 s.
    capture(2);
    // Until 1.6 s: buffer 6 (1.5 s to 1.75 s) is still needed; the recording ends with it.
    controller.StopRecordingAt(base + 1'600'000);
    QCOMPARE(controller.CurrentRecordingFileName(), name);
    // Buffer 6 arrives and closes the recording; buffer 7, captured next, stays outside it.
    capture(1);
    QVERIFY(controller.CurrentRecordingFileName().isEmpty());
    capture(1);

    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray samples = file.readAll().mid(44);
    // 1.6 s - 0.6 s = 1.0 s, so 88200 bytes follow the 44-byte header; the first byte comes from
    // buffer 2, the last from buffer 6, none from buffer 7.
    const double seconds = samples.size() / 88200.0;
    QVERIFY2(std::abs(seconds - 1.0) < 0.001, qPrintable(QString::number(seconds)));
    QCOMPARE(int(samples.front()), 2);
    QCOMPARE(int(samples.back()), 6);
    QCOMPARE(samples.count(char(7)), 0);
}

void AudioControllerTest::lostCaptureIsReopenedWithOneLineEach()
{
    QTemporaryDir folder;
    TEventLogCapture log;
    TRig rig;
    TAudioController& controller = *rig.controller;
    QSignalSpy inputOn(&controller, &TAudioController::InputAudioOnChanged);
    QVERIFY(controller.SetAudioInput(true));
    const QString cut = folder.filePath("cut.Wav");
    QVERIFY(controller.StartRecording(cut));
    rig.capture->Fill('\x03');
    RunPosted();

    // Every reopening fails until FailOpen is cleared.
    rig.capture->FailOpen = true;
    // The loss turns capture off but keeps it wanted, frees the buffers and closes the recording
    // with its sizes written.
    rig.capture->Lose("Connection terminated");
    QVERIFY(!controller.InputAudioOn());
    QVERIFY(controller.InputAudioWanted());
    QCOMPARE(controller.InputBufferCount(), 0);
    QVERIFY(controller.CurrentRecordingFileName().isEmpty());
    QCOMPARE(QFile(cut).size(), 44 + 22048); // closed with its sizes
    // Openings while down: no file, one line for the outage.
    QVERIFY(!controller.StartRecording(folder.filePath("a.Wav")));
    QVERIFY(!controller.StartRecording(folder.filePath("b.Wav")));
    QVERIFY(!QFile::exists(folder.filePath("a.Wav")));
    // The retries that fail say nothing.
    QVERIFY(QTest::qWaitFor([&] { return rig.capture->Opens >= 3; }, 5000));
    rig.capture->FailOpen = false;
    QVERIFY(QTest::qWaitFor([&] { return controller.InputAudioOn(); }, 3000));
    // Once back, four buffers again; InputAudioOnChanged fired for on, loss and return.
    QCOMPARE(controller.InputBufferCount(), 4);
    QCOMPARE(inputOn.size(), 3); // on, down, back

    std::vector<std::pair<QString, TColor>> lines;
    for (const EventLogLine& line : log.Lines) {
        // Only red and gray lines are counted; lines of other colours may appear.
        if (line.colour == clRed || line.colour == clGray)
            lines.emplace_back(line.text, line.colour);
    }
    QCOMPARE(lines.size(), std::size_t(3));
    QCOMPARE(lines[0].first,
        QString("Capture from Fake Input stopped: Connection terminated - reopening every 2 s"));
    QCOMPARE(lines[0].second, clRed);
    QVERIFY(lines[1].first.startsWith("No recording while capture from Fake Input is down: "));
    QCOMPARE(lines[1].second, clRed);
    QCOMPARE(lines[2].first, QString("Capture from Fake Input is back"));
    QCOMPARE(lines[2].second, clGray);

    // The next outage is announced again.
    rig.capture->Lose("Connection terminated");
    QVERIFY(!controller.StartRecording(folder.filePath("c.Wav")));
    QCOMPARE(log.Messages().filter("No recording while").size(), 2);
    // Capture is no longer wanted, so waiting past the 2 s period must reopen nothing.
    QVERIFY(controller.SetAudioInput(false)); // no longer wanted: nothing is reopened
    QTest::qWait(2200);
    QVERIFY(!controller.InputAudioOn());
}

void AudioControllerTest::vanishedFolderIsMadeAgainOrSaidOncePerOutage()
{
    QTemporaryDir root;
    TEventLogCapture log;
    TRig rig;
    TAudioController& controller = *rig.controller;
    QVERIFY(controller.SetAudioInput(true));
    // The recording folder sits below "disk", which is deleted or replaced to make it vanish.
    const QString folder = root.filePath("disk/Varnock");
    // Deleted while running: made again at the next opening.
    QVERIFY(controller.StartRecording(folder + "/one.Wav"));
    controller.StopRecording();
    QVERIFY(QDir(root.filePath("disk")).removeRecursively());
    // The missing folder is made again when the next recording opens.
    QVERIFY(controller.StartRecording(folder + "/two.Wav"));
    QVERIFY(QFile::exists(folder + "/two.Wav"));
    controller.StopRecording();
    // Cannot be made (a file stands where the disk's folder was): one red line for the outage.
    QVERIFY(QDir(root.filePath("disk")).removeRecursively());
    // A plain file named disk blocks making the folder.
    QFile blocker(root.filePath("disk"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    log.Clear();
    // Two failures in a row give one red line.
    QVERIFY(!controller.StartRecording(folder + "/three.Wav"));
    QVERIFY(!controller.StartRecording(folder + "/four.Wav"));
    QCOMPARE(log.Messages(), QStringList {"No recording: the folder " + folder + " cannot be created"});
    QCOMPARE(log.Colours(), std::vector<TColor> {clRed});
    // Back: recording again, and the next outage is said again.
    QVERIFY(QFile::remove(root.filePath("disk")));
    QVERIFY(controller.StartRecording(folder + "/five.Wav"));
    controller.StopRecording();
    QFile again(root.filePath("disk"));
    QVERIFY(QDir(root.filePath("disk")).removeRecursively());
    QVERIFY(again.open(QIODevice::WriteOnly));
    again.close();
    QVERIFY(!controller.StartRecording(folder + "/six.Wav"));
    QCOMPARE(log.Messages().filter("cannot be created").size(), 2);
}

QTEST_MAIN(AudioControllerTest)
#include "AudioControllerTest.moc"
