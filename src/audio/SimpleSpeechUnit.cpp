#include "audio/SimpleSpeechUnit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <espeak-ng/speak_lib.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

namespace {

TSimpleSpeech* ProgramVoice = nullptr;
const char* const DefaultEnglishVoice = "en";
constexpr int WaitSliceMilliseconds = 10;
constexpr qint64 SpokenWaitSlackMilliseconds = 5000;
constexpr pa_usec_t SpeechBufferUsec = 100000; // what the server holds: a purge is heard at once
constexpr pa_usec_t SpeechChunkUsec = 50000;

// eSpeak NG is initialised once per process: initialising it again after a terminate hangs in the next
// terminate.
struct TSynthesiser {
    TSynthesiser()
        : SampleRate(espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT))
    {
    }
    ~TSynthesiser()
    {
        if (SampleRate > 0) {
            espeak_Terminate();
        }
    }
    const int SampleRate;
};

int SynthesiserSampleRate()
{
    static const TSynthesiser synthesiser;
    return synthesiser.SampleRate;
}

int CollectSamples(short* samples, int count, espeak_EVENT* events)
{
    if (samples != nullptr && count > 0 && events != nullptr && events->user_data != nullptr) {
        static_cast<QByteArray*>(events->user_data)
            ->append(reinterpret_cast<const char*>(samples), qsizetype(count) * qsizetype(sizeof(short)));
    }
    return 0; // go on
}

} // namespace

// One sentence on the sound server's default output, written by a thread of its own through the server's
// client library, as capture and live output are (Qt's sink aborts when it is destroyed with a write request
// still queued, and never comes back once the server has restarted). No server: silence. It tells
// onFinished (on its thread) when the sentence has been played; destroying it silences it at once.
class TSpeechPlayback {
public:
    TSpeechPlayback(QByteArray samples, int sampleRate, std::function<void()> onFinished)
        : Samples(std::move(samples))
        , Rate(sampleRate)
        , OnFinished(std::move(onFinished))
        , Thread([this] { Run(); })
    {
    }
    ~TSpeechPlayback()
    {
        Cancelled.store(true);
        Thread.join();
    }
    TSpeechPlayback(const TSpeechPlayback&) = delete;
    TSpeechPlayback& operator=(const TSpeechPlayback&) = delete;

private:
    void Run()
    {
        const pa_sample_spec spec {PA_SAMPLE_S16LE, quint32(Rate), 1};
        pa_buffer_attr attr;
        attr.maxlength = attr.prebuf = attr.minreq = attr.fragsize = quint32(-1);
        attr.tlength = quint32(pa_usec_to_bytes(SpeechBufferUsec, &spec));
        int error = 0;
        if (pa_simple* stream = pa_simple_new(
                nullptr, "Varnock", PA_STREAM_PLAYBACK, nullptr, "speech", &spec, nullptr, &attr, &error)) {
            const auto chunk = qsizetype(pa_usec_to_bytes(SpeechChunkUsec, &spec));
            for (qsizetype offset = 0; offset < Samples.size() && !Cancelled.load(); offset += chunk) {
                const auto length = size_t(std::min(chunk, Samples.size() - offset));
                if (pa_simple_write(stream, Samples.constData() + offset, length, &error) < 0)
                    break;
            }
            if (Cancelled.load())
                pa_simple_flush(stream, &error);
            else
                pa_simple_drain(stream, &error);
            pa_simple_free(stream);
        }
        if (!Cancelled.load())
            OnFinished();
    }

    const QByteArray Samples;
    const int Rate;
    const std::function<void()> OnFinished;
    std::atomic<bool> Cancelled {false};
    std::thread Thread; // last: it starts once everything it uses is there
};

QString PreferredVoiceName(const QStringList& voiceNames)
{
    return voiceNames.contains(PreferredVoice) ? PreferredVoice : QString();
}

TSimpleSpeech::TSimpleSpeech(const QString& configured, QObject* parent)
    : QObject(parent)
{
    if (ProgramVoice != nullptr) {
        return; // eSpeak NG holds one synthesiser per process; it belongs to the first module
    }
    ProgramVoice = this;
    const int rate = SynthesiserSampleRate();
    if (rate <= 0) {
        return;
    }
    IsProgramVoice = true;
    FSampleRate = rate;
    espeak_SetSynthCallback(CollectSamples);
    const QString preferred = VoiceNames().contains(configured) && !configured.isEmpty()
        ? configured
        : PreferredVoiceName(VoiceNames());
    const QByteArray chosen = preferred.isEmpty() ? QByteArray(DefaultEnglishVoice) : preferred.toUtf8();
    VoiceReady = espeak_SetVoiceByName(chosen.constData()) == EE_OK;
    if (VoiceReady) {
        FVoiceName = QString::fromUtf8(chosen);
    }
}

TSimpleSpeech::~TSimpleSpeech()
{
    Purge();
    if (ProgramVoice == this) {
        ProgramVoice = nullptr;
    }
}

QStringList TSimpleSpeech::VoiceNames() const
{
    QStringList names;
    if (!IsProgramVoice) {
        return names;
    }
    for (const espeak_VOICE** voice = espeak_ListVoices(nullptr); voice != nullptr && *voice != nullptr;
         ++voice) {
        if ((*voice)->name != nullptr) {
            names.append(QString::fromUtf8((*voice)->name));
        }
    }
    return names;
}

QByteArray TSimpleSpeech::Synthesize(const QString& text) const
{
    QByteArray samples;
    if (!VoiceReady || text.isEmpty()) {
        return samples;
    }
    const QByteArray utf8 = text.toUtf8();
    espeak_Synth(
        utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &samples);
    return samples;
}

bool TSimpleSpeech::Speak(const QString& text, int flags)
{
    if (!VoiceReady) {
        return false;
    }
    if (flags & SpeakPurgeBeforeSpeak) {
        Purge();
    }
    const QByteArray samples = Synthesize(text);
    if (samples.isEmpty()) {
        return true;
    }
    Queue.push_back(samples);
    if (!Playback) {
        PlayNext();
    }
    if (!(flags & SpeakAsync)) {
        WaitUntilSilent(samples.size());
    }
    return true;
}

bool TSimpleSpeech::IsSpeaking() const
{
    return Playback != nullptr || !Queue.empty();
}

void TSimpleSpeech::Purge()
{
    Queue.clear();
    ++PlaybackGeneration;
    Playback.reset();
}

void TSimpleSpeech::PlayNext()
{
    Playback.reset();
    if (Queue.empty()) {
        return;
    }
    const quint64 generation = ++PlaybackGeneration;
    QByteArray samples = std::move(Queue.front());
    Queue.pop_front();
    Playback = std::make_unique<TSpeechPlayback>(std::move(samples), FSampleRate, [this, generation] {
        // Posted: the next sentence starts on the main thread, where the queue lives.
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation == PlaybackGeneration) {
                    PlayNext();
                }
            },
            Qt::QueuedConnection);
    });
}

void TSimpleSpeech::WaitUntilSilent(qint64 bytes)
{
    const qint64 limit = bytes * 1000 / (qint64(FSampleRate) * 2) + SpokenWaitSlackMilliseconds;
    QElapsedTimer waited;
    waited.start();
    while (IsSpeaking() && waited.elapsed() < limit) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(WaitSliceMilliseconds);
    }
}

bool Speak(const QString& text, int flags)
{
    return ProgramVoice != nullptr && ProgramVoice->Speak(text, flags);
}

QStringList ProgramVoiceNames()
{
    return ProgramVoice ? ProgramVoice->VoiceNames() : QStringList();
}
