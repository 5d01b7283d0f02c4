#include "tables/ReceiverBracketUnit.h"

#include "app/SplashFormUnit.h"
#include "data/DataModuleUnit.h"
#include "receiver/DBAOR8200Unit.h"
#include "support/QuonMessageDlgUnit.h"
#include "support/SynchronizeUnit.h"

#include <QApplication>

#include <exception>

namespace {

// Runs each restoring step; a failure while an earlier error is on its way is dropped, otherwise the first
// failure of a step goes on once every step has run.
class TRestorer {
public:
    explicit TRestorer(std::exception_ptr pending)
        : Pending(std::move(pending))
    {
    }
    void Run(const std::function<void()>& step)
    {
        try {
            step();
        } catch (...) {
            if (!Pending && !Own)
                Own = std::current_exception();
        }
    }
    void Finish() const
    {
        if (Pending)
            std::rethrow_exception(Pending);
        if (Own)
            std::rethrow_exception(Own);
    }

private:
    std::exception_ptr Pending;
    std::exception_ptr Own;
};

} // namespace

void RunThenAlways(const std::function<void()>& work, const std::function<void(bool failed)>& cleanup)
{
    std::exception_ptr failure;
    try {
        work();
    } catch (...) {
        failure = std::current_exception();
    }
    cleanup(bool(failure));
    if (failure)
        std::rethrow_exception(failure);
}

THourglass::THourglass()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

THourglass::~THourglass()
{
    QApplication::restoreOverrideCursor();
}

// Progress is told also by work that reads the database copy and never waits: the windows are kept painted
// from here too.
void ShowProgressStatus(const QString& text)
{
    if (SplashForm)
        SplashForm->SetStatus(text, false);
    RunMainThreadWaitPumpIfDue();
}

void ShowProgress(int minimum, int maximum, int position)
{
    if (SplashForm)
        SplashForm->SetProgress(minimum, maximum, position);
    RunMainThreadWaitPumpIfDue();
}

void HideProgressWindow()
{
    if (SplashForm)
        SplashForm->hide();
}

void PauseMs(int milliseconds)
{
    // A main-thread wait: the queue runs and, inside a bracket, the windows stay painted.
    WaitRunningMainThreadQueue([] { return false; }, milliseconds);
}

void KeepWindowsPainted()
{
    // Window-system and posted events only: repaints, exposures, the serial text display and the main-thread
    // queue. User input stays queued (the bracket blocks it), and timers and socket notifiers wait too: the
    // clock's announcements and playback would otherwise run nested inside a receiver command.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers
        | QEventLoop::X11ExcludeTimers);
}

TWindowsKeptPainted::TWindowsKeptPainted()
    : Previous(SetMainThreadWaitPump(KeepWindowsPainted))
{
}

TWindowsKeptPainted::~TWindowsKeptPainted()
{
    SetMainThreadWaitPump(std::move(Previous));
}

void RunInReceiverBracket(
    TDBAOR8200& driver, const TReceiverBracket& bracket, const std::function<void()>& body)
{
    std::optional<THourglass> hourglass;
    if (bracket.Hourglass)
        hourglass.emplace();
    const TWindowsKeptPainted painted;
    std::optional<int> reporting;
    const bool useDatabaseCopy = driver.UseDatabaseCopy;
    std::exception_ptr failure;
    try {
        if (bracket.ProgressOver && SplashForm) {
            // Shown before the first command: showing a splash window runs the event loop once, which must
            // not happen inside a receiver command.
            SplashForm->PlaceOver(bracket.ProgressOver, true);
            SplashForm->show();
            SplashForm->raise();
            if (!bracket.Status.isEmpty())
                ShowProgressStatus(bracket.Status);
            KeepWindowsPainted();
        }
        if (bracket.ReportsOff) {
            reporting = driver.GetSquelchReporting();
            driver.SetSquelchReporting(0);
        }
        if (bracket.UseDatabaseCopy)
            driver.UseDatabaseCopy = *bracket.UseDatabaseCopy;
        body();
    } catch (...) {
        failure = std::current_exception();
    }
    TRestorer restore(failure);
    restore.Run([&] { driver.UseDatabaseCopy = useDatabaseCopy; });
    restore.Run([&] {
        if (reporting)
            driver.SetSquelchReporting(std::uint8_t(*reporting));
    });
    restore.Run([&] {
        if (bracket.ProgressOver)
            HideProgressWindow();
    });
    restore.Finish();
}

void RunRetrieveFrame(
    TAOR8200* driver, QWidget* mainWindow, const TLiveAudio& audio, const std::function<void()>& work)
{
    if (!driver || driver->GetCommPortNumber() == 0) {
        ShowMessageAtControl(QStringLiteral("Please select a comm port"), TMsgDlgType::mtError,
            MsgDlgBtn::mbOK, mainWindow, 0);
        return;
    }
    THourglass hourglass;
    const TWindowsKeptPainted painted;
    const int reporting = driver->GetSquelchReporting();
    driver->SetSquelchReporting(0);
    std::exception_ptr failure;
    bool audioWasOn = false;
    try {
        audioWasOn = audio.IsOn && audio.IsOn();
        if (audioWasOn)
            audio.Toggle();
        work();
    } catch (...) {
        failure = std::current_exception();
    }
    TRestorer restore(failure);
    restore.Run([&] {
        if (audioWasOn)
            audio.Toggle();
    });
    restore.Run([&] { driver->SetSquelchReporting(std::uint8_t(reporting)); });
    restore.Finish();
}

void TProgressWindowReport::Status(const QString& text)
{
    ShowProgressStatus(text);
}

void TProgressWindowReport::Position(int minimum, int maximum, int position)
{
    ShowProgress(minimum, maximum, position);
}

void TProgressWindowReport::Refused()
{
    QApplication::beep();
}
