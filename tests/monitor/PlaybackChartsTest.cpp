// The main window's playback and charts on a real window offscreen: recordings played end to end through the
// real media player, stopping, moving and purging; bars, their colours after a reload, titles and the
// activity series kept across a save and load.

#include "../app/TestDatabase.h"
#include "../audio/EventLogCapture.h"
#include "../audio/PrivatePulse.h"

#include "audio/AudioControllerUnit.h"
#include "audio/AudioFormatUnit.h"
#include "audio/WaveFileUnit.h"
#include "audio/WaveLibraryUnit.h"
#include "data/DataModuleUnit.h"
#include "monitor/ActivityBinsUnit.h"
#include "monitor/MainFormUnit.h"
#include "receiver/SerialCommUnit.h"

#include <QAction>
#include <QApplication>
#include <QCandlestickSeries>
#include <QCandlestickSet>
#include <QChart>
#include <QChartView>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineSeries>
#include <QProgressBar>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// The private sound server for the whole run: main starts it before the QApplication exists and
// stops it after. initTestCase skips every test when it reports a problem, and
// withTheServerGoneEveryFileStays kills and restarts it.
TPrivatePulse Pulse;

// Frequencies are in hertz. initTestCase gives this one clRed and a lookup row, whose two names
// appear in the bar title that barTitleOnClickHiddenOnChartClick checks.
constexpr std::int32_t RedSpecial = 145500000; // special, shown red, with a lookup comment
constexpr std::int32_t BlackSpecial = 27555000; // special with display colour 0
// This frequency has no row in either table, so its bar keeps the series colour. It is also the
// frequency in the name of the last file played, which is where the playing marker ends.
constexpr std::int32_t Plain = 430000000;

// Runs one SQL statement through the global data module, so it is called only after initTestCase
// has made that module. The QVERIFY2 message carries the database's error text.
void Exec(const QString& sql)
{
    QSqlQuery query(DataModule1->Database());
    QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
}

// A 1 kHz tone, 16-bit mono at 22050 samples per second.
void WriteWave(const QString& path, double seconds)
{
    // With the sample count worked out below, 4 s gives 88200 samples, which is 176400 zero bytes
    // before the tone is written in.
    TAudioFormat format = InitialAudioFormat();
    TWaveFileWriter writer;
    writer.OpenWaveFile(path, format);
    QByteArray samples(qsizetype(seconds * 22050) * 2, '\0');
    // Each sample has amplitude 8000 and phase 2π·1000·i/22050. It is stored little-endian at byte
    // 2i, the byte order of WAV sample data.
    for (qsizetype i = 0; i < samples.size() / 2; ++i)
        qToLittleEndian<qint16>(
            qint16(8000 * std::sin(2 * std::numbers::pi * 1000 * double(i) / 22050)), samples.data() + 2 * i);
    writer.WriteWaveData(samples.constData(), samples.size());
    writer.CloseWaveFile();
}

// Closes the "not found" box that the receiver search shows while the window is made.
class TBoxCloser {
public:
    // Every 10 ms the timer rejects whatever modal dialog is active. It fires from whichever event
    // loop is running at the time, including one the window's constructor may enter for its box.
    TBoxCloser()
    {
        QObject::connect(&Timer, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                box->reject();
        });
        Timer.start(10);
    }

private:
    // The timer is a member, so it stops when the closer goes out of scope at the end of the block
    // in initTestCase.
    QTimer Timer;
};

// Returns the first series whose objectName matches. It returns nullptr when none matches or when
// the match is not a TSeries, because qobject_cast yields null.
template <class TSeries> TSeries* SeriesOf(QChart* chart, const char* name)
{
    for (QAbstractSeries* series : chart->series()) {
        if (series->objectName() == QLatin1String(name))
            return qobject_cast<TSeries*>(series);
    }
    return nullptr;
}

} // namespace

// One window and one data module are made in initTestCase and shared by every test. init clears
// the charts and empties the recordings folder before each test, so no test sees another's bars or
// files.
class PlaybackChartsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void barsKeepTheirColoursAcrossAReload();
    void barTitleOnClickHiddenOnChartClick();
    void activitySeriesSurviveSaveAndLoad();

    void emptyFolderEndsAtOnce();
    void playsTwoFilesEndToEndThenMovesAndPurges();
    void stoppingMidFile_data();
    void stoppingMidFile();
    void recordingBeingWrittenIsLeftAlone();
    void withTheServerGoneEveryFileStays();

private:
    // initTestCase checks that this path lies under the temporary program folder, so init's
    // removeRecursively stays inside it.
    QString Recordings() const { return Window->RecordingDirectory(); }
    // The bars are the candlestick series named Series4. This returns nullptr if that series is
    // missing.
    QCandlestickSeries* Bars() const { return SeriesOf<QCandlestickSeries>(AudioChart(), "Series4"); }
    // The colour drawn in the middle of a bar.
    QColor BarColour(QCandlestickSeries* bars, int index) const
    {
        // Samples the pixel at the bar's frequency and half its height. For a bar closing at
        // 75/86400 that is 37.5/86400, which is mapped from chart to scene to view coordinates and
        // read from a fresh grab of the view. The window must therefore be shown and laid out.
        auto* view = Window->findChild<QChartView*>(QStringLiteral("AudioChartView"));
        QCandlestickSet* set = bars->sets().at(index);
        const QPointF middle = AudioChart()->mapToScene(
            AudioChart()->mapToPosition(QPointF(set->timestamp(), set->close() / 2), bars));
        return view->grab().toImage().pixelColor(view->mapFromScene(middle));
    }
    QChart* AudioChart() const
    {
        return Window->findChild<QChartView*>(QStringLiteral("AudioChartView"))->chart();
    }
    // trigger returns only once playback has ended, so callers check results straight after it.
    // Timers still fire during it, and stoppingMidFile relies on that.
    void Play();

    // The members are destroyed in reverse order, so the temporary folder outlives the module and
    // the window that use its files.
    QTemporaryDir ProgramFolder;
    std::unique_ptr<TDataModule1> DataModule;
    std::unique_ptr<TVarnockMainForm> Window;
};

void PlaybackChartsTest::initTestCase()
{
    // A QSKIP in initTestCase skips the whole test case, so nothing runs without the private sound
    // server.
    if (!Pulse.Problem.isEmpty())
        QSKIP(qPrintable(Pulse.Problem));
    QVERIFY(!PrepareProgramFolder(ProgramFolder).isEmpty());
    DataModule = std::make_unique<TDataModule1>();
    DataModule->SetOptionString(QStringLiteral("RecordedWaveFileDirectory"), ProgramFolder.filePath("rec"));
    // The special and lookup rows are inserted before the window is built, so the window can
    // colour and name bars from them.
    Exec(QStringLiteral("INSERT INTO SpecialFrequenciesTable_ VALUES (%1, %2, 0, 0, 0)")
             .arg(RedSpecial)
             .arg(clRed));
    Exec(QStringLiteral("INSERT INTO SpecialFrequenciesTable_ VALUES (%1, 0, 0, 0, 0)").arg(BlackSpecial));
    Exec(QStringLiteral("INSERT INTO FrequencyLookupTable_ VALUES (%1, 0, 'Tower', 'Approach east')")
             .arg(RedSpecial));
    // No serial port to search.
    SetSerialPortTable({ProgramFolder.filePath("no-such-tty")});
    {
        const TBoxCloser closer;
        Window = std::make_unique<TVarnockMainForm>(*DataModule);
    }
    // A fixed size gives the bars a definite pixel extent. Waiting for exposure ensures grabs and
    // mouse clicks hit drawn content.
    Window->resize(700, 600);
    Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
    QVERIFY(Recordings().startsWith(ProgramFolder.path()));
}

void PlaybackChartsTest::cleanupTestCase()
{
    // The window is released before the data module it was built on.
    Window.reset();
    DataModule.reset();
}

void PlaybackChartsTest::init()
{
    Window->ClearCharts();
    QDir(Recordings()).removeRecursively();
    QVERIFY(QDir().mkpath(Recordings()));
    // The separator sound is removed so that only playsTwoFilesEndToEndThenMovesAndPurges, which
    // copies one when the build has it, plays with a separator.
    QFile::remove(SeparatorSoundFile());
}

void PlaybackChartsTest::barsKeepTheirColoursAcrossAReload()
{
    // Durations are in days, so 30/86400 is 30 s.
    Window->UpdateDistributionBar(Plain, 0, 30 / 86400.0);
    Window->UpdateDistributionBar(RedSpecial, clRed, 10 / 86400.0);
    Window->UpdateDistributionBar(BlackSpecial, 0, 20 / 86400.0);
    Window->UpdateDistributionBar(RedSpecial, clBlue, 15 / 86400.0); // heard again: grows, keeps its colour
    QCandlestickSeries* bars = Bars();
    QVERIFY(bars);
    QCOMPARE(bars->count(), 3);
    // RGB(235, 237, 235) is the fill of bars that have no colour of their own.
    const QColor series(235, 237, 235);
    // In frequency order: 27.555, 145.5, 430.
    QCOMPARE(bars->sets().at(1)->close(), 15 / 86400.0);
    QCOMPARE(BarColour(bars, 0), series);
    QCOMPARE(BarColour(bars, 1), QColor(Qt::red));
    QCOMPARE(BarColour(bars, 2), series);

    Window->SaveSeries();
    Window->ClearCharts();
    // ClearCharts empties the same series object, so the bars pointer is still used after
    // LoadSeries.
    QCOMPARE(bars->count(), 0);
    Window->LoadSeries();
    QCOMPARE(bars->count(), 3);
    // A special frequency with display colour 0 comes back black; the others as they were.
    QCOMPARE(BarColour(bars, 0), QColor(Qt::black));
    QCOMPARE(BarColour(bars, 1), QColor(Qt::red));
    QCOMPARE(BarColour(bars, 2), series);
    QCOMPARE(bars->sets().at(2)->close(), 30 / 86400.0);
}

void PlaybackChartsTest::barTitleOnClickHiddenOnChartClick()
{
    Window->UpdateDistributionBar(Plain, 0, 40 / 86400.0);
    Window->UpdateDistributionBar(RedSpecial, clRed, 75 / 86400.0);
    QChart* chart = AudioChart();
    QVERIFY(chart->title().isEmpty());
    QCoreApplication::processEvents();

    // A real click on the middle of the 145.5 MHz bar.
    auto* view = Window->findChild<QChartView*>(QStringLiteral("AudioChartView"));
    // The x value is in MHz and y is in days. Clicking halfway between the top and the base lands
    // inside the bar however tall the chart draws it.
    const QPointF top = chart->mapToPosition(QPointF(145.5, 75 / 86400.0), Bars());
    const QPointF base = chart->mapToPosition(QPointF(145.5, 0), Bars());
    QTest::mouseClick(
        view->viewport(), Qt::LeftButton, {}, view->mapFromScene(chart->mapToScene((top + base) / 2)));
    // 75 s is shown as 00:01:15, followed by the two names from the lookup row.
    QCOMPARE(chart->title(), QStringLiteral(" 145.500000 MHz  00:01:15  Tower  Approach east"));
    QCOMPARE(chart->titleBrush().color(), QColor(Qt::red));

    // Anywhere else hides it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(3, 3));
    QVERIFY(chart->title().isEmpty());

    // The bars are in frequency order, so index 1 is the 430 MHz bar. It has no lookup row, so its
    // title carries no names.
    Window->DistributionBarClick(1);
    QCOMPARE(chart->title(), QStringLiteral(" 430.000000 MHz  00:00:40"));
    QCOMPARE(chart->titleBrush().color(), QColor(Qt::black)); // the series' own colour
}

void PlaybackChartsTest::activitySeriesSurviveSaveAndLoad()
{
    const TDateTime t = Now();
    Window->AddActivityPoint(5, 720, 12.5, t);
    Window->AddActivityPoint(5, 720, 2, t + 1.0 / 86400);
    auto* activity = Window->findChild<QChartView*>(QStringLiteral("ActivityChartView"))->chart();
    // Both points fall into one bin, one second apart. The title shows their sum, 12.5 + 2 = 14.5,
    // and the count, 2.
    QCOMPARE(activity->title(), QStringLiteral("14.5   2"));
    auto* squelch = SeriesOf<QLineSeries>(activity, "LineSeries3");
    auto* openings = SeriesOf<QLineSeries>(activity, "LineSeries4");
    QVERIFY(squelch && openings);
    QCOMPARE(squelch->count(), 1);
    QCOMPARE(openings->at(0).y(), 2.0);

    Window->SaveSeries();
    Window->ClearCharts();
    QCOMPARE(squelch->count(), 0);
    QVERIFY(activity->title().isEmpty());
    Window->LoadSeries();
    QCOMPARE(squelch->count(), 1);
    QCOMPARE(squelch->at(0).y(), 14.5);
    QCOMPARE(openings->at(0).y(), 2.0);
    // The next closing continues the loaded bin.
    Window->AddActivityPoint(5, 720, 1, t + 2.0 / 86400);
    // After the reload, adding 1 gives 15.5 and a count of 3, so the loaded bin is extended rather
    // than a new one started.
    QCOMPARE(activity->title(), QStringLiteral("15.5   3"));
}

void PlaybackChartsTest::Play()
{
    Window->PlayWavesAction->trigger();
}

void PlaybackChartsTest::emptyFolderEndsAtOnce()
{
    QElapsedTimer elapsed;
    elapsed.start();
    Play();
    // With nothing to play, trigger returns well within a second and the action is back at rest.
    QVERIFY(elapsed.elapsed() < 1000);
    QCOMPARE(Window->PlayWavesAction->property("Tag").toInt(), 0);
    QVERIFY(!Window->PlayWavesAction->isChecked());
    QVERIFY(!Window->DeletePlayedWavesAction->isEnabled());
    QVERIFY(!Window->SavePlayedWavesAction->isEnabled());
    QCOMPARE(Window->PlayWavesAction->text(), QStringLiteral("PlayWaves"));
}

void PlaybackChartsTest::playsTwoFilesEndToEndThenMovesAndPurges()
{
    const QString first = Recordings() + " 145.500000 MHz_20240301_101502.250.Wav";
    const QString second = Recordings() + " 430.000000 MHz_20240301_101530.000.Wav";
    // Files are written in a different order from the one in which they are played, so the order
    // checked below comes from their names, not from when they were created.
    const QString broken = Recordings() + "noise.Wav"; // no time: first; cannot be played: not heard
    WriteWave(second, 0.4);
    WriteWave(first, 0.3);
    QFile junk(broken);
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("this is no wave file");
    junk.close();
    // The separator is copied only when VARNOCK_BINARY_DIR points at a build that has it;
    // otherwise playback runs without one.
    const QString separator = qEnvironmentVariable("VARNOCK_BINARY_DIR") + "/bin/Varnock.Wav";
    if (QFile::exists(separator))
        QVERIFY(QFile::copy(separator, SeparatorSoundFile()));

    // The log capture and the sink recorder exist before Play, so they see everything it sends.
    TEventLogCapture log;
    TSinkRecorder sink;
    Play();
    // 0.7 s of tone really reached the sound server.
    const int tenths = TSinkRecorder::ToneTenths(sink.Finish(), 1000);
    qInfo("%d tenths of a second of tone reached the sink", tenths);
    QVERIFY2(tenths >= 5, qPrintable(QStringLiteral("%1 tenths of a second sounded").arg(tenths)));
    QStringList playing = log.Messages().filter(QStringLiteral("Playing "));
    QCOMPARE(playing, (QStringList {"Playing " + broken, "Playing " + first, "Playing " + second}));
    // The broken file was not heard: a red line names it, and it is not listed for moving.
    const QStringList failures = log.Messages().filter(QStringLiteral("Playback of "));
    QCOMPARE(failures.size(), 1);
    QVERIFY2(
        failures.first().startsWith("Playback of " + broken + " failed: "), qPrintable(failures.first()));
    QCOMPARE(Window->PlayedWaves, (QStringList {first, second}));
    QVERIFY(Window->DeletePlayedWavesAction->isEnabled());
    QVERIFY(Window->SavePlayedWavesAction->isEnabled());
    // The progress bar falls short of its maximum by exactly the broken file's size, so the bytes
    // of a file that failed are not counted as played.
    QCOMPARE(Window->PlayWavesProgressBar->value(),
        Window->PlayWavesProgressBar->maximum() - QFileInfo(broken).size());
    QCOMPARE(Window->PlayWavesAction->property("Tag").toInt(), 0);
    QVERIFY(!Window->PlayWavesAction->isChecked());
    QCOMPARE(Window->PlayWavesAction->text(), QStringLiteral("PlayWaves"));
    QVERIFY(Window->LongCommentPanel->text().isEmpty());
    QVERIFY(!Window->MediaPlayer1->isEnabled());
    // The marker is left on the frequency of the last file played, 430 MHz.
    QCOMPARE(Window->PlayingMarker.Frequency, Plain);
    QCOMPARE(Window->PlayingMarker.BrushColour, clWhite);

    // Deleted: the two heard, oldest first; the unheard one stays; the actions go off.
    log.Clear();
    Window->DeletePlayedWavesAction->trigger();
    QCOMPARE(log.Messages(), (QStringList {"Moved " + first, "Moved " + second}));
    QVERIFY(QFile::exists(broken));
    QVERIFY(Window->PlayedWaves.isEmpty());
    QVERIFY(!Window->DeletePlayedWavesAction->isEnabled());
    const QString deleted = Recordings() + DeletedFolderName + "/";
    QVERIFY(QFile::exists(deleted + QFileInfo(first).fileName()));
    QVERIFY(!QFile::exists(first));

    // Purging keeps the read-only one.
    QVERIFY(QFile::setPermissions(deleted + QFileInfo(first).fileName(), QFileDevice::ReadOwner));
    log.Clear();
    Window->PurgeDeletedWavesAction->trigger();
    QCOMPARE(log.Messages().filter(QStringLiteral("Attempting to delete ")).size(), 2);
    QCOMPARE(QDir(deleted).entryList(QDir::Files), QStringList {QFileInfo(first).fileName()});
    QVERIFY(!Window->windowTitle().startsWith(QStringLiteral("Purged")));
}

void PlaybackChartsTest::stoppingMidFile_data()
{
    QTest::addColumn<bool>("byLiveAudio");
    QTest::newRow("second click") << false;
    QTest::newRow("live audio switched on") << true;
}

void PlaybackChartsTest::stoppingMidFile()
{
    QFETCH(bool, byLiveAudio);
    // Two 4 s files. The stop fires at 700 ms, so the 3 s limit proves playback ended well before
    // the first file's end.
    WriteWave(Recordings() + " 145.500000 MHz_20240301_101502.250.Wav", 4);
    WriteWave(Recordings() + " 145.500000 MHz_20240301_101602.250.Wav", 4);
    QTimer::singleShot(700, Window.get(), [this, byLiveAudio] {
        if (byLiveAudio) {
            // What the squelch pipeline does when a special frequency switches live audio on.
            Window->PlayWavesAction->setProperty("Tag", 0);
            Window->MediaPlayer1->setEnabled(false);
            Window->MediaPlayerScrollBar->setEnabled(false);
            Window->StopMediaPlayer();
        } else {
            Window->PlayWavesAction->trigger();
        }
    });
    TEventLogCapture log;
    QElapsedTimer elapsed;
    elapsed.start();
    Play();
    QVERIFY2(elapsed.elapsed() < 3000, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(log.Messages().filter(QStringLiteral("Playing ")).size(), 1);
    // The file being played had not reached its end.
    QVERIFY(Window->PlayedWaves.isEmpty());
    QVERIFY(!Window->DeletePlayedWavesAction->isEnabled());
    QCOMPARE(Window->PlayWavesAction->property("Tag").toInt(), 0);
    QVERIFY(!Window->PlayWavesAction->isChecked());
}

void PlaybackChartsTest::recordingBeingWrittenIsLeftAlone()
{
    const QString done = Recordings() + " 145.500000 MHz_20240301_101502.250.Wav";
    const QString writing = Recordings() + " 145.500000 MHz_20240301_101602.250.Wav";
    WriteWave(done, 0.3);
    // The controller's current recording must be skipped by Play even though its name sorts after
    // the finished one.
    QVERIFY(Window->StartRecording(writing));
    TEventLogCapture log;
    Play();
    QCOMPARE(log.Messages().filter(QStringLiteral("Playing ")), QStringList {"Playing " + done});
    QCOMPARE(Window->PlayedWaves, QStringList {done});
    // Neither moved nor purged while it records, even when listed.
    Window->PlayedWaves.append(writing);
    Window->DeletePlayedWavesAction->trigger();
    QVERIFY(QFile::exists(writing));
    QVERIFY(!QFile::exists(done));
    QCOMPARE(Window->AudioController()->CurrentRecordingFileName(), writing);
    // Recording is stopped so that later tests find the controller idle.
    Window->StopRecording();
}

void PlaybackChartsTest::withTheServerGoneEveryFileStays()
{
    const QString first = Recordings() + " 145.500000 MHz_20240301_101502.250.Wav";
    const QString second = Recordings() + " 145.500000 MHz_20240301_101602.250.Wav";
    WriteWave(first, 0.5);
    WriteWave(second, 0.5);
    Pulse.Kill();
    TEventLogCapture log;
    QElapsedTimer elapsed;
    elapsed.start();
    Play();
    // The server is restarted before any check, so a failing check, which returns early, cannot
    // leave it down for the tests that follow.
    const bool restarted = Pulse.Restart();
    QVERIFY2(elapsed.elapsed() < 3000, qPrintable(QString::number(elapsed.elapsed())));
    // One red line, nothing played, nothing listed for moving, every file where it was.
    QCOMPARE(log.Colours(), std::vector<TColor> {clRed});
    QVERIFY2(log.Messages().first().startsWith("Playback stopped: no sound output"),
        qPrintable(log.Messages().first()));
    QVERIFY(Window->PlayedWaves.isEmpty());
    QVERIFY(!Window->DeletePlayedWavesAction->isEnabled());
    // Triggering the disabled action anyway must still leave both files in place.
    Window->DeletePlayedWavesAction->trigger();
    QVERIFY(QFile::exists(first));
    QVERIFY(QFile::exists(second));
    QVERIFY(restarted);
}

int main(int argc, char** argv)
{
    // The server is started before the QApplication. The application and the test object live in
    // the inner block, so both are gone before the server stops.
    Pulse.Start();
    int result = 0;
    {
        QApplication application(argc, argv);
        PlaybackChartsTest test;
        result = QTest::qExec(&test, argc, argv);
    }
    Pulse.Stop();
    return result;
}
#include "PlaybackChartsTest.moc"
