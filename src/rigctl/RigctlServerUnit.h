#pragma once
// The network control server: other programs tune the receiver and watch its squelch through Varnock with
// Hamlib's rigctld protocol (docs/network-control.md).
//
// Threads: the listening socket and every client live on the server's own thread, so the answers that come
// from what Varnock knows (frequency, squelch, level, mode) never wait for the main thread. What needs the
// receiver goes, one request at a time, to a worker thread that calls the driver, which takes AccessEvent
// like every other exchange. The main thread writes the known state (squelch reports, the mode) under a mutex
// and writes the event log lines; this object lives there.

#include "rigctl/RigctlProtocolUnit.h"

#include <QHostAddress>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class QThread;
class TAOR8200;
struct TSquelchReport;
class TRigctlListener;
class TRigctlWorker;

// Work handed to the thread this object lives on, in order. Qt's event queue orders it already, but Qt is not
// built with ThreadSanitizer, which cannot see that order; handing the work over under a mutex of ours lets
// it check everything else.
class TRigctlInbox : public QObject {
public:
    void Post(std::function<void()> work);
    // Runs the work there and waits for it; never from the object's own thread.
    void Call(const std::function<void()>& work);

protected:
    bool event(QEvent* event) override;

private:
    void Drain();
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
};

struct TRigctlLimits {
    int MaxClients = 8;
    int FirstLineTimeoutMs = 30000; // a client that says nothing is dropped after this
    int IdleTimeoutMs = 600000; // and one that falls silent after this
    int MaxLinesPerPass = 64; // lines answered for one client before the others get their turn
    qint64 MaxUnsentBytes = 64 * 1024; // a client that does not read its answers is not read from either
    int TuneGapMs = 20; // after every tune the line is left to the squelch monitor and the others
    int TuneLogIntervalMs = 10000; // one event log line per client and this interval for its tuning
};

class TRigctlServer : public QObject {
    Q_OBJECT
public:
    // The driver must outlive the server (or the server be stopped first).
    explicit TRigctlServer(TAOR8200* driver, QObject* owner = nullptr);
    // Stops the server.
    ~TRigctlServer() override;

    // Set before Start.
    TRigctlLimits Limits;

    // Listens on the address and port (0: any free port) on the server's thread; false with the reason when
    // that fails. A running server is stopped first.
    bool Start(const QHostAddress& address, quint16 port, QString* error = nullptr);
    // Drops every client, waits for a running request and ends both threads.
    void Stop();
    bool IsListening() const { return listening.load(); }
    QHostAddress Address() const { return address; }
    quint16 Port() const { return port; }
    int ClientCount() const { return clientCount.load(); }

    // Thread-safe: what the answers are made of.
    void NoteSquelchReport(const TSquelchReport& report);
    void NoteReceiveMode(int receiveMode);
    void NoteTuned(std::int32_t hertz);
    TRigctlReceiverState State() const;

Q_SIGNALS:
    void ClientCountChanged(int count);
    // A client has tuned the receiver (before its event log line, if one is written).
    void ClientTuned(const QString& client, std::int32_t hertz);

private:
    friend class TRigctlListener;
    friend class TRigctlWorker;
    // On this object's thread.
    void ReportClientCount(int count);
    void ReportTuned(const QString& client, std::int32_t hertz);
    void ReportClientGone(const QString& client, const QString& line);

    TAOR8200* driver;
    TRigctlInbox inbox; // this object's thread
    mutable std::mutex stateMutex;
    TRigctlReceiverState state;
    std::atomic<bool> listening {false};
    std::atomic<int> clientCount {0};
    QHostAddress address;
    quint16 port = 0;
    std::map<QString, qint64> lastTuneLog; // per client, ms since the epoch

    std::unique_ptr<QThread> serverThread;
    std::unique_ptr<QThread> workerThread;
    std::unique_ptr<TRigctlListener> listener;
    std::unique_ptr<TRigctlWorker> worker;
};
