/*
 * Runs the real program end to end in a throwaway folder. TProgramFolder copies the built program
 * and template database into a temporary directory, then reads and writes options and rows through
 * one short-lived SQLite connection per call. TPulseServer starts and stops a private sound server
 * through scripts and counts its streams with pactl. TProgram launches the program offscreen,
 * pointed at the folder's tmp directory and at the server's runtime directory, and stops it by
 * signal while inspecting it through /proc. The free helpers poll conditions, count simulator
 * commands, check WAV headers and locate a tone inside a recording, so a test builds the folder
 * and server before the program.
 */
#include "ProgramFixture.h"

#include "../audio/ToneShare.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QThread>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <numbers>
#include <stdexcept>
#include <sys/prctl.h>

namespace {
QString SourceFile(const QString& relative)
{
    // The path is the environment variable's value and the relative path joined by a slash.
    return qEnvironmentVariable("VARNOCK_SOURCE_DIR") + u'/' + relative;
}

QString BuiltFile(const QString& relative)
{
    return qEnvironmentVariable("VARNOCK_BINARY_DIR") + u'/' + relative;
}

// One short-lived connection per use: the program holds the file exclusively while it runs, so nothing may
// stay open between runs.
template <class Work> auto WithDatabase(const QString& file, Work work)
{
    // A fresh UUID per call means repeated or overlapping calls never reuse a name in Qt's global
    // connection registry.
    const QString name = QUuid::createUuid().toString();
    // Remover is declared before the QSqlDatabase, so it is destroyed after it. removeDatabase
    // then runs with no handle left in this scope, even when open or work throws.
    struct Remover {
        QString name;
        ~Remover() { QSqlDatabase::removeDatabase(name); }
    } remover {name};
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    database.setDatabaseName(file);
    if (!database.open())
        throw std::runtime_error(("cannot open " + file + ": " + database.lastError().text()).toStdString());
    // The return type follows work's result, so callers that only write return 0 to give the
    // template a value.
    auto result = work(database);
    // Closing before returning releases the file, which the program needs to itself while it runs.
    database.close();
    return result;
}

QSqlQuery Run(QSqlDatabase& database, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query(database);
    // Values are bound in list order to the positional placeholders. Each failed step throws with
    // the SQL and the driver's error text.
    if (!query.prepare(sql))
        throw std::runtime_error((sql + ": " + query.lastError().text()).toStdString());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw std::runtime_error((sql + ": " + query.lastError().text()).toStdString());
    // The query comes back positioned before its first row, ready for the caller's next().
    return query;
}

QString RunTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Output and errors arrive merged. A timeout after 30 s, a crash or a non-zero exit all give
    // an empty string, the same as a tool that printed nothing.
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAll());
}
} // namespace

SimulatorOptions QuickReceiver()
{
    SimulatorOptions options;
    // Only resortMs is changed; every other simulator option keeps its default.
    options.resortMs = 0;
    return options;
}

bool WaitUntil(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is checked before any timing, so one that already holds returns true even with
    // a zero limit. Each round processes events for up to 20 ms and then sleeps 20 ms, so a
    // timeout can overshoot by about one round.
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------

TProgramFolder::TProgramFolder()
{
    // A failed temporary directory returns here, before any file is copied.
    if (!Dir.isValid())
        return;
    const QDir here(Dir.path());
    // The && chain stops at the first failed step. The tmp folder is made owner-only because Start
    // hands it to the program as TMPDIR. The database copy is set owner read-write so both the
    // program and SetOption can write to it.
    Valid = here.mkdir(QStringLiteral("tmp")) && here.mkdir(QStringLiteral("recordings"))
        && QFile::setPermissions(
            Path(QStringLiteral("tmp")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        && QFile::copy(BuiltFile(QStringLiteral("bin/Varnock")), Path(QStringLiteral("Varnock")))
        && QFile::copy(BuiltFile(QStringLiteral("db/VarnockTemplate.ABS")), Database())
        && QFile::setPermissions(Database(), QFile::ReadOwner | QFile::WriteOwner);
    // The wave file beside the built program is optional: it is copied when present, and its
    // absence leaves the folder valid.
    const QString separator = BuiltFile(QStringLiteral("bin/Varnock.Wav"));
    if (Valid && QFile::exists(separator))
        QFile::copy(separator, Path(QStringLiteral("Varnock.Wav")));
    // This points the program's recordings at the folder that Recordings() scans.
    if (Valid)
        SetOption(QStringLiteral("RecordedWaveFileDirectory"), RecordingFolder());
}

QString TProgramFolder::Path(const QString& name) const
{
    // An empty name gives the folder itself.
    return name.isEmpty() ? Dir.path() : Dir.filePath(name);
}

void TProgramFolder::SetOption(const QString& name, const QString& value)
{
    WithDatabase(Database(), [&](QSqlDatabase& database) {
        // Deleting and then inserting leaves exactly one row for the name, whether or not it
        // existed before.
        Run(database, QStringLiteral("DELETE FROM OptionsTable_ WHERE OptionName = ?"), {name});
        Run(database, QStringLiteral("INSERT INTO OptionsTable_ (OptionName, OptionValue) VALUES (?, ?)"),
            {name, value});
        return 0;
    });
}

QString TProgramFolder::Option(const QString& name) const
{
    const auto rows = DatabaseRows(Database(),
        QStringLiteral("SELECT OptionValue FROM OptionsTable_ WHERE OptionName = '%1'").arg(name));
    // A missing option gives an empty string, which tests use to check that the program has not
    // written it yet.
    return rows.isEmpty() ? QString() : rows.first().first().toString();
}

void TProgramFolder::Execute(const QString& sql)
{
    WithDatabase(Database(), [&](QSqlDatabase& database) {
        Run(database, sql);
        return 0;
    });
}

QList<QVariantList> TProgramFolder::Rows(const QString& sql) const
{
    return DatabaseRows(Database(), sql);
}

QStringList TProgramFolder::Recordings() const
{
    QStringList files;
    // The search is recursive and matches the .Wav suffix. Sorting the paths keeps the order
    // stable, so tests can compare lists and rely on first().
    QDirIterator it(RecordingFolder(), {QStringLiteral("*.Wav")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

QList<QVariantList> DatabaseRows(const QString& file, const QString& sql)
{
    return WithDatabase(file, [&](QSqlDatabase& database) {
        QSqlQuery query = Run(database, sql);
        QList<QVariantList> rows;
        while (query.next()) {
            QVariantList row;
            // Each row holds its values in column order, and rows keep the query's order.
            for (int i = 0; i < query.record().count(); ++i)
                row << query.value(i);
            rows << row;
        }
        return rows;
    });
}

// ---------------------------------------------------------------------------------------------------------------

TPulseServer::TPulseServer(const QString& folder)
    : Folder(folder)
{
    // The script places the server under VARNOCK_PULSE_DIR and prints "export
    // XDG_RUNTIME_DIR=<dir>". Everything after that prefix, trimmed, becomes RuntimeDir, so that
    // line must come last in its output.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VARNOCK_PULSE_DIR"), Folder);
    QProcess script;
    script.setProcessEnvironment(environment);
    script.start(SourceFile(QStringLiteral("scripts/pulse-start")), {});
    script.waitForFinished(30000);
    const QString output = QString::fromLocal8Bit(script.readAllStandardOutput());
    const QString prefix = QStringLiteral("export XDG_RUNTIME_DIR=");
    const qsizetype at = output.indexOf(prefix);
    // On failure the script's error text is kept in StartProblem and RuntimeDir stays empty.
    if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0 || at < 0) {
        StartProblem = QStringLiteral("the PulseAudio server did not start: ")
            + QString::fromLocal8Bit(script.readAllStandardError()).trimmed();
        return;
    }
    RuntimeDir = output.mid(at + prefix.size()).trimmed();
}

TPulseServer::~TPulseServer()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VARNOCK_PULSE_DIR"), Folder);
    // The stop script runs even when the start failed, and its result is ignored.
    RunTool(SourceFile(QStringLiteral("scripts/pulse-stop")), {}, environment);
}

void TPulseServer::Kill()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VARNOCK_PULSE_DIR"), Folder);
    RunTool(SourceFile(QStringLiteral("scripts/pulse-stop")), {}, environment);
}

bool TPulseServer::Restart()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VARNOCK_PULSE_DIR"), Folder);
    // Success only means the output mentions the variable. RuntimeDir is not reread, so players,
    // the stream counts and later starts keep using the first start's directory.
    return RunTool(SourceFile(QStringLiteral("scripts/pulse-start")), {}, environment)
        .contains(QStringLiteral("XDG_RUNTIME_DIR"));
}

std::unique_ptr<QProcess> TPulseServer::Play(const QString& file) const
{
    auto player = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), RuntimeDir);
    player->setProcessEnvironment(environment);
    // Plays to the sink named varnull with 100 ms latency. It waits only until paplay starts, and
    // the caller owns the returned process.
    player->start(QStringLiteral("paplay"),
        {QStringLiteral("-d"), QStringLiteral("varnull"), QStringLiteral("--latency-msec=100"), file});
    player->waitForStarted();
    return player;
}

int TPulseServer::Streams(const QString& kind) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), RuntimeDir);
    const QString listing = RunTool(
        QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), kind}, environment);
    // The short listing has one line per stream, so a failed or empty pactl run counts as zero
    // streams.
    return int(listing.split(u'\n', Qt::SkipEmptyParts).size());
}

int TPulseServer::PlayingStreams() const
{
    // Sink inputs are playback streams, which grow when the program plays live audio.
    return Streams(QStringLiteral("sink-inputs"));
}

int TPulseServer::RecordingStreams() const
{
    // Source outputs are capture streams, which WaitForStartUp uses as its sign of a running
    // capture.
    return Streams(QStringLiteral("source-outputs"));
}

// ---------------------------------------------------------------------------------------------------------------

TProgram::TProgram(const TProgramFolder& folder, const TPulseServer& pulse)
    : Folder(folder)
    , Pulse(pulse)
{
}

TProgram::~TProgram()
{
    // A program left running is killed, so it cannot keep holding the database after the test
    // ends.
    if (IsRunning())
        Kill();
}

void TProgram::Start()
{
    // Each Start makes a new QProcess and drops the previous one. This lets a test start the
    // program again after Terminate.
    Process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TMPDIR"), Folder.Path(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Pulse.RuntimeDirectory());
    Process->setProcessEnvironment(environment);
    Process->setWorkingDirectory(Folder.Path());
    Process->setProcessChannelMode(QProcess::MergedChannels);
    // Output is appended, so varnock.out gathers every start's output for Output() to read.
    Process->setStandardOutputFile(Folder.Path(QStringLiteral("varnock.out")), QIODevice::Append);
    // A test that dies (a crash, Qt Test's watchdog) takes its program with it.
    Process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    Process->start(Folder.Path(QStringLiteral("Varnock")), {});
    // The start result is not checked; a program that failed to start shows up as IsRunning()
    // being false.
    Process->waitForStarted(10000);
}

bool TProgram::IsRunning() const
{
    return Process && Process->state() != QProcess::NotRunning;
}

qint64 TProgram::Pid() const
{
    return Process ? Process->processId() : 0;
}

int TProgram::Terminate(int milliseconds)
{
    // An already stopped program gives the exit code of its last run without waiting.
    if (!IsRunning())
        return WaitForExit(0);
    ::kill(pid_t(Pid()), SIGTERM);
    return WaitForExit(milliseconds);
}

void TProgram::Kill()
{
    if (!IsRunning())
        return;
    ::kill(pid_t(Pid()), SIGKILL);
    // Waits up to 10 s for the killed process to be reaped.
    Process->waitForFinished(10000);
}

int TProgram::WaitForExit(int milliseconds)
{
    if (!Process)
        return -1;
    // No process, a timeout and an abnormal exit such as death by signal all give -1, so 0 means a
    // clean exit with code 0.
    if (Process->state() != QProcess::NotRunning && !Process->waitForFinished(milliseconds))
        return -1;
    return Process->exitStatus() == QProcess::NormalExit ? Process->exitCode() : -1;
}

QString TProgram::Output() const
{
    QFile file(Folder.Path(QStringLiteral("varnock.out")));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

qint64 TProgram::ResidentKilobytes() const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(Pid()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

QStringList TProgram::OpenFiles(const QString& suffix) const
{
    QStringList files;
    // Each entry under /proc/<pid>/fd is a link to an open file. Targets ending in the suffix are
    // kept, case-sensitively, and a file opened twice appears twice.
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(Pid()));
    for (const QFileInfo& entry :
        descriptors.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = entry.symLinkTarget();
        if (target.endsWith(suffix))
            files << target;
    }
    return files;
}

// ---------------------------------------------------------------------------------------------------------------

bool WaitForStartUp(
    const ReceiverSimulator& simulator, const TPulseServer& pulse, int reportSwitches, int milliseconds)
{
    // The count of LC1 commands is cumulative for one simulator, so a second start against the
    // same simulator passes 2.
    if (!WaitUntil(
            [&] { return CommandCount(simulator, "LC1") >= reportSwitches && pulse.RecordingStreams() > 1; },
            milliseconds))
        return false;
    // The last start-up steps follow the capture's start without a pause.
    QTest::qWait(500);
    return true;
}

int CommandCount(const ReceiverSimulator& simulator, const QByteArray& command)
{
    // Counts the received commands that exactly equal the given bytes.
    return int(simulator.ReceivedCommands().count(command));
}

TWaveSizes ReadWaveSizes(const QString& file)
{
    TWaveSizes sizes;
    QFile wave(file);
    if (!wave.open(QIODevice::ReadOnly))
        return sizes;
    sizes.fileSize = wave.size();
    // Only the canonical 44-byte layout is read: RIFF at 0, the RIFF size at 4, "data" at 36 and
    // the data size at 40. Any other layout returns with only fileSize filled in.
    const QByteArray header = wave.read(44);
    if (header.size() < 44 || !header.startsWith("RIFF") || header.mid(36, 4) != "data")
        return sizes;
    sizes.riffSize = qFromLittleEndian<quint32>(header.constData() + 4);
    sizes.dataSize = qFromLittleEndian<quint32>(header.constData() + 40);
    return sizes;
}

bool IsClosedWave(const QString& file)
{
    const TWaveSizes sizes = ReadWaveSizes(file);
    const qint64 samples = sizes.fileSize - 44;
    // A file of 1045 bytes has 1001 sample bytes. It counts as closed when its RIFF size is 1037
    // and its data size is 1001, or 1000 when a trailing pad byte is present.
    return sizes.dataSize >= 0 && sizes.riffSize == sizes.fileSize - 8
        && (sizes.dataSize == samples || sizes.dataSize + 1 == samples);
}

double SoxDuration(const QString& file)
{
    const QString text = RunTool(
        QStringLiteral("soxi"), {QStringLiteral("-D"), file}, QProcessEnvironment::systemEnvironment());
    bool ok = false;
    const double seconds = text.trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

TToneExtent ToneExtentOf(const QString& file, double hertz)
{
    TToneExtent extent;
    QFile wave(file);
    if (!wave.open(QIODevice::ReadOnly))
        return extent;
    const QByteArray bytes = wave.readAll();
    if (bytes.size() < 44)
        return extent;
    // Channels and sample rate are read from header offsets 22 and 24. Frames are 16-bit samples
    // across all channels, and a zero channel count is treated as one.
    const int channels = qFromLittleEndian<quint16>(bytes.constData() + 22);
    const double rate = qFromLittleEndian<quint32>(bytes.constData() + 24);
    const qsizetype frameBytes = 2 * std::max(channels, 1);
    const qsizetype frames = (bytes.size() - 44) / frameBytes;
    extent.FileMs = frames * 1000.0 / rate;
    // The file is scanned in 10 ms windows, 220 frames at 22050 Hz. If the windows starting at
    // frames 220 and 440 hold the tone, StartMs is about 9.98 and EndMs about 29.93. Gaps between
    // tone windows fall inside the extent, and a partial last window is skipped.
    const int step = int(rate / 100);
    for (qsizetype first = 0; first + step <= frames; first += step) {
        if (!ToneShareOf(bytes.constData() + 44 + first * frameBytes, step, frameBytes, hertz, rate).IsTone())
            continue;
        if (extent.StartMs < 0)
            extent.StartMs = first * 1000.0 / rate;
        extent.EndMs = (first + step) * 1000.0 / rate;
    }
    return extent;
}

bool MakeToneFile(const QString& file, double seconds, double hertz)
{
    // Generates a 16-bit stereo sine at 22050 Hz and half volume. It returns true only when sox
    // exits with code 0.
    return QProcess::execute(QStringLiteral("sox"),
               {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("22050"), QStringLiteral("-c"),
                   QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), file,
                   QStringLiteral("synth"), QString::number(seconds), QStringLiteral("sine"),
                   QString::number(hertz), QStringLiteral("vol"), QStringLiteral("0.5")})
        == 0;
}
