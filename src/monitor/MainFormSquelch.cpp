// The main window's side of the squelch pipeline: it hands every report of the driver to the pipeline,
// records for it through the audio controller and shows what the pipeline tells it.

#include "monitor/MainFormUnit.h"

#include "audio/RecordingUnit.h"
#include "audio/SimpleSpeechUnit.h"
#include "data/DataModuleUnit.h"
#include "monitor/SquelchPipelineUnit.h"
#include "receiver/DBAOR8200Unit.h"
#include "receiver/ReportedActivityUnit.h"
#include "support/EventLogUnit.h"

#include <QAction>
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QScrollBar>

#include <stdexcept>

namespace {

// Passed to AddActivityPoint: the activity chart collects 5-minute bins over a 720-minute
// (12-hour) window.
constexpr int ActivityBinMinutes = 5;
constexpr int ActivityWindowMinutes = 720;
// Period durations arrive as fractions of a day. For example, 0.0001 × 86400 gives 8.64 seconds
// for the activity chart.
constexpr double SecondsPerDay = 86400.0;

QColor ToQColor(TColor colour)
{
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

// The pipeline's recorder: the window's recording on squelch, through its audio controller.
class TMainFormRecorder : public TSquelchRecorder {
public:
    // Each override forwards to the window, so the pipeline can record without depending on the
    // window's type.
    explicit TMainFormRecorder(TVarnockMainForm& form)
        : Form(form)
    {
    }
    bool SquelchRecordOn() const override { return Form.SquelchRecordOn(); }
    bool AudioAutoSwitchOn() const override { return Form.AudioAutoSwitchOn(); }
    QString MakeWaveFileName(std::int32_t frequency) const override
    {
        return Form.MakeWaveFileName(frequency);
    }
    bool StartPeriodRecording(const QString& fileName, TDateTime opening) override
    {
        return Form.StartPeriodRecording(fileName, opening);
    }
    void StopPeriodRecording(TDateTime closing) override { Form.StopPeriodRecording(closing); }
    // The leading :: selects the free function of the same name, not this member, which would
    // otherwise call itself.
    void MakeRecordingReadOnly(const QString& fileName) override { ::MakeRecordingReadOnly(fileName); }

private:
    TVarnockMainForm& Form;
};

} // namespace

// Recorder is declared before Pipeline, so it is built first and destroyed last; the pipeline
// holds a reference to it for its whole life.
struct TMainFormSquelchState {
    explicit TMainFormSquelchState(TVarnockMainForm& form)
        : Recorder(form)
    {
    }
    TMainFormRecorder Recorder;
    std::unique_ptr<TSquelchPipeline> Pipeline;
    // The voice, when no other part of the program has started one.
    std::unique_ptr<TSimpleSpeech> Speech;
};

// Defined here, where the state type is complete, so the window can hold it in a unique_ptr while
// seeing only its declaration.
void TMainFormSquelchStateDeleter::operator()(TMainFormSquelchState* state) const
{
    delete state;
}

void TVarnockMainForm::FormCreateSquelch()
{
    // The pipeline keeps a reference to *Driver, so CreateDriver must run before this.
    if (!Driver)
        throw std::logic_error("the squelch pipeline needs the driver");
    SquelchState.reset(new TMainFormSquelchState(*this));
    SquelchState->Pipeline = std::make_unique<TSquelchPipeline>(FDataModule, *Driver, SquelchState->Recorder);
    // An empty, purging call is used as a probe. When it reports failure, this window starts its
    // own voice with the stored SpeechVoice.
    if (!Speak(QString(), SpeakAsync | SpeakPurgeBeforeSpeak))
        SquelchState->Speech
            = std::make_unique<TSimpleSpeech>(FDataModule.GetOptionString(QStringLiteral("SpeechVoice")));

    TSquelchPipeline* pipeline = SquelchState->Pipeline.get();
    connect(pipeline, &TSquelchPipeline::SquelchLevelChanged, this, [this](int level) {
        SquelchProgressBar->setValue(level);
        SquelchProgressBar->setToolTip(QStringLiteral("Squelch ") + QString::number(level));
    });
    connect(pipeline, &TSquelchPipeline::TraceColourChanged, this, &TVarnockMainForm::SetTraceColour);
    connect(pipeline, &TSquelchPipeline::AudioSwitchOnRequested, this,
        &TVarnockMainForm::SwitchAudioOnForSpecialFrequency);
    connect(pipeline, &TSquelchPipeline::HoldShown, this, [this](const QString& text, TColor colour) {
        QPalette palette = LongCommentPanel->palette();
        palette.setColor(QPalette::WindowText, ToQColor(colour));
        LongCommentPanel->setPalette(palette);
        LongCommentPanel->setText(text);
    });
    connect(pipeline, &TSquelchPipeline::HoldReleased, LongCommentPanel, &QLabel::clear);
    // purgeFirst drops the sentences still queued, so the new one is not heard late.
    connect(pipeline, &TSquelchPipeline::SpeechRequested, this, [](const QString& sentence, bool purgeFirst) {
        Speak(sentence, purgeFirst ? SpeakAsync | SpeakPurgeBeforeSpeak : SpeakAsync);
    });
    connect(pipeline, &TSquelchPipeline::PeriodClosed, this,
        [this](
            std::int32_t frequency, TColor colour, double totalDuration, double duration, TDateTime closing) {
            // The distribution bar takes the frequency's running total, and the activity chart
            // takes this one period converted to seconds at its closing time.
            UpdateDistributionBar(frequency, colour, totalDuration);
            AddActivityPoint(ActivityBinMinutes, ActivityWindowMinutes, duration * SecondsPerDay, closing);
        });
}

TSquelchPipeline* TVarnockMainForm::SquelchPipeline() const
{
    // Null until FormCreateSquelch has run, or when it threw; every forwarding member below checks
    // for this.
    return SquelchState ? SquelchState->Pipeline.get() : nullptr;
}

void TVarnockMainForm::HandleAOR8200Squelch(TAOR8200* /*sender*/, bool squelchOpen, std::uint8_t signalLevel,
    std::int32_t frequency, bool isSearch, char bank, std::int32_t channel)
{
    // The driver's event hands the report over as its fields; from here on it travels whole, to the network
    // control server first, then to the pipeline.
    const TSquelchReport report {.SquelchOpen = squelchOpen,
        .SignalLevel = signalLevel,
        .Frequency = frequency,
        .IsSearch = isSearch,
        .Bank = bank,
        .Channel = channel};
    // The network server sees the report before the pipeline, so the mode lookup in
    // FeedRigctlServer does not wait on the pipeline's handling.
    FeedRigctlServer(report);
    if (TSquelchPipeline* pipeline = SquelchPipeline())
        pipeline->HandleReport(report);
}

void TVarnockMainForm::SwitchAudioOnForSpecialFrequency()
{
    AudioOnActionExecute();
    // The playback loop sees the cleared counter at its next turn and stops.
    PlayWavesAction->setProperty("Tag", 0);
    MediaPlayer1->setEnabled(false);
    MediaPlayerScrollBar->setEnabled(false);
    StopMediaPlayer();
    // A minimized window is restored; otherwise it is brought forward and given focus, so the
    // special frequency is noticed.
    if (isMinimized()) {
        showNormal();
    } else {
        raise();
        activateWindow();
    }
}

bool TVarnockMainForm::SquelchPeriodOpen() const
{
    return SquelchPipeline() && SquelchPipeline()->SquelchPeriodOpen();
}

void TVarnockMainForm::EndOpenSquelchPeriod()
{
    if (TSquelchPipeline* pipeline = SquelchPipeline())
        pipeline->EndOpenPeriod();
}

void TVarnockMainForm::AnnounceHeldFrequency(TDateTime now)
{
    if (TSquelchPipeline* pipeline = SquelchPipeline())
        pipeline->AnnounceHeldFrequency(now);
}

TReportedActivity TVarnockMainForm::LastReportedActivity() const
{
    // Without a pipeline a default activity is returned, which ResumeReportedActivity treats
    // according to its Kind.
    return SquelchPipeline() ? SquelchPipeline()->LastReportedActivity() : TReportedActivity {};
}

void TVarnockMainForm::ResumeReportedActivity(const TReportedActivity& activity)
{
    // A search with no bank goes through the ordinary Search action, which takes the bank from the
    // search editor when one is connected.
    if (activity.Kind == TReportedActivity::Search && !activity.Bank) {
        AOR8200SearchActionExecute();
        return;
    }
    if (activity.Kind == TReportedActivity::None)
        return;
    // Recording stops before the receiver changes activity, and the hold is released afterwards,
    // so the pipeline follows the resumed scan or search.
    StopRecording();
    if (activity.Kind == TReportedActivity::Scan)
        Driver->StartMemoryScan(activity.Bank);
    else
        Driver->StartSearch(activity.Bank);
    ReleaseHold();
}

void TVarnockMainForm::ReleaseHold()
{
    if (TSquelchPipeline* pipeline = SquelchPipeline())
        pipeline->ReleaseHold();
}
