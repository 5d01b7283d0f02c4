/*
 * Implements the clock, the span and the ring declared in the header. The clock keeps a sliding
 * minimum of start-time bounds. SpanWithin turns a time window into whole frames by rounding
 * moments up. The ring stores stamped blocks trimmed to KeepUs and replays them through
 * SpanWithin. A zero block align or rate is taken as 1, so no division is by zero.
 */
#include "audio/CaptureTimingUnit.h"

#include <algorithm>

namespace {

constexpr qint64 ClockWindowUs = 10'000'000;
constexpr qint64 UsPerSecond = 1'000'000;

} // namespace

TCaptureClock::TCaptureClock(quint32 samplesPerSec)
    : SamplesPerSec(std::max<quint32>(samplesPerSec, 1))
{
}

void TCaptureClock::Observe(qint64 endFrame, qint64 lastSampleUs)
{
    // At 22050 per second, a block ending at frame 22050 read at T gives T - 22049 * 1000000 /
    // 22050, which is T - 999954.
    const qint64 startUs = lastSampleUs - (endFrame - 1) * UsPerSecond / SamplesPerSec;
    // The front bound is the minimum, because of the trimming that follows.
    while (!Bounds.empty() && Bounds.front().SeenUs < lastSampleUs - ClockWindowUs)
        Bounds.pop_front();
    // Bounds that are not smaller than a newer one can never be the minimum again.
    while (!Bounds.empty() && Bounds.back().StartUs >= startUs)
        Bounds.pop_back();
    Bounds.push_back({lastSampleUs, startUs});
    StartUs = Bounds.front().StartUs;
}

qint64 TCaptureClock::FrameTimeUs(qint64 frame) const
{
    if (Bounds.empty())
        return 0;
    return StartUs + frame * UsPerSecond / SamplesPerSec;
}

qint64 BytesToUs(const TAudioFormat& format, qint64 count)
{
    const qint64 frameBytes = std::max<qint64>(format.BlockAlign, 1);
    // Partial frames are dropped first; 4096 bytes at BlockAlign 4 and 22050 per second are 1024
    // frames, which is 46439 us.
    return count / frameBytes * UsPerSecond / std::max<qint64>(format.SamplesPerSec, 1);
}

TByteSpan SpanWithin(
    const TAudioFormat& format, qint64 count, qint64 firstSampleUs, qint64 fromUs, qint64 untilUs)
{
    const qint64 frameBytes = std::max<qint64>(format.BlockAlign, 1);
    const qint64 rate = std::max<qint64>(format.SamplesPerSec, 1);
    const qint64 frames = count / frameBytes;
    // The first frame at or after a moment, counted from the block's start and kept within the block.
    const auto frameAt = [&](qint64 us) {
        if (us <= firstSampleUs)
            return qint64(0);
        const qint64 offset = us - firstSampleUs;
        // Moments more than a second past the block's end give frames at once, which keeps offset
        // * rate small.
        if (offset >= frames * UsPerSecond / rate + UsPerSecond)
            return frames;
        // Rounds up: 100 us at 22050 per second is 2.205 frames, and gives frame 3.
        return std::min(frames, (offset * rate + UsPerSecond - 1) / UsPerSecond);
    };
    const qint64 first = frameAt(fromUs);
    const qint64 end = untilUs == NoEndUs ? frames : frameAt(untilUs);
    if (end <= first)
        return {first * frameBytes, 0};
    return {first * frameBytes, (end - first) * frameBytes};
}

TCaptureRing::TCaptureRing(qint64 keepUs)
    : KeepUs(keepUs)
{
}

void TCaptureRing::SetFormat(const TAudioFormat& format)
{
    Format = CompleteAudioFormat(format);
    Blocks.clear();
}

void TCaptureRing::Append(const char* data, qint64 count, qint64 firstSampleUs)
{
    // Unstamped blocks are not kept, since a zero time means the device cannot tell.
    if (count <= 0 || firstSampleUs <= 0)
        return;
    // A block that starts before the newest one ends comes from a new stream: the old times mean nothing now.
    if (!Blocks.empty() && firstSampleUs + BytesToUs(Format, count) <= Blocks.back().FirstSampleUs)
        Blocks.clear();
    Blocks.push_back({QByteArray(data, count), firstSampleUs});
    // A block goes once it ends more than KeepUs before the ring's end; at least the newest block
    // always stays.
    while (Blocks.size() > 1
        && EndUs() - Blocks.front().FirstSampleUs - BytesToUs(Format, Blocks.front().Data.size()) > KeepUs)
        Blocks.pop_front();
}

void TCaptureRing::Clear()
{
    Blocks.clear();
}

qint64 TCaptureRing::EndUs() const
{
    if (Blocks.empty())
        return 0;
    return Blocks.back().FirstSampleUs + BytesToUs(Format, Blocks.back().Data.size());
}

void TCaptureRing::ForEachFrom(
    qint64 fromUs, const std::function<void(const char* data, qint64 count)>& write) const
{
    for (const TBlock& block : Blocks) {
        // Blocks that end before fromUs give a zero length and are skipped.
        const TByteSpan span = SpanWithin(Format, block.Data.size(), block.FirstSampleUs, fromUs, NoEndUs);
        if (span.Length > 0)
            write(block.Data.constData() + span.Offset, span.Length);
    }
}
