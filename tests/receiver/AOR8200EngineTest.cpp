/*
 * Tests the AOR8200 driver's serial exchange by putting it on a pseudo-terminal whose replies each
 * test picks, then checking both what the driver returns or throws and which commands reached the
 * receiver. commandSet looks up a named call in Operations() for each row, and compares the
 * outcome and the sent commands with the row. A query that is never satisfied shows up as five
 * identical sent commands before its error. Other tests cover how a read decides a reply is
 * complete, time limits, the AccessEvent lock, the read and write handlers, port switching,
 * teardown, and a vanished or silent receiver reported once through PortFailed. Each Rig fills the
 * serial port table before building the driver and empties it after destroying it.
 */
#include "ErrorOf.h"
#include "PtyReceiver.h"
#include "receiver/AOR8200Unit.h"

#include <QElapsedTimer>
#include <QTest>

#include <map>
#include <memory>

namespace {

// A bare CR LF is the receiver's plain acknowledgement, used below as the reply that lets a setter
// succeed.
const char* CRLF = "\r\n";

// A driver on a pseudo-terminal whose answers the test chooses: pairs of command and reply, "*" for any.
struct Rig {
    // replies is a flat list: even entries are commands to match, odd entries the replies. The
    // first match in order wins, and "*" matches any command, so {"*", CRLF} acknowledges
    // everything. A command with no match, or an odd trailing entry, yields an empty reply.
    explicit Rig(const QByteArrayList& replies = {})
        : receiver([replies](const QByteArray& command) {
            for (qsizetype i = 0; i + 1 < replies.size(); i += 2)
                if (replies[i] == command || replies[i] == "*")
                    return replies[i + 1];
            return QByteArray();
        })
    {
        // The device must be in the table before the driver opens port 1, the table's first entry;
        // the later switch to port 2 with two entries shows ports count from 1.
        SetSerialPortTable({receiver.DevicePath()});
        driver = std::make_unique<TAOR8200>();
        driver->SetCommPortNumber(1);
    }
    // Resetting the driver before emptying the table lets it close its port, and send its closing
    // "EX", while the table still names the device.
    ~Rig()
    {
        driver.reset();
        SetSerialPortTable({});
    }
    // Declared before driver, so it is built first (its DevicePath is needed in the constructor
    // body) and destroyed after the driver.
    PtyReceiver receiver;
    std::unique_ptr<TAOR8200> driver;
};

// One piece of a reply: written afterMs after the previous one (the first after the command).
struct Piece {
    // Delay in milliseconds before these bytes are emitted, counted from the previous piece, or
    // from the command for the first one.
    int afterMs = 0;
    QByteArray bytes;
};
using Pieces = QList<Piece>;

// 63 bytes: the TM text field is "TOWER" padded to 12 characters. With the acknowledgement's CR LF
// in front it makes the 65 bytes the recall tests expect.
const QByteArray MemoryLine = "MR MXA05 MP0 RF0118100000 ST025000 AU0 MD2 AT0 TMTOWER       \r\n";

QString Number(int value)
{
    return QString::number(value);
}

using Operation = std::function<QString(TAOR8200&)>;

// Maps each row's operation name to a call on the driver. Getters return their value as text, and
// setters return an empty string, so an empty result column means the call finished without
// throwing. The map is built once and shared by all rows.
const std::map<QString, Operation>& Operations()
{
    static const std::map<QString, Operation> operations {
        {"GetSquelchReporting", [](TAOR8200& d) { return Number(d.GetSquelchReporting()); }},
        {"SetSquelchReporting 1",
            [](TAOR8200& d) {
                d.SetSquelchReporting(1);
                return QString();
            }},
        {"GetFirmwareVersion", [](TAOR8200& d) { return Number(d.GetFirmwareVersion()); }},
        {"GetScanGroupIndex", [](TAOR8200& d) { return Number(d.GetScanGroupIndex()); }},
        {"SetScanGroupIndex 4",
            [](TAOR8200& d) {
                d.SetScanGroupIndex(4);
                return QString();
            }},
        {"GetSearchGroupIndex", [](TAOR8200& d) { return Number(d.GetSearchGroupIndex()); }},
        {"GetAudioSearchSetting", [](TAOR8200& d) { return Number(d.GetAudioSearchSetting()); }},
        {"SetAudioSearchSetting 7",
            [](TAOR8200& d) {
                d.SetAudioSearchSetting(7);
                return QString();
            }},
        {"GetLevelScanSetting", [](TAOR8200& d) { return Number(d.GetLevelScanSetting()); }},
        {"SetLevelScanSetting 255",
            [](TAOR8200& d) {
                d.SetLevelScanSetting(255);
                return QString();
            }},
        {"GetSearchPauseSecs", [](TAOR8200& d) { return Number(d.GetSearchPauseSecs()); }},
        {"GetScanPauseSecs", [](TAOR8200& d) { return Number(d.GetScanPauseSecs()); }},
        {"SetScanPauseSecs 5",
            [](TAOR8200& d) {
                d.SetScanPauseSecs(5);
                return QString();
            }},
        {"GetSearchDelayDeciSecs", [](TAOR8200& d) { return Number(d.GetSearchDelayDeciSecs()); }},
        {"GetScanDelayDeciSecs", [](TAOR8200& d) { return Number(d.GetScanDelayDeciSecs()); }},
        {"SetSearchDelayDeciSecs 5",
            [](TAOR8200& d) {
                d.SetSearchDelayDeciSecs(5);
                return QString();
            }},
        {"GetScanBankText A", [](TAOR8200& d) { return d.GetScanBankText('A'); }},
        {"SetScanBankText A",
            [](TAOR8200& d) {
                d.SetScanBankText('A', "Airband long");
                return QString();
            }},
        {"GetScanBankSize A", [](TAOR8200& d) { return Number(d.GetScanBankSize('A')); }},
        {"GetScanBankSize a", [](TAOR8200& d) { return Number(d.GetScanBankSize('a')); }},
        {"SetScanBankSize A 60",
            [](TAOR8200& d) {
                d.SetScanBankSize('A', 60);
                return QString();
            }},
        {"GetScanBankLinkGroup",
            [](TAOR8200& d) { return d.GetScanBankLinkGroup().MembersIn(ScanBankLetters); }},
        {"SetScanBankLinkGroup empty",
            [](TAOR8200& d) {
                d.SetScanBankLinkGroup({});
                return QString();
            }},
        {"SetScanBankLinkGroup Ab",
            [](TAOR8200& d) {
                // Given as "bA", yet the row expects "BM%% Ab" on the wire, so the members go out
                // in bank-letter order, not in the order given.
                d.SetScanBankLinkGroup(BankLetterSet::FromLetters("bA"));
                return QString();
            }},
        {"GetSearchBankLinkGroup",
            [](TAOR8200& d) { return d.GetSearchBankLinkGroup().MembersIn(SearchBankLetters); }},
        {"SetSearchBankLinkGroup At",
            [](TAOR8200& d) {
                d.SetSearchBankLinkGroup(BankLetterSet::FromLetters("tA"));
                return QString();
            }},
        {"SetVFOFrequency",
            [](TAOR8200& d) {
                // The row expects "VA0145500000", so the trailing 49 Hz never reaches the
                // receiver.
                d.SetVFOFrequency(145500049);
                return QString();
            }},
        {"StartMemoryScan b",
            [](TAOR8200& d) {
                d.StartMemoryScan('b');
                return QString();
            }},
        {"StartMemoryScan K",
            [](TAOR8200& d) {
                // 'K' produces a bare "MS" with no bank letter; "BM bad letter" likewise treats K
                // as no scan bank.
                d.StartMemoryScan('K');
                return QString();
            }},
        {"StartSearch t",
            [](TAOR8200& d) {
                d.StartSearch('t');
                return QString();
            }},
        {"StartSearch U",
            [](TAOR8200& d) {
                // 'U' produces a bare "SS", while 't' is sent as a bank.
                d.StartSearch('U');
                return QString();
            }},
        {"AddPassFrequency",
            [](TAOR8200& d) {
                d.AddPassFrequency();
                return QString();
            }},
        {"PowerOff",
            [](TAOR8200& d) {
                d.PowerOff();
                return QString();
            }},
        {"SendCursorKey right",
            [](TAOR8200& d) {
                // Key code 28 goes out as the single byte 0x1C, with no CR LF added.
                d.SendCursorKey(28);
                return QString();
            }},
    };
    return operations;
}

// Builds a link-group field as the receiver shows it: one character per bank position, the bank's
// letter if it is in members and '-' otherwise. A count of 20 walks the scan letters; any other
// count walks the search letters. For example, Positions("", 20) is 20 dashes, because strchr
// never finds a non-zero letter in an empty string.
QByteArray Positions(const char* members, int count)
{
    const char* order = count == 20 ? ScanBankLetters : SearchBankLetters;
    QByteArray pattern;
    for (int i = 0; i < count; ++i)
        pattern += std::strchr(members, order[i]) ? order[i] : '-';
    return pattern;
}

} // namespace

// Needed so Pieces can be a QTest data column.
Q_DECLARE_METATYPE(Pieces)

class AOR8200EngineTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandSet_data()
    {
        // sent lists the commands the receiver saw. Five copies of one command mean the driver
        // made five attempts before giving up.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArrayList>("replies");
        QTest::addColumn<QByteArrayList>("sent");
        QTest::addColumn<QString>("result"); // the value, or "!" and the error message

        // A setter's success reply is just the terminator.
        const QByteArray ok = CRLF;
        const auto row = [](const char* tag, const char* operation, QByteArrayList replies,
                             QByteArrayList sent, const QString& result) {
            QTest::newRow(tag) << QString(operation) << replies << sent << result;
        };
        row("LC", "GetSquelchReporting", {"LC", "LC1\r\n"}, {"LC"}, "1");
        // 2 is out of range for LC, so the reply is rejected on each of five attempts. The error
        // names the command and the parsing routine.
        row("LC out of range", "GetSquelchReporting", {"LC", "LC2\r\n"}, QByteArrayList(5, "LC"),
            "!LC GetNDigitIntegerValue");
        row("LC1", "SetSquelchReporting 1", {"LC1", ok}, {"LC1"}, "");
        row("VR", "GetFirmwareVersion", {"VR", "VR1234\r\n"}, {"VR"}, "1234");
        // GM is accepted when followed by a blank, but "GM3\r\n" in the next row fails on all five
        // attempts.
        row("GM blank", "GetScanGroupIndex", {"GM", "GM3 "}, {"GM"}, "3");
        row("GM CR LF", "GetScanGroupIndex", {"GM", "GM3\r\n"}, QByteArrayList(5, "GM"),
            "!GM GetNDigitIntegerValue");
        row("GM4", "SetScanGroupIndex 4", {"GM4", ok}, {"GM4"}, "");
        row("GS", "GetSearchGroupIndex", {"GS", "GS9 "}, {"GS"}, "9");
        // A space between the command and the number is accepted, and "XB0042" below reads as 42.
        row("SA", "GetAudioSearchSetting", {"SA", "SA 128\r\n"}, {"SA"}, "128");
        row("SA007", "SetAudioSearchSetting 7", {"SA007", ok}, {"SA007"}, "");
        row("XB255", "SetLevelScanSetting 255", {"XB255", ok}, {"XB255"}, "");
        row("XB", "GetLevelScanSetting", {"XB", "XB0042\r\n"}, {"XB"}, "42");
        // 61 is rejected as a pause. SP's error names the method, while XP's names the command.
        row("SP 61", "GetSearchPauseSecs", {"SP", "SP61\r\n"}, QByteArrayList(5, "SP"),
            "!GetSearchPauseSecs GetNDigitIntegerValue");
        row("XP 61", "GetScanPauseSecs", {"XP", "XP61\r\n"}, QByteArrayList(5, "XP"),
            "!XP GetNDigitIntegerValue");
        row("XP05", "SetScanPauseSecs 5", {"XP05", ok}, {"XP05"}, "");
        // Seconds with one decimal become deciseconds: "1.5" gives 15 and "0.3" gives 3.
        row("SD", "GetSearchDelayDeciSecs", {"SD", "SD1.5\r\n"}, {"SD"}, "15");
        row("XD", "GetScanDelayDeciSecs", {"XD", "XD0.3\r\n"}, {"XD"}, "3");
        row("XD garbled", "GetScanDelayDeciSecs", {"XD", "XD0?3\r\n"}, QByteArrayList(5, "XD"),
            "!GetScanDelayDeciSecs GetNDigitRealValue");
        row("SD05", "SetSearchDelayDeciSecs 5", {"SD05", ok}, {"SD05"}, "");
        // Trailing blanks of the text are kept. A reply naming a different bank, as in the next
        // row, is rejected.
        row("TB", "GetScanBankText A", {"TBA", "TBAAirband \r\n"}, {"TBA"}, "Airband ");
        row("TB wrong bank", "GetScanBankText A", {"TBA", "TBBAirband \r\n"}, QByteArrayList(5, "TBA"),
            "!GetText TBA");
        // "Airband long" goes out cut to eight characters, "Airband ".
        row("TB set", "SetScanBankText A", {"*", ok}, {"TBAAirband "}, "");
        row("MW upper", "GetScanBankSize A", {"MWA", "MW A:60 a:40\r\n"}, {"MWA"}, "60");
        row("MW lower", "GetScanBankSize a", {"MWa", "MW A:60 a:40\r\n"}, {"MWa"}, "40");
        // A size of 00 for the asked half counts as a failed read.
        row("MW empty half", "GetScanBankSize a", {"MWa", "MW A:60 a:00\r\n"}, {"MWa"},
            "!GetScanBankSize MW");
        // The size write gets no reply, and though it is sent five times the setter does not
        // throw.
        row("MW set is silent", "SetScanBankSize A 60", {}, QByteArrayList(5, "MWA60"), "");
        // A normal BM reply is "BM ", 20 positions and CR LF, 25 bytes. One stray letter or a 21st
        // position makes it invalid.
        row("BM", "GetScanBankLinkGroup", {"BM", "BM " + Positions("ACJb", 20) + CRLF}, {"BM"}, "ACJb");
        row("BM bad letter", "GetScanBankLinkGroup", {"BM", "BM " + Positions("A", 19) + "K" + CRLF},
            QByteArrayList(5, "BM"), "!GetScanBankLinkGroup");
        row("BM 26 characters", "GetScanBankLinkGroup", {"BM", "BM " + Positions("A", 20) + "-" + CRLF},
            QByteArrayList(5, "BM"), "!GetScanBankLinkGroup");
        // The group write "BM%% ..." is followed by a "BM" read-back. Here both show an empty
        // group, so the write succeeds.
        row("BM set empty", "SetScanBankLinkGroup empty",
            {"BM%% ", "BM " + Positions("", 20) + CRLF, "BM", "BM " + Positions("", 20) + CRLF},
            {"BM%% ", "BM"}, "");
        // The read-back shows only A, not A and b, so the setter throws instead of accepting the
        // write.
        row("BM set differs", "SetScanBankLinkGroup Ab",
            {"BM%% Ab", "BM " + Positions("Ab", 20) + CRLF, "BM", "BM " + Positions("A", 20) + CRLF},
            {"BM%% Ab", "BM"},
            "!SetScanBankLinkGroup " + Positions("Ab", 20).mid(4) + "<>" + Positions("Ab", 20));
        row("BS", "GetSearchBankLinkGroup", {"BS", "BS " + Positions("Tt", 40) + CRLF}, {"BS"}, "Tt");
        // For search banks the write's own reply is checked, and no separate read follows. In the
        // next row that reply lacks t, so the setter throws.
        row("BS set", "SetSearchBankLinkGroup At", {"BS%% At", "BS " + Positions("At", 40) + CRLF},
            {"BS%% At"}, "");
        row("BS set answered wrong", "SetSearchBankLinkGroup At",
            {"BS%% At", "BS " + Positions("A", 40) + CRLF}, {"BS%% At"}, "!SetSearchBankLinkGroup");
        row("VA", "SetVFOFrequency", {"*", ok}, {"VA0145500000"}, "");
        // A refusal "?" is retried five times before the error quotes the command and the reply.
        row("VA refused", "SetVFOFrequency", {"*", "?\r\n"}, QByteArrayList(5, "VA0145500000"),
            "!Cmd VA0145500000  Returned ==>?\r<=="); // cut to the two characters expected
        row("MS bank", "StartMemoryScan b", {"*", ok}, {"MSb"}, "");
        row("MS alone", "StartMemoryScan K", {"*", ok}, {"MS"}, "");
        row("SS bank", "StartSearch t", {"*", ok}, {"SSt"}, "");
        row("SS alone", "StartSearch U", {"*", ok}, {"SS"}, "");
        row("PW", "AddPassFrequency", {"*", ok}, {"PW"}, "");
        // Power-off is never answered. It is sent five times and still ends without an error.
        row("QP unanswered", "PowerOff", {}, QByteArrayList(5, "QP"), "");
        // The cursor key is sent once, with no retries.
        row("cursor unanswered", "SendCursorKey right", {}, {"\x1c"}, "");
    }
    void commandSet()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArrayList, replies);
        QFETCH(QByteArrayList, sent);
        QFETCH(QString, result);
        Rig rig(replies);
        QString outcome;
        // Any std::exception becomes "!" and its message. The test compares both the outcome and
        // the exact command list, which pins retry counts as well as results.
        try {
            outcome = Operations().at(operation)(*rig.driver);
        } catch (const std::exception& e) {
            outcome = "!" + QString::fromStdString(e.what());
        }
        QCOMPARE(outcome, result);
        QCOMPARE(rig.receiver.Commands(), sent);
    }

    void withoutPortQueriesFailAfterTheirAttempts()
    {
        // No port number is set, so this driver has no open port.
        TAOR8200 driver;
        std::atomic<int> reads {0};
        std::atomic<int> nonEmptyReads {0};
        std::atomic<int> writes {0};
        driver.SetOnSerialRead([&](TAOR8200*, QString& text) {
            ++reads;
            if (!text.isEmpty())
                ++nonEmptyReads;
        });
        driver.SetOnSerialWrite([&](TAOR8200*, QString&) { ++writes; });
        // The error arrives only after every attempt has run its read passes. The read handler is
        // called on each pass even though nothing arrives, and the write handler never runs
        // because nothing is written.
        QCOMPARE(ErrorOf([&] { driver.GetSquelchReporting(); }), QStringLiteral("LC GetNDigitIntegerValue"));
        // Ten 20 ms passes per attempt; on a loaded machine the sleeps overrun and the 200 ms deadline ends
        // an attempt a pass or two early.
        QVERIFY2(reads >= 5 * 8, qPrintable(QString::number(reads)));
        QCOMPARE(nonEmptyReads.load(), 0);
        QCOMPARE(writes.load(), 0);
    }

    // A read ends once the reply is complete: at its full length, or at a shorter form that is complete as
    // it stands. Bytes that come 40 ms later, well inside a read pass, are no part of it.
    void readEndsWhenTheReplyIsComplete_data()
    {
        // expected is the full reply length the read waits for. limitMs is the read's time limit.
        // pieces is what the receiver emits, and reply is what the read must return.
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<Pieces>("pieces");
        QTest::addColumn<QByteArray>("reply");
        // The recall's acknowledgement CR LF followed by the 63-byte memory line makes 65 bytes.
        const QByteArray memory = "\r\n" + MemoryLine;
        const QByteArray later = "LC123 MXA05 RF0118100000\r\n";
        QTest::newRow("whole") << "LC" << 5 << 200 << Pieces {{0, "LC1\r\n"}} << QByteArray("LC1\r\n");
        // 30 bytes, then the other 35 after 40 ms. They are joined because the reply is not
        // complete at 30.
        QTest::newRow("memory in two, a gap inside the read pass")
            << "MRA05\r\nRX" << 65 << 10 << Pieces {{0, memory.left(30)}, {40, memory.mid(30)}} << memory;
        QTest::newRow("memory after the acknowledgement's CR LF")
            << "MRA05\r\nRX" << 65 << 10 << Pieces {{0, "\r\n"}, {30, MemoryLine}} << memory;
        // The first byte comes 70 ms after the command, well past the 10 ms limit, yet all 65
        // bytes are returned.
        QTest::newRow("memory, first byte 70 ms late")
            << "MRA05\r\nRX" << 65 << 10 << Pieces {{70, memory}} << memory;
        QTest::newRow("empty memory")
            << "MRA05\r\nRX" << 65 << 10 << Pieces {{0, "?\r\n"}, {40, later}} << QByteArray("?\r\n");
        QTest::newRow("refusal") << "PRA00" << 20 << 20 << Pieces {{0, "?\r\n"}, {40, later}}
                                 << QByteArray("?\r\n");
        QTest::newRow("empty pass slot") << "PRA00" << 20 << 20 << Pieces {{0, "PRA00 ---\r\n"}, {40, later}}
                                         << QByteArray("PRA00 ---\r\n");
        // 18 bytes against an expected 20. The frequency form is complete, so the read stops
        // there.
        QTest::newRow("pass frequency")
            << "PRA00" << 20 << 20 << Pieces {{0, "PRA00 0145500000\r\n"}, {40, later}}
            << QByteArray("PRA00 0145500000\r\n");
        // The report arrives in the same write as the reply. The read still returns only the first
        // 18 bytes.
        QTest::newRow("pass frequency with a report right behind it")
            << "PRA00" << 20 << 20 << Pieces {{0, "PRA00 0145500000\r\n" + later}}
            << QByteArray("PRA00 0145500000\r\n");
        QTest::newRow("empty search bank")
            << "SRA" << 67 << 10 << Pieces {{0, "SRA ---\r\n"}, {40, later}} << QByteArray("SRA ---\r\n");
        // 25 bytes against 26 expected. Complete, so the read stops at 25.
        QTest::newRow("scan link group, 25 of 26")
            << "BM" << 26 << 100 << Pieces {{0, "BM AB------------------\r\n"}, {40, later}}
            << QByteArray("BM AB------------------\r\n");
        // The flow-control bytes DC3 DC1 come first and are left out, so the acknowledgement
        // returned is the CR LF that follows 5 ms later.
        QTest::newRow("DC3 DC1 before an acknowledgement")
            << "MXA05 RF0118100000" << 2 << 300 << Pieces {{0, "\x13\x11"}, {5, "\r\n"}}
            << QByteArray("\r\n");
        // Here the DC3 DC1 and the CR LF come in one write. With 2 expected, the read returns the
        // two control bytes.
        QTest::newRow("DC3 DC1 answering a search bank write")
            << "SEA SL0118000000" << 2 << 200 << Pieces {{0, "\x13\x11\r\n"}} << QByteArray("\x13\x11");
    }
    void readEndsWhenTheReplyIsComplete()
    {
        QFETCH(QString, command);
        QFETCH(int, expected);
        QFETCH(int, limitMs);
        QFETCH(Pieces, pieces);
        QFETCH(QByteArray, reply);
        Rig rig;
        std::atomic<bool> first {true};
        // The receiver calls this on its own thread, hence the atomic flag. Pieces are written
        // directly with their delays, and the empty return adds nothing more.
        rig.receiver.SetReply([&](const QByteArray&) {
            // A recall and its report are two lines; the reply answers the first.
            if (!first.exchange(false))
                return QByteArray();
            for (const Piece& piece : pieces) {
                std::this_thread::sleep_for(std::chrono::milliseconds(piece.afterMs));
                rig.receiver.Emit(piece.bytes);
            }
            return QByteArray();
        });
        // Compared as Latin-1 bytes so the control characters in the DC3 DC1 rows match exactly.
        QCOMPARE(rig.driver->SendCommandGetResponse(command, expected, limitMs).toLatin1(), reply);
    }

    void replyLongerThanExpectedIsCut()
    {
        // "surplus" follows the 5 expected bytes in the same write and is cut from the result.
        Rig rig({"LC", "LC1\r\nsurplus"});
        QCOMPARE(rig.driver->SendCommandGetResponse("LC", 5, 200), QStringLiteral("LC1\r\n"));
    }

    void shortLimitStillMakesOnePass()
    {
        Rig rig({"LC", "LC1\r\n"});
        // The port's first exchange also waits for the line to settle; the one measured is the second.
        QCOMPARE(rig.driver->SendCommandGetResponse("LC", 5, 200), QStringLiteral("LC1\r\n"));
        // The reply arrives only after 150 ms, far beyond the 10 ms limit.
        rig.receiver.SetReply([](const QByteArray&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            return QByteArray("late\r\n");
        });
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(rig.driver->SendCommandGetResponse("VR", 8, 10), QString());
        // At least one 20 ms read pass is made despite the 10 ms limit. The upper bound shows the
        // read does not wait for the late reply.
        QVERIFY(timer.elapsed() >= 20);
        QVERIFY2(timer.elapsed() < 150, qPrintable(QString::number(timer.elapsed())));
    }

    void heldAccessEventEmptiesTheExchangeAndCheckOKRetries()
    {
        Rig rig({"LC1", CRLF});
        // WaitFor(0) takes the free lock at once, so the driver's exchange blocks until the holder
        // thread gives it back after 2300 ms.
        QVERIFY(rig.driver->AccessEvent.WaitFor(0));
        std::thread holder([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2300));
            rig.driver->AccessEvent.SetEvent();
        });
        QElapsedTimer timer;
        timer.start();
        // The attempt made while the lock is held gets nothing and is retried, so this call
        // returns only after the lock is released, at least 2 seconds later.
        rig.driver->SendCommandCheckOK("LC1", 100);
        QVERIFY(timer.elapsed() >= 2000);
        holder.join();
        QCOMPARE(rig.receiver.Commands(), QByteArrayList {"LC1"}); // the blocked attempt sent nothing
    }

    void handlersSeeAndMayChangeTheTextAndMayThrow()
    {
        // Both LC0 and LC1 are acknowledged, so the exchange succeeds whichever command goes out.
        Rig rig({"LC0", CRLF, "LC1", CRLF});
        QStringList seen;
        std::mutex seenMutex;
        // The handler sees the command with its CR LF, rewrites it, and then throws. The expected
        // command list shows the rewritten text is what is sent, and the thrown exception does not
        // stop the exchange.
        rig.driver->SetOnSerialWrite([&](TAOR8200*, QString& text) {
            {
                std::lock_guard lock(seenMutex);
                seen << text;
            }
            text.replace("LC1", "LC0");
            throw std::runtime_error("handler failure");
        });
        // Even a non-standard exception from the read handler leaves SendCommandCheckOK to finish
        // normally.
        rig.driver->SetOnSerialRead([](TAOR8200*, QString&) { throw 42; });
        rig.driver->SendCommandCheckOK("LC1", 100);
        QCOMPARE(rig.receiver.Commands(), QByteArrayList {"LC0"});
        std::lock_guard lock(seenMutex);
        QCOMPARE(seen, QStringList {"LC1\r\n"});
    }

    void setCommPortNumber()
    {
        Rig rig({"*", CRLF});
        rig.driver->SetCommPortNumber(1);
        QCOMPARE(rig.driver->GetCommPortNumber(), std::uint8_t(1));
        // Port 0 closes the port.
        rig.driver->SetCommPortNumber(0);
        QCOMPARE(rig.driver->GetCommPortNumber(), std::uint8_t(0));
        QTest::qWait(50);
        QCOMPARE(rig.receiver.Received(), QByteArray()); // closing writes nothing to the receiver
        // The table has one entry, so port 2 fails with an error starting "SerialComm [0] (", and
        // the port number stays 0.
        QCOMPARE(
            ErrorOf([&] { rig.driver->SetCommPortNumber(2); }).left(16), QStringLiteral("SerialComm [0] ("));
        QCOMPARE(rig.driver->GetCommPortNumber(), std::uint8_t(0));
        QVERIFY(rig.driver->AccessEvent.WaitFor(0)); // no lock left taken by the failure
        rig.driver->AccessEvent.SetEvent();
        // Taking and giving back each event proves both were left free.
        QVERIFY(rig.driver->SettingsEvent.WaitFor(0));
        rig.driver->SettingsEvent.SetEvent();
    }

    void destructionSaysGoodbyeWithoutTheHandler()
    {
        Rig rig;
        int writes = 0;
        rig.driver->SetOnSerialWrite([&](TAOR8200*, QString&) { ++writes; });
        // The driver sends "EX" as it is destroyed. QTRY_COMPARE polls until the receiver has it,
        // and the write handler is not called for it.
        rig.driver.reset();
        QTRY_COMPARE(rig.receiver.Commands(), QByteArrayList {"EX"});
        QCOMPARE(writes, 0);
    }

    void vanishedReceiverRaisesAndLeavesNoLock()
    {
        Rig rig({"*", CRLF});
        // One good exchange first, so the port is open when the receiver disappears.
        rig.driver->SendCommandCheckOK("LC1", 100);
        std::atomic<int> failures {0};
        QObject::connect(
            rig.driver.get(), &TAOR8200::PortFailed, rig.driver.get(), [&](const QString&) { ++failures; },
            Qt::DirectConnection);
        rig.receiver.Stop();
        QElapsedTimer timer;
        timer.start();
        // With the receiver gone, the error quotes an empty reply. It comes in under 2 seconds and
        // leaves AccessEvent free.
        QCOMPARE(ErrorOf([&] { rig.driver->SendCommandCheckOK("LC1", 100); }),
            QStringLiteral("Cmd LC1  Returned ==><=="));
        QVERIFY(timer.elapsed() < 2000);
        QVERIFY(rig.driver->AccessEvent.WaitFor(500));
        rig.driver->AccessEvent.SetEvent();
        // The failure is told once, for the owner to stop using the port.
        QVERIFY(rig.driver->PortHasFailed());
        QTest::qWait(300); // the monitor's passes keep failing
        QCOMPARE(failures.load(), 1);
        // A new receiver on another device works with the same driver.
        PtyReceiver second([](const QByteArray&) { return QByteArray(CRLF); });
        // The dead device stays as entry 1. Moving to port 2 clears the failed state and the same
        // driver works again.
        SetSerialPortTable({rig.receiver.DevicePath(), second.DevicePath()});
        rig.driver->SetCommPortNumber(2);
        QVERIFY(!rig.driver->PortHasFailed());
        rig.driver->SendCommandCheckOK("LC1", 100);
    }

    // A receiver that falls silent on a port that still works is told as a failed port, but only after
    // exchanges in a row brought nothing and nothing was heard for a while; one answer starts the count anew.
    void silentReceiverCountsAsFailedAfterAWhile()
    {
        Rig rig({"*", CRLF});
        // Failure needs 3 silent exchanges in a row and 1500 ms without hearing anything. Both
        // conditions must hold.
        rig.driver->SilentExchangeLimit = 3;
        rig.driver->SilentReceiverMs = 1500;
        std::atomic<int> failures {0};
        QObject::connect(
            rig.driver.get(), &TAOR8200::PortFailed, rig.driver.get(), [&](const QString&) { ++failures; },
            Qt::DirectConnection);
        rig.receiver.SetReply([](const QByteArray&) { return QByteArray(); }); // switched off
        // Five silent exchanges of about 20 ms each meet the count but not the 1500 ms.
        for (int i = 0; i < 5; ++i)
            rig.driver->SendCommandGetResponse("LC1", 2, 20);
        QVERIFY(!rig.driver->PortHasFailed()); // silent, but not for long yet
        rig.receiver.SetReply([](const QByteArray&) { return QByteArray(CRLF); });
        QCOMPARE(rig.driver->SendCommandGetResponse("LC1", 2, 100), QString(CRLF)); // the count starts anew
        rig.receiver.SetReply([](const QByteArray&) { return QByteArray(); });
        // 1600 ms passes the time limit, but only the exchanges made after the answer count. The
        // third of them, at 557, reaches the limit of 3 and fails the port once.
        QTest::qWait(1600);
        for (int i = 0; i < 2; ++i)
            rig.driver->SendCommandGetResponse("LC1", 2, 20);
        QVERIFY(!rig.driver->PortHasFailed()); // long silent, but too few exchanges yet
        rig.driver->SendCommandGetResponse("LC1", 2, 20);
        QVERIFY(rig.driver->PortHasFailed());
        QCOMPARE(failures.load(), 1);
    }
};

// Runs the tests without a GUI application. The moc include is needed because the test class is
// declared in this source file.
QTEST_GUILESS_MAIN(AOR8200EngineTest)
#include "AOR8200EngineTest.moc"
