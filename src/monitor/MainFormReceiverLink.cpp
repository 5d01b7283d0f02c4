// A receiver that goes away (its adapter unplugged, the line dead) is noticed and found again. The dead
// device is closed, an open squelch period ends at that moment, one red line and the status bar say so, and
// a quiet search runs every few seconds until the receiver answers; then monitoring goes on as after a search
// by hand (squelch reports switched on), with one gray line.

#include "monitor/MainFormUnit.h"
#include "receiver/DBAOR8200Unit.h"
#include "receiver/FindAOR8200Unit.h"
#include "support/EventLogUnit.h"

#include <QLabel>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>

namespace {

constexpr int LostReceiverSearchMs = 3000;

QString FirstLine(const QString& text)
{
    return text.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0);
}

} // namespace

void TVarnockMainForm::WatchReceiverLink()
{
    // Queued: the failure is seen on the driver's worker threads.
    connect(
        Driver.get(), &TAOR8200::PortFailed, this, [this](const QString& reason) { ReceiverLost(reason); },
        Qt::QueuedConnection);
    ReceiverSearchTimer = new QTimer(this);
    ReceiverSearchTimer->setObjectName(QStringLiteral("ReceiverSearchTimer"));
    ReceiverSearchTimer->setInterval(LostReceiverSearchMs);
    connect(ReceiverSearchTimer, &QTimer::timeout, this, &TVarnockMainForm::LookForLostReceiver);
}

void TVarnockMainForm::ReceiverLost(const QString& reason)
{
    // Late notices of a port that has been replaced since, or a loss already being handled, change nothing.
    if (ReceiverMissing || !Driver || !Driver->PortHasFailed())
        return;
    ReceiverMissing = true;
    const QString device = SerialPortDevice(Driver->GetCommPortNumber());
    try {
        Driver->SetCommPortNumber(0);
    } catch (const std::exception&) {
        // Closing a vanished device may fail; it is let go all the same.
    }
    EndOpenSquelchPeriod();
    AddToEventLog(QStringLiteral("Receiver lost on %1 (%2); looking for it every %3 seconds")
                      .arg(device, FirstLine(reason))
                      .arg(LostReceiverSearchMs / 1000),
        clRed, false);
    ShowReceiverLinkStatus(QStringLiteral("Receiver lost: looking for it"), true);
    ReceiverSearchTimer->start();
}

void TVarnockMainForm::LookForLostReceiver()
{
    if (!ReceiverMissing) {
        ReceiverSearchTimer->stop();
        return;
    }
    // The search's pauses run queued work, this timer included.
    if (LookingForReceiver)
        return;
    LookingForReceiver = true;
    TFindAOR8200Hooks quiet;
    quiet.ReportPermissionDenied = false;
    const bool found = SearchForAOR8200(*Driver, quiet);
    LookingForReceiver = false;
    if (found)
        ReceiverFound();
}

void TVarnockMainForm::ReceiverFound()
{
    ReceiverMissing = false;
    ReceiverSearchTimer->stop();
    const QString device = SerialPortDevice(Driver->GetCommPortNumber());
    AddToEventLog(QStringLiteral("Receiver back on %1").arg(device), clGray, false);
    ShowReceiverLinkStatus(QStringLiteral("Receiver back on %1").arg(device), false);
}

void TVarnockMainForm::ShowReceiverLinkStatus(const QString& text, bool lost)
{
    if (ReceiverLinkPanel == nullptr) {
        ReceiverLinkPanel = new QLabel;
        ReceiverLinkPanel->setObjectName(QStringLiteral("ReceiverLinkPanel"));
        TxRxStatusBar->addPermanentWidget(ReceiverLinkPanel);
    }
    ReceiverLinkPanel->setText(text);
    ReceiverLinkPanel->setStyleSheet(lost ? QStringLiteral("color: red") : QString());
}
