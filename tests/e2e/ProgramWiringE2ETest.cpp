// How the application wires its windows: the whole program in this process (the start-up of the executable,
// offscreen) beside the simulated receiver. The main window's commands show the other windows and start the
// bank editors' scan and search, the event log's commands reach the event log window, and the lookup window
// shows a bank in the scan editor. The simulator answers at once: the wiring, not the timing, is under test.

#include "ProgramFixture.h"
#include "app/EventLogFormUnit.h"
#include "app/VarnockApplicationUnit.h"
#include "monitor/MainFormUnit.h"
#include "receiver/DBAOR8200Unit.h"
#include "support/EventLogUnit.h"
#include "support/ProgramFilesUnit.h"
#include "support/RadioGroupUnit.h"
#include "tables/FrequencyLookupFormUnit.h"
#include "tables/ScanBankMemoriesFormUnit.h"
#include "tables/SearchBankMemoriesFormUnit.h"
#include "tables/SpecialFrequenciesFormUnit.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
// The commands the receiver got since the last call.
class TCommandTail {
public:
    explicit TCommandTail(const ReceiverSimulator& simulator)
        : Simulator(simulator)
    {
    }
    QList<QByteArray> Take()
    {
        const QList<QByteArray> all = Simulator.ReceivedCommands();
        const QList<QByteArray> fresh = all.mid(Seen);
        Seen = all.size();
        return fresh;
    }

private:
    const ReceiverSimulator& Simulator;
    qsizetype Seen = 0;
};
} // namespace

class ProgramWiringE2ETest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandsReachTheWindowsTheyName()
    {
        TProgramFolder folder;
        QVERIFY(folder.IsValid());
        ReceiverSimulator simulator(SimulatorOptions::Instant());
        folder.SetOption(QStringLiteral("SerialPortDevices"), simulator.DevicePath());
        SetExecutablePathForTesting(folder.Path("Varnock"));
        QTimer answerer; // a box that comes up is answered as a user in a hurry would
        QObject::connect(&answerer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                AnswerNegatively(modal);
        });
        answerer.start(20);

        TVarnockApplication* application = VarnockApp();
        application->CreateForms();
        TVarnockMainForm& main = *VarnockMainForm;
        QVERIFY(main.Driver && main.Driver->GetCommPortNumber() != 0);

        // The Radio, Frequencies and EventLog menus show the windows created hidden.
        const std::vector<std::pair<QAction*, QWidget*>> shows {
            {main.Radio_ScanBanks_Action, ScanBankMemoriesForm},
            {main.Radio_SearchBanks_Action, SearchBankMemoriesForm},
            {main.FrequencyLookupAction, FrequencyLookupForm},
            {main.SpecialFrequenciesAction, SpecialFrequenciesForm}, {main.EventLogShowAction, EventLogForm}};
        for (const auto& [action, window] : shows) {
            QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
            action->trigger();
            QVERIFY2(window->isVisible(), qPrintable(window->objectName()));
        }

        // Scan and Search start the bank chosen in the editor, not the receiver's own choice.
        TCommandTail commands(simulator);
        ScanBankMemoriesForm->ShowBank('B');
        QCOMPARE(ScanBankMemoriesForm->SelectedBank(), 'B');
        commands.Take();
        main.AOR8200ScanAction->trigger();
        QVERIFY2(commands.Take().contains("MSB"), "Scan did not start the editor's bank");
        SearchBankMemoriesForm->SearchBanksRadioGroup->setItemIndex(2);
        SearchBankMemoriesForm->SearchBanksRadioGroupClick();
        const char searchBank = SearchBankMemoriesForm->SelectedBank();
        QVERIFY(searchBank != 0);
        commands.Take();
        main.AOR8200SearchAction->trigger();
        QVERIFY2(commands.Take().contains(QByteArray("SS") + searchBank),
            "Search did not start the editor's bank");

        // The lookup window's copy shows its bank in the scan editor.
        FrequencyLookupForm->ShowScanBank('C');
        QCOMPARE(ScanBankMemoriesForm->SelectedBank(), 'C');

        // The event log's commands, from the main window's menu and from the log's own button.
        AddToEventLog(QStringLiteral("a line to clear"), clBlack, false);
        QVERIFY(EventLogForm->LineCount() > 0);
        main.EventLogClearAction->trigger();
        QCOMPARE(EventLogForm->LineCount(), 0);
        AddToEventLog(QStringLiteral("another line"), clBlack, false);
        EventLogForm->ClearEventLogButton->click();
        QCOMPARE(EventLogForm->LineCount(), 0);

        // The File menu carries the CSV commands of the log and both table windows.
        const QList<QAction*> file = main.FileMenu->actions();
        for (QAction* action :
            {FrequencyLookupForm->ImportCsvAction, SpecialFrequenciesForm->ExportCsvAction})
            QVERIFY(file.contains(action));

        application->DestroyForms();
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // No sound server: capture fails with its logged line and the program goes on, as it would at a user's.
    qputenv("PULSE_SERVER", "unix:/nonexistent/varnock-no-server");
    TVarnockApplication application(argc, argv);
    ProgramWiringE2ETest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ProgramWiringE2ETest.moc"
