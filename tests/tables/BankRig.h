#pragma once
// For the bank tests: a fresh database, and the simulated receiver on a pseudo-terminal with the mirrored
// driver on it. No widgets: the core tests use it as it is.

#include "../app/TestDatabase.h"
#include "../audio/EventLogCapture.h"
#include "../receiver/SimulatedReceiver.h"
#include "data/DataModuleUnit.h"
#include "receiver/DBAOR8200Unit.h"

#include <QTemporaryDir>

#include <memory>

inline std::unique_ptr<TDataModule1> OpenEditorTables(const QTemporaryDir& folder)
{
    if (PrepareProgramFolder(folder).isEmpty())
        throw std::runtime_error("no template database");
    return std::make_unique<TDataModule1>();
}

// The data module outlives the driver.
// The receiver has its realistic timing, but by default no re-sort after a bank size change: the tests
// answer the editor's "wait for the radio" box at once (or say the re-sort is done), which no user does
// before the re-sort has ended. A test that goes through the re-sort asks for it (keepResort).
template <class Driver = TDBAOR8200> struct EditorRig {
    explicit EditorRig(const ReceiverState& state = ReceiverState::Empty(), SimulatorOptions options = {},
        bool keepResort = false)
        : tables(OpenEditorTables(folder))
        , rx(WithState(options, state, keepResort), nullptr, tables.get())
    {
    }
    static SimulatorOptions WithState(SimulatorOptions options, const ReceiverState& state, bool keepResort)
    {
        if (!keepResort)
            options.resortMs = 0;
        options.state = state;
        return options;
    }
    // The commands since the last call, without the squelch-report switching around each bracket.
    QByteArrayList Commands()
    {
        QByteArrayList commands;
        for (const QByteArray& command : rx.TakeCommands()) {
            if (!command.startsWith("LC"))
                commands.append(command);
        }
        return commands;
    }
    QByteArrayList CommandsStartingWith(const QByteArray& prefix)
    {
        QByteArrayList found;
        for (const QByteArray& command : Commands()) {
            if (command.startsWith(prefix))
                found.append(command);
        }
        return found;
    }
    Driver& driver() { return *rx.driver; }

    QTemporaryDir folder;
    std::unique_ptr<TDataModule1> tables;
    SimulatedReceiver<Driver> rx;
};

// A memory named after its frequency ("M1455" for 145.5 MHz).
inline SimMemory Held(qint32 frequency)
{
    return HeldMemory(frequency, "M" + QByteArray::number(frequency / 100000));
}

// The frequencies of bank's channels 0 to size - 1 as the receiver holds them (0 for an empty channel).
inline QList<qint32> Frequencies(const ReceiverState& state, char bank)
{
    QList<qint32> frequencies;
    for (int channel = 0; channel < state.BankSize(bank); ++channel) {
        const SimMemory* memory = state.Memory(bank, channel);
        frequencies.append(memory->isEmpty ? 0 : memory->frequency);
    }
    return frequencies;
}

// A receiver whose lower bank of each pair reports 10 channels too few, so that a pair never adds up.
class TShortPairDriver : public TDBAOR8200 {
public:
    using TDBAOR8200::TDBAOR8200;
    int GetScanBankSize(char bank) override
    {
        const int size = TDBAOR8200::GetScanBankSize(bank);
        return bank >= 'a' ? size - 10 : size;
    }
};

// Search bank bank (118 to 137 MHz, AM, "Airband") with count pass frequencies, 25 kHz apart from 118 MHz.
inline ReceiverState WithPassFrequencies(char bank, int count)
{
    ReceiverState state = ReceiverState::Empty();
    SimSearchBank* search = state.SearchBank(bank);
    search->isEmpty = false;
    search->lower = 118000000;
    search->upper = 137000000;
    search->step = 25000;
    search->mode = SimMode::AM;
    search->text = "Airband";
    for (int k = 0; k < count; ++k)
        search->passFrequencies.append(118000000 + 25000 * k);
    return state;
}
