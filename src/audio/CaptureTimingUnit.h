#pragma once
// Where captured audio sits in time. The capture clock turns a position in the captured stream into the
// wall-clock time at which that sample was on the input; the ring keeps the last seconds of captured audio
// so that a recording can begin before the moment it was asked for; the span picks the part of a block that
// lies inside a recording's window. Times are microseconds since the epoch.

#include "audio/AudioFormatUnit.h"

#include <QByteArray>

#include <deque>
#include <functional>
#include <limits>

// The stream's frames follow each other at the sample rate, so one start time maps every frame to the moment
// it was on the input. A block read at a moment cannot hold audio captured later, so the moment minus the
// block's end in stream time bounds the start time from above; the smallest bound of the last ten seconds is
// kept. A late wake-up of the reader never moves the clock, blocks read at once after they were captured
// bring it to within one block (the reader's 46 ms) of the truth, and the drift of a sound card against the
// system clock and audio lost in an overload wash out within the window.
class TCaptureClock {
public:
    explicit TCaptureClock(quint32 samplesPerSec);
    // A block whose last sample (frame number endFrame - 1 of the stream) was on the input at lastSampleUs.
    void Observe(qint64 endFrame, qint64 lastSampleUs);
    // The time the frame was on the input; 0 before the first observation.
    qint64 FrameTimeUs(qint64 frame) const;

private:
    struct TBound {
        qint64 SeenUs;
        qint64 StartUs;
    };
    quint32 SamplesPerSec;
    std::deque<TBound> Bounds;
    qint64 StartUs = 0;
};

inline constexpr qint64 NoEndUs = std::numeric_limits<qint64>::max();

// The bytes of a block (count bytes, first sample at firstSampleUs) that lie in [fromUs, untilUs), frame
// aligned.
struct TByteSpan {
    qint64 Offset = 0;
    qint64 Length = 0;
};
TByteSpan SpanWithin(
    const TAudioFormat& format, qint64 count, qint64 firstSampleUs, qint64 fromUs, qint64 untilUs);

// The duration of count bytes of the format, in microseconds.
qint64 BytesToUs(const TAudioFormat& format, qint64 count);

// The captured audio of the last few seconds, block by block with the time of each block's first sample.
class TCaptureRing {
public:
    explicit TCaptureRing(qint64 keepUs);
    void SetFormat(const TAudioFormat& format);
    void Append(const char* data, qint64 count, qint64 firstSampleUs);
    void Clear();
    // The time just after the newest stored sample; 0 when nothing is stored.
    qint64 EndUs() const;
    // Calls write for the stored audio from fromUs on, oldest first, frame aligned.
    void ForEachFrom(qint64 fromUs, const std::function<void(const char* data, qint64 count)>& write) const;

private:
    struct TBlock {
        QByteArray Data;
        qint64 FirstSampleUs;
    };
    qint64 KeepUs;
    TAudioFormat Format;
    std::deque<TBlock> Blocks;
};
