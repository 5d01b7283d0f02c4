/*
 * Serves Hamlib's rigctld protocol over TCP using three threads that pass closures to one another
 * through TRigctlInbox. The listener, on the server thread, accepts clients, feeds each socket's
 * bytes into that client's TRigctlSession, and writes the answers back. A session that stops at a
 * receiver command becomes a request posted to the worker, which calls the driver and posts the
 * result back to the listener to complete the session. Client counts, successful tunes and
 * departures are posted on to the TRigctlServer's own inbox, which emits signals and writes event
 * log lines there. The squelch, mode and tuning state sits under stateMutex and is copied once per
 * serving pass.
 */
#include "rigctl/RigctlServerUnit.h"

#include "receiver/AOR8200Unit.h"
#include "support/EventLogUnit.h"
#include "support/FrequencyTextUnit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <thread>

namespace {

// Objects of the server's thread are deleted by its event loop, never inside one of their own signals.
struct DeleteLater {
    // deleteLater defers the deletion to the event loop of the object's thread, so a unique_ptr
    // reset inside a socket or timer slot does not destroy the sender under itself.
    void operator()(QObject* object) const { object->deleteLater(); }
};
template <class T> using LaterPtr = std::unique_ptr<T, DeleteLater>;

// Appends a plain "s" except for one: Plural(1, "client") gives "1 client", Plural(3, "command")
// gives "3 commands".
QString Plural(int count, const char* noun)
{
    return QString::number(count) + QLatin1Char(' ') + QString::fromLatin1(noun)
        + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

// ---- Work handed from one thread to another ----

void TRigctlInbox::Post(std::function<void()> work)
{
    {
        std::lock_guard lock(mutex);
        queue.push_back(std::move(work));
    }
    // A bare event wakes the thread (the queue takes it over and deletes it there); nothing of ours reads it.
    QCoreApplication::postEvent(this, new QEvent(QEvent::User));
}

// Any event drains the whole queue, so one wake-up may run several posted items and later events
// find it empty; that is harmless.
bool TRigctlInbox::event(QEvent* event)
{
    Drain();
    return QObject::event(event);
}

// The flag, mutex and condition variable live on the caller's stack and are captured by reference,
// so this must not return before the work has run; from the inbox's own thread Drain could never
// run and the wait would never end.
void TRigctlInbox::Call(const std::function<void()>& work)
{
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    bool done = false;
    Post([&] {
        work();
        // Setting done under doneMutex keeps the waiter from checking the predicate between the
        // store and the notification and missing it.
        std::lock_guard lock(doneMutex);
        done = true;
        doneChanged.notify_all();
    });
    std::unique_lock lock(doneMutex);
    doneChanged.wait(lock, [&] { return done; });
}

// Each item is taken out under the lock but run after it is released, so work may Post further
// items, which this same loop then runs, without deadlocking on mutex.
void TRigctlInbox::Drain()
{
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex);
            if (queue.empty())
                return;
            work = std::move(queue.front());
            queue.pop_front();
        }
        work();
    }
}

// ---- The worker: requests that need the receiver, one at a time ----

class TRigctlWorker : public TRigctlInbox {
public:
    // gapMs is copied here, so changing Limits later does not reach a worker that already exists.
    TRigctlWorker(TAOR8200* driver, const TRigctlLimits& limits)
        : driver(driver)
        , gapMs(limits.TuneGapMs)
    {
    }

    // On the worker's thread.
    TRigctlResult Carry(const TRigctlRequest& request)
    {
        // Without a driver every request fails with IoError; a Tune answers Ok with no value, a
        // PowerStatus "1" or "0" from the comm port number, and any other kind Ok with no value.
        TRigctlResult result;
        if (driver == nullptr) {
            result.code = TRigctlCode::IoError;
            return result;
        }
        try {
            if (request.kind == TRigctlRequest::Tune) {
                driver->SetVFOFrequency(request.hertz);
            } else if (request.kind == TRigctlRequest::PowerStatus) {
                result.value = driver->GetCommPortNumber() != 0 ? QStringLiteral("1") : QStringLiteral("0");
            }
        } catch (const std::exception&) {
            // The receiver refused, did not answer, or the line stayed busy.
            result.code = TRigctlCode::IoError;
        }
        return result;
    }
    // After a tuning, once its answer is on its way: a client that tunes without pause leaves the line to the
    // squelch monitor and the main thread between its exchanges.
    void Pause(const TRigctlRequest& request)
    {
        // Called on the worker thread after the result has been posted, so the sleep delays the
        // next queued request, not this client's answer.
        if (request.kind == TRigctlRequest::Tune)
            std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
    }

private:
    TAOR8200* driver;
    int gapMs;
};

// ---- The listener and its clients, on the server's thread ----

class TRigctlListener : public TRigctlInbox {
public:
    TRigctlListener(TRigctlServer& server, TRigctlWorker& worker)
        : server(server)
        , worker(worker)
        , limits(server.Limits)
    {
    }

    // Runs on the server thread through Call, so the QTcpServer is created there and its signals
    // arrive there; bound gives the real port when port 0 asked for any free one.
    bool Listen(const QHostAddress& address, quint16 port, QString& error, quint16& bound)
    {
        tcp.reset(new QTcpServer);
        QObject::connect(tcp.get(), &QTcpServer::newConnection, this, [this] { Accept(); });
        if (!tcp->listen(address, port)) {
            error = tcp->errorString();
            tcp.reset();
            return false;
        }
        bound = tcp->serverPort();
        return true;
    }

    void Shutdown()
    {
        if (tcp)
            tcp->close();
        tcp.reset();
        // Finish erases the client from the map, so the loop ends; Abort skips waiting for answers
        // still unsent.
        while (!clients.empty())
            Finish(
                *clients.begin()->second, QStringLiteral("left: the server was switched off"), Close::Abort);
    }

private:
    struct Client {
        quint64 id = 0;
        QString name; // address:port
        LaterPtr<QTcpSocket> socket;
        LaterPtr<QTimer> silence;
        TRigctlSession session;
        bool spoke = false;
    };

    void Accept()
    {
        // One newConnection signal may stand for several pending connections, so all are taken.
        while (tcp && tcp->hasPendingConnections()) {
            QTcpSocket* socket = tcp->nextPendingConnection();
            // Unparented, the socket is owned by the LaterPtr alone and is not deleted along with
            // the QTcpServer.
            socket->setParent(nullptr);
            LaterPtr<QTcpSocket> owned(socket);
            const QString name
                = socket->peerAddress().toString() + QLatin1Char(':') + QString::number(socket->peerPort());
            if (int(clients.size()) >= limits.MaxClients) {
                socket->abort();
                Log(QStringLiteral("rigctl client %1 refused: %2 connected already")
                        .arg(name, Plural(limits.MaxClients, "client")));
                continue;
            }
            auto client = std::make_unique<Client>();
            // Ids start at 1 and are never reused, so a closure queued for a finished client finds
            // nothing under its id.
            client->id = ++lastId;
            client->name = name;
            client->socket = std::move(owned);
            // The kernel holds back what does not fit: a flood waits at the client, not in this process.
            socket->setReadBufferSize(4096);
            client->silence.reset(new QTimer);
            client->silence->setSingleShot(true);
            // The first wait uses the first-line timeout; Serve switches to the idle timeout once
            // bytes arrive.
            client->silence->start(limits.FirstLineTimeoutMs);
            const quint64 id = client->id;
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, id] { Serve(id); });
            // Serving again on bytesWritten resumes a client that Serve paused for having too much
            // unsent output.
            QObject::connect(socket, &QTcpSocket::bytesWritten, this, [this, id] { Serve(id); });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, id] { Disconnected(id); });
            QObject::connect(client->silence.get(), &QTimer::timeout, this, [this, id] { Silent(id); });
            clients.emplace(id, std::move(client));
            CountChanged();
        }
    }

    // Every callback looks its client up by id because the client may have been finished between
    // queuing and running.
    Client* Find(quint64 id)
    {
        const auto found = clients.find(id);
        return found == clients.end() ? nullptr : found->second.get();
    }

public:
    // A request finished on the worker's thread.
    void Completed(quint64 id, const TRigctlRequest& request, const TRigctlResult& result)
    {
        Client* client = Find(id);
        if (client == nullptr)
            return; // gone meanwhile: the receiver was tuned all the same (and logged)
        // Only successful tunes are reported, before the session's answer is written.
        if (request.kind == TRigctlRequest::Tune && result.code == TRigctlCode::Ok) {
            server.inbox.Post([server = &server, name = client->name, hertz = request.hertz] {
                server->ReportTuned(name, hertz);
            });
        }
        client->session.Complete(result);
        Flush(*client);
        // Lines that arrived during the wait stayed buffered, because Serve reads nothing while
        // Waiting; this pass answers them.
        Serve(id);
    }

private:
    void Serve(quint64 id)
    {
        Client* client = Find(id);
        if (client == nullptr || client->session.CurrentStatus() == TRigctlSession::Status::Waiting)
            return;
        if (client->socket->bytesToWrite() > limits.MaxUnsentBytes)
            return; // resumed by bytesWritten
        // An empty read still calls Receive, which answers lines held back by MaxLinesPerPass or
        // by an earlier wait.
        const QByteArray bytes = client->socket->read(4096);
        if (!bytes.isEmpty()) {
            client->spoke = true;
            client->silence->start(limits.IdleTimeoutMs);
        }
        const TRigctlSession::Status status
            = client->session.Receive(bytes, server.State(), limits.MaxLinesPerPass);
        Flush(*client);
        switch (status) {
        case TRigctlSession::Status::Waiting: {
            const TRigctlRequest request = client->session.Pending();
            // The worker runs its queue in order, so requests from all clients reach the driver
            // one at a time.
            worker.Post([this, id, request] {
                const TRigctlResult result = worker.Carry(request);
                Post([this, id, request, result] { Completed(id, request, result); });
                worker.Pause(request);
            });
            return;
        }
        case TRigctlSession::Status::Closing:
            // AfterAnswers lets the answers Flush just wrote reach the client before the socket
            // closes.
            Finish(*client, QStringLiteral("left"), Close::AfterAnswers);
            return;
        case TRigctlSession::Status::Dropped:
            Finish(*client, QStringLiteral("dropped: ") + client->session.DropReason(), Close::AfterAnswers);
            return;
        case TRigctlSession::Status::Ready:
            break;
        }
        // More lines or bytes waiting: the other clients get their turn first.
        if (client->session.HasCompleteLine() || client->socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(
                this, [this, id] { Serve(id); }, Qt::QueuedConnection);
    }

    void Flush(Client& client)
    {
        const QByteArray output = client.session.TakeOutput();
        // Answers produced after the socket has left ConnectedState are discarded.
        if (!output.isEmpty() && client.socket->state() == QAbstractSocket::ConnectedState)
            client.socket->write(output);
    }

    void Disconnected(quint64 id)
    {
        Client* client = Find(id);
        if (client == nullptr)
            return;
        // A client is mid-command when it waits on the receiver or leaves bytes unanswered, even a
        // partial line.
        const bool midCommand = client->session.CurrentStatus() == TRigctlSession::Status::Waiting
            || client->session.HasUnansweredInput();
        Finish(*client,
            midCommand ? QStringLiteral("left in the middle of a command") : QStringLiteral("left"),
            Close::AfterAnswers);
    }

    void Silent(quint64 id)
    {
        Client* client = Find(id);
        if (client == nullptr)
            return;
        // A client waiting on the receiver is never timed out; its timer just restarts.
        if (client->session.CurrentStatus() == TRigctlSession::Status::Waiting) {
            client->silence->start(limits.IdleTimeoutMs);
            return;
        }
        // With FirstLineTimeoutMs 30000, a mute client's line reads "dropped: said nothing for 30
        // s".
        const int ms = client->spoke ? limits.IdleTimeoutMs : limits.FirstLineTimeoutMs;
        Finish(*client,
            QStringLiteral("dropped: %1 for %2 s")
                .arg(client->spoke ? QStringLiteral("silent") : QStringLiteral("said nothing"))
                .arg(ms / 1000.0),
            Close::Abort);
    }

    enum class Close { Abort, AfterAnswers };
    // The one event log line of a client, and its end here. The socket goes when its last answer is out.
    void Finish(Client& client, const QString& how, Close close)
    {
        const int commands = client.session.CommandCount();
        const int errors = client.session.ErrorCount();
        QString line
            = QStringLiteral("rigctl client %1 %2 (%3").arg(client.name, how, Plural(commands, "command"));
        if (errors > 0)
            line += QStringLiteral(", ") + Plural(errors, "error");
        line += QLatin1Char(')');
        QTcpSocket* socket = client.socket.release();
        socket->disconnect(this);
        if (close == Close::Abort)
            socket->abort();
        else if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->disconnectFromHost();
        if (socket->state() == QAbstractSocket::UnconnectedState)
            socket->deleteLater();
        else
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        client.silence->disconnect(this);
        client.silence->stop();
        // The name is copied because erase destroys the Client that holds it.
        const QString name = client.name;
        clients.erase(client.id);
        CountChanged();
        Log(line, name);
    }

    void Log(const QString& line, const QString& client = QString())
    {
        server.inbox.Post([server = &server, line, client] { server->ReportClientGone(client, line); });
    }

    // The atomic is stored at once for ClientCount readers; the signal follows later on the server
    // object's thread.
    void CountChanged()
    {
        const int count = int(clients.size());
        server.clientCount.store(count);
        server.inbox.Post([server = &server, count] { server->ReportClientCount(count); });
    }

    TRigctlServer& server;
    TRigctlWorker& worker;
    const TRigctlLimits limits;
    LaterPtr<QTcpServer> tcp;
    std::map<quint64, std::unique_ptr<Client>> clients;
    quint64 lastId = 0;
};

// ---- The server ----

TRigctlServer::TRigctlServer(TAOR8200* driver, QObject* owner)
    : QObject(owner)
    , driver(driver)
{
    // A direct connection runs NoteTuned on whichever thread the driver emits from, the worker's
    // for client tunes, so the state changes before the answer is sent; stateMutex guards it.
    if (driver != nullptr) {
        QObject::connect(
            driver, &TAOR8200::VFOFrequencySet, this, [this](std::int32_t hertz) { NoteTuned(hertz); },
            Qt::DirectConnection);
    }
}

TRigctlServer::~TRigctlServer()
{
    Stop();
}

bool TRigctlServer::Start(const QHostAddress& address, quint16 port, QString* error)
{
    Stop();
    worker = std::make_unique<TRigctlWorker>(driver, Limits);
    listener = std::make_unique<TRigctlListener>(*this, *worker);
    workerThread = std::make_unique<QThread>();
    workerThread->setObjectName(QStringLiteral("rigctl worker"));
    serverThread = std::make_unique<QThread>();
    serverThread->setObjectName(QStringLiteral("rigctl server"));
    // The objects are built here and then moved; the threads must run before Call, which waits on
    // the server thread's event loop.
    worker->moveToThread(workerThread.get());
    listener->moveToThread(serverThread.get());
    workerThread->start();
    serverThread->start();
    QString reason;
    quint16 bound = 0;
    bool ok = false;
    listener->Call([&] { ok = listener->Listen(address, port, reason, bound); });
    if (!ok) {
        Stop();
        if (error)
            *error = reason;
        return false;
    }
    this->address = address;
    this->port = bound;
    listening.store(true);
    AddToEventLog(
        QStringLiteral("rigctl server listening on %1:%2").arg(address.toString()).arg(bound), clGray, false);
    return true;
}

void TRigctlServer::Stop()
{
    // The server thread ends first; only it posts requests to the worker.
    if (serverThread) {
        if (serverThread->isRunning())
            listener->Call([this] { listener->Shutdown(); });
        serverThread->quit();
        serverThread->wait();
    }
    // A request under way ends within the driver's own time limits.
    if (workerThread) {
        workerThread->quit();
        workerThread->wait();
    }
    // The objects are destroyed only after both threads have stopped running their code.
    listener.reset();
    worker.reset();
    serverThread.reset();
    workerThread.reset();
    // exchange makes the log line and the signal appear once, although Stop runs from Start, from
    // a failed Start and from the destructor.
    if (listening.exchange(false))
        AddToEventLog(QStringLiteral("rigctl server stopped"), clGray, false);
    if (clientCount.exchange(0) != 0)
        Q_EMIT ClientCountChanged(0);
}

void TRigctlServer::NoteSquelchReport(const TSquelchReport& report)
{
    std::lock_guard lock(stateMutex);
    state.SquelchOpen = report.SquelchOpen;
    state.SignalLevel = report.SignalLevel;
    // HeardFrequency survives closings and changes only on an opening report with a positive
    // frequency.
    state.ReportFrequency = report.SquelchOpen ? report.Frequency : 0;
    if (report.SquelchOpen && report.Frequency > 0)
        state.HeardFrequency = report.Frequency;
}

void TRigctlServer::NoteReceiveMode(int receiveMode)
{
    std::lock_guard lock(stateMutex);
    state.ReceiveMode = receiveMode;
}

void TRigctlServer::NoteTuned(std::int32_t hertz)
{
    std::lock_guard lock(stateMutex);
    state.TunedFrequency = hertz;
    // The receiver has left what the last report was about: its next report tells whether the squelch is open
    // here, and it may pick another mode for the new frequency by itself.
    state.SquelchOpen = false;
    // Clearing ReportFrequency with SquelchOpen keeps the rule that it is 0 while closed.
    state.ReportFrequency = 0;
    state.ReceiveMode = -1;
}

TRigctlReceiverState TRigctlServer::State() const
{
    std::lock_guard lock(stateMutex);
    return state;
}

void TRigctlServer::ReportClientCount(int count)
{
    Q_EMIT ClientCountChanged(count);
}

void TRigctlServer::ReportTuned(const QString& client, std::int32_t hertz)
{
    Q_EMIT ClientTuned(client, hertz);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The signal is always emitted but the log is rate-limited per client: with an interval of
    // 10000, tunes at 0, 4000 and 12000 ms log the first and third, since the timestamp moves only
    // when a line is written.
    auto [entry, added] = lastTuneLog.try_emplace(client, now);
    if (!added && now - entry->second < Limits.TuneLogIntervalMs)
        return;
    entry->second = now;
    AddToEventLog(QStringLiteral("rigctl client %1 tuned the receiver to %2")
                      .arg(client, FormatFrequency(hertz).trimmed()),
        clGray, false);
}

void TRigctlServer::ReportClientGone(const QString& client, const QString& line)
{
    // Forgetting the client's timestamp lets a later client under the same name log its first tune
    // at once.
    lastTuneLog.erase(client);
    AddToEventLog(line, clGray, false);
}
