#pragma once
// For the bank tests: a fresh database, and the simulated receiver on a pseudo-terminal with the mirrored
// driver on it. No widgets: the core tests use it as it is.

#include "../app/TestDatabase.h"
#include "../audio/EventLogCapture.h"
#include "../receiver/SimulatedReceiver.h"
#include "app/DataModuleUnit.h"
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
