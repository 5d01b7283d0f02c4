// The network control server in the main window: its options, its Radio menu command, the status bar panel
// with the client count, and the squelch reports with the mode from the memory copy.

#include "../app/TestDatabase.h"
#include "../audio/EventLogCapture.h"
#include "app/VarnockApplicationUnit.h"
#include "data/DataModuleUnit.h"
#include "monitor/MainFormUnit.h"
#include "receiver/AOR8200Unit.h"
#include "rigctl/RigctlServerUnit.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {

// Listening on port 0 lets the system choose a free localhost port. The probe closes on return,
// leaving the port free for the server.
quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Each question uses a new connection. Reading stops at the wanted number of newlines or after 100
// waits of up to 50 ms, so about 5 s. A partial answer is returned as it stands.
QByteArray Ask(quint16 port, const QByteArray& line, int lines = 1)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(3000))
        return "not connected";
    socket.write(line);
    QByteArray answer;
    for (int i = 0; i < 100 && answer.count('\n') < lines; ++i) {
        socket.waitForReadyRead(50);
        answer += socket.readAll();
    }
    return answer;
}

} // namespace

class RigctlMainFormTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> Folder;
    std::unique_ptr<TDataModule1> Module;
    std::unique_ptr<TVarnockMainForm> Form;
    quint16 Port = 0;

    // The timer fires every 10 ms while the constructor runs the box's event loop, answering any
    // modal box negatively. It stops when this method returns.
    void CreateForm()
    {
        // The start-up search finds no receiver and says so in a box.
        QTimer answerer;
        QObject::connect(&answerer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                AnswerNegatively(modal);
        });
        answerer.start(10);
        Form = std::make_unique<TVarnockMainForm>(*Module);
    }

private Q_SLOTS:
    // Each test gets a fresh folder and an empty options table. The serial devices point at a file
    // that does not exist, and a new free port is chosen.
    void init()
    {
        Folder = std::make_unique<QTemporaryDir>();
        QVERIFY(!PrepareProgramFolder(*Folder).isEmpty());
        Module = std::make_unique<TDataModule1>();
        QSqlQuery(Module->Database()).exec("DELETE FROM OptionsTable_");
        Module->SetOptionString("SerialPortDevices", Folder->filePath("no-receiver"));
        Port = FreePort();
    }
    // The form goes first, then the module it was built on, then the folder holding the database.
    void cleanup()
    {
        Form.reset();
        Module.reset();
        Folder.reset();
    }

    void offUnlessThePortOptionIsSet()
    {
        CreateForm();
        QVERIFY(Form->RigctlServer);
        QVERIFY(!Form->RigctlServer->IsListening());
        QVERIFY(!Form->RigctlServerAction->isChecked());
        QCOMPARE(Form->RigctlPanel->text(), QStringLiteral("rigctl off"));
        // In the Radio menu, with an access key of its own.
        QVERIFY(Form->RadioMenu->actions().contains(Form->RigctlServerAction));
        QVERIFY(Form->RigctlServerAction->text().contains(QLatin1Char('&')));
    }

    // Triggering the command stops the server and stores port 0. Triggering it again listens on
    // the same port and stores that port. With one client, the panel uses the singular "client".
    void optionStartsItAndTheCommandSwitchesIt()
    {
        Module->SetOptionInteger("RigctldPort", Port);
        CreateForm();
        QVERIFY(Form->RigctlServer->IsListening());
        QCOMPARE(Form->RigctlServer->Port(), Port);
        QCOMPARE(Form->RigctlServer->Address(), QHostAddress(QHostAddress::LocalHost)); // the default address
        QVERIFY(Form->RigctlServerAction->isChecked());
        QCOMPARE(Form->RigctlPanel->text(), QStringLiteral("rigctl 0 clients"));

        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, Port);
        QVERIFY(client.waitForConnected(3000));
        QTRY_COMPARE(Form->RigctlPanel->text(), QStringLiteral("rigctl 1 client"));

        Form->RigctlServerAction->trigger();
        QVERIFY(!Form->RigctlServer->IsListening());
        QCOMPARE(Form->RigctlPanel->text(), QStringLiteral("rigctl off"));
        QCOMPARE(Module->GetOptionInteger("RigctldPort"), 0);

        Form->RigctlServerAction->trigger();
        QVERIFY(Form->RigctlServer->IsListening());
        QCOMPARE(Form->RigctlServer->Port(), Port);
        QCOMPARE(Module->GetOptionInteger("RigctldPort"), int(Port));
    }

    // The bad address gives exactly one log message naming RigctldAddress.
    void aBadAddressIsLoggedAndLeavesItOff()
    {
        TEventLogCapture log;
        Module->SetOptionInteger("RigctldPort", Port);
        Module->SetOptionString("RigctldAddress", "not an address");
        CreateForm();
        QVERIFY(!Form->RigctlServer->IsListening());
        QVERIFY(!Form->RigctlServerAction->isChecked());
        QCOMPARE(log.Messages().filter("RigctldAddress").size(), 1);
        // The user's choice stays stored for the next start.
        QCOMPARE(Module->GetOptionInteger("RigctldPort"), int(Port));
    }

    // The copy marks channel A5 as AM. The open report at level 180 on A5 gives frequency, DCD 1
    // and mode AM with passband 9000. The "+" prefix adds the "get_dcd:" and "RPRT 0" lines. The
    // closed report clears DCD. A report on B7, which the copy does not hold, makes "m" answer
    // RPRT -11.
    void reportsAndTheMemoryCopyAnswer()
    {
        Module->SetOptionInteger("RigctldPort", Port);
        Module->UpdateAOR8200MemoriesTable_(
            'A', 5, false, false, 118100000, 25000, false, AOR8200RxModeAM, false, "TWR");
        CreateForm();
        Form->FeedRigctlServer({true, 180, 118100000, false, 'A', 5});
        QCOMPARE(Ask(Port, "f\n"), QByteArray("118100000\n"));
        QCOMPARE(Ask(Port, "\\get_dcd\n"), QByteArray("1\n"));
        QCOMPARE(Ask(Port, "m\n", 2), QByteArray("AM\n9000\n"));
        Form->FeedRigctlServer({false, 3, 0, false, 'A', 5});
        QCOMPARE(Ask(Port, "+\\get_dcd\n", 3), QByteArray("get_dcd:\nDCD: 0\nRPRT 0\n"));
        // A channel the copy does not hold: the mode is not known.
        Form->FeedRigctlServer({true, 90, 145500000, false, 'B', 7});
        QCOMPARE(Ask(Port, "m\n"), QByteArray("RPRT -11\n"));
    }
};

int main(int argc, char** argv)
{
    // The offscreen platform is set before the application is built, so the main window needs no
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TVarnockApplication application(argc, argv);
    RigctlMainFormTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "RigctlMainFormTest.moc"
