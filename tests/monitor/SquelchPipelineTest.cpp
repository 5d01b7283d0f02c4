// The main window's wiring of the squelch pipeline, offscreen: squelch reports handed to HandleAOR8200Squelch
// reach the pipeline, the window's widgets show what it signals, and the window records for it through its
// audio controller (fake sound devices); the receiver (where one is needed) is a simulator on a
// pseudo-terminal. Also the Audio and Record actions and the stored switches. The pipeline's own steps are
// tested without a window in SquelchPipelineCoreTest.

#include "../app/TestDatabase.h"
#include "../audio/EventLogCapture.h"
#include "ReceiverSimulator.h"
#include "SquelchTables.h"
#include "app/VarnockApplicationUnit.h"
#include "audio/AudioControllerUnit.h"
#include "audio/AudioDeviceUnit.h"
#include "data/DataModuleUnit.h"
#include "monitor/MainFormUnit.h"
#include "monitor/SquelchPipelineUnit.h"
#include "receiver/DBAOR8200Unit.h"
#include "receiver/SerialCommUnit.h"
#include "support/DateTimeUnit.h"
#include "support/FrequencyTextUnit.h"

#include <QAction>
#include <QCandlestickSeries>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <QScopeGuard>

#include <deque>
#include <memory>

namespace {

constexpr std::int32_t Frequency = 145500000;
constexpr std::int32_t Special = 118100000;

// Capture that the test fills: full buffers come back as posted calls, as from a real device.
class TFakeCapture : public QObject, public TAudioCaptureDevice {
public:
    void Open(const TAudioFormat&, BufferHandler onFull) override
    {
        if (FailOpen)
            throw EAudioDevice("waveInOpen 2");
        OnFull = std::move(onFull);
    }
    void Start() override { }
    void AddBuffer(TCaptureBuffer* buffer) override { Queued.push_back(buffer); }
    void Reset() override
    {
        while (!Queued.empty())
            HandBack(0);
    }
    void Close() override { Queued.clear(); }

    // One quarter of a second of a constant sample value, delivered now.
    void Deliver(char value)
    {
        if (Queued.empty())
            return;
        HandBack(value, Queued.front()->Data.size());
        QCoreApplication::processEvents();
    }

    bool FailOpen = false;
    std::deque<TCaptureBuffer*> Queued;

private:
    void HandBack(char value, qint64 bytes = 0)
    {
        TCaptureBuffer* buffer = Queued.front();
        Queued.pop_front();
        buffer->Data.fill(value);
        buffer->BytesRecorded = bytes;
        buffer->Done = true;
        QMetaObject::invokeMethod(
            this, [handler = OnFull, buffer] { handler(buffer); }, Qt::QueuedConnection);
    }

    BufferHandler OnFull;
};

class TFakeOutput : public QObject, public TAudioOutputDevice {
public:
    void Open(const TAudioFormat&, BufferHandler onDone) override
    {
        ++Opens;
        if (FailOpen)
            throw EAudioDevice("waveOutOpen 2");
        OnDone = std::move(onDone);
    }
    void Write(TOutputBuffer* buffer) override
    {
        buffer->Done = true;
        QMetaObject::invokeMethod(
            this, [handler = OnDone, buffer] { handler(buffer); }, Qt::QueuedConnection);
    }
    void Reset() override { }
    void Close() override { }

    int Opens = 0;
    bool FailOpen = false;

private:
    BufferHandler OnDone;
};

// Answers every modal box (the start-up search's "AOR8200 not found").
class TBoxAnswerer : public QObject {
public:
    TBoxAnswerer()
    {
        connect(&Timer, &QTimer::timeout, this, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                AnswerNegatively(modal);
        });
        Timer.start(10);
    }

private:
    QTimer Timer;
};

// By the mode bits (WriteUser tells what this user may do, and root may always write).
bool IsReadOnly(const QString& path)
{
    const QFileDevice::Permissions writable
        = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return (QFileInfo(path).permissions() & writable) == 0;
}

} // namespace

class SquelchPipelineTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> Folder;
    std::unique_ptr<TDataModule1> Module;
    std::unique_ptr<TVarnockMainForm> Form;
    std::unique_ptr<ReceiverSimulator> Simulator;
    std::unique_ptr<TEventLogCapture> Log;
    TFakeCapture* Capture = nullptr;
    TFakeOutput* Output = nullptr;

    void Exec(const QString& sql)
    {
        QSqlQuery query(Module->Database());
        QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
    }

    TLogRow LogRow(std::int32_t frequency) { return LogRowOf(Module->Database(), frequency); }
    void AddSpecial(std::int32_t frequency, TColor colour, bool readOnly, bool hold, bool switchOn)
    {
        QVERIFY(AddSpecialFrequency(Module->Database(), frequency, colour, readOnly, hold, switchOn));
    }

    // The window on fake sound devices; with a receiver when one was started.
    void CreateForm()
    {
        auto capture = std::make_unique<TFakeCapture>();
        auto output = std::make_unique<TFakeOutput>();
        Capture = capture.get();
        Output = output.get();
        TVarnockMainForm::UseAudioDevicesForTesting(std::move(capture), std::move(output));
        Module->SetOptionString(
            "SerialPortDevices", Simulator ? Simulator->DevicePath() : Folder->filePath("no-receiver"));
        SetSerialPortTable({Simulator ? Simulator->DevicePath() : Folder->filePath("no-receiver")});
        TBoxAnswerer answerer;
        Form = std::make_unique<TVarnockMainForm>(*Module);
        Log->Clear();
    }

    void Open(
        std::int32_t frequency, int level = 120, bool isSearch = false, char bank = 'A', int channel = 5)
    {
        Form->HandleAOR8200Squelch(
            Form->Driver.get(), true, std::uint8_t(level), frequency, isSearch, bank, channel);
    }
    void Close(int level = 12, bool isSearch = false, char bank = 'A', int channel = 5)
    {
        Form->HandleAOR8200Squelch(
            Form->Driver.get(), false, std::uint8_t(level), 0, isSearch, bank, channel);
    }

    // A receiver whose first stored channel of bank A is a special frequency that holds; its frequency.
    std::int32_t StartHoldableReceiver(int& channel)
    {
        SimulatorOptions options;
        Simulator = std::make_unique<ReceiverSimulator>(options);
        const ReceiverState state = Simulator->State();
        channel = -1;
        for (int candidate = 0; candidate < state.BankSize('A') && channel < 0; ++candidate) {
            if (!state.Memory('A', candidate)->isEmpty)
                channel = candidate;
        }
        if (channel < 0)
            return 0;
        const std::int32_t stored = state.Memory('A', channel)->frequency;
        AddSpecial(stored, clMaroon, false, true, false);
        return stored;
    }

    QChart* ActivityChart() const
    {
        return Form->findChild<QChartView*>(QStringLiteral("ActivityChartView"))->chart();
    }
    QCandlestickSeries* Bars() const
    {
        QChart* audio = Form->findChild<QChartView*>(QStringLiteral("AudioChartView"))->chart();
        for (QAbstractSeries* series : audio->series()) {
            if (series->objectName() == QLatin1String("Series4"))
                return qobject_cast<QCandlestickSeries*>(series);
        }
        return nullptr;
    }

    QStringList Wavs() const
    {
        return QDir(Form->RecordingDirectory()).entryList({"*.Wav"}, QDir::Files, QDir::Name);
    }

private Q_SLOTS:
    void init()
    {
        Folder = std::make_unique<QTemporaryDir>();
        QVERIFY(!PrepareProgramFolder(*Folder).isEmpty());
        Module = std::make_unique<TDataModule1>();
        Exec("DELETE FROM OptionsTable_");
        Module->SetOptionString("RecordedWaveFileDirectory", Folder->filePath("recordings"));
        Log = std::make_unique<TEventLogCapture>();
    }

    void cleanup()
    {
        Form.reset();
        Simulator.reset();
        Module.reset();
        Log.reset();
        Folder.reset();
        SetSerialPortTable({});
    }

    // Every report's level on the bar, also one that opens no period.
    void reportShowsItsLevel()
    {
        CreateForm();
        Open(25, 77);
        QVERIFY(!Form->SquelchPeriodOpen());
        QCOMPARE(Form->SquelchProgressBar->value(), 77);
        QCOMPARE(Form->SquelchProgressBar->toolTip(), QString("Squelch 77"));
        Close(44);
        QCOMPARE(Form->SquelchProgressBar->value(), 44);
    }

    // One period with recording on: the lines in order, one WAV with the delivered samples, the log row.
    void periodWithRecording()
    {
        CreateForm();
        Form->RecordOnAction->trigger();
        QCOMPARE(Form->SquelchRecordAction->property("imageIndex").toInt(), 22);
        QVERIFY(Form->SquelchRecordToolButton->isChecked());

        Open(Frequency, 130);
        const QString file = Form->SquelchPipeline()->LastRecordingFileName();
        QVERIFY(QFileInfo(file).fileName().startsWith(" 145.500000 MHz_"));
        QCOMPARE(Form->TraceColour(), clGreen);
        QCOMPARE(Form->windowTitle(), "Varnock " + QFileInfo(file).fileName());
        Capture->Deliver(7);
        Capture->Deliver(7);
        QTest::qWait(200);
        Close(15);

        QCOMPARE(Log->Messages(),
            QStringList({" 145.500000 MHz  A05    Squelch Open 130", "Recording Start " + file,
                "Recording Stop " + file + "  44096 data bytes",
                " 145.500000 MHz  A05    Squelch Close 15\r\n"}));
        const std::vector<TColor> colours = {clGreen, clPurple, clPurple, clGreen};
        QCOMPARE(Log->Colours(), colours);
        QCOMPARE(Form->TraceColour(), clGray);
        QCOMPARE(Form->windowTitle(), QString("Varnock"));
        QCOMPARE(Form->SquelchPipeline()->CurrentFrequency(), 0);
        QCOMPARE(Wavs().size(), 1);
        QFile wav(file);
        QVERIFY(wav.open(QIODevice::ReadOnly));
        QCOMPARE(wav.size(), 44 + 44096);
        QVERIFY(!IsReadOnly(file)); // not a special frequency
        QCOMPARE(LogRow(Frequency).Count, 1);
        // The closed period reaches both charts: one bar, one opening in the activity's title.
        QCOMPARE(Bars()->count(), 1);
        QVERIFY2(ActivityChart()->title().endsWith("   1"), qPrintable(ActivityChart()->title()));
    }

    // A second opening without a closing: the controller stops the first recording as the second starts.
    void twoOpeningsInARow()
    {
        CreateForm();
        Form->RecordOnAction->trigger();
        Open(Frequency);
        const QString first = Form->SquelchPipeline()->LastRecordingFileName();
        Capture->Deliver(1);
        QTest::qWait(5);
        Open(Frequency);
        const QString second = Form->SquelchPipeline()->LastRecordingFileName();
        QVERIFY(first != second);
        Capture->Deliver(2);
        Close();
        const QStringList messages = Log->Messages();
        QCOMPARE(messages.filter("Recording Start ").size(), 2);
        QCOMPARE(messages.filter("Recording Stop ").size(), 2);
        // The second opening's line, then the first file's stop, then the second start.
        QCOMPARE(messages.indexOf(
                     QRegularExpression("^Recording Stop " + QRegularExpression::escape(first) + ".*")),
            3);
        QCOMPARE(Wavs().size(), 2);
    }

    // A period in which no sample arrived leaves no file behind.
    void emptyRecordingIsDeleted()
    {
        CreateForm();
        Form->RecordOnAction->trigger();
        Open(Frequency);
        const QString file = Form->SquelchPipeline()->LastRecordingFileName();
        Close();
        QVERIFY(Log->Messages().contains("Recording Stop " + file + "  0 data bytes"));
        QVERIFY(Log->Messages().contains(file + " contains no data - deleted"));
        QVERIFY(Wavs().isEmpty());
    }

    // The driver's reports switched off while the squelch is open (a transfer) end the period there: its
    // recording is closed and its closing logged.
    void reportsSwitchedOffEndTheOpenPeriod()
    {
        CreateForm();
        Form->RecordOnAction->trigger();
        Open(Frequency);
        const QString file = Form->SquelchPipeline()->LastRecordingFileName();
        Q_EMIT Form->Driver->SquelchReportsSwitchedOff();
        QVERIFY(!Form->SquelchPeriodOpen());
        QVERIFY(Log->Messages().filter("Recording Stop " + file).size() == 1);
        QVERIFY(Log->Messages().last().contains("Squelch Close"));
        QVERIFY(Form->AudioController()->CurrentRecordingFileName().isEmpty());
    }

    // The clock timer drives the held-frequency reminder on the monotonic clock: 24 s after scheduling it is
    // due although the wall clock went back an hour.
    void heldReminderKeepsItsIntervalAcrossTheAutumnChange()
    {
        QDateTime wall = QDateTime(QDate(2026, 10, 25), QTime(0, 59, 50), Qt::UTC);
        qint64 monotonic = 5000;
        SetClocksForTesting([&] { return wall; }, [&] { return monotonic; });
        const auto restore = qScopeGuard([] { SetClocksForTesting({}, {}); });
        int channel = -1;
        const std::int32_t stored = StartHoldableReceiver(channel);
        CreateForm();
        Open(stored, 150, false, 'A', channel);
        Close();
        QVERIFY(Form->SquelchPipeline()->FrequencyHeld());
        Form->ClockTimer->stop();
        Form->ClockTimerTimer(); // schedules
        const TDateTime scheduled = Form->SquelchPipeline()->NextAnnouncementTime();
        QVERIFY(scheduled != 0);
        wall = wall.addSecs(24 - 3600);
        monotonic += 24000;
        Form->ClockTimerTimer(); // due: spoken and scheduled again
        QVERIFY2(Form->SquelchPipeline()->NextAnnouncementTime() > scheduled,
            qPrintable(
                QString::number((Form->SquelchPipeline()->NextAnnouncementTime() - scheduled) * 86400)));
        Form->ClockTimer->stop();
    }

    // A recording that cannot start: the controller logs the folder's outage in red, the traces turn red and
    // no recording stops at the closing.
    void recordingThatCannotStartStillCounts()
    {
        QFile blocker(Folder->filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Module->SetOptionString("RecordedWaveFileDirectory", blocker.fileName()); // a file, not a folder
        AddSpecial(Frequency, clNavy, true, false, false);
        CreateForm();
        Form->RecordOnAction->trigger();
        Open(Frequency);
        QCOMPARE(Form->TraceColour(), clRed);
        const QStringList messages = Log->Messages();
        QCOMPARE(messages.size(), 2);
        // The folder's outage is told once, in red.
        QVERIFY2(messages[1].startsWith("No recording: the folder "), qPrintable(messages.join("\n")));
        QCOMPARE(Log->Colours()[1], clRed);
        Close();
        QCOMPARE(Log->Messages().filter("Recording Stop").size(), 0);
        QVERIFY(Log->Messages().last().contains("Squelch Close"));
    }

    // Read-only marking reaches the file on disk, and only the recording of the period that closes.
    void readOnlyMarksOnlyThisPeriodsRecording()
    {
        AddSpecial(Special, clMaroon, true, false, false);
        CreateForm();
        Form->RecordOnAction->trigger();
        Open(Frequency);
        const QString plain = Form->SquelchPipeline()->LastRecordingFileName();
        Capture->Deliver(1);
        Close();
        QVERIFY(!IsReadOnly(plain));

        Form->RecordOffAction->trigger();
        QCOMPARE(Form->SquelchRecordAction->property("imageIndex").toInt(), 23);
        Open(Special);
        Capture->Deliver(1);
        Close();
        QVERIFY(!IsReadOnly(plain)); // the earlier period's file is left alone

        Form->RecordOnAction->trigger();
        Open(Special);
        const QString special = Form->SquelchPipeline()->LastRecordingFileName();
        Capture->Deliver(1);
        Close();
        QVERIFY(IsReadOnly(special));
        QVERIFY(!IsReadOnly(plain));
    }

    // Switching Record off during a period closes the file at once; on again records from the next opening.
    void recordSwitchedDuringAPeriod()
    {
        CreateForm();
        Form->SquelchRecordAction->trigger();
        QVERIFY(Form->SquelchRecordOn());
        Open(Frequency);
        Capture->Deliver(1);
        Form->SquelchRecordAction->trigger();
        QVERIFY(!Form->SquelchRecordOn());
        QVERIFY(Form->AudioController()->CurrentRecordingFileName().isEmpty());
        QCOMPARE(Log->Messages().filter("Recording Stop ").size(), 1);
        Form->RecordOnAction->trigger();
        Capture->Deliver(1);
        QVERIFY(Form->AudioController()->CurrentRecordingFileName().isEmpty());
        Close();
        QCOMPARE(Wavs().size(), 1);
    }

    // A burst of openings and closings: one file each, none left open.
    void burstOfPeriods()
    {
        CreateForm();
        Form->RecordOnAction->trigger();
        constexpr int Periods = 100;
        for (int period = 0; period < Periods; ++period) {
            Open(Frequency + 12500 * (period % 4));
            Capture->Deliver(char(period));
            Close();
            QTest::qWait(1); // distinct file names
        }
        QCOMPARE(Wavs().size(), Periods);
        QVERIFY(Form->AudioController()->CurrentRecordingFileName().isEmpty());
        QCOMPARE(Log->Messages().filter("Squelch Close").size(), Periods);
    }

    // Special frequency with switch-on: live audio on, its button down and playback stopped, only when auto
    // switch-on is on.
    void audioSwitchOn_data() { AudioSwitchOnCases(); }
    void audioSwitchOn()
    {
        QFETCH(bool, autoSwitchOn);
        QFETCH(bool, switchAttribute);
        QFETCH(bool, expectOn);
        AddSpecial(Special, clNavy, false, false, switchAttribute);
        Module->SetOptionBoolean("AudioAutoSwitchOn", autoSwitchOn);
        CreateForm();
        QCOMPARE(Form->Autoswitchon1->text(),
            QString(autoSwitchOn ? "Disable Auto Switch On" : "Enable Auto Switch On"));
        Form->PlayWavesAction->setProperty("Tag", 3);
        Open(Special);
        QCOMPARE(Form->OutputAudioOn(), expectOn);
        QCOMPARE(Form->AudioToggleToolButton->isChecked(), expectOn);
        QCOMPARE(Form->PlayWavesAction->property("Tag").toInt(), expectOn ? 0 : 3);
        if (expectOn)
            QVERIFY(!Form->MediaPlayerScrollBar->isEnabled() && !Form->MediaPlayer1->isEnabled());
        // The live output plays the captured buffers.
        Capture->Deliver(5);
        QTRY_COMPARE(Form->AudioController()->OutputBufferCount(), 0);
        QCOMPARE(Capture->Queued.size(), std::size_t(4)); // re-queued after playing
        QCOMPARE(Form->LongCommentPanel->text(), QString()); // no hold attribute
    }

    // Without a receiver the failed hold shows in the special frequency's colour.
    void holdWithoutAReceiver()
    {
        AddSpecial(Special, clMaroon, false, true, false);
        CreateForm();
        Open(Special);
        QCOMPARE(Form->LongCommentPanel->text(), QString(" 118.100000 MHz - FAILED to hold frequency"));
        QCOMPARE(Form->LongCommentPanel->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    }

    // With a receiver: the pipeline holds through the window's driver, the panel shows the hold, the window's
    // reminder step reaches the pipeline, and Scan ends the hold and clears the panel.
    void holdOnAReceiver()
    {
        int channel = -1;
        const std::int32_t stored = StartHoldableReceiver(channel);
        QVERIFY(channel >= 0);
        CreateForm();
        QVERIFY(Form->Driver->GetCommPortNumber() != 0);
        // The copy holds the channel: a read through it would not reach the receiver.
        MemoryChannelRecord copy;
        Form->Driver->ReadMemoryRecord('A', channel, copy);
        Simulator->ClearRecords();

        Open(stored, 150, false, 'A', channel);
        QVERIFY(Form->SquelchPipeline()->FrequencyHeld());
        const QString recall = QString("MRA%1").arg(channel, 2, 10, QChar('0'));
        QVERIFY2(Simulator->ReceivedCommands().contains(recall.toLatin1()),
            qPrintable(QString::fromLatin1(Simulator->ReceivedCommands().join(' '))));
        const QString text = Form->LongCommentPanel->text();
        QVERIFY2(text.startsWith(FormatFrequency(stored, 0) + " - Frequency Held \r"), qPrintable(text));
        QVERIFY(QDateTime::fromString(text.section('\r', 1), "yyyy-MM-dd  hh:mm:ss.zzz").isValid());
        QCOMPARE(Form->LongCommentPanel->palette().color(QPalette::WindowText), QColor(128, 0, 0));
        Close();

        Form->ClockTimer->stop();
        const TDateTime noon = 45321.5;
        Form->AnnounceHeldFrequency(noon);
        QCOMPARE(Form->SquelchPipeline()->NextAnnouncementTime(), noon + 23 / 86400.0);

        // A scan ends the hold.
        Form->AOR8200ScanAction->trigger();
        QVERIFY(!Form->SquelchPipeline()->FrequencyHeld());
        QCOMPARE(Form->SquelchPipeline()->NextAnnouncementTime(), 0.0);
        QCOMPARE(Form->LongCommentPanel->text(), QString());
    }

    // Audio On that cannot open: one red line, the button stays up, the next press tries again; the toggle.
    void audioActions()
    {
        CreateForm();
        Output->FailOpen = true;
        Form->AudioOnAction->trigger();
        QVERIFY(!Form->OutputAudioOn());
        QVERIFY(!Form->AudioToggleToolButton->isChecked());
        QCOMPARE(Log->Messages().size(), 1);
        QCOMPARE(Log->Colours()[0], clRed);
        Form->AudioOffAction->trigger(); // nothing to close, no error
        QCOMPARE(Log->Messages().size(), 1);

        Output->FailOpen = false;
        Form->AudioToggleToolButton->click();
        QCOMPARE(Output->Opens, 2);
        QVERIFY(Form->OutputAudioOn());
        QVERIFY(Form->AudioToggleToolButton->isChecked());
        QCOMPARE(Form->AudioToggleAction->property("imageIndex").toInt(), 1);
        Form->AudioToggleToolButton->click();
        QVERIFY(!Form->OutputAudioOn());
        QVERIFY(!Form->AudioToggleToolButton->isChecked());
        QCOMPARE(Form->AudioToggleAction->property("imageIndex").toInt(), 0);

        Form->Autoswitchon1->trigger();
        QVERIFY(Form->AudioAutoSwitchOn());
        QCOMPARE(Form->Autoswitchon1->text(), QString("Disable Auto Switch On"));
    }

    // The stored switches take effect at start-up and are written back at closing.
    void optionsAtStartUpAndClosing()
    {
        Module->SetOptionBoolean("SquelchRecordOn", true);
        Module->SetOptionBoolean("OutputAudioOn", true);
        CreateForm();
        QVERIFY(Form->SquelchRecordOn());
        QVERIFY(Form->OutputAudioOn());
        QVERIFY(Form->AudioController()->InputAudioOn());
        QCOMPARE(Form->AudioController()->InputFormat().Channels, 2);
        QCOMPARE(Form->RecordingDirectory(), Folder->filePath("recordings") + "/Varnock/");
        Form->RecordOffAction->trigger();
        Form->Autoswitchon1->trigger();
        Form->close();
        QVERIFY(!Form->AudioController()->InputAudioOn());
        QVERIFY(!Form->AudioController()->OutputAudioOn());
        QCOMPARE(Module->GetOptionBoolean("SquelchRecordOn"), false);
        QCOMPARE(Module->GetOptionBoolean("OutputAudioOn"), true);
        QCOMPARE(Module->GetOptionBoolean("AudioAutoSwitchOn"), true);
    }
};

QTEST_MAIN(SquelchPipelineTest)
#include "SquelchPipelineTest.moc"
