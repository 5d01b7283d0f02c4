#pragma once
// The sound devices behind two small interfaces, so that tests can feed buffers without a sound server.
// Both hand buffers back on the main thread as posted calls, the way the devices' notifications arrive: a
// wait that processes events sees them.

#include "audio/AudioFormatUnit.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>

class TCaptureClock;

class EAudioDevice : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One capture buffer: allocated once, filled by the device, handed back when full (or at a reset).
struct TCaptureBuffer {
    QByteArray Data; // fixed size: one quarter of a second
    qint64 BytesRecorded = 0;
    int UserWord = 0; // the buffer's ordinal, 1 to 4
    bool Done = false;
    // Wall-clock time (microseconds since the epoch) at which the first sample was on the input; 0 when the
    // device cannot tell.
    qint64 FirstSampleUs = 0;
};

// A stream that stopped on its own (the sound server went away, the device was removed): called on the main
// thread with the device's name and the reason. The device is dead then and must be closed and opened anew.
using DeviceLostHandler = std::function<void(const QString& device, const QString& reason)>;

// One buffer queued for live output. Data shares the capture buffer's bytes (no copy is made); should the
// capture device refill them while the output still holds them, the sharing detaches instead of the output
// playing overwritten or freed memory.
struct TOutputBuffer {
    QByteArray Data;
    qint64 Length = 0;
    int UserWord = 0;
    bool Done = false;
};

class TAudioCaptureDevice {
public:
    using BufferHandler = std::function<void(TCaptureBuffer*)>;
    virtual ~TAudioCaptureDevice() = default;
    // Opens the default input; full buffers go to onFull. Raises "waveInOpen " + a number.
    virtual void Open(const TAudioFormat& format, BufferHandler onFull) = 0;
    // Raises "waveInStart " + a number.
    virtual void Start() = 0;
    // Queues a buffer for filling. Raises "FAILED - waveInAddBuffer" + reason.
    virtual void AddBuffer(TCaptureBuffer* buffer) = 0;
    // Hands every queued buffer back, marked done, with what it holds so far.
    virtual void Reset() = 0;
    // Stops and forgets every buffer without handing any back. Raises "waveInClose " + a number.
    virtual void Close() = 0;
    void SetLostHandler(DeviceLostHandler handler) { OnLost = std::move(handler); }

protected:
    DeviceLostHandler OnLost;
};

class TAudioOutputDevice {
public:
    using BufferHandler = std::function<void(TOutputBuffer*)>;
    virtual ~TAudioOutputDevice() = default;
    // Opens the default output; played buffers go to onDone. Raises "waveOutOpen " + a number.
    virtual void Open(const TAudioFormat& format, BufferHandler onDone) = 0;
    // Queues a buffer for playing. Raises "waveOutWrite " + a number.
    virtual void Write(TOutputBuffer* buffer) = 0;
    virtual void Reset() = 0;
    virtual void Close() = 0;
    void SetLostHandler(DeviceLostHandler handler) { OnLost = std::move(handler); }

protected:
    DeviceLostHandler OnLost;
};

// Capture from the default input of the PulseAudio server (PipeWire's too). A reader thread takes small
// blocks from the server and posts them to the main thread, which cuts them into the queued buffers and
// stamps each buffer with the time of its first sample (see TCaptureClock). Qt's own sound backend cannot
// reconnect once the server has been gone for more than a moment, hence the server's client library here.
class TPulseCaptureDevice : public QObject, public TAudioCaptureDevice {
    Q_OBJECT
public:
    explicit TPulseCaptureDevice(QObject* parent = nullptr);
    ~TPulseCaptureDevice() override;

    void Open(const TAudioFormat& format, BufferHandler onFull) override;
    void Start() override;
    void AddBuffer(TCaptureBuffer* buffer) override;
    void Reset() override;
    void Close() override;

private:
    struct TStream;
    void Deliver(quint64 generation, const QByteArray& block, qint64 lastSampleUs);
    void Lose(quint64 generation, const QString& reason);
    void HandBack(TCaptureBuffer* buffer);

    std::unique_ptr<TStream> Stream;
    quint64 Generation = 0; // posts of an earlier stream are dropped
    TAudioFormat Format;
    BufferHandler OnFull;
    std::deque<TCaptureBuffer*> Queued;
    qint64 FramesDelivered = 0;
    std::unique_ptr<TCaptureClock> Clock;
};

// Live output to the default output of the PulseAudio server. Buffers are copied into a queue that a writer
// thread plays, so a buffer is done as soon as it is queued; a sink that stops draining loses the oldest
// queued audio rather than piling it up.
class TPulseOutputDevice : public QObject, public TAudioOutputDevice {
    Q_OBJECT
public:
    explicit TPulseOutputDevice(QObject* parent = nullptr);
    ~TPulseOutputDevice() override;

    void Open(const TAudioFormat& format, BufferHandler onDone) override;
    void Write(TOutputBuffer* buffer) override;
    void Reset() override;
    void Close() override;

private:
    struct TStream;
    void Lose(quint64 generation, const QString& reason);
    void HandBack(TOutputBuffer* buffer);

    std::unique_ptr<TStream> Stream;
    quint64 Generation = 0;
    BufferHandler OnDone;
};

// Whether the sound server takes a playback stream on its default output now; the reason when not. (Qt's list
// of devices goes stale once its connection to the server has failed.)
bool SoundOutputReachable(QString* reason);

// The name of the server's default input or output as the user knows it.
QString DefaultInputName();
QString DefaultOutputName();
