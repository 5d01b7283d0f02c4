/*
 * Moves three database tables to and from CSV text: the frequency lookup and special frequency
 * tables both ways, and the frequency log out only. Each table is described once as a list of
 * columns, each with a parser and a formatter, and its first KeyCount columns form the key. Export
 * selects the columns in key order, formats each value, puts an apostrophe before formula-like
 * cells and joins the quoted records with CRLF. Import streams the file one record at a time, maps
 * header names to columns, parses each row, refuses duplicate keys and overlong texts, and
 * inserts, updates or leaves each row inside one transaction.
 */
#include "tables/CsvExchangeUnit.h"

#include "data/DataModuleUnit.h"
#include "data/SqlStatementUnit.h"
#include "receiver/AOR8200Unit.h"
#include "support/Colour.h"
#include "support/DateTimeUnit.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>

#include <deque>
#include <functional>
#include <optional>

namespace {

QString LinePrefix(int line, int column)
{
    // Column 0 means the error concerns the whole line, so only the line is named.
    return column > 0 ? QStringLiteral("line %1, column %2: ").arg(line).arg(column)
                      : QStringLiteral("line %1: ").arg(line);
}

bool IsLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Consumes one line end (CRLF, LF or CR) at i.
void SkipLineEnd(const QString& text, qsizetype& i)
{
    // A CR followed by LF counts as one line end, and a lone CR or a lone LF is one as well. The
    // caller must make sure i lies inside the text.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
        ++i;
    ++i;
}

} // namespace

// what() carries the prefixed message. The line, the column and the bare reason are also kept
// apart so a caller can shift the line, as TCsvRecordStream does.
ECsvFormatError::ECsvFormatError(int line, int column, const QString& reason)
    : std::runtime_error((LinePrefix(line, column) + reason).toStdString())
    , FLine(line)
    , FColumn(column)
    , FReason(reason)
{
}

// ---------------------------------------------------------------------------------------------------------------
// RFC 4180 text

namespace {

class TCsvReader {
public:
    explicit TCsvReader(const QString& text)
        : Text(text)
    {
        // A leading byte order mark is skipped so it does not become part of the first header
        // name.
        if (!Text.isEmpty() && Text.front() == QChar(0xFEFF))
            Position = 1;
    }

    std::vector<TCsvRecord> Records()
    {
        std::vector<TCsvRecord> records;
        while (Position < Text.size()) {
            // A blank line gives no record but still moves the line count on. A line holding only
            // spaces is a record with one field.
            if (IsLineEnd(Text[Position])) {
                SkipLineEnd(Text, Position);
                ++Line;
                continue;
            }
            records.push_back(Record());
        }
        return records;
    }

private:
    TCsvRecord Record()
    {
        TCsvRecord record;
        record.Line = Line;
        for (;;) {
            // Columns count from 1, so the first field of a record is column 1.
            const int column = int(record.Fields.size()) + 1;
            record.Fields << (Position < Text.size() && Text[Position] == u'"' ? QuotedField(column)
                                                                               : PlainField(column));
            if (Position < Text.size() && Text[Position] == u',') {
                ++Position;
                continue;
            }
            // At the end of the text there is no line end to skip, so a last record without CRLF
            // is still returned.
            if (Position < Text.size()) {
                SkipLineEnd(Text, Position);
                ++Line;
            }
            return record;
        }
    }

    QString PlainField(int column)
    {
        QString field;
        // Stops at a comma or a line end, which Record then consumes. Spaces are kept as part of
        // the field.
        while (Position < Text.size() && Text[Position] != u',' && !IsLineEnd(Text[Position])) {
            if (Text[Position] == u'"')
                throw ECsvFormatError(Line, column,
                    QStringLiteral("a quote inside an unquoted field (quote the whole field and double "
                                   "the quotes inside it)"));
            field += Text[Position++];
        }
        return field;
    }

    QString QuotedField(int column)
    {
        // An unclosed quote is reported at the line where the field opened, not where the text ran
        // out.
        const int startLine = Line;
        QString field;
        ++Position;
        for (;;) {
            if (Position >= Text.size())
                throw ECsvFormatError(startLine, column, QStringLiteral("the quoted field is never closed"));
            const QChar c = Text[Position++];
            if (c == u'"') {
                // Two quotes in a row stand for one literal quote, and a single quote closes the
                // field.
                if (Position < Text.size() && Text[Position] == u'"') {
                    field += u'"';
                    ++Position;
                    continue;
                }
                break;
            }
            // Line breaks inside the field are kept and counted, with CRLF counted once: the CR
            // adds nothing and the LF after it adds the line.
            if (c == u'\n' || (c == u'\r' && !(Position < Text.size() && Text[Position] == u'\n')))
                ++Line;
            field += c;
        }
        // Only a comma, a line end or the end of the text may follow the closing quote, so "a"b is
        // refused.
        if (Position < Text.size() && Text[Position] != u',' && !IsLineEnd(Text[Position]))
            throw ECsvFormatError(Line, column, QStringLiteral("text after the closing quote"));
        return field;
    }

    const QString& Text;
    qsizetype Position = 0;
    int Line = 1;
};

QString QuotedIfNeeded(const QString& field)
{
    // A field needs quoting when it holds a comma, a quote or a line end, or when it starts or
    // ends with whitespace that a trimming reader would lose. For example, a"b is written as
    // "a""b".
    const bool needed = field.contains(u',') || field.contains(u'"') || field.contains(u'\r')
        || field.contains(u'\n') || (!field.isEmpty() && (field.front().isSpace() || field.back().isSpace()));
    if (!needed)
        return field;
    QString quoted = field;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

std::vector<TCsvRecord> ParseCsv(const QString& text)
{
    return TCsvReader(text).Records();
}

QString CsvRecordText(const QStringList& fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields)
        quoted << QuotedIfNeeded(field);
    // Every record, the last one included, ends with CRLF.
    return quoted.join(u',') + QStringLiteral("\r\n");
}

namespace {
// Whether cell is apostrophes (any number, also none) followed by a character a spreadsheet would run.
bool StartsLikeFormula(const QString& cell)
{
    // Leading apostrophes are skipped before the test, so ''=1 still counts. As a result,
    // neutralising always adds one apostrophe and restoring removes exactly one.
    qsizetype i = 0;
    while (i < cell.size() && cell[i] == u'\'')
        ++i;
    return i < cell.size() && QStringView(u"=+-@").contains(cell[i]);
}
} // namespace

QString NeutralisedCsvCell(const QString& cell)
{
    // =SUM(A1) is written as '=SUM(A1), and '=x as ''=x, so an apostrophe the value already had
    // survives the round trip.
    return StartsLikeFormula(cell) ? u'\'' + cell : cell;
}

QString RestoredCsvCell(const QString& cell)
{
    // An apostrophe is removed only when formula-like text follows it. 'abc stays as it is, since
    // NeutralisedCsvCell never adds an apostrophe to such a cell.
    return cell.startsWith(u'\'') && StartsLikeFormula(cell) ? cell.mid(1) : cell;
}

QString CsvImportSummary(const TCsvImportResult& result)
{
    // The counts come first, then one refusal per line, each already carrying its line prefix.
    QString summary = QStringLiteral("%1 rows added, %2 changed, %3 unchanged, %4 refused")
                          .arg(result.Added)
                          .arg(result.Changed)
                          .arg(result.Unchanged)
                          .arg(result.Refused);
    for (const QString& refusal : result.Refusals)
        summary += u'\n' + refusal;
    return summary;
}

// ---------------------------------------------------------------------------------------------------------------
// Values

namespace {

// A parser raises the reason as a QString.
using TValueParser = std::function<QVariant(const QString& text)>;
using TValueFormatter = std::function<QString(const QVariant& value)>;

QVariant ParseFrequency(const QString& text)
{
    bool ok = false;
    // Surrounding spaces are ignored. Parsing as a 64-bit number lets a value past INT32_MAX be
    // refused instead of wrapping.
    const qint64 hertz = text.trimmed().toLongLong(&ok, 10);
    if (!ok || hertz <= 0 || hertz > INT32_MAX)
        throw QStringLiteral("'%1' is not a frequency in hertz (a whole number from 1 to %2)")
            .arg(text)
            .arg(INT32_MAX);
    return hertz;
}

QVariant ParseRxMode(const QString& text)
{
    QStringList names;
    FillReceiveModeList(&names);
    // The stored mode is the name's position in the list FillReceiveModeList fills. The input is
    // trimmed and upper-cased before the lookup.
    const qsizetype mode = names.indexOf(text.trimmed().toUpper());
    if (mode < 0)
        throw QStringLiteral("'%1' is not a receive mode (%2)").arg(text, names.join(QStringLiteral(", ")));
    return int(mode);
}

QString FormatRxMode(const QVariant& value)
{
    const int mode = value.toInt();
    // A value outside the modes is written as it is stored, so the export hides nothing.
    return mode >= 0 && mode < AOR8200RxModeCount ? RxModeName(AOR8200RxModeType(mode)) : value.toString();
}

QVariant ParseColour(const QString& text)
{
    const QString t = text.trimmed();
    // Exactly seven characters starting with # are accepted, and toUInt then rejects any digit
    // that is not hex.
    bool ok = t.size() == 7 && t.front() == u'#';
    const uint rgb = ok ? t.mid(1).toUInt(&ok, 16) : 0;
    if (!ok)
        throw QStringLiteral("'%1' is not a colour (#RRGGBB)").arg(text);
    return qint64(RGBColour(int(rgb >> 16), int(rgb >> 8), int(rgb)));
}

QString FormatColour(const QVariant& value)
{
    const TColor colour = TColor(value.toLongLong());
    // Each channel becomes two upper-case hex digits, zero-padded, so an exported colour fits the
    // #RRGGBB form ParseColour accepts.
    return QStringLiteral("#%1%2%3")
        .arg(RedOf(colour), 2, 16, QLatin1Char('0'))
        .arg(GreenOf(colour), 2, 16, QLatin1Char('0'))
        .arg(BlueOf(colour), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QVariant ParseSwitch(const QString& text)
{
    const QString t = text.trimmed().toLower();
    // The words are compared after trimming and lower-casing, and the result is stored as 1 or 0.
    for (const char* yes : {"true", "yes", "1", "t", "y"}) {
        if (t == QLatin1String(yes))
            return 1;
    }
    for (const char* no : {"false", "no", "0", "f", "n"}) {
        if (t == QLatin1String(no))
            return 0;
    }
    throw QStringLiteral("'%1' is not a switch (true or false)").arg(text);
}

QString FormatSwitch(const QVariant& value)
{
    // Any value that converts to true is written as true, so a stored 2 exports as true.
    return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
}

QVariant ParseText(const QString& text)
{
    // An empty field is an empty text, not a missing one: the comment columns are NOT NULL.
    return text.isNull() ? QVariant(QLatin1String("")) : QVariant(text);
}

QString FormatPlain(const QVariant& value)
{
    return value.toString();
}

struct TCsvColumn {
    QString Name;
    TValueParser Parse;
    TValueFormatter Format;
    int MaxLength = 0; // texts: longer values are refused rather than cut
};

// A table as the CSV shows it; the first KeyCount columns form its primary index.
struct TCsvTable {
    QString TableName;
    std::vector<TCsvColumn> Columns;
    // With 2, the key is the first two columns, so every description must list its key columns
    // first.
    int KeyCount = 1;

    QStringList Names() const
    {
        QStringList names;
        for (const TCsvColumn& column : Columns)
            names << column.Name;
        return names;
    }
};

const TCsvTable& LookupTable()
{
    // Keyed by frequency and receive mode together. ShortComment is refused past 12 characters and
    // LongComment past 255.
    static const TCsvTable table {QStringLiteral("FrequencyLookupTable_"),
        {{QStringLiteral("Frequency"), ParseFrequency, FormatPlain},
            {QStringLiteral("RxMode"), ParseRxMode, FormatRxMode},
            {QStringLiteral("ShortComment"), ParseText, FormatPlain, 12},
            {QStringLiteral("LongComment"), ParseText, FormatPlain, 255}},
        2};
    return table;
}

const TCsvTable& SpecialTable()
{
    // Keyed by frequency alone. Colours and switches parse into the numbers stored in the table.
    static const TCsvTable table {QStringLiteral("SpecialFrequenciesTable_"),
        {{QStringLiteral("Frequency"), ParseFrequency, FormatPlain},
            {QStringLiteral("DisplayColour"), ParseColour, FormatColour},
            {QStringLiteral("MakeAudioFilesReadOnly"), ParseSwitch, FormatSwitch},
            {QStringLiteral("HoldOnSquelch"), ParseSwitch, FormatSwitch},
            {QStringLiteral("SwitchAudioOn"), ParseSwitch, FormatSwitch}},
        1};
    return table;
}

QString FormatDuration(const QVariant& value)
{
    // The stored value is multiplied by 86400 and written with three decimals, so 0.5 is written
    // as 43200.000.
    return QString::number(value.toDouble() * 86400.0, 'f', 3);
}

QString FormatLogDateTime(const QVariant& value)
{
    return FormatDateTime(value.toDouble());
}

// The log is exported only; its columns are read under their own names, shown under the header's.
const TCsvTable& LogTable()
{
    // Keyed by frequency, so the export comes out ordered by frequency.
    static const TCsvTable table {QStringLiteral("FrequencyLogTable_"),
        {{QStringLiteral("Frequency"), ParseText, FormatPlain},
            {QStringLiteral("LastSquelchDateTime"), ParseText, FormatLogDateTime},
            {QStringLiteral("SquelchCount"), ParseText, FormatPlain},
            {QStringLiteral("SquelchDuration"), ParseText, FormatDuration},
            {QStringLiteral("MemoryId"), ParseText, FormatPlain},
            {QStringLiteral("ShortComment"), ParseText, FormatPlain},
            {QStringLiteral("LongComment"), ParseText, FormatPlain}},
        1};
    return table;
}

QByteArray ExportTable(TDataModule1& dataModule, const TCsvTable& table, const QStringList& header)
{
    const QStringList names = table.Names();
    QStringList order;
    // The ORDER BY uses the key columns. Column and table names come from the fixed descriptions,
    // not from input.
    for (int i = 0; i < table.KeyCount; ++i)
        order << names[i];
    QSqlQuery query = RunStatement(dataModule.Database(),
        QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
            .arg(names.join(QStringLiteral(", ")), table.TableName, order.join(QStringLiteral(", "))));
    // The header is passed in so the log can be exported under names other than its columns. The
    // header itself is not neutralised.
    QString text = CsvRecordText(header);
    while (query.next()) {
        QStringList fields;
        for (int i = 0; i < int(table.Columns.size()); ++i)
            fields << NeutralisedCsvCell(table.Columns[std::size_t(i)].Format(query.value(i)));
        text += CsvRecordText(fields);
    }
    // The whole file is built in memory and returned as UTF-8.
    return text.toUtf8();
}

// ---- import

struct TParsedRow {
    int Line = 0;
    QVariantList Values; // in the table's column order
};

// The records of a CSV file read line by line: a record is parsed as soon as its lines are in (a quoted field
// may span lines), so memory holds one record, whatever the file's size.
class TCsvRecordStream {
public:
    explicit TCsvRecordStream(QIODevice& device)
        : Device(device)
    {
    }

    std::optional<TCsvRecord> Next()
    {
        // Whole lines are read until a record is complete. One chunk can give ParseCsv several
        // records or none, since blank lines give none.
        while (Pending.empty()) {
            if (Device.atEnd())
                return std::nullopt;
            const int firstLine = NextLine;
            QString text;
            qsizetype quotes = 0;
            do {
                const QString line = ReadLine();
                quotes += line.count(u'"');
                text += line;
            } while (quotes % 2 != 0 && !Device.atEnd()); // an odd count: a quoted field goes on
            std::vector<TCsvRecord> records;
            try {
                records = ParseCsv(text);
            } catch (const ECsvFormatError& error) {
                // ParseCsv counts lines from 1 within the chunk, and adding firstLine - 1 turns
                // them into lines of the file.
                throw ECsvFormatError(error.Line() + firstLine - 1, error.Column(), error.Reason());
            }
            for (TCsvRecord& record : records) {
                record.Line += firstLine - 1;
                Pending.push_back(std::move(record));
            }
        }
        TCsvRecord record = std::move(Pending.front());
        Pending.pop_front();
        return record;
    }

private:
    // One line with its end, decoded on its own: a line break never falls inside a UTF-8 sequence.
    QString ReadLine()
    {
        const QByteArray bytes = Device.readLine();
        // A new decoder for each line carries no state between lines. An invalid byte sequence
        // throws with the line number and column 0.
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString line = decoder.decode(bytes);
        if (decoder.hasError())
            throw ECsvFormatError(
                NextLine, 0, QStringLiteral("the text is not UTF-8 (save the file as CSV UTF-8)"));
        ++NextLine;
        return line;
    }

    QIODevice& Device;
    int NextLine = 1;
    std::deque<TCsvRecord> Pending;
};

int IndexIgnoringCase(const QStringList& names, const QString& name)
{
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// For each of the table's columns, its position in the file.
std::vector<int> ReadHeader(const TCsvTable& table, const TCsvRecord& header)
{
    const QStringList names = table.Names();
    std::vector<int> positions(table.Columns.size(), -1);
    // Header names are trimmed and matched without regard to case. Unknown and repeated names are
    // refused first, then any column the header lacks.
    for (int position = 0; position < header.Fields.size(); ++position) {
        const QString name = header.Fields[position].trimmed();
        const int found = IndexIgnoringCase(names, name);
        if (found < 0)
            throw ECsvFormatError(header.Line, position + 1,
                QStringLiteral("unknown column '%1' (the header is %2)").arg(name, names.join(u',')));
        if (positions[std::size_t(found)] >= 0)
            throw ECsvFormatError(
                header.Line, position + 1, QStringLiteral("column '%1' appears twice").arg(names[found]));
        // positions holds, for each column, its field index in the file, so columns may come in
        // any order. For the lookup table, the header RxMode,Frequency,ShortComment,LongComment
        // gives 1, 0, 2, 3.
        positions[std::size_t(found)] = position;
    }
    for (int i = 0; i < names.size(); ++i) {
        if (positions[std::size_t(i)] < 0)
            throw ECsvFormatError(header.Line, 0,
                QStringLiteral("the header has no column %1 (the header is %2)")
                    .arg(names[i], names.join(u',')));
    }
    return positions;
}

TParsedRow ParseRow(const TCsvTable& table, const std::vector<int>& positions, const TCsvRecord& record)
{
    const int expected = int(positions.size());
    // A record must have exactly as many fields as the header. The column named is the first
    // missing or the first extra one: 3 fields under a header of 4 point at column 4.
    if (record.Fields.size() != expected)
        throw ECsvFormatError(record.Line, int(std::min<qsizetype>(record.Fields.size(), expected)) + 1,
            QStringLiteral("%1 fields where the header has %2").arg(record.Fields.size()).arg(expected));
    TParsedRow row;
    row.Line = record.Line;
    for (std::size_t i = 0; i < table.Columns.size(); ++i) {
        const int position = positions[i];
        try {
            // The apostrophe added on export is removed before parsing, so an exported file
            // imports unchanged.
            row.Values << table.Columns[i].Parse(RestoredCsvCell(record.Fields[position]));
        } catch (const QString& reason) {
            // A parser's QString reason becomes a format error at the field's position in the
            // file, with the column name in front.
            throw ECsvFormatError(
                record.Line, position + 1, table.Columns[i].Name + QStringLiteral(": ") + reason);
        }
    }
    return row;
}

// Why a parsed row cannot be stored as it is, or nothing.
std::optional<QString> RowProblem(const TCsvTable& table, const TParsedRow& row)
{
    for (std::size_t i = 0; i < table.Columns.size(); ++i) {
        const TCsvColumn& column = table.Columns[i];
        // Only texts with a MaxLength are checked. A problem refuses the row without stopping the
        // import.
        if (column.MaxLength > 0 && row.Values[int(i)].toString().size() > column.MaxLength)
            return QStringLiteral("%1 is longer than %2 characters").arg(column.Name).arg(column.MaxLength);
    }
    return std::nullopt;
}

// Adds, changes or leaves each row; its three statements are prepared once for the whole file.
class TTableWriter {
public:
    TTableWriter(TDataModule1& dataModule, const TCsvTable& table)
        : Table(table)
        , Select(dataModule.Database())
        , Update(dataModule.Database())
        , Insert(dataModule.Database())
    {
        const QStringList names = table.Names();
        QStringList keyTests, assignments, placeholders, others;
        // Key columns go into the WHERE. The other columns are both selected for comparison and
        // assigned on update.
        for (int i = 0; i < names.size(); ++i) {
            placeholders << QStringLiteral("?");
            if (i < table.KeyCount) {
                keyTests << names[i] + QStringLiteral(" = ?");
            } else {
                others << names[i];
                assignments << names[i] + QStringLiteral(" = ?");
            }
        }
        const QString where = QStringLiteral(" WHERE ") + keyTests.join(QStringLiteral(" AND "));
        Prepare(Select,
            QStringLiteral("SELECT %1 FROM %2").arg(others.join(QStringLiteral(", ")), table.TableName)
                + where);
        Prepare(Update,
            QStringLiteral("UPDATE %1 SET %2").arg(table.TableName, assignments.join(QStringLiteral(", ")))
                + where);
        Prepare(Insert,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table.TableName, names.join(QStringLiteral(", ")),
                    placeholders.join(QStringLiteral(", "))));
    }

    enum class TOutcome { Added, Changed, Unchanged };

    TOutcome Write(const TParsedRow& row)
    {
        // The values are split at KeyCount to match the placeholder order of each statement.
        const QVariantList keys = row.Values.mid(0, Table.KeyCount);
        const QVariantList others = row.Values.mid(Table.KeyCount);
        Execute(Select, keys);
        if (!Select.next()) {
            // finish releases the select's result before another statement runs on the same
            // connection.
            Select.finish();
            Execute(Insert, row.Values);
            return TOutcome::Added;
        }
        bool same = true;
        for (int i = 0; i < others.size(); ++i)
            same = same && Select.value(i).toString() == others[i].toString();
        Select.finish();
        if (same)
            return TOutcome::Unchanged;
        // The UPDATE has its assignments first and its WHERE keys last, so the other values are
        // bound before the keys.
        Execute(Update, others + keys);
        return TOutcome::Changed;
    }

private:
    static void Prepare(QSqlQuery& query, const QString& sql)
    {
        // Forward-only results keep no row cache. Each statement is prepared once and bound again
        // for every row.
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw EDatabaseError(query.lastError().text());
    }
    static void Execute(QSqlQuery& query, const QVariantList& values)
    {
        // Positional binding follows the order in which the placeholders appear in the SQL.
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values[i]);
        if (!query.exec())
            throw EDatabaseError(query.lastError().text());
    }

    const TCsvTable& Table;
    QSqlQuery Select, Update, Insert;
};

// The key of a row as one number: the frequency, and the receive mode for a two-column key. A number keeps
// the set of keys seen small for a file of a million rows.
qint64 KeyOf(const TCsvTable& table, const TParsedRow& row)
{
    const qint64 frequency = row.Values[0].toLongLong();
    // The receive mode fills the low 16 bits: frequency 100000000 with mode 2 gives 6553600000002.
    // Since a frequency is at most INT32_MAX, the product fits in 64 bits.
    return table.KeyCount > 1 ? frequency * 65536 + (row.Values[1].toLongLong() & 0xFFFF) : frequency;
}

// Reads and writes row by row inside one transaction; a row that does not parse rolls all of it back.
TCsvImportResult ImportTable(
    TDataModule1& dataModule, const TCsvTable& table, QIODevice& device, const TCsvProgress& progress)
{
    TCsvRecordStream stream(device);
    // The first record is the header. A file with no records at all is refused before the
    // transaction starts.
    const std::optional<TCsvRecord> header = stream.Next();
    if (!header)
        throw ECsvFormatError(1, 0, QStringLiteral("the file is empty (a header row is needed)"));
    const std::vector<int> positions = ReadHeader(table, *header);

    QSqlDatabase database = dataModule.Database();
    // All rows are written in one transaction, so an error that ends the import leaves the table
    // as it was.
    if (!database.transaction())
        throw EDatabaseError(table.TableName + QStringLiteral(": ") + database.lastError().text());
    TCsvImportResult result;
    try {
        TTableWriter writer(dataModule, table);
        QHash<qint64, int> firstLines;
        auto refuse = [&result](const TParsedRow& row, const QString& reason) {
            ++result.Refused;
            result.Refusals << LinePrefix(row.Line, 0) + reason;
        };
        int rows = 0;
        while (const std::optional<TCsvRecord> record = stream.Next()) {
            // ParseRow throws on a malformed record, which ends the whole import through the catch
            // below. Refused rows, by contrast, are counted and skipped.
            const TParsedRow row = ParseRow(table, positions, *record);
            // Progress is reported every 1000 records as the bytes read against the device size.
            if (progress && ++rows % 1000 == 0)
                progress(device.pos(), device.size());
            const qint64 key = KeyOf(table, row);
            // A repeated key is refused with the line where it first appeared, and only the first
            // occurrence is written.
            if (const auto first = firstLines.constFind(key); first != firstLines.constEnd()) {
                refuse(row,
                    QStringLiteral("the same %1 as line %2")
                        .arg(table.KeyCount > 1 ? QStringLiteral("frequency and mode")
                                                : QStringLiteral("frequency"))
                        .arg(*first));
                continue;
            }
            // The key is recorded before the row's other checks, so a later copy of a refused row
            // is still refused as a duplicate.
            firstLines.insert(key, row.Line);
            if (const auto problem = RowProblem(table, row)) {
                refuse(row, *problem);
                continue;
            }
            try {
                switch (writer.Write(row)) {
                case TTableWriter::TOutcome::Added:
                    ++result.Added;
                    break;
                case TTableWriter::TOutcome::Changed:
                    ++result.Changed;
                    break;
                case TTableWriter::TOutcome::Unchanged:
                    ++result.Unchanged;
                    break;
                }
            } catch (const EDatabaseError& error) {
                // A database error on one row refuses only that row, and the import goes on.
                refuse(row, QString::fromUtf8(error.what()));
            }
        }
    } catch (...) {
        // Any exception rolls back every row written so far and is passed on.
        database.rollback();
        throw;
    }
    if (!database.commit()) {
        const QString message = database.lastError().text();
        // If the commit fails, the transaction is rolled back and the failure reported with the
        // table name.
        database.rollback();
        throw EDatabaseError(table.TableName + QStringLiteral(": ") + message);
    }
    if (progress)
        progress(device.size(), device.size());
    return result;
}

TCsvImportResult ImportBytes(TDataModule1& dataModule, const TCsvTable& table, const QByteArray& contents)
{
    // QBuffer takes a pointer to modifiable bytes, so the contents are copied. No progress is
    // reported for an import from memory.
    QByteArray copy = contents;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return ImportTable(dataModule, table, buffer, {});
}

TCsvImportResult ImportFile(
    TDataModule1& dataModule, const TCsvTable& table, const QString& path, const TCsvProgress& progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ECsvFileError(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    return ImportTable(dataModule, table, file, progress);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

QByteArray FrequencyLookupCsv(TDataModule1& dataModule)
{
    // The lookup export uses its column names as the header.
    return ExportTable(dataModule, LookupTable(), LookupTable().Names());
}

TCsvImportResult ImportFrequencyLookupCsv(TDataModule1& dataModule, const QByteArray& contents)
{
    return ImportBytes(dataModule, LookupTable(), contents);
}

TCsvImportResult ImportFrequencyLookupCsvFile(
    TDataModule1& dataModule, const QString& path, const TCsvProgress& progress)
{
    return ImportFile(dataModule, LookupTable(), path, progress);
}

QByteArray SpecialFrequenciesCsv(TDataModule1& dataModule)
{
    return ExportTable(dataModule, SpecialTable(), SpecialTable().Names());
}

TCsvImportResult ImportSpecialFrequenciesCsv(TDataModule1& dataModule, const QByteArray& contents)
{
    return ImportBytes(dataModule, SpecialTable(), contents);
}

TCsvImportResult ImportSpecialFrequenciesCsvFile(
    TDataModule1& dataModule, const QString& path, const TCsvProgress& progress)
{
    return ImportFile(dataModule, SpecialTable(), path, progress);
}

QByteArray FrequencyLogCsv(TDataModule1& dataModule)
{
    QStringList header = LogTable().Names();
    // The header shows the fourth column as SquelchDurationSeconds, while the SELECT still uses
    // the column's own name.
    header[3] = QStringLiteral("SquelchDurationSeconds");
    return ExportTable(dataModule, LogTable(), header);
}

void WriteCsvFile(const QString& path, const QByteArray& contents)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file. A short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit())
        throw ECsvFileError(QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
}

QByteArray ReadCsvFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ECsvFileError(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    // The whole file is read at once, unlike ImportFile, which streams it.
    return file.readAll();
}
