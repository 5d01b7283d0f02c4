// The network control server in the main window: the Radio menu command that switches it, the status bar
// panel with its clients, its two options, and the squelch reports (with the mode of their channel from the
// memory copy) that its answers are made of.

#include "data/DataModuleUnit.h"
#include "monitor/MainFormUnit.h"
#include "receiver/DBAOR8200Unit.h"
#include "rigctl/RigctlServerUnit.h"
#include "support/EventLogUnit.h"

#include <QAction>
#include <QLabel>

namespace {
// The port a rigctl client would expect by default; the server itself opens on whatever
// RigctldPort holds.
constexpr int UsualPort = 4532;
// This option is both the port number and the on/off memory: switching off writes 0, and a
// successful start writes the port, so the next start-up reopens the server only if it was
// listening at closing time.
const QString PortOption = QStringLiteral("RigctldPort");
const QString AddressOption = QStringLiteral("RigctldAddress");
const QString DefaultAddress = QStringLiteral("127.0.0.1");
} // namespace

// The server is built on the driver, so CreateDriver must have made Driver first. If the port
// option cannot be read, the error is logged and the port stays 0, which leaves the server off.
void TVarnockMainForm::CreateRigctlServer()
{
    RigctlServer = std::make_unique<TRigctlServer>(Driver.get());
    connect(RigctlServer.get(), &TRigctlServer::ClientCountChanged, this, &TVarnockMainForm::ShowRigctlPanel);
    int port = 0;
    try {
        port = FDataModule.GetOptionInteger(PortOption);
    } catch (const std::exception& error) {
        AddToEventLog(PortOption + QLatin1Char(' ') + QString::fromUtf8(error.what()), clRed, false);
    }
    // For example, a stored 4532 starts the server on 4532, while 0, a negative value or 70000
    // leaves it off with only the panel shown.
    if (port > 0 && port <= 65535) {
        RigctlPort = port;
        SetRigctlServerOn(true);
    }
    ShowRigctlPanel();
}

void TVarnockMainForm::SetRigctlServerOn(bool on)
{
    if (!RigctlServer)
        return;
    if (!on) {
        RigctlServer->Stop();
        FDataModule.SetOptionInteger(PortOption, 0);
    } else {
        const QString text = FDataModule.GetOptionString(AddressOption).trimmed();
        const QHostAddress address(text.isEmpty() ? DefaultAddress : text);
        QString error;
        // A text that does not parse as a numeric address, such as a host name, gives a null
        // QHostAddress. It is logged, and the stored port is left as it was.
        if (address.isNull()) {
            AddToEventLog(QStringLiteral("rigctl server: %1 \"%2\" is no address").arg(AddressOption, text),
                clRed, false);
        } else if (!RigctlServer->Start(address, quint16(RigctlPort), &error)) {
            AddToEventLog(QStringLiteral("rigctl server cannot listen on %1:%2: %3")
                              .arg(address.toString())
                              .arg(RigctlPort)
                              .arg(error),
                clRed, false);
        } else {
            FDataModule.SetOptionInteger(PortOption, RigctlPort);
        }
    }
    // The panel is refreshed on every branch, so a failed start puts the menu check mark back to
    // off.
    ShowRigctlPanel();
}

void TVarnockMainForm::RigctlServerActionExecute()
{
    // The action has already flipped its check mark when triggered, so the mark is the state the
    // user asked for.
    SetRigctlServerOn(RigctlServerAction->isChecked());
}

void TVarnockMainForm::ShowRigctlPanel()
{
    // The check mark follows whether the server is actually listening, not the click that led
    // here.
    const bool on = RigctlServer && RigctlServer->IsListening();
    RigctlServerAction->setChecked(on);
    if (!on) {
        RigctlPanel->setText(QStringLiteral("rigctl off"));
        RigctlPanel->setToolTip(QString());
        return;
    }
    const int clients = RigctlServer->ClientCount();
    RigctlPanel->setText(
        QStringLiteral("rigctl %1 %2").arg(clients).arg(clients == 1 ? "client" : "clients"));
    RigctlPanel->setToolTip(QStringLiteral("Network control (Hamlib rigctld protocol) on %1:%2")
                                .arg(RigctlServer->Address().toString())
                                .arg(RigctlServer->Port()));
}

void TVarnockMainForm::FeedRigctlServer(const TSquelchReport& report)
{
    if (!RigctlServer || !RigctlServer->IsListening())
        return;
    RigctlServer->NoteSquelchReport(report);
    const bool isSearch = report.IsSearch;
    const char bank = report.Bank;
    const std::int32_t channel = report.Channel;
    // The mode is looked up once per channel or search bank, at its opening.
    const QString source
        = isSearch ? QStringLiteral("search ") + QLatin1Char(bank) : MemoryName(bank, channel);
    // Closing reports, and further openings on the source already looked up, skip the database.
    // For example, two openings on the same memory channel read the copy once, and an opening on
    // another channel or search bank reads it again.
    if (!report.SquelchOpen || source == RigctlModeSource)
        return;
    RigctlModeSource = source;
    // -1 is passed when the mode is not known: there is no entry in the copy, the entry is empty,
    // or the read throws.
    int mode = -1;
    try {
        bool isEmpty = false;
        std::int32_t lower = 0, upper = 0, step = 0;
        bool autoMode = false;
        AOR8200RxModeType receiveMode = AOR8200RxModeWFM;
        QString text;
        bool found = false;
        if (isSearch) {
            std::uint8_t attenuator = 0;
            found = FDataModule.GetSearchData(
                bank, lower, upper, step, autoMode, receiveMode, attenuator, text, isEmpty);
        } else {
            bool passFlag = false;
            bool attenuator = false;
            found = FDataModule.ReadAOR8200MemoriesTable_(
                bank, channel, isEmpty, passFlag, lower, step, autoMode, receiveMode, attenuator, text);
        }
        if (found && !isEmpty)
            mode = receiveMode;
    } catch (const std::exception&) {
        // Without the copy the mode is simply not known.
    }
    RigctlServer->NoteReceiveMode(mode);
}
