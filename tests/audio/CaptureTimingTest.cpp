// The capture clock, the span of a block inside a recording's window, and the ring of recent audio.

#include "audio/CaptureTimingUnit.h"

#include <QTest>

namespace {

constexpr qint64 Rate = 22050;
constexpr qint64 BlockFrames = 1024;

qint64 FrameUs(qint64 frame)
{
    return frame * 1'000'000 / Rate;
}

} // namespace

class CaptureTimingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lateReadsDoNotMoveTheClock();
    void lostAudioWashesOutOfTheWindow();
    void spanWithinAWindow_data();
    void spanWithinAWindow();
    void ringReachesBackAndForgets();
};

void CaptureTimingTest::lateReadsDoNotMoveTheClock()
{
    // Blocks are read 0 to 300 ms after their last sample; one in ten at once.
    const qint64 start = 1'000'000'000;
    TCaptureClock clock(Rate);
    for (qint64 block = 1; block <= 100; ++block) {
        const qint64 end = block * BlockFrames;
        const qint64 late = block % 10 == 0 ? 0 : (block * 7919 % 300) * 1000;
        clock.Observe(end, start + FrameUs(end - 1) + late);
    }
    QCOMPARE(clock.FrameTimeUs(0), start);
    QCOMPARE(clock.FrameTimeUs(Rate), start + 1'000'000);
}

void CaptureTimingTest::lostAudioWashesOutOfTheWindow()
{
    // After 5 s the server drops half a second: the same positions now come half a second later.
    const qint64 start = 1'000'000'000;
    TCaptureClock clock(Rate);
    qint64 end = 0;
    const auto read = [&](qint64 seconds, qint64 shiftUs) {
        for (qint64 i = 0; i < seconds * Rate / BlockFrames; ++i) {
            end += BlockFrames;
            clock.Observe(end, start + shiftUs + FrameUs(end - 1));
        }
    };
    read(5, 0);
    read(5, 500'000);
    QCOMPARE(clock.FrameTimeUs(0), start); // still within the ten seconds
    read(11, 500'000);
    QCOMPARE(clock.FrameTimeUs(0), start + 500'000);
}

void CaptureTimingTest::spanWithinAWindow_data()
{
    // A block of 22050 frames (1 s) starting at 10 s; the window in ms; the expected frames.
    QTest::addColumn<qint64>("fromMs");
    QTest::addColumn<qint64>("untilMs");
    QTest::addColumn<qint64>("firstFrame");
    QTest::addColumn<qint64>("frames");
    QTest::newRow("window covers the block") << qint64(9000) << qint64(12000) << qint64(0) << qint64(22050);
    QTest::newRow("starts inside") << qint64(10500) << qint64(12000) << qint64(11025) << qint64(11025);
    QTest::newRow("ends inside") << qint64(9000) << qint64(10250) << qint64(0) << qint64(5513);
    QTest::newRow("inside both ways") << qint64(10100) << qint64(10200) << qint64(2205) << qint64(2205);
    QTest::newRow("window after the block") << qint64(11000) << qint64(12000) << qint64(22050) << qint64(0);
    QTest::newRow("window before the block") << qint64(8000) << qint64(9000) << qint64(0) << qint64(0);
}

void CaptureTimingTest::spanWithinAWindow()
{
    QFETCH(qint64, fromMs);
    QFETCH(qint64, untilMs);
    QFETCH(qint64, firstFrame);
    QFETCH(qint64, frames);
    const TAudioFormat format = RunningAudioFormat();
    const TByteSpan span = SpanWithin(format, 22050 * 4, 10'000'000, fromMs * 1000, untilMs * 1000);
    QCOMPARE(span.Offset, firstFrame * 4);
    QCOMPARE(span.Length, frames * 4);
}

void CaptureTimingTest::ringReachesBackAndForgets()
{
    // Quarter-second blocks filled with their number, the first at 10 s; the ring keeps 1 s.
    const TAudioFormat format = RunningAudioFormat();
    TCaptureRing ring(1'000'000);
    ring.SetFormat(format);
    const qint64 blockUs = BytesToUs(format, 22048);
    for (int block = 0; block < 8; ++block) {
        const QByteArray data(22048, char(block));
        ring.Append(data.constData(), data.size(), 10'000'000 + block * blockUs);
    }
    QByteArray kept;
    ring.ForEachFrom(0, [&](const char* data, qint64 count) { kept.append(data, count); });
    QCOMPARE(kept.size(), 5 * 22048); // one second plus the block that reaches into it
    QCOMPARE(int(kept.front()), 3);
    QByteArray recent;
    ring.ForEachFrom(10'000'000 + 7 * blockUs + blockUs / 2,
        [&](const char* data, qint64 count) { recent.append(data, count); });
    QCOMPARE(recent.size(), 22048 / 2);
    QCOMPARE(int(recent.back()), 7);
    // A new stream starts over: its times lie before what is kept.
    const QByteArray data(22048, char(9));
    ring.Append(data.constData(), data.size(), 5'000'000);
    QCOMPARE(ring.EndUs(), 5'000'000 + blockUs);
}

QTEST_GUILESS_MAIN(CaptureTimingTest)
#include "CaptureTimingTest.moc"
