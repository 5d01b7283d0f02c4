// The squelch pipeline without a window: reports handed to TSquelchPipeline on a fixed clock, a recorder that
// only notes what it is asked, the real frequency log, and (for the hold) the driver on a simulated receiver.
// One trail notes the event log's lines, the recorder's calls and the signals in the order they happened.

#include "../app/TestDatabase.h"
#include "../receiver/SimulatedReceiver.h"
#include "SquelchTables.h"
#include "data/DataModuleUnit.h"
#include "monitor/SquelchPipelineUnit.h"
#include "receiver/DBAOR8200Unit.h"
#include "support/DateTimeUnit.h"
#include "support/EventLogUnit.h"
#include "support/FrequencyTextUnit.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <cmath>
#include <ctime>
#include <memory>

namespace {

constexpr std::int32_t Frequency = 145500000;
constexpr std::int32_t Special = 118100000;
constexpr TDateTime Noon = 45321.5; // 2024-01-30 12:00
constexpr double Second = 1.0 / 86400.0;

QString ColourName(TColor colour)
{
    switch (colour) {
    case clGreen:
        return QStringLiteral("green");
    case clRed:
        return QStringLiteral("red");
    case clGray:
        return QStringLiteral("grey");
    default:
        return QString::number(colour);
    }
}

// The event log's lines and everything else that happened, in order.
class TTrail : public EventLogSink {
public:
    TTrail() { SetEventLogSink(this); }
    ~TTrail() override { SetEventLogSink(nullptr); }
    TTrail(const TTrail&) = delete;
    TTrail& operator=(const TTrail&) = delete;

    void AppendLine(const EventLogLine& line) override
    {
        const qsizetype stampEnd = line.text.indexOf(QStringLiteral("  "));
        Steps << QStringLiteral("log ") + line.text.mid(stampEnd + 2);
        LogColours.push_back(line.colour);
    }
    QStringList Logged() const
    {
        QStringList lines;
        for (const QString& step : Steps) {
            if (step.startsWith(QStringLiteral("log ")))
                lines << step.mid(4);
        }
        return lines;
    }
    void Clear()
    {
        Steps.clear();
        LogColours.clear();
    }

    QStringList Steps;
    std::vector<TColor> LogColours;
};

// Notes what it is asked; a recording starts unless told to fail.
class TFakeRecorder : public TSquelchRecorder {
public:
    explicit TFakeRecorder(TTrail& trail)
        : Trail(trail)
    {
    }
    bool SquelchRecordOn() const override { return RecordOn; }
    bool AudioAutoSwitchOn() const override { return AutoSwitchOn; }
    QString MakeWaveFileName(std::int32_t frequency) const override
    {
        return QStringLiteral("%1 #%2.Wav").arg(FormatFrequency(frequency)).arg(++Made);
    }
    bool StartPeriodRecording(const QString& fileName, TDateTime opening) override
    {
        Trail.Steps << QStringLiteral("start ") + fileName;
        Starts.push_back(opening);
        return !StartFails;
    }
    void StopPeriodRecording(TDateTime closing) override
    {
        Trail.Steps << QStringLiteral("stop");
        Stops.push_back(closing);
    }
    void MakeRecordingReadOnly(const QString& fileName) override
    {
        Trail.Steps << QStringLiteral("read-only ") + fileName;
        ReadOnly << fileName;
    }

    bool RecordOn = false;
    bool AutoSwitchOn = false;
    bool StartFails = false;
    std::vector<TDateTime> Starts, Stops;
    QStringList ReadOnly;

private:
    TTrail& Trail;
    mutable int Made = 0;
};

struct TClosedPeriod {
    std::int32_t Frequency;
    TColor Colour;
    double TotalDuration, Duration;
    TDateTime Closing;
};

} // namespace

class SquelchPipelineCoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> Folder;
    std::unique_ptr<TDataModule1> Module;
    std::unique_ptr<TDBAOR8200> Driver; // on no receiver
    std::unique_ptr<TTrail> Trail;
    std::unique_ptr<TFakeRecorder> Recorder;
    std::unique_ptr<TSquelchPipeline> Pipeline;
    TDateTime Wall = Noon;
    qint64 Monotonic = 1000;
    std::vector<TClosedPeriod> Closed;
    QStringList HoldTexts;
    std::vector<TColor> HoldColours;

    TLogRow LogRow(std::int32_t frequency) { return LogRowOf(Module->Database(), frequency); }
    int LogRows() { return LogRowCount(Module->Database()); }
    void AddSpecial(std::int32_t frequency, TColor colour, bool readOnly, bool hold, bool switchOn)
    {
        QVERIFY(AddSpecialFrequency(Module->Database(), frequency, colour, readOnly, hold, switchOn));
    }

    // The pipeline on this driver and the fixed clock, its signals noted on the trail.
    void MakePipeline(TDBAOR8200& driver)
    {
        driver.UseDatabaseCopy = true;
        Pipeline = std::make_unique<TSquelchPipeline>(*Module, driver, *Recorder,
            TSquelchClock {[this] { return Wall; }, [this] { return Monotonic; }});
        TSquelchPipeline* pipeline = Pipeline.get();
        TTrail* trail = Trail.get();
        connect(pipeline, &TSquelchPipeline::SquelchLevelChanged,
            [trail](int level) { trail->Steps << QStringLiteral("level %1").arg(level); });
        connect(pipeline, &TSquelchPipeline::TraceColourChanged,
            [trail](TColor colour) { trail->Steps << QStringLiteral("trace ") + ColourName(colour); });
        connect(pipeline, &TSquelchPipeline::AudioSwitchOnRequested,
            [trail] { trail->Steps << QStringLiteral("switch audio on"); });
        connect(pipeline, &TSquelchPipeline::HoldShown, [this, trail](const QString& text, TColor colour) {
            trail->Steps << QStringLiteral("hold shown");
            HoldTexts << text;
            HoldColours.push_back(colour);
        });
        connect(pipeline, &TSquelchPipeline::HoldReleased,
            [trail] { trail->Steps << QStringLiteral("hold released"); });
        connect(pipeline, &TSquelchPipeline::SpeechRequested, [trail](const QString& sentence, bool purge) {
            trail->Steps << QStringLiteral("speak '%1'%2").arg(sentence, purge ? " purging" : "");
        });
        connect(pipeline, &TSquelchPipeline::PeriodClosed,
            [this, trail](
                std::int32_t frequency, TColor colour, double total, double duration, TDateTime at) {
                trail->Steps << QStringLiteral("closed %1").arg(frequency);
                Closed.push_back({frequency, colour, total, duration, at});
            });
    }

    void Advance(double seconds)
    {
        Wall += seconds * Second;
        Monotonic += qint64(std::llround(seconds * 1000));
    }

    static TSquelchReport Report(
        bool open, int level, std::int32_t frequency, bool isSearch, char bank, std::int32_t channel)
    {
        return {.SquelchOpen = open,
            .SignalLevel = std::uint8_t(level),
            .Frequency = frequency,
            .IsSearch = isSearch,
            .Bank = bank,
            .Channel = channel};
    }
    void Open(
        std::int32_t frequency, int level = 120, bool isSearch = false, char bank = 'A', int channel = 5)
    {
        Pipeline->HandleReport(Report(true, level, frequency, isSearch, bank, channel));
    }
    void Close(int level = 12, bool isSearch = false, char bank = 'A', int channel = 5)
    {
        Pipeline->HandleReport(Report(false, level, 0, isSearch, bank, channel));
    }

private Q_SLOTS:
    void init()
    {
        Folder = std::make_unique<QTemporaryDir>();
        QVERIFY(!PrepareProgramFolder(*Folder).isEmpty());
        Module = std::make_unique<TDataModule1>();
        Driver = std::make_unique<TDBAOR8200>(nullptr, Module.get());
        Trail = std::make_unique<TTrail>();
        Recorder = std::make_unique<TFakeRecorder>(*Trail);
        Wall = Noon;
        Monotonic = 1000;
        Closed.clear();
        HoldTexts.clear();
        HoldColours.clear();
        MakePipeline(*Driver);
    }

    void cleanup()
    {
        Pipeline.reset();
        Recorder.reset();
        Trail.reset();
        Driver.reset();
        Module.reset();
        Folder.reset();
    }

    // Reports are rounded to 50 Hz, halves to even; what rounds to 0 or less starts no period.
    void rounding_data()
    {
        QTest::addColumn<int>("reported");
        QTest::addColumn<int>("current");
        QTest::newRow("half down to even") << 145512525 << 145512500;
        QTest::newRow("half up to even") << 145512575 << 145512600;
        QTest::newRow("below half") << 145512524 << 145512500;
        QTest::newRow("above half") << 145512526 << 145512550;
        QTest::newRow("exact") << 27555000 << 27555000;
        QTest::newRow("75 Hz to 100") << 75 << 100;
        QTest::newRow("25 Hz to 0") << 25 << 0;
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("negative") << -1000 << 0;
        QTest::newRow("lowest") << int(INT32_MIN) << 0;
        QTest::newRow("highest") << int(INT32_MAX) << 2147483600;
    }
    void rounding()
    {
        QFETCH(int, reported);
        QFETCH(int, current);
        // An earlier period leaves its opening time behind.
        Open(Frequency - 1000000);
        Close();
        QCOMPARE(Pipeline->SquelchOpenTime(), Noon);
        Trail->Clear();
        Open(reported, 77);
        QCOMPARE(Pipeline->CurrentFrequency(), current);
        QCOMPARE(Pipeline->SquelchPeriodOpen(), current > 0);
        QCOMPARE(Trail->Steps.first(), QString("level 77"));
        if (current == 0) {
            // Nothing logged or counted, and the following closing adds nothing either.
            QCOMPARE(Pipeline->SquelchOpenTime(), 0.0);
            QCOMPARE(Trail->Steps, QStringList {"level 77"});
            Close();
            QCOMPARE(Trail->Logged(), QStringList());
            QVERIFY(Closed.size() == 1);
            QCOMPARE(LogRows(), 1);
        } else {
            QCOMPARE(LogRow(current).Count, 1);
        }
    }

    // One recorded period: every step in order, the recording from the opening's moment to the closing's,
    // the period's time on the clock that does not jump, the log row and the charts' figures.
    void periodWithRecording()
    {
        Recorder->RecordOn = true;
        Open(Frequency, 130);
        const QString file = Pipeline->LastRecordingFileName();
        QCOMPARE(file, QString(" 145.500000 MHz #1.Wav"));
        QCOMPARE(Recorder->Starts, std::vector<TDateTime> {Noon});
        Advance(1.5);
        Close(15);

        QCOMPARE(Trail->Steps,
            QStringList({"level 130", "log  145.500000 MHz  A05    Squelch Open 130", "start " + file,
                "trace green", "level 15", "stop", "trace grey", "closed 145500000",
                "log  145.500000 MHz  A05    Squelch Close 15\r\n"}));
        QCOMPARE(Trail->LogColours, (std::vector<TColor> {clGreen, clGreen}));
        QCOMPARE(Recorder->Stops, std::vector<TDateTime> {Noon + 1.5 * Second});
        QVERIFY(Recorder->ReadOnly.isEmpty()); // not a special frequency
        QCOMPARE(Pipeline->CurrentFrequency(), 0);
        const TLogRow row = LogRow(Frequency);
        QCOMPARE(row.Count, 1);
        QCOMPARE(row.Duration, 1.5 * 1000 / MillisecondsPerDay);
        QCOMPARE(Closed.size(), std::size_t(1));
        QCOMPARE(Closed[0].Colour, TColor(0));
        QCOMPARE(Closed[0].Duration, row.Duration);
        QCOMPARE(Closed[0].TotalDuration, row.Duration);
        QCOMPARE(Closed[0].Closing, Noon + 1.5 * Second);

        // The second period's total adds up in the row.
        Open(Frequency);
        Advance(2);
        Close();
        QCOMPARE(Closed[1].TotalDuration, LogRow(Frequency).Duration);
        QCOMPARE(LogRow(Frequency).Count, 2);
    }

    // Recording off: red traces at the opening, no recording asked for; a search opening names no channel.
    void periodWithoutRecording()
    {
        Open(Frequency, 99, true, 'b', 0);
        Close(5, true, 'b', 0);
        QCOMPARE(Trail->Steps,
            QStringList(
                {"level 99", "log  145.500000 MHz  Search    Squelch Open 99", "trace red", "level 5", "stop",
                    "trace grey", "closed 145500000", "log  145.500000 MHz  Search    Squelch Close 5\r\n"}));
        QVERIFY(Recorder->Starts.empty());
        QVERIFY(Pipeline->LastRecordingFileName().isEmpty());
        QCOMPARE(LogRow(Frequency).Count, 1);
    }

    // A second opening without a closing: a new recording, counted again, one closing line only.
    void twoOpeningsInARow()
    {
        Recorder->RecordOn = true;
        Open(Frequency);
        const QString first = Pipeline->LastRecordingFileName();
        Advance(1);
        Open(Frequency);
        const QString second = Pipeline->LastRecordingFileName();
        QVERIFY(first != second);
        Close();
        QCOMPARE(Trail->Steps.filter("start ").size(), 2);
        QCOMPARE(Trail->Logged().filter("Squelch Close").size(), 1);
        // The second opening's line comes before its recording starts.
        QCOMPARE(Trail->Steps.indexOf("start " + second) - 1,
            Trail->Steps.lastIndexOf(QRegularExpression("^log .*Squelch Open.*")));
        QCOMPARE(LogRow(Frequency).Count, 2);
        // Timed from the second opening.
        QCOMPARE(LogRow(Frequency).Duration, 0.0);
    }

    // A closing without an opening: only the level, the traces and the recording state change.
    void closingWithoutOpening()
    {
        Close(44);
        QCOMPARE(Trail->Steps, QStringList({"level 44", "stop", "trace grey"}));
        QVERIFY(Closed.empty());
        QCOMPARE(LogRows(), 0);
    }

    // Reports switched off while the squelch is open (a transfer) end the period there: its time counts up to
    // then, on the channel of its opening, its recording is closed then, and the closing report that may
    // follow adds nothing.
    void endingTheOpenPeriod()
    {
        Recorder->RecordOn = true;
        Pipeline->EndOpenPeriod(); // nothing open: nothing happens
        QVERIFY(Trail->Steps.isEmpty());
        Open(Frequency, 120, false, 'C', 7);
        Advance(0.2);
        Pipeline->EndOpenPeriod();
        QVERIFY(!Pipeline->SquelchPeriodOpen());
        QCOMPARE(Recorder->Stops, std::vector<TDateTime> {Noon + 0.2 * Second});
        QCOMPARE(Trail->Logged().last(), QString(" 145.500000 MHz  C07    Squelch Close 0\r\n"));
        const TLogRow ended = LogRow(Frequency);
        QCOMPARE(ended.Duration, 200 / MillisecondsPerDay);

        Advance(0.3);
        Close();
        QCOMPARE(LogRow(Frequency).Duration, ended.Duration);
        QCOMPARE(LogRow(Frequency).Count, 1);
        QCOMPARE(Trail->Logged().filter("Squelch Close").size(), 1);
    }

    // A period from 02:59:50 summer time to 02:00:10 winter time lasted 20 s, not -3580 s.
    void periodAcrossTheAutumnChange()
    {
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        tzset();
        const auto restore = qScopeGuard([&] {
            zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
            tzset();
        });
        QDateTime wall = QDateTime(QDate(2026, 10, 25), QTime(0, 59, 50), Qt::UTC).toLocalTime();
        Wall = DateTimeFromQDateTime(wall);
        Open(Frequency);
        wall = wall.addSecs(20);
        QCOMPARE(wall.toString("hh:mm:ss"), QStringLiteral("02:00:10"));
        Wall = DateTimeFromQDateTime(wall);
        Monotonic += 20000;
        Close();
        QCOMPARE(std::llround(LogRow(Frequency).Duration * 86400), 20LL);
    }

    // A recording that cannot start: red traces, and the opening still counts and times the period; its
    // frequency's read-only attribute finds no recording to mark.
    void recordingThatCannotStartStillCounts()
    {
        AddSpecial(Frequency, clNavy, true, false, false);
        Recorder->RecordOn = true;
        Recorder->StartFails = true;
        Open(Frequency);
        QCOMPARE(Pipeline->SquelchOpenTime(), Noon);
        QVERIFY(Trail->Steps.contains("trace red"));
        QCOMPARE(LogRow(Frequency).Count, 1);
        Advance(0.1);
        Close();
        QCOMPARE(LogRow(Frequency).Duration, 100 / MillisecondsPerDay);
        QVERIFY(Recorder->ReadOnly.isEmpty());
        QCOMPARE(Closed[0].Colour, clNavy);
        QVERIFY(Trail->Logged().last().contains("Squelch Close"));
    }

    // Read-only marking takes only the recording of the period that closes, never an earlier one, and only
    // once that recording has been stopped.
    void readOnlyMarksOnlyThisPeriodsRecording()
    {
        AddSpecial(Special, clMaroon, true, false, false);
        Recorder->RecordOn = true;
        Open(Frequency);
        Close();
        Recorder->RecordOn = false;
        Open(Special);
        Close();
        QVERIFY(Recorder->ReadOnly.isEmpty()); // the earlier period's file is left alone

        Recorder->RecordOn = true;
        Open(Special);
        const QString special = Pipeline->LastRecordingFileName();
        Close();
        QCOMPARE(Recorder->ReadOnly, QStringList {special});
        QCOMPARE(Trail->Steps.indexOf("read-only " + special), Trail->Steps.lastIndexOf("stop") + 2);
        QCOMPARE(Closed.back().Colour, clMaroon);
    }

    // A burst of openings and closings: every one counted, one recording each, each stopped.
    void burstOfPeriods()
    {
        Recorder->RecordOn = true;
        constexpr int Periods = 100;
        for (int period = 0; period < Periods; ++period) {
            Open(Frequency + 12500 * (period % 4));
            Advance(0.01);
            Close();
        }
        int counted = 0;
        for (int step = 0; step < 4; ++step)
            counted += LogRow(Frequency + 12500 * step).Count;
        QCOMPARE(counted, Periods);
        QCOMPARE(Recorder->Starts.size(), std::size_t(Periods));
        QCOMPARE(Recorder->Stops.size(), std::size_t(Periods));
        QCOMPARE(Trail->Logged().filter("Squelch Close").size(), Periods);
        QCOMPARE(Closed.size(), std::size_t(Periods));
    }

    // Special frequency with switch-on: live audio asked for only when auto switch-on is on too.
    void audioSwitchOn_data() { AudioSwitchOnCases(); }
    void audioSwitchOn()
    {
        QFETCH(bool, autoSwitchOn);
        QFETCH(bool, switchAttribute);
        QFETCH(bool, expectOn);
        AddSpecial(Special, clNavy, false, false, switchAttribute);
        Recorder->AutoSwitchOn = autoSwitchOn;
        Open(Special);
        QCOMPARE(Trail->Steps.contains("switch audio on"), expectOn);
        if (expectOn)
            QCOMPARE(Trail->Steps.last(), QString("switch audio on")); // after the log row is counted
        QVERIFY(HoldTexts.isEmpty()); // no hold attribute
    }

    // Without a receiver the hold fails visibly and is tried again at the next opening; searching never
    // holds.
    void holdWithoutAReceiver()
    {
        AddSpecial(Special, clMaroon, false, true, false);
        Open(Special, 100, true, 'b', 0);
        QVERIFY(HoldTexts.isEmpty());
        Close();
        Open(Special);
        QCOMPARE(HoldTexts, QStringList {" 118.100000 MHz - FAILED to hold frequency"});
        QCOMPARE(HoldColours, std::vector<TColor> {clMaroon});
        QVERIFY(!Pipeline->FrequencyHeld());
        QVERIFY(Driver->UseDatabaseCopy);
        Close();
        Open(Special);
        QCOMPARE(HoldTexts.size(), 2);
        QCOMPARE(LogRow(Special).Count, 3);
        // A driver that has gone fails the hold the same way.
        Close();
        Driver.reset();
        Open(Special);
        QCOMPARE(HoldTexts.size(), 3);
        QCOMPARE(HoldTexts.last(), HoldTexts.first());
    }

    // With a receiver: held once by recalling the channel from the receiver itself, announced on schedule,
    // released by a scan or search.
    void holdOnAReceiver()
    {
        ReceiverState state = ReceiverState::Empty();
        *state.Memory('A', 5) = HeldMemory(Special, "Tower");
        SimulatedReceiver<TDBAOR8200> receiver(QuickOptions(state), nullptr, Module.get());
        MakePipeline(*receiver.driver);
        AddSpecial(Special, clMaroon, false, true, false);
        // The copy holds the channel: a read through it would not reach the receiver.
        MemoryChannelRecord copy;
        receiver.driver->ReadMemoryRecord('A', 5, copy);
        receiver.TakeCommands();

        Wall = DateTimeFromQDateTime(QDateTime(QDate(2024, 1, 30), QTime(12, 0, 1, 250)));
        Open(Special, 150);
        QVERIFY(Pipeline->FrequencyHeld());
        QVERIFY(receiver.TakeCommands().contains("MRA05"));
        QVERIFY(receiver.driver->UseDatabaseCopy);
        QCOMPARE(HoldTexts, QStringList {" 118.100000 MHz - Frequency Held \r2024-01-30  12:00:01.250"});
        QCOMPARE(HoldColours, std::vector<TColor> {clMaroon});
        QCOMPARE(Pipeline->HeldAnnouncement(), QString("Frequency held.. 118.1 megahertz"));
        // What was being said is silenced before the hold is shown.
        QCOMPARE(Trail->Steps.indexOf("speak '' purging") + 1, Trail->Steps.indexOf("hold shown"));
        Close();

        // Held already: the next opening sends no recall.
        Open(Special, 150);
        Close();
        QVERIFY(!receiver.TakeCommands().contains("MRA05"));
        QCOMPARE(HoldTexts.size(), 1);

        // The first tick schedules, a tick during an open squelch only reschedules, a due tick with the
        // squelch closed speaks.
        Trail->Clear();
        Pipeline->AnnounceHeldFrequency(Noon);
        QCOMPARE(Pipeline->NextAnnouncementTime(), Noon + 23 * Second);
        Open(Special);
        Pipeline->AnnounceHeldFrequency(Noon + 24 * Second);
        QCOMPARE(Pipeline->NextAnnouncementTime(), Noon + 47 * Second);
        Close();
        QVERIFY(Trail->Steps.filter("speak").isEmpty());
        Pipeline->SetAnnouncementInterval(40);
        Pipeline->AnnounceHeldFrequency(Noon + 48 * Second);
        QCOMPARE(Pipeline->NextAnnouncementTime(), Noon + 88 * Second);
        QCOMPARE(Trail->Steps.filter("speak"), QStringList {"speak 'Frequency held.. 118.1 megahertz'"});

        // A scan or search ends the hold.
        Pipeline->ReleaseHold();
        QVERIFY(!Pipeline->FrequencyHeld());
        QVERIFY(Pipeline->HeldAnnouncement().isEmpty());
        QCOMPARE(Pipeline->NextAnnouncementTime(), 0.0);
        QCOMPARE(Trail->Steps.last(), QString("hold released"));
        Pipeline.reset(); // before the receiver's driver
    }

    // The reminder keeps its interval when the clocks go back an hour: it is timed on the monotonic clock,
    // so 24 s after scheduling it is due although the wall clock reads 59:36 earlier.
    void heldReminderKeepsItsIntervalAcrossTheAutumnChange()
    {
        ReceiverState state = ReceiverState::Empty();
        *state.Memory('A', 5) = HeldMemory(Special, "Tower");
        SimulatedReceiver<TDBAOR8200> receiver(QuickOptions(state), nullptr, Module.get());
        MakePipeline(*receiver.driver);
        AddSpecial(Special, clMaroon, false, true, false);
        Open(Special);
        Close();
        QVERIFY(Pipeline->FrequencyHeld());
        Trail->Clear();
        Pipeline->AnnounceHeldFrequency(); // schedules
        const TDateTime scheduled = Pipeline->NextAnnouncementTime();
        QCOMPARE(scheduled, (Monotonic + 23000) / MillisecondsPerDay);
        Wall += (24 - 3600) * Second;
        Monotonic += 24000;
        Pipeline->AnnounceHeldFrequency(); // due: spoken and scheduled again
        QCOMPARE(Pipeline->NextAnnouncementTime(), (Monotonic + 23000) / MillisecondsPerDay);
        QCOMPARE(Trail->Steps.filter("speak").size(), 1);
        Pipeline.reset();
    }

    // The last report tells what the receiver was doing, also when it opened no period.
    void lastReportedActivity_data()
    {
        QTest::addColumn<bool>("isSearch");
        QTest::addColumn<char>("bank");
        QTest::addColumn<int>("kind");
        QTest::addColumn<char>("activityBank");
        QTest::newRow("scan") << false << 'C' << int(TReportedActivity::Scan) << 'C';
        QTest::newRow("search") << true << 'b' << int(TReportedActivity::Search) << 'b';
        QTest::newRow("unknown bank") << false << '?' << int(TReportedActivity::None) << char(0);
    }
    void lastReportedActivity()
    {
        QFETCH(bool, isSearch);
        QFETCH(char, bank);
        QFETCH(int, kind);
        QFETCH(char, activityBank);
        QCOMPARE(Pipeline->LastReportedActivity(), TReportedActivity {});
        Pipeline->HandleReport(Report(true, 50, 0, isSearch, bank, 3));
        QCOMPARE(Pipeline->LastReportedActivity(),
            (TReportedActivity {TReportedActivity::TKind(kind), activityBank}));
    }
};

QTEST_GUILESS_MAIN(SquelchPipelineCoreTest)
#include "SquelchPipelineCoreTest.moc"
