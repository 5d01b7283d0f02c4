#include "app/VarnockApplicationUnit.h"

#include "app/EventLogFormUnit.h"
#include "app/PlainWordsUnit.h"
#include "app/SplashFormUnit.h"
#include "data/DataModuleUnit.h"
#include "monitor/MainFormUnit.h"
#include "receiver/DBAOR8200Unit.h"
#include "receiver/ReportedActivityUnit.h"
#include "receiver/SerialCommUnit.h"
#include "support/EventLogUnit.h"
#include "support/FailureStatusUnit.h"
#include "support/QuonMessageDlgUnit.h"
#include "tables/FrequencyLookupFormUnit.h"
#include "tables/ScanBankMemoriesFormUnit.h"
#include "tables/SearchBankMemoriesFormUnit.h"
#include "tables/SpecialFrequenciesAttributesFormUnit.h"
#include "tables/SpecialFrequenciesFormUnit.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int SignalPipe[2] = {-1, -1};

void WriteSignalByte(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(SignalPipe[1], &byte, 1);
}
} // namespace

TVarnockApplication::TVarnockApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setQuitOnLastWindowClosed(false);
    SetEventLogBeeper([] { QApplication::beep(); });
}

TVarnockApplication::~TVarnockApplication()
{
    DestroyForms();
}

void TVarnockApplication::DestroyForms()
{
    while (!Owned.empty()) {
        const std::function<void()> destroy = std::move(Owned.back());
        Owned.pop_back();
        destroy();
    }
}

void TVarnockApplication::SetMainForm(QWidget* form)
{
    MainFormWindow = form;
}

namespace {
// A window created hidden, brought up by a command.
void ShowWindow(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}
} // namespace

// The creation order of the program; the data module outlives every window because it is destroyed after
// them. This is the one place that knows every window: each is given what it works on (the data module, the
// driver the main window owns) and the windows it reaches are wired here, with connect.
void TVarnockApplication::CreateForms()
{
    CreateForm(SplashForm);
    SplashForm->show();
    SplashForm->repaint();

    TDataModuleReporter reporter;
    reporter.Status = [](const QString& text) { ShowSplashStatus(text, 2, 20); };
    reporter.Progress
        = [](int minimum, int maximum, int position) { ShowSplashProgress(minimum, maximum, position); };
    reporter.Error = [](const QString& message) {
        ShowMessageAtControl(message, TMsgDlgType::mtError, MsgDlgBtn::mbOK, nullptr, 0);
    };
    TDataModule1& data = *CreateForm(DataModule1, std::move(reporter));
    // Port numbers name the devices of this option when it is set (a simulator, an unusual adapter).
    SetSerialPortTable(
        data.GetOptionString(QStringLiteral("SerialPortDevices")).split(u';', Qt::SkipEmptyParts));

    TVarnockMainForm& main = *CreateForm(VarnockMainForm, data);
    SetMainForm(&main);
    connect(&main, &TVarnockMainForm::FormClosed, this, &QCoreApplication::quit, Qt::QueuedConnection);
    connect(
        this, &TVarnockApplication::ExceptionRaised, &main, &TVarnockMainForm::ApplicationEvents1Exception);
    // The start-up window, as the progress window of long transfers, has the main window repainted.
    SplashForm->OnRefresh = [window = QPointer<TVarnockMainForm>(&main)] {
        if (window)
            window->repaint();
    };
    // The main window creates and owns the driver; the other windows are given it. It is there until the main
    // window closes, which ends the program.
    TDBAOR8200& driver = *main.Driver;

    // Then, hidden: the scan bank editor, the search bank editor, the lookup window, the special frequencies
    // window and the attributes dialog (in this order, as they come), and last the event log window.
    TScanBankMemoriesForm& scan = *CreateForm(ScanBankMemoriesForm, driver, data);
    scan.ProgressOwner = &main;
    // The scan editor's recall notice offers again what the main window's squelch reports showed.
    const QPointer<TVarnockMainForm> mainWindow = &main;
    scan.SetActivityLink({
        [mainWindow] { return mainWindow ? mainWindow->LastReportedActivity() : TReportedActivity {}; },
        [mainWindow](const TReportedActivity& activity) {
            if (mainWindow)
                mainWindow->ResumeReportedActivity(activity);
        },
    });
    TSearchBankMemoriesForm& search = *CreateForm(SearchBankMemoriesForm, driver, data);
    search.ProgressOwner = &main;
    search.StopRecording = [mainWindow] {
        if (mainWindow)
            mainWindow->StopRecording();
    };
    TFrequencyLookupForm& lookup = *CreateForm(FrequencyLookupForm, driver, data);
    TSpecialFrequenciesForm& special = *CreateForm(SpecialFrequenciesForm, data);
    TSpecialFrequencyAttributesForm& attributes = *CreateForm(SpecialFrequencyAttributesForm, &lookup);
    InstallCsvFileMenu(main.FileMenu, &main, data, lookup, special);
    TEventLogForm& eventLog
        = *CreateForm(EventLogForm, &data, main.EventLogClearAction, main.EventLogSaveAction);

    // The main window's commands on the other windows.
    connect(&main, &TVarnockMainForm::ScanStartRequested, &scan, &TScanBankMemoriesForm::StartScan);
    connect(&main, &TVarnockMainForm::ScanRetrievalRequested, &scan,
        &TScanBankMemoriesForm::RetrieveScanBanksFromRadio);
    connect(&main, &TVarnockMainForm::SearchRetrievalRequested, &search,
        &TSearchBankMemoriesForm::RetrieveSearchBanksFromRadio);
    connect(&main, &TVarnockMainForm::DuplicateCheckRequested, &scan,
        &TScanBankMemoriesForm::CheckForDuplicateScanMemories);
    connect(&main, &TVarnockMainForm::SearchStartRequested, &search, &TSearchBankMemoriesForm::StartSearch);
    const auto shows = [this](QAction* action, QWidget* window) {
        connect(action, &QAction::triggered, window, [window] { ShowWindow(window); });
    };
    shows(main.Radio_ScanBanks_Action, &scan);
    shows(main.Radio_SearchBanks_Action, &search);
    shows(main.FrequencyLookupAction, &lookup);
    shows(main.SpecialFrequenciesAction, &special);
    shows(main.EventLogShowAction, &eventLog);
    connect(main.EventLogClearAction, &QAction::triggered, &eventLog, &TEventLogForm::ClearLog);
    connect(main.EventLogSaveAction, &QAction::triggered, &eventLog, &TEventLogForm::SaveLogAs);
    // The lookup window's commands on the others.
    lookup.ShowScanBank = [window = QPointer<TScanBankMemoriesForm>(&scan)](char bank) {
        if (window)
            window->ShowBank(bank);
    };
    lookup.SetAttributesForm(&attributes);
    connect(&lookup, &TFrequencyLookupForm::SpecialFrequenciesWritten, &special,
        &TSpecialFrequenciesForm::Refresh);

    SplashForm->hide();
    main.show();
}

namespace {
// Events by which a user asks for something: a failure there is told to the user, not only logged.
bool IsUserCommand(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
        return true;
    default:
        return false;
    }
}

// A window with a status line of its own shows the failure there too, where the user is looking.
void ShowFailureInStatusLine(QObject* receiver, const QString& text)
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (auto* status = widget ? dynamic_cast<IFailureStatus*>(widget->window()) : nullptr)
        status->ShowFailureStatus(text);
}

// The box opens once the failed handler has returned, over the window it came from; while one is open,
// further failures go to the event log only.
void ShowPlainWordsLater(QObject* receiver, const QString& text)
{
    static bool showing = false;
    if (showing)
        return;
    auto* widget = qobject_cast<QWidget*>(receiver);
    QPointer<QWidget> window = widget ? widget->window() : QApplication::activeWindow();
    QTimer::singleShot(0, qApp, [window, text] {
        if (showing)
            return;
        showing = true;
        ShowMessageAtControl(text, TMsgDlgType::mtError, MsgDlgBtn::mbOK, window.data(), 0);
        showing = false;
    });
}
} // namespace

bool TVarnockApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        HandleException(QString::fromUtf8(error.what()));
        if (IsUserCommand(event)) {
            const QString words = PlainWords(error, ReceiverDevice());
            ShowFailureInStatusLine(receiver, words);
            ShowPlainWordsLater(receiver, words);
        }
    } catch (...) {
        HandleException(QStringLiteral("unknown exception"));
    }
    return false;
}

void TVarnockApplication::HandleException(const QString& message)
{
    if (isSignalConnected(QMetaMethod::fromSignal(&TVarnockApplication::ExceptionRaised)))
        Q_EMIT ExceptionRaised(message);
    else
        AddToEventLog(QStringLiteral("--->") + message, clRed, true);
}

void TVarnockApplication::InstallCloseSignals()
{
    if (SignalNotifier)
        return;
    if (::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    SignalNotifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, this);
    connect(SignalNotifier, &QSocketNotifier::activated, this, &TVarnockApplication::SignalArrived);
    struct sigaction action { };
    action.sa_handler = WriteSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // The terminal closed or the session ended: close as a user would rather than die on the spot.
    sigaction(SIGHUP, &action, nullptr);
}

void TVarnockApplication::SignalArrived()
{
    char bytes[16];
    while (::read(SignalPipe[0], bytes, sizeof bytes) > 0) { }
    SignalClose = true;
    if (!CloseTimer) {
        CloseTimer = new QTimer(this);
        CloseTimer->setInterval(50);
        connect(CloseTimer, &QTimer::timeout, this, &TVarnockApplication::CloseStep);
        CloseTimer->start();
    }
    CloseStep();
}

// Runs until the program has ended: every question that comes up on the way is answered No or Cancel, then
// the main window is closed as the user would close it.
void TVarnockApplication::CloseStep()
{
    if (QWidget* popup = activePopupWidget()) {
        popup->close();
        return;
    }
    if (QWidget* modal = activeModalWidget()) {
        AnswerNegatively(modal);
        return;
    }
    if (MainFormWindow && MainFormWindow->isVisible())
        MainFormWindow->close();
}

void AnswerNegatively(QWidget* modal)
{
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        for (const auto standard :
            {QMessageBox::No, QMessageBox::Cancel, QMessageBox::NoToAll, QMessageBox::Abort}) {
            if (QAbstractButton* button = box->button(standard)) {
                button->click();
                return;
            }
        }
        if (QAbstractButton* escape = box->escapeButton()) {
            escape->click();
            return;
        }
        if (!box->buttons().isEmpty()) {
            box->buttons().constLast()->click();
            return;
        }
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
        return;
    }
    modal->close();
}
