// The editable views of the lookup and special frequency tables (filter bound literally, order, refused
// rows kept) and the CSV exchange of both tables and the frequency log.

#include "../app/TestDatabase.h"
#include "data/DataModuleUnit.h"
#include "support/DateTimeUnit.h"
#include "tables/CsvExchangeUnit.h"
#include "tables/LookupTableModelsUnit.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <memory>

namespace {

// Checks the editable lookup and special frequency table models and the CSV code against a fresh
// database for each test. init prepares a temporary program folder, opens the data module and
// refills the lookup table with five rows whose comments hold quotes, a percent sign, an
// underscore and a backslash, so the filter cases can tell literal matching from SQL wildcards.
// Each test reaches a model through FrequencyLookupTableModel or SpecialFrequenciesTableModel on
// the module, or calls a CSV function directly. It then checks the outcome with direct SQL through
// Exec and Rows. cleanup drops the module before the folder, the reverse of the order init made
// them in.
QStringList Column(const QAbstractItemModel& model, int column)
{
    QStringList values;
    // Reads Qt::EditRole so the expected lists hold the raw stored values, such as plain hertz
    // digits in the Frequency column.
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.index(row, column).data(Qt::EditRole).toString();
    return values;
}

} // namespace

class LookupTablesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> Folder;
    // Recreated in init for every test function and every data row, so no case sees another's
    // edits.
    std::unique_ptr<TDataModule1> Module;

    // QVERIFY2 fails the current test with the driver's error and the statement text, but it
    // returns only from this helper, so the caller carries on after a failure.
    void Exec(const QString& sql)
    {
        QSqlQuery query(Module->Database());
        QVERIFY2(query.exec(sql), qPrintable(query.lastError().text() + " in " + sql));
    }
    // Each result row comes back as its fields joined by '|', so whole rows compare as strings
    // such as '118100000|3'. A failed query yields a one-element list holding the error text,
    // which then fails the comparison instead of crashing.
    QStringList Rows(const QString& sql)
    {
        QSqlQuery query(Module->Database());
        QStringList rows;
        if (!query.exec(sql))
            return {query.lastError().text()};
        while (query.next()) {
            QStringList fields;
            for (int i = 0; i < query.record().count(); ++i)
                fields << query.value(i).toString();
            rows << fields.join(u'|');
        }
        return rows;
    }
    // The rows are inserted out of frequency order so the view's sorting is actually exercised;
    // the CSV tests show that RxMode 2 exports as AM and 3 as USB.
    void FillLookup()
    {
        Exec("DELETE FROM FrequencyLookupTable_");
        Exec("INSERT INTO FrequencyLookupTable_ VALUES (118700000, 2, 'TWR', 'Airport Tower')");
        Exec("INSERT INTO FrequencyLookupTable_ VALUES (118100000, 2, 'TWR2', 'TOWER north')");
        // The GUARD comment carries a double-quoted word, a percent sign and a backslash for the
        // literal filter cases; the doubled backslash in the C++ literal is one backslash in the
        // stored text.
        Exec("INSERT INTO FrequencyLookupTable_ VALUES (121500000, 2, 'GUARD', 'Emergency \"guard\" 100% "
             "C:\\radio')");
        // The underscore lets the filter tell a literal '_' from a wildcard, and 'towel' lets
        // 'TOWE' match inside a longer word.
        Exec("INSERT INTO FrequencyLookupTable_ VALUES (145500000, 1, 'CALL', 'Calling_channel towel')");
        Exec("INSERT INTO FrequencyLookupTable_ VALUES (27555000, 3, 'CB', 'Citizens band')");
    }

private Q_SLOTS:
    // The folder is prepared before the module is made; an empty result fails the test before any
    // table is touched.
    void init()
    {
        Folder = std::make_unique<QTemporaryDir>();
        QVERIFY(!PrepareProgramFolder(*Folder).isEmpty());
        Module = std::make_unique<TDataModule1>();
        FillLookup();
        // The special frequency and log tables start empty, so each test's counts and exports see
        // only its own rows.
        Exec("DELETE FROM SpecialFrequenciesTable_");
        Exec("DELETE FROM FrequencyLogTable_");
    }
    void cleanup()
    {
        // The module goes first, before the temporary folder.
        Module.reset();
        Folder.reset();
    }

    // ---- the lookup view's filter: case-insensitive, literal, ordered by frequency

    void filter_data()
    {
        // Expected rows are frequencies in ascending order, the view's default order. The quote, %
        // and _ cases check that the filter is matched as plain text. For example, '%' alone would
        // match every row as a LIKE wildcard, but here it matches only the GUARD row, whose
        // comment holds '100%'.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("frequencies");
        QTest::newRow("empty: every row by frequency")
            << "" << QStringList {"27555000", "118100000", "118700000", "121500000", "145500000"};
        QTest::newRow("tower matches Tower and TOWER") << "tower" << QStringList {"118100000", "118700000"};
        // TOWE also hits 'towel' in the CALL row, so matching is by substring, ignoring case.
        QTest::newRow("part of a word") << "TOWE" << QStringList {"118100000", "118700000", "145500000"};
        QTest::newRow("a double quote") << "\"guard\"" << QStringList {"121500000"};
        // With the quote after 'band' the text no longer occurs in 'Citizens band', so no row
        // matches.
        QTest::newRow("a lone double quote matches nothing else") << "band\"" << QStringList {};
        QTest::newRow("a single quote") << "o'clock" << QStringList {};
        QTest::newRow("percent is no wildcard") << "100%" << QStringList {"121500000"};
        QTest::newRow("percent alone") << "%" << QStringList {"121500000"};
        // 'g_c' occurs literally only in 'Calling_channel'.
        QTest::newRow("underscore is no wildcard") << "g_c" << QStringList {"145500000"};
        // The literal is c:\radio with a single backslash, matched against 'C:\radio' without
        // regard to case.
        QTest::newRow("backslash") << "c:\\radio" << QStringList {"121500000"};
        // Text that would close a quoted SQL string matches nothing and raises no error, so the
        // filter reaches the query as a bound value.
        QTest::newRow("SQL text stays text") << "') OR 1=1 --" << QStringList {};
    }
    void filter()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, frequencies);
        // The filter is set through the model reference and read back unchanged, quotes and
        // backslashes included.
        TFrequencyLookupTableModel& model = *FrequencyLookupTableModel(*Module);
        model.SetFilterText(filter);
        QCOMPARE(Column(model, 0), frequencies);
        QCOMPARE(model.FilterText(), filter);
    }

    // Under the filter 'tower' only the two tower rows remain. Ordering by ShortComment puts TWR
    // before TWR2, which reverses their frequency order to 118700000 then 118100000.
    void orderByColumnThenFilterReturnsToFrequency()
    {
        TFrequencyLookupTableModel& model = *FrequencyLookupTableModel(*Module);
        model.SetFilterText("tower");
        QVERIFY(model.OrderBy("ShortComment"));
        QCOMPARE(Column(model, 2), (QStringList {"TWR", "TWR2"}));
        QCOMPARE(Column(model, 0), (QStringList {"118700000", "118100000"}));
        // Only the table's own columns reach the SQL text.
        QVERIFY(!model.OrderBy("Frequency; DROP TABLE FrequencyLookupTable_"));
        // The refused OrderBy returns false and leaves the earlier order in place.
        QCOMPARE(model.OrderField(), QString("ShortComment"));
        // Any new filter text resets the order to Frequency.
        model.SetFilterText("t");
        QCOMPARE(model.OrderField(), QString("Frequency"));
    }

    // ---- editing through the views

    void duplicateIsRefusedAndTheRowKeptForCorrection()
    {
        // Rows sort by frequency, so row 2 is 118700000, after 27555000 and 118100000.
        TFrequencyLookupTableModel& model = *FrequencyLookupTableModel(*Module);
        model.SetFilterText("");
        // SaveRefused carries the refusal message as its first argument.
        QSignalSpy refused(&model, &TLookupTableModel::SaveRefused);
        // 118.1 MHz AM already exists: moving 118.7 MHz onto it is refused.
        const QModelIndex frequency = model.index(2, 0);
        QCOMPARE(frequency.data(Qt::EditRole).toInt(), 118700000);
        // setData accepts the duplicate value; the refusal comes only at submit.
        QVERIFY(model.setData(frequency, 118100000));
        QVERIFY(!model.submit());
        QCOMPARE(refused.count(), 1);
        QVERIFY2(refused.at(0).at(0).toString().contains("118.100000 MHz AM is already in the lookup table"),
            qPrintable(refused.at(0).at(0).toString()));
        // The refused value stays in the row and PendingRow names that row, so the user can
        // correct it in place.
        QCOMPARE(model.index(2, 0).data(Qt::EditRole).toInt(), 118100000);
        QCOMPARE(model.PendingRow(), 2);
        // The grid tries again each time the user moves on; the refusal is reported once per change.
        QVERIFY(!model.submit());
        QCOMPARE(refused.count(), 1);

        QVERIFY(model.setData(model.index(2, 1), 3)); // another mode: now the pair is new
        QVERIFY(model.submit());
        // Mode 3 with 118100000 is a frequency and mode pair not yet in the table, so submit
        // stores it on the TWR row.
        QCOMPARE(Rows("SELECT Frequency, RxMode FROM FrequencyLookupTable_ WHERE ShortComment = 'TWR'"),
            QStringList {"118100000|3"});
    }

    void newRowWithoutFrequencyIsRefused()
    {
        // A freshly inserted row has no frequency, which submit refuses; once column 0 holds a
        // value, the same row saves.
        TSpecialFrequenciesTableModel& model = *SpecialFrequenciesTableModel(*Module);
        model.Reopen();
        QSignalSpy refused(&model, &TLookupTableModel::SaveRefused);
        QVERIFY(model.insertRow(0));
        QVERIFY(!model.submit());
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.at(0).at(0).toString(), QString("Frequency needs a value."));
        QVERIFY(model.setData(model.index(0, 0), 145500000));
        QVERIFY(model.submit());
        // The new row starts gray with every switch off.
        QCOMPARE(Rows("SELECT * FROM SpecialFrequenciesTable_"), QStringList {"145500000|8421504|0|0|0"});
    }

    void switchesAreCheckBoxes()
    {
        // DisplayColour 255, then in header order MakeAudioFilesReadOnly on, HoldOnSquelch off and
        // SwitchAudioOn on.
        Exec("INSERT INTO SpecialFrequenciesTable_ VALUES (145500000, 255, 1, 0, 1)");
        TSpecialFrequenciesTableModel& model = *SpecialFrequenciesTableModel(*Module);
        model.Reopen();
        // FieldIndex finds the column by name, so the check does not depend on where HoldOnSquelch
        // sits.
        const QModelIndex hold = model.index(0, model.FieldIndex("HoldOnSquelch"));
        // Column 2 is the first switch; its stored 1 reads back as Qt::Checked through
        // CheckStateRole.
        QCOMPARE(model.index(0, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(hold.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(model.flags(hold) & Qt::ItemIsUserCheckable);
        // Setting Qt::Checked through CheckStateRole stores 1 once the row is submitted.
        QVERIFY(model.setData(hold, Qt::Checked, Qt::CheckStateRole));
        QVERIFY(model.submit());
        QCOMPARE(Rows("SELECT HoldOnSquelch FROM SpecialFrequenciesTable_"), QStringList {"1"});
    }

    void writeSpecialFrequencyInsertsOrUpdates()
    {
        // The second write for the same frequency replaces the first instead of adding a row.
        // 0x00FF00 is stored as 65280, and the three switches take the later values.
        WriteSpecialFrequency(*Module, 118100000, 0x0000FF, false, true, false);
        WriteSpecialFrequency(*Module, 118100000, 0x00FF00, true, false, true);
        QCOMPARE(Rows("SELECT * FROM SpecialFrequenciesTable_"), QStringList {"118100000|65280|1|0|1"});
    }

    // ---- CSV text

    void parseCsv_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("records"); // fields joined by "|", prefixed by the line
        // Records show as 'line:fields'. CRLF ends a record, quotes protect the comma, a doubled
        // quote inside quotes gives one quote, and the empty middle field of 'd,,e' survives.
        QTest::newRow("CRLF, quoted comma and doubled quote") << "a,\"b,c\",\"say \"\"hi\"\"\"\r\nd,,e\r\n"
                                                              << QStringList {"1:a|b,c|say \"hi\"", "2:d||e"};
        QTest::newRow("line break inside quotes counts lines")
            << "\"one\ntwo\",x\nnext,y" << QStringList {"1:one\ntwo|x", "3:next|y"};
        QTest::newRow("LF, CR, empty lines, byte order mark")
            << QString(QChar(0xFEFF)) + "a\n\nb\rc,\"\"" << QStringList {"1:a", "3:b", "4:c|"};
        QTest::newRow("trailing comma gives an empty field") << "a," << QStringList {"1:a|"};
    }
    void parseCsv()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, records);
        QStringList parsed;
        for (const TCsvRecord& record : ParseCsv(text))
            parsed << QString::number(record.Line) + ':' + record.Fields.join(u'|');
        QCOMPARE(parsed, records);
    }

    void parseCsvRefusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::newRow("quote inside a plain field") << "a,b\nc,d\"e\n" << 2 << 2;
        // The error points at the line and field where the unclosed quote began, not at the end of
        // the text.
        QTest::newRow("quoted field never closed: its first line") << "a\nb,\"c\nd\ne" << 2 << 2;
        // A character between a closing quote and the next comma is refused at that field.
        QTest::newRow("text after the closing quote") << "\"a\"b,c" << 1 << 1;
    }
    void parseCsvRefusals()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, column);
        // A normal return from ParseCsv is itself a failure; only ECsvFormatError passes.
        try {
            ParseCsv(text);
            QFAIL("not refused");
        } catch (const ECsvFormatError& error) {
            QCOMPARE(error.Line(), line);
            QCOMPARE(error.Column(), column);
        }
    }

    void quotingRoundTrips()
    {
        // Each field needs its own handling: a comma, embedded quotes, a CRLF inside the field,
        // edge spaces and an empty last field. All must come back as one record with the same
        // fields.
        const QStringList fields {"plain", "a,b", "say \"x\"", "two\r\nlines", " padded ", ""};
        const std::vector<TCsvRecord> records = ParseCsv(CsvRecordText(fields));
        QCOMPARE(records.size(), std::size_t(1));
        QCOMPARE(records[0].Fields, fields);
        // Fields without special characters are written bare, and each record ends with CRLF.
        QCOMPARE(CsvRecordText({"a", "b"}), QString("a,b\r\n"));
    }

    // ---- the tables as CSV

    void lookupTableRoundTrip()
    {
        // The extra row puts a comma, a line break, quotes, edge spaces and a non-ASCII letter
        // into the comments, with mode 8, which exports as NAM.
        Exec("INSERT INTO FrequencyLookupTable_ VALUES (446006250, 8, 'PMR, ch1', ' Multi\nline \"quoted\" é "
             "')");
        const QByteArray exported = FrequencyLookupCsv(*Module);
        // The header comes first, then rows by ascending frequency, so the CB row at 27555000
        // leads, with its mode written as a name.
        QVERIFY(exported.startsWith(
            "Frequency,RxMode,ShortComment,LongComment\r\n27555000,USB,CB,Citizens band\r\n"));
        // Fields with a comma, quote or line break are quoted with their quotes doubled. The
        // embedded LF stays LF while record ends are CRLF.
        QVERIFY(exported.contains("446006250,NAM,\"PMR, ch1\",\" Multi\nline \"\"quoted\"\" é \"\r\n"));
        const QStringList before = Rows("SELECT * FROM FrequencyLookupTable_ ORDER BY Frequency, RxMode");

        Exec("DELETE FROM FrequencyLookupTable_");
        // Once the table is emptied, all six exported rows are added back and the table reads back
        // identical.
        TCsvImportResult result = ImportFrequencyLookupCsv(*Module, exported);
        QCOMPARE(result.Added, 6);
        QCOMPARE(result.Refused, 0);
        QCOMPARE(Rows("SELECT * FROM FrequencyLookupTable_ ORDER BY Frequency, RxMode"), before);

        // Again, with one comment changed and the columns in another order and case.
        QByteArray edited = "rxmode,FREQUENCY,LongComment,ShortComment\n"
                            "am,118100000,TOWER north,TWR2\n"
                            "AM,118700000,Airport Tower (new),TWR\n";
        // Rows are matched by frequency and mode, and lower-case 'am' is accepted as AM. TWR2 has
        // identical fields, so it counts as unchanged; TWR only gains a new long comment, so it
        // counts as changed.
        result = ImportFrequencyLookupCsv(*Module, edited);
        QCOMPARE(result.Unchanged, 1);
        QCOMPARE(result.Changed, 1);
        // The summary spells out the four counters in this fixed order.
        QCOMPARE(CsvImportSummary(result), QString("0 rows added, 1 changed, 1 unchanged, 0 refused"));
        QCOMPARE(Rows("SELECT LongComment FROM FrequencyLookupTable_ WHERE Frequency = 118700000"),
            QStringList {"Airport Tower (new)"});
    }

    // Cells a spreadsheet would run as formulas are exported behind an apostrophe and come back unchanged.
    void formulaCellsAreNeutralisedAndRoundTrip()
    {
        // Starting empty makes each text land at frequency 1000000 plus its index.
        Exec("DELETE FROM FrequencyLookupTable_");
        const QStringList texts {
            "=HYPERLINK(\"x\")", "+1", "-2", "@SUM(A1)", "'=kept", "''-two", "'plain", "a=b", ""};
        QSqlQuery insert(Module->Database());
        QVERIFY(insert.prepare("INSERT INTO FrequencyLookupTable_ VALUES (?, 2, 'x', ?)"));
        for (int i = 0; i < texts.size(); ++i) {
            insert.addBindValue(1000000 + i);
            insert.addBindValue(texts[i]);
            QVERIFY(insert.exec());
        }
        const QByteArray exported = FrequencyLookupCsv(*Module);
        // An apostrophe is added when the text, after any apostrophes it already starts with,
        // begins with =, +, - or @. So '=kept and ''-two each gain one, while 'plain and a=b are
        // written as they are. The trailing \r in each pattern pins the end of the field.
        for (const char* line : {"1000000,AM,x,\"'=HYPERLINK(\"\"x\"\")\"", "1000001,AM,x,'+1\r",
                 "1000002,AM,x,'-2\r", "1000003,AM,x,'@SUM(A1)\r", "1000004,AM,x,''=kept\r",
                 "1000005,AM,x,'''-two\r", "1000006,AM,x,'plain\r", "1000007,AM,x,a=b\r"})
            QVERIFY2(exported.contains(line), line);

        Exec("DELETE FROM FrequencyLookupTable_");
        const TCsvImportResult result = ImportFrequencyLookupCsv(*Module, exported);
        // Import strips one apostrophe from exactly those cells, so all nine texts, the empty one
        // included, come back unchanged.
        QVERIFY2(result.Refusals.isEmpty(), qPrintable(result.Refusals.join(u'\n')));
        QCOMPARE(result.Added, int(texts.size()));
        QCOMPARE(Rows("SELECT LongComment FROM FrequencyLookupTable_ ORDER BY Frequency"), texts);
    }

    void specialFrequenciesRoundTrip()
    {
        Exec("INSERT INTO SpecialFrequenciesTable_ VALUES (118100000, 255, 1, 0, 1)"); // red
        Exec("INSERT INTO SpecialFrequenciesTable_ VALUES (121500000, 16744448, 0, 1, 0)"); // 0x00FF8000
        // DisplayColour keeps red in the lowest byte and is exported as #RRGGBB, so 255 becomes
        // #FF0000 and 0x00FF8000 becomes #0080FF. The switches export as true and false.
        const QByteArray exported = SpecialFrequenciesCsv(*Module);
        QCOMPARE(exported,
            QByteArray("Frequency,DisplayColour,MakeAudioFilesReadOnly,HoldOnSquelch,SwitchAudioOn\r\n"
                       "118100000,#FF0000,true,false,true\r\n121500000,#0080FF,false,true,false\r\n"));
        Exec("DELETE FROM SpecialFrequenciesTable_");
        // Import turns the colours and switches back into the stored integers.
        const TCsvImportResult result = ImportSpecialFrequenciesCsv(*Module, exported);
        QCOMPARE(result.Added, 2);
        QCOMPARE(Rows("SELECT * FROM SpecialFrequenciesTable_ ORDER BY Frequency"),
            (QStringList {"118100000|255|1|0|1", "121500000|16744448|0|1|0"}));
    }

    void refusedFileChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("message");
        const QByteArray header = "Frequency,RxMode,ShortComment,LongComment\n";
        QTest::newRow("unknown mode") << header + "1000000,AM,a,b\n2000000,XYZ,c,d\n"
                                      << "line 3, column 2: RxMode: 'XYZ' is not a receive mode";
        QTest::newRow("frequency not in hertz")
            << header + "118.1 MHz,AM,a,b\n"
            << "line 2, column 1: Frequency: '118.1 MHz' is not a frequency";
        // A short row is reported at the column one past its last field.
        QTest::newRow("missing field") << header + "1000000,AM,a\n"
                                       << "line 2, column 4: 3 fields where the header has 4";
        QTest::newRow("unknown column") << QByteArray("Frequency,Mode,ShortComment,LongComment\n")
                                        << "line 1, column 2: unknown column 'Mode'";
        QTest::newRow("missing column") << QByteArray("Frequency,RxMode,ShortComment\n")
                                        << "line 1: the header has no column LongComment";
        QTest::newRow("not UTF-8") << header + "1000000,AM,a,b\n2000000,AM,\xe9t\xe9,b\n"
                                   << "line 3: the text is not UTF-8";
        QTest::newRow("empty file") << QByteArray() << "line 1: the file is empty";
        // Read line by line: the line of an error after a field that spans lines, and after good rows.
        QTest::newRow("error after a field over two lines")
            << header + "1000000,AM,a,\"two\nlines\"\n2000000,XYZ,c,d\n"
            << "line 4, column 2: RxMode: 'XYZ' is not a receive mode";
        QTest::newRow("quote inside a plain field on a later line")
            << header + "1000000,AM,a,b\n2000000,AM,c\"d,e\n"
            << "line 3, column 3: a quote inside an unquoted field";
        QTest::newRow("quoted field never closed")
            << header + "1000000,AM,a,b\n2000000,AM,\"c,d\n3000000,AM,e,f\n"
            << "line 3, column 3: the quoted field is never closed";
    }
    void refusedFileChangesNothing()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, message);
        // The table is read before and after, proving that a refusal changes nothing, not even the
        // good rows ahead of the bad line.
        const QStringList before = Rows("SELECT * FROM FrequencyLookupTable_ ORDER BY Frequency");
        try {
            ImportFrequencyLookupCsv(*Module, contents);
            QFAIL("not refused");
        } catch (const ECsvFormatError& error) {
            // Only the start of the message is compared, so further text may follow it.
            QVERIFY2(QString::fromUtf8(error.what()).startsWith(message), error.what());
        }
        QCOMPARE(Rows("SELECT * FROM FrequencyLookupTable_ ORDER BY Frequency"), before);
    }

    void rowsThatCannotBeStoredAreRefusedOneByOne()
    {
        const QByteArray contents = "Frequency,RxMode,ShortComment,LongComment\n"
                                    "1000000,AM,fine,x\n"
                                    "2000000,NFM,thirteen char,x\n"
                                    "1000000,am,again,x\n";
        const TCsvImportResult result = ImportFrequencyLookupCsv(*Module, contents);
        QCOMPARE(result.Added, 1);
        QCOMPARE(result.Refused, 2);
        QCOMPARE(result.Refusals,
            (QStringList {"line 3: ShortComment is longer than 12 characters",
                "line 4: the same frequency and mode as line 2"}));
        // Only 'fine' is stored below 3000000; neither refused row left anything behind.
        QCOMPARE(Rows("SELECT ShortComment FROM FrequencyLookupTable_ WHERE Frequency < 3000000"),
            QStringList {"fine"});
    }

    void frequencyLogExport()
    {
        // The export writes this value as 'yyyy-MM-dd hh:mm:ss', here 2024-05-06 07:08:09.
        const TDateTime when = DateTimeFromQDateTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        QSqlQuery query(Module->Database());
        QVERIFY(
            query.prepare("INSERT INTO FrequencyLogTable_ VALUES (?, ?, 3, ?, 'C01', 'TWR', 'Tower, main')"));
        query.addBindValue(118100000);
        query.addBindValue(when);
        // The duration is stored as a fraction of a day: 90.5 / 86400 exports as 90.500 seconds,
        // with three decimals.
        query.addBindValue(90.5 / 86400.0);
        QVERIFY(query.exec());
        // The long comment holds a comma, so it is the only quoted field.
        QCOMPARE(FrequencyLogCsv(*Module),
            QByteArray(
                "Frequency,LastSquelchDateTime,SquelchCount,SquelchDurationSeconds,MemoryId,ShortComment,"
                "LongComment\r\n118100000,2024-05-06 07:08:09,3,90.500,C01,TWR,\"Tower, main\"\r\n"));
    }

    void filesAreWrittenWhole()
    {
        const QString path = Folder->filePath("out.csv");
        // A written file reads back byte for byte.
        WriteCsvFile(path, "a,b\r\n");
        QCOMPARE(ReadCsvFile(path), QByteArray("a,b\r\n"));
        // A path inside a missing folder and a missing file both raise ECsvFileError.
        QVERIFY_THROWS_EXCEPTION(ECsvFileError, WriteCsvFile(Folder->filePath("no/such/folder.csv"), "x"));
        QVERIFY_THROWS_EXCEPTION(ECsvFileError, ReadCsvFile(Folder->filePath("missing.csv")));
    }
};

QTEST_GUILESS_MAIN(LookupTablesTest)
#include "LookupTablesTest.moc"
