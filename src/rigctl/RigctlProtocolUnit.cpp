/*
 * Answers a client of the Hamlib rigctld text protocol from a snapshot of the receiver's state.
 * Receive buffers the client's bytes, and Run takes them a line at a time. AnswerLine checks each
 * line, Find maps it to an entry of the command table, and that entry's run function either fills
 * an answer at once or files a request; a request leaves the session Waiting until Complete brings
 * the result. Answers are appended to an output buffer that TakeOutput empties. The session moves
 * between Ready and Waiting until a quit command makes it Closing or a protocol violation makes it
 * Dropped, after which Receive and Run do nothing.
 */
#include "rigctl/RigctlProtocolUnit.h"

#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace {

// ---- Modes and levels ----

struct ModeName {
    const char* name;
    int passband;
};
// In AOR8200RxModeType order: WFM NFM AM USB LSB CW SFM WAM NAM. The narrow and wide variants of FM and AM
// are told apart by their passband, as Hamlib clients do.
constexpr ModeName ModeNames[] = {{"WFM", 180000}, {"FM", 12000}, {"AM", 9000}, {"USB", 3000}, {"LSB", 3000},
    {"CW", 500}, {"FM", 6000}, {"AM", 12000}, {"AM", 3000}};
constexpr int ModeCount = int(std::size(ModeNames));
// The enumerators index ModeNames and must stay in its order; ReceiveModeForRigctl reads the
// passband limits through them.
enum : int { WFM, NFM, AM, USB, LSB, CW, SFM, WAM, NAM };

// Everything after the header of \dump_state (protocol 1): one receive range over the five Hamlib modes that
// the receiver has (AM CW USB LSB FM WFM: 0x6f), no transmit range, 50 Hz steps, the passbands above, levels
// RAWSTR and STRENGTH only, one VFO, no PTT.
const char* const DumpState = "1\n"
                              "2\n"
                              "1\n"
                              "100000.000000 3000000000.000000 0x6f -1 -1 0x1 0x0\n"
                              "0 0 0 0 0 0 0\n"
                              "0 0 0 0 0 0 0\n"
                              "0x6f 50\n"
                              "0 0\n"
                              "0x40 180000\n"
                              "0x20 12000\n"
                              "0x20 6000\n"
                              "0x1 9000\n"
                              "0x1 12000\n"
                              "0x1 3000\n"
                              "0xc 3000\n"
                              "0x2 500\n"
                              "0 0\n"
                              "0\n"
                              "0\n"
                              "0\n"
                              "0\n"
                              "0\n"
                              "0\n"
                              "0x0\n"
                              "0x0\n"
                              "0x44000000\n"
                              "0x0\n"
                              "0x0\n"
                              "0x0\n"
                              "vfo_ops=0x0\n"
                              "ptt_type=0x0\n"
                              "targetable_vfo=0x0\n"
                              "has_set_vfo=0\n"
                              "has_get_vfo=0\n"
                              "has_set_freq=1\n"
                              "has_get_freq=1\n"
                              "has_set_conf=0\n"
                              "has_get_conf=0\n"
                              "has_power2mW=0\n"
                              "has_mW2power=0\n"
                              "timeout=6000\n"
                              "done";

} // namespace

// Both lookups accept only indexes 0 to ModeCount-1; any other index gives an empty name or a
// passband of 0.
QString RigctlModeName(int receiveMode)
{
    return receiveMode >= 0 && receiveMode < ModeCount ? QString::fromLatin1(ModeNames[receiveMode].name)
                                                       : QString();
}

int RigctlPassband(int receiveMode)
{
    return receiveMode >= 0 && receiveMode < ModeCount ? ModeNames[receiveMode].passband : 0;
}

// Maps a Hamlib mode name, compared case-sensitively, and a passband to a receive mode; a passband
// of 0 or less picks the usual variant. FM above 6000 Hz is NFM and otherwise SFM, so FM 6000
// gives SFM and FM 12000 gives NFM. AM of 12000 Hz or more is WAM, 3000 or less is NAM and
// anything between is AM, so AM 10000 gives AM. An unknown name gives -1.
int ReceiveModeForRigctl(const QString& name, int passband)
{
    const bool usual = passband <= 0;
    if (name == QLatin1String("WFM"))
        return WFM;
    if (name == QLatin1String("FM"))
        return usual || passband > ModeNames[SFM].passband ? NFM : SFM;
    if (name == QLatin1String("AM")) {
        if (usual)
            return AM;
        if (passband >= ModeNames[WAM].passband)
            return WAM;
        return passband <= ModeNames[NAM].passband ? NAM : AM;
    }
    if (name == QLatin1String("USB"))
        return USB;
    if (name == QLatin1String("LSB"))
        return LSB;
    if (name == QLatin1String("CW"))
        return CW;
    return -1;
}

// Clamps the signal level to 0–255, then scales it linearly onto -54 to 60: 0 gives -54, 255 gives
// 60, and 128 gives round(57.22) - 54 = 3.
int RigctlStrength(int signalLevel)
{
    const int level = std::clamp(signalLevel, 0, 255);
    return int(std::lround(level * 114.0 / 255.0)) - 54;
}

// ---- The command table ----

namespace {

// Accepts any number Qt parses, including a fraction or an exponent, and rounds it: "145.5e6"
// gives 145500000. Values below 1 Hz or beyond the int32 range are rejected.
bool ParseHertz(const QString& text, std::int32_t& hertz)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 1 || value > std::numeric_limits<std::int32_t>::max())
        return false;
    hertz = std::int32_t(std::llround(value));
    return true;
}

} // namespace

// A row of the command table: the short and long names it answers to, the number of arguments it
// accepts, the labels for the extended answer, and the function that answers it.
struct TRigctlSession::Command {
    char shortName; // 0: long name only
    const char* longName;
    // Counted after splitting on whitespace; a count outside this range is answered with
    // InvalidArgument before run is called.
    int minimumArguments;
    int maximumArguments;
    const char* labels[2]; // the extended form's value labels
    // Fills the answer or the request (then the session waits); none for the commands that end the session.
    void (*run)(const QStringList& arguments, const TRigctlReceiverState& state,
        TRigctlSession::Answer& answer, TRigctlRequest& request);
};

// Strips an optional leading punctuation character that selects the extended answer form, then
// reads the command name. The name is the word after a backslash up to whitespace, the bare word
// "exit", or otherwise the first character as a short name, with the rest of the line going to
// rest. Example: ";f" selects the extended form with ';' between records and the name "f"; "F
// 145500000" gives "F" and rest " 145500000". A match sets parsed.name to the long name; no match
// returns nullptr, with parsed.name keeping what was typed.
const TRigctlSession::Command* TRigctlSession::Find(const QByteArray& line, Parsed& parsed, QByteArray& rest)
{
    static const Command Commands[] = {
        {'F', "set_freq", 1, 1, {},
            [](const QStringList& a, const TRigctlReceiverState&, Answer& answer, TRigctlRequest& request) {
                std::int32_t hertz = 0;
                if (!ParseHertz(a.at(0), hertz)) {
                    answer.code = TRigctlCode::InvalidArgument;
                    return;
                }
                // Tuning needs the receiver, so the answer is left to Complete.
                request = {TRigctlRequest::Tune, hertz};
            }},
        {'f', "get_freq", 0, 0, {"Frequency"},
            [](const QStringList&, const TRigctlReceiverState& s, Answer& answer, TRigctlRequest&) {
                // Prefers the frequency of an open-squelch report, then the tuned frequency, then
                // the one last heard.
                std::int32_t frequency = s.SquelchOpen && s.ReportFrequency > 0 ? s.ReportFrequency : 0;
                if (frequency == 0)
                    frequency = s.TunedFrequency > 0 ? s.TunedFrequency : s.HeardFrequency;
                if (frequency <= 0)
                    answer.code = TRigctlCode::NotAvailable;
                else
                    answer.values = {QString::number(frequency)};
            }},
        {'M', "set_mode", 1, 2, {},
            [](const QStringList& a, const TRigctlReceiverState& s, Answer& answer, TRigctlRequest&) {
                bool ok = true;
                // A passband that is not an integer is reported as InvalidArgument even when the
                // mode name is unknown, because ok is checked first.
                const int passband = a.size() > 1 ? a.at(1).toInt(&ok) : 0;
                // When the mode matches the current one, the answer stays Ok with no values, which
                // Write sends as "RPRT 0".
                const int mode = ReceiveModeForRigctl(a.at(0).toUpper(), passband);
                if (!ok)
                    answer.code = TRigctlCode::InvalidArgument;
                else if (mode < 0)
                    answer.code = TRigctlCode::NotAvailable;
                // Varnock has no command that changes the receiver's mode outside a memory channel: only the
                // mode it is in already can be "set".
                else if (mode != s.ReceiveMode)
                    answer.code = TRigctlCode::NotImplemented;
            }},
        {'m', "get_mode", 0, 0, {"Mode", "Passband"},
            [](const QStringList&, const TRigctlReceiverState& s, Answer& answer, TRigctlRequest&) {
                if (s.ReceiveMode < 0 || s.ReceiveMode >= ModeCount)
                    answer.code = TRigctlCode::NotAvailable;
                else
                    answer.values
                        = {RigctlModeName(s.ReceiveMode), QString::number(RigctlPassband(s.ReceiveMode))};
            }},
        {'l', "get_level", 1, 1, {"Level Value"},
            [](const QStringList& a, const TRigctlReceiverState& s, Answer& answer, TRigctlRequest&) {
                // Level names are upper-cased before matching, so "strength" is accepted as well.
                const QString level = a.at(0).toUpper();
                if (level == QLatin1String("STRENGTH"))
                    answer.values = {QString::number(RigctlStrength(s.SignalLevel))};
                else if (level == QLatin1String("RAWSTR"))
                    answer.values = {QString::number(s.SignalLevel)};
                else
                    answer.code = TRigctlCode::NotAvailable;
            }},
        {0, "get_dcd", 0, 0, {"DCD"},
            [](const QStringList&, const TRigctlReceiverState& s, Answer& answer, TRigctlRequest&) {
                answer.values = {s.SquelchOpen ? QStringLiteral("1") : QStringLiteral("0")};
            }},
        {0, "dump_state", 0, 0, {},
            [](const QStringList&, const TRigctlReceiverState&, Answer& answer, TRigctlRequest&) {
                // The whole state is one value sent as a block, so Write puts no label before it.
                answer.values = {QString::fromLatin1(DumpState)};
                answer.block = true;
            }},
        {0, "chk_vfo", 0, 0, {"ChkVFO"},
            [](const QStringList&, const TRigctlReceiverState&, Answer& answer, TRigctlRequest&) {
                answer.values = {QStringLiteral("0")};
            }},
        {0, "get_powerstat", 0, 0, {"Power Status"},
            [](const QStringList&, const TRigctlReceiverState&, Answer&, TRigctlRequest& request) {
                // Power status is not in the snapshot; the request is answered later through
                // Complete.
                request = {TRigctlRequest::PowerStatus, 0};
            }},
        {'s', "get_split_vfo", 0, 0, {"Split", "TX VFO"},
            [](const QStringList&, const TRigctlReceiverState&, Answer& answer, TRigctlRequest&) {
                answer.values = {QStringLiteral("0"), QStringLiteral("VFOA")};
            }},
        {'v', "get_vfo", 0, 0, {"VFO"},
            [](const QStringList&, const TRigctlReceiverState&, Answer& answer, TRigctlRequest&) {
                answer.values = {QStringLiteral("VFOA")};
            }},
        {'t', "get_ptt", 0, 0, {"PTT"},
            [](const QStringList&, const TRigctlReceiverState&, Answer& answer, TRigctlRequest&) {
                answer.values = {QStringLiteral("0")};
            }},
        {'_', "get_info", 0, 0, {"Info"},
            [](const QStringList&, const TRigctlReceiverState&, Answer& answer, TRigctlRequest&) {
                answer.values = {QStringLiteral("Varnock " VARNOCK_VERSION)};
            }},
        {'q', "quit", 0, 0, {}, nullptr},
        {'Q', "exit", 0, 0, {}, nullptr},
    };

    QByteArray text = line;
    // '\\' starts a long name and '_' is a short name; '\\', '_', '?' and '#' are kept as typed
    // and never select the extended form. '+' asks for records on separate lines; any other
    // punctuation becomes the separator between records.
    if (!text.isEmpty() && std::ispunct(static_cast<unsigned char>(text.at(0))) && text.at(0) != '\\'
        && text.at(0) != '?' && text.at(0) != '_' && text.at(0) != '#') {
        parsed.extended = true;
        parsed.separator = text.at(0) == '+' ? '\n' : text.at(0);
        text.remove(0, 1);
    }
    QByteArray name;
    if (text.startsWith('\\')) {
        int end = 1;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text.at(end))))
            ++end;
        name = text.mid(1, end - 1);
        rest = text.mid(end);
    } else if (text == "exit" || text.startsWith("exit ")) {
        name = "exit";
    } else if (!text.isEmpty()) {
        name = text.left(1);
        rest = text.mid(1);
    }
    parsed.name = QString::fromLatin1(name);
    for (const Command& command : Commands) {
        // A one-character name matches a short name, and any name can match a long name, so "\f"
        // and "f" both find get_freq.
        if ((name.size() == 1 && command.shortName != 0 && name.at(0) == command.shortName)
            || name == command.longName) {
            parsed.name = QString::fromLatin1(command.longName);
            return &command;
        }
    }
    return nullptr;
}

// ---- The session ----

TRigctlSession::Status TRigctlSession::Receive(
    const QByteArray& bytes, const TRigctlReceiverState& state, int maxLines)
{
    // New bytes are ignored once the session is closing or dropped.
    if (status == Status::Closing || status == Status::Dropped)
        return status;
    input += bytes;
    // The limit covers the whole unanswered buffer, so a client that keeps sending while a request
    // waits for Complete is dropped.
    if (input.size() > MaxBufferedInput) {
        Drop(QStringLiteral("more than %1 bytes sent without waiting for the answers").arg(MaxBufferedInput));
        return status;
    }
    return Run(state, maxLines);
}

// Ignored unless a request is pending. Writes the answer with the pending command's labels,
// including a value only on success, and returns to Ready without running the lines buffered
// meanwhile; the caller resumes those through Continue.
TRigctlSession::Status TRigctlSession::Complete(const TRigctlResult& result)
{
    if (status != Status::Waiting)
        return status;
    Answer answer;
    answer.code = result.code;
    answer.labels = pendingCommand->labels;
    if (result.code == TRigctlCode::Ok && !result.value.isEmpty())
        answer.values = {result.value};
    if (answer.code != TRigctlCode::Ok)
        ++errors;
    Write(pendingParsed, answer);
    pending = {};
    pendingCommand = nullptr;
    status = Status::Ready;
    return status;
}

TRigctlSession::Status TRigctlSession::Continue(const TRigctlReceiverState& state, int maxLines)
{
    return Run(state, maxLines);
}

QByteArray TRigctlSession::TakeOutput()
{
    QByteArray taken;
    taken.swap(output);
    return taken;
}

// Handles at most maxLines lines per call, or all of them when maxLines is negative. Stops early
// when a command waits, closes or drops the session, or when no complete line is left. Blank and
// comment lines also count towards maxLines.
TRigctlSession::Status TRigctlSession::Run(const TRigctlReceiverState& state, int maxLines)
{
    for (int answered = 0; status == Status::Ready && (maxLines < 0 || answered < maxLines); ++answered) {
        const qsizetype end = input.indexOf('\n');
        // A partial line without a newline waits for more bytes, unless it already exceeds
        // MaxLineLength.
        if (end < 0) {
            if (input.size() > MaxLineLength)
                Drop(QStringLiteral("line longer than %1 bytes").arg(MaxLineLength));
            break;
        }
        if (end > MaxLineLength) {
            Drop(QStringLiteral("line longer than %1 bytes").arg(MaxLineLength));
            break;
        }
        QByteArray line = input.left(end);
        input.remove(0, end + 1);
        // Dropping the carriage return lets CRLF line ends work like LF.
        if (line.endsWith('\r'))
            line.chop(1);
        AnswerLine(line, state);
    }
    return status;
}

// Answers with one InvalidArgument report and discards the unread input. The reason is kept for
// the owner, and Run stops because the status leaves Ready.
void TRigctlSession::Drop(const QString& reason)
{
    output += "RPRT " + QByteArray::number(int(TRigctlCode::InvalidArgument)) + '\n';
    ++errors;
    input.clear();
    dropReason = reason;
    status = Status::Dropped;
}

void TRigctlSession::AnswerLine(const QByteArray& line, const TRigctlReceiverState& state)
{
    // Blank lines and lines starting with '#' get no answer and are not counted as commands.
    if (line.trimmed().isEmpty() || line.startsWith('#'))
        return;
    ++commands;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        // Any control character except tab, or any non-ASCII byte, rejects the whole line with a
        // plain InvalidArgument report, whatever form the line asked for.
        if ((byte < 0x20 && c != '\t') || byte >= 0x7f) {
            ++errors;
            Answer invalid;
            invalid.code = TRigctlCode::InvalidArgument;
            Write({}, invalid);
            return;
        }
    }
    Parsed parsed;
    QByteArray rest;
    const Command* command = Find(line, parsed, rest);
    const QStringList arguments
        = QString::fromLatin1(rest).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    parsed.arguments = arguments;
    Answer answer;
    if (command == nullptr) {
        answer.code = TRigctlCode::NotImplemented;
    } else if (command->run == nullptr) {
        status = Status::Closing;
        return;
    } else if (arguments.size() < command->minimumArguments || arguments.size() > command->maximumArguments) {
        answer.code = TRigctlCode::InvalidArgument;
    } else {
        TRigctlRequest request;
        command->run(arguments, state, answer, request);
        // A request stores the parsed line and the command for Complete; the answer filled so far
        // is discarded.
        if (request.kind != TRigctlRequest::None) {
            pending = request;
            pendingParsed = parsed;
            pendingCommand = command;
            status = Status::Waiting;
            return;
        }
        // Labels are attached only here and in Complete, so rejected commands carry none.
        answer.labels = command->labels;
    }
    if (answer.code != TRigctlCode::Ok)
        ++errors;
    Write(parsed, answer);
}

// In plain form, success sends one line per value and no report, while an error or an empty answer
// sends a lone "RPRT n". In extended form, a header of the long name and arguments comes first,
// then the labelled values, then the report, all joined by the separator and ended with a newline.
// Example: "+\get_mode" in FM gives "get_mode:\nMode: FM\nPassband: 12000\nRPRT 0\n", and ";m"
// gives "get_mode:;Mode: FM;Passband: 12000;RPRT 0\n".
void TRigctlSession::Write(const Parsed& parsed, const Answer& answer)
{
    const QByteArray code = "RPRT " + QByteArray::number(int(answer.code));
    if (!parsed.extended) {
        if (answer.code != TRigctlCode::Ok || answer.values.isEmpty()) {
            output += code + '\n';
            return;
        }
        for (const QString& value : answer.values)
            output += value.toLatin1() + '\n';
        return;
    }
    QByteArrayList records;
    QByteArray header = parsed.name.toLatin1() + ':';
    if (!parsed.arguments.isEmpty())
        header += ' ' + parsed.arguments.join(QLatin1Char(' ')).toLatin1();
    records.append(header);
    if (answer.code == TRigctlCode::Ok) {
        for (int i = 0; i < answer.values.size(); ++i) {
            // Only the first two values can have a label, since a Command holds two; block answers
            // and later values are sent bare.
            const char* label = answer.block || i >= 2 ? nullptr : answer.labels[i];
            records.append(label ? QByteArray(label) + ": " + answer.values.at(i).toLatin1()
                                 : answer.values.at(i).toLatin1());
        }
    }
    records.append(code);
    output += records.join(parsed.separator) + '\n';
}
