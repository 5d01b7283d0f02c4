// The scan bank editor against the simulated receiver: sorting and the bank pair size change from the
// window (also through the receiver's re-sort), group index 0, the link group's check boxes, bad Update
// input, and the memory list's captions and colours.

#include "EditorRig.h"
#include "receiver/ReportedActivityUnit.h"
#include "support/FrequencyTextUnit.h"
#include "support/RadioGroupUnit.h"
#include "tables/ScanBankMemoriesFormUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

namespace {

} // namespace

// The window's wiring: its bracket around the bank algorithms (ScanBankMemoriesTest tests those), the
// dialogs, the memory list and the Memory Data box.
class ScanBankEditorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The sort itself is the core's (ScanBankMemoriesTest): here the window runs it in its bracket and shows
    // the sorted bank.
    void sortShowsTheSortedBankAndPutsTheReportsBack()
    {
        // Three memories sit out of order at channels 1, 3 and 7. The sort must pack them
        // ascending into channels 0 to 2 and empty the rest.
        const QList<qint32> before {0, 146000000, 0, 145000000, 0, 0, 0, 144000000, 0, 0};
        ReceiverState state = ReceiverState::Empty();
        state.SetBankSize('A', 10);
        for (int channel = 0; channel < before.size(); ++channel) {
            if (before[channel])
                *state.Memory('A', channel) = Held(before[channel]);
        }
        // Reports are on, so the window's bracket must turn them off for the sort and back on
        // afterwards.
        state.squelchReporting = true;
        EditorRig rig(state);
        TScanBankMemoriesForm form(rig.driver(), *rig.tables);
        TEventLogCapture log;

        form.SortMemoryBank('A');

        QCOMPARE(Frequencies(rig.rx.simulator.State(), 'A'),
            (QList<qint32> {144000000, 145000000, 146000000, 0, 0, 0, 0, 0, 0, 0}));
        QVERIFY(rig.rx.simulator.State().squelchReporting);
        // The copy was not in use before the sort, and the bracket leaves it that way.
        QVERIFY(!rig.driver().UseDatabaseCopy);
        QCOMPARE(log.Messages(), QStringList {});
        QCOMPARE(form.ScanMemoriesRadioGroup->count(), 10);
        // The rebuilt list shows channel, two spaces, then the frequency. Channel 0 now holds 144
        // MHz and channel 3 reads "Empty".
        QCOMPARE(form.ScanMemoriesRadioGroup->button(0)->text(), "0  " + FormatFrequency(144000000, 0));
        QCOMPARE(form.ScanMemoriesRadioGroup->button(3)->text(), QStringLiteral("3  Empty"));
    }

    void sizeChangeKeepsTheSequenceOfThePair()
    {
        ReceiverState state = ReceiverState::Empty();
        // Bank B holds channels 0 and 49, and bank b holds 0, 31 and 49. After shrinking b to 30,
        // the last of these memories must land elsewhere in the pair.
        for (const auto& [bank, channel, frequency] : {std::tuple {'B', 0, 118100000}, {'B', 49, 118200000},
                 {'b', 0, 118300000}, {'b', 31, 118400000}, {'b', 49, 118500000}})
            *state.Memory(bank, channel) = Held(frequency);
        EditorRig rig(state);
        TScanBankMemoriesForm form(rig.driver(), *rig.tables);
        TEventLogCapture log;
        form.LoadScanBanks(true, &form);
        form.ScanBanksRadioGroup->setItemIndex(11); // "b"
        // sequence is the pair's channels in order across B and b, so moves across the new
        // boundary still compare equal if the order is kept.
        const auto sequence = [&] { return rig.rx.simulator.State().Pair('B').channels; };
        const auto before = sequence();

        form.ScanBankSizeSpinEdit->setValue(30);
        TDialogAnswerer answers;
        form.SetScanBankSizeClick();
        // The size change shows two dialogs in this order: the warning, then the prompt to wait
        // for the receiver's re-sort.
        QCOMPARE(answers.Texts,
            (QStringList {"This will take a long time",
                "Wait for the radio to finish sorting memories\rand then click Ok"}));
        QCOMPARE(rig.rx.simulator.State().BankSize('b'), 30);
        // The order of memories across the pair is unchanged, although b shrank from its old size
        // to 30.
        QCOMPARE(sequence(), before);
        QCOMPARE(log.Messages(), QStringList {});
        // The list is rebuilt at the new size of 30 channels.
        QCOMPARE(form.ScanMemoriesRadioGroup->count(), 30);
    }

    void pairThatDoesNotAddUpStopsBeforeAnySizeIsSent()
    {
        ReceiverState state = ReceiverState::Empty();
        state.squelchReporting = true;
        // TShortPairDriver makes the pair's row count come out at 90, so the check fails before
        // any size is written.
        EditorRig<TShortPairDriver> rig(state);
        TScanBankMemoriesForm form(rig.driver(), *rig.tables);
        form.LoadScanBanks(true, &form);
        form.ScanBanksRadioGroup->setItemIndex(0);
        rig.Commands();

        TDialogAnswerer answers;
        // The click throws with the unexpected count in its message.
        QCOMPARE(ErrorOf([&] { form.SetScanBankSizeClick(); }),
            QStringLiteral("Unexpected DataModule1.AOR8200MemoriesQuery_.RecordCount 90"));
        // A command starting with MW and longer than three characters would carry a size. None may
        // appear, so the receiver's bank sizes are untouched.
        for (const QByteArray& command : rig.Commands())
            QVERIFY2(!(command.startsWith("MW") && command.size() > 3), command.constData());
        // The bracket restores reports and the copy setting, and drops the cursor, even though the
        // click threw.
        QVERIFY(rig.rx.simulator.State().squelchReporting);
        QVERIFY(!rig.driver().UseDatabaseCopy);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void groupIndexZeroDisablesAndZeroesTheGroupControls()
    {
        ReceiverState state = ReceiverState::Empty();
        // Group 3 links A, C and b, with audio 40, level 50, delay 12 and pause 7.
        state.scanGroups[3] = SimGroup {"ACb", 40, 50, 12, 7};
        EditorRig rig(state);
        TScanBankMemoriesForm form(rig.driver(), *rig.tables);

        form.LoadScanGroup(3, false, &form);
        QVERIFY(form.ScanAudioScrollBar->isEnabled());
        QCOMPARE(form.ScanAudioScrollBar->value(), 40);
        // The level label shows its name, two spaces, then the value.
        QCOMPARE(form.ScanLevelSquelchLabel->text(), QStringLiteral("LevelSquelch  50"));
        QCOMPARE(form.ScanDelaySpinEdit->value(), 12);
        QCOMPARE(form.ScanPauseSpinEdit->value(), 7);
        QStringList checked;
        for (QCheckBox* box : form.ScanBankGroupGroupBox->findChildren<QCheckBox*>()) {
            QVERIFY(box->isEnabled());
            if (box->isChecked())
                checked.append(box->text());
        }
        // The checked boxes are collected in child order, so this checks both membership and
        // caption order.
        QCOMPARE(checked, (QStringList {"A", "C", "b"}));
        rig.Commands();

        form.LoadScanGroup(0, false, &form);
        // Group 0 has no settings. Loading it sends only the index command and reads nothing back.
        QCOMPARE(rig.Commands(), QByteArrayList {"GM0"});
        QVERIFY(!form.ScanAudioScrollBar->isEnabled());
        QVERIFY(!form.ScanPauseSpinEdit->isEnabled());
        QCOMPARE(form.ScanAudioScrollBar->value(), 0);
        // Audio squelch 0 is shown as "Off", not as a number.
        QCOMPARE(form.ScanAudioSquelchLabel->text(), QStringLiteral("AudioSquelch  Off"));
        QCOMPARE(form.ScanDelaySpinEdit->value(), 0);
        for (QCheckBox* box : form.ScanBankGroupGroupBox->findChildren<QCheckBox*>()) {
            QVERIFY(!box->isEnabled());
            QVERIFY(!box->isChecked());
        }
        // Loading sent nothing back through the controls' own handlers.
        QCOMPARE(rig.rx.simulator.State().scanGroups[3], state.scanGroups[3]);
    }

    // After a sort or a change of bank the box no longer names a memory that may have moved away: it is
    // empty, and Update and Delete wait for a channel to be chosen.
    void memoryDataBoxIsClearedWhenTheListIsMadeAgain_data()
    {
        // One row sorts; the other switches to another bank. Both rebuild the list.
        QTest::addColumn<bool>("sort");
        QTest::newRow("sort") << true;
        QTest::newRow("another bank") << false;
    }
    void memoryDataBoxIsClearedWhenTheListIsMadeAgain()
    {
        QFETCH(bool, sort);
        ReceiverState state = ReceiverState::Empty();
        // After the sort, 118.5 MHz moves to channel 0 and 132.85 MHz to channel 1.
        state.SetBankSize('A', 10);
        *state.Memory('A', 2) = Held(132850000);
        *state.Memory('A', 5) = Held(118500000);
        EditorRig rig(state);
        TScanBankMemoriesForm form(rig.driver(), *rig.tables);
        form.LoadScanBanks(true, &form);
        // Choosing channel 5 fills the box and enables Update and Delete.
        form.ScanMemoriesRadioGroup->setItemIndex(5);
        QCOMPARE(form.ScanChannelLabel->text(), QStringLiteral("05"));
        QVERIFY(form.SaveMemoryBitBtn->isEnabled());
        QVERIFY(form.MemoryDeleteBitBtn->isEnabled());

        if (sort)
            form.SortMemoryBank('A');
        else
            form.ScanBanksRadioGroup->setItemIndex(1);

        QCOMPARE(form.ScanBankLabel->text(), QString());
        QCOMPARE(form.ScanChannelLabel->text(), QString());
        QCOMPARE(form.ScanFrequencyLabeledEdit->text(), QString());
        QVERIFY(!form.SaveMemoryBitBtn->isEnabled());
        QVERIFY(!form.MemoryDeleteBitBtn->isEnabled());
        rig.Commands();
        TDialogAnswerer answers;
        // Update with the box cleared shows one dialog and writes no memory.
        form.SaveMemoryBitBtnClick();
        QCOMPARE(answers.Texts, QStringList {"No memory selected"});
        QCOMPARE(rig.CommandsStartingWith("MX"), QByteArrayList {});
        // Sorted: channel 0 still holds 118.5 MHz. Bank switch: channel 2 still holds 132.85 MHz.
        // Either way nothing was written over.
        QCOMPARE(rig.rx.simulator.State().Memory('A', sort ? 0 : 2)->frequency, sort ? 118500000 : 132850000);
    }

    // Enter presses the default button of the panel being typed in: Update in the Memory Data box, Set Text
    // beside the bank text.
    void enterPressesThePanelsDefaultButton()
    {
        EditorRig rig;
        TScanBankMemoriesForm form(rig.driver(), *rig.tables);
        // The window must be shown and exposed before key clicks can reach a focused field.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.LoadScanBanks(true, &form);
        form.ScanMemoriesRadioGroup->setItemIndex(4);
        form.ScanFrequencyLabeledEdit->setText(QStringLiteral("145.5 MHz"));
        form.ScanStepSizeLabeledEdit->setText(QStringLiteral("12.5 kHz"));
        form.ScanTextLabeledEdit->setFocus();
        // Return pressed in the text field inside the Memory Data box triggers Update, which
        // writes 145.5 MHz to A04.
        QTest::keyClick(form.ScanTextLabeledEdit, Qt::Key_Return);
        QCOMPARE(rig.rx.simulator.State().Memory('A', 4)->frequency, 145500000);

        form.ScanBankTextLabeledEdit->setText(QStringLiteral("AIRBAND"));
        form.ScanBankTextLabeledEdit->setFocus();
        // Keypad Enter pressed in the bank text field triggers Set Text. The receiver pads the
        // text, hence the trim.
        QTest::keyClick(form.ScanBankTextLabeledEdit, Qt::Key_Enter);
        QCOMPARE(rig.rx.simulator.State().BankText('A').trimmed(), QByteArray("AIRBAND"));
    }

    void updateRefusesWhatItCannotWrite_data()
    {
        QTest::addColumn<bool>("memoryShown");
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("dialogs");
        // With no memory shown, Update only shows a dialog; it does not throw.
        QTest::newRow("nothing shown yet") << false << "145.5 MHz"
                                           << "12.5 kHz" << QString() << QStringList {"No memory selected"};
        QTest::newRow("text after the unit") << true << "145.5 MHz x"
                                             << "12.5 kHz"
                                             << "Invalid Frequency String 145.5 MHz x" << QStringList {};
        // The range message shared by the three out-of-range rows, each prefixed by the quoted
        // input.
        const QString range
            = QStringLiteral(" is outside the receiver's range of 100 kHz to 3 GHz. Type the "
                             "frequency with its unit, as \"145.5 MHz\" or \"145500 kHz\", or "
                             "in hertz, as \"145500000\".");
        QTest::newRow("zero frequency") << true << "0 MHz"
                                        << "12.5 kHz"
                                        << "'0 MHz'" + range << QStringList {};
        // A number without a unit is read as hertz: 145.5 Hz is below 100 kHz, so it is refused.
        QTest::newRow("megahertz without the unit") << true << "145.5"
                                                    << "12.5 kHz"
                                                    << "'145.5'" + range << QStringList {};
        // 3000.001 MHz is just above the 3 GHz limit.
        QTest::newRow("above 3 GHz") << true << "3000.001 MHz"
                                     << "12.5 kHz"
                                     << "'3000.001 MHz'" + range << QStringList {};
        QTest::newRow("zero step") << true << "145.5 MHz"
                                   << "0 kHz" << QString() << QStringList {};
    }
    void updateRefusesWhatItCannotWrite()
    {
        QFETCH(bool, memoryShown);
        QFETCH(QString, frequency);
        QFETCH(QString, step);
        QFETCH(QString, error);
        QFETCH(QStringList, dialogs);
        EditorRig rig;
        TScanBankMemoriesForm form(rig.driver(), *rig.tables);
        if (memoryShown) {
            // Showing an empty C04 memory selects it without loading any bank from the receiver.
            MemoryChannelRecord empty;
            empty.Bank = 'C';
            empty.Channel = 4;
            empty.IsEmpty = true;
            form.ShowMemoryData('C', 4, empty);
        }
        form.ScanFrequencyLabeledEdit->setText(frequency);
        form.ScanStepSizeLabeledEdit->setText(step);
        rig.Commands();

        TDialogAnswerer answers;
        QCOMPARE(ErrorOf([&] { form.SaveMemoryBitBtnClick(); }), error);
        QCOMPARE(answers.Texts, dialogs);
        // Every row, including the silent zero-step one, sends no command.
        QCOMPARE(rig.Commands(), QByteArrayList {});
    }

    void updateWritesTheMemoryAndShowsItInTheList()
    {
        EditorRig rig;
        TScanBankMemoriesForm form(rig.driver(), *rig.tables);
        form.LoadScanBanks(true, &form);
        form.ScanMemoriesRadioGroup->setItemIndex(4);
        form.ScanFrequencyLabeledEdit->setText(QStringLiteral("145.5 MHz"));
        form.ScanStepSizeLabeledEdit->setText(QStringLiteral("12.5 kHz"));
        form.ScanTextLabeledEdit->setText(QStringLiteral("Repeater"));
        form.ScanRxModeComboBox->setCurrentIndex(1);
        form.ScanAttenuatorIsOnCheckBox->setChecked(true);

        form.SaveMemoryBitBtnClick();
        const SimMemory* written = rig.rx.simulator.State().Memory('A', 4);
        QVERIFY(!written->isEmpty);
        QCOMPARE(written->frequency, 145500000);
        QCOMPARE(written->step, 12500);
        QCOMPARE(written->mode, SimMode::NFM);
        QVERIFY(written->attenuator);
        // The stored text is padded with spaces: the 8 letters of "Repeater" plus 4 spaces make
        // 12.
        QCOMPARE(written->text, QByteArray("Repeater    "));
        QRadioButton* item = form.ScanMemoriesRadioGroup->button(4);
        QCOMPARE(item->text(), QStringLiteral("4  ") + FormatFrequency(145500000, 0));
        QCOMPARE(item->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QCOMPARE(form.ScanMemoriesRadioGroup->button(5)->text(), QStringLiteral("5  Empty"));
        QCOMPARE(
            form.ScanMemoriesRadioGroup->button(5)->palette().color(QPalette::WindowText), QColor(Qt::white));
        QVERIFY(form.MemoryDeleteBitBtn->isEnabled());
    }

    // The size change goes through the receiver's silence while it re-sorts: the user answers the wait box
    // once the receiver is done, and the editor goes on reading and writing through it.
    void sizeChangeThenKeepsWorkingThroughTheResort()
    {
        ReceiverState state = ReceiverState::Empty();
        for (const auto& [bank, channel, frequency] : {std::tuple {'D', 3, 118100000}, {'d', 7, 118300000}})
            *state.Memory(bank, channel) = Held(frequency);
        SimulatorOptions options;
        // The simulator stays silent for 3000 ms after a size is sent, as while it re-sorts.
        options.resortMs = 3000;
        EditorRig rig(state, options, true);
        TScanBankMemoriesForm form(rig.driver(), *rig.tables);
        TEventLogCapture log;
        form.LoadScanBanks(true, &form);
        form.ScanBanksRadioGroup->setItemIndex(3); // "D"
        form.ScanBankSizeSpinEdit->setValue(40);

        QStringList texts;
        QElapsedTimer sinceSizeSent;
        // The timer plays the user. Every 20 ms it looks for a visible modal message box and
        // clicks Ok.
        QTimer user;
        connect(&user, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            const bool waitBox = box->text().startsWith(QStringLiteral("Wait for the radio"));
            if (waitBox && !sinceSizeSent.isValid())
                sinceSizeSent.start();
            // The wait box is answered only 300 ms after the re-sort time has passed since it
            // first appeared. Any other box is answered at once.
            if (waitBox && sinceSizeSent.elapsed() < options.resortMs + 300)
                return;
            texts.append(box->text());
            box->button(QMessageBox::Ok)->click();
        });
        user.start(20);
        // The click runs the modal boxes, so the timer fires inside their event loops.
        form.SetScanBankSizeClick();
        user.stop();
        QCOMPARE(texts.size(), 2);
        // D set to 40 leaves d at 60; the pair holds 100 channels together.
        QCOMPARE(rig.rx.simulator.State().BankSize('D'), 40);
        QCOMPARE(rig.rx.simulator.State().BankSize('d'), 60);
        QCOMPARE(log.Messages(), QStringList {});

        // And the editor keeps working with the receiver: a memory written into the resized bank.
        form.ScanBanksRadioGroup->setItemIndex(3);
        form.ScanMemoriesRadioGroup->setItemIndex(39);
        form.ScanFrequencyLabeledEdit->setText(QStringLiteral("145.5 MHz"));
        form.ScanStepSizeLabeledEdit->setText(QStringLiteral("12.5 kHz"));
        form.SaveMemoryBitBtnClick();
        QCOMPARE(rig.rx.simulator.State().Memory('D', 39)->frequency, 145500000);
        QCOMPARE(log.Messages(), QStringList {});
    }

    // Ticking a bank in the link group reaches the receiver, and the copy holds what the receiver holds.
    void linkGroupCheckBoxesReachTheReceiverAndTheCopy()
    {
        ReceiverState state = ReceiverState::Empty();
        // Group 3 starts linking A and C only, so box A is ticked and box b is not.
        state.scanGroups[3] = SimGroup {"AC", 40, 50, 12, 7};
        EditorRig rig(state);
        TScanBankMemoriesForm form(rig.driver(), *rig.tables);
        TEventLogCapture log;
        form.LoadScanGroup(3, false, &form);
        // The copy is on, as the main window keeps it: the read-back must still ask the receiver.
        rig.driver().UseDatabaseCopy = true;
        QCheckBox* boxB = nullptr;
        QCheckBox* boxA = nullptr;
        // The boxes are found by their captions, so the clicks below target b and A exactly.
        for (QCheckBox* box : form.ScanBankGroupGroupBox->findChildren<QCheckBox*>()) {
            if (box->text() == QStringLiteral("b"))
                boxB = box;
            if (box->text() == QStringLiteral("A"))
                boxA = box;
        }
        QVERIFY(boxA && boxB && boxA->isChecked() && !boxB->isChecked());

        boxB->click();
        // Ticking b appends it to the receiver's link list; unticking A then drops it, leaving
        // "Cb".
        QCOMPARE(rig.rx.simulator.State().scanGroups[3].links, QByteArray("ACb"));
        boxA->click();
        QCOMPARE(rig.rx.simulator.State().scanGroups[3].links, QByteArray("Cb"));
        BankLetterSet copy;
        QVERIFY(rig.tables->GetScanBankLinkGroup(3, copy));
        // The copy's link set for group 3 matches what the receiver holds.
        QCOMPARE(copy.MembersIn(ScanBankLetters), QStringLiteral("Cb"));
        QCOMPARE(log.Messages(), QStringList {});
    }

    // Looking at memories parks the receiver on a channel. The notice offers again only what the last squelch
    // report before the first recall showed; the reports that follow come from the parked channel and change
    // nothing; Resume starts exactly what ran.
    void recallOffersWhatTheReportsShowed_data()
    {
        QTest::addColumn<bool>("reported");
        QTest::addColumn<bool>("isSearch");
        QTest::addColumn<int>("bank");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("offer"); // empty: nothing offered
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("scan report") << true << false << int('c') << "no longer scans bank c."
                                     << "&Resume scan" << QByteArray("MSc");
        QTest::newRow("search report") << true << true << int('T') << "no longer searches bank T."
                                       << "&Resume search" << QByteArray("SST");
        // A search report whose bank is '?' still offers Resume, but the notice names no bank and
        // the command is a bare "SS".
        QTest::newRow("search report without its bank") << true << true << int('?') << "no longer searches."
                                                        << "&Resume search" << QByteArray("SS");
        // No report since start-up: the notice says the receiver waits for Scan or Search, and no
        // button is offered.
        QTest::newRow("no report since start-up")
            << false << false << 0 << "stays there until Scan or Search" << QString() << QByteArray();
    }
    void recallOffersWhatTheReportsShowed()
    {
        QFETCH(bool, reported);
        QFETCH(bool, isSearch);
        QFETCH(int, bank);
        QFETCH(QString, notice);
        QFETCH(QString, offer);
        QFETCH(QByteArray, command);
        ReceiverState state = ReceiverState::Empty();
        *state.Memory('A', 4) = Held(145500000);
        *state.Memory('A', 5) = Held(146500000);
        *state.Memory('c', 0) = Held(118100000);
        SimSearchBank* searched = state.SearchBank('T');
        searched->isEmpty = false;
        searched->lower = 118000000;
        searched->upper = 137000000;
        searched->step = 25000;
        EditorRig rig(state);
        TScanBankMemoriesForm form(rig.driver(), *rig.tables);
        // last is what the activity link returns. It starts from the row's report, or a default
        // TReportedActivity when there was none.
        TReportedActivity last = reported ? ReportedActivityOf(isSearch, char(bank)) : TReportedActivity {};
        form.SetActivityLink({[&] { return last; }, {}});
        form.LoadScanBanks(true, &form);

        // The first recall, of A04, fixes what the notice will offer.
        form.ScanMemoriesRadioGroup->setItemIndex(4);
        // The report now comes from the parked receiver. The second recall must not replace the
        // offer with it.
        last = ReportedActivityOf(false, 'A'); // the parked receiver reports from A04
        form.ScanMemoriesRadioGroup->setItemIndex(5);

        const QString text = form.RecallNoticeLabel->text();
        QVERIFY(!form.RecallNoticeLabel->isHidden());
        // The notice names A05, the latest recall, while still offering what ran before the first
        // one.
        QVERIFY2(text.startsWith("The receiver is now on A05") && text.contains(notice), qPrintable(text));
        QCOMPARE(!form.ResumeScanButton->isHidden(), !offer.isEmpty());
        if (offer.isEmpty())
            return;
        QCOMPARE(form.ResumeScanButton->text(), offer);
        rig.Commands();
        form.ResumeScanButton->click();
        QVERIFY(form.RecallNoticeLabel->isHidden());
        QByteArrayList started;
        // Only scan and search start commands are kept, trimmed. Exactly one must match the row's
        // command.
        for (const QByteArray& sent : rig.Commands()) {
            if (sent.startsWith("MS") || sent.startsWith("SS"))
                started.append(sent.trimmed());
        }
        QCOMPARE(started, QByteArrayList {command});
    }
};

QTEST_MAIN(ScanBankEditorTest)
#include "ScanBankEditorTest.moc"
