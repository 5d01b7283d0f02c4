// Reading all 1000 memory channels, half of them empty, from the simulated receiver with its realistic
// defaults (19200 baud, a reply's first byte 10 ms after its command, now and then a reply in pieces),
// through the plain driver and through the mirrored driver storing each channel in a database copy. Prints
// the total time against the wire time: the bytes exchanged (10 bits a byte, one direction at a time as the
// exchanges take turns) plus the receiver's latency before each reply (two replies for a used channel, the
// recall's acknowledgement and the report; one "?" for an empty one). With "faults": DC3 DC1 before every
// acknowledgement of a write and half the replies in pieces.

#include "BenchDatabase.h"
#include "ReceiverSimulator.h"
#include "data/DataModuleUnit.h"
#include "receiver/DBAOR8200Unit.h"
#include "support/ProgramFilesUnit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string_view>

namespace {

constexpr double BitsPerByte = 10;
constexpr double Baud = 19200;

struct Figures {
    int channels = 0;
    qint64 elapsedMs = 0;
    qint64 bytesOut = 0;
    qint64 bytesIn = 0;
    int failed = 0; // channels whose every attempt failed (a loaded machine delays the paced simulator)
    int replies = 0; // replies the receiver sends, each after its latency
};

// Every channel of every bank, in bank order, as the receiver's bank sizes say, with read(bank, channel).
Figures ReadAll(TAOR8200& driver, const ReceiverState& state, const std::function<void(char, int)>& read)
{
    std::atomic<qint64> bytesOut {0};
    std::atomic<qint64> bytesIn {0};
    driver.SetOnSerialWrite([&](TAOR8200*, QString& text) { bytesOut += text.size(); });
    driver.SetOnSerialRead([&](TAOR8200*, QString& text) { bytesIn += text.size(); });
    Figures figures;
    QElapsedTimer total;
    total.start();
    for (const char bank : std::string_view(ScanBankLetters)) {
        for (int channel = 0; channel < state.BankSize(bank); ++channel) {
            try {
                read(bank, channel);
            } catch (const EAOR8200&) {
                ++figures.failed;
            }
            ++figures.channels;
            figures.replies += state.Memory(bank, channel)->isEmpty ? 1 : 2;
        }
    }
    figures.elapsedMs = total.elapsed();
    figures.bytesOut = bytesOut;
    figures.bytesIn = bytesIn;
    driver.SetOnSerialWrite({});
    driver.SetOnSerialRead({});
    return figures;
}

void Print(const char* title, const Figures& f, int latencyMs)
{
    const double bytesMs = double(f.bytesOut + f.bytesIn) * BitsPerByte / Baud * 1000;
    const double wireMs = bytesMs + double(f.replies) * latencyMs;
    std::printf("%s\n", title);
    std::printf("  channels read          %d (%d failed)\n", f.channels, f.failed);
    std::printf("  total                  %.2f s (%.1f ms a channel)\n", f.elapsedMs / 1000.0,
        double(f.elapsedMs) / f.channels);
    std::printf("  bytes out / in         %lld / %lld\n", static_cast<long long>(f.bytesOut),
        static_cast<long long>(f.bytesIn));
    std::printf("  wire time              %.2f s (%.1f ms a channel; bytes %.2f s, latency %.2f s)\n",
        wireMs / 1000, wireMs / f.channels, bytesMs / 1000, (wireMs - bytesMs) / 1000);
    std::printf("  ratio total / wire     %.3f\n", f.elapsedMs / wireMs);
    std::printf("  beyond the wire        %.1f ms a channel\n", (f.elapsedMs - wireMs) / f.channels);
}

// Every other one of the 1000 channels holds a memory: half the replies are full memory lines, half "?".
ReceiverState HalfFullReceiver()
{
    ReceiverState state = ReceiverState::Empty();
    for (int i = 0; i < 20; ++i)
        for (int channel = 0; channel < state.BankSize(ScanBankLetters[i]); ++channel) {
            SimMemory& memory = *state.Memory(ScanBankLetters[i], channel);
            memory.isEmpty = channel % 2 == 1;
            memory.frequency = 118000000 + (i * 100 + channel) * 25000;
            memory.step = 25000;
            memory.mode = SimMode::AM;
            memory.text
                = QByteArray("Channel ").append(QByteArray::number(i * 100 + channel)).leftJustified(12, ' ');
        }
    return state;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const bool faults = argc > 1 && std::string_view(argv[1]) == "faults";
    SimulatorOptions options;
    options.keepRecords = false;
    options.state = HalfFullReceiver();
    if (faults) {
        options.faults.splitRate = 0.5;
        options.faults.xoffXonOnWrites = true;
        options.faults.xoffXonCommands.clear();
    }
    std::printf("Simulator: %d ms latency (+- %d), replies in pieces %.0f %%, DC3 DC1 on writes %s\n",
        options.latencyMs, options.latencyJitterMs, options.faults.splitRate * 100,
        options.faults.xoffXonOnWrites ? "all" : "no");
    ReceiverSimulator simulator(options);
    const ReceiverState state = simulator.State();
    SetSerialPortTable({simulator.DevicePath()});
    {
        TAOR8200 driver;
        driver.SetCommPortNumber(1);
        Print("Plain driver (TAOR8200::ReadMemoryRecord):",
            ReadAll(driver, state,
                [&](char bank, int channel) {
                    MemoryChannelRecord record;
                    driver.ReadMemoryRecord(bank, channel, record);
                }),
            options.latencyMs);
    }

    QTemporaryDir folder;
    if (!PrepareBenchDatabase(folder))
        return 1;
    TDataModule1 tables;
    {
        TDBAOR8200 driver(nullptr, &tables);
        driver.SetCommPortNumber(1);
        Print("Mirrored driver (TDBAOR8200::ReadMemoryRecord, copy off, every channel stored):",
            ReadAll(driver, state,
                [&](char bank, int channel) {
                    MemoryChannelRecord record;
                    driver.ReadMemoryRecord(bank, channel, record);
                }),
            options.latencyMs);
    }
    // What storing alone costs: one committed (synchronous) row at a time, as the mirrored reads store them.
    QElapsedTimer storing;
    storing.start();
    for (int i = 0; i < 1000; ++i)
        tables.UpdateAOR8200MemoriesTable_(ScanBankLetters[i / 100 * 2 % 20], i % 100, false, false, 1, 2,
            false, AOR8200RxModeAM, false, "x");
    std::printf("Storing 1000 memory rows alone: %.2f s (%.2f ms a row)\n", storing.elapsed() / 1000.0,
        storing.elapsed() / 1000.0);
    SetSerialPortTable({});
    return 0;
}
