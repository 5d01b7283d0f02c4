// Network control server timings against the simulated receiver on a pseudo-terminal, with clients on threads
// of their own speaking the bytes that Hamlib's network client (rigctl -m 2) sends.
//   query:   round trip of "f" and "\get_dcd" (answered from what Varnock knows), with the main thread idle
//            and with it busy in a series of receiver exchanges at 19200 baud.
//   tune:    round trip of "F" with the simulator paced at 19200 baud, against a direct SetVFOFrequency and
//            against the wire time of the exchange.
//   squelch: squelch latency (last byte of a report on the line to the handler on the main thread) without
//            clients and with two clients polling "\get_dcd" ten times a second.
// Usage: RigctlBench [query|tune|squelch|all] [COUNT]

#include "BenchFigures.h"
#include "ReceiverSimulator.h"
#include "receiver/AOR8200Unit.h"
#include "rigctl/RigctlServerUnit.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A blocking client of its own (no Qt), as another program would be.
class Client {
public:
    explicit Client(quint16 port)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            std::perror("connect");
    }
    ~Client() { ::close(fd); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Sends the line and returns the answer's first line.
    std::string Ask(const std::string& line)
    {
        if (::write(fd, line.data(), line.size()) != ssize_t(line.size()))
            return {};
        for (;;) {
            const auto end = pending.find('\n');
            if (end != std::string::npos) {
                std::string answer = pending.substr(0, end);
                pending.erase(0, end + 1);
                return answer;
            }
            char buffer[4096];
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got <= 0)
                return {};
            pending.append(buffer, std::size_t(got));
        }
    }

private:
    int fd = -1;
    std::string pending;
};

struct Rig {
    explicit Rig(bool paced)
        : simulator(Options(paced))
    {
        SetSerialPortTable({simulator.DevicePath()});
        driver.SetCommPortNumber(1);
        if (!server.Start(QHostAddress::LocalHost, 0))
            std::printf("the server did not start\n");
    }
    static SimulatorOptions Options(bool paced)
    {
        SimulatorOptions options;
        options.pace = paced;
        return options;
    }
    ReceiverSimulator simulator;
    TAOR8200 driver;
    TRigctlServer server {&driver};
};

std::vector<double> TimeQueries(quint16 port, const std::string& line, int count, int gapMs = 0)
{
    Client client(port);
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        client.Ask(line);
        ms.push_back(Ms(Clock::now() - start));
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
    }
    return ms;
}

void Queries(int count)
{
    Rig rig(true);
    TSquelchReport report;
    report.SquelchOpen = true;
    report.Frequency = 118100000;
    rig.server.NoteSquelchReport(report);
    const quint16 port = rig.server.Port();
    PrintFigures("f, main thread idle", TimeQueries(port, "f\n", count), 44);
    PrintFigures("\\get_dcd, main thread idle", TimeQueries(port, "\\get_dcd\n", count), 44);

    // The main thread in a long series of exchanges (as a retrieval is) while the clients ask.
    std::atomic<bool> done {false};
    std::vector<double> f;
    std::vector<double> dcd;
    std::thread clients([&] {
        // Spread over seconds, so that they meet the exchanges at every point of their course.
        f = TimeQueries(port, "f\n", count, 3);
        dcd = TimeQueries(port, "\\get_dcd\n", count, 3);
        done = true;
    });
    int exchanges = 0;
    while (!done) {
        rig.driver.GetSquelchReporting();
        ++exchanges;
    }
    clients.join();
    PrintFigures("f, main thread in receiver exchanges", f, 44);
    PrintFigures("\\get_dcd, main thread in receiver exchanges", dcd, 44);
    std::printf("  (%d exchanges on the main thread meanwhile)\n", exchanges);
}

void Tuning(int count)
{
    Rig rig(true);
    // "VA" and ten digits, CR LF out; CR LF back; 10 bits a byte at 19200 baud.
    const double wireMs = (2 + 10 + 2 + 2) * 10 * 1000.0 / 19200;
    std::vector<double> direct;
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        rig.driver.SetVFOFrequency(145000000 + i * 12500);
        direct.push_back(Ms(Clock::now() - start));
    }
    std::vector<double> served;
    std::thread client([&] {
        Client c(rig.server.Port());
        for (int i = 0; i < count; ++i) {
            const std::string line = "F " + std::to_string(146000000 + i * 12500) + ".000000\n";
            const auto start = Clock::now();
            if (c.Ask(line) != "RPRT 0")
                std::printf("  tuning %d failed\n", i);
            served.push_back(Ms(Clock::now() - start));
            // As a tracker would: the next tuning after the answer, not at once.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    });
    client.join();
    PrintFigures("SetVFOFrequency, direct", direct, 44);
    PrintFigures("F through the server", served, 44);
    std::printf(
        "  wire time of the exchange (16 bytes) %.3f ms; medians %.2f and %.2f times the wire time; the "
        "server adds %.3f ms to the direct call\n",
        wireMs, Percentile(direct, 50) / wireMs, Percentile(served, 50) / wireMs,
        Percentile(served, 50) - Percentile(direct, 50));
    // The receiver's answer starts latencyMs after the command, and the exchange's first read comes one poll
    // (20 ms) after its write: the floor of any tuning.
    const double withLatencyMs = wireMs + Rig::Options(true).latencyMs;
    std::printf("  with the receiver's first-byte latency %.3f ms; medians %.2f and %.2f times that\n",
        withLatencyMs, Percentile(direct, 50) / withLatencyMs, Percentile(served, 50) / withLatencyMs);
}

std::vector<double> SquelchLatency(Rig& rig, int count)
{
    std::mutex mutex;
    std::vector<Clock::time_point> written;
    std::vector<Clock::time_point> handled;
    rig.driver.SetOnAOR8200Squelch([&](TAOR8200*, bool open, std::uint8_t level, std::int32_t frequency,
                                       bool isSearch, char bank, std::int32_t channel) {
        const auto now = Clock::now();
        rig.server.NoteSquelchReport({open, level, frequency, isSearch, bank, channel});
        std::lock_guard lock(mutex);
        handled.push_back(now);
        if (int(handled.size()) == count)
            QCoreApplication::quit();
    });
    std::thread feeder([&] {
        std::mt19937 random(42);
        std::uniform_int_distribution<int> gap(0, 200);
        for (int i = 0; i < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(gap(random)));
            rig.simulator.EmitReport("LC%012 MXA05\r\n");
            rig.simulator.WaitUntilIdle();
            std::lock_guard lock(mutex);
            written.push_back(Clock::now());
        }
    });
    QTimer::singleShot(count * 400 + 10000, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    feeder.join();
    rig.driver.SetOnAOR8200Squelch(nullptr);
    std::lock_guard lock(mutex);
    std::vector<double> ms;
    for (std::size_t i = 0; i < handled.size() && i < written.size(); ++i)
        ms.push_back(Ms(handled[i] - written[i]));
    return ms;
}

void Squelch(int count)
{
    Rig rig(false);
    rig.driver.SetSquelchReporting(1);
    PrintFigures("squelch latency, no clients", SquelchLatency(rig, count), 44);

    std::atomic<bool> stop {false};
    std::atomic<int> polls {0};
    auto poller = [&] {
        Client client(rig.server.Port());
        while (!stop) {
            client.Ask("\\get_dcd\n");
            ++polls;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    };
    std::thread first(poller);
    std::thread second(poller);
    PrintFigures("squelch latency, two clients polling 10/s", SquelchLatency(rig, count), 44);
    stop = true;
    first.join();
    second.join();
    std::printf("  (%d polls answered meanwhile)\n", polls.load());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString which = args.size() > 1 ? args.at(1) : QStringLiteral("all");
    const int count = args.size() > 2 ? args.at(2).toInt() : 0;
    if (which == "query" || which == "all")
        Queries(count > 0 ? count : 1000);
    if (which == "tune" || which == "all")
        Tuning(count > 0 ? count : 200);
    if (which == "squelch" || which == "all")
        Squelch(count > 0 ? count : 300);
    return 0;
}
