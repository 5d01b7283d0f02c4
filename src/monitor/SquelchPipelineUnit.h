#pragma once
// The squelch pipeline: every squelch report of the receiver, acted on at once. A period lasts from its
// opening report to the next closing report; the pipeline logs both, records the period through its
// recorder, counts it in the frequency log, applies the frequency's special attributes (audio switch-on,
// hold on the channel with its spoken reminder, read-only recording) and tells whoever shows it what changed
// through its signals. It owns no widget: the main window connects the signals to its own.

#include "audio/HeldAnnouncementUnit.h"
#include "receiver/AOR8200Unit.h"
#include "receiver/ReportedActivityUnit.h"
#include "support/Colour.h"
#include "support/DateTimeUnit.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class TDataModule1;
class TDBAOR8200;

// What the pipeline needs from the audio side.
class TSquelchRecorder {
public:
    virtual ~TSquelchRecorder() = default;
    // Whether openings are recorded.
    virtual bool SquelchRecordOn() const = 0;
    // Whether a special frequency with the switch-on attribute may switch live audio on.
    virtual bool AudioAutoSwitchOn() const = 0;
    virtual QString MakeWaveFileName(std::int32_t frequency) const = 0;
    // A period's recording from its opening's moment; false when it could not start (the recorder logs why).
    virtual bool StartPeriodRecording(const QString& fileName, TDateTime opening) = 0;
    // Ends the period's recording, if any, at its closing's moment.
    virtual void StopPeriodRecording(TDateTime closing) = 0;
    virtual void MakeRecordingReadOnly(const QString& fileName) = 0;
};

// The clocks the pipeline reads; empty functions read the program's (which tests may replace as a whole).
struct TSquelchClock {
    // The report's moment, on the wall clock.
    std::function<TDateTime()> Wall;
    // Milliseconds on a clock that never jumps: period lengths and the reminder's schedule.
    std::function<qint64()> Monotonic;
};

class TSquelchPipeline : public QObject {
    Q_OBJECT
public:
    // The data module, the driver and the recorder outlive the pipeline; the driver may go first, after which
    // a hold fails as it does without a receiver.
    TSquelchPipeline(TDataModule1& data, TDBAOR8200& driver, TSquelchRecorder& recorder,
        TSquelchClock clock = {}, QObject* parent = nullptr);

    // One report as the monitor read it. A failing step ends this report's handling; nothing is raised.
    void HandleReport(const TSquelchReport& report);
    // Ends the open period at this moment as a closing report would, on the channel of its opening, for when
    // no closing report will come (reports switched off, receiver lost). Nothing when no period is open.
    void EndOpenPeriod();
    // The reminder's step at a clock tick: now in days on the monotonic clock. The first tick after a hold
    // schedules; a due tick speaks while no period is open and schedules again.
    void AnnounceHeldFrequency(TDateTime now);
    void AnnounceHeldFrequency(); // now from the pipeline's monotonic clock
    // A scan or search starts again: the hold and its reminder end.
    void ReleaseHold();

    // ---- state
    // The open period's frequency (rounded to 50 Hz); 0 while none is open.
    std::int32_t CurrentFrequency() const { return Frequency; }
    bool SquelchPeriodOpen() const { return Frequency > 0; }
    // The open period's opening on the wall clock; 0 after an opening on no real frequency.
    TDateTime SquelchOpenTime() const { return OpenTime; }
    // The file name made at the last opening that recorded, whether or not the recording started.
    QString LastRecordingFileName() const { return LastRecordingFile; }
    bool FrequencyHeld() const { return Hold.FrequencyHeld; }
    QString HeldAnnouncement() const { return Hold.HeldAnnouncement; }
    TDateTime NextAnnouncementTime() const { return Hold.NextAnnouncementTime; }
    int AnnouncementInterval() const { return IntervalSeconds; }
    // Seconds between reminders; 0 or less means the usual 23.
    void SetAnnouncementInterval(int seconds);
    // What the last report since start-up showed the receiver doing (nothing before the first).
    TReportedActivity LastReportedActivity() const { return LastReport; }

Q_SIGNALS:
    // Every report's signal level (0 to 255).
    void SquelchLevelChanged(int level);
    // The audio traces' colour: green while a period records, red while one does not, grey once it closes.
    void TraceColourChanged(TColor colour);
    // A special frequency with the switch-on attribute opened while auto switch-on is on: live audio on,
    // playback stopped, the window brought forward.
    void AudioSwitchOnRequested();
    // The hold's outcome at an opening, in the special frequency's colour.
    void HoldShown(const QString& text, TColor colour);
    void HoldReleased();
    // A sentence to speak; an empty one with purgeFirst silences what is being spoken.
    void SpeechRequested(const QString& sentence, bool purgeFirst);
    // A period on a real frequency closed: its colour (0 unless special), the frequency's new total and this
    // period's duration (days), and the closing's moment.
    void PeriodClosed(
        std::int32_t frequency, TColor colour, double totalDuration, double duration, TDateTime closing);

private:
    struct TSpecialAttributes;
    TSpecialAttributes SpecialAttributesOf(std::int32_t frequency) const;
    void OpenPeriod(const TSquelchReport& report, std::int32_t frequency, TDateTime now);
    void ClosePeriod(const TSquelchReport& report, TDateTime now);
    void ApplySpecialFrequencyOnOpen(std::int32_t frequency, const TSquelchReport& report);
    TColor ApplySpecialFrequencyOnClose(std::int32_t frequency);
    // The report as the frequency log counts it: the period's frequency, the report's source.
    TSquelchReport LoggedReport(const TSquelchReport& report) const;
    TDateTime WallNow() const;
    qint64 MonotonicNow() const;

    TDataModule1& Data;
    QPointer<TDBAOR8200> Driver;
    TSquelchRecorder& Recorder;
    TSquelchClock Clock;

    std::int32_t Frequency = 0;
    TDateTime OpenTime = 0;
    // The open period's start on the monotonic clock; -1 while none is timed.
    qint64 OpenedAtMs = -1;
    // The moment of the report being handled: every step of one report uses the same.
    TDateTime ReportTime = 0;
    QString LastRecordingFile;
    // The recording started at this period's opening; empty when the period records nothing. Only this file
    // is ever made read-only at the closing, never an earlier period's.
    QString PeriodRecordingFileName;
    // The opening report, so that its period can be closed without a closing report.
    TSquelchReport Opening;
    THeldFrequencyState Hold;
    int IntervalSeconds = DefaultAnnouncementInterval;
    TReportedActivity LastReport;
};
