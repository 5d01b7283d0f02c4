// varnock-sim: a receiver on a pseudo-terminal, for demos and tests without the hardware.

#include "ReceiverSimulator.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Read by RunDetached, which copies each of the parent's environment entries before adding the
// VARNOCK_SIM_ variables, so the audio command sees the full inherited environment.
extern char** environ;

namespace {

// Printed whole to stdout by --help (exit 0) and to stderr after every usage error (exit 2).
const char Usage[] = R"(usage: varnock-sim [options]
A simulated receiver on a pseudo-terminal. Prints the device path on its first line and runs until SIGTERM or
SIGINT.

  --state FILE          start from the receiver state in FILE (JSON) instead of the built-in one
  --empty               start from an empty receiver
  --save-state FILE     write the receiver state to FILE (JSON) on exit
  --seed N              seed of the traffic and the faults (default 1)
  --instant             no pacing, no latency, no reply in pieces (normally bytes go at 19200 baud, the
                        first byte of a reply 10 ms after the command, and now and then a reply in pieces)
  --pace                send and take bytes at 19200 baud (the default)
  --latency-ms N        milliseconds from a command to its reply's first byte (default 10)
  --jitter-ms N         the latency varies by up to N ms either way (default 3)
  --traffic RATE        random squelch openings, RATE a second, where the receiver scans or searches
  --noise               stray bytes between squelch reports
  --script FILE         run a squelch script (wait MS | open BANK CH [LEVEL] | search BANK HZ [LEVEL] |
                        close [LEVEL] | raw TEXT | noise N)
  --loop                repeat the script
  --reports-on          squelch reports on from the start (normally the "LC1" command does it)
  --transcript FILE     append every byte in and out to FILE
  --link PATH           make PATH a symbolic link to the device (removed on exit)
  --audio-command CMD   run CMD through /bin/sh at each opening, with VARNOCK_SIM_FREQUENCY (Hz),
                        VARNOCK_SIM_BANK, VARNOCK_SIM_CHANNEL, VARNOCK_SIM_LEVEL and VARNOCK_SIM_OPEN_MS set
  --resort-ms N         how long a bank size change keeps the receiver deaf (default 3000)
  --drop RATE           chance that a reply is lost (0-1)
  --garble RATE         chance that a reply has one wrong byte (0-1)
  --split RATE          chance that a reply goes out in 2-4 pieces a few ms apart (0-1, default 0.1)
  --split-gap-ms N      the gap between the pieces (default 3)
  --dc3dc1              DC3 DC1 before the acknowledgement of search bank writes
  --dc3dc1-all          DC3 DC1 before the acknowledgement of every command that stores something
  --silent              answer nothing
  --help                this text
)";

// Everything Parse reads from the command line: options goes to the simulator as parsed, and Run
// acts on the remaining fields itself.
struct Arguments {
    SimulatorOptions options;
    QString stateFile, saveStateFile, scriptFile, transcriptFile, linkPath, audioCommand;
    // Empty means no traffic generator; "--traffic 0" still starts one, at rate 0.
    std::optional<double> trafficRate;
    bool noise = false, loop = false, empty = false, reportsOn = false;
};

// Exit status 2 keeps bad command lines apart from runtime failures, which main and Run report
// with status 1.
[[noreturn]] void UsageError(const QString& message)
{
    std::fprintf(stderr, "varnock-sim: %s\n%s", qPrintable(message), Usage);
    std::exit(2);
}

// Accepts only numbers from 0 to high, so "--drop 1.5" is refused. The millisecond options cast
// the result to int, which truncates: "--latency-ms 2.7" gives 2.
double Rate(const QString& text, const QString& option, double high)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || value < 0 || value > high)
        UsageError(option + " needs a number from 0 to " + QString::number(high));
    return value;
}

// Starts at 1 to skip the program name. Words apply in order, so later ones override earlier ones:
// "--instant --pace" turns pacing back on but keeps latency, jitter and split rate at 0.
Arguments Parse(const QStringList& words)
{
    Arguments a;
    for (int i = 1; i < words.size(); ++i) {
        const QString& word = words.at(i);
        // Advances i past the consumed value so the loop never reads it as an option; an option at
        // the very end with no value is a usage error.
        const auto value = [&]() -> QString {
            if (i + 1 >= words.size())
                UsageError(word + " needs a value");
            return words.at(++i);
        };
        if (word == "--help") {
            std::fputs(Usage, stdout);
            std::exit(0);
        } else if (word == "--state")
            a.stateFile = value();
        else if (word == "--save-state")
            a.saveStateFile = value();
        else if (word == "--empty")
            a.empty = true;
        else if (word == "--seed") {
            bool ok = false;
            a.options.seed = value().toULongLong(&ok);
            if (!ok)
                UsageError("--seed needs a whole number");
        } else if (word == "--pace")
            a.options.pace = true;
        else if (word == "--instant") {
            // A later --latency-ms, --jitter-ms or --split on the same command line still
            // overrides these zeros.
            a.options.pace = false;
            a.options.latencyMs = a.options.latencyJitterMs = 0;
            a.options.faults.splitRate = 0;
        } else if (word == "--latency-ms")
            a.options.latencyMs = static_cast<int>(Rate(value(), word, 10000));
        else if (word == "--jitter-ms")
            a.options.latencyJitterMs = static_cast<int>(Rate(value(), word, 10000));
        else if (word == "--split-gap-ms")
            a.options.faults.splitGapMs = static_cast<int>(Rate(value(), word, 10000));
        else if (word == "--traffic")
            a.trafficRate = Rate(value(), word, 1000);
        else if (word == "--noise")
            a.noise = true;
        else if (word == "--script")
            a.scriptFile = value();
        else if (word == "--loop")
            a.loop = true;
        else if (word == "--reports-on")
            a.reportsOn = true;
        else if (word == "--transcript")
            a.transcriptFile = value();
        else if (word == "--link")
            a.linkPath = value();
        else if (word == "--audio-command")
            a.audioCommand = value();
        else if (word == "--resort-ms")
            a.options.resortMs = static_cast<int>(Rate(value(), word, 3600000));
        else if (word == "--drop")
            a.options.faults.dropReplyRate = Rate(value(), word, 1);
        else if (word == "--garble")
            a.options.faults.garbleRate = Rate(value(), word, 1);
        else if (word == "--split")
            a.options.faults.splitRate = Rate(value(), word, 1);
        else if (word == "--dc3dc1")
            a.options.faults.xoffXonOnWrites = true;
        else if (word == "--dc3dc1-all") {
            // Differs from --dc3dc1 only by emptying xoffXonCommands.
            a.options.faults.xoffXonOnWrites = true;
            a.options.faults.xoffXonCommands.clear();
        } else if (word == "--silent")
            a.options.faults.silent = true;
        else
            UsageError("unknown argument " + word);
    }
    return a;
}

// Runs the command detached (no zombie left behind); only async-signal-safe calls after fork.
void RunDetached(const QString& command, const SquelchReport& report, int openMs)
{
    // The whole environment is built before fork, so the child only runs setsid, fork,
    // sigemptyset, pthread_sigmask, execve and _exit.
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry)
        variables.emplace_back(*entry);
    variables.push_back("VARNOCK_SIM_FREQUENCY=" + std::to_string(report.frequency));
    variables.push_back(std::string("VARNOCK_SIM_BANK=") + report.bank);
    variables.push_back("VARNOCK_SIM_CHANNEL=" + std::to_string(report.channel));
    variables.push_back("VARNOCK_SIM_LEVEL=" + std::to_string(report.level));
    variables.push_back("VARNOCK_SIM_OPEN_MS=" + std::to_string(openMs));
    // These pointers point into the strings held by variables, so variables must not change
    // between here and execve.
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    const std::string text = command.toStdString();
    // Writable arrays, because execve takes char* const argv[] and the string literals themselves
    // may not be modified.
    char shell[] = "/bin/sh", flag[] = "-c";
    char* argv[] = {shell, flag, const_cast<char*>(text.c_str()), nullptr};
    const pid_t child = fork();
    if (child == 0) {
        // The intermediate child starts a new session, forks the grandchild that runs the command,
        // and exits at once. The grandchild is never this process's child, so nothing has to reap
        // it.
        setsid();
        if (fork() == 0) {
            sigset_t none;
            sigemptyset(&none);
            // The grandchild inherits the blocked SIGTERM, SIGINT and SIGHUP, and execve keeps the
            // signal mask. Without this step, the shell command could not be stopped by those
            // signals.
            pthread_sigmask(SIG_SETMASK, &none, nullptr);
            // If execve fails, the grandchild also reaches _exit(0) below.
            execve(shell, argv, environment.data());
        }
        _exit(0);
    }
    // Reaps only the short-lived intermediate child. If fork fails (-1), there is no wait and the
    // command silently does not run.
    if (child > 0)
        waitpid(child, nullptr, 0);
}

// Reads the whole file. An open failure throws SimulatorError carrying the path and Qt's error
// text.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SimulatorError((path + ": " + file.errorString()).toStdString());
    return file.readAll();
}

// Sets up in order: state, script, signal mask, simulator, link, handlers, traffic. The device
// path is printed last, then the process waits for a stop signal.
int Run(const Arguments& a)
{
    SimulatorOptions options = a.options;
    if (!a.stateFile.isEmpty())
        options.state = ReceiverState::LoadFile(a.stateFile);
    else if (a.empty)
        options.state = ReceiverState::Empty();
    else
        options.state = ReceiverState::Default();
    // Overwrites the reporting flag even for a state loaded with --state, so without --reports-on
    // it is always false at start.
    options.state->squelchReporting = a.reportsOn;
    options.keepRecords = false; // the transcript file is the record
    // Parsed before the simulator exists, so a missing or bad script file fails before any device
    // or link is created.
    const QList<ScriptStep> script
        = a.scriptFile.isEmpty() ? QList<ScriptStep>() : ParseSquelchScript(ReadFile(a.scriptFile));

    // The simulator's thread inherits the blocked stopSignals; only sigwait below takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    ReceiverSimulator simulator(options);
    if (!a.transcriptFile.isEmpty())
        simulator.SetTranscriptFile(a.transcriptFile);
    const QByteArray device = simulator.DevicePath().toLocal8Bit();
    const QByteArray link = a.linkPath.toLocal8Bit();
    // readlink succeeds only on a symbolic link, dangling or not, so only an existing link is
    // replaced. A regular file at PATH is left in place, symlink then fails, and Run returns 1.
    if (!link.isEmpty()) {
        char target[256] = {};
        if (readlink(link.constData(), target, sizeof target - 1) >= 0)
            unlink(link.constData());
        if (symlink(device.constData(), link.constData()) != 0) {
            std::fprintf(stderr, "varnock-sim: cannot link %s: %s\n", link.constData(), std::strerror(errno));
            return 1;
        }
    }
    if (!a.audioCommand.isEmpty())
        simulator.SetOpeningHandler([command = a.audioCommand](const SquelchReport& report, int openMs) {
            RunDetached(command, report, openMs);
        });
    if (!script.isEmpty())
        simulator.RunScript(script, a.loop);
    // With --traffic, the noise flag goes to the traffic generator. Without it, noise is set
    // through the faults, starting from the parsed fault options.
    if (a.trafficRate)
        simulator.StartTraffic({*a.trafficRate, 0.6, a.noise});
    else if (a.noise) {
        FaultOptions faults = options.faults;
        faults.noiseBetweenReports = true;
        simulator.SetFaults(faults);
    }
    // Printed only after the link and handlers are in place, so whoever reads this first line can
    // open the device at once. The flush matters when stdout is a pipe.
    std::printf("%s\n", device.constData());
    std::fflush(stdout);

    int signal = 0;
    // Blocks until SIGTERM, SIGINT or SIGHUP arrives; which one does not change the shutdown.
    sigwait(&stopSignals, &signal);
    simulator.Stop();
    if (!link.isEmpty()) {
        char target[256] = {};
        // Removes the link only if it still points at this device, so a link repointed meanwhile
        // is left alone. The zeroed buffer and the size minus one keep target null-terminated for
        // the comparison.
        if (readlink(link.constData(), target, sizeof target - 1) >= 0 && device == target)
            unlink(link.constData());
    }
    // Saved after Stop, so the file holds the receiver state as it ended.
    if (!a.saveStateFile.isEmpty())
        simulator.State().SaveFile(a.saveStateFile);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList words;
    for (int i = 0; i < argc; ++i)
        words.append(QString::fromLocal8Bit(argv[i]));
    // Parse runs outside the try block: usage errors exit directly with status 2, while exceptions
    // thrown by Run end with status 1.
    const Arguments arguments = Parse(words);
    try {
        return Run(arguments);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "varnock-sim: %s\n", error.what());
        return 1;
    }
}
