#pragma once
// The text protocol of Hamlib's rigctld as Varnock speaks it to its network clients: one client's session
// (line assembly, limits, parsing, the command table, normal and extended answers), without sockets or
// threads, so that it can be tested and fuzzed on its own.
//
// Commands that need the receiver (tuning, the power state) are not answered here: the session stops at them
// and hands them out as a pending request; the server carries it out and completes it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

// What Varnock knows about the receiver, as the squelch reports and its own tuning told it.
struct TRigctlReceiverState {
    bool SquelchOpen = false;
    int SignalLevel = 0; // 0-255 as reported
    std::int32_t ReportFrequency = 0; // of the last opening report; 0 when closed
    std::int32_t TunedFrequency = 0; // last set through the driver; 0 when never
    std::int32_t HeardFrequency = 0; // of the last opening report ever
    int ReceiveMode = -1; // AOR8200RxModeType ordinal, -1 when not known
};

// The protocol's return codes (sent negated after "RPRT ").
enum class TRigctlCode : int {
    Ok = 0,
    InvalidArgument = -1,
    NotImplemented = -4,
    TimedOut = -5,
    IoError = -6,
    NotAvailable = -11,
};

// A command the server must carry out through the driver.
struct TRigctlRequest {
    enum Kind { None, Tune, PowerStatus };
    Kind kind = None;
    std::int32_t hertz = 0;
};

// The outcome of a request: the code, and the value of a query.
struct TRigctlResult {
    TRigctlCode code = TRigctlCode::Ok;
    QString value;
};

// The receiver's modes as Hamlib names them, with the passband Varnock reports for each (ordinal order).
QString RigctlModeName(int receiveMode);
int RigctlPassband(int receiveMode);
// The receiver's mode for a Hamlib mode and passband (0 or -1: the mode's usual one); -1 when it has none.
int ReceiveModeForRigctl(const QString& name, int passband);
// dB relative to S9 for a raw level 0-255 (a straight line from S0 at 0 to S9+60 dB at 255).
int RigctlStrength(int signalLevel);

class TRigctlSession {
public:
    static constexpr int MaxLineLength = 1024;

    // Unanswered input beyond this is a flood: the session is dropped.
    static constexpr int MaxBufferedInput = 64 * 1024;
    enum class Status { Ready, Waiting, Closing, Dropped };

    // Adds received bytes, then answers complete lines (at most maxLines, -1 for all) up to the first one
    // that needs the receiver. While Waiting the bytes are only kept.
    Status Receive(const QByteArray& bytes, const TRigctlReceiverState& state, int maxLines = -1);
    // Answers the pending request with its result; the session is Ready again.
    Status Complete(const TRigctlResult& result);
    // Answers lines received earlier (when the session was Waiting or stopped at maxLines).
    Status Continue(const TRigctlReceiverState& state, int maxLines = -1);

    Status CurrentStatus() const { return status; }
    TRigctlRequest Pending() const { return pending; }
    // The answer text produced so far; taking it empties it.
    QByteArray TakeOutput();
    bool HasCompleteLine() const { return input.contains('\n'); }
    bool HasUnansweredInput() const { return !input.isEmpty(); }
    // Why the session was dropped (Dropped only).
    QString DropReason() const { return dropReason; }
    int CommandCount() const { return commands; }
    int ErrorCount() const { return errors; }

private:
    struct Parsed {
        bool extended = false;
        char separator = '\n';
        QString name; // the long name, or what the client gave for an unknown command
        QStringList arguments;
    };
    struct Answer {
        TRigctlCode code = TRigctlCode::Ok;
        QStringList values; // query results, one per line
        bool block = false; // the values are a block sent as it is (dump_state)
        const char* const* labels = nullptr; // the extended form's labels of the first two values
    };
    struct Command;
    static const Command* Find(const QByteArray& line, Parsed& parsed, QByteArray& rest);

    Status Run(const TRigctlReceiverState& state, int maxLines);
    void Drop(const QString& reason);
    void AnswerLine(const QByteArray& line, const TRigctlReceiverState& state);
    void Write(const Parsed& parsed, const Answer& answer);

    QByteArray input;
    QByteArray output;
    Status status = Status::Ready;
    TRigctlRequest pending;
    Parsed pendingParsed;
    const Command* pendingCommand = nullptr;
    QString dropReason;
    int commands = 0;
    int errors = 0;
};
