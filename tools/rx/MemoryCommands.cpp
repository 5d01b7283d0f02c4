/*
 * Runs the receiver memory, search bank and pass frequency commands of the varnock-rx tool, and
 * reports an empty result when the first word is not one of its commands. Parse collects options
 * and words. RunCommand checks which options go together, opens the optional database and builds
 * either a plain TAOR8200 or a database-mirrored TDBAOR8200 on the single given port, then hands
 * over to Run or RunBankCommand. Command-line operands and CSV rows pass through the same value
 * checks, which throw FieldError; that becomes a UsageError (exit 2) for operands, or a
 * runtime_error naming the file line (exit 1) for rows. Series of transfers run with squelch
 * reporting switched off and put back afterwards.
 */
#include "MemoryCommands.h"

#include "data/DataModuleUnit.h"
#include "receiver/DBAOR8200Unit.h"
#include "receiver/FindAOR8200Unit.h"
#include "support/EventLogUnit.h"
#include "support/ProgramFilesUnit.h"
#include "tables/ScanBankMemoriesUnit.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

// Help text for the commands Parse recognizes; the limits it names (CHANNEL 0-99, SIZE 10-90, the
// attempt defaults, the two-minute re-sort wait) should stay in step with the checks and constants
// below.
const char MemoryUsage[] = R"(
Receiver discovery (no --port):
  find [DEVICE...]         try the devices (or the system's serial ports) and print the one the receiver is on

Memories, search banks and pass frequencies (CSV with a header line; frequencies and steps in Hz, flags 0/1):
  read-memory BANK CHANNEL
  dump-memories [BANK...]  every channel of the banks (all banks when none is given; a bank of size 0 is
                           skipped)
  write-memory BANK CHANNEL FREQUENCY STEP MODE [--auto] [--pass] [--att] [--text TEXT]
  delete-memory BANK CHANNEL
  delete-bank BANK
  load-memories FILE       write every row of a dump-memories CSV (rows with Empty 1 delete); nothing is
                           written when a row does not parse, names a channel twice or one beyond its
                           bank's size; after a failure the lines written so far are named
  read-search BANK
  write-search BANK LOWER UPPER STEP MODE [--auto] [--att DIGIT] [--text TEXT]
  read-pass BANK INDEX     print the pass frequency, or -1 for an empty slot
  delete-pass BANK INDEX|all
  sort-bank BANK           sort the scan bank by frequency, as the scan bank editor does (needs --db)
  set-bank-size BANK SIZE  give the scan bank SIZE channels (10-90) and its pair's other half the rest,
                           waiting for the receiver's re-sort (up to two minutes) and then writing the pair's
                           memories back in their order, as the scan bank editor does (needs --db)
      --attempts N         failed tries the sort may spend in all, or the size change on one channel
                           (default 100 and 101)
      --db FILE            go through the database copy in FILE (a Varnock.ABS): reads come from the copy
                           when it holds the value, everything read or written is stored there
      --no-copy            with --db, always read the receiver (and still store)
The memories sort-bank and set-bank-size move are kept in the --db file until they are on the receiver again;
the next sort-bank of the bank puts back what a stopped or cut-off run left out.
MODE is WFM, NFM, AM, USB, LSB, CW, SFM, WAM or NAM (or its digit 0-8).
)";

namespace {

// Column order shared by MemoryRow and ParseMemoryRow, so a dump-memories file loads back
// unchanged; error messages also pick a column name from here by its index.
const QStringList MemoryColumns {
    "Bank", "Channel", "Empty", "Pass", "Frequency", "Step", "Auto", "Mode", "Attenuator", "Text"};
// Column order of SearchRow; search rows are printed but never parsed back.
const QStringList SearchColumns {
    "Bank", "Empty", "Lower", "Upper", "Step", "Auto", "Mode", "Attenuator", "Text"};

// Caught in RunMemoryTool, printed with the tool's name and turned into exit code 2.
struct UsageError {
    QString message;
};

// A value that does not do: which column and why.
struct FieldError {
    QString column;
    QString problem;
};

// Every option is collected whatever the command is, and options a command does not use are
// ignored; words holds the command word followed by its operands in order.
struct Arguments {
    QString port;
    QString database;
    bool noCopy = false;
    bool autoMode = false;
    bool pass = false;
    bool attenuator = false;
    // Only write-search fills this (see Parse); the plain attenuator flag serves write-memory.
    std::optional<QString> attenuatorDigit;
    std::optional<QString> text;
    // Kept as text and checked against 1-100000 only once a bank command is known to use it.
    std::optional<QString> attempts;
    QStringList words;
};

bool IsOwnCommand(const QString& word)
{
    static const std::set<QString> commands {"find", "read-memory", "dump-memories", "write-memory",
        "delete-memory", "delete-bank", "load-memories", "read-search", "write-search", "read-pass",
        "delete-pass", "sort-bank", "set-bank-size"};
    return commands.count(word) > 0;
}

// Empty when the arguments are not for these commands.
std::optional<Arguments> Parse(const QStringList& args)
{
    // The loop starts at index 1, so the first argument is never looked at.
    Arguments a;
    for (int i = 1; i < args.size(); ++i) {
        const QString& word = args.at(i);
        // Takes the next argument as this option's value and advances i past it, so the value is
        // not also read as a word; an option given last has no value and is a usage error, even
        // before the command is known.
        const auto value = [&]() -> QString {
            if (i + 1 >= args.size())
                throw UsageError {word + " needs a value"};
            return args.at(++i);
        };
        // Help anywhere on the line gives the empty result, unless an earlier option lacked its
        // value.
        if (word == "--help" || word == "-h")
            return std::nullopt;
        if (word == "--port")
            a.port = value();
        else if (word == "--db")
            a.database = value();
        else if (word == "--no-copy")
            a.noCopy = true;
        else if (word == "--auto")
            a.autoMode = true;
        else if (word == "--pass")
            a.pass = true;
        else if (word == "--att" && !a.words.isEmpty() && a.words.first() == "write-search")
            a.attenuatorDigit = value();
        else if (word == "--att")
            a.attenuator = true;
        else if (word == "--text")
            a.text = value();
        else if (word == "--attempts")
            a.attempts = value();
        else
            a.words << word; // an unknown option is judged below, once the command is known
    }
    // Not one of these commands: the arguments are left alone, even if they held options known
    // here.
    if (a.words.isEmpty() || !IsOwnCommand(a.words.first()))
        return std::nullopt;
    // Unknown options are rejected only after the command is known to be ours, so options of other
    // commands never raise an error here.
    for (const QString& word : a.words)
        if (word.startsWith("--"))
            throw UsageError {"unknown option " + word};
    return a;
}

// Flushed after every line, so rows of a long dump appear as each channel is read, and rows
// printed before a failure are already out.
void PrintLine(const QString& line)
{
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The tool has no window: the event log goes to standard error.
class StandardErrorLog : public EventLogSink {
public:
    // Registers itself as the event log sink for its lifetime and unregisters on destruction;
    // copying is deleted so one object never unregisters another's registration.
    StandardErrorLog() { SetEventLogSink(this); }
    ~StandardErrorLog() override { SetEventLogSink(nullptr); }
    StandardErrorLog(const StandardErrorLog&) = delete;
    StandardErrorLog& operator=(const StandardErrorLog&) = delete;
    void AppendLine(const EventLogLine& line) override
    {
        std::fprintf(stderr, "%s\n", line.text.toLocal8Bit().constData());
    }
};

// ---- Values ----

// A bad field is shown in a message, but never more than 80 characters of it.
QString Shown(const QString& text)
{
    // A 100-character value shows as its first 80 characters followed by "... (100 characters)".
    constexpr int Longest = 80;
    if (text.size() <= Longest)
        return text;
    return text.left(Longest) + QStringLiteral("... (%1 characters)").arg(text.size());
}

// Parsed as 64-bit after trimming, so a value beyond int range fails the bound check instead of
// wrapping; callers pass bounds within int, which keeps the final cast exact. " 42 " gives 42,
// while "4.2" and "1e3" fail.
int WholeNumber(const QString& text, const QString& column, qint64 low, qint64 high)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < low || value > high)
        throw FieldError {column,
            QStringLiteral("'%1' is no whole number from %2 to %3").arg(Shown(text)).arg(low).arg(high)};
    return int(value);
}

// Exact match only, with no trimming: " 1" and "true" both fail.
bool FlagValue(const QString& text, const QString& column)
{
    if (text != "0" && text != "1")
        throw FieldError {column, QStringLiteral("'%1' is neither 0 nor 1").arg(Shown(text))};
    return text == "1";
}

// The character is checked to be ASCII before it is narrowed to char, so a wider character cannot
// pass the letter test through truncation; allowed decides the bank kind and kind only words the
// message.
char BankValue(const QString& text, const QString& column, bool (*allowed)(char), const char* kind)
{
    if (text.size() != 1 || text.at(0).unicode() > 127 || !allowed(char(text.at(0).unicode())))
        throw FieldError {
            column, QStringLiteral("'%1' is no %2 bank letter").arg(Shown(text), QLatin1String(kind))};
    return char(text.at(0).unicode());
}

// Accepts a mode's name in any letter case or its index written as a plain number; modes are tried
// in index order and the first match wins.
AOR8200RxModeType ModeValue(const QString& text, const QString& column)
{
    for (int mode = 0; mode < AOR8200RxModeCount; ++mode)
        if (text.compare(RxModeName(AOR8200RxModeType(mode)), Qt::CaseInsensitive) == 0
            || text == QString::number(mode))
            return AOR8200RxModeType(mode);
    throw FieldError {column, QStringLiteral("'%1' is no receive mode").arg(Shown(text))};
}

// At most 12 characters, each with a code from 32 to 255; leading and trailing spaces are kept.
QString TextValue(const QString& text, const QString& column)
{
    if (text.size() > 12)
        throw FieldError {column, QStringLiteral("'%1' is longer than 12 characters").arg(Shown(text))};
    for (const QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 255)
            throw FieldError {
                column, QStringLiteral("'%1' holds a character the receiver cannot show").arg(Shown(text))};
    return text;
}

// The same checks for the command line: a bad operand is a usage error.
template <class Check> auto Operand(Check check)
{
    try {
        return check();
    } catch (const FieldError& e) {
        throw UsageError {e.column + ": " + e.problem};
    }
}

// ---- CSV ----

QString CsvField(const QString& value)
{
    // Leading or trailing spaces trigger quoting too, so they stay visible in the file; a"b is
    // written as "a""b".
    const bool quote
        = value.contains(',') || value.contains('"') || value.startsWith(' ') || value.endsWith(' ');
    if (!quote)
        return value;
    return '"' + QString(value).replace("\"", "\"\"") + '"';
}

QString Flag01(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

// Text is the only field that can need quoting; the mode goes out by name, which ModeValue accepts
// on loading.
QString MemoryRow(const MemoryChannelRecord& r)
{
    return QStringList {QString(QLatin1Char(r.Bank)), QString::number(r.Channel), Flag01(r.IsEmpty),
        Flag01(r.PassFlag), QString::number(r.Frequency), QString::number(r.StepSize), Flag01(r.AutoMode),
        RxModeName(r.ReceiveMode), Flag01(r.Attenuator), CsvField(r.Text.ToString())}
        .join(',');
}

// The attenuator goes out as a number, not as 0/1, since search banks take a digit (see
// WriteSearch).
QString SearchRow(const SearchBankRecord& r)
{
    return QStringList {QString(QLatin1Char(r.Bank)), Flag01(r.IsEmpty), QString::number(r.LowerFrequency),
        QString::number(r.UpperFrequency), QString::number(r.StepSize), Flag01(r.AutoMode),
        RxModeName(r.ReceiveMode), QString::number(r.Attenuator), CsvField(r.Text.ToString())}
        .join(',');
}

// One line into its fields; quoted fields may hold commas and doubled quotes.
QStringList SplitCsvLine(const QString& line, const QStringList& columns)
{
    // quoted holds while inside quotes; wasQuoted marks a field that began with a quote, after
    // whose closing quote only a comma may follow. "a,b",c splits into a,b and c; a trailing comma
    // adds an empty last field, and an empty line gives one empty field.
    QStringList fields;
    QString field;
    bool quoted = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            // Inside quotes a doubled quote stands for one quote character.
            if (c == '"' && i + 1 < line.size() && line.at(i + 1) == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"' && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == ',') {
            fields << field;
            field.clear();
            wasQuoted = false;
        } else if (wasQuoted) {
            // The error names the column by the number of fields completed so far, or "?" beyond
            // the known columns.
            throw FieldError {columns.value(int(fields.size()), "?"), "text after the closing quote"};
        } else {
            field += c;
        }
    }
    if (quoted)
        throw FieldError {columns.value(int(fields.size()), "?"), "quote not closed"};
    fields << field;
    return fields;
}

MemoryChannelRecord ParseMemoryRow(const QString& line)
{
    const QStringList f = SplitCsvLine(line, MemoryColumns);
    // The first missing column is the one at the count of fields found: a row of 8 fields reports
    // Attenuator missing.
    if (f.size() < MemoryColumns.size())
        throw FieldError {MemoryColumns.at(f.size()), "missing"};
    // Too many fields: the count stands in the column place, as "column 11: only 10 columns
    // expected".
    if (f.size() > MemoryColumns.size())
        throw FieldError {QStringLiteral("%1").arg(f.size()),
            QStringLiteral("only %1 columns expected").arg(MemoryColumns.size())};
    MemoryChannelRecord r;
    r.Bank = BankValue(
        f.at(0), "Bank", [](char c) { return IsScanBankLetter(c); }, "scan");
    // 0-99 is all the row itself can check; the bank's real size on the receiver is checked in
    // LoadMemories.
    r.Channel = WholeNumber(f.at(1), "Channel", 0, 99);
    r.IsEmpty = FlagValue(f.at(2), "Empty");
    r.PassFlag = FlagValue(f.at(3), "Pass");
    r.Frequency = WholeNumber(f.at(4), "Frequency", 0, 2147483647);
    r.StepSize = WholeNumber(f.at(5), "Step", 0, 999999);
    r.AutoMode = FlagValue(f.at(6), "Auto");
    r.ReceiveMode = ModeValue(f.at(7), "Mode");
    r.Attenuator = FlagValue(f.at(8), "Attenuator");
    r.Text = TextValue(f.at(9), "Text");
    return r;
}

struct MemoryFileRow {
    // The line number in the file, counted from 1 and including skipped lines, for messages.
    int line = 0;
    MemoryChannelRecord record;
};

// Ends the load with a runtime_error, which RunMemoryTool reports with exit code 1.
[[noreturn]] void RaiseRowError(const QString& path, int line, const QString& column, const QString& problem)
{
    throw std::runtime_error(
        QStringLiteral("%1 line %2, column %3: %4").arg(path).arg(line).arg(column, problem).toStdString());
}

// Every row of the file; the first bad one, or a channel given twice, raises an error naming its line and
// column.
std::vector<MemoryFileRow> ReadMemoryFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    std::vector<MemoryFileRow> rows;
    std::map<QString, int> lineOfChannel;
    for (int number = 1; !in.atEnd(); ++number) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty() || (number == 1 && line == MemoryColumns.join(',')))
            continue;
        try {
            rows.push_back({number, ParseMemoryRow(line)});
        } catch (const FieldError& e) {
            RaiseRowError(path, number, e.column, e.problem);
        }
        // Keyed by MemoryName of bank and channel; emplace keeps the first line, so the message
        // points back to the earlier row. Two rows for one channel are refused even when both
        // delete it.
        const MemoryChannelRecord& r = rows.back().record;
        const auto [first, isNew] = lineOfChannel.emplace(MemoryName(r.Bank, r.Channel), number);
        if (!isNew)
            RaiseRowError(path, number, QStringLiteral("Channel"),
                QStringLiteral("%1 is given on line %2 already").arg(first->first).arg(first->second));
    }
    return rows;
}

// ---- Commands ----

void Require(const QStringList& words, int low, int high)
{
    // The command word itself is not counted as an operand.
    const int operands = int(words.size()) - 1;
    if (operands < low || operands > high)
        throw UsageError {"wrong number of operands for " + words.first()};
}

char ScanBankOperand(const QString& text)
{
    return Operand([&] {
        return BankValue(
            text, "BANK", [](char c) { return IsScanBankLetter(c); }, "scan");
    });
}

char SearchBankOperand(const QString& text)
{
    return Operand([&] {
        return BankValue(
            text, "BANK", [](char c) { return IsSearchBankLetter(c); }, "search");
    });
}

int NumberOperand(const QString& text, const char* name, qint64 low, qint64 high)
{
    return Operand([&] { return WholeNumber(text, QLatin1String(name), low, high); });
}

void PrintMemoryHeader()
{
    PrintLine(MemoryColumns.join(','));
}

// Squelch reports off while a series of transfers runs, as the windows do: a report arriving in the middle
// of a reply would spoil it. The switch is put back afterwards, also after a failure.
template <class Series> void WithReportsOff(TAOR8200& driver, Series series)
{
    const int reporting = driver.GetSquelchReporting();
    driver.SetSquelchReporting(0);
    try {
        series();
    } catch (...) {
        try {
            driver.SetSquelchReporting(std::uint8_t(reporting));
        } catch (const std::exception&) {
            // The first failure is the one to tell.
        }
        throw;
    }
    driver.SetSquelchReporting(std::uint8_t(reporting));
}

// The bank's size; 0 for a bank half of size 0, which the size query reports as an error like any other.
int BankSizeOrZero(TAOR8200& driver, char bank)
{
    try {
        return driver.GetScanBankSize(bank);
    } catch (const EAOR8200&) {
        // Asked again, plainly: an answer that gives this half 00 means an empty half. (The other half then
        // holds 100 channels, which two digits cannot show: the answer is longer than asked for, and the end
        // of an earlier one may stand in front of it, so only this half's part is looked for; a late or
        // split answer on a busy line is asked for again, as often as the driver retries.)
        const QString emptyHalf = bank <= 'J' ? QStringLiteral("MW %1:00 ").arg(QLatin1Char(bank))
                                              : QStringLiteral(" %1:00\r").arg(QLatin1Char(bank));
        // When no reply shows the empty-half answer, the size query's original error is rethrown;
        // an error from the repeated query itself propagates instead.
        for (int attempt = 0; attempt < driver.RetryCount; ++attempt) {
            const QString reply
                = driver.SendCommandGetResponse(QStringLiteral("MW") + QLatin1Char(bank), 14, 10);
            if (reply.contains(emptyHalf))
                return 0;
        }
        throw;
    }
}

void DumpMemories(TAOR8200& driver, const QStringList& banks)
{
    // Every bank operand is checked before the header is printed, so a bad letter prints nothing;
    // with no operands the first 20 letters of ScanBankLetters are dumped.
    std::vector<char> letters;
    for (const QString& bank : banks)
        letters.push_back(ScanBankOperand(bank));
    if (letters.empty())
        letters.assign(ScanBankLetters, ScanBankLetters + 20);
    PrintMemoryHeader();
    WithReportsOff(driver, [&] {
        for (const char bank : letters) {
            const int size = BankSizeOrZero(driver, bank);
            // Each channel is a separate read; a failure part way leaves the rows already printed
            // on standard output.
            for (int channel = 0; channel < size; ++channel) {
                MemoryChannelRecord record;
                driver.ReadMemoryRecord(bank, channel, record);
                PrintLine(MemoryRow(record));
            }
        }
    });
}

// Lines of the rows written so far, as "3-7, 9".
QString LineRanges(const std::vector<int>& lines)
{
    // Runs of consecutive numbers collapse: 3, 4, 5, 7, 9, 10 gives "3-5, 7, 9-10". Lines arrive
    // in file order, so they are ascending.
    QStringList ranges;
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t j = i;
        while (j + 1 < lines.size() && lines[j + 1] == lines[j] + 1)
            ++j;
        ranges << (i == j ? QString::number(lines[i]) : QStringLiteral("%1-%2").arg(lines[i]).arg(lines[j]));
        i = j + 1;
    }
    return ranges.join(QStringLiteral(", "));
}

void LoadMemories(TAOR8200& driver, const QString& path)
{
    // Every row is checked before the first one goes to the receiver: the file itself, then what the
    // receiver would refuse (a channel beyond its bank's size).
    const std::vector<MemoryFileRow> rows = ReadMemoryFile(path);
    std::vector<int> written;
    WithReportsOff(driver, [&] {
        // Each bank's size is asked once and cached; a bank of 40 channels with a row for channel
        // 45 stops the load here, before anything is written.
        std::map<char, int> sizes;
        for (const MemoryFileRow& row : rows) {
            const MemoryChannelRecord& r = row.record;
            if (!sizes.count(r.Bank))
                sizes[r.Bank] = BankSizeOrZero(driver, r.Bank);
            if (r.Channel >= sizes[r.Bank])
                RaiseRowError(path, row.line, QStringLiteral("Channel"),
                    QStringLiteral("bank %1 holds %2 channels on the receiver")
                        .arg(QChar(QLatin1Char(r.Bank)))
                        .arg(sizes[r.Bank]));
        }
        try {
            // Rows go out in file order, all inside the one squelch-off bracket.
            for (const MemoryFileRow& row : rows) {
                const MemoryChannelRecord& r = row.record;
                if (r.IsEmpty)
                    driver.DeleteMemory(r.Bank, r.Channel);
                else
                    driver.WriteMemory(r.Bank, r.Channel, r.PassFlag, r.Frequency, r.StepSize, r.AutoMode,
                        r.ReceiveMode, r.Attenuator, r.Text.ToString());
                // Recorded only after its transfer returns, so the row whose transfer failed is
                // not named as written.
                written.push_back(row.line);
            }
        } catch (const std::exception& e) {
            const QString done = written.empty()
                ? QStringLiteral("no row was written")
                : QStringLiteral("written before: lines %1 of %2").arg(LineRanges(written), path);
            // The receiver's error and the list of written lines are joined with CR, which
            // RunMemoryTool turns into a line break.
            throw std::runtime_error(std::string(e.what()) + "\r" + done.toStdString());
        }
    });
}

void WriteMemory(TAOR8200& driver, const Arguments& a)
{
    const QStringList& w = a.words;
    Require(w, 5, 5);
    const char bank = ScanBankOperand(w.at(1));
    const int channel = NumberOperand(w.at(2), "CHANNEL", 0, 99);
    const int frequency = NumberOperand(w.at(3), "FREQUENCY", 0, 2147483647);
    const int step = NumberOperand(w.at(4), "STEP", 0, 999999);
    const AOR8200RxModeType mode = Operand([&] { return ModeValue(w.at(5), "MODE"); });
    // Without --text the channel is written with empty text.
    const QString text = Operand([&] { return TextValue(a.text.value_or(QString()), "--text"); });
    driver.WriteMemory(bank, channel, a.pass, frequency, step, a.autoMode, mode, a.attenuator, text);
}

void WriteSearch(TAOR8200& driver, const Arguments& a)
{
    const QStringList& w = a.words;
    Require(w, 5, 5);
    const char bank = SearchBankOperand(w.at(1));
    const int lower = NumberOperand(w.at(2), "LOWER", 0, 2147483647);
    const int upper = NumberOperand(w.at(3), "UPPER", 0, 2147483647);
    const int step = NumberOperand(w.at(4), "STEP", 0, 999999);
    const AOR8200RxModeType mode = Operand([&] { return ModeValue(w.at(5), "MODE"); });
    // Without --att the search bank gets attenuator digit 0; --pass has no effect here.
    const int attenuator = NumberOperand(a.attenuatorDigit.value_or("0"), "--att", 0, 9);
    const QString text = Operand([&] { return TextValue(a.text.value_or(QString()), "--text"); });
    driver.SetSearchData(bank, lower, upper, step, a.autoMode, mode, std::uint8_t(attenuator), text);
}

void Run(TAOR8200& driver, const Arguments& a)
{
    const QStringList& w = a.words;
    const QString& command = w.first();
    if (command == "read-memory") {
        Require(w, 2, 2);
        const char bank = ScanBankOperand(w.at(1));
        MemoryChannelRecord record;
        // The header is printed only after the read succeeds, so a failed read prints nothing on
        // standard output.
        driver.ReadMemoryRecord(bank, NumberOperand(w.at(2), "CHANNEL", 0, 99), record);
        PrintMemoryHeader();
        PrintLine(MemoryRow(record));
    } else if (command == "dump-memories") {
        DumpMemories(driver, w.mid(1));
    } else if (command == "write-memory") {
        WriteMemory(driver, a);
    } else if (command == "delete-memory") {
        Require(w, 2, 2);
        const char bank = ScanBankOperand(w.at(1));
        driver.DeleteMemory(bank, NumberOperand(w.at(2), "CHANNEL", 0, 99));
    } else if (command == "delete-bank") {
        Require(w, 1, 1);
        driver.DeleteCurrentBank(ScanBankOperand(w.at(1)));
    } else if (command == "load-memories") {
        Require(w, 1, 1);
        LoadMemories(driver, w.at(1));
    } else if (command == "read-search") {
        Require(w, 1, 1);
        const SearchBankRecord record = driver.ReadSearchBankRecord(SearchBankOperand(w.at(1)));
        PrintLine(SearchColumns.join(','));
        PrintLine(SearchRow(record));
    } else if (command == "write-search") {
        WriteSearch(driver, a);
    } else if (command == "read-pass") {
        Require(w, 2, 2);
        const char bank = SearchBankOperand(w.at(1));
        PrintLine(QString::number(driver.ReadPassFrequency(bank, NumberOperand(w.at(2), "INDEX", 0, 99))));
    } else if (command == "delete-pass") {
        Require(w, 2, 2);
        const char bank = SearchBankOperand(w.at(1));
        // Only the exact word "all" deletes every pass frequency; anything else must be an index
        // 0-99.
        if (w.at(2) == "all")
            driver.DeleteAllPassFrequencies(bank);
        else
            driver.DeletePassFrequencyIndex(bank, NumberOperand(w.at(2), "INDEX", 0, 99));
    }
}

bool IsBankCommand(const QString& command)
{
    return command == "sort-bank" || command == "set-bank-size";
}

// The scan bank editor's sort and pair size change, with the squelch reports off as in its bracket.
void RunBankCommand(TDBAOR8200& driver, TDataModule1& tables, const Arguments& a)
{
    const QStringList& w = a.words;
    const bool sort = w.first() == "sort-bank";
    Require(w, sort ? 1 : 2, sort ? 1 : 2);
    const char bank = ScanBankOperand(w.at(1));
    const int size = sort ? 0 : NumberOperand(w.at(2), "SIZE", 10, 90);
    TScanBankMemories memories(driver, tables);
    if (a.attempts) {
        const int attempts = NumberOperand(*a.attempts, "--attempts", 1, 100000);
        memories.SortAttemptLimit = attempts;
        memories.RewriteAttemptLimit = attempts;
    }
    // Two minutes, handed to AwaitResort as the callback SetBankPairSize uses to wait for the
    // receiver's re-sort.
    constexpr int ResortLimitMs = 120000;
    WithReportsOff(driver, [&] {
        if (sort)
            memories.SortBank(bank);
        else
            memories.SetBankPairSize(bank, size, [&] { return memories.AwaitResort(bank, ResortLimitMs); });
    });
}

int Find(const QStringList& devices)
{
    // The port table holds exactly the given devices, so the port number the search ends on maps
    // back to one of them for printing.
    SetSerialPortTable(devices);
    TAOR8200 driver;
    TFindAOR8200Hooks hooks;
    // A tool answers at once: no lingering over the result.
    hooks.Pause = [](int ms) {
        if (ms < 1000)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
    if (!SearchForAOR8200(driver, hooks)) {
        std::fputs("AOR8200 not found\n", stderr);
        return 1;
    }
    PrintLine(SerialPortDevice(driver.GetCommPortNumber()));
    return 0;
}

// The data module opens the file as the program's own database (NAME.ABS beside a program NAME).
std::unique_ptr<TDataModule1> OpenDatabase(const QString& path)
{
    // Data.ABS in /x gives program /x/Data, whose .ABS name is the file again; data.txt gives
    // data.ABS, which differs, and is refused. The executable path is set before the data module
    // is built so the module finds this file.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString program = ChangeFileExt(absolute, QString());
    if (ChangeFileExt(program, QStringLiteral(".ABS")) != absolute)
        throw UsageError {"--db needs a file named NAME.ABS"};
    SetExecutablePathForTesting(program);
    return std::make_unique<TDataModule1>();
}

int RunCommand(const Arguments& a)
{
    if (a.words.first() == "find") {
        if (!a.database.isEmpty() || !a.port.isEmpty())
            throw UsageError {"find takes devices, not --port or --db"};
        return Find(a.words.mid(1));
    }
    if (a.port.isEmpty())
        throw UsageError {"--port DEVICE is required"};
    if (a.noCopy && a.database.isEmpty())
        throw UsageError {"--no-copy needs --db"};
    if (a.attempts && !IsBankCommand(a.words.first()))
        throw UsageError {"--attempts is for sort-bank and set-bank-size"};
    if (IsBankCommand(a.words.first()) && a.database.isEmpty())
        throw UsageError {a.words.first()
            + " needs --db FILE: the memories it moves are kept there until they are on the receiver again"};
    // Declared before the driver, which is handed tables.get(), so the driver is destroyed first
    // and never outlives the tables.
    std::unique_ptr<TDataModule1> tables;
    if (!a.database.isEmpty())
        tables = OpenDatabase(a.database);
    // The table holds only the given device, so port number 1 below selects it.
    SetSerialPortTable({a.port});
    std::unique_ptr<TAOR8200> driver;
    if (tables) {
        auto mirrored = std::make_unique<TDBAOR8200>(nullptr, tables.get());
        mirrored->UseDatabaseCopy = !a.noCopy;
        // Bank commands need the mirrored driver's own type and are run from here rather than
        // through Run.
        if (IsBankCommand(a.words.first())) {
            mirrored->SetCommPortNumber(1);
            RunBankCommand(*mirrored, *tables, a);
            return 0;
        }
        driver = std::move(mirrored);
    } else {
        driver = std::make_unique<TAOR8200>();
    }
    driver->SetCommPortNumber(1);
    Run(*driver, a);
    return 0;
}

} // namespace

std::optional<int> RunMemoryTool(const QStringList& arguments)
{
    std::optional<Arguments> parsed;
    try {
        parsed = Parse(arguments);
        if (!parsed)
            return std::nullopt;
        // Created only after parsing succeeds, so nothing is registered for other commands; it is
        // destroyed before a handler runs, so errors are printed directly to standard error.
        StandardErrorLog log;
        return RunCommand(*parsed);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "varnock-rx: %s\n", e.message.toLocal8Bit().constData());
        return 2;
    } catch (const std::exception& e) {
        // The driver's messages separate their lines with CR.
        std::fprintf(
            stderr, "%s\n", QString::fromStdString(e.what()).replace('\r', '\n').toLocal8Bit().constData());
        return 1;
    }
}
