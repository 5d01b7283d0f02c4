/*
 * Turns each squelch report into a squelch period and acts on it at once. HandleReport rounds the
 * reported frequency and hands an opening to OpenPeriod or a closing to ClosePeriod. An opening
 * writes the event log, may start a recording, counts the frequency and applies its special
 * attributes; a closing measures the period, stops the recording, adds to the log and emits
 * PeriodClosed. The shared state is Frequency (0 means no period is open), the opening's times,
 * PeriodRecordingFileName and Hold. HandleReport and EndOpenPeriod are the public entry points,
 * and both swallow exceptions, so a failing step ends the handling where it stood.
 */
#include "monitor/SquelchPipelineUnit.h"

#include "data/DataModuleUnit.h"
#include "receiver/DBAOR8200Unit.h"
#include "support/EventLogUnit.h"
#include "support/FrequencyTextUnit.h"

#include <cstdint>
#include <stdexcept>

namespace {

constexpr std::int64_t RoundingStep = 50; // hertz

// To the nearest multiple of 50 Hz, an exact half to the even multiple.
std::int32_t RoundToStep(std::int32_t frequency)
{
    // The value is widened to 64 bits so that rounding up near INT32_MAX cannot overflow before
    // the clamp below.
    const std::int64_t value = frequency;
    std::int64_t quotient = value / RoundingStep;
    std::int64_t remainder = value % RoundingStep;
    // C++ division truncates toward zero, so this shifts to floor division. For -30, truncation
    // gives quotient 0 and remainder -30, which becomes quotient -1 and remainder 20; since 20 is
    // below 25, the result is -50, the nearer multiple.
    if (remainder < 0) { // floor division, so that negative reports round the same way
        remainder += RoundingStep;
        --quotient;
    }
    const std::int64_t half = RoundingStep / 2;
    // For an exact half the parity of the quotient decides. 146525 gives quotient 2930, which is
    // even, so it stays at 146500; 146575 gives quotient 2931, which is odd, so it goes up to
    // 146600.
    if (remainder > half || (remainder == half && quotient % 2 != 0))
        ++quotient;
    std::int64_t rounded = quotient * RoundingStep;
    // For 2147483647 the quotient is 42949672 with remainder 47, which rounds up to 2147483650;
    // that does not fit, so the result is stepped back to 2147483600.
    if (rounded > INT32_MAX)
        rounded -= RoundingStep;
    else if (rounded < INT32_MIN)
        rounded += RoundingStep;
    return std::int32_t(rounded);
}

QString ChannelText(const TSquelchReport& report)
{
    return report.IsSearch ? QStringLiteral("Search") : MemoryName(report.Bank, int(report.Channel));
}

// The line holds the frequency, two spaces, the channel, four spaces, "Squelch Open" or "Squelch
// Close", and then the signal level.
QString SquelchLine(std::int32_t frequency, const TSquelchReport& report, const char* event)
{
    return FormatFrequency(frequency, 0) + QStringLiteral("  ") + ChannelText(report)
        + QStringLiteral("    Squelch ") + QLatin1String(event) + u' ' + QString::number(report.SignalLevel);
}

// The driver's database copy off for one call, restored also when the call raises.
class TReceiverReadBracket {
public:
    // The current flag is saved before it is cleared, so that the destructor puts back whatever
    // the caller had.
    explicit TReceiverReadBracket(TDBAOR8200& driver)
        : Driver(driver)
        , Saved(driver.UseDatabaseCopy)
    {
        Driver.UseDatabaseCopy = false;
    }
    // The destructor also runs while an exception unwinds, so a read that throws still restores
    // the flag.
    ~TReceiverReadBracket() { Driver.UseDatabaseCopy = Saved; }
    // Copying is deleted so that the flag is restored exactly once.
    TReceiverReadBracket(const TReceiverReadBracket&) = delete;
    TReceiverReadBracket& operator=(const TReceiverReadBracket&) = delete;

private:
    TDBAOR8200& Driver;
    bool Saved;
};

} // namespace

// A default-constructed value (all false and 0) means the frequency is not special.
struct TSquelchPipeline::TSpecialAttributes {
    bool IsSpecial = false;
    quint32 DisplayColour = 0;
    bool MakeAudioFilesReadOnly = false;
    bool HoldOnSquelch = false;
    bool SwitchAudioOn = false;
};

// Driver is held as a QPointer, so it reads as null once the driver is destroyed.
TSquelchPipeline::TSquelchPipeline(
    TDataModule1& data, TDBAOR8200& driver, TSquelchRecorder& recorder, TSquelchClock clock, QObject* parent)
    : QObject(parent)
    , Data(data)
    , Driver(&driver)
    , Recorder(recorder)
    , Clock(std::move(clock))
{
}

// An empty clock function falls back to the program's own clock.
TDateTime TSquelchPipeline::WallNow() const
{
    return Clock.Wall ? Clock.Wall() : Now();
}

qint64 TSquelchPipeline::MonotonicNow() const
{
    return Clock.Monotonic ? Clock.Monotonic() : MonotonicMilliseconds();
}

void TSquelchPipeline::SetAnnouncementInterval(int seconds)
{
    IntervalSeconds = AnnouncementIntervalSeconds(seconds);
}

void TSquelchPipeline::HandleReport(const TSquelchReport& report)
{
    try {
        // The moment is taken once and stored in ReportTime, so every step of this report,
        // including the hold's timestamp, uses the same time.
        const TDateTime now = WallNow();
        ReportTime = now;
        // LastReport and the level signal are updated before anything that can fail, and even for
        // openings that are then dropped.
        LastReport = ReportedActivityOf(report.IsSearch, report.Bank);
        const std::int32_t rounded = RoundToStep(report.Frequency);
        Q_EMIT SquelchLevelChanged(report.SignalLevel);

        // An opening whose frequency rounds to 0 or below (for example 20 Hz) leaves no period
        // open: nothing is logged or recorded, and the next closing emits no PeriodClosed.
        if (report.SquelchOpen && rounded <= 0) {
            OpenTime = 0;
            OpenedAtMs = -1;
            Frequency = 0;
            PeriodRecordingFileName.clear();
            return;
        }
        if (report.SquelchOpen)
            OpenPeriod(report, rounded, now);
        else
            ClosePeriod(report, now);
    } catch (const std::exception&) {
    }
}

void TSquelchPipeline::OpenPeriod(const TSquelchReport& report, std::int32_t frequency, TDateTime now)
{
    // Frequency is set first because SquelchLine, LoggedReport and the special-attribute lookup
    // all read it.
    Frequency = frequency;
    Opening = report;
    AddToEventLog(SquelchLine(Frequency, report, "Open"), clGreen, false);
    // A recording that cannot start is logged by the recorder; the opening is counted all the same.
    PeriodRecordingFileName.clear();
    bool recording = false;
    if (Recorder.SquelchRecordOn()) {
        // LastRecordingFile keeps the name even when the start fails. PeriodRecordingFileName is
        // set only on success, so only a file that actually started can be made read-only at the
        // closing.
        LastRecordingFile = Recorder.MakeWaveFileName(Frequency);
        recording = Recorder.StartPeriodRecording(LastRecordingFile, now);
        if (recording)
            PeriodRecordingFileName = LastRecordingFile;
    }
    Q_EMIT TraceColourChanged(recording ? clGreen : clRed);
    OpenTime = now;
    // The monotonic start is what ClosePeriod uses to time the period.
    OpenedAtMs = MonotonicNow();
    // The opening is counted as 1 with zero duration; the closing later passes 0 and the measured
    // duration.
    Data.UpdateFrequencyLog(LoggedReport(report), 1, now, 0);
    ApplySpecialFrequencyOnOpen(Frequency, report);
}

void TSquelchPipeline::ClosePeriod(const TSquelchReport& report, TDateTime now)
{
    // The open time on the clock that does not jump; a closing without an opening counts nothing anyway.
    const double duration
        = OpenedAtMs >= 0 ? double(MonotonicNow() - OpenedAtMs) / MillisecondsPerDay : now - OpenTime;
    // The start is cleared before anything can throw, so a later closing never reuses it.
    OpenedAtMs = -1;
    Recorder.StopPeriodRecording(now);
    Q_EMIT TraceColourChanged(clGray);
    // A total that comes back empty is reported as 0 in PeriodClosed.
    const std::optional<double> total = Data.UpdateFrequencyLog(LoggedReport(report), 0, now, duration);
    // This must run before PeriodRecordingFileName is cleared, because the read-only step reads
    // that name.
    const TColor colour = ApplySpecialFrequencyOnClose(Frequency);
    PeriodRecordingFileName.clear();
    if (Frequency > 0) {
        Q_EMIT PeriodClosed(Frequency, colour, total.value_or(0), duration, now);
        // The trailing CR LF leaves a blank line after each period in the event log.
        AddToEventLog(SquelchLine(Frequency, report, "Close") + QStringLiteral("\r\n"), clGreen, false);
    }
    Frequency = 0;
}

TSquelchReport TSquelchPipeline::LoggedReport(const TSquelchReport& report) const
{
    // A closing report carries no frequency: the period's is the one remembered from its opening.
    TSquelchReport logged = report;
    logged.Frequency = Frequency;
    return logged;
}

void TSquelchPipeline::EndOpenPeriod()
{
    if (!SquelchPeriodOpen())
        return;
    // Closed as a closing report at this moment would close it, on the channel of its opening.
    try {
        const TDateTime now = WallNow();
        ReportTime = now;
        // The stored opening supplies the bank, channel and search flag. The frequency is set to 0
        // here, but LoggedReport replaces it with the period's own frequency.
        TSquelchReport closing = Opening;
        closing.SquelchOpen = false;
        closing.SignalLevel = 0;
        closing.Frequency = 0;
        ClosePeriod(closing, now);
    } catch (const std::exception&) {
    }
}

TSquelchPipeline::TSpecialAttributes TSquelchPipeline::SpecialAttributesOf(std::int32_t frequency) const
{
    TSpecialAttributes attributes;
    // A frequency of 0 or below is never looked up, so it reads as not special.
    if (frequency > 0)
        attributes.IsSpecial = Data.GetSpecialFrequencyAttributes(frequency, attributes.DisplayColour,
            attributes.MakeAudioFilesReadOnly, attributes.HoldOnSquelch, attributes.SwitchAudioOn);
    return attributes;
}

void TSquelchPipeline::ApplySpecialFrequencyOnOpen(std::int32_t frequency, const TSquelchReport& report)
{
    const TSpecialAttributes special = SpecialAttributesOf(frequency);
    if (!special.IsSpecial)
        return;

    // Both the recorder's setting and the frequency's attribute must be on.
    if (Recorder.AudioAutoSwitchOn() && special.SwitchAudioOn)
        Q_EMIT AudioSwitchOnRequested();

    // The hold needs a memory channel to recall, so search reports are skipped, and so is a second
    // hold while one is already in place.
    if (special.HoldOnSquelch && !Hold.FrequencyHeld && !report.IsSearch) {
        QString text = FormatFrequency(frequency, 0);
        try {
            // The QPointer is null once the driver is gone; throwing sends this case down the same
            // failure path as a failed read.
            if (!Driver)
                throw std::runtime_error("no receiver driver");
            {
                // The receiver's own recall puts it on the channel, which stops the scan there.
                TReceiverReadBracket bracket(*Driver);
                MemoryChannelRecord record;
                // The record itself is discarded; only the receiver's recall of the channel
                // matters.
                Driver->ReadMemoryRecord(report.Bank, int(report.Channel), record);
            }
            // QChar(13) puts the timestamp, taken from this report's ReportTime, on a second line.
            text += QStringLiteral(" - Frequency Held ") + QChar(13)
                + QDateTimeFromDateTime(ReportTime).toString(QStringLiteral("yyyy-MM-dd  hh:mm:ss.zzz"));
            Hold.FrequencyHeld = true;
            Hold.HeldAnnouncement = HeldAnnouncementText(frequency);
            // An empty sentence with purgeFirst silences whatever is being spoken.
            Q_EMIT SpeechRequested(QString(), true);
        } catch (const std::exception&) {
            // On failure the text is rebuilt from scratch, so no partial hold text remains.
            text = FormatFrequency(frequency, 0) + QStringLiteral(" - FAILED to hold frequency");
        }
        Q_EMIT HoldShown(text, special.DisplayColour);
    }
}

TColor TSquelchPipeline::ApplySpecialFrequencyOnClose(std::int32_t frequency)
{
    const TSpecialAttributes special = SpecialAttributesOf(frequency);
    if (!special.IsSpecial)
        return 0;
    // Only the file started at this period's opening is made read-only.
    if (special.MakeAudioFilesReadOnly && !PeriodRecordingFileName.isEmpty())
        Recorder.MakeRecordingReadOnly(PeriodRecordingFileName);
    return special.DisplayColour;
}

void TSquelchPipeline::AnnounceHeldFrequency(TDateTime now)
{
    ::AnnounceHeldFrequency(Hold, now, Frequency, IntervalSeconds,
        [this](const QString& sentence) { Q_EMIT SpeechRequested(sentence, false); });
}

void TSquelchPipeline::AnnounceHeldFrequency()
{
    // The monotonic milliseconds are converted to days, the unit the reminder's schedule is kept
    // in.
    AnnounceHeldFrequency(MonotonicNow() / MillisecondsPerDay);
}

void TSquelchPipeline::ReleaseHold()
{
    // Resetting the whole state also clears the announcement text and the next reminder time.
    Hold = {};
    Q_EMIT HoldReleased();
}
