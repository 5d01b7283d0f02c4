/*
 * Drives the receiver over a serial port. Each command exchange runs on its own
 * TSendCommandGetResponseThread, which takes AccessEvent, throws away stale input, writes the
 * command with CR LF and polls SerialRead until the command's reply rule says the reply is
 * complete or its time is up. SendCommandGetResponse starts and waits for that worker, then passes
 * the reply to NoteExchangeReply, which counts silent exchanges and may report the port as failed.
 * The retrying helpers are built on that one call, and the Take parsers consume the replies from
 * the front. SettingsEvent guards the port number and the handlers, and the handlers are copied
 * under handlerMutex before each call.
 */
#include "receiver/AOR8200Unit.h"

#include "receiver/AOR8200ReplyRules.h"
#include "receiver/ChangeThisByteToThatByteUnit.h"
#include "receiver/SquelchMonitoringThread.h"
#include "support/ThreadUnit.h"

#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int LockWaitMs = 2000;
constexpr int DestructionWaitMs = 4000;
constexpr int PollMs = 20;
constexpr int ReadPassMs = 80;
// Size of the stack buffers in SerialRead and SettleLine, and the most characters one read call
// asks for.
constexpr int MaxReadPerPass = 255;
constexpr int RetrySleepMs = 200;
constexpr int SettleMs = 1; // two characters' time at 19200 baud
constexpr int SettleOpenedMs = 30; // a reply's latency and then some
// Bounds SettleLine, so a line that keeps talking delays an exchange by at most this long.
constexpr int SettleLimitMs = 100;
const QString CRLF = QStringLiteral("\r\n");

// Sets the event again when the scope ends, also by an exception.
class EventReleaser {
public:
    explicit EventReleaser(TAutoResetEvent& event)
        : event(event)
    {
    }
    ~EventReleaser() { event.SetEvent(); }
    EventReleaser(const EventReleaser&) = delete;
    EventReleaser& operator=(const EventReleaser&) = delete;

private:
    TAutoResetEvent& event;
};

// Only differences of these values mean anything; they feed lastHeardMs and the silence rule.
qint64 SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The number cut down to a multiple of unit, right-aligned in width characters with the blanks made zeros.
QString FormatCutField(std::int32_t value, std::int32_t unit, int width)
{
    // Integer division cuts the value down, e.g. 145012345 with unit 50 gives 145012300, then "
    // 145012300" and "0145012300" for width 10; rightJustified does not shorten a wider number.
    QByteArray field
        = QString::number(value / unit * unit).rightJustified(width, QLatin1Char(' ')).toLatin1();
    ChangeThisByteToThatByte(field.data(), int(field.size()), ' ', '0');
    return QString::fromLatin1(field);
}

bool StrToFloat(const QString& text, double& value)
{
    static const QRegularExpression decimal(QStringLiteral("^ *[+-]?(\\d+\\.?\\d*|\\.\\d+) *$"));
    if (!decimal.match(text).hasMatch())
        return false;
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

// ---- Vocabulary ----

const char ScanBankLetters[21] = "ABCDEFGHIJabcdefghij";
const char SearchBankLetters[41] = "ABCDEFGHIJKLMNOPQRSTabcdefghijklmnopqrst";

QString RxModeName(AOR8200RxModeType mode)
{
    static const char* const names[AOR8200RxModeCount]
        = {"WFM", "NFM", "AM", "USB", "LSB", "CW", "SFM", "WAM", "NAM"};
    // The names are indexed by the enum's ordinal, so any value past the last name gives an empty
    // string.
    if (int(mode) >= AOR8200RxModeCount)
        return {};
    return QString::fromLatin1(names[mode]);
}

void FillReceiveModeList(QStringList* list)
{
    if (list == nullptr)
        return;
    list->clear();
    for (int mode = 0; mode < AOR8200RxModeCount; ++mode)
        list->append(RxModeName(AOR8200RxModeType(mode)));
}

QString MemoryName(char bank, int channel)
{
    // rightJustified does not cut, so channel 100 gives "A100".
    return QString(QLatin1Char(bank)) + QString::number(channel).rightJustified(2, QLatin1Char('0'));
}

BankLetterSet BankLetterSet::FromLetters(const QString& letters)
{
    BankLetterSet set;
    // Characters above 255 have no place in the 256-bit set and are skipped.
    for (const QChar c : letters)
        if (c.unicode() < 256)
            set.Include(char(c.unicode()));
    return set;
}

QString BankLetterSet::MembersIn(const char* order) const
{
    QString members;
    for (const char* c = order; *c; ++c)
        if (Contains(*c))
            members += QLatin1Char(*c);
    return members;
}

QString BankLetterSet::Pattern(const char* order) const
{
    QString pattern;
    // For the members {A, C} and the order "ABCD", the result is "A-C-".
    for (const char* c = order; *c; ++c)
        pattern += Contains(*c) ? QLatin1Char(*c) : QLatin1Char('-');
    return pattern;
}

EAOR8200::EAOR8200(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

// ---- One exchange ----

// Runs one command exchange under AccessEvent; the caller waits for it and takes the reply.
class TSendCommandGetResponseThread : public TThread {
public:
    TSendCommandGetResponseThread(
        TAOR8200& driver, const QString& command, int expectedLength, int timeLimitMs)
        : driver(driver)
        , command(command)
        , expectedLength(expectedLength)
        , remainingMs(timeLimitMs)
    {
    }
    QString Reply() const { return reply; }

protected:
    void Execute() override
    {
        // ReportAccessFailure throws, so the releaser below is only built once the lock is really
        // held; a failed wait never sets an event this thread did not take.
        if (!driver.AccessEvent.WaitFor(LockWaitMs))
            driver.ReportAccessFailure(QStringLiteral("TSendCommandGetResponseThread.Execute"));
        EventReleaser release(driver.AccessEvent);
        try {
            // CutReply runs on every path, so Reply() is never longer than expectedLength. A
            // serial error is also reported as a port failure before it is passed on.
            Exchange();
        } catch (const ESerialCommException& error) {
            CutReply();
            driver.NotePortFailure(QString::fromLocal8Bit(error.what()));
            throw;
        } catch (...) {
            CutReply();
            throw;
        }
        CutReply();
    }

private:
    void Exchange()
    {
        // Purging and then settling drops the tail of an earlier reply before the command goes
        // out.
        if (SerialCommClass* port = driver.CommPort.get()) {
            port->PurgeReceive();
            // A port just opened may still get the receiver's answer to its last user's "EX".
            SettleLine(*port, driver.portJustOpened.exchange(false) ? SettleOpenedMs : SettleMs);
        }
        driver.SerialWrite(command + CRLF);
        const TReplyRule rule = ReplyRuleFor(command);
        // What follows the expected part is read too, and cut off below.
        const auto wanted = [&](const QString& so) { return ReplyReadLength(rule, so, expectedLength); };
        // Lets SerialRead stop as soon as the reply is whole. It judges the reply plus the part
        // read in this call, with flow control removed the same way the loop below removes it.
        const auto complete = [&](const QString& part) {
            QString whole = reply + part;
            DropLeadingFlowControl(rule, whole);
            return ReplyIsComplete(rule, whole, wanted(whole));
        };
        const auto deadline = Clock::now() + std::chrono::milliseconds(remainingMs);
        // A do-while loop, so even a time limit below PollMs gets one pass. remainingMs counts
        // only the sleeps, while the deadline also counts the time spent reading.
        do {
            SleepMs(PollMs);
            reply += driver.SerialRead(wanted(reply) - int(reply.size()), complete);
            DropLeadingFlowControl(rule, reply);
            remainingMs -= PollMs;
        } while (remainingMs > 0 && Clock::now() <= deadline && !ReplyIsComplete(rule, reply, wanted(reply)));
        // Bytes read together with the end of a reply that is complete early are no part of it.
        if (const qsizetype complete = CompleteReplyLength(rule, reply, wanted(reply)); complete >= 0)
            reply.truncate(complete);
    }

    // The end of an earlier reply may still be on its way (the CR LF after a reply that was complete before
    // it, an acknowledgement sent late): it would stand in front of this reply. Whatever comes while the line
    // is not yet quiet for SettleMs is thrown away too.
    static void SettleLine(SerialCommClass& port, int quietMs)
    {
        char stale[MaxReadPerPass];
        const auto latest = Clock::now() + std::chrono::milliseconds(SettleLimitMs);
        std::uint32_t got = 0;
        do {
            // Waits up to quietMs for one character. Anything that comes is purged and the wait
            // starts again, until a wait stays quiet or SettleLimitMs has passed.
            port.ReadWithTimeout(stale, 1, got, std::uint32_t(quietMs));
            if (got > 0)
                port.PurgeReceive();
        } while (got > 0 && Clock::now() < latest);
    }
    void CutReply()
    {
        // max guards against a negative expected length, which truncates to empty.
        if (reply.size() > expectedLength)
            reply.truncate(std::max(expectedLength, 0));
    }

    TAOR8200& driver;
    QString command;
    int expectedLength;
    int remainingMs;
    QString reply;
};

// ---- Life ----

TAOR8200::TAOR8200(QObject* owner)
    : QObject(owner)
{
    RetryCount = 5;
    SquelchMonitor = std::make_unique<TSquelchMonitoringThread>(this);
    // The monitor starts at construction, before any port is open.
    SquelchMonitor->Start();
}

TAOR8200::~TAOR8200()
{
    // The monitor is stopped first so it cannot take the line. destroying then stops the handler
    // calls and PortFailed, and SerialWrite writes nothing without a port.
    TerminateAndFreeThread(SquelchMonitor);
    destroying.store(true);
    try {
        SerialWrite(QStringLiteral("EX") + CRLF);
    } catch (...) {
        // A receiver that has gone cannot be told goodbye.
    }
    // The wait results are ignored: a running exchange or settings change gets up to 4000 ms on
    // each event, and destruction goes on after that.
    SettingsEvent.WaitFor(DestructionWaitMs);
    AccessEvent.WaitFor(DestructionWaitMs);
    CommPort.reset();
}

void TAOR8200::ReportAccessFailure(const QString& operation)
{
    throw EAOR8200(QStringLiteral("AccessEvent.WaitFor failed\r") + operation);
}

void TAOR8200::NotePortFailure(const QString& message)
{
    // exchange(true) lets only the first caller since the port was opened emit; SetCommPortNumber
    // clears the flag for a new port.
    if (!destroying.load() && !portFailureNoted.exchange(true))
        Q_EMIT PortFailed(message);
}

std::uint8_t TAOR8200::GetCommPortNumber()
{
    if (!SettingsEvent.WaitFor(LockWaitMs))
        ReportAccessFailure(QStringLiteral("GetCommPortNumber"));
    EventReleaser release(SettingsEvent);
    return CommPortNumber;
}

void TAOR8200::SetCommPortNumber(std::uint8_t number)
{
    const QString name = QStringLiteral("SetCommPortNumber");
    if (!SettingsEvent.WaitFor(LockWaitMs))
        ReportAccessFailure(name);
    EventReleaser releaseSettings(SettingsEvent);
    // Setting the number already in use keeps the open port as it is.
    if (number == CommPortNumber)
        return;
    // Holding the line lock as well keeps every exchange and monitor pass off the port while it is replaced.
    if (!AccessEvent.WaitFor(LockWaitMs))
        ReportAccessFailure(name);
    EventReleaser releaseAccess(AccessEvent);
    // The old port is taken out and the number and portOpen cleared before anything can throw, so
    // a failed open leaves the driver with no port and number 0.
    std::unique_ptr<SerialCommClass> previous = std::move(CommPort);
    CommPortNumber = 0;
    portOpen.store(false);
    if (previous)
        previous->Close();
    previous.reset();
    if (number == 0)
        return;
    SerialLineSettings settings {};
    settings.DCBlength = sizeof(SerialLineSettings);
    // 19200 baud, no parity, 8 data bits, 1 stop bit.
    if (!BuildCommDCB(QStringLiteral("baud=19200 parity=n data=8 stop=1"), settings))
        throw EAOR8200(QStringLiteral("BuildCommDCB failed"));
    SerialTimeouts timeouts;
    timeouts.ReadIntervalTimeout = 0;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    // A single blocking read call may wait up to 1500 ms in total; writes give up after 300 ms.
    timeouts.ReadTotalTimeoutConstant = 1500;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = 300;
    CommPort = std::make_unique<SerialCommClass>(number, settings, timeouts, 254, 2048);
    CommPortNumber = number;
    portOpen.store(true);
    // A new port starts with no failure noted, with a longer settle before its first exchange, and
    // with the silence clock counting from now.
    portFailureNoted.store(false);
    portJustOpened.store(true);
    lastHeardMs.store(SteadyMs());
    silentExchanges.store(0);
}

void TAOR8200::SetOnSerialRead(const TSerialTextEvent& handler)
{
    if (!SettingsEvent.WaitFor(LockWaitMs))
        ReportAccessFailure(QStringLiteral("SetOnSerialRead"));
    EventReleaser release(SettingsEvent);
    // The mutex is taken as well, because the Current copies below take only the mutex and not
    // SettingsEvent.
    std::lock_guard lock(handlerMutex);
    OnSerialRead = handler;
}

void TAOR8200::SetOnSerialWrite(const TSerialTextEvent& handler)
{
    if (!SettingsEvent.WaitFor(LockWaitMs))
        ReportAccessFailure(QStringLiteral("SetOnSerialWrite"));
    EventReleaser release(SettingsEvent);
    std::lock_guard lock(handlerMutex);
    OnSerialWrite = handler;
}

void TAOR8200::SetOnAOR8200Squelch(const TAOR8200SquelchEvent& handler)
{
    if (!SettingsEvent.WaitFor(LockWaitMs))
        ReportAccessFailure(QStringLiteral("SetOnAOR8200Squelch"));
    EventReleaser release(SettingsEvent);
    std::lock_guard lock(handlerMutex);
    OnAOR8200Squelch = handler;
}

TSerialTextEvent TAOR8200::CurrentOnSerialRead() const
{
    // A copy is returned, so the caller runs the handler without holding the mutex.
    std::lock_guard lock(handlerMutex);
    return OnSerialRead;
}

TSerialTextEvent TAOR8200::CurrentOnSerialWrite() const
{
    std::lock_guard lock(handlerMutex);
    return OnSerialWrite;
}

TAOR8200SquelchEvent TAOR8200::CurrentOnAOR8200Squelch() const
{
    std::lock_guard lock(handlerMutex);
    return OnAOR8200Squelch;
}

// ---- Raw port access ----

void TAOR8200::SerialWrite(const QString& text)
{
    SerialCommClass* port = CommPort.get();
    // Without a port nothing is written and the write handler is not called.
    if (port == nullptr)
        return;
    QString written = text;
    if (const TSerialTextEvent handler = CurrentOnSerialWrite(); handler && !destroying.load()) {
        try {
            // The handler may rewrite the text before it is sent. Its exceptions are swallowed, so
            // a faulty handler cannot break an exchange.
            handler(this, written);
        } catch (...) {
        }
    }
    // toLatin1 turns characters outside Latin-1 into "?".
    const QByteArray bytes = written.toLatin1();
    port->Write(bytes.constData(), std::uint32_t(bytes.size()));
}

QString TAOR8200::SerialRead(int count, const std::function<bool(const QString&)>& complete)
{
    QString text;
    if (SerialCommClass* port = CommPort.get()) {
        const auto done = [&] { return text.size() >= count || (complete && complete(text)); };
        char buffer[MaxReadPerPass];
        bool passBroughtSome = true;
        // Read passes go on only while each one brings something, so one quiet pass of ReadPassMs
        // ends the read.
        while (passBroughtSome && !done()) {
            // One pass waits up to ReadPassMs for what is missing, taking the bytes as they come so that a
            // reply that is complete before the count ends the read at once.
            passBroughtSome = false;
            const auto passEnd = Clock::now() + std::chrono::milliseconds(ReadPassMs);
            while (!done()) {
                const int missing = std::min<int>(MaxReadPerPass, count - int(text.size()));
                const int queued = int(port->InQueueCount());
                // done() being false means fewer than count characters have come, so missing is at
                // least 1. The call asks for what is queued, or blocks for a single character;
                // e.g. 12 queued of 30 missing asks for 12.
                const int asked = std::clamp(queued, 1, missing);
                const auto left
                    = std::chrono::duration_cast<std::chrono::milliseconds>(passEnd - Clock::now()).count();
                std::uint32_t got = 0;
                port->ReadWithTimeout(
                    buffer, std::uint32_t(asked), got, std::uint32_t(std::max<qint64>(left, 0)));
                text += QString::fromLatin1(buffer, got);
                if (got == 0)
                    break; // the pass's time ran out
                lastHeardMs.store(SteadyMs());
                passBroughtSome = true;
            }
        }
    }
    // The read handler is called even without a port, with empty text.
    if (const TSerialTextEvent handler = CurrentOnSerialRead(); handler && !destroying.load()) {
        try {
            handler(this, text);
        } catch (...) {
        }
    }
    return text;
}

int TAOR8200::QueuedCharacterCount()
{
    SerialCommClass* port = CommPort.get();
    return port ? int(port->InQueueCount()) : 0;
}

// ---- Exchanges with retries ----

QString TAOR8200::SendCommandGetResponse(const QString& command, int expectedLength, int timeLimitMs)
{
    TSendCommandGetResponseThread worker(*this, command, expectedLength, timeLimitMs);
    worker.Start();
    worker.WaitFor();
    NoteExchangeReply(worker.Reply());
    return worker.Reply();
}

void TAOR8200::NoteExchangeReply(const QString& reply)
{
    // Any character in a reply resets the run of silent exchanges.
    if (!reply.isEmpty()) {
        silentExchanges.store(0);
        return;
    }
    const qint64 silentMs = SteadyMs() - lastHeardMs.load();
    // A failure is reported only when all three hold: the run has reached SilentExchangeLimit,
    // nothing was heard for SilentReceiverMs, and a port is open. For example, the tenth empty
    // exchange 31500 ms after the last character reports "31 s".
    if (++silentExchanges < SilentExchangeLimit || silentMs < SilentReceiverMs || !portOpen.load())
        return;
    NotePortFailure(QStringLiteral("the receiver has not answered for %1 s").arg(silentMs / 1000));
}

void TAOR8200::SendCommandCheckOK(const QString& command, int timeLimitMs)
{
    QString reply;
    for (int attempt = 0; attempt < RetryCount; ++attempt) {
        // The expected length of 2 is just the CR LF acknowledgement. After RetryCount misses the
        // last reply is put in the message; a RetryCount of 0 throws at once with an empty reply.
        reply = SendCommandGetResponse(command, 2, timeLimitMs);
        if (reply == CRLF)
            return;
    }
    throw EAOR8200(
        QStringLiteral("Cmd ") + command + QStringLiteral("  Returned ==>") + reply + QStringLiteral("<=="));
}

int TAOR8200::GetNDigitIntegerValue(const QString& command, int digits, int minimum, int maximum,
    const QString& terminator, const QString& operationName)
{
    // For example, command "XY" with 3 digits and terminator CR LF expects 7 characters, and
    // "XY042\r\n" gives 42.
    const int expected = int(command.size()) + digits + int(terminator.size());
    for (int attempt = 0; attempt < RetryCount; ++attempt) {
        const QString reply = SendCommandGetResponse(command, expected, 200);
        // The echo must lead, and the first occurrence of the terminator must be at the very end;
        // an empty terminator never passes, so it always ends in the throw below.
        if (!reply.startsWith(command) || terminator.isEmpty()
            || reply.indexOf(terminator) != reply.size() - terminator.size())
            continue;
        const QString number = reply.mid(command.size(), reply.size() - command.size() - terminator.size());
        std::int32_t value = 0;
        if (!StrToInt(number, value)) {
            // Only an unreadable number waits before the next try; a value out of range is retried
            // at once.
            SleepMs(RetrySleepMs);
            continue;
        }
        if (value >= minimum && value <= maximum)
            return value;
    }
    throw EAOR8200(operationName + QStringLiteral(" GetNDigitIntegerValue"));
}

double TAOR8200::GetNDigitRealValue(
    const QString& command, int characters, double minimum, double maximum, const QString& operationName)
{
    const int expected = int(command.size()) + characters + 2;
    for (int attempt = 0; attempt < RetryCount; ++attempt) {
        // The 10 ms limit still gives one polling pass, with SerialRead's own read passes inside
        // it.
        const QString reply = SendCommandGetResponse(command, expected, 10);
        if (!reply.startsWith(command) || reply.indexOf(CRLF) != reply.size() - 2)
            continue;
        double value = 0;
        if (!StrToFloat(reply.mid(command.size(), reply.size() - command.size() - 2), value)) {
            SleepMs(RetrySleepMs);
            continue;
        }
        if (value >= minimum && value <= maximum)
            return value;
    }
    throw EAOR8200(operationName + QStringLiteral(" GetNDigitRealValue"));
}

QString TAOR8200::GetText(const QString& command, int length, int timeLimitMs, bool prefixCheck)
{
    const int expected = int(command.size()) + length + 2;
    for (int attempt = 0; attempt < RetryCount; ++attempt) {
        const QString reply = SendCommandGetResponse(command, expected, timeLimitMs);
        // The first CR LF must be the reply's end. Without prefixCheck the echo's length is still
        // cut from the front.
        if (reply.size() < 2 || reply.indexOf(CRLF) != reply.size() - 2)
            continue;
        if (prefixCheck && !reply.startsWith(command))
            continue;
        return reply.left(reply.size() - 2).mid(command.size());
    }
    throw EAOR8200(QStringLiteral("GetText ") + command);
}

void TAOR8200::SetNDigitIntegerValue(const QString& command, int value, int digits)
{
    // Zero-padded to digits, e.g. "XY" and 5 with 3 digits sends "XY005"; longer numbers are sent
    // whole.
    SendCommandCheckOK(command + QString::number(value).rightJustified(digits, QLatin1Char('0')), 100);
}

void TAOR8200::SetText(const QString& command, const QString& text, int width)
{
    // Padded with blanks to width; leftJustified does not cut, so a longer text is sent whole.
    SendCommandCheckOK(command + text.leftJustified(width, QLatin1Char(' ')), 100);
}

// ---- Reply parsers and formatters ----

bool TAOR8200::StrToInt(const QString& text, std::int32_t& value)
{
    qsizetype i = 0;
    // Leading blanks are skipped, but trailing blanks make the text fail, unlike StrToFloat.
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Empty text, or only blanks and a sign, is not a number.
    if (i >= text.size())
        return false;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        magnitude = magnitude * 10 + (c.unicode() - '0');
        // The check after each digit keeps the 64-bit magnitude from overflowing and still lets
        // "-2147483648" through.
        if (magnitude > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return false;
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    // A positive magnitude of 2147483648 passed the digit check and is refused here.
    if (signedValue > std::numeric_limits<std::int32_t>::max())
        return false;
    value = std::int32_t(signedValue);
    return true;
}

bool TAOR8200::TakePrefix(QString& text, const QString& literal)
{
    if (!text.startsWith(literal))
        return false;
    text.remove(0, literal.size());
    return true;
}

bool TAOR8200::TakeChars(QString& text, int count, QString& part)
{
    // On failure part still holds what text had left, or is empty for a negative count, and text
    // is unchanged.
    part = text.left(std::max(count, 0));
    if (count < 0 || text.size() < count)
        return false;
    text.remove(0, count);
    return true;
}

bool TAOR8200::TakeInteger(QString& text, int count, std::int32_t& value)
{
    QString part;
    return TakeChars(text, count, part) && StrToInt(part, value);
}

bool TAOR8200::TakePrefixedChars(QString& text, const QString& literal, int count, QString& part)
{
    // When the prefix matches but the characters are too few, the prefix has already been removed
    // from text.
    return TakePrefix(text, literal) && TakeChars(text, count, part);
}

bool TAOR8200::TakePrefixedInteger(QString& text, const QString& literal, int count, std::int32_t& value)
{
    // Like TakePrefixedChars: a failed integer leaves text without its prefix.
    return TakePrefix(text, literal) && TakeInteger(text, count, value);
}

QString TAOR8200::FormatFrequencyField(std::int32_t value)
{
    // 145012345 becomes "0145012300".
    return FormatCutField(value, 50, 10);
}

QString TAOR8200::FormatStepField(std::int32_t value)
{
    // 12503 becomes 12500, sent as "012500".
    return FormatCutField(value, 5, 6);
}
