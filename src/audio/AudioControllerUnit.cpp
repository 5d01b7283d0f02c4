/*
 * Runs live radio audio from a capture device through a recorder, a rolling ring of recent audio
 * and a level trace, and passes each full capture buffer on to an output device for listening.
 * Capture buffers are owned here in InputBuffers and lent to the device; each full one comes back
 * through HandleCaptureBufferFull, which writes it, copies it to an output buffer and queues it
 * again or frees it. The output always closes before the capture. A device that reports itself
 * lost is closed and marked down, and while any device is wanted but off, a 2 s timer tries to
 * open it again. Recordings can start earlier than now by replaying the ring, and can end at a
 * later moment on timed buffers or at a deadline.
 */
#include "audio/AudioControllerUnit.h"

#include "audio/AudioTraceUnit.h"
#include "support/EventLogUnit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <functional>

namespace {

// 51 turns of 100 ms, so a close waits about 5.1 s at most.
constexpr int WaitTurns = 51;
// A close that needed 46 to 51 turns (over about 4.5 s) still completes but is reported as a
// failure by CloseCapture.
constexpr int WaitTurnsWithoutComplaint = 45;
constexpr int WaitSliceMilliseconds = 100;
constexpr int ReopenMilliseconds = 2000;
// Enough for the longest pre-roll and the capture's own delay.
constexpr qint64 RingKeepUs = 4'000'000;
// A recording waiting for its post-roll ends this long after the moment asked for, whatever the audio does.
constexpr int StopGraceMilliseconds = 1500;

// At most 51 turns of processing events (the devices' hand-backs are posted calls) and sleeping 100 ms, until
// consumed() holds. Returns the turns taken, or -1 when it never held.
int WaitForBuffersToBeConsumed(const std::function<bool()>& consumed)
{
    // Events are processed before each check so that the devices' posted hand-backs run and can
    // empty the buffer lists.
    for (int turn = 1; turn <= WaitTurns; ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (consumed()) {
            return turn;
        }
        QThread::msleep(WaitSliceMilliseconds);
    }
    // One last pass after the final sleep; a success found only here counts as the slowest case,
    // 51.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return consumed() ? WaitTurns : -1;
}

void LogError(const QString& text)
{
    AddToEventLog(text, clRed, true);
}

void LogBack(const QString& text)
{
    AddToEventLog(text, clGray, false);
}

// The device's name as the user knows it, kept from the last time it was known.
QString DeviceNameOr(const QString& known, bool input)
{
    // Keeps the name from the last time it was known when the current one is only a default. For
    // example, known "USB Audio" and current "the default input" give "USB Audio"; with nothing
    // known, the default name is used.
    const QString name = input ? DefaultInputName() : DefaultOutputName();
    return name.startsWith(QStringLiteral("the default")) && !known.isEmpty() ? known : name;
}

// What would reach the application's message loop from a device notification.
void LogUnhandled(const std::exception& error)
{
    // Logged in the "--->" form of exception lines, since a device callback cannot let the
    // exception escape.
    LogError("--->" + QString::fromStdString(error.what()));
}

} // namespace

// The PulseAudio capture and output devices are used when none are given.
TAudioController::TAudioController(QObject* parent)
    : TAudioController(
        std::make_unique<TPulseCaptureDevice>(), std::make_unique<TPulseOutputDevice>(), parent)
{
}

TAudioController::TAudioController(
    std::unique_ptr<TAudioCaptureDevice> capture, std::unique_ptr<TAudioOutputDevice> output, QObject* parent)
    : QObject(parent)
    , Capture(std::move(capture))
    , Output(std::move(output))
    , FInputFormat(InitialAudioFormat())
    , FOutputFormat(InitialAudioFormat())
    , Ring(RingKeepUs)
{
    connect(&Recorder, &TRecorder::CaptionChanged, this, &TAudioController::CaptionChanged);
    connect(&Recorder, &TRecorder::TraceColourChanged, this, &TAudioController::TraceColourChanged);
    // The devices call these when a stream dies; they hold a pointer back to this object, which
    // owns them and so outlives them.
    Capture->SetLostHandler(
        [this](const QString& device, const QString& reason) { HandleCaptureLost(device, reason); });
    Output->SetLostHandler(
        [this](const QString& device, const QString& reason) { HandleOutputLost(device, reason); });
    ReopenTimer.setInterval(ReopenMilliseconds);
    connect(&ReopenTimer, &QTimer::timeout, this, &TAudioController::ReopenLostDevices);
    // A single-shot deadline that ends a recording waiting for its post-roll even when no timed
    // buffer reaches the end moment.
    StopDeadline.setSingleShot(true);
    connect(&StopDeadline, &QTimer::timeout, this, &TAudioController::StopRecording);
    // The ring needs the input format to turn byte counts into time.
    Ring.SetFormat(FInputFormat);
}

TAudioController::~TAudioController()
{
    // The window normally closes both in its close query. Here no events may be processed any more (the owner
    // may be half destroyed), so the devices are closed without waiting: they drop their buffers unplayed.
    Recorder.StopRecording();
    // Cleared before Close so that a buffer handed back during it is freed rather than requeued,
    // and nothing is queued for output.
    FOutputAudioOn = false;
    FInputAudioOn = false;
    // A destructor must not throw, so failures to close are dropped.
    try {
        Output->Close();
        Capture->Close();
    } catch (const std::exception&) {
    }
}

// ---- formats

void TAudioController::SetInputFormat(const TAudioFormat& format)
{
    // Compared after completion, so a request that completes to the format in use reopens nothing.
    const TAudioFormat completed = CompleteAudioFormat(format);
    if (completed == FInputFormat) {
        return;
    }
    // The states are taken before closing, because closing the capture also closes the output;
    // both are then reopened in the order the output needs, capture first.
    const bool inputWasOn = FInputAudioOn;
    const bool outputWasOn = FOutputAudioOn;
    SetAudioInput(false); // closes the output too
    FInputFormat = completed;
    Ring.SetFormat(FInputFormat);
    if (inputWasOn) {
        SetAudioInput(true);
        if (outputWasOn) {
            SetAudioOutput(true);
        }
    }
}

void TAudioController::SetOutputFormat(const TAudioFormat& format)
{
    const TAudioFormat completed = CompleteAudioFormat(format);
    if (completed == FOutputFormat) {
        return;
    }
    // Only the output is reopened; the capture keeps running.
    const bool outputWasOn = FOutputAudioOn;
    SetAudioOutput(false);
    FOutputFormat = completed;
    if (outputWasOn) {
        SetAudioOutput(true);
    }
}

void TAudioController::SetInputChannels(int channels)
{
    // Each of these setters copies the current format, changes one field and goes through the
    // format setter, so an unchanged value does nothing.
    TAudioFormat format = FInputFormat;
    format.Channels = quint16(channels);
    SetInputFormat(format);
}

void TAudioController::SetInputSamplesPerSec(int samplesPerSec)
{
    TAudioFormat format = FInputFormat;
    format.SamplesPerSec = quint32(samplesPerSec);
    SetInputFormat(format);
}

void TAudioController::SetInputBitsPerSample(int bitsPerSample)
{
    TAudioFormat format = FInputFormat;
    format.BitsPerSample = quint16(bitsPerSample);
    SetInputFormat(format);
}

void TAudioController::SetOutputChannels(int channels)
{
    TAudioFormat format = FOutputFormat;
    format.Channels = quint16(channels);
    SetOutputFormat(format);
}

void TAudioController::SetOutputSamplesPerSec(int samplesPerSec)
{
    TAudioFormat format = FOutputFormat;
    format.SamplesPerSec = quint32(samplesPerSec);
    SetOutputFormat(format);
}

void TAudioController::SetOutputBitsPerSample(int bitsPerSample)
{
    TAudioFormat format = FOutputFormat;
    format.BitsPerSample = quint16(bitsPerSample);
    SetOutputFormat(format);
}

void TAudioController::UseRunningFormats()
{
    // Both directions take the same running format; each reopens its device only when its format
    // really changes.
    SetInputFormat(RunningAudioFormat());
    SetOutputFormat(RunningAudioFormat());
}

// ---- capture

bool TAudioController::SetAudioInput(bool on)
{
    // The wish is kept even when opening fails below, so the reopen timer goes on trying.
    FInputWanted = on;
    if (!on) {
        // Switching off forgets the down state and lets the once-only recording complaint be
        // logged again.
        InputDown = false;
        NoRecordingLogged = false;
        UpdateReopenTimer();
    }
    // Already in the asked state: nothing to do, reported as success.
    if (on == FInputAudioOn) {
        return true;
    }
    try {
        if (on) {
            OpenCapture();
        } else {
            CloseCapture();
        }
        return true;
    } catch (const std::exception& error) {
        LogError("TVarnockMainForm.SetAudioInput " + QString::fromStdString(error.what()));
        if (on) {
            // Wanted all the same: a sound server that starts later is found by the reopening.
            InputDown = true;
            InputDeviceName = DeviceNameOr(InputDeviceName, true);
            UpdateReopenTimer();
        }
        return false;
    }
}

void TAudioController::OpenCapture()
{
    // Marked on before anything opens; the catch below puts it back and closes the device when any
    // step fails.
    FInputAudioOn = true;
    try {
        InputDeviceName = DeviceNameOr(InputDeviceName, true);
        // The callback receives each buffer the device hands back.
        Capture->Open(FInputFormat, [this](TCaptureBuffer* buffer) { HandleCaptureBufferFull(buffer); });
        Capture->Start();
        // Buffers are numbered from 1 to CaptureBufferCount; the number travels in UserWord to the
        // matching output buffer.
        for (int ordinal = 1; ordinal <= CaptureBufferCount; ++ordinal) {
            QueueCaptureBuffer(ordinal);
        }
    } catch (...) {
        // Nothing half-open stays behind: the device forgets its buffers and they go.
        FInputAudioOn = false;
        try {
            Capture->Close();
        } catch (const std::exception&) {
        }
        InputBuffers.clear();
        throw;
    }
    // Signalled only after the device opened, started and took every buffer.
    Q_EMIT InputAudioOnChanged(true);
}

void TAudioController::QueueCaptureBuffer(int ordinal)
{
    auto buffer = std::make_unique<TCaptureBuffer>();
    // Sized for the input format and zero-filled; the list owns it and the device gets only its
    // address.
    buffer->Data = QByteArray(CaptureBufferBytes(FInputFormat), '\0');
    buffer->UserWord = ordinal;
    InputBuffers.push_back(std::move(buffer));
    try {
        // When the device refuses it, the buffer is removed again so that the list holds only
        // buffers the device knows.
        Capture->AddBuffer(InputBuffers.back().get());
    } catch (...) {
        InputBuffers.pop_back();
        throw;
    }
}

void TAudioController::CloseCapture()
{
    // Output buffers share capture memory: the output always goes first.
    SetAudioOutput(false);
    FInputAudioOn = false; // from now on every buffer handed back is freed, not re-queued
    Capture->Reset(); // hands back the queued buffers with what they hold, so a recording loses nothing
    // Each hand-back frees its buffer because the capture is already marked off; the turn count
    // decides the complaint below.
    const int turns = WaitForBuffersToBeConsumed([this] { return InputBuffers.empty(); });
    try {
        // Whether Close fails or not, the list is emptied and the off state signalled, so the
        // controller is off either way.
        Capture->Close();
    } catch (...) {
        InputBuffers.clear();
        Q_EMIT InputAudioOnChanged(false);
        throw;
    }
    // The device no longer knows any buffer, so the ones it never handed back can go safely.
    InputBuffers.clear();
    Q_EMIT InputAudioOnChanged(false);
    // For example, 47 turns closes everything and still throws; -1 means some buffers were never
    // handed back.
    if (turns < 0 || turns > WaitTurnsWithoutComplaint) {
        throw EAudioDevice("WaitForBuffersToBeConsumed");
    }
}

bool TAudioController::IsInputBuffer(const TCaptureBuffer* buffer) const
{
    // Identity by address, since the device may hand back a buffer this controller already freed.
    return std::any_of(InputBuffers.begin(), InputBuffers.end(),
        [buffer](const auto& owned) { return owned.get() == buffer; });
}

void TAudioController::HandleCaptureBufferFull(TCaptureBuffer* buffer)
{
    // A hand-back of a buffer already freed carries nothing to touch.
    if (buffer == nullptr || !IsInputBuffer(buffer)) {
        return;
    }
    // A stamped first sample marks the capture as timed, which StopRecordingAt needs to wait for a
    // post-roll.
    CaptureTimed = buffer->FirstSampleUs > 0;
    WriteCaptured(*buffer);
    // The buffer is written to the recording before it joins the ring, so a later pre-roll replays
    // it from the ring.
    Ring.Append(buffer->Data.constData(), buffer->BytesRecorded, buffer->FirstSampleUs);
    DealWithTheWaveData(*buffer);
    // A buffer not yet marked done is neither played nor requeued.
    if (!buffer->Done) {
        return;
    }
    try {
        QueueOutputBuffer(buffer->Data, buffer->BytesRecorded, buffer->UserWord);
    } catch (const std::exception& error) {
        // A failed output write costs only that buffer's live sound.
        LogUnhandled(error); // capture goes on with the next buffer
    }
    if (FInputAudioOn) {
        RequeueCaptureBuffer(buffer);
    } else {
        FreeWaveHdrAndDataMemory(buffer);
    }
}

void TAudioController::RequeueCaptureBuffer(TCaptureBuffer* buffer)
{
    // Emptied before going back, so the next hand-back reports only new data.
    buffer->BytesRecorded = 0;
    buffer->Done = false;
    try {
        Capture->AddBuffer(buffer);
    } catch (const std::exception& error) {
        // A buffer the device refused is nobody's: free it rather than leave it to stall the next close.
        FreeWaveHdrAndDataMemory(buffer);
        LogUnhandled(error);
    }
}

void TAudioController::FreeWaveHdrAndDataMemory(TCaptureBuffer* buffer)
{
    const auto found = std::find_if(InputBuffers.begin(), InputBuffers.end(),
        [buffer](const auto& owned) { return owned.get() == buffer; });
    // An unknown address is logged and left alone.
    if (found == InputBuffers.end()) {
        LogError("--->MMWIMDATA - FreeWaveHdrAndDataMemory");
        return;
    }
    InputBuffers.erase(found);
}

void TAudioController::DealWithTheWaveData(const TCaptureBuffer& buffer)
{
    try {
        // On failure the previous trace points stay and no trace is signalled.
        FTracePoints = ExtractTraceChannel(buffer.Data.constData(), buffer.BytesRecorded, FInputFormat);
    } catch (const std::exception& error) {
        LogError("DealWithTheWaveData " + QString::fromStdString(error.what()));
        return;
    }
    // Signalled only when the format has the traced channel.
    if (FInputFormat.Channels > TracedChannel) {
        Q_EMIT TraceChanged(FTracePoints);
    }
}

// ---- live output

bool TAudioController::SetAudioOutput(bool on)
{
    // Unlike capture, the wish for output is set only by a successful open, so a first open that
    // fails is not retried by the timer.
    if (!on) {
        FOutputWanted = false;
        OutputDown = false;
        UpdateReopenTimer();
    }
    if (on == FOutputAudioOn) {
        return true;
    }
    try {
        if (on) {
            OpenOutput();
        } else {
            CloseOutput();
        }
        return true;
    } catch (const std::exception& error) {
        LogError("TVarnockMainForm.SetAudioOutput " + QString::fromStdString(error.what()));
        return false;
    }
}

void TAudioController::OpenOutput()
{
    // Marked on before opening and put back on failure.
    FOutputAudioOn = true;
    try {
        OutputDeviceName = DeviceNameOr(OutputDeviceName, false);
        Output->Open(FOutputFormat, [this](TOutputBuffer* buffer) { HandleOutputBufferDone(buffer); });
    } catch (...) {
        FOutputAudioOn = false;
        throw;
    }
    FOutputWanted = true;
    Q_EMIT OutputAudioOnChanged(true);
}

void TAudioController::CloseOutput()
{
    FOutputAudioOn = false; // no new buffers from now on
    // Let what is queued play out; no complaint when it does not.
    WaitForBuffersToBeConsumed([this] { return OutputBuffers.empty(); });
    // Whatever did not play out is dropped, and its hand-backs are processed before the device
    // closes.
    Output->Reset();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    try {
        Output->Close();
    } catch (...) {
        // As with the capture, the list is emptied and the off state signalled even when Close
        // fails.
        OutputBuffers.clear();
        Q_EMIT OutputAudioOnChanged(false);
        throw;
    }
    OutputBuffers.clear();
    Q_EMIT OutputAudioOnChanged(false);
}

void TAudioController::QueueOutputBuffer(const QByteArray& data, qint64 count, int userWord)
{
    // With no output open, full capture buffers are simply not played.
    if (!FOutputAudioOn) {
        return;
    }
    auto header = std::make_unique<TOutputBuffer>();
    header->Data = data;
    // The count is held within the data, for example 5000 over 4096 bytes gives 4096 and a
    // negative count gives 0.
    header->Length = std::clamp<qint64>(count, 0, data.size());
    header->UserWord = userWord;
    OutputBuffers.push_back(std::move(header));
    try {
        Output->Write(OutputBuffers.back().get());
    } catch (...) {
        OutputBuffers.pop_back();
        throw;
    }
}

void TAudioController::HandleOutputBufferDone(TOutputBuffer* buffer)
{
    const auto found = std::find_if(OutputBuffers.begin(), OutputBuffers.end(),
        [buffer](const auto& owned) { return owned.get() == buffer; });
    if (found == OutputBuffers.end()) {
        return; // handed back after the output was closed
    }
    // A buffer not yet marked done stays in the list until a later hand-back.
    if (!buffer->Done) {
        return;
    }
    OutputBuffers.erase(found);
}

void TAudioController::SetAudioAutoSwitchOn(bool on)
{
    FAudioAutoSwitchOn = on;
    // The caption tells what the next click would do.
    Q_EMIT AudioAutoSwitchOnChanged(on, AutoSwitchOnCaption(on));
}

QString TAudioController::AutoSwitchOnCaption(bool on)
{
    return on ? QStringLiteral("Disable Auto Switch On") : QStringLiteral("Enable Auto Switch On");
}

// ---- recording

void TAudioController::SetupRecordingDirectory(const QString& optionValue)
{
    Recorder.SetRecordingDirectory(MakeRecordingDirectory(optionValue));
}

qint64 TAudioController::NowUs()
{
    // Microseconds on the wall clock, at millisecond resolution.
    return QDateTime::currentMSecsSinceEpoch() * 1000;
}

bool TAudioController::StartRecording(const QString& fileName, qint64 fromUs)
{
    // Asking again for the file being written keeps the recording going.
    if (fileName == Recorder.CurrentRecordingFileName()) {
        return true;
    }
    // No recording while a wanted capture is down; the refusal is logged once until the capture is
    // back or switched off.
    if (FInputWanted && !FInputAudioOn) {
        if (!NoRecordingLogged) {
            NoRecordingLogged = true;
            LogError("No recording while capture from " + InputDeviceName + " is down: " + fileName);
        }
        return false;
    }
    // A folder that went away (an unmounted disk, a deleted folder) is made again.
    const QString folder = QFileInfo(fileName).absolutePath();
    // A folder that cannot be made is logged once until a later start succeeds.
    if (!QDir().mkpath(folder)) {
        if (!FolderFailureLogged) {
            FolderFailureLogged = true;
            LogError("No recording: the folder " + folder + " cannot be created");
        }
        return false;
    }
    FolderFailureLogged = false;
    // Any earlier recording is ended before the new one starts.
    StopRecording();
    if (!Recorder.StartRecording(fileName, FInputFormat)) {
        return false;
    }
    RecordFromUs = fromUs;
    RecordUntilUs = NoEndUs;
    // A start in the past replays the ring from that moment as pre-roll; at most RingKeepUs of it
    // is kept.
    if (fromUs > 0) {
        Ring.ForEachFrom(
            fromUs, [this](const char* data, qint64 count) { Recorder.WriteWaveData(data, count); });
    }
    return true;
}

void TAudioController::StopRecordingAt(qint64 untilUs)
{
    // The stop is at once when nothing is recorded, the capture is off, buffers carry no time, or
    // the ring already reaches the end moment.
    if (!Recorder.IsRecording() || !FInputAudioOn || !CaptureTimed || untilUs <= Ring.EndUs()) {
        StopRecording();
        return;
    }
    RecordUntilUs = untilUs;
    // The deadline is the time left, clamped to 0 to 10 s, plus the grace; an end 2.5 s ahead
    // gives 4000 ms and anything over 10 s gives 11500 ms.
    StopDeadline.start(int(std::clamp<qint64>((untilUs - NowUs()) / 1000, 0, 10000)) + StopGraceMilliseconds);
}

void TAudioController::StopRecording()
{
    StopDeadline.stop();
    // Cleared so that a later recording starts with no end moment.
    RecordUntilUs = NoEndUs;
    Recorder.StopRecording();
}

void TAudioController::WriteCaptured(const TCaptureBuffer& buffer)
{
    if (!Recorder.IsRecording()) {
        return;
    }
    // A buffer without a time is written whole.
    if (buffer.FirstSampleUs <= 0) {
        Recorder.WriteWaveData(buffer.Data.constData(), buffer.BytesRecorded);
        return;
    }
    const TByteSpan span
        = SpanWithin(FInputFormat, buffer.BytesRecorded, buffer.FirstSampleUs, RecordFromUs, RecordUntilUs);
    if (span.Length > 0) {
        Recorder.WriteWaveData(buffer.Data.constData() + span.Offset, span.Length);
    }
    // For example, a buffer starting at 10,000,000 µs and holding 100 ms ends at 10,100,000 µs, so
    // an end moment of 10,050,000 µs stops the recording after this write.
    if (RecordUntilUs != NoEndUs
        && buffer.FirstSampleUs + BytesToUs(FInputFormat, buffer.BytesRecorded) >= RecordUntilUs) {
        StopRecording();
    }
}

// ---- lost devices

void TAudioController::HandleCaptureLost(const QString& device, const QString& reason)
{
    // A device reporting loss after the capture was switched off changes nothing.
    if (!FInputAudioOn) {
        return;
    }
    InputDeviceName = device;
    LogError("Capture from " + device + " stopped: " + reason + " - reopening every 2 s");
    // The recording keeps what it got and is closed with its sizes; the device's buffers die with it.
    StopRecording();
    // The wish stays, so the reopen timer picks the capture up again.
    FInputAudioOn = false;
    InputDown = true;
    try {
        Capture->Close();
    } catch (const std::exception&) {
    }
    InputBuffers.clear();
    // The ring is cleared so that a pre-roll never spans the gap.
    Ring.Clear();
    Q_EMIT InputAudioOnChanged(false);
    UpdateReopenTimer();
}

void TAudioController::HandleOutputLost(const QString& device, const QString& reason)
{
    if (!FOutputAudioOn) {
        return;
    }
    OutputDeviceName = device;
    LogError("Live audio to " + device + " stopped: " + reason + " - reopening every 2 s");
    // The wish stays, so the timer reopens the live audio.
    FOutputAudioOn = false;
    OutputDown = true;
    try {
        Output->Close();
    } catch (const std::exception&) {
    }
    OutputBuffers.clear();
    Q_EMIT OutputAudioOnChanged(false);
    UpdateReopenTimer();
}

void TAudioController::ReopenLostDevices()
{
    // Each device is retried on its own; a failure stays silent because the loss was logged
    // already.
    if (FInputWanted && !FInputAudioOn) {
        try {
            OpenCapture();
            if (InputDown) {
                LogBack("Capture from " + InputDeviceName + " is back");
            }
            InputDown = false;
            NoRecordingLogged = false;
        } catch (const std::exception&) {
            // Still down: said once already.
        }
    }
    if (FOutputWanted && !FOutputAudioOn) {
        try {
            OpenOutput();
            if (OutputDown) {
                LogBack("Live audio to " + OutputDeviceName + " is back");
            }
            OutputDown = false;
        } catch (const std::exception&) {
        }
    }
    UpdateReopenTimer();
}

void TAudioController::UpdateReopenTimer()
{
    // The timer runs only while some device is wanted but not open.
    const bool needed = (FInputWanted && !FInputAudioOn) || (FOutputWanted && !FOutputAudioOn);
    if (!needed) {
        ReopenTimer.stop();
    } else if (!ReopenTimer.isActive()) {
        ReopenTimer.start();
    }
}

void TAudioController::RecordOn()
{
    // Only the mode is switched on here; the recording itself starts elsewhere through
    // StartRecording.
    FSquelchRecordOn = true;
    Q_EMIT SquelchRecordOnChanged(true);
}

void TAudioController::RecordOff()
{
    // Switching the mode off ends any recording in progress at once.
    StopRecording();
    FSquelchRecordOn = false;
    Q_EMIT SquelchRecordOnChanged(false);
}

void TAudioController::ToggleSquelchRecord()
{
    if (FSquelchRecordOn) {
        RecordOff();
    } else {
        RecordOn();
    }
}
