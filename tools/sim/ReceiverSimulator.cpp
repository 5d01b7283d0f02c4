/*
 * Simulates a serial receiver behind a pseudo-terminal, with a worker thread that owns all line
 * traffic. The constructor opens the master end and holds the slave end open in raw mode at 19200
 * baud, creates a wake pipe and then starts the worker in Run. Public methods either read or
 * replace shared state under the mutex, or queue a closure and write one byte to the pipe so that
 * the worker's poll returns. The worker reads command bytes, splits them into lines and answers
 * each one through AnswerCommand, adding latency, pacing and drawn faults. Between reads it runs
 * queued closures, script steps and random squelch traffic. WaitUntilIdle relies on the submitted
 * and completed counters together with scriptActive, which Stop forces to a finished state.
 */
#include "ReceiverSimulator.h"

#include "ReceiverProtocol.h"
#include "WriteRefusal.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <random>
#include <termios.h>
#include <thread>
#include <unistd.h>

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// 19200 baud, start bit, 8 data bits, stop bit.
constexpr auto ByteTime = std::chrono::nanoseconds(1000000000LL * 10 / 19200);
// A line keeps only its first 4096 bytes. It still ends at the next CR or LF, so an overlong
// command arrives cut short rather than merged with the next one.
constexpr int LineLimit = 4096;

// Owns one descriptor, where -1 means none. Move assignment closes its own descriptor before
// taking the other's and leaves the other at -1, so each descriptor is closed exactly once.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd)
        : fd_(fd)
    {
    }
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        return *this;
    }
    int get() const { return fd_; }
    // The descriptor is exchanged for -1 before close runs, so calling Close again, or destroying
    // the object afterwards, does nothing.
    void Close()
    {
        if (fd_ >= 0)
            ::close(std::exchange(fd_, -1));
    }

private:
    int fd_ = -1;
};

// The message reads errno when the exception is thrown, so this must be called straight after the
// failing call, before anything else can change errno.
[[noreturn]] void FailErrno(const char* what)
{
    throw SimulatorError(std::string(what) + ": " + std::strerror(errno));
}

// cfmakeraw turns off echo, line editing and CR/LF translation, so protocol bytes pass through
// unchanged in both directions.
void MakeRaw(int fd)
{
    termios settings {};
    if (tcgetattr(fd, &settings) != 0)
        FailErrno("tcgetattr");
    cfmakeraw(&settings);
    cfsetispeed(&settings, B19200);
    cfsetospeed(&settings, B19200);
    if (tcsetattr(fd, TCSANOW, &settings) != 0)
        FailErrno("tcsetattr");
}

// Reads the flags and writes them back with O_NONBLOCK added, so the existing flags survive. Reads
// and writes on the master then fail with EAGAIN instead of blocking the worker.
void SetNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
        FailErrno("fcntl");
}

} // namespace

// Fields before the second "Worker thread only" mark are shared with caller threads and are
// guarded by the mutex. Closures from Enqueue also run on the worker, so they may touch the
// worker-only fields.
struct ReceiverSimulator::Impl {
    explicit Impl(const SimulatorOptions& options);
    ~Impl() { Stop(); }

    void Stop();
    void Enqueue(std::function<void()> action);
    void Run();

    // Worker thread only.
    void ReadInput();
    void TakeBytes(const QByteArray& bytes);
    void HandleLine(const QByteArray& line);
    bool WriteLine(const QByteArray& bytes, bool split);
    void WaitLatency();
    FaultOptions CurrentFaults() const;
    bool WriteNow(const char* data, qsizetype size);
    void Open(const SquelchSource& source, int level, int openMs);
    void Close(int level);
    void SendReport(const SquelchReport& report, bool noise);
    void RunDueScript();
    void RunDueTraffic();
    Clock::time_point NextWake() const;
    // The top 53 bits scaled by 2^-53 give a uniform value in [0, 1), so a rate of 1 always hits.
    // A rate of 0 or less returns without drawing, which leaves the rest of the seeded schedule
    // unchanged.
    bool Chance(double rate)
    {
        return rate > 0 && static_cast<double>(faultRandom() >> 11) * 0x1.0p-53 < rate;
    }
    void Record(char direction, const QByteArray& bytes);

    SimulatorOptions options;
    ProtocolSettings settings;
    QString path;
    FileDescriptor master;
    FileDescriptor slaveHold; // keeps the line open between clients, so the terminal never hangs up
    // Any byte written to wakeWrite makes the worker's poll return early. The worker drains every
    // pending byte, so several wakes merge into one.
    FileDescriptor wakeRead, wakeWrite;
    std::thread worker;
    std::atomic<bool> stopping = false;
    std::atomic<bool> stopped = false;
    const Clock::time_point started = Clock::now();

    mutable std::mutex mutex;
    std::condition_variable idle;
    ReceiverState state;
    FaultOptions faults;
    WriteRefusal writeRefusal;
    std::deque<std::function<void()>> actions;
    // submitted counts closures queued and completed counts closures finished. Both change only
    // under the mutex, and WaitUntilIdle compares the two.
    quint64 submitted = 0, completed = 0;
    bool scriptActive = false;
    QByteArray transcript;
    std::unique_ptr<QFile> transcriptFile;
    QList<QByteArray> commands;
    QList<SquelchReport> reports;
    std::function<void(const SquelchReport&, int)> openingHandler;

    // Worker thread only.
    std::mt19937_64 faultRandom;
    std::mt19937_64 latencyRandom;
    // Set when the last handled line was an "MR" answered with "?". HandleLine reads and replaces
    // it for every line that gets past the deaf check.
    bool recallRefused = false;
    TrafficGenerator traffic;
    QByteArray lineBuffer;
    // Carried across reads, so a CR at the end of one read and an LF at the start of the next
    // still end only one line.
    bool lastWasCr = false;
    // Time at which the last received byte has fully crossed the simulated line.
    Clock::time_point inputClock = Clock::now();
    // Time slot of the last byte sent. WriteLine advances it by one byte time per byte.
    Clock::time_point outputClock = Clock::now();
    // Until this time, incoming lines are dropped unanswered and traffic opens no squelch.
    Clock::time_point deafUntil = Clock::now();
    // The source of the current squelch opening. Close uses it for the closing report and then
    // clears it.
    std::optional<SquelchSource> opening;
    QList<ScriptStep> script;
    int scriptStep = 0;
    bool scriptLoop = false;
    // A script step runs only once the clock has reached this time. Wait steps move it forward.
    Clock::time_point scriptNext;
    std::optional<TrafficOptions> trafficOptions;
    bool trafficOpen = false;
    // How long the closed phase lasts once the current traffic opening closes.
    int trafficClosedMs = 0;
    Clock::time_point trafficNext;
};

// The three generators are seeded from the same option xored with different constants, so they
// draw different sequences that still repeat for a given seed.
ReceiverSimulator::Impl::Impl(const SimulatorOptions& options_)
    : options(options_)
    , settings {options_.resortMs, options_.acknowledgePassDelete}
    , state(options_.state ? *options_.state : ReceiverState::Default())
    , faults(options_.faults)
    , writeRefusal {options_.faults.acceptedMemoryWrites}
    , faultRandom(options_.seed)
    , latencyRandom(options_.seed ^ 0x5bd1e995ULL)
    , traffic(options_.seed ^ 0x9e3779b97f4a7c15ULL)
{
    // Steps that fail throw. Members already opened are closed as the exception unwinds. The
    // worker is started last, so it never runs on a half-built object.
    master = FileDescriptor(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (master.get() < 0)
        FailErrno("posix_openpt");
    if (grantpt(master.get()) != 0 || unlockpt(master.get()) != 0)
        FailErrno("grantpt");
    char name[128];
    if (ptsname_r(master.get(), name, sizeof name) != 0)
        FailErrno("ptsname_r");
    path = QString::fromLocal8Bit(name);
    // Holding the slave end open keeps the terminal settings in place while no client has the
    // device open.
    slaveHold = FileDescriptor(::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (slaveHold.get() < 0)
        FailErrno("open pseudo-terminal");
    MakeRaw(slaveHold.get());
    SetNonBlocking(master.get());
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_NONBLOCK | O_CLOEXEC) != 0)
        FailErrno("pipe2");
    wakeRead = FileDescriptor(pipeEnds[0]);
    wakeWrite = FileDescriptor(pipeEnds[1]);
    worker = std::thread([this] { Run(); });
}

// The exchange lets only the first call do the work. The worker is joined before the master
// closes, so it never uses a closed descriptor. Setting completed to submitted and clearing
// scriptActive releases every WaitUntilIdle waiter with true.
void ReceiverSimulator::Impl::Stop()
{
    if (stopped.exchange(true))
        return;
    stopping = true;
    const char wake = 1;
    // The pipe is non-blocking. If it is full, wake bytes are already pending, so a failed write
    // loses nothing.
    [[maybe_unused]] auto ignored = ::write(wakeWrite.get(), &wake, 1);
    if (worker.joinable())
        worker.join();
    master.Close();
    slaveHold.Close();
    std::lock_guard lock(mutex);
    actions.clear();
    completed = submitted;
    scriptActive = false;
    idle.notify_all();
}

// Once stopped, actions are dropped without counting. Counting under the same lock as the push
// means a WaitUntilIdle snapshot covers exactly the closures already queued.
void ReceiverSimulator::Impl::Enqueue(std::function<void()> action)
{
    {
        std::lock_guard lock(mutex);
        if (stopped)
            return;
        actions.push_back(std::move(action));
        ++submitted;
    }
    const char wake = 1;
    [[maybe_unused]] auto ignored = ::write(wakeWrite.get(), &wake, 1);
}

// The worker wakes at least every 100 ms, and sooner when a script step or traffic change is due.
// For example, a script step due in 30 ms gives a 30 ms poll timeout.
Clock::time_point ReceiverSimulator::Impl::NextWake() const
{
    Clock::time_point next = Clock::now() + 100ms;
    if (!script.isEmpty() && scriptStep < script.size())
        next = std::min(next, scriptNext);
    if (trafficOptions)
        next = std::min(next, trafficNext);
    return next;
}

void ReceiverSimulator::Impl::Run()
{
    while (!stopping) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(NextWake() - Clock::now());
        pollfd fds[2] = {{master.get(), POLLIN, 0}, {wakeRead.get(), POLLIN, 0}};
        // A time that is already due gives a negative wait, which is clamped to 0 so poll returns
        // at once.
        const int ready = ::poll(fds, 2, static_cast<int>(std::max<qint64>(wait.count(), 0)));
        if (stopping)
            break;
        if (ready > 0 && (fds[1].revents & POLLIN)) {
            char drain[64];
            while (::read(wakeRead.get(), drain, sizeof drain) > 0) { }
        }
        if (ready > 0 && (fds[0].revents & POLLIN))
            ReadInput();
        else if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR)))
            std::this_thread::sleep_for(10ms);
        for (;;) {
            std::function<void()> action;
            {
                std::lock_guard lock(mutex);
                if (actions.empty())
                    break;
                action = std::move(actions.front());
                actions.pop_front();
            }
            // The closure runs without the lock, so callers can keep queuing and querying
            // meanwhile. completed rises only after the closure returns, so a waiter also sees the
            // effects of its writes.
            action();
            std::lock_guard lock(mutex);
            ++completed;
            idle.notify_all();
        }
        RunDueScript();
        RunDueTraffic();
    }
}

void ReceiverSimulator::Impl::ReadInput()
{
    char buffer[1024];
    const ssize_t count = ::read(master.get(), buffer, sizeof buffer);
    // A read of 0 or a real error sleeps 10 ms so the loop does not spin. EAGAIN and EINTR return
    // at once.
    if (count <= 0) {
        if (count == 0 || (errno != EAGAIN && errno != EINTR))
            std::this_thread::sleep_for(10ms);
        return;
    }
    const QByteArray bytes(buffer, count);
    // The bytes are recorded before the pacing sleep, so their timestamp is when they were read.
    Record('<', bytes);
    if (options.pace) {
        // The command is whole only once its last byte has crossed the line.
        inputClock = std::max(inputClock, Clock::now()) + ByteTime * count;
        std::this_thread::sleep_until(inputClock);
    }
    TakeBytes(bytes);
}

// Lines end at CR or LF; CR LF counts once and empty lines are ignored.
void ReceiverSimulator::Impl::TakeBytes(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    for (char byte : bytes) {
        // Trace of "AB\r\n\r\nC": the first CR ends "AB" and the LF after it is skipped. The
        // second CR ends an empty line, which is dropped, and its LF is skipped. "C" waits in
        // lineBuffer for its terminator.
        const bool wasCr = std::exchange(lastWasCr, byte == '\r');
        if (byte == '\n' && wasCr)
            continue;
        if (byte != '\r' && byte != '\n') {
            if (lineBuffer.size() < LineLimit)
                lineBuffer.append(byte);
            continue;
        }
        const QByteArray line = std::exchange(lineBuffer, {});
        if (!line.isEmpty())
            lines.append(line);
    }
    // Every line that came is on record before the first answer goes out (answers take their time).
    if (options.keepRecords) {
        std::lock_guard lock(mutex);
        commands.append(lines);
    }
    for (const QByteArray& line : lines)
        HandleLine(line);
}

// Lines are still recorded in TakeBytes while the receiver is deaf, but they change no state and
// get no answer.
void ReceiverSimulator::Impl::HandleLine(const QByteArray& line)
{
    ProtocolAnswer answer;
    FaultOptions currentFaults;
    {
        std::lock_guard lock(mutex);
        if (Clock::now() < deafUntil)
            return;
        currentFaults = faults;
        // A refused write gets "?" and never reaches AnswerCommand, so the state stays unchanged.
        // The answer is built under the lock because AnswerCommand may change shared state.
        answer = writeRefusal.Refuses(line) ? ProtocolAnswer {"?\r\n"} : AnswerCommand(state, line, settings);
    }
    // A refused recall leaves nothing to report: the "RX" right behind it goes unanswered.
    const bool afterRefusedRecall
        = std::exchange(recallRefused, line.startsWith("MR") && answer.reply == "?\r\n");
    if (afterRefusedRecall && line == "RX")
        return;
    if (currentFaults.silent || answer.reply.isEmpty())
        return;
    QByteArray reply = answer.reply;
    // An empty xoffXonCommands list counts every write command as listed.
    const bool listed = currentFaults.xoffXonCommands.isEmpty()
        || std::any_of(currentFaults.xoffXonCommands.begin(), currentFaults.xoffXonCommands.end(),
            [&](const QByteArray& prefix) { return line.startsWith(prefix); });
    if (currentFaults.xoffXonOnWrites && answer.isWrite && listed)
        reply.prepend("\x13\x11");
    // Latency is waited before the faults are drawn. Drop, garble and split are each drawn for
    // every answered line, so a given seed yields the same fault sequence.
    WaitLatency();
    const bool drop = Chance(currentFaults.dropReplyRate);
    const bool garble = Chance(currentFaults.garbleRate);
    const bool split = Chance(currentFaults.splitRate);
    if (garble) {
        // The reply is never empty here, because empty replies returned above. XOR with a value
        // from 1 to 255 always changes the chosen byte.
        const auto position = static_cast<qsizetype>(faultRandom() % reply.size());
        reply[position] = static_cast<char>(reply.at(position) ^ static_cast<char>(1 + faultRandom() % 255));
    }
    // A dropped reply leaves the command carried out. Its bytes go to the transcript marked '!'
    // and are never written.
    if (drop)
        Record('!', reply);
    else
        WriteLine(reply, split);
    // Deafness starts after the reply has been written, not when the command arrived.
    if (answer.deafMs > 0)
        deafUntil = Clock::now() + std::chrono::milliseconds(answer.deafMs);
}

void ReceiverSimulator::Impl::WaitLatency()
{
    int ms = options.latencyMs;
    // With 10 ms and a jitter of 3, the modulo gives 0–6. Subtracting 3 gives -3..+3, so the
    // latency is 7–13 ms. A total of 0 or less skips the sleep.
    if (options.latencyJitterMs > 0)
        ms += static_cast<int>(latencyRandom() % (2 * options.latencyJitterMs + 1)) - options.latencyJitterMs;
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Keeps writing until every byte is out. It retries on EINTR and gives up on any other error. When
// the master is full, it waits up to 10 ms for room and then returns false, which drops the rest.
// A stop also ends the loop, returning false if bytes remain.
bool ReceiverSimulator::Impl::WriteNow(const char* data, qsizetype size)
{
    while (size > 0 && !stopping) {
        const ssize_t written = ::write(master.get(), data, static_cast<size_t>(size));
        if (written > 0) {
            data += written;
            size -= written;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN)
            return false;
        // Nobody reads the line: like a real port, let the bytes go after a short while.
        pollfd out {master.get(), POLLOUT, 0};
        if (::poll(&out, 1, 10) <= 0)
            return false;
    }
    return size == 0;
}

FaultOptions ReceiverSimulator::Impl::CurrentFaults() const
{
    std::lock_guard lock(mutex);
    return faults;
}

// Returns whether every byte went out.
bool ReceiverSimulator::Impl::WriteLine(const QByteArray& bytes, bool split)
{
    const FaultOptions currentFaults = CurrentFaults();
    const int gapMs = split ? currentFaults.splitGapMs : 0;
    // Where the pieces end: 1-4 bytes each, or 2-4 pieces cut at random places.
    QList<qsizetype> cuts;
    // Example: with 10 bytes and 3 pieces, two cuts are drawn in 1–9, say 3 and 7. With the final
    // cut at 10, the pieces are 3, 4 and 3 bytes. Equal cuts merge into fewer pieces, because
    // upper_bound skips them. A 1-byte reply always goes out whole.
    if (split && !currentFaults.smallPieces && bytes.size() > 1) {
        const int pieces = 2 + static_cast<int>(faultRandom() % 3);
        for (int i = 1; i < pieces; ++i)
            cuts.append(1 + static_cast<qsizetype>(faultRandom() % static_cast<quint64>(bytes.size() - 1)));
        std::sort(cuts.begin(), cuts.end());
    }
    cuts.append(bytes.size());
    qsizetype done = 0;
    bool complete = true;
    while (done < bytes.size() && complete && !stopping) {
        qsizetype piece = bytes.size() - done;
        if (split && currentFaults.smallPieces)
            piece = std::min<qsizetype>(piece, 1 + static_cast<qsizetype>(faultRandom() % 4));
        else if (split)
            piece = *std::upper_bound(cuts.begin(), cuts.end(), done) - done;
        if (options.pace) {
            // Each byte goes when its time on the line has come. A sleep that wakes late does not push the
            // later bytes back (that would make the line slower than 19200 baud); only a line that was idle
            // starts afresh.
            const Clock::time_point now = Clock::now();
            // A clock that has fallen more than one byte time behind means the line was idle, so
            // timing restarts from now instead of bursting to catch up.
            if (outputClock < now - ByteTime)
                outputClock = now;
            for (qsizetype i = 0; i < piece && complete;) {
                outputClock += ByteTime;
                std::this_thread::sleep_until(outputClock);
                qsizetype due = 1;
                // After a late wake, every byte whose slot has already passed goes out in the same
                // write. For example, a wake 2 ms late (about 3.8 byte times) sends the due byte
                // and three more together.
                while (i + due < piece && outputClock + ByteTime <= Clock::now()) {
                    outputClock += ByteTime;
                    ++due;
                }
                complete = WriteNow(bytes.constData() + done + i, due);
                i += due;
            }
        } else {
            complete = WriteNow(bytes.constData() + done, piece);
        }
        done += piece;
        // The gap falls only between pieces, never after the last one.
        if (split && done < bytes.size())
            std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
    }
    // The whole reply is recorded as one chunk, whatever the pieces. It is marked '!' when any
    // write failed.
    Record(complete ? '>' : '!', bytes);
    return complete;
}

void ReceiverSimulator::Impl::Record(char direction, const QByteArray& bytes)
{
    // The timestamp is taken before the lock, so waiting for the mutex does not delay it.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    const QByteArray line = QByteArray::number(ms) + ' ' + direction + ' ' + EscapeBytes(bytes) + '\n';
    std::lock_guard lock(mutex);
    if (options.keepRecords)
        transcript += line;
    // The file receives every chunk regardless of keepRecords and is flushed each time, so its
    // content is current while the simulator runs.
    if (transcriptFile) {
        transcriptFile->write(line);
        transcriptFile->flush();
    }
}

void ReceiverSimulator::Impl::SendReport(const SquelchReport& report, bool noise)
{
    const bool split = Chance(CurrentFaults().splitRate);
    // Only a report written in full joins SentReports. Noise follows even when the report write
    // failed.
    if (WriteLine(FormatSquelchReport(report), split)) {
        std::lock_guard lock(mutex);
        if (options.keepRecords)
            reports.append(report);
    }
    if (noise)
        WriteLine(traffic.Noise(1 + static_cast<int>(traffic.Below(8))), false);
}

void ReceiverSimulator::Impl::Open(const SquelchSource& source, int level, int openMs)
{
    // Search openings carry channel -1. A memory channel with no stored memory keeps frequency 0.
    SquelchReport report {
        true, level, source.isSearch, source.bank, source.isSearch ? -1 : source.channel, 0};
    bool reporting;
    bool noise;
    std::function<void(const SquelchReport&, int)> handler;
    {
        std::lock_guard lock(mutex);
        if (source.isSearch) {
            report.frequency = source.frequency;
            state.searchFrequency = source.frequency;
            state.searchHitBank = source.bank;
        } else if (const SimMemory* memory = state.Memory(source.bank, source.channel)) {
            report.frequency = memory->frequency;
        }
        // Reporting is checked once per opening. A later change to the switch has no effect on
        // this report.
        reporting = state.squelchReporting && !state.poweredOff;
        noise = faults.noiseBetweenReports || (trafficOptions && trafficOptions->noise);
        // The handler is copied under the lock and called after it is released. It runs even when
        // no report is sent, and openMs is -1 for openings that come from calls or scripts.
        handler = openingHandler;
    }
    opening = source;
    if (reporting)
        SendReport(report, noise);
    if (handler)
        handler(report, openMs);
}

void ReceiverSimulator::Impl::Close(int level)
{
    // Without a current opening, a closing sends nothing.
    if (!opening)
        return;
    const SquelchSource source = *std::exchange(opening, std::nullopt);
    bool reporting;
    bool noise;
    {
        std::lock_guard lock(mutex);
        reporting = state.squelchReporting && !state.poweredOff;
        noise = faults.noiseBetweenReports || (trafficOptions && trafficOptions->noise);
    }
    if (reporting)
        SendReport(
            {false, level, source.isSearch, source.bank, source.isSearch ? -1 : source.channel, 0}, noise);
}

void ReceiverSimulator::Impl::RunDueScript()
{
    // Every step that is due runs back to back. A Wait moves scriptNext ahead, which ends this
    // pass until that time. The step index is advanced before the step runs.
    while (!stopping && scriptStep < script.size() && Clock::now() >= scriptNext) {
        const ScriptStep& step = script.at(scriptStep++);
        switch (step.kind) {
        case ScriptStep::Wait:
            scriptNext = Clock::now() + std::chrono::milliseconds(step.value);
            break;
        case ScriptStep::Open:
            Open(step.source, step.value, -1);
            break;
        case ScriptStep::Close:
            Close(step.value);
            break;
        case ScriptStep::Raw:
            WriteLine(step.bytes, false);
            break;
        case ScriptStep::Noise:
            WriteLine(traffic.Noise(step.value), false);
            break;
        }
        if (scriptStep == script.size() && scriptLoop)
            scriptStep = 0;
    }
    // A finished script that does not loop clears scriptActive and wakes waiters. A looping script
    // never gets here, so WaitUntilIdle times out while it runs.
    if (scriptStep >= script.size()) {
        std::lock_guard lock(mutex);
        if (scriptActive) {
            scriptActive = false;
            idle.notify_all();
        }
    }
}

void ReceiverSimulator::Impl::RunDueTraffic()
{
    if (!trafficOptions || Clock::now() < trafficNext)
        return;
    // Traffic alternates between phases. For example, openMs 800 and closedMs 2000 close the
    // squelch 800 ms after it opens and try the next opening 2000 ms later.
    if (trafficOpen) {
        Close(traffic.PickCloseLevel());
        trafficOpen = false;
        trafficNext = Clock::now() + std::chrono::milliseconds(trafficClosedMs);
        return;
    }
    const auto [openMs, closedMs] = traffic.PickCycle(*trafficOptions);
    std::optional<SquelchSource> source;
    {
        std::lock_guard lock(mutex);
        if (Clock::now() >= deafUntil && !state.poweredOff)
            source = traffic.PickSource(state);
    }
    // While deaf, powered off, or with no source picked, a whole cycle passes with no opening.
    if (!source) {
        trafficNext = Clock::now() + std::chrono::milliseconds(openMs + closedMs);
        return;
    }
    Open(*source, traffic.PickOpenLevel(), openMs);
    trafficOpen = true;
    trafficClosedMs = closedMs;
    trafficNext = Clock::now() + std::chrono::milliseconds(openMs);
}

ReceiverSimulator::ReceiverSimulator(const SimulatorOptions& options)
    : impl_(std::make_unique<Impl>(options))
{
}

// Destroying Impl calls Stop, which joins the worker before any member is torn down.
ReceiverSimulator::~ReceiverSimulator() = default;

QString ReceiverSimulator::DevicePath() const
{
    // path is set in the constructor and never changes, so it is read without the lock.
    return impl_->path;
}

void ReceiverSimulator::EmitReport(const QByteArray& bytes)
{
    // The bytes are queued behind any reply in progress and never split, whatever the fault rates.
    impl_->Enqueue([impl = impl_.get(), bytes] { impl->WriteLine(bytes, false); });
}

void ReceiverSimulator::OpenSquelch(const SquelchSource& source, int level)
{
    impl_->Enqueue([impl = impl_.get(), source, level] { impl->Open(source, level, -1); });
}

void ReceiverSimulator::CloseSquelch(int level)
{
    impl_->Enqueue([impl = impl_.get(), level] { impl->Close(level); });
}

// scriptActive is set before the closure is queued, so a WaitUntilIdle issued right after this
// call already waits for the script. The closure replaces any running script and runs its first
// due steps at once. An empty list counts as finished.
void ReceiverSimulator::RunScript(const QList<ScriptStep>& steps, bool loop)
{
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->stopped)
            return;
        impl_->scriptActive = !steps.isEmpty();
    }
    impl_->Enqueue([impl = impl_.get(), steps, loop] {
        impl->script = steps;
        impl->scriptStep = 0;
        impl->scriptLoop = loop;
        impl->scriptNext = Clock::now();
        impl->RunDueScript();
    });
}

// The first opening is tried on the worker's next pass, because trafficNext is set to now.
void ReceiverSimulator::StartTraffic(const TrafficOptions& traffic)
{
    impl_->Enqueue([impl = impl_.get(), traffic] {
        impl->trafficOptions = traffic;
        impl->trafficOpen = false;
        impl->trafficNext = Clock::now();
    });
}

// A traffic opening still in progress is closed with a report before traffic ends.
void ReceiverSimulator::StopTraffic()
{
    impl_->Enqueue([impl = impl_.get()] {
        if (impl->trafficOpen)
            impl->Close(impl->traffic.PickCloseLevel());
        impl->trafficOpen = false;
        impl->trafficOptions.reset();
    });
}

// Only closures queued before this call are awaited. Stop counts as idle, so this returns true
// after a stop.
bool ReceiverSimulator::WaitUntilIdle(int timeoutMs)
{
    std::unique_lock lock(impl_->mutex);
    const quint64 target = impl_->submitted;
    return impl_->idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
        [&] { return impl_->completed >= target && !impl_->scriptActive; });
}

ReceiverState ReceiverSimulator::State() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->state;
}

// The whole state is replaced. The next command is answered from the new state.
void ReceiverSimulator::SetState(const ReceiverState& state)
{
    std::lock_guard lock(impl_->mutex);
    impl_->state = state;
}

QByteArray ReceiverSimulator::Transcript() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->transcript;
}

// The file opens before the lock is taken, so a failure leaves the previous file in place. A
// successful call replaces the previous file, and append mode keeps its existing content.
void ReceiverSimulator::SetTranscriptFile(const QString& path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        throw SimulatorError((path + ": " + file->errorString()).toStdString());
    std::lock_guard lock(impl_->mutex);
    impl_->transcriptFile = std::move(file);
}

QList<QByteArray> ReceiverSimulator::ReceivedCommands() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->commands;
}

QList<SquelchReport> ReceiverSimulator::SentReports() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->reports;
}

// Only in-memory records are cleared. The transcript file keeps everything written to it.
void ReceiverSimulator::ClearRecords()
{
    std::lock_guard lock(impl_->mutex);
    impl_->transcript.clear();
    impl_->commands.clear();
    impl_->reports.clear();
}

// Resetting writeRefusal restarts the count of accepted "MX" writes from this call.
void ReceiverSimulator::SetFaults(const FaultOptions& faults)
{
    std::lock_guard lock(impl_->mutex);
    impl_->faults = faults;
    impl_->writeRefusal.Reset(faults.acceptedMemoryWrites);
}

// Only the silent flag changes. All other faults stay as they were.
void ReceiverSimulator::SetSilent(bool silent)
{
    std::lock_guard lock(impl_->mutex);
    impl_->faults.silent = silent;
}

void ReceiverSimulator::SetOpeningHandler(std::function<void(const SquelchReport&, int)> handler)
{
    std::lock_guard lock(impl_->mutex);
    impl_->openingHandler = std::move(handler);
}

void ReceiverSimulator::Stop()
{
    impl_->Stop();
}

// Reads the atomic flag without the mutex.
bool ReceiverSimulator::IsStopped() const
{
    return impl_->stopped;
}
