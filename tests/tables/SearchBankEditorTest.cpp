// The search bank editor against the simulated receiver: the pass frequency grid, the order of a selection
// delete, Add Pass, group index 0 and Set Search Bank Data.

#include "EditorRig.h"
#include "support/FrequencyTextUnit.h"
#include "support/RadioGroupUnit.h"
#include "tables/SearchBankMemoriesFormUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

namespace {

// Reads pass indexes 0 to 49 through PassRow and PassColumn, taking the cell one column right of
// PassColumn(k) and skipping missing or blank cells. The result lists only the filled passes, in
// index order, so a bank of 8 gives 8 strings.
QStringList GridFrequencies(const TSearchBankMemoriesForm& form)
{
    QStringList cells;
    for (int k = 0; k < 50; ++k) {
        const QTableWidgetItem* item = form.PassFrequencyStringGrid->item(
            TSearchBankMemoriesForm::PassRow(k), TSearchBankMemoriesForm::PassColumn(k) + 1);
        if (item && !item->text().isEmpty())
            cells.append(item->text());
    }
    return cells;
}

// Builds the grid texts the tests expect: 118 MHz stepping by 25 kHz, so Expected(3) formats
// 118000000, 118025000 and 118050000.
QStringList Expected(int count)
{
    QStringList cells;
    for (int k = 0; k < count; ++k)
        cells.append(FormatFrequency(118000000 + 25000 * k, 0));
    return cells;
}

int SearchBankItem(char bank)
{
    // The radio item of a bank is its position in SearchBankLetters. A letter not in it gives -1,
    // the QByteArray::indexOf result for a miss.
    return int(QByteArray(SearchBankLetters).indexOf(bank));
}

} // namespace

// Each slot builds its own EditorRig from a simulated receiver state and a form over that rig's
// driver and tables, so no state passes between tests.
class SearchBankEditorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The reads themselves, from the copy and then from the receiver, are the core's
    // (SearchBankMemoriesTest): here the grid shows what they found.
    void gridShowsThePassFrequencies()
    {
        EditorRig rig(WithPassFrequencies('C', 8));
        TSearchBankMemoriesForm form(rig.driver(), *rig.tables);

        form.LoadPassFrequencies('C', true, &form);
        QCOMPARE(GridFrequencies(form), Expected(8));
        // After the load, the driver's UseDatabaseCopy flag is left cleared.
        QVERIFY(!rig.driver().UseDatabaseCopy);
        // Row 0, column 1 holds the header, and row 2, column 4 shows the index label 5.
        QCOMPARE(form.PassFrequencyStringGrid->item(0, 1)->text(), QStringLiteral("Frequency"));
        QCOMPARE(form.PassFrequencyStringGrid->item(2, 4)->text(), QStringLiteral("5"));
    }

    void selectionDeleteGoesFromTheHighestIndexDown()
    {
        EditorRig rig(WithPassFrequencies('A', 8));
        TSearchBankMemoriesForm form(rig.driver(), *rig.tables);
        form.LoadSearchBanks(false, &form);
        // The delete acts on the bank chosen in the radio group; the next test shows that with no
        // bank chosen nothing is sent.
        form.SearchBanksRadioGroup->setItemIndex(SearchBankItem('A'));
        // Rows 1 and 2, all columns: indexes 0 to 5.
        form.PassFrequencyStringGrid->setRangeSelected(QTableWidgetSelectionRange(1, 0, 2, 5), true);
        // Drains the commands the load sent, so the comparison below sees only the delete's.
        rig.Commands();

        form.DeleteSelectionBitBtnClick();
        QCOMPARE(rig.CommandsStartingWith("PD"),
            (QByteArrayList {"PDA05", "PDA04", "PDA03", "PDA02", "PDA01", "PDA00"}));
        // Indexes 6 and 7 are left and move to the front: 118000000 + 25000 * 6 = 118150000 and
        // 118175000.
        QCOMPARE(rig.rx.simulator.State().SearchBank('A')->passFrequencies,
            (QList<qint32> {118000000 + 25000 * 6, 118000000 + 25000 * 7}));
        QCOMPARE(GridFrequencies(form),
            (QStringList {FormatFrequency(118150000, 0), FormatFrequency(118175000, 0)}));
    }

    void withoutABankSelectedTheDeletesDoNothing()
    {
        EditorRig rig(WithPassFrequencies('A', 3));
        TSearchBankMemoriesForm form(rig.driver(), *rig.tables);
        // Records any dialog texts; the empty list below shows no confirmation is asked either.
        TDialogAnswerer answers;
        form.DeleteAllPassFrequenciesBitBtnClick();
        form.DeleteSelectionBitBtnClick();
        QCOMPARE(rig.Commands(), QByteArrayList {});
        QCOMPARE(answers.Texts, QStringList {});
    }

    void addPassEndsTheRecordingAndShowsTheNewEntry()
    {
        ReceiverState state = WithPassFrequencies('B', 2);
        state.activity = SimActivity::Search;
        state.currentSearchBank = 'B';
        state.searchHitBank = 'B';
        // The receiver is searching bank B with a hit at 119 MHz, which Add Pass stores as the
        // third pass.
        state.searchFrequency = 119000000;
        EditorRig rig(state);
        TSearchBankMemoriesForm form(rig.driver(), *rig.tables);
        int recordingsStopped = 0;
        // Counts calls of the hook; Add Pass must call it exactly once.
        form.StopRecording = [&] { ++recordingsStopped; };
        form.LoadSearchBanks(true, &form);
        form.SearchBanksRadioGroup->setItemIndex(SearchBankItem('B'));
        QCOMPARE(GridFrequencies(form).size(), 2);

        form.SearchWritePassBitBtnClick();
        QCOMPARE(recordingsStopped, 1);
        QCOMPARE(rig.rx.simulator.State().SearchBank('B')->passFrequencies.size(), 3);
        QCOMPARE(GridFrequencies(form).size(), 3);
    }

    void groupIndexZeroSendsOnlyTheIndex()
    {
        ReceiverState state = ReceiverState::Empty();
        // The letters "AKt" become the checked boxes A, K and t, and 32 and 30 appear as the level
        // and the delay.
        state.searchGroups[2] = SimGroup {"AKt", 16, 32, 30, 9};
        EditorRig rig(state);
        TSearchBankMemoriesForm form(rig.driver(), *rig.tables);
        form.LoadSearchGroup(2, false, &form);
        QCOMPARE(form.SearchLevelScrollBar->value(), 32);
        QCOMPARE(form.SearchDelaySpinEdit->value(), 30);
        QStringList checked;
        for (QCheckBox* box : form.SearchBankGroupGroupBox->findChildren<QCheckBox*>()) {
            if (box->isChecked())
                checked.append(box->text());
        }
        QCOMPARE(checked, (QStringList {"A", "K", "t"}));
        // Drains the group 2 load so only the index 0 command is compared.
        rig.Commands();

        // Index 0 sends only "GS0". The level, pause and bank boxes are zeroed, unchecked and
        // disabled.
        form.LoadSearchGroup(0, false, &form);
        QCOMPARE(rig.Commands(), QByteArrayList {"GS0"});
        QVERIFY(!form.SearchLevelScrollBar->isEnabled());
        QCOMPARE(form.SearchLevelScrollBar->value(), 0);
        QCOMPARE(form.SearchPauseSpinEdit->value(), 0);
        for (QCheckBox* box : form.SearchBankGroupGroupBox->findChildren<QCheckBox*>())
            QVERIFY(!box->isChecked() && !box->isEnabled());
    }

    void setSearchBankDataSendsTheEditsAndReadsTheBankBack()
    {
        EditorRig rig;
        TSearchBankMemoriesForm form(rig.driver(), *rig.tables);
        form.LoadSearchBanks(true, &form);
        form.SearchBanksRadioGroup->setItemIndex(SearchBankItem('e'));
        form.SearchLowerFrequencyLabeledEdit->setText(QStringLiteral("156 MHz"));
        form.SearchUpperFrequencyLabeledEdit->setText(QStringLiteral("162.025 MHz"));
        form.SearchStepSizeLabeledEdit->setText(QStringLiteral("25 kHz"));
        form.SearchBankTextLabeledEdit->setText(QStringLiteral("Marine band VHF"));
        // Item 1 of the mode combo is written as SimMode::NFM, as checked below.
        form.SearchRxModeComboBox->setCurrentIndex(1);

        form.SetSearchBankDataBitBtnClick();
        const SimSearchBank* written = rig.rx.simulator.State().SearchBank('e');
        QVERIFY(!written->isEmpty);
        QCOMPARE(written->lower, 156000000);
        QCOMPARE(written->upper, 162025000);
        QCOMPARE(written->step, 25000);
        QCOMPARE(written->mode, SimMode::NFM);
        // Only the first 12 characters of "Marine band VHF" are kept.
        QCOMPARE(written->text, QByteArray("Marine band "));
        QCOMPARE(form.SearchBanksRadioGroup->itemIndex(), SearchBankItem('e'));
        // The button label, bank letter, two spaces and text, shows the bank was read back after
        // the write.
        QVERIFY(form.SearchBanksRadioGroup->button(SearchBankItem('e'))->text().startsWith("e  Marine band"));
        QVERIFY(!form.SearchIsEmpyCheckBox->isChecked());

        // A bad upper frequency sends nothing.
        form.SearchUpperFrequencyLabeledEdit->setText(QStringLiteral("162 MHz and more"));
        rig.Commands();
        // ErrorOf runs the click and returns the error text it raised. No SE command may follow a
        // rejected frequency.
        QVERIFY(ErrorOf([&] { form.SetSearchBankDataBitBtnClick(); }).startsWith("Invalid Frequency String"));
        QCOMPARE(rig.CommandsStartingWith("SE"), QByteArrayList {});
        // A lower limit typed in megahertz without its unit (156 Hz) is refused before anything is sent.
        form.SearchUpperFrequencyLabeledEdit->setText(QStringLiteral("162.025 MHz"));
        // Without a unit, "156" is taken as 156 Hz, below the 100 kHz floor.
        form.SearchLowerFrequencyLabeledEdit->setText(QStringLiteral("156"));
        QVERIFY(ErrorOf([&] {
            form.SetSearchBankDataBitBtnClick();
        }).startsWith("'156' is outside the receiver's range of 100 kHz to 3 GHz."));
        QCOMPARE(rig.rx.TakeCommands(), QByteArrayList {});
    }
};

// Runs each private slot as a test case under an application object, which the widgets need.
QTEST_MAIN(SearchBankEditorTest)
#include "SearchBankEditorTest.moc"
