/*
 * Runs capture and live output on PulseAudio's simple API, each stream with a worker thread. The
 * capture reader blocks on reads, stamps each block with the wall clock and posts it to the main
 * thread. There Deliver cuts the block into the queued buffers in order and hands each full one
 * back through a posted handler call. The output writer drains a mutex-guarded queue that Write
 * fills and hands buffers back at once. Capture's Start and output's Open each take a new
 * generation, and Close bumps it, so Deliver and Lose drop posts from a stream already closed.
 */
#include "audio/AudioDeviceUnit.h"

#include "audio/CaptureTimingUnit.h"

#include <QAudioDevice>
#include <QDateTime>
#include <QMediaDevices>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

// The sound API's "bad device" number, for a machine without a server or default device.
constexpr int NoDeviceResult = 2;
// The reader takes about 46 ms at a time: the capture latency the program adds on top of the server's.
constexpr qint64 ReadFrames = 1024;
// The live output keeps at most this much audio queued in the server, and drops what a stalled sink leaves.
constexpr int OutputServerBuffers = 2;
constexpr size_t OutputQueueLimit = 8;
// The writer's wait timeout. With nothing queued it checks the stream's latency this often, so a
// server that goes away is noticed even while nothing plays.
constexpr std::chrono::milliseconds OutputCheckInterval {250};

// Builds the text that every EAudioDevice raised here carries, for example "waveOutOpen 2
// (unsupported format)".
std::string ResultText(const char* operation, int result, const QString& reason)
{
    return std::string(operation) + " " + std::to_string(result) + " (" + reason.toStdString() + ")";
}

QString PulseReason(int error)
{
    return QString::fromUtf8(pa_strerror(error));
}

// One-byte samples become unsigned 8-bit and anything else signed 16-bit little-endian, so only
// those two sample sizes reach the server.
pa_sample_spec SampleSpec(const TAudioFormat& format)
{
    pa_sample_spec spec {};
    spec.format = BytesPerSample(format) == 1 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    spec.rate = format.SamplesPerSec;
    spec.channels = quint8(format.Channels);
    return spec;
}

// Millisecond resolution scaled up, so stamps move in steps of 1000 us.
qint64 WallClockUs()
{
    return QDateTime::currentMSecsSinceEpoch() * 1000;
}

// Lets unique_ptr free a stream on every path, including a throw in Open after the stream was
// made.
struct TSimpleCloser {
    void operator()(pa_simple* stream) const { pa_simple_free(stream); }
};
using TSimplePtr = std::unique_ptr<pa_simple, TSimpleCloser>;

// The spec is checked before connecting, so a bad format reports "unsupported format" rather than
// a server error. The null server and device arguments select the default server and device.
TSimplePtr OpenSimple(pa_stream_direction_t direction, const TAudioFormat& format, const pa_buffer_attr& attr,
    const char* operation)
{
    const pa_sample_spec spec = SampleSpec(format);
    if (!pa_sample_spec_valid(&spec))
        throw EAudioDevice(ResultText(operation, NoDeviceResult, QStringLiteral("unsupported format")));
    int error = 0;
    TSimplePtr stream(pa_simple_new(nullptr, "Varnock", direction, nullptr,
        direction == PA_STREAM_RECORD ? "capture" : "live audio", &spec, nullptr, &attr, &error));
    if (!stream)
        throw EAudioDevice(ResultText(operation, NoDeviceResult, PulseReason(error)));
    return stream;
}

} // namespace

// All buffer attributes are left to the server (-1), so only whether a playback stream at the
// running format opens is tested.
bool SoundOutputReachable(QString* reason)
{
    TAudioFormat format = CompleteAudioFormat(RunningAudioFormat());
    pa_buffer_attr attr;
    attr.maxlength = attr.tlength = attr.prebuf = attr.minreq = attr.fragsize = quint32(-1);
    try {
        // The returned stream is a temporary and is freed at the end of this statement.
        OpenSimple(PA_STREAM_PLAYBACK, format, attr, "waveOutOpen");
        return true;
    } catch (const EAudioDevice& error) {
        if (reason != nullptr)
            *reason = QString::fromStdString(error.what());
        return false;
    }
}

// Qt supplies only the display name; when Qt reports no default device, a generic phrase stands
// in.
QString DefaultInputName()
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    return device.isNull() ? QStringLiteral("the default sound input") : device.description();
}

QString DefaultOutputName()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    return device.isNull() ? QStringLiteral("the default sound output") : device.description();
}

// ---- capture

struct TPulseCaptureDevice::TStream {
    TSimplePtr Simple;
    // Set by Close on the main thread and read by the reader between reads, hence atomic.
    std::atomic<bool> Stopping {false};
    std::thread Reader;
};

TPulseCaptureDevice::TPulseCaptureDevice(QObject* parent)
    : QObject(parent)
{
}

TPulseCaptureDevice::~TPulseCaptureDevice()
{
    Close();
}

// Stream is assigned only after OpenSimple succeeds, so a throw leaves the device closed. The
// fragment size asks the server for reads of ReadFrames frames: with BlockAlign 4 that is 4096
// bytes. The frame count and clock restart with each stream. Reading begins only at Start.
void TPulseCaptureDevice::Open(const TAudioFormat& format, BufferHandler onFull)
{
    Close();
    Format = CompleteAudioFormat(format);
    pa_buffer_attr attr;
    attr.maxlength = quint32(-1);
    attr.tlength = quint32(-1);
    attr.prebuf = quint32(-1);
    attr.minreq = quint32(-1);
    attr.fragsize = quint32(ReadFrames * Format.BlockAlign);
    auto stream = std::make_unique<TStream>();
    stream->Simple = OpenSimple(PA_STREAM_RECORD, Format, attr, "waveInOpen");
    Stream = std::move(stream);
    OnFull = std::move(onFull);
    FramesDelivered = 0;
    Clock = std::make_unique<TCaptureClock>(Format.SamplesPerSec);
}

// The reader holds the raw TStream pointer. This stays valid because Close joins the thread before
// resetting Stream.
void TPulseCaptureDevice::Start()
{
    if (!Stream)
        throw EAudioDevice(
            ResultText("waveInStart", NoDeviceResult, QStringLiteral("the device is not open")));
    const quint64 generation = ++Generation;
    TStream* stream = Stream.get();
    const qint64 blockBytes = ReadFrames * Format.BlockAlign;
    stream->Reader = std::thread([this, stream, generation, blockBytes] {
        while (!stream->Stopping) {
            QByteArray block(blockBytes, Qt::Uninitialized);
            int error = 0;
            // pa_simple_read blocks until the whole block is filled. On an error the thread posts
            // Lose once and ends; getting a new stream is left to Close and Open.
            if (pa_simple_read(stream->Simple.get(), block.data(), size_t(block.size()), &error) < 0) {
                const QString reason = PulseReason(error);
                QMetaObject::invokeMethod(
                    this, [this, generation, reason] { Lose(generation, reason); }, Qt::QueuedConnection);
                return;
            }
            // The block's last sample was on the input no later than now. The server's own latency figure is
            // not used: right after a stream starts it reports the backlog it is still sending (several
            // hundred milliseconds too much), which would put every stamp early.
            const qint64 lastSampleUs = WallClockUs();
            // The block is captured by value; QByteArray shares the bytes rather than copying
            // them.
            QMetaObject::invokeMethod(
                this, [this, generation, block, lastSampleUs] { Deliver(generation, block, lastSampleUs); },
                Qt::QueuedConnection);
        }
    });
}

// Buffers are filled in the order they are added. BytesRecorded is not reset here, so filling
// resumes at that offset, and a new stamp is taken only when it is zero.
void TPulseCaptureDevice::AddBuffer(TCaptureBuffer* buffer)
{
    if (!Stream || buffer == nullptr || buffer->Data.isEmpty())
        throw EAudioDevice("FAILED - waveInAddBuffer (the device is not open or the buffer is empty)");
    buffer->Done = false;
    Queued.push_back(buffer);
}

void TPulseCaptureDevice::Deliver(quint64 generation, const QByteArray& block, qint64 lastSampleUs)
{
    if (generation != Generation || !Stream)
        return;
    // Frames are counted even when no buffer takes them, so the clock stays aligned with the
    // stream across dropped audio. For example, 4096 bytes at BlockAlign 4 add 1024 frames; from
    // 2048 the clock sees end frame 3072.
    const qint64 frameBytes = std::max<qint64>(Format.BlockAlign, 1);
    const qint64 firstFrame = FramesDelivered;
    FramesDelivered += block.size() / frameBytes;
    Clock->Observe(FramesDelivered, lastSampleUs);
    qint64 offset = 0;
    while (offset < block.size() && !Queued.empty()) {
        // No buffer queued: the rest is lost, as with a device that has nowhere to put it.
        TCaptureBuffer* buffer = Queued.front();
        // The stamp is the frame of the first byte placed in the buffer. A buffer filled over
        // several blocks keeps its first stamp.
        if (buffer->BytesRecorded == 0)
            buffer->FirstSampleUs = Clock->FrameTimeUs(firstFrame + offset / frameBytes);
        // One block can finish a buffer and start the next: with 1000 bytes of room and a
        // 4096-byte block, 1000 go here and 3096 go on to the next buffer.
        const qint64 taken
            = std::min<qint64>(buffer->Data.size() - buffer->BytesRecorded, block.size() - offset);
        std::copy_n(block.constData() + offset, taken, buffer->Data.data() + buffer->BytesRecorded);
        buffer->BytesRecorded += taken;
        offset += taken;
        // Only a full buffer goes back here; a partial one waits for the next block or for Reset.
        if (buffer->BytesRecorded == buffer->Data.size()) {
            Queued.pop_front();
            HandBack(buffer);
        }
    }
}

// The name reported is the server's default input, which is the device the stream was opened on.
void TPulseCaptureDevice::Lose(quint64 generation, const QString& reason)
{
    if (generation != Generation || !Stream)
        return;
    if (OnLost)
        OnLost(DefaultInputName(), reason);
}

// Posting instead of calling keeps the handler out of Deliver's loop. Copying OnFull into the post
// means the call goes to the handler of the time of hand-back.
void TPulseCaptureDevice::HandBack(TCaptureBuffer* buffer)
{
    buffer->Done = true;
    QMetaObject::invokeMethod(
        this, [handler = OnFull, buffer] { handler(buffer); }, Qt::QueuedConnection);
}

// Swapping first leaves Queued empty before any hand-back. Partial buffers return with the bytes
// they hold.
void TPulseCaptureDevice::Reset()
{
    std::deque<TCaptureBuffer*> returned;
    returned.swap(Queued);
    for (TCaptureBuffer* buffer : returned)
        HandBack(buffer);
}

// Queued buffers are forgotten, not handed back. The generation moves first, so blocks and losses
// already posted are ignored. The reader is joined before the stream is freed because it uses the
// raw pointer. On a closed device only the generation changes.
void TPulseCaptureDevice::Close()
{
    Queued.clear();
    ++Generation;
    if (!Stream)
        return;
    Stream->Stopping = true;
    // A read returns within one block (or at once with an error when the server is gone).
    if (Stream->Reader.joinable())
        Stream->Reader.join();
    Stream.reset();
}

// ---- live output

struct TPulseOutputDevice::TStream {
    TSimplePtr Simple;
    // Guards Queue and Stopping, which the main thread and the writer both touch.
    std::mutex Lock;
    std::condition_variable Ready;
    std::deque<QByteArray> Queue;
    bool Stopping = false;
    std::thread Writer;
};

TPulseOutputDevice::TPulseOutputDevice(QObject* parent)
    : QObject(parent)
{
}

TPulseOutputDevice::~TPulseOutputDevice()
{
    Close();
}

void TPulseOutputDevice::Open(const TAudioFormat& format, BufferHandler onDone)
{
    Close();
    const TAudioFormat completed = CompleteAudioFormat(format);
    pa_buffer_attr attr;
    attr.maxlength = quint32(-1);
    // The target length holds the server's queue to two capture buffers' worth of audio.
    attr.tlength = quint32(OutputServerBuffers * CaptureBufferBytes(completed));
    attr.prebuf = quint32(-1);
    attr.minreq = quint32(-1);
    attr.fragsize = quint32(-1);
    auto stream = std::make_unique<TStream>();
    stream->Simple = OpenSimple(PA_STREAM_PLAYBACK, completed, attr, "waveOutOpen");
    OnDone = std::move(onDone);
    const quint64 generation = ++Generation;
    TStream* raw = stream.get();
    // The writer takes one block under the lock and writes it outside, so Write is not held up
    // while pa_simple_write blocks.
    stream->Writer = std::thread([this, raw, generation] {
        for (;;) {
            QByteArray data;
            {
                std::unique_lock lock(raw->Lock);
                raw->Ready.wait_for(
                    lock, OutputCheckInterval, [raw] { return raw->Stopping || !raw->Queue.empty(); });
                if (raw->Stopping)
                    return;
                if (!raw->Queue.empty()) {
                    data = std::move(raw->Queue.front());
                    raw->Queue.pop_front();
                }
            }
            int error = 0;
            // With nothing to play (capture down, say) the connection is still watched.
            const bool failed = data.isEmpty()
                ? pa_simple_get_latency(raw->Simple.get(), &error) == pa_usec_t(-1)
                : pa_simple_write(raw->Simple.get(), data.constData(), size_t(data.size()), &error) < 0;
            // Posts Lose once and ends the writer; the stream stays dead until Close and Open.
            if (failed) {
                const QString reason = PulseReason(error);
                QMetaObject::invokeMethod(
                    this, [this, generation, reason] { Lose(generation, reason); }, Qt::QueuedConnection);
                return;
            }
        }
    });
    // The thread starts before Stream is assigned, but it uses only raw.
    Stream = std::move(stream);
}

void TPulseOutputDevice::Write(TOutputBuffer* buffer)
{
    if (!Stream || buffer == nullptr)
        throw EAudioDevice(
            ResultText("waveOutWrite", NoDeviceResult, QStringLiteral("the device is not open")));
    buffer->Done = false;
    {
        const std::lock_guard lock(Stream->Lock);
        // The bytes are copied into the queue, which is why the buffer can be handed back at once.
        // A ninth queued block pushes out the oldest.
        Stream->Queue.emplace_back(buffer->Data.constData(), buffer->Length);
        while (Stream->Queue.size() > OutputQueueLimit)
            Stream->Queue.pop_front();
    }
    Stream->Ready.notify_one();
    HandBack(buffer);
}

void TPulseOutputDevice::Lose(quint64 generation, const QString& reason)
{
    if (generation != Generation || !Stream)
        return;
    if (OnLost)
        OnLost(DefaultOutputName(), reason);
}

void TPulseOutputDevice::HandBack(TOutputBuffer* buffer)
{
    buffer->Done = true;
    QMetaObject::invokeMethod(
        this, [handler = OnDone, buffer] { handler(buffer); }, Qt::QueuedConnection);
}

// Drops audio not yet written to the server; what the server already holds still plays. On a
// closed device it does nothing.
void TPulseOutputDevice::Reset()
{
    if (!Stream)
        return;
    const std::lock_guard lock(Stream->Lock);
    Stream->Queue.clear();
}

// Stopping and the cleared queue are set under the lock, so the writer sees them after its wait.
// The join comes before the stream is freed because the writer uses the raw pointer.
void TPulseOutputDevice::Close()
{
    ++Generation;
    if (!Stream)
        return;
    {
        const std::lock_guard lock(Stream->Lock);
        Stream->Stopping = true;
        Stream->Queue.clear();
    }
    Stream->Ready.notify_one();
    // A write blocks at most until the server has room, which a playing sink makes within its buffer.
    if (Stream->Writer.joinable())
        Stream->Writer.join();
    Stream.reset();
}
