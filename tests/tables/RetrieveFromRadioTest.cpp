// Retrieval from the receiver and the duplicate check: the retrieve frame with live audio, the editors'
// selections and group indexes after a retrieval, and the duplicate lines.

#include "EditorRig.h"
#include "support/FrequencyTextUnit.h"
#include "support/RadioGroupUnit.h"
#include "tables/DuplicateScanMemoriesUnit.h"
#include "tables/ReceiverBracketUnit.h"
#include "tables/ScanBankMemoriesFormUnit.h"
#include "tables/SearchBankMemoriesFormUnit.h"

#include <QLabel>
#include <QTableWidget>
#include <QTest>

namespace {

MemoryChannelRecord Memory(char bank, int channel, qint32 frequency)
{
    MemoryChannelRecord record;
    record.Bank = bank;
    record.Channel = channel;
    record.Frequency = frequency;
    return record;
}

// Item turns a bank letter into its radio-group index by its position in letters. indexOf gives -1
// for a letter not in the list, so a wrong letter shows up as a failed index comparison.
int Item(const char* letters, char bank)
{
    return int(QByteArray(letters).indexOf(bank));
}

} // namespace

class RetrieveFromRadioTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The four rows cross "audio on at the start" with "body throws", so the restore is checked on
    // both the normal path and the exception path.
    void retrieveFrameSwitchesLiveAudioOffAndBackOn_data()
    {
        QTest::addColumn<bool>("audioOn");
        QTest::addColumn<bool>("fails");
        QTest::newRow("on") << true << false;
        QTest::newRow("on, failing") << true << true;
        QTest::newRow("off") << false << false;
        QTest::newRow("off, failing") << false << true;
    }
    void retrieveFrameSwitchesLiveAudioOffAndBackOn()
    {
        QFETCH(bool, audioOn);
        QFETCH(bool, fails);
        ReceiverState state = ReceiverState::Empty();
        state.squelchReporting = true;
        EditorRig rig(state);
        // on stands for the live audio state. The toggle lambda flips it and counts each call, so
        // the test can see how many switches the frame made.
        bool on = audioOn;
        int toggles = 0;
        const TLiveAudio audio {[&] { return on; },
            [&] {
                on = !on;
                ++toggles;
            }};
        // These two flags are set inside the body, so they prove audio and reports were off while
        // the work ran, not just before or after it.
        bool ranWithAudioOff = false;
        bool ranWithReportsOff = false;
        // error is compared below to the thrown text when the body fails and to an empty string
        // otherwise.
        const QString error = ErrorOf([&] {
            RunRetrieveFrame(&rig.driver(), nullptr, audio, [&] {
                ranWithAudioOff = !on;
                ranWithReportsOff = !rig.rx.simulator.State().squelchReporting;
                if (fails)
                    throw EAOR8200(QStringLiteral("RecallMemory"));
            });
        });
        // When the body fails, its error comes back out of RunRetrieveFrame. The checks that
        // follow still run, so they prove the frame restored state on the throwing path too.
        QCOMPARE(error, fails ? QStringLiteral("RecallMemory") : QString());
        QVERIFY(ranWithAudioOff);
        QVERIFY(ranWithReportsOff);
        // Audio ends as it started. A second toggle that never happened would leave on flipped.
        QCOMPARE(on, audioOn);
        // Two toggles when audio was on (off, then on again) and none when it was off, so the
        // frame never switches on audio that was off.
        QCOMPARE(toggles, audioOn ? 2 : 0);
        // squelchReporting was true before the run and must be true again after it.
        QVERIFY(rig.rx.simulator.State().squelchReporting);
        // The busy cursor is popped on every path; a leftover override cursor would show here.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void retrieveWithoutAPortAsksForOneAndSendsNothing()
    {
        QTemporaryDir folder;
        const auto tables = OpenEditorTables(folder);
        TDBAOR8200 driver(nullptr, tables.get());
        bool ran = false;
        TDialogAnswerer answers;
        RunRetrieveFrame(&driver, nullptr, {}, [&] { ran = true; });
        RunRetrieveFrame(nullptr, nullptr, {}, [&] { ran = true; });
        QVERIFY(!ran);
        // TDialogAnswerer records each dialog's text in order: one port prompt for each of the two
        // calls, and ran stays false.
        QCOMPARE(answers.Texts, (QStringList {"Please select a comm port", "Please select a comm port"}));

        TScanBankMemoriesForm scan(driver, *tables);
        TSearchBankMemoriesForm search(driver, *tables);
        // The two form retrievals report with their own wording, which mid(2) takes after the
        // frame's two prompts.
        scan.RetrieveScanBanksFromRadio(&scan);
        search.RetrieveSearchBanksFromRadio(&search);
        QCOMPARE(answers.Texts.mid(2), (QStringList {"No comm port", "No comm port"}));
    }

    void scanRetrievalReplacesTheCopyAndKeepsTheSelections()
    {
        ReceiverState state = ReceiverState::Empty();
        *state.Memory('A', 3) = HeldMemory(145500000, "Repeater");
        *state.Memory('b', 10) = HeldMemory(145500000, "Same");
        *state.Memory('c', 3) = HeldMemory(156800000, "Channel 16");
        // Group 4 links banks A and c; its settings 20, 30, 10, 5 should come back from the
        // receiver into the copy.
        state.scanGroups[4] = SimGroup {"Ac", 20, 30, 10, 5};
        state.scanGroupIndex = 4;
        EditorRig rig(state);
        TScanBankMemoriesForm form(rig.driver(), *rig.tables);
        form.LoadScanBanks(true, &form);
        form.ScanBanksRadioGroup->setItemIndex(Item(ScanBankLetters, 'c'));
        form.ScanMemoriesRadioGroup->setItemIndex(3);
        // The copy holds something the receiver no longer has.
        rig.tables->UpdateAOR8200MemoriesTable_(
            'J', 7, false, false, 100000000, 5000, false, AOR8200RxModeWFM, false, QStringLiteral("Stale"));
        // Stale bank text in the copy. The retrieval must replace it with the receiver's text for
        // A, which trims to empty.
        rig.tables->SetScanBankText('A', QStringLiteral("Old"));
        // The receiver is changed after the rig is built: group index 4 and reports on. The
        // retrieval must turn reports off and back on, and leave the index as it found it.
        ReceiverState changed = rig.rx.simulator.State();
        changed.scanGroupIndex = 4;
        changed.squelchReporting = true;
        rig.rx.simulator.SetState(changed);
        // The copy is in use before the retrieval and must still be in use after it.
        rig.driver().UseDatabaseCopy = true;
        // Drains the earlier traffic, so the next TakeCommands holds only the retrieval's
        // commands.
        rig.rx.TakeCommands();

        TEventLogCapture log;
        form.RetrieveScanBanksFromRadio(&form);
        // Reports off for the whole retrieval, then on again as they were.
        const QByteArrayList commands = rig.rx.TakeCommands();
        // The retrieval first queries "LC", then switches reports off with "LC0". "LC1" comes
        // exactly once, as the very last command.
        QCOMPARE(commands.mid(0, 2), (QByteArrayList {"LC", "LC0"}));
        QCOMPARE(commands.last(), QByteArray("LC1"));
        QCOMPARE(commands.count("LC1"), 1);
        QCOMPARE(log.Messages(), QStringList {});
        // Bank c and channel 3, chosen before the retrieval, are still selected and still named in
        // the labels.
        QCOMPARE(form.ScanBanksRadioGroup->itemIndex(), Item(ScanBankLetters, 'c'));
        QCOMPARE(form.ScanMemoriesRadioGroup->itemIndex(), 3);
        QCOMPARE(form.ScanBankLabel->text(), QStringLiteral("c"));
        QCOMPARE(form.ScanChannelLabel->text(), QStringLiteral("03"));
        QCOMPARE(form.ScanGroupIndexRadioGroup->itemIndex(), 4);
        QCOMPARE(rig.rx.simulator.State().scanGroupIndex, 4);
        QVERIFY(rig.driver().UseDatabaseCopy);
        QVERIFY(rig.rx.simulator.State().squelchReporting);

        bool isEmpty = false;
        bool flag = false;
        std::int32_t frequency = 0;
        std::int32_t step = 0;
        AOR8200RxModeType mode = AOR8200RxModeWFM;
        QString text;
        // The stale J07 row still exists in the copy but now reads as empty. One flag variable
        // takes the three outputs this test ignores.
        QVERIFY(rig.tables->ReadAOR8200MemoriesTable_(
            'J', 7, isEmpty, flag, frequency, step, flag, mode, flag, text));
        QVERIFY(isEmpty);
        QVERIFY(rig.tables->GetScanBankText('A', text));
        QCOMPARE(text.trimmed(), QString());
        BankLetterSet linked;
        // Group 4's link set in the copy now matches the receiver's "Ac".
        QVERIFY(rig.tables->GetScanBankLinkGroup(4, linked));
        QCOMPARE(linked, BankLetterSet::FromLetters(QStringLiteral("Ac")));

        // The copy now answers the duplicate check without traffic.
        rig.Commands();
        TDialogAnswerer answers;
        form.CheckForDuplicateScanMemories(&form);
        // One line per duplicate pair: the frequency, two spaces, then each memory as bank letter
        // and two-digit channel. C03 is on another frequency and is absent.
        QCOMPARE(answers.Texts, QStringList {FormatFrequency(145500000, 0) + "  A03  b10"});
        // No MR command was sent, so the check was answered from the refilled copy.
        QCOMPARE(rig.CommandsStartingWith("MR"), QByteArrayList {});
    }

    void searchRetrievalKeepsTheBankAndTheGroupIndex()
    {
        ReceiverState state = ReceiverState::Empty();
        SimSearchBank* bank = state.SearchBank('D');
        bank->isEmpty = false;
        bank->lower = 118000000;
        bank->upper = 137000000;
        bank->step = 25000;
        bank->text = "Airband";
        // Two pass frequencies. The retrieval must leave slot 2 of the copy empty.
        bank->passFrequencies = {118100000, 121500000};
        state.searchGroups[3] = SimGroup {"Dd", 10, 20, 30, 40};
        state.searchGroupIndex = 3;
        EditorRig rig(state);
        TSearchBankMemoriesForm form(rig.driver(), *rig.tables);
        form.LoadSearchBanks(true, &form);
        // Bank D is selected before the retrieval and must stay selected after it.
        form.SearchBanksRadioGroup->setItemIndex(Item(SearchBankLetters, 'D'));

        TEventLogCapture log;
        form.RetrieveSearchBanksFromRadio(&form);
        QCOMPARE(log.Messages(), QStringList {});
        QCOMPARE(form.SearchBanksRadioGroup->itemIndex(), Item(SearchBankLetters, 'D'));
        QCOMPARE(form.SearchGroupIndexRadioGroup->itemIndex(), 3);
        QCOMPARE(rig.rx.simulator.State().searchGroupIndex, 3);
        // The grid cell at row 1, column 1 holds the first pass frequency, formatted like the
        // other frequency texts.
        QCOMPARE(form.PassFrequencyStringGrid->item(1, 1)->text(), FormatFrequency(118100000, 0));
        std::int32_t frequency = 0;
        QVERIFY(rig.tables->ReadPassFrequency('D', 2, frequency));
        // Slot 2 lies past the two stored pass frequencies. The copy still has a row for it,
        // holding -1.
        QCOMPARE(frequency, -1);
        int value = 0;
        QVERIFY(rig.tables->GetSearchPauseSecs(3, value));
        QCOMPARE(value, 40);
    }

    void duplicateLinesPairEachMemoryWithEveryLaterOne_data()
    {
        QTest::addColumn<std::vector<MemoryChannelRecord>>("memories");
        QTest::addColumn<QStringList>("lines");
        const QString f = FormatFrequency(145500000, 0);
        // Two different frequencies make no pair, so no line.
        QTest::newRow("none") << std::vector {Memory('A', 0, 145500000), Memory('A', 1, 145525000)}
                              << QStringList {};
        QTest::newRow("A03 and b10") << std::vector {Memory('A', 3, 145500000), Memory('b', 10, 145500000)}
                                     << QStringList {f + "  A03  b10"};
        // Three memories on one frequency give three lines: each memory is paired with every later
        // one in input order, never with itself or an earlier one.
        QTest::newRow("three on one frequency")
            << std::vector {Memory('A', 1, 145500000), Memory('C', 2, 145500000), Memory('j', 49, 145500000)}
            << QStringList {f + "  A01  C02", f + "  A01  j49", f + "  C02  j49"};
    }
    void duplicateLinesPairEachMemoryWithEveryLaterOne()
    {
        QFETCH(std::vector<MemoryChannelRecord>, memories);
        QFETCH(QStringList, lines);
        QCOMPARE(DuplicateScanMemoryLines(memories), lines);
    }
};

QTEST_MAIN(RetrieveFromRadioTest)
#include "RetrieveFromRadioTest.moc"
