// Playback of the recorded waves in the main window, oldest first, with their comments and the moment of
// recording on the clock; moving the played ones into "Deleted" or "Saved" and purging "Deleted".
//
// The whole playback runs inside the action's handler and keeps the window responsive by processing events
// while it waits, so a second click, a squelch report or the window's closing is handled meanwhile and seen
// at the loop's next turn.

#include "monitor/MainFormUnit.h"

#include "audio/AudioControllerUnit.h"
#include "audio/AudioDeviceUnit.h"
#include "audio/SimpleSpeechUnit.h"
#include "audio/WaveLibraryUnit.h"
#include "data/DataModuleUnit.h"
#include "support/EventLogUnit.h"
#include "support/FrequencyTextUnit.h"
#include "support/TQuonAnalogueClockUnit.h"

#include <QAction>
#include <QApplication>
#include <QAudioOutput>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMediaPlayer>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <exception>
#include <functional>

// The recordings and the separator sound each have their own player and output, so a separator
// never replaces the open recording. Each output is declared before its player, so the player is
// destroyed first.
struct TMainFormPlaybackState {
    TMainFormPlaybackState()
    {
        Player.setAudioOutput(&Output);
        Separator.setAudioOutput(&SeparatorOutput);
    }
    QAudioOutput Output;
    QMediaPlayer Player;
    QAudioOutput SeparatorOutput;
    QMediaPlayer Separator;
};

// Defined where the state type is complete, so its destructor runs.
void TMainFormPlaybackStateDeleter::operator()(TMainFormPlaybackState* state) const
{
    delete state;
}

namespace {

// The pause between checks in the playback loop, so the clock and scroll bar update about ten
// times a second.
constexpr int LoopSleepMs = 100;
// How often the collecting and counting phases show their progress and process events.
constexpr int ProgressEveryMs = 40;
// A separator sound that never reports its end does not hold playback up for longer than this.
constexpr int SeparatorLimitMs = 10000;

// Waits while processing events, without spinning.
void PumpFor(int milliseconds)
{
    // Events, including clicks on the play action, are handled while the nested loop runs until
    // its single shot quits it.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Drops the alpha, as TColor keeps only red, green and blue.
TColor FromQColor(const QColor& colour)
{
    return RGBColour(colour.red(), colour.green(), colour.blue());
}

QColor ToQColor(TColor colour)
{
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

// Either a reported error or media that cannot be decoded counts as a failure.
bool PlayerFailed(const QMediaPlayer& player)
{
    return player.error() != QMediaPlayer::NoError || player.mediaStatus() == QMediaPlayer::InvalidMedia;
}

bool PlayerAtEnd(const QMediaPlayer& player)
{
    return player.mediaStatus() == QMediaPlayer::EndOfMedia;
}

// Prefers the player's own error text and falls back to a reason based on the media status.
QString PlayerProblem(const QMediaPlayer& player)
{
    if (!player.errorString().isEmpty())
        return player.errorString();
    return player.mediaStatus() == QMediaPlayer::InvalidMedia ? QStringLiteral("the file cannot be decoded")
                                                              : QStringLiteral("the player failed");
}

// The recording being written: never played, moved or purged.
bool IsBeingRecorded(const TVarnockMainForm& form, const QString& path)
{
    // Paths are compared in absolute form. With no controller, or no recording under way, the name
    // is empty and no file matches.
    const TAudioController* controller = form.AudioController();
    const QString current = controller ? controller->CurrentRecordingFileName() : QString();
    return !current.isEmpty() && QFileInfo(current).absoluteFilePath() == QFileInfo(path).absoluteFilePath();
}

// The progress bar counts bytes; totals beyond its int range are scaled down.
class TByteProgress {
public:
    // Example: 5000000000 bytes give a Scale of 5000000000 / 2147483647 + 1 = 3 and a maximum of
    // 1666666666. Totals below INT_MAX give Scale 1, and a total of 0 gives a range of 0..0.
    TByteProgress(QProgressBar* bar, qint64 total)
        : Bar(bar)
        , Scale(total / INT_MAX + 1)
    {
        Bar->setRange(0, int(total / Scale));
        Bar->setValue(0);
    }
    void Step(qint64 bytes)
    {
        Done += bytes;
        // Clamped, because files can hold more bytes than were counted for the total.
        Bar->setValue(int(std::min<qint64>(Done / Scale, Bar->maximum())));
    }

private:
    QProgressBar* Bar;
    qint64 Scale;
    qint64 Done = 0;
};

// Puts back what a playback, move or purge changed on the window, also when it ends by an error.
class TClockAndCaption {
public:
    // Stops ClockTimer for the lifetime of the object so the clock keeps showing the time of the
    // file being handled. The destructor brings back the clock colour and restarts the timer only
    // if it was running.
    TClockAndCaption(TQuonAnalogueClock* clock, QTimer* timer)
        : Clock(clock)
        , Timer(timer)
        , Colour(clock->Color())
        , TimerWasRunning(timer->isActive())
    {
        Timer->stop();
    }
    ~TClockAndCaption()
    {
        Clock->SetColor(Colour);
        if (TimerWasRunning)
            Timer->start();
    }
    TClockAndCaption(const TClockAndCaption&) = delete;
    TClockAndCaption& operator=(const TClockAndCaption&) = delete;

private:
    TQuonAnalogueClock* Clock;
    QTimer* Timer;
    TColor Colour;
    bool TimerWasRunning;
};

// Shows the wait cursor for the object's lifetime and removes it on every way out.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Collects every wave file in the recording folder except the one being recorded, adding up their
// sizes. The walk ends early when playing() turns false, that is, after a second click.
void CollectWaves(
    TVarnockMainForm& form, QStringList& files, qint64& totalBytes, const std::function<bool()>& playing)
{
    const QString folder = form.RecordingDirectory();
    if (folder.isEmpty())
        return;
    const TClockAndCaption clockRestore(form.QuonAnalogueClock1, form.ClockTimer);
    const QString caption = form.PlayWavesAction->text();
    form.QuonAnalogueClock1->SetColor(clGray);
    QElapsedTimer shown;
    shown.start();
    // The clock stays grey while files are found, and the clockRestore above restores its colour
    // when the function returns.
    ForEachWaveFile(folder, WavePatterns, [&](const QFileInfo& file) {
        if (!playing())
            return false;
        if (IsBeingRecorded(form, file.absoluteFilePath()))
            return true;
        files.append(file.absoluteFilePath());
        totalBytes += file.size();
        // Ten thousand recordings must not cost ten thousand repaints.
        if (shown.elapsed() >= ProgressEveryMs) {
            form.PlayWavesAction->setText(QStringLiteral("Finding ") + file.fileName());
            form.PlayWavesSpeedButton->repaint();
            form.QuonAnalogueClock1->SetTimeBeingDisplayed(TimeFromFileName(file.fileName()));
            // Processing events lets a second click on the action reach its handler, so the next
            // call to playing() ends the walk.
            QCoreApplication::processEvents();
            shown.restart();
        }
        return true;
    });
    form.PlayWavesAction->setText(caption);
}

// Sums the sizes again; it is called only when the collection gave a total of 0.
qint64 CountWaveBytes(TVarnockMainForm& form, const QStringList& files)
{
    qint64 total = 0;
    QElapsedTimer shown;
    shown.start();
    for (const QString& path : files) {
        total += QFileInfo(path).size(); // 0 for a file that has gone
        if (shown.elapsed() >= ProgressEveryMs) {
            form.PlayWavesAction->setText(QStringLiteral("Counting Bytes ") + QString::number(total));
            form.PlayWavesSpeedButton->repaint();
            QCoreApplication::processEvents();
            shown.restart();
        }
    }
    return total;
}

// The caption is the file name plus the short comment. The colour is the special frequency's
// display colour, or the window's text colour otherwise, and it also tints the long comment and is
// returned for the playing marker. The frequency is spoken only with the options on, on a change
// from the previous file, and when the long comment starts with neither "Quon" nor "Heard".
TColor ShowPlaybackComments(
    TVarnockMainForm& form, const QString& path, std::int32_t frequency, std::int32_t previous)
{
    QString caption = QFileInfo(path).fileName();
    QString longComment;
    TColor colour = FromQColor(form.palette().color(QPalette::WindowText));
    try {
        int receiveMode = -1;
        QString shortComment;
        TDataModule1& dataModule = form.DataModule();
        if (dataModule.LookupFrequency(frequency, receiveMode, shortComment, longComment))
            caption += QStringLiteral("  ") + shortComment;
        quint32 displayColour = 0;
        bool readOnly = false;
        bool hold = false;
        bool switchOn = false;
        if (dataModule.GetSpecialFrequencyAttributes(frequency, displayColour, readOnly, hold, switchOn))
            colour = displayColour;
        form.PlayWavesAction->setText(caption);
        QPalette panel = form.LongCommentPanel->palette();
        panel.setColor(QPalette::WindowText, ToQColor(colour));
        form.LongCommentPanel->setPalette(panel);
        form.LongCommentPanel->setText(longComment);
        form.LongCommentPanel->repaint();
        if (form.QuonOptionsOn && frequency != previous && !longComment.startsWith(QStringLiteral("Quon"))
            && !longComment.startsWith(QStringLiteral("Heard")))
            Speak(FormatFrequency(frequency, 3), SpeakSynchronous);
    } catch (const std::exception& error) {
        AddToEventLog(
            QStringLiteral("TVarnockMainForm.PlayWavesActionExecute ") + QString::fromUtf8(error.what()),
            clRed, true);
    }
    // Set again after the try, so the caption shows even when the lookup threw.
    form.PlayWavesAction->setText(caption);
    return colour;
}

// Changes nothing when the length is unchanged. Otherwise the page step is a tenth and the single
// step a hundredth plus one. Example: 60000 ms gives 6000 and 601, and a length of 0 gives 0 and
// 1.
void FitMediaScrollBar(QScrollBar* bar, int length)
{
    if (bar->maximum() == length)
        return;
    bar->setMaximum(length);
    bar->setPageStep(length / 10);
    bar->setSingleStep(length / 100 + 1);
}

// Disabling MediaPlayer1 also ends the wait loop in PlayWaveFile, which checks isEnabled, so a
// stop click or StopMediaPlayer ends the current file as Stopped.
void CloseMediaPlayer(TVarnockMainForm& form, TMainFormPlaybackState* state)
{
    if (state) {
        state->Player.stop();
        state->Player.setSource(QUrl());
    }
    form.MediaPlayer1->setEnabled(false);
    form.MediaPlayerScrollBar->setEnabled(false);
}

enum class TPlayOutcome { Finished, Failed, Stopped };

// Only a file heard to its end counts as played; a failure is logged in red with the file and the reason.
TPlayOutcome PlayWaveFile(TVarnockMainForm& form, TMainFormPlaybackState& state, const QString& path,
    TPlayedWave& current, TColor colour)
{
    QMediaPlayer& player = state.Player;
    TPlayOutcome outcome = TPlayOutcome::Stopped;
    QString problem;
    try {
        player.setSource(QUrl::fromLocalFile(path));
        form.MediaPlayer1->setEnabled(true);
        form.MediaPlayerScrollBar->setEnabled(true);
        form.MediaPlayerScrollBar->setValue(0);
        player.play();
        current.PlayStart = Now();
        // The marker takes the file's frequency, with pen and brush in the comment colour, and the
        // charts' marker watch repaints to show it.
        form.PlayingMarker = {current.Frequency, colour, colour};
        // The loop ends on closing, on a disabled player, at the end or on a failure. The outcome
        // stays Stopped for the first two.
        while (!form.ClosingStarted && form.MediaPlayer1->isEnabled() && !PlayerAtEnd(player)
            && !PlayerFailed(player)) {
            PumpFor(LoopSleepMs);
            // The clock shows the recording moment plus the wall time since play began.
            form.QuonAnalogueClock1->SetTimeBeingDisplayed(Now() + current.FileTime - current.PlayStart);
            FitMediaScrollBar(form.MediaPlayerScrollBar, int(std::min<qint64>(player.duration(), INT_MAX)));
            form.MediaPlayerScrollBar->setValue(int(std::min<qint64>(player.position(), INT_MAX)));
        }
        // A failure is checked before the end, so media that failed never counts as finished.
        if (PlayerFailed(player)) {
            outcome = TPlayOutcome::Failed;
            problem = PlayerProblem(player);
        } else if (PlayerAtEnd(player)) {
            outcome = TPlayOutcome::Finished;
        }
    } catch (const std::exception& error) {
        outcome = TPlayOutcome::Failed;
        problem = QString::fromUtf8(error.what());
    }
    // The player is closed whatever the outcome, also after an exception.
    CloseMediaPlayer(form, &state);
    if (outcome == TPlayOutcome::Failed)
        AddToEventLog(
            QStringLiteral("Playback of ") + path + QStringLiteral(" failed: ") + problem, clRed, true);
    return outcome;
}

// With no separator file, the pause is 20 times 50 ms, about one second, with events processed.
// Otherwise the loop waits for the sound's end or failure, 10 s, or closing, but not for the play
// action's state. The source is then cleared.
void PlaySeparator(TVarnockMainForm& form, TMainFormPlaybackState& state)
{
    const QString sound = SeparatorSoundFile();
    if (!QFileInfo::exists(sound)) {
        for (int i = 0; i < 20; ++i)
            PumpFor(50);
        return;
    }
    QMediaPlayer& separator = state.Separator;
    separator.setSource(QUrl::fromLocalFile(sound));
    separator.play();
    QElapsedTimer waited;
    waited.start();
    while (!PlayerAtEnd(separator) && !PlayerFailed(separator) && waited.elapsed() < SeparatorLimitMs
        && !form.ClosingStarted)
        PumpFor(20);
    separator.stop();
    separator.setSource(QUrl());
}

} // namespace

// The buttons act on the main player only, and each connection uses the player as context, so it
// ends with the player. Next seeks to the open file's duration, that is, its end.
void TVarnockMainForm::FormCreatePlayback()
{
    PlayedWaves.clear();
    PlaybackState.reset(new TMainFormPlaybackState);
    // The player's own buttons act on the open file.
    QMediaPlayer* player = &PlaybackState->Player;
    connect(MediaPlayer1PlayButton, &QToolButton::clicked, player, &QMediaPlayer::play);
    connect(MediaPlayer1PauseButton, &QToolButton::clicked, player, &QMediaPlayer::pause);
    connect(MediaPlayer1NextButton, &QToolButton::clicked, player,
        [player] { player->setPosition(player->duration()); });
    connect(MediaPlayer1PrevButton, &QToolButton::clicked, player, [player] { player->setPosition(0); });
}

// Tag counts clicks: an odd count starts playback, and an even count asks a running playback to
// stop. Example: the first click makes 1 and starts. A second click during playback runs
// re-entrantly, makes 2, unchecks the action and closes the player, and the running call then sees
// playing() false. That call resets Tag to 0 at the end.
void TVarnockMainForm::PlayWavesActionExecute()
{
    const int counter = PlayWavesAction->property("Tag").toInt() + 1;
    PlayWavesAction->setProperty("Tag", counter);
    if (counter % 2 == 0) {
        PlayWavesAction->setChecked(false);
        CloseMediaPlayer(*this, PlaybackState.get());
        return;
    }
    const auto playing = [this] { return PlayWavesAction->property("Tag").toInt() % 2 == 1; };

    PlayWavesAction->setChecked(true);
    const QString caption = PlayWavesAction->text();
    // Step 10 in every case, also after an error.
    struct TRestore {
        TVarnockMainForm* Form;
        QString Caption;
        ~TRestore()
        {
            Form->LongCommentPanel->clear();
            Form->PlayWavesAction->setText(Caption);
            Form->PlayWavesAction->setChecked(false);
        }
    } restore {this, caption};

    QStringList files;
    qint64 totalBytes = 0;
    // CollectWaves restores the clock itself, so the clockRestore below comes after it.
    CollectWaves(*this, files, totalBytes, playing);

    const TClockAndCaption clockRestore(QuonAnalogueClock1, ClockTimer);
    QuonAnalogueClock1->SetColor(clWhite);

    PlayWavesAction->setText(QStringLiteral("Sorting"));
    PlayWavesSpeedButton->repaint();
    SortWaveFiles(files);
    if (totalBytes == 0)
        totalBytes = CountWaveBytes(*this, files);

    // The bar advances only by the sizes of files heard to their end.
    TByteProgress progress(PlayWavesProgressBar, totalBytes);
    DeletePlayedWavesAction->setEnabled(false);
    SavePlayedWavesAction->setEnabled(false);
    // The list starts empty, so Delete and Save act only on files finished in this run.
    PlayedWaves.clear();

    TPlayedWave previous;
    TPlayedWave current;
    for (qsizetype index = 0; index < files.size() && !ClosingStarted && playing(); ++index) {
        const QString& path = files.at(index);
        // The previous file's frequency and times decide whether the frequency is spoken and
        // whether a separator follows.
        previous = current;
        current.FileTime = TimeFromFileName(path);
        current.Frequency = FrequencyFromFileName(path);
        QuonAnalogueClock1->SetTimeBeingDisplayed(current.FileTime);
        const TColor colour = ShowPlaybackComments(*this, path, current.Frequency, previous.Frequency);

        // Without an output nothing can be heard: stop with one line instead of running through every file.
        QString reason;
        if (!SoundOutputReachable(&reason)) {
            AddToEventLog(QStringLiteral("Playback stopped: no sound output (") + reason
                    + QStringLiteral("); ") + path + QStringLiteral(" and the files after it stay unplayed"),
                clRed, true);
            break;
        }
        AddToEventLog(QStringLiteral("Playing ") + path, clGray, false);
        const bool finished
            = PlayWaveFile(*this, *PlaybackState, path, current, colour) == TPlayOutcome::Finished;
        if (finished) {
            progress.Step(QFileInfo(path).size());
            // Each finished file is added to the list once, kept sorted, and enables moving the
            // played files.
            AddSortedUnique(PlayedWaves, path);
            DeletePlayedWavesAction->setEnabled(true);
            SavePlayedWavesAction->setEnabled(true);
        }
        // Nothing more to hear once the playback has been stopped.
        if (index + 1 < files.size() && playing() && !ClosingStarted && SeparatorFollows(previous, current))
            PlaySeparator(*this, *PlaybackState);
    }
    PlayingMarker.PenColour = clWhite; // the audio chart's background
    PlayingMarker.BrushColour = clWhite;
    PlayWavesAction->setProperty("Tag", 0);
}

// Moves every listed file, in sorted order, into the given subfolder of the recording folder,
// skipping the file being recorded. takeFirst empties the list as it goes, so skipped files leave
// it too. An empty recording folder returns early and leaves the list and actions as they are. The
// title and clock are restored on every way out.
void TVarnockMainForm::MoveListedWaves(const QString& subfolder, TColor clockColour)
{
    const TWaitCursor cursor;
    const TClockAndCaption clockRestore(QuonAnalogueClock1, ClockTimer);
    QuonAnalogueClock1->SetColor(clockColour);
    const QString caption = windowTitle();
    const struct TCaption {
        TVarnockMainForm* Form;
        QString Text;
        ~TCaption() { Form->setWindowTitle(Text); }
    } captionRestore {this, caption};

    if (RecordingDirectory().isEmpty())
        return;
    SortWaveFiles(PlayedWaves);
    const QString folder = QDir(RecordingDirectory()).filePath(subfolder);
    while (!PlayedWaves.isEmpty()) {
        const QString path = PlayedWaves.takeFirst();
        if (IsBeingRecorded(*this, path))
            continue;
        MoveWaveFile(path, folder); // a failed move is not reported; the line below still shows it
        const QString name = QFileInfo(path).fileName();
        setWindowTitle(QStringLiteral("Moving ") + name);
        QuonAnalogueClock1->SetTimeBeingDisplayed(TimeFromFileName(name));
        AddToEventLog(QStringLiteral("Moved ") + path, clGray, false);
    }
    DeletePlayedWavesAction->setEnabled(false);
    SavePlayedWavesAction->setEnabled(false);
}

void TVarnockMainForm::DeletePlayedWavesActionExecute()
{
    // Played files go to the Deleted folder, with the clock shown in yellow.
    MoveListedWaves(DeletedFolderName, clYellow);
}

void TVarnockMainForm::SavePlayedWavesActionExecute()
{
    // Played files go to the Saved folder, with the clock shown in light grey.
    MoveListedWaves(SavedFolderName, RGBColour(192, 192, 192));
}

// Lists every wave file in the Deleted folder before deleting any, then deletes each one except
// the file being recorded. Each attempt is logged, and the title and clock show the file.
void TVarnockMainForm::PurgeDeletedWavesActionExecute()
{
    const TWaitCursor cursor;
    const TClockAndCaption clockRestore(QuonAnalogueClock1, ClockTimer);
    const QString caption = windowTitle();
    const struct TCaption {
        TVarnockMainForm* Form;
        QString Text;
        ~TCaption() { Form->setWindowTitle(Text); }
    } captionRestore {this, caption};
    QuonAnalogueClock1->SetColor(clRed);
    if (RecordingDirectory().isEmpty())
        return;

    const QString folder = QDir(RecordingDirectory()).filePath(DeletedFolderName) + u'/';
    QList<QFileInfo> files;
    ForEachWaveFile(folder, WavePatterns, [&files](const QFileInfo& file) {
        files.append(file);
        return true;
    });
    for (const QFileInfo& file : files) {
        if (IsBeingRecorded(*this, file.absoluteFilePath()))
            continue;
        AddToEventLog(QStringLiteral("Attempting to delete ") + file.absoluteFilePath(), clGray, false);
        DeleteWaveFile(file); // read-only recordings stay, and nothing more is said
        setWindowTitle(QStringLiteral("Purged ") + file.fileName());
        QuonAnalogueClock1->SetTimeBeingDisplayed(TimeFromFileName(file.fileName()));
    }
}

// If playback is running, the disabled player ends the current file as Stopped. Tag is unchanged,
// so the loop goes on to the next file.
void TVarnockMainForm::StopMediaPlayer()
{
    CloseMediaPlayer(*this, PlaybackState.get());
}

void TVarnockMainForm::MediaPlayerScrollBarScroll()
{
    // There is no player before FormCreatePlayback.
    if (!PlaybackState)
        return;
    // The scroll bar's range is set from the duration in milliseconds, so its value can be used
    // directly as the position. Playback resumes after the seek.
    PlaybackState->Player.setPosition(MediaPlayerScrollBar->value());
    PlaybackState->Player.play();
}
