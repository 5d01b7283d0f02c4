/*
 * Reads the frequency and the start time back from wave file names, orders files by that time, and
 * handles them on disk: listing, moving, deleting and read-only checks. Parsing a name never
 * throws: a name that does not fit gives a frequency of 0 or a time of 0. Sorting and separator
 * decisions use those parsed times, and both the read-only check and DeleteWaveFile guard
 * read-only recordings from removal.
 */
#include "audio/WaveLibraryUnit.h"

#include "support/FrequencyTextUnit.h"
#include "support/ProgramFilesUnit.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTime>

#include <algorithm>
#include <exception>
#include <numeric>
#include <optional>
#include <vector>

namespace {

// Day zero of TDateTime: TimeFromFileName counts whole days from here and adds the time of day as
// a fraction of a day.
const QDate Epoch(1899, 12, 30);

QString NameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Turns any std::exception from the parser into 0, so a bad name yields 0 instead of an error.
qint32 ParsedOrZero(qint32 (*parse)(const QString&), const QString& text)
{
    try {
        return parse(text);
    } catch (const std::exception&) {
        return 0;
    }
}

// The decimal number in text[from, from + count), strictly digits; nothing when the text is too short.
std::optional<int> DigitsAt(const QString& text, qsizetype from, qsizetype count)
{
    // Only ASCII '0' to '9' are accepted, with no sign and no spaces, so a misplaced separator
    // rejects the whole field.
    if (from + count > text.size())
        return std::nullopt;
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

qint32 FrequencyFromFileName(const QString& path)
{
    // Only the text before the first underscore is parsed. The MHz parser is tried first, and a
    // result of 0, whether from failure or a zero value, falls through to the kHz parser.
    QString text = NameOf(path);
    const qsizetype underscore = text.indexOf(u'_');
    if (underscore >= 0)
        text.truncate(underscore);
    const qint32 hertz = ParsedOrZero(ParseMHzText, text);
    return hertz != 0 ? hertz : ParsedOrZero(ParseKHzText, text);
}

TDateTime TimeFromFileName(const QString& path)
{
    QString text = NameOf(path);
    // Removes everything up to and including the first underscore; with no underscore indexOf
    // gives -1, so nothing is removed.
    text.remove(0, text.indexOf(u'_') + 1);
    // Field offsets follow "yyyyMMdd_hhmmss.zzz": the date at 0 to 7, hour at 9, minute at 11,
    // second at 13 and milliseconds at 16; the characters at 8 and 15 are not checked.
    const auto year = DigitsAt(text, 0, 4);
    const auto month = DigitsAt(text, 4, 2);
    const auto day = DigitsAt(text, 6, 2);
    const auto hour = DigitsAt(text, 9, 2);
    const auto minute = DigitsAt(text, 11, 2);
    const auto second = DigitsAt(text, 13, 2);
    const auto millisecond = DigitsAt(text, 16, 3);
    if (!year || !month || !day || !hour || !minute || !second || !millisecond)
        return 0;
    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second, *millisecond);
    // An impossible date such as month 13, or an impossible time, gives 0 just like a malformed
    // name.
    if (!date.isValid() || !time.isValid())
        return 0;
    // The name holds wall-clock time: counted directly, so a time in a daylight-saving gap stays as written.
    return double(Epoch.daysTo(date)) + double(time.msecsSinceStartOfDay()) / MillisecondsPerDay;
}

int CompareWaveFileTimes(const QStringList& list, int i, int j)
{
    const TDateTime a = TimeFromFileName(list.at(i));
    const TDateTime b = TimeFromFileName(list.at(j));
    return a > b ? 1 : (a < b ? -1 : 0);
}

void SortWaveFiles(QStringList& list)
{
    // Each name is parsed once here instead of twice for every comparison.
    std::vector<TDateTime> times;
    times.reserve(size_t(list.size()));
    for (const QString& path : list)
        times.push_back(TimeFromFileName(path));
    std::vector<qsizetype> order(times.size());
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps the given order among equal times, so all unparsable names, which have
    // time 0, come first in their original order.
    std::stable_sort(
        order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return times[a] < times[b]; });
    QStringList sorted;
    sorted.reserve(list.size());
    for (qsizetype index : order)
        sorted.append(list.at(index));
    list.swap(sorted);
}

// Each pattern gets its own non-recursive pass, so a file matching two patterns is visited twice.
// Hidden and system files are included. Returning false from visit ends all remaining passes.
void ForEachWaveFile(const QString& folder, const QStringList& patterns,
    const std::function<bool(const QFileInfo& file)>& visit)
{
    for (const QString& pattern : patterns) {
        QDirIterator it(folder, {pattern}, QDir::Files | QDir::Hidden | QDir::System);
        while (it.hasNext()) {
            it.next();
            if (!visit(it.fileInfo()))
                return;
        }
    }
}

bool SeparatorFollows(const TPlayedWave& previous, const TPlayedWave& current)
{
    // 4 seconds written as a fraction of a day, the unit TDateTime uses.
    constexpr TDateTime grace = 4.0 / 86400.0;
    if (current.Frequency != previous.Frequency)
        return true;
    // A separator comes when the current file starts later than the previous file's start plus the
    // playback time between them plus 4 seconds. Example: playback began 10 s apart, so the
    // current file must start more than 14 s after the previous file to be separated.
    return current.FileTime > previous.FileTime + (current.PlayStart - previous.PlayStart) + grace;
}

QString SeparatorSoundFile()
{
    return ProgramFile(QStringLiteral(".Wav"));
}

bool MoveWaveFile(const QString& path, const QString& folder)
{
    // The target folder is created on demand. An existing file of the same name is never
    // overwritten; the call returns false instead.
    if (!QDir().mkpath(folder))
        return false;
    const QString target = QDir(folder).filePath(NameOf(path));
    if (QFileInfo::exists(target))
        return false;
    return QFile::rename(path, target);
}

bool IsReadOnlyFile(const QFileInfo& file)
{
    // A file counts as read-only only when none of these write bits is set.
    constexpr QFileDevice::Permissions anyWrite
        = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return (file.permissions() & anyWrite) == 0;
}

bool DeleteWaveFile(const QFileInfo& file)
{
    // Unlinking needs only the folder's permission here, so the read-only mark has to be honoured by us.
    if (!file.exists() || IsReadOnlyFile(file))
        return false;
    return QFile::remove(file.filePath());
}

// The list must already be sorted in QString order; the insert keeps it sorted and skips an exact
// duplicate.
void AddSortedUnique(QStringList& list, const QString& path)
{
    const auto at = std::lower_bound(list.begin(), list.end(), path);
    if (at == list.end() || *at != path)
        list.insert(at, path);
}
