// The frequency lookup window, the special frequencies window and the attributes dialog: the copy into a
// scan bank against the simulated receiver, marking rows special, the mode pop-up, drawing failures, the
// colour cell, the long comment panel and a duplicate typed into the grid.

#include "../app/StatementTrace.h"
#include "../app/TestDatabase.h"
#include "../audio/EventLogCapture.h"
#include "../receiver/SimulatedReceiver.h"
#include "data/DataModuleUnit.h"
#include "data/SpecialFrequencyColoursUnit.h"
#include "receiver/DBAOR8200Unit.h"
#include "tables/FrequencyLookupFormUnit.h"
#include "tables/LookupTableModelsUnit.h"
#include "tables/SpecialFrequenciesAttributesFormUnit.h"
#include "tables/SpecialFrequenciesFormUnit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Answers every modal window that opens: message boxes with their first button (their texts are kept),
// the attributes dialog with the given action.
class TModalHand : public QObject {
public:
    // Drives the lookup window, the special frequencies window and the attributes dialog through
    // their slots, actions, delegates and keys, with a TDBAOR8200 driver talking to a simulated
    // receiver. LookupRig builds a fresh database with three lookup rows, the receiver and the
    // lookup form, and replaces the form's pause and bank display hooks. TModalHand and
    // TButtonHand answer modal windows from a 5 ms timer, which fires inside exec()'s nested event
    // loop, and they record each message box's text. Results are read back from the receiver's
    // command list and simulator state, from the tables through Rows, and from cells drawn into
    // images.
    explicit TModalHand(std::function<void(TSpecialFrequencyAttributesForm*)> attributes = {})
        : Attributes(std::move(attributes))
    {
        // The timer keeps firing inside any modal event loop, so a window opened with exec() gets
        // answered while the code under test is still blocked on it.
        connect(&Timer, &QTimer::timeout, this, &TModalHand::Poll);
        Timer.start(5);
    }
    QStringList Texts;

private:
    // Only the active modal widget is examined, and only once it is visible. A message box gets
    // its first button; the attributes dialog gets the given action, or a reject when none was
    // given.
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
            Texts << box->text();
            // constFirst takes the first button in the box's own button order.
            box->buttons().constFirst()->click();
        } else if (auto* dialog = qobject_cast<TSpecialFrequencyAttributesForm*>(modal);
                   dialog && dialog->isVisible()) {
            if (Attributes)
                Attributes(dialog);
            else
                dialog->reject();
        }
    }
    // Empty by default, in which case the dialog is rejected.
    std::function<void(TSpecialFrequencyAttributesForm*)> Attributes;
    QTimer Timer;
};

// Answers every message box with the given button and keeps the boxes' texts; accepts the attributes dialog.
class TButtonHand : public QObject {
public:
    explicit TButtonHand(QMessageBox::StandardButton answer)
        : Answer(answer)
    {
        // In each tick the attributes dialog is accepted before any message box is looked at, so a
        // flow that opens the dialog and then asks a question gets both answered.
        connect(&Timer, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<TSpecialFrequencyAttributesForm*>(modal);
                dialog && dialog->isVisible())
                dialog->accept();
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box || !box->isVisible())
                return;
            Texts << box->text();
            // The chosen standard button is clicked; its role decides what the code under test
            // sees as the answer.
            box->button(Answer)->click();
        });
        Timer.start(5);
    }
    QStringList Texts;

private:
    QMessageBox::StandardButton Answer;
    QTimer Timer;
};

// Throws instead of using QVERIFY so it can run in LookupRig's member initialiser list, where a
// test macro cannot return.
std::unique_ptr<TDataModule1> OpenTables(const QTemporaryDir& folder)
{
    if (PrepareProgramFolder(folder).isEmpty())
        throw std::runtime_error("no template database");
    return std::make_unique<TDataModule1>();
}

// Throws with the error and the statement, so it works outside test functions.
void Exec(TDataModule1& tables, const QString& sql)
{
    QSqlQuery query(tables.Database());
    if (!query.exec(sql))
        throw std::runtime_error((query.lastError().text() + " in " + sql).toStdString());
}

// A failed query returns the error text as its only row.
QStringList Rows(TDataModule1& tables, const QString& sql)
{
    QSqlQuery query(tables.Database());
    QStringList rows;
    if (!query.exec(sql))
        return {query.lastError().text()};
    while (query.next()) {
        QStringList fields;
        for (int i = 0; i < query.record().count(); ++i)
            fields << query.value(i).toString();
        rows << fields.join(u'|');
    }
    return rows;
}

// A fresh database with three lookup rows, the simulated receiver with the mirrored driver, and the window.
struct LookupRig {
    // Members are initialised in declaration order: folder, then tables through OpenTables, then
    // rx, which is handed the open tables. The declarations below must keep that order.
    explicit LookupRig(const ReceiverState& state = ReceiverState::Empty())
        : tables(OpenTables(folder))
        , rx(QuickOptions(state), nullptr, tables.get())
    {
        Exec(*tables, "DELETE FROM FrequencyLookupTable_");
        Exec(*tables, "DELETE FROM SpecialFrequenciesTable_");
        Exec(*tables, "INSERT INTO FrequencyLookupTable_ VALUES (118100000, 2, 'TWR', 'Tower')");
        Exec(*tables, "INSERT INTO FrequencyLookupTable_ VALUES (121500000, 2, 'GUARD', 'Guard')");
        Exec(*tables, "INSERT INTO FrequencyLookupTable_ VALUES (145500000, 1, 'CALL', 'Calling')");
        // The form is made after the rows are in place and reopened, so its model shows the three
        // rows sorted by frequency: 118.1, 121.5 and 145.5 MHz as rows 0, 1 and 2.
        form = std::make_unique<TFrequencyLookupForm>(*rx.driver, *tables);
        form->Model()->Reopen();
        // Pause becomes a function that does nothing, and ShowScanBank one that records each bank
        // letter in shownBanks.
        form->Pause = [](int) {};
        form->ShowScanBank = [this](char bank) { shownBanks << bank; };
    }
    // The form is reset explicitly because shownBanks, declared after it, would otherwise be
    // destroyed first while the form still holds a hook that writes to it.
    ~LookupRig() { form.reset(); }
    QTableView& Grid() { return *form->FrequencyLookupQuery_DBGrid; }
    // Selects column 0 of each listed row; the copy and mark actions work on the selected rows.
    void SelectRows(const QList<int>& rows)
    {
        Grid().clearSelection();
        for (const int row : rows)
            Grid().selectionModel()->select(form->Model()->index(row, 0), QItemSelectionModel::Select);
    }
    // TakeCommands drains the receiver's command list, so each call sees only the commands sent
    // since the last one.
    QByteArrayList Commands(const QByteArray& prefix)
    {
        QByteArrayList found;
        for (const QByteArray& command : rx.TakeCommands()) {
            if (command.startsWith(prefix))
                found << command;
        }
        return found;
    }

    QTemporaryDir folder;
    std::unique_ptr<TDataModule1> tables;
    SimulatedReceiver<TDBAOR8200> rx;
    std::unique_ptr<TFrequencyLookupForm> form;
    QList<char> shownBanks;
};

// The cell as the window draws it, on white.
QImage DrawnCell(const std::function<bool(QPainter*, const QStyleOptionViewItem&, const QModelIndex&)>& draw,
    const QModelIndex& index, QWidget* grid)
{
    // A 120 by 20 white RGB32 image, with the grid's font and palette and option.widget set to the
    // grid, so style-dependent drawing resolves as it does in the window.
    QImage image(120, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.font = grid->font();
    option.palette = grid->palette();
    option.widget = grid;
    draw(&painter, option, index);
    return image;
}

// Matches exact colour only, so the drawn colour must fill at least one pixel without blending.
bool HasPixel(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

} // namespace

// Every test builds its own rig or forms, so nothing is shared between test functions.
class LookupWindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // ---- the copy into a scan bank

    void copyFillsTheEmptyChannelsInOrder()
    {
        // Bank C has six channels with 0 and 2 used, so the empty channels in order are 1, 3, 4
        // and 5. The three selected rows fill 1, 3 and 4 and leave 5 empty.
        ReceiverState state = ReceiverState::Empty();
        state.SetBankSize('C', 6);
        *state.Memory('C', 0) = HeldMemory(100000000, "used 0");
        *state.Memory('C', 2) = HeldMemory(102000000, "used 2");
        state.squelchReporting = true;
        LookupRig rig(state);
        rig.form->ScanBankComboBox->setCurrentText("C");
        rig.SelectRows({0, 1, 2});
        // Setup commands are drained so only the copy's commands are inspected.
        rig.rx.TakeCommands();

        rig.form->SelectionToScanBankAction->trigger();

        const QByteArrayList commands = rig.rx.TakeCommands();
        QByteArrayList writes;
        qsizetype firstWrite = -1;
        for (qsizetype i = 0; i < commands.size(); ++i) {
            if (!commands[i].startsWith("MX"))
                continue;
            // Only the first 15 bytes are compared: the command, the channel and the frequency, as
            // in 'MXC01 RF0118100' for 118.1 MHz into channel 1.
            writes << commands[i].left(15);
            if (firstWrite < 0)
                firstWrite = i;
        }
        QCOMPARE(writes, (QByteArrayList {"MXC01 RF0118100", "MXC03 RF0121500", "MXC04 RF0145500"}));
        // Reports are off for the whole copy and back on afterwards.
        QVERIFY(commands.indexOf("LC0") >= 0 && commands.indexOf("LC0") < firstWrite);
        QCOMPARE(commands.constLast(), QByteArray("LC1"));
        // The simulator shows step 1000, the CALL row's mode as NFM, and its short comment padded
        // with spaces to 12 characters.
        const ReceiverState after = rig.rx.simulator.State();
        QVERIFY(after.squelchReporting);
        QCOMPARE(after.Memory('C', 1)->frequency, 118100000);
        QCOMPARE(after.Memory('C', 1)->step, 1000);
        QCOMPARE(after.Memory('C', 4)->mode, SimMode::NFM);
        QCOMPARE(after.Memory('C', 4)->text, QByteArray("CALL        "));
        QCOMPARE(after.Memory('C', 2)->frequency, 102000000);
        QVERIFY(after.Memory('C', 5)->isEmpty);
        QCOMPARE(rig.shownBanks, QList<char> {'C'});
    }

    // After a bank size change (which marks the copy's channels empty) or memories entered on the receiver's
    // keys, the copy calls used channels empty: the receiver is asked before each write, and what it holds
    // stays.
    void copyAsksTheReceiverBeforeWritingIntoAnEmptyChannel()
    {
        // The receiver holds channels 0 and 1, while the database copy below is given four empty
        // channels. With UseDatabaseCopy set, the driver plans the copy from that database copy.
        ReceiverState state = ReceiverState::Empty();
        state.SetBankSize('C', 4);
        *state.Memory('C', 0) = HeldMemory(100000000, "kept 0");
        *state.Memory('C', 1) = HeldMemory(101000000, "kept 1");
        LookupRig rig(state);
        rig.tables->SetScanBankSize('C', 4);
        for (int channel = 0; channel < 4; ++channel)
            rig.tables->UpdateAOR8200MemoriesTable_(
                'C', channel, true, false, 0, 0, false, AOR8200RxModeWFM, false, QStringLiteral("?"));
        rig.rx.driver->UseDatabaseCopy = true;
        rig.form->ScanBankComboBox->setCurrentText("C");
        rig.SelectRows({0, 1});
        rig.rx.TakeCommands();
        // The log capture starts after setup, so only the copy's messages are seen.
        TEventLogCapture log;

        rig.form->SelectionToScanBankAction->trigger();

        QByteArrayList writes;
        for (const QByteArray& command : rig.rx.TakeCommands()) {
            if (command.startsWith("MX"))
                writes << command.left(15);
        }
        // Channels 0 and 1 turned out to be used on the receiver and were skipped, so the two rows
        // go to channels 2 and 3.
        QCOMPARE(writes, (QByteArrayList {"MXC02 RF0118100", "MXC03 RF0121500"}));
        const ReceiverState after = rig.rx.simulator.State();
        QCOMPARE(after.Memory('C', 0)->text, QByteArray("kept 0      "));
        QCOMPARE(after.Memory('C', 1)->frequency, 101000000);
        QCOMPARE(log.Messages(),
            (QStringList {"TFrequencyLookupForm.SelectionToScanBankActionExecute C00 holds 100.000000 MHz on "
                          "the receiver although the copy had it empty; left as it is",
                "TFrequencyLookupForm.SelectionToScanBankActionExecute C01 holds 101.000000 MHz on the "
                "receiver although the copy had it empty; left as it is"}));
        // The copy learnt what the receiver holds.
        bool isEmpty = true, flag = false;
        std::int32_t frequency = 0, step = 0;
        AOR8200RxModeType mode = AOR8200RxModeWFM;
        QString text;
        // One flag variable takes all three boolean outputs; only isEmpty and frequency are
        // checked.
        QVERIFY(rig.tables->ReadAOR8200MemoriesTable_(
            'C', 0, isEmpty, flag, frequency, step, flag, mode, flag, text));
        QVERIFY(!isEmpty);
        QCOMPARE(frequency, 100000000);
    }

    void copyIntoAFullOrEmptySizedBankWritesNothing_data()
    {
        QTest::addColumn<int>("size");
        // The receiver never reports a size of 0; the database copy may hold one.
        QTest::newRow("bank size 0 in the copy") << 0;
        QTest::newRow("every channel used") << 2;
    }
    void copyIntoAFullOrEmptySizedBankWritesNothing()
    {
        QFETCH(int, size);
        ReceiverState state = ReceiverState::Empty();
        // The simulator gets at least one channel. In the size 0 case the zero size goes only into
        // the database copy, which the driver is then told to use.
        state.SetBankSize('C', std::max(size, 1));
        for (int channel = 0; channel < size; ++channel)
            *state.Memory('C', channel) = HeldMemory(100000000 + channel, "used");
        LookupRig rig(state);
        if (size == 0) {
            rig.tables->SetScanBankSize('C', 0);
            rig.rx.driver->UseDatabaseCopy = true;
        }
        rig.form->ScanBankComboBox->setCurrentText("C");
        rig.SelectRows({0, 1});
        rig.rx.TakeCommands();
        rig.form->SelectionToScanBankAction->trigger();
        // No memory is written, yet the bank is still shown.
        QCOMPARE(rig.Commands("MX"), QByteArrayList {});
        QCOMPARE(rig.shownBanks, QList<char> {'C'});
    }

    void copyWithoutABankAsksForOne()
    {
        // No bank is chosen in the combo box, so the copy stops with a message and sends nothing.
        LookupRig rig;
        rig.SelectRows({0});
        rig.rx.TakeCommands();
        TModalHand hand;
        rig.form->SelectionToScanBankAction->trigger();
        QCOMPARE(hand.Texts, QStringList {"No Scan Bank Selected"});
        QCOMPARE(rig.rx.TakeCommands(), QByteArrayList {});
        QVERIFY(rig.shownBanks.isEmpty());
    }

    // ---- marking rows special

    void markingTwoRowsRedDrawsThemRed()
    {
        LookupRig rig;
        TSpecialFrequenciesForm specials(*rig.tables);
        QObject::connect(rig.form.get(), &TFrequencyLookupForm::SpecialFrequenciesWritten, &specials,
            &TSpecialFrequenciesForm::Refresh); // as the application wires them
        // Rows 0 and 2 are 118.1 and 145.5 MHz. One dialog covers both: it opens gray with the
        // frequency field hidden, and its red and hold choices are written to each row.
        rig.SelectRows({0, 2});
        TModalHand hand([](TSpecialFrequencyAttributesForm* dialog) {
            QCOMPARE(dialog->PanelColour(), RGBColour(128, 128, 128));
            QVERIFY(!dialog->FrequencyEdit->isVisible());
            dialog->SetPanelColour(clRed);
            dialog->HoldOnSquelchCheckBox->setChecked(true);
            dialog->accept();
        });
        rig.form->SelectionToSpecialFrequenciesAction->trigger();
        // Colour 255 with only HoldOnSquelch set, for both frequencies.
        QCOMPARE(Rows(*rig.tables, "SELECT * FROM SpecialFrequenciesTable_ ORDER BY Frequency"),
            (QStringList {"118100000|255|0|1|0", "145500000|255|0|1|0"}));
        QCOMPARE(specials.Model()->rowCount(), 2);

        // Draws through the form's own cell routine, so the test sees the colour the grid would
        // paint.
        auto draw = [&rig](QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) {
            return rig.form->FrequencyLookupQuery_DBGridDrawColumnCell(p, o, i);
        };
        // Row 0 was marked red; row 1, 121.5 MHz, was not marked.
        QVERIFY(HasPixel(DrawnCell(draw, rig.form->Model()->index(0, 0), &rig.Grid()), Qt::red));
        QVERIFY(!HasPixel(DrawnCell(draw, rig.form->Model()->index(1, 0), &rig.Grid()), Qt::red));
    }

    // The grid paints the special colours from the data module's cache: a repaint starts no statement, and
    // a row marked special shows in its colour at the next one.
    void repaintingTheGridRunsNoQuery()
    {
        LookupRig rig;
        // Rows written by SQL bypass the colour cache, so it is reloaded before the window paints.
        Exec(*rig.tables, "INSERT INTO SpecialFrequenciesTable_ VALUES (121500000, 255, 0, 0, 0)");
        rig.tables->SpecialFrequencyColours().Reload();
        rig.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.form.get()));
        QTableView& grid = rig.Grid();
        // The cell rectangle is shrunk by one pixel on each side, so gridlines and neighbouring
        // cells stay out of the pixel search.
        const QRect special = grid.visualRect(rig.form->Model()->index(1, 0)).adjusted(1, 1, -1, -1);
        // The trace records each statement run on the connection while it lives; grabbing the
        // viewport repaints it and must run none.
        const TStatementTrace trace(rig.tables->Database());
        QVERIFY(trace.Tracing());
        const QImage painted = grid.viewport()->grab().toImage();
        QCOMPARE(trace.Statements, QStringList {});
        QVERIFY(HasPixel(painted.copy(special), Qt::red));
        QVERIFY(!HasPixel(painted.copy(grid.visualRect(rig.form->Model()->index(0, 0))), Qt::red));
    }

    // ---- the mode column

    void modePopupStoresTheTagWhenTheRowIsLeft()
    {
        LookupRig rig;
        // RxMode 8 shows as NAM, the ninth pop-up entry, so the pop-up index and the stored value
        // agree.
        Exec(*rig.tables, "UPDATE FrequencyLookupTable_ SET RxMode = 8 WHERE Frequency = 121500000");
        rig.form->Model()->Reopen();
        QCOMPARE(rig.form->RxModePopupMenu->actions().at(8)->text(), QString("NAM"));
        rig.Grid().setCurrentIndex(rig.form->Model()->index(1, 1));
        // Choosing entry 2 on row 1 changes only the model; the table keeps 8 until the current
        // row moves to row 2.
        rig.form->RxModePopupItemClick(rig.form->RxModePopupMenu->actions().at(2));
        QCOMPARE(Rows(*rig.tables, "SELECT RxMode FROM FrequencyLookupTable_ WHERE Frequency = 121500000"),
            QStringList {"8"});
        rig.Grid().setCurrentIndex(rig.form->Model()->index(2, 1));
        QCOMPARE(Rows(*rig.tables, "SELECT RxMode FROM FrequencyLookupTable_ WHERE Frequency = 121500000"),
            QStringList {"2"});
    }

    void aModeOutsideTheReceiversIsAnErrorCellLoggedOnce()
    {
        LookupRig rig;
        // 12 lies outside the receiver's modes 0 to 8.
        Exec(*rig.tables, "UPDATE FrequencyLookupTable_ SET RxMode = 12 WHERE Frequency = 121500000");
        rig.form->Model()->Reopen();
        TEventLogCapture log;
        auto draw = [&rig](QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) {
            return rig.form->FrequencyLookupQuery_DBGridDrawColumnCell(p, o, i);
        };
        const QModelIndex mode = rig.form->Model()->index(1, 1);
        // Drawn twice: the cell shows red each time, but the message is logged only once, in red.
        QVERIFY(HasPixel(DrawnCell(draw, mode, &rig.Grid()), Qt::red));
        DrawnCell(draw, mode, &rig.Grid());
        QCOMPARE(log.Messages(),
            QStringList {
                "TFrequencyLookupForm.FrequencyLookupQuery_DBGridDrawColumnCell Receive mode 12 is not a "
                "mode of the receiver (0 to 8)"});
        QCOMPARE(log.Colours(), std::vector<TColor> {clRed});
    }

    // ---- rows being typed

    // A row the table refuses (here a second 118.1 MHz AM) is not thrown away by a filter change: the user is
    // asked, and Cancel keeps it as typed (the filter waits), OK lets it go and filters.
    void unsavedRowSurvivesAFilterChangeUnlessThrownAway_data()
    {
        QTest::addColumn<bool>("throwAway");
        QTest::newRow("kept") << false;
        QTest::newRow("thrown away") << true;
    }
    void unsavedRowSurvivesAFilterChangeUnlessThrownAway()
    {
        QFETCH(bool, throwAway);
        LookupRig rig;
        TFrequencyLookupTableModel& model = *rig.form->Model();
        // Row 1, 121.5 MHz, is changed to 118.1 MHz in the same mode, a pair row 0 already holds,
        // so it cannot be saved.
        QVERIFY(model.setData(model.index(1, 0), 118100000));
        QVERIFY(model.setData(model.index(1, model.FieldIndex("ShortComment")), QString("TYPED")));
        TButtonHand hand(throwAway ? QMessageBox::Ok : QMessageBox::Cancel);

        // Changing the filter first tries to save the row, then asks whether to throw it away,
        // with the refusal text ahead of the question.
        rig.form->FilterEdit->setText("a");

        QCOMPARE(hand.Texts.size(), 1);
        QVERIFY2(hand.Texts[0].startsWith("118.100000 MHz AM is already in the lookup table"),
            qPrintable(hand.Texts[0]));
        QVERIFY(hand.Texts[0].endsWith("The row being typed cannot be saved as it is. Throw it away?"));
        // Throwing the row away drops the edit and applies filter 'a', leaving the Guard and
        // Calling rows. Keeping it leaves the model dirty with all three rows and the filter not
        // applied.
        if (throwAway) {
            QVERIFY(!model.isDirty());
            QCOMPARE(model.rowCount(), 2); // Guard and Calling
        } else {
            QVERIFY(model.isDirty());
            QCOMPARE(model.rowCount(), 3);
            QCOMPARE(model.index(1, 0).data(Qt::EditRole).toInt(), 118100000);
            QCOMPARE(model.index(1, model.FieldIndex("ShortComment")).data().toString(), QString("TYPED"));
        }
        // Either way the table still holds only the original 118.1 MHz row.
        QCOMPARE(Rows(*rig.tables, "SELECT COUNT(*) FROM FrequencyLookupTable_ WHERE Frequency = 118100000"),
            QStringList {"1"});
    }

    // Marking rows special from the lookup window refreshes the special frequencies grid: a row typed there
    // that cannot be saved stays when the user keeps it.
    void unsavedSpecialRowSurvivesARefreshFromTheLookupWindow()
    {
        LookupRig rig;
        // The row typed below repeats this stored 145.5 MHz, so the refresh cannot save it.
        Exec(*rig.tables, "INSERT INTO SpecialFrequenciesTable_ VALUES (145500000, 255, 0, 0, 0)");
        TSpecialFrequenciesForm specials(*rig.tables);
        QObject::connect(rig.form.get(), &TFrequencyLookupForm::SpecialFrequenciesWritten, &specials,
            &TSpecialFrequenciesForm::Refresh); // as the application wires them
        TSpecialFrequenciesTableModel& model = *specials.Model();
        model.Reopen();
        QVERIFY(model.insertRow(1));
        QVERIFY(model.setData(model.index(1, 0), 145500000));
        rig.SelectRows({0});
        // Cancel keeps the typed row; TButtonHand also accepts the attributes dialog that marking
        // opens.
        TButtonHand keep(QMessageBox::Cancel);

        rig.form->SelectionToSpecialFrequenciesAction->trigger();

        QVERIFY(!keep.Texts.isEmpty());
        QVERIFY(keep.Texts[0].endsWith("Throw it away?"));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(1, 0).data(Qt::EditRole).toInt(), 145500000);
        // The marked 118.1 MHz row is still written, and the table keeps only the first 145.5 MHz.
        QCOMPARE(Rows(*rig.tables, "SELECT Frequency FROM SpecialFrequenciesTable_ ORDER BY Frequency"),
            (QStringList {"118100000", "145500000"}));
    }

    // A row typed with the keys alone: Insert opens it without a word, Tab goes from cell to cell, the mode
    // is chosen with the arrow keys, and everything typed is saved when the row is left.
    void rowTypedWithTheKeyboardAloneKeepsEverything()
    {
        LookupRig rig;
        rig.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.form.get()));
        rig.form->activateWindow();
        rig.Grid().setFocus();
        rig.Grid().setCurrentIndex(rig.form->Model()->index(2, 0));
        TModalHand hand;
        const auto type = [](const QString& text) {
            QVERIFY(QApplication::focusWidget());
            QTest::keyClicks(QApplication::focusWidget(), text);
        };
        const auto key = [](Qt::Key k) {
            QVERIFY(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), k);
        };

        // Insert opens a new row without any message, and the frequency is typed with its unit.
        QTest::keyClick(&rig.Grid(), Qt::Key_Insert);
        QCoreApplication::processEvents();
        QCOMPARE(hand.Texts, QStringList {});
        type("145.8 MHz");
        key(Qt::Key_Tab);
        // Tab moves to the mode column, whose editor is a combo box starting at AM; Down then
        // picks the next entry.
        QVERIFY(qobject_cast<QComboBox*>(QApplication::focusWidget()));
        QCOMPARE(qobject_cast<QComboBox*>(QApplication::focusWidget())->currentText(), QString("AM"));
        key(Qt::Key_Down);
        key(Qt::Key_Tab);
        type("SHORT");
        key(Qt::Key_Tab);
        type("Long words");
        // Return commits the last cell and Up leaves the row, which saves it. The expected RxMode
        // is computed from AOR8200RxModeAM plus one.
        key(Qt::Key_Return);
        QTest::keyClick(&rig.Grid(), Qt::Key_Up);
        QCoreApplication::processEvents();

        QCOMPARE(hand.Texts, QStringList {});
        QCOMPARE(Rows(*rig.tables, "SELECT * FROM FrequencyLookupTable_ WHERE Frequency = 145800000"),
            QStringList {"145800000|" + QString::number(int(AOR8200RxModeAM) + 1) + "|SHORT|Long words"});
    }

    // "145.8" alone is hertz, outside the receiver's range: refused with the range and the units, nothing
    // saved (it used to be stored as 0.000146 MHz).
    void frequencyOutsideTheRangeIsRefusedInTheGrid()
    {
        LookupRig rig;
        TFrequencyLookupTableModel& model = *rig.form->Model();
        // Goes through the grid's delegate with a bare QLineEdit, the path a cell edit takes when
        // it is committed.
        const QModelIndex frequency = model.index(0, model.FieldIndex("Frequency"));
        QLineEdit edit;
        edit.setText("145.8");
        TModalHand hand;
        // '145.8' without a unit is 145.8 Hz, below the 100 kHz bottom of the range, so a message
        // box explains and the model stays clean.
        rig.Grid().itemDelegate()->setModelData(&edit, &model, frequency);
        QCOMPARE(hand.Texts,
            QStringList {
                "'145.8' is outside the receiver's range of 100 kHz to 3 GHz. Type the frequency with its "
                "unit, as \"145.5 MHz\" or \"145500 kHz\", or in hertz, as \"145500000\"."});
        QVERIFY(!model.isDirty());
        edit.setText("145800 kHz");
        // With the kHz unit the same figure becomes 145800000 Hz and is stored in the model.
        rig.Grid().itemDelegate()->setModelData(&edit, &model, frequency);
        QCOMPARE(frequency.data(Qt::EditRole).toInt(), 145800000);
    }

    // ---- the special frequencies window

    void colourCellIsSavedAtOnce()
    {
        LookupRig rig;
        Exec(*rig.tables, "INSERT INTO SpecialFrequenciesTable_ VALUES (118100000, 8421504, 0, 0, 0)");
        TSpecialFrequenciesForm form(*rig.tables);
        form.Model()->Reopen();
        QList<TColor> initials;
        // PickColour replaces the colour dialog: it records the initial colour of each call and
        // returns red.
        form.PickColour = [&initials](TColor initial, QWidget*) -> std::optional<TColor> {
            initials << initial;
            return clRed;
        };
        const QModelIndex colour = form.Model()->index(0, form.Model()->FieldIndex("DisplayColour"));
        form.SpecialFrequenciesQuery_DBGrid->setCurrentIndex(colour);
        // The edit button on the colour cell opens the picker and writes the choice to the table
        // at once, with no change of row.
        form.SpecialFrequenciesQuery_DBGridEditButtonClick();
        QCOMPARE(
            Rows(*rig.tables, "SELECT DisplayColour FROM SpecialFrequenciesTable_"), QStringList {"255"});
        // The dialog opens with the colour last picked in it, not the row's.
        form.SpecialFrequenciesQuery_DBGridEditButtonClick();
        // The first call started from clGray; the second starts from red, the last colour picked.
        QCOMPARE(initials, (QList<TColor> {clGray, clRed}));
        auto draw = [&form](QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) {
            return form.SpecialFrequenciesQuery_DBGridDrawColumnCell(p, o, i);
        };
        // The cell then draws in the new colour.
        QVERIFY(HasPixel(DrawnCell(draw, colour, form.SpecialFrequenciesQuery_DBGrid), Qt::red));
    }

    void longCommentFollowsTheFrequencyCell()
    {
        LookupRig rig;
        Exec(*rig.tables, "INSERT INTO SpecialFrequenciesTable_ VALUES (118100000, 255, 0, 1, 0)");
        TSpecialFrequenciesForm form(*rig.tables);
        form.Model()->Reopen();
        // With the frequency cell current, the panel shows the long comment of the lookup row with
        // that frequency, 'Tower'; moving to any other column clears it.
        form.SpecialFrequenciesQuery_DBGrid->setCurrentIndex(form.Model()->index(0, 0));
        QCOMPARE(form.LongCommentPanel->text(), QString("Tower"));
        form.SpecialFrequenciesQuery_DBGrid->setCurrentIndex(
            form.Model()->index(0, form.Model()->FieldIndex("HoldOnSquelch")));
        QCOMPARE(form.LongCommentPanel->text(), QString());
    }

    void duplicateFrequencyIsRefusedWithAMessageAndKept()
    {
        LookupRig rig;
        Exec(*rig.tables, "INSERT INTO SpecialFrequenciesTable_ VALUES (118100000, 255, 0, 1, 0)");
        TSpecialFrequenciesForm form(*rig.tables);
        TSpecialFrequenciesTableModel& model = *form.Model();
        model.Reopen();
        // Row 1 gets a frequency that row 0 already has; moving the current cell back to row 0
        // makes the form try to save it.
        QVERIFY(model.insertRow(1));
        QVERIFY(model.setData(model.index(1, 0), 118100000));
        TModalHand hand;
        TEventLogCapture log;
        form.SpecialFrequenciesQuery_DBGrid->setCurrentIndex(model.index(1, 0));
        form.SpecialFrequenciesQuery_DBGrid->setCurrentIndex(model.index(0, 0)); // leaving the row saves it
        QCOMPARE(hand.Texts,
            QStringList {
                "118.100000 MHz is already a special frequency: each frequency may appear only once."});
        // The typed row stays in the model while the table keeps one row, and the refusal is also
        // logged in red.
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(1, 0).data(Qt::EditRole).toInt(), 118100000);
        QCOMPARE(Rows(*rig.tables, "SELECT COUNT(*) FROM SpecialFrequenciesTable_"), QStringList {"1"});
        QCOMPARE(log.Colours(), std::vector<TColor> {clRed});
    }

    void attributesDialogWithHiddenFrequencyKeepsIt()
    {
        // PickColour returns blue, so clicking the colour panel sets blue without opening a real
        // dialog.
        TSpecialFrequencyAttributesForm dialog;
        dialog.PickColour = [](TColor, QWidget*) -> std::optional<TColor> { return clBlue; };
        std::int32_t frequency = 145500000;
        TColor colour = clGray;
        bool readOnly = false, hold = false, switchOn = true;
        {
            // This hand lives only inside the block, so its timer stops before the cancel hand
            // below starts; two live hands would both act on the dialog.
            TModalHand hand([](TSpecialFrequencyAttributesForm* shown) {
                shown->DisplayColourPanelClick();
                shown->AudioFilesReadOnlyCheckBox->setChecked(true);
                shown->OKBitBtn->click();
            });
            // OK returns true and writes back the colour and check boxes, while the frequency
            // comes back as it was passed in.
            QVERIFY(dialog.EditSpecialFrequencyAttributes(
                frequency, colour, readOnly, hold, switchOn, false, false));
        }
        QCOMPARE(frequency, 145500000);
        QCOMPARE(colour, clBlue);
        QVERIFY(readOnly && !hold && switchOn);

        // Cancel returns false and leaves the arguments as they were, so readOnly stays true from
        // the first run.
        TModalHand cancel([](TSpecialFrequencyAttributesForm* shown) {
            shown->AudioFilesReadOnlyCheckBox->setChecked(false);
            shown->CancelBitBtn->click();
        });
        QVERIFY(
            !dialog.EditSpecialFrequencyAttributes(frequency, colour, readOnly, hold, switchOn, true, false));
        QVERIFY(readOnly);
    }
};

QTEST_MAIN(LookupWindowsTest)
#include "LookupWindowsTest.moc"
