/*
 * Builds the recording folder and the wave file names, marks finished recordings read-only, and
 * runs a single recording through TRecorder. TRecorder holds at most one open wave file in Writer,
 * whose name is kept in CurrentFileName. StartRecording stops any earlier recording and then opens
 * the new file. WriteWaveData appends sound only while a file is open. StopRecording closes the
 * file and deletes it when it holds no data bytes. Each start and stop writes to the event log and
 * emits CaptionChanged and TraceColourChanged, so the window title and trace colour follow the
 * recording state.
 */
#include "audio/RecordingUnit.h"

#include "support/EventLogUnit.h"
#include "support/FrequencyTextUnit.h"
#include "support/ProgramFilesUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The window caption while idle; StartRecording adds the current file name after a space.
const QString ProgramCaption = QStringLiteral("Varnock");

QString WithoutTrailingDelimiters(QString path)
{
    // The size check keeps a lone root delimiter, so "/" stays "/" instead of becoming empty,
    // while "/data/rec//" becomes "/data/rec".
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\'))) {
        path.chop(1);
    }
    return path;
}

} // namespace

// Always returns a path ending in '/', so callers can append a file name directly.
QString RecordingDirectoryPath(
    const QString& optionValue, const QString& documentsFolder, const QString& programName)
{
    QString base = WithoutTrailingDelimiters(optionValue);
    // An option that is empty, or made only of delimiters after trimming, falls back to the
    // documents folder.
    if (base.isEmpty()) {
        base = WithoutTrailingDelimiters(documentsFolder);
    }
    // With both bases empty the result is just the program name, a path relative to the working
    // directory.
    QString folder = base.isEmpty() ? programName : base + u'/' + programName;
    // Removes doubled separators left by the join: option "/" gives "//P", which cleanPath turns
    // into "/P" and the next line into "/P/".
    folder = QDir::cleanPath(folder);
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString MakeRecordingDirectory(const QString& optionValue)
{
    const QString folder = RecordingDirectoryPath(
        optionValue, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), ProgramName());
    QDir().mkpath(folder); // a folder that cannot be made shows up as a failing recording start
    return folder;
}

// The directory must already end with '/', as RecordingDirectoryPath guarantees. The milliseconds
// keep two starts in the same second apart. TimeFromFileName in WaveLibraryUnit reads back exactly
// this layout after the first underscore.
QString MakeWaveFileName(const QString& directory, qint32 frequency, const QDateTime& moment)
{
    return directory + FormatFrequency(frequency, 0) + u'_'
        + moment.toString(QStringLiteral("yyyyMMdd_hhmmss.zzz")) + QStringLiteral(".Wav");
}

// Returns false for a missing file; otherwise it clears every write bit and keeps the read and
// execute bits as they were.
bool MakeRecordingReadOnly(const QString& fileName)
{
    QFile file(fileName);
    if (!file.exists()) {
        return false;
    }
    const QFileDevice::Permissions writable = QFileDevice::WriteOwner | QFileDevice::WriteUser
        | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return file.setPermissions(file.permissions() & ~writable);
}

TRecorder::TRecorder(QObject* parent)
    : QObject(parent)
{
}

// Exceptions must not leave a destructor, so a failing close is swallowed without logging.
TRecorder::~TRecorder()
{
    // Closing finalises the sizes; the log and the signals are of no use any more.
    try {
        Writer.CloseWaveFile();
    } catch (const EWaveFile&) {
    }
}

// Uses the folder stored in Directory and the local wall-clock time at the moment of the call.
QString TRecorder::MakeWaveFileName(qint32 frequency) const
{
    return ::MakeWaveFileName(Directory, frequency, QDateTime::currentDateTime());
}

bool TRecorder::StartRecording(const QString& fileName, const TAudioFormat& format)
{
    // Asking again for the file already being recorded keeps it open and reports success. An empty
    // name equals the cleared CurrentFileName, so it also returns true without opening anything.
    if (fileName == CurrentFileName) {
        return true;
    }
    // The earlier recording is closed first; its grey caption and colour signals come before the
    // green ones sent below.
    if (IsRecording()) {
        StopRecording();
    }
    try {
        // If the open fails the recorder stays stopped, since any earlier recording was already
        // closed above.
        Writer.OpenWaveFile(fileName, format);
    } catch (const EWaveFile& error) {
        AddToEventLog(
            "TVarnockMainForm.StartRecording " + fileName + "  " + QString::fromStdString(error.what()),
            clRed, true);
        return false;
    }
    CurrentFileName = fileName;
    // Allows one write failure to be logged for each new file.
    WriteFailureLogged = false;
    Q_EMIT CaptionChanged(ProgramCaption + u' ' + QFileInfo(fileName).fileName());
    Q_EMIT TraceColourChanged(clGreen);
    AddToEventLog("Recording Start " + fileName, clPurple, false);
    return true;
}

void TRecorder::StopRecording()
{
    if (Writer.IsOpen()) {
        // The data size is taken before the close and is the value both logged and used for the
        // empty-file check.
        const qint64 dataBytes = Writer.RecordedDataBytes();
        try {
            Writer.CloseWaveFile();
        } catch (const EWaveFile& error) {
            AddToEventLog("TVarnockMainForm.StopRecording " + CurrentFileName + "  "
                    + QString::fromStdString(error.what()),
                clRed, true);
        }
        AddToEventLog("Recording Stop " + CurrentFileName + "  " + QString::number(dataBytes) + " data bytes",
            clPurple, false);
        // A recording that received no sound is deleted rather than left as a header-only file.
        if (dataBytes <= 0) {
            QFile::remove(CurrentFileName);
            AddToEventLog(CurrentFileName + " contains no data - deleted", clBlue, false);
        }
        CurrentFileName.clear();
    }
    // Sent even when nothing was open, so calling this always resets the caption and trace colour.
    Q_EMIT CaptionChanged(ProgramCaption);
    Q_EMIT TraceColourChanged(clGray);
}

void TRecorder::WriteWaveData(const char* data, qint64 count)
{
    // Sound that arrives while nothing is recording is dropped silently.
    if (!IsRecording()) {
        return;
    }
    try {
        Writer.WriteWaveData(data, count);
    } catch (const EWaveFile& error) {
        // Only the first failure of a recording is logged; later failed blocks are dropped without
        // a message until the next StartRecording.
        if (!WriteFailureLogged) {
            WriteFailureLogged = true;
            AddToEventLog("TVarnockMainForm.WriteWaveData " + CurrentFileName + "  "
                    + QString::fromStdString(error.what()),
                clRed, true);
        }
    }
}
