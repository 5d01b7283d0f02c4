// The main window offscreen, on a fresh database with no receiver: start-up defaults, the grid's title click,
// cursor and special colour, closing without a port, the status bar fed from a worker thread, the About text
// and the help window.

#include "../app/StatementTrace.h"
#include "../app/TestDatabase.h"
#include "../audio/EventLogCapture.h"
#include "app/VarnockApplicationUnit.h"
#include "data/DataModuleUnit.h"
#include "data/FrequencyLogViewUnit.h"
#include "monitor/HelpFormUnit.h"
#include "monitor/MainFormUnit.h"
#include "monitor/SquelchPipelineUnit.h"
#include "receiver/DBAOR8200Unit.h"
#include "support/TQuonAnalogueClockUnit.h"
#include "tables/LookupTableModelsUnit.h"
#include "tables/SpecialFrequenciesFormUnit.h"

#include <QAction>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <thread>

namespace {

// Answers every modal box that appears (the start-up search's "AOR8200 not found") and counts them.
class TBoxAnswerer : public QObject {
public:
    // Polls every 10 ms for an active modal widget, answers it with AnswerNegatively and counts
    // it. A box shown inside a constructor runs its own event loop, and this timer fires within
    // that loop, so a box can be answered while the call that raised it has not yet returned. The
    // timer is a member, so polling stops when the answerer goes out of scope.
    TBoxAnswerer()
    {
        connect(&Timer, &QTimer::timeout, this, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++Answered;
                AnswerNegatively(modal);
            }
        });
        Timer.start(10);
    }
    int Answered = 0;

private:
    QTimer Timer;
};

// Looks a column up by field name; it gives -1 when the view has no such field.
int ColumnOf(const TFrequencyLogView* view, const char* field)
{
    for (int column = 0; column < view->columnCount(); ++column) {
        if (view->FieldName(column) == QLatin1String(field))
            return column;
    }
    return -1;
}

// Whether the region holds a pixel close to the colour (text is antialiased).
bool HoldsColour(const QImage& image, const QRect& region, QColor colour)
{
    // Every pixel of the region is checked, edges included, and the first match returns. A pixel
    // matches when its red, green and blue each differ from the colour by less than 40: (230, 20,
    // 20) counts as red, (200, 60, 60) does not.
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) < 40 && qAbs(pixel.green() - colour.green()) < 40
                && qAbs(pixel.blue() - colour.blue()) < 40)
                return true;
        }
    }
    return false;
}

} // namespace

class MainFormTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> Folder;
    std::unique_ptr<TDataModule1> Module;
    std::unique_ptr<TVarnockMainForm> Form;
    // The number of boxes answered while the form was being built in init; it is kept here because
    // the answerer there is local.
    int StartUpBoxes = 0;

    void Exec(const QString& sql)
    {
        QSqlQuery query(Module->Database());
        QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
    }

private Q_SLOTS:
    // The options table is emptied, and the port search is pointed at a file name in the temporary
    // folder, so start-up finds no receiver. The log gets two rows, and 145.5 MHz is made special.
    // The query is opened before the form is built, so the grid starts with both rows.
    void init()
    {
        Folder = std::make_unique<QTemporaryDir>();
        QVERIFY(!PrepareProgramFolder(*Folder).isEmpty());
        Module = std::make_unique<TDataModule1>();
        Exec("DELETE FROM OptionsTable_");
        Module->SetOptionString("SerialPortDevices", Folder->filePath("no-receiver"));
        Exec("INSERT INTO FrequencyLogTable_ VALUES (145500000, 45321.5, 3, 0.001, 'A05', 'TWR', 'Tower')");
        Exec("INSERT INTO FrequencyLogTable_ VALUES (27555000, 45321.6, 9, 0.002, 'Sch', 'CB', 'Band')");
        Exec("INSERT INTO SpecialFrequenciesTable_ VALUES (145500000, 255, 0, 0, 0)"); // red
        Module->FrequencyLogQuery_->Open(Module->Database());
        // The answerer must exist before the form's constructor runs, because the "not found" box
        // appears during construction.
        TBoxAnswerer answerer;
        Form = std::make_unique<TVarnockMainForm>(*Module);
        StartUpBoxes = answerer.Answered;
        Form->show();
        // The tests use real geometry and grab images, so they wait until the window is actually
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    }
    void cleanup()
    {
        // The form goes first because it was built on a reference to the module.
        Form.reset();
        Module.reset();
        Folder.reset();
    }

    void startsWithTheDefaults()
    {
        QCOMPARE(Form->objectName(), QString("VarnockMainForm"));
        QCOMPARE(Form->windowTitle(), QString("Varnock"));
        // The designed 544 x 570, widened to show every log column (LongComment too) within the screen.
        QCOMPARE(Form->height(), 570);
        QVERIFY2(Form->width() > 544 && Form->width() <= 1366, qPrintable(QString::number(Form->width())));
        // LongComment, the last column, is in sight with room for its text, not beyond a scroll.
        const QTableView* grid = Form->FrequencyLogDBGrid;
        // The index of the last column, LongComment; its left edge must fall at least 150 pixels
        // inside the viewport.
        const int longComment = grid->model()->columnCount() - 1;
        QVERIFY(grid->columnViewportPosition(longComment) + 150 < grid->viewport()->width());
        QCOMPARE(StartUpBoxes, 1); // "AOR8200 not found"
        QVERIFY(Form->Driver);
        // With no receiver found, the driver has port 0 and works on a copy of the database.
        QCOMPARE(int(Form->Driver->GetCommPortNumber()), 0);
        QVERIFY(Form->Driver->UseDatabaseCopy);
        QVERIFY(!Form->SquelchRecordOn());
        QVERIFY(!Form->OutputAudioOn());
        QVERIFY(!Form->AudioAutoSwitchOn());
        QCOMPARE(Form->SquelchPipeline()->AnnouncementInterval(), 23);
        QVERIFY(Form->LongCommentPanel->text().isEmpty());
        QVERIFY(!Form->DeletePlayedWavesAction->isEnabled());
        QVERIFY(!Form->SavePlayedWavesAction->isEnabled());
        QVERIFY(!Form->OptionsMenu->menuAction()->isVisible());
        QCOMPARE(Form->FrequencyLogDBGrid->model(), Module->FrequencyLogView());
        QCOMPARE(Form->FrequencyLogDBGrid->model()->headerData(0, Qt::Horizontal).toString(),
            QString("   Frequency   "));
        QCOMPARE(Form->ClockTimer->interval(), 200);
        QVERIFY(Form->ClockTimer->isActive());
    }

    void optionsAreReadAtStartUp()
    {
        // Options are read only when the form is built, so the form is destroyed and rebuilt after
        // each change. An interval of -5 is not taken, and the default 23 is used instead.
        Form.reset();
        Module->SetOptionInteger("AnnouncementInterval", 40);
        Module->SetOptionBoolean("QuonOptionsOn", true);
        TBoxAnswerer answerer;
        Form = std::make_unique<TVarnockMainForm>(*Module);
        QCOMPARE(Form->SquelchPipeline()->AnnouncementInterval(), 40);
        QVERIFY(Form->QuonOptionsOn);
        Form.reset();
        Module->SetOptionInteger("AnnouncementInterval", -5);
        Form = std::make_unique<TVarnockMainForm>(*Module);
        QCOMPARE(Form->SquelchPipeline()->AnnouncementInterval(), 23);
    }

    void titleClickOrdersAscending()
    {
        TFrequencyLogView* view = Module->FrequencyLogView();
        // Before any title click, 27.555 MHz is at row 0.
        QCOMPARE(view->RowOf(27555000), 0);
        QHeaderView* titles = Form->FrequencyLogDBGrid->horizontalHeader();
        const int count = ColumnOf(view, "SquelchCount");
        QCOMPARE(view->headerData(count, Qt::Horizontal).toString(), QString("Count"));
        // Clicks 5 pixels into the Count title at half the header's height. The query is then
        // reopened ordered by SquelchCount ascending, so count 3 (145.5 MHz) comes before count 9.
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
            QPoint(titles->sectionViewportPosition(count) + 5, titles->height() / 2));
        QCOMPARE(Module->FrequencyLogQuery_->SQL(),
            QString("Select * From FrequencyLogTable_ Order by SquelchCount"));
        QCOMPARE(view->RowOf(145500000), 0);
        QCOMPARE(view->RowOf(27555000), 1);

        // The hand over the titles, the default cursor over the rows.
        QTest::mouseMove(titles->viewport(), QPoint(20, titles->height() / 2));
        QCOMPARE(Form->FrequencyLogDBGrid->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(Form->FrequencyLogDBGrid->viewport(), QPoint(20, 5));
        QCOMPARE(Form->FrequencyLogDBGrid->cursor().shape(), Qt::ArrowCursor);
    }

    // A second click on the same title turns the order round and the arrow shows which way.
    void secondTitleClickOrdersDescendingWithTheArrow()
    {
        TFrequencyLogView* view = Module->FrequencyLogView();
        QHeaderView* titles = Form->FrequencyLogDBGrid->horizontalHeader();
        const int count = ColumnOf(view, "SquelchCount");
        // Each call clicks the same title. The order toggles, ascending, then descending, then
        // ascending again, and the header's sort arrow follows each step.
        const auto clickCount = [&] {
            QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                QPoint(titles->sectionViewportPosition(count) + 5, titles->height() / 2));
        };
        clickCount();
        QCOMPARE(view->RowOf(145500000), 0); // count 3 before 9
        QVERIFY(titles->isSortIndicatorShown());
        QCOMPARE(titles->sortIndicatorSection(), count);
        QCOMPARE(titles->sortIndicatorOrder(), Qt::AscendingOrder);
        clickCount();
        QCOMPARE(Module->FrequencyLogQuery_->SQL(),
            QString("Select * From FrequencyLogTable_ Order by SquelchCount Desc"));
        QCOMPARE(view->RowOf(27555000), 0);
        QCOMPARE(titles->sortIndicatorSection(), count);
        QCOMPARE(titles->sortIndicatorOrder(), Qt::DescendingOrder);
        clickCount();
        QCOMPARE(view->RowOf(145500000), 0);
        QCOMPARE(titles->sortIndicatorOrder(), Qt::AscendingOrder);
    }

    // Menus and their commands have access keys, File > Exit has Ctrl+Q, the cursor buttons have tooltips.
    void keyboardReachesTheCommands()
    {
        QSet<QChar> barKeys; // one menu per key: a shared key only cycles between the menus
        for (QAction* menu : Form->menuBar()->actions()) {
            if (!menu->isVisible())
                continue;
            // A menu's access key is the character after its first '&', compared in lower case, so
            // "&F" and "&f" would clash. Hidden menus are skipped because they cannot be reached.
            const qsizetype amp = menu->text().indexOf('&');
            QVERIFY2(amp >= 0, qPrintable(menu->text()));
            const QChar key = menu->text().at(amp + 1).toLower();
            QVERIFY2(!barKeys.contains(key), qPrintable(menu->text()));
            barKeys.insert(key);
        }
        for (QMenu* menu :
            {Form->FileMenu, Form->RadioMenu, Form->FrequenciesMenu, Form->EventLogMenu, Form->HelpMenu}) {
            QSet<QChar> keys;
            // Separators have no text and are skipped; every other item needs an access key that
            // is unique within its own menu.
            for (QAction* item : menu->actions()) {
                if (item->isSeparator())
                    continue;
                const qsizetype amp = item->text().indexOf('&');
                QVERIFY2(amp >= 0, qPrintable(item->text()));
                QVERIFY2(!keys.contains(item->text().at(amp + 1).toLower()), qPrintable(item->text()));
                keys.insert(item->text().at(amp + 1).toLower());
            }
        }
        QCOMPARE(Form->ExitAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QCOMPARE(Form->ContextHelpAction->shortcut(), QKeySequence(Qt::Key_F1));
        for (QWidget* button : std::initializer_list<QWidget*> {Form->UpBitBtn, Form->LeftBitBtn,
                 Form->RightBitBtn, Form->DownBitBtn, Form->AudioToggleToolButton,
                 Form->SquelchRecordToolButton, Form->SearchToolButton, Form->ScanToolButton})
            QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
        // F1 over the playback's Clear button opens the help at its context.
        Form->ClearBitBtn->setFocus();
        Form->ContextHelpAction->trigger();
        auto* help = Form->findChild<THelpForm*>();
        QVERIFY(help && help->isVisible());
        // The help anchor follows the widget: the Clear button has its own context anchor, and the
        // grid falls back to the form's name.
        QCOMPARE(HelpAnchorFor(Form->ClearBitBtn), QString("context10049"));
        QCOMPARE(HelpAnchorFor(Form->FrequencyLogDBGrid), QString("VarnockMainForm"));
    }

    // A special frequency's cell is drawn in its colour, selected or not; others in the grid's colour.
    void specialFrequencyCellColour()
    {
        TFrequencyLogView* view = Module->FrequencyLogView();
        QTableView* grid = Form->FrequencyLogDBGrid;
        const int frequency = ColumnOf(view, "Frequency");
        // The Frequency column is widened so the whole text is drawn inside the cell.
        grid->setColumnWidth(frequency, 160);
        const int special = view->RowOf(145500000), plain = view->RowOf(27555000);
        // Grabs the whole viewport and returns the cell's rectangle shrunk by one pixel on each
        // side, which keeps grid lines out of the colour check.
        auto cellImage = [&](int row) {
            const QRect rect = grid->visualRect(view->index(row, frequency));
            return std::make_pair(grid->viewport()->grab().toImage(), rect.adjusted(1, 1, -1, -1));
        };
        auto [unselected, specialRect] = cellImage(special);
        QVERIFY(HoldsColour(unselected, specialRect, Qt::red));
        auto [same, plainRect] = cellImage(plain);
        QVERIFY(!HoldsColour(same, plainRect, Qt::red));

        // Selected, the special cell still draws in red, and the audio chart's marker takes the
        // row's frequency with a red pen.
        view->MakeCurrent(special);
        auto [selected, selectedRect] = cellImage(special);
        QVERIFY(HoldsColour(selected, selectedRect, Qt::red));
        QCOMPARE(Form->SelectedMarker.Frequency, 145500000);
        QCOMPARE(Form->SelectedMarker.PenColour, clRed);

        // The duration cell holds day fractions: 0.001 days is 86.4 s, which formats as
        // 00:01:26.400.
        const QString duration
            = view->data(view->index(special, ColumnOf(view, "SquelchDuration"))).toString();
        QCOMPARE(FormatDurationText(duration.toDouble()), QString("00:01:26.400"));
    }

    // Painting the log reads the special colours from the data module's cache: a whole repaint of the grid,
    // selected row included, starts no statement.
    void repaintingTheLogRunsNoQuery()
    {
        TFrequencyLogView* view = Module->FrequencyLogView();
        // Forty more rows, 12.5 kHz apart from 100 MHz, so the grid has to scroll; the query is
        // reopened to show them.
        for (int row = 0; row < 40; ++row)
            Exec(QStringLiteral(
                "INSERT INTO FrequencyLogTable_ VALUES (%1, 45321.5, 1, 0.001, 'A05', 'X', 'Y')")
                     .arg(100000000 + row * 12500));
        Module->FrequencyLogQuery_->Open(Module->Database());
        const QModelIndex special = view->index(view->RowOf(145500000), ColumnOf(view, "Frequency"));
        view->MakeCurrent(special.row());
        QTableView* grid = Form->FrequencyLogDBGrid;
        grid->scrollTo(special);
        // Pending layout and paint events are handled before tracing starts, so only the repaint
        // below is measured.
        QCoreApplication::processEvents();

        // Records every statement run on the module's connection while the trace exists. Both the
        // grab and the forced repaint paint the grid, and the list must stay empty.
        const TStatementTrace trace(Module->Database());
        QVERIFY(trace.Tracing());
        const QImage painted = grid->viewport()->grab().toImage();
        grid->viewport()->repaint();
        QCOMPARE(trace.Statements, QStringList {});
        // The repaint did draw the special frequency in its colour.
        QVERIFY(HoldsColour(painted, grid->visualRect(special).adjusted(1, 1, -1, -1), Qt::red));
    }

    // The audio chart's marker is the grid's current row, moved by the keys while the grid paints nothing.
    void markerFollowsTheCurrentRowWithoutARepaint()
    {
        TFrequencyLogView* view = Module->FrequencyLogView();
        QTableView* grid = Form->FrequencyLogDBGrid;
        const int frequency = ColumnOf(view, "Frequency");
        const int special = view->RowOf(145500000), plain = view->RowOf(27555000);
        // With updates off, the grid paints nothing. The scope guard turns them back on even when
        // a check fails and the function returns early.
        grid->setUpdatesEnabled(false);
        const auto enable = qScopeGuard([grid] { grid->setUpdatesEnabled(true); });
        grid->setFocus();
        grid->setCurrentIndex(view->index(plain, frequency));
        QCOMPARE(Form->SelectedMarker.Frequency, 27555000);
        // On a plain row the marker's pen takes the palette's highlighted-text colour, as a
        // TColor.
        const QColor highlighted = grid->palette().color(QPalette::HighlightedText);
        QCOMPARE(Form->SelectedMarker.PenColour,
            RGBColour(highlighted.red(), highlighted.green(), highlighted.blue()));

        // With just two rows the special row is next to the plain one, so one key in the right
        // direction reaches it; the marker's pen and brush both become red.
        QTest::keyClick(grid, special > plain ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(grid->currentIndex().row(), special);
        QCOMPARE(Form->SelectedMarker.Frequency, 145500000);
        QCOMPARE(Form->SelectedMarker.PenColour, clRed);
        QCOMPARE(Form->SelectedMarker.BrushColour, clRed);
    }

    // A colour changed in the special frequencies window shows in the log and on the marker.
    void changedSpecialColourShowsInTheLog()
    {
        TFrequencyLogView* view = Module->FrequencyLogView();
        QTableView* grid = Form->FrequencyLogDBGrid;
        const int special = view->RowOf(145500000);
        view->MakeCurrent(special);
        QCOMPARE(Form->SelectedMarker.PenColour, clRed);
        const QRect cell
            = grid->visualRect(view->index(special, ColumnOf(view, "Frequency"))).adjusted(1, 1, -1, -1);

        // A separate special frequencies window built on the same data module. PickColour is
        // replaced so no colour dialog opens and blue is always chosen. Row 0 of its grid is the
        // only special frequency, the one inserted in init.
        TSpecialFrequenciesForm specials(*Module);
        specials.Model()->Reopen();
        specials.PickColour = [](TColor, QWidget*) -> std::optional<TColor> { return clBlue; };
        specials.SpecialFrequenciesQuery_DBGrid->setCurrentIndex(
            specials.Model()->index(0, specials.Model()->FieldIndex("DisplayColour")));
        specials.SpecialFrequenciesQuery_DBGridEditButtonClick();

        // Waits for the new colour to reach the marker and the log, then checks that the red is
        // gone from the cell.
        QTRY_COMPARE(Form->SelectedMarker.PenColour, clBlue);
        QTRY_VERIFY(HoldsColour(grid->viewport()->grab().toImage(), cell, Qt::blue));
        QVERIFY(!HoldsColour(grid->viewport()->grab().toImage(), cell, Qt::red));
    }

    void closingWithoutAPortAsksNothing()
    {
        TBoxAnswerer answerer;
        // The record switch is toggled first, and both switches are read as they stand just before
        // closing, to compare with what closing saves.
        Form->RecordOnAction->trigger();
        const bool recordOn = Form->SquelchRecordOn();
        const bool audioOn = Form->OutputAudioOn();
        Form->close();
        // Without a port no box is raised on closing; the driver is released and the form's width
        // is saved as an option.
        QCOMPARE(answerer.Answered, 0);
        QVERIFY(Form->ClosingStarted);
        QVERIFY(!Form->Driver);
        QCOMPARE(Module->GetOptionInteger("AnnouncementInterval"), 23);
        // Both switches were written as they stood (the options table started empty).
        QVERIFY(!Module->GetOptionString("SquelchRecordOn").isEmpty());
        QVERIFY(!Module->GetOptionString("OutputAudioOn").isEmpty());
        QCOMPARE(Module->GetOptionBoolean("SquelchRecordOn"), recordOn);
        QCOMPARE(Module->GetOptionBoolean("OutputAudioOn"), audioOn);
        QCOMPARE(Module->GetOptionInteger("VarnockMainForm_Width"), Form->width());
    }

    void statusBarShowsTextFromAWorkerThread()
    {
        // The serial echoes are called from a thread that is not the GUI thread. The panels change
        // only through calls posted to the GUI thread, hence the waiting checks after the join.
        std::thread worker([this] {
            QString written = "RX\r\n";
            QString read = "RX145.5000\r\n";
            Form->ShowSerialWrite(Form->Driver.get(), written);
            Form->ShowSerialRead(Form->Driver.get(), read);
        });
        worker.join();
        // The panel text is the time, two blanks, the text without its line ending, and two
        // blanks.
        QTRY_VERIFY(Form->TxPanel->text().endsWith("  RX  "));
        QTRY_VERIFY(Form->RxPanel->text().endsWith("  RX145.5000  ")); // a separate posted call
        // The first double blank comes right after the eight characters of hh:mm:ss.
        QCOMPARE(Form->TxPanel->text().indexOf("  "), 8); // hh:mm:ss
    }

    void clockShowsTheTimeAndHalfOfDay()
    {
        // Waits longer than two ticks of the 200 ms timer; the displayed time must then be within
        // 2 s (2/86400 days) of Now.
        QTest::qWait(450);
        QVERIFY(std::abs(Form->QuonAnalogueClock1->TimeBeingDisplayed() - Now()) < 2.0 / 86400);
        // AM and PM: the same clock drawn before and after noon differs only in that text.
        Form->ClockTimer->stop();
        Form->QuonAnalogueClock1->SetTimeBeingDisplayed(45321.0 + 3.0 / 24);
        const QImage morning = Form->QuonAnalogueClock1->grab().toImage();
        Form->QuonAnalogueClock1->SetTimeBeingDisplayed(45321.0 + 15.0 / 24);
        const QImage afternoon = Form->QuonAnalogueClock1->grab().toImage();
        QVERIFY(morning != afternoon);
    }

    void aboutTextWithoutAPort()
    {
        // Lines are separated by a carriage return (character 13); without a port there are
        // exactly two.
        const QStringList lines = Form->AboutText().split(QChar(13));
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith("Version "));
        QVERIFY(lines[1].startsWith("Database Version SQLite 3."));
    }

    void helpOpensAtItsContents()
    {
        Form->ShowHelpAction->trigger();
        auto* help = Form->findChild<THelpForm*>();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        const QString page = help->Browser()->toHtml();
        QVERIFY(page.contains("FrequencyLogDBGrid"));
        // The contents page must name the grid's anchor and reach the 10049 context, either as an
        // anchor in the HTML or in the plain text.
        QVERIFY(
            page.contains("context10049") || help->Browser()->document()->toPlainText().contains("10049"));
    }
};

int main(int argc, char** argv)
{
    // Set before the application object is created so that it takes effect, which lets windows be
    // shown and grabbed without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TVarnockApplication application(argc, argv);
    MainFormTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "MainFormTest.moc"
