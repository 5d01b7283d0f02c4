// What a person notices in the first hour: the progress window seen and painted during a sort while the
// clock's timers wait, failures told in plain words, questions that default to Cancel, windows that fit a
// laptop screen, and the Settings dialog.

#include "EditorRig.h"
#include "app/EventLogFormUnit.h"
#include "app/PlainWordsUnit.h"
#include "app/SplashFormUnit.h"
#include "app/VarnockApplicationUnit.h"
#include "monitor/HelpFormUnit.h"
#include "monitor/MainFormUnit.h"
#include "monitor/SettingsFormUnit.h"
#include "receiver/FindAOR8200UiUnit.h"
#include "receiver/SerialCommUnit.h"
#include "support/QuonMessageDlgUnit.h"
#include "support/RadioGroupUnit.h"
#include "tables/FrequencyLookupFormUnit.h"
#include "tables/ScanBankMemoriesFormUnit.h"
#include "tables/SearchBankMemoriesFormUnit.h"
#include "tables/SpecialFrequenciesAttributesFormUnit.h"
#include "tables/SpecialFrequenciesFormUnit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Counts the paint events a widget receives.
class TPaintCounter : public QObject {
public:
    explicit TPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Count;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class WindowUsabilityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The progress window appears over the editor and repaints, another window repaints what changes in it,
    // and a timer (the clock) does not run nested inside the receiver commands.
    void progressWindowIsSeenAndRepaintedDuringASort()
    {
        ReceiverState state = ReceiverState::Empty();
        state.SetBankSize('A', 10);
        *state.Memory('A', 7) = HeldMemory(146000000, "M3");
        *state.Memory('A', 2) = HeldMemory(145000000, "M2");
        *state.Memory('A', 5) = HeldMemory(144000000, "M1");
        SimulatorOptions options;
        options.pace = true; // the receiver's own pace: the sort takes seconds, as it does for a user
        EditorRig rig(state, options);
        TSplashForm splash;
        SplashForm = &splash;
        TScanBankMemoriesForm form(rig.driver(), *rig.tables);
        form.show();
        QLabel other(QStringLiteral("status"));
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(QTest::qWaitForWindowExposed(&other));

        const TPaintCounter splashPaints(&splash);
        const TPaintCounter otherPaints(&other);
        int refreshes = 0;
        int seen = 0;
        splash.OnRefresh = [&] {
            ++refreshes;
            seen += splash.isVisible() ? 1 : 0;
            other.setText(QString::number(refreshes)); // repainted only if the wait lets it
        };
        int clockTicks = 0;
        QTimer clock;
        // Ticks once the operation reports progress, that is between its receiver commands.
        connect(&clock, &QTimer::timeout, [&] { clockTicks += refreshes > 0 ? 1 : 0; });
        clock.start(10);

        form.SortMemoryBank('A');
        const int ticksDuringSort = clockTicks;
        clock.stop();
        SplashForm = nullptr;

        QVERIFY(refreshes > 10);
        QCOMPARE(seen, refreshes);
        QVERIFY2(splashPaints.Count > 10, qPrintable(QString::number(splashPaints.Count)));
        QVERIFY2(otherPaints.Count > 5, qPrintable(QString::number(otherPaints.Count)));
        QCOMPARE(ticksDuringSort, 0);
        QVERIFY(!splash.isVisible());
        QCOMPARE(rig.rx.simulator.State().Memory('A', 0)->frequency, 144000000);
    }

    // Enter (and Esc) in a question that offers Cancel never does the dangerous thing.
    void enterInAQuestionChoosesCancel()
    {
        QString defaultButton;
        QTimer hand;
        connect(&hand, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            QTest::keyClick(box, Qt::Key_Return);
        });
        hand.start(5);
        QWidget owner;
        QCOMPARE(ShowMessageAtControl(QStringLiteral("Are You sure?"), TMsgDlgType::mtConfirmation,
                     MsgDlgBtn::mbOK | MsgDlgBtn::mbCancel, &owner, 0),
            mrCancel);
        QCOMPARE(defaultButton, QStringLiteral("Cancel"));
        // An information box keeps OK as its default.
        QCOMPARE(ShowMessageAtControl(
                     QStringLiteral("Done"), TMsgDlgType::mtInformation, MsgDlgBtn::mbOK, &owner, 0),
            mrOk);
    }

    // A failed Update tells the user what is wrong and what to do, over the editor.
    void failedUpdateShowsPlainWords_data()
    {
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("not a number") << "abc" << false << "'abc' is not a number.";
        QTest::newRow("receiver silent")
            << "145.5 MHz" << true
            << "The receiver did not answer. Check that it is switched on and connected to /dev/ttyUSB7";
    }
    void failedUpdateShowsPlainWords()
    {
        QFETCH(QString, frequency);
        QFETCH(bool, silent);
        QFETCH(QString, shown);
        EditorRig rig;
        SetReceiverDeviceSource([] { return QStringLiteral("/dev/ttyUSB7"); });
        TScanBankMemoriesForm form(rig.driver(), *rig.tables);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        MemoryChannelRecord empty;
        empty.Bank = 'C';
        empty.Channel = 4;
        empty.IsEmpty = true;
        form.ShowMemoryData('C', 4, empty);
        form.ScanFrequencyLabeledEdit->setText(frequency);
        form.ScanStepSizeLabeledEdit->setText(QStringLiteral("12.5 kHz"));
        rig.rx.simulator.SetSilent(silent);
        TEventLogCapture log;
        TDialogAnswerer answers;

        QTest::mouseClick(form.SaveMemoryBitBtn, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(answers.Texts.size(), 1, 20000);
        SetReceiverDeviceSource(nullptr);
        QVERIFY2(answers.Texts[0].startsWith(shown), qPrintable(answers.Texts[0]));
        // The exact message stays in the event log.
        QVERIFY(!log.Messages().isEmpty());
        QVERIFY(log.Messages().join('\n').contains("--->"));
    }

    // A failed operation of an editor is told in its own status line too, in the words of the message box;
    // in the scan editor a pending recall notice stays below them.
    void failedEditorOperationShowsInItsStatusLine()
    {
        ReceiverState state = ReceiverState::Empty();
        *state.Memory('A', 4) = HeldMemory(145500000, "Tower");
        EditorRig rig(state);
        SetReceiverDeviceSource([] { return QStringLiteral("/dev/ttyUSB7"); });
        TSearchBankMemoriesForm search(rig.driver(), *rig.tables);
        TScanBankMemoriesForm scan(rig.driver(), *rig.tables);
        scan.LoadScanBanks(true, &scan);
        for (QWidget* form : {static_cast<QWidget*>(&search), static_cast<QWidget*>(&scan)}) {
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form));
        }
        // Chosen once the editor is shown: showing it makes its lists again, which clears the Memory Data
        // box.
        scan.ScanMemoriesRadioGroup->setItemIndex(-1);
        scan.ScanMemoriesRadioGroup->setItemIndex(4);
        QCOMPARE(scan.ScanChannelLabel->text(), QStringLiteral("04"));
        rig.rx.simulator.SetSilent(true);
        TEventLogCapture log;
        TDialogAnswerer answers;

        QTest::mouseClick(search.SearchWritePassBitBtn, Qt::LeftButton); // Add Pass
        QTRY_COMPARE_WITH_TIMEOUT(answers.Texts.size(), 1, 20000);
        scan.ScanFrequencyLabeledEdit->setText(QStringLiteral("abc"));
        QTest::mouseClick(scan.SaveMemoryBitBtn, Qt::LeftButton); // Update
        QTRY_COMPARE_WITH_TIMEOUT(answers.Texts.size(), 2, 20000);
        SetReceiverDeviceSource(nullptr);

        QVERIFY(!search.StatusLabel->isHidden());
        QCOMPARE(search.StatusLabel->text(), answers.Texts[0]);
        QVERIFY2(answers.Texts[0].startsWith("The receiver did not answer"), qPrintable(answers.Texts[0]));
        const QStringList scanLines = scan.RecallNoticeLabel->text().split(u'\n');
        QCOMPARE(scanLines.size(), 2);
        QCOMPARE(scanLines[0], answers.Texts[1]);
        QVERIFY2(scanLines[1].startsWith("The receiver is now on A04"), qPrintable(scanLines[1]));
        QVERIFY(log.Messages().join('\n').contains("--->"));
    }

    // Looking at a memory recalls it: the editor says where the receiver now is (what it offers again is
    // the scan bank editor test's).
    void recallingAMemoryTellsWhereTheReceiverIs()
    {
        ReceiverState state = ReceiverState::Empty();
        *state.Memory('A', 4) = HeldMemory(145500000, "Tower");
        EditorRig rig(state);
        TScanBankMemoriesForm form(rig.driver(), *rig.tables);
        form.LoadScanBanks(true, &form);
        QVERIFY(form.RecallNoticeLabel->isHidden());
        form.ScanMemoriesRadioGroup->setItemIndex(4);
        QVERIFY(!form.RecallNoticeLabel->isHidden());
        QVERIFY2(form.RecallNoticeLabel->text().startsWith("The receiver is now on A04"),
            qPrintable(form.RecallNoticeLabel->text()));
        form.StartScan(); // Scan in the main window
        QVERIFY(form.RecallNoticeLabel->isHidden());
    }

    // Every window opens inside a 1366 x 768 screen and can be made smaller than its default size.
    void everyWindowFitsALaptopScreen()
    {
        QTemporaryDir folder;
        const std::unique_ptr<TDataModule1> tables = OpenEditorTables(folder);
        tables->SetOptionString("SerialPortDevices", folder.filePath("no-receiver"));
        SetSerialPortTable({folder.filePath("no-receiver")});
        TDialogAnswerer answers; // "AOR8200 not found" at the main window's start
        TVarnockMainForm main(*tables);
        TScanBankMemoriesForm scan(*main.Driver, *tables);
        TSearchBankMemoriesForm search(*main.Driver, *tables);
        TFrequencyLookupForm lookup(*main.Driver, *tables);
        TSpecialFrequenciesForm special(*tables);
        TSpecialFrequencyAttributesForm attributes;
        TEventLogForm eventLog;
        TSettingsForm settings(*tables, {"/dev/ttyUSB0"}, {"English"});
        THelpForm help;
        SetSerialPortTable({});
        const QSize laptop(1366, 768 - 60); // less a panel and the title bar
        for (QWidget* window : std::initializer_list<QWidget*> {
                 &main, &scan, &search, &lookup, &special, &attributes, &eventLog, &settings, &help}) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            const QSize size = window->size();
            const QSize smallest = window->minimumSizeHint().expandedTo(window->minimumSize());
            const QString name = window->objectName();
            QVERIFY2(size.width() <= laptop.width() && size.height() <= laptop.height(),
                qPrintable(
                    QStringLiteral("%1 opens at %2x%3").arg(name).arg(size.width()).arg(size.height())));
            QVERIFY2(smallest.width() <= 640 && smallest.height() <= 480,
                qPrintable(QStringLiteral("%1 cannot be smaller than %2x%3")
                               .arg(name)
                               .arg(smallest.width())
                               .arg(smallest.height())));
            window->hide();
        }
    }

    // The dialog shows the defaults for absent rows and writes every field as a row of the options table.
    void settingsDialogWritesItsOptions()
    {
        QTemporaryDir folder;
        const std::unique_ptr<TDataModule1> tables = OpenEditorTables(folder);
        for (const QString& key : {SettingsOption::PreRollMs, SettingsOption::PostRollMs,
                 SettingsOption::RigctldPort, SettingsOption::RigctldAddress, SettingsOption::SpeechVoice}) {
            QSqlQuery query(tables->Database());
            QVERIFY(query.exec(QStringLiteral("DELETE FROM OptionsTable_ WHERE OptionName = '%1'").arg(key)));
        }
        TSettingsForm settings(*tables, {"/dev/ttyS0", "/dev/ttyUSB0"}, {"English", "German"});
        QCOMPARE(settings.PreRollSpinBox->value(), 250);
        QCOMPARE(settings.PostRollSpinBox->value(), 250);
        QCOMPARE(settings.PreRollSpinBox->maximum(), 2000);
        QCOMPARE(settings.RigctldPortSpinBox->value(), 0);
        QCOMPARE(settings.RigctldAddressEdit->text(), QStringLiteral("127.0.0.1"));

        settings.SerialDeviceComboBox->setCurrentText("/dev/ttyUSB0");
        settings.RecordingFolderEdit->setText(folder.filePath("recordings"));
        settings.PreRollSpinBox->setValue(0);
        settings.PostRollSpinBox->setValue(1500);
        settings.RigctldPortSpinBox->setValue(4532);
        settings.SpeechVoiceComboBox->setCurrentText("German");
        settings.accept();
        QCOMPARE(settings.result(), int(QDialog::Accepted));
        QCOMPARE(tables->GetOptionString("SerialPortDevices"), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(tables->GetOptionString("RecordedWaveFileDirectory"), folder.filePath("recordings"));
        QCOMPARE(tables->GetOptionInteger("RecordPreRollMs"), 0);
        QCOMPARE(tables->GetOptionInteger("RecordPostRollMs"), 1500);
        QCOMPARE(tables->GetOptionInteger("RigctldPort"), 4532);
        QCOMPARE(tables->GetOptionString("RigctldAddress"), QStringLiteral("127.0.0.1"));
        QCOMPARE(tables->GetOptionString("SpeechVoice"), QStringLiteral("German"));

        // A second dialog shows what was written; a bad address is refused and nothing changes.
        TSettingsForm again(*tables, {}, {});
        QCOMPARE(again.PostRollSpinBox->value(), 1500);
        QCOMPARE(again.SerialDeviceComboBox->currentText(), QStringLiteral("/dev/ttyUSB0"));
        again.RigctldAddressEdit->setText("not an address");
        again.PostRollSpinBox->setValue(10);
        TDialogAnswerer answers;
        QVERIFY(!again.WriteOptions());
        QCOMPARE(answers.Texts.size(), 1);
        QCOMPARE(tables->GetOptionInteger("RecordPostRollMs"), 1500);
    }

    // The "AOR8200 not found" box names the devices tried and the dialout group for a device that may not
    // be opened.
    void notFoundNamesDevicesAndDialout()
    {
        QCOMPARE(NotFoundText({}).contains("no serial device"), true);
        const QString text = NotFoundText({"/dev/ttyVARNOCK0", "/dev/ttyUSB9"});
        QVERIFY(text.contains("Devices tried: /dev/ttyVARNOCK0, /dev/ttyUSB9"));
        // Devices that do not exist (a real /dev/ttyS0 may be held by a test running beside this one).
        QVERIFY(!text.contains("dialout")); // a missing device is not a permission problem
        QVERIFY(!text.contains("held"));

        // A device another program has locked is named as held.
        ReceiverSimulator simulator(QuickOptions());
        const QByteArray device = QFile::encodeName(simulator.DevicePath());
        const int handle = ::open(device.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(handle >= 0);
        QCOMPARE(int(ProbeDevice(simulator.DevicePath())), int(TDeviceProbe::Free));
        QCOMPARE(::flock(handle, LOCK_EX | LOCK_NB), 0);
        QCOMPARE(int(ProbeDevice(simulator.DevicePath())), int(TDeviceProbe::Held));
        QVERIFY(NotFoundText({simulator.DevicePath()})
                    .contains(simulator.DevicePath() + " is held by another program"));
        QVERIFY(!NotFoundText({simulator.DevicePath()}, simulator.DevicePath()).contains("held"));
        ::close(handle);
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TVarnockApplication application(argc, argv);
    WindowUsabilityTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "WindowUsabilityTest.moc"
