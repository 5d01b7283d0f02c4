// The simulator answers the receiver's commands byte for byte, over a real pseudo-terminal.

#include "PtyClient.h"
#include "ReceiverProtocol.h"
#include "ReceiverSimulator.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include <cerrno>

namespace {

// A small receiver: a few memories, one search bank with two pass frequencies, banks A/a split 50/50.
ReceiverState Fixture()
{
    // Starts from an empty receiver and fills in only what the rows below read back. A00 holds
    // 118.1 MHz AM "TOWER" (MD2), A01 holds 121.5 MHz with its pass flag set, and b03 holds 156.8
    // MHz NFM (MD1). A change here changes the expected reply strings too.
    ReceiverState state = ReceiverState::Empty();
    *state.Memory('A', 0) = {false, false, 118100000, 25000, false, SimMode::AM, false, "TOWER       "};
    *state.Memory('A', 1) = {false, true, 121500000, 25000, false, SimMode::AM, false, "GUARD       "};
    *state.Memory('b', 3) = {false, false, 156800000, 25000, false, SimMode::NFM, true, "CH16        "};
    // Eight characters, the width every "TB" reply shows, so "TBA" answers "TBAAIRBAND \r\n".
    state.BankText('A') = "AIRBAND ";
    *state.SearchBank('A')
        = {false, 118000000, 136975000, 25000, false, SimMode::AM, 0, "AIR", {121500000, 126600000}};
    // Scan group 1 links banks A and b, which "BM" reads back as A at position 0 and b at position
    // 11. Search group 1 links bank A alone.
    state.scanGroups[1].links = "Ab";
    state.searchGroups[1].links = "A";
    // The audio level of scan group 1, which group 1 (the group "GM" reports at start) reads back
    // as "XA0040".
    state.scanGroups[1].audio = 40;
    return state;
}

// Fixture() plus a 300 ms re-sort. answersCommands waits 350 ms after each bank size change, so
// the re-sort has ended before the next command goes out.
SimulatorOptions FixtureOptions()
{
    SimulatorOptions options;
    options.state = Fixture();
    options.resortMs = 300;
    return options;
}

// The bare acknowledgement; Invalid below is the refusal.
const QByteArray Ok = "\r\n";
const QByteArray Invalid = "?\r\n";

} // namespace

// Each test builds its own simulator and talks to it through the pseudo-terminal path it
// publishes, so no state carries over between functions.
class SimulatorProtocolTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answersCommands_data();
    void answersCommands();
    void reportsSquelchOnlyWhileSwitchedOn();
    void addsPassFrequencyWhereTheSearchStopped();
    void bankSizeResortsAndGoesDeaf();
    void recordsCommandsAndTranscript();
    void pacesBytesAtTheLineRate();
    void stopMakesTheDeviceVanish();
};

// Each row: command, reply, command, reply, ... on a fresh receiver holding Fixture().
void SimulatorProtocolTest::answersCommands_data()
{
    // A flat list alternating command and expected reply. An empty reply means the receiver must
    // stay silent.
    QTest::addColumn<QByteArrayList>("exchanges");
    QTest::newRow("report switch") << QByteArrayList {
        "LC", "LC0\r\n", "LC1", Ok, "LC", "LC1\r\n", "LC2", Invalid};
    QTest::newRow("firmware") << QByteArrayList {"VR", "VR0102\r\n"};
    // The group number is read back with a trailing blank ("GM7 "), and a letter where a digit
    // belongs is refused.
    QTest::newRow("group indexes end in a blank") << QByteArrayList {"GM", "GM1 \r\n", "GM7", Ok, "GM",
        "GM7 \r\n", "GS", "GS1 \r\n", "GS0", Ok, "GS", "GS0 \r\n", "GMA", Invalid};
    // Values are set with three digits and read back as four ("SA007" gives "SA0007"); 256 is past
    // the 255 limit and refused.
    QTest::newRow("squelch settings, four characters back") << QByteArrayList {"SA007", Ok, "SA",
        "SA0007\r\n", "SB255", Ok, "SB", "SB0255\r\n", "XB256", Invalid, "XA", "XA0040\r\n"};
    QTest::newRow("pause in seconds up to 60")
        << QByteArrayList {"SP60", Ok, "SP", "SP60\r\n", "XP05", Ok, "XP", "XP05\r\n", "XP61", Invalid};
    // The delay is set in tenths of a second, so "SD25" reads back as "SD2.5".
    QTest::newRow("delay set in tenths, read in seconds")
        << QByteArrayList {"SD25", Ok, "SD", "SD2.5\r\n", "XD05", Ok, "XD", "XD0.5\r\n"};
    // Audio set in group 2 is not seen from group 3 ("XA0000") and is still there on return to
    // group 2.
    QTest::newRow("scan settings belong to the scan group") << QByteArrayList {
        "GM2", Ok, "XA100", Ok, "GM3", Ok, "XA", "XA0000\r\n", "GM2", Ok, "XA", "XA0100\r\n"};
    // Text longer than eight characters keeps its first eight ("LONGERTHAN8" becomes "LONGERTH").
    // K is not a bank letter.
    QTest::newRow("bank text, 8 characters")
        << QByteArrayList {"TBA", "TBAAIRBAND \r\n", "TBa", "TBa        \r\n", "TBaLONGERTHAN8", Ok, "TBa",
               "TBaLONGERTH\r\n", "TBaMIL     ", Ok, "TBa", "TBaMIL     \r\n", "TBK", Invalid};
    // Either bank of the pair reports both sizes. A size of 0 or 100 is refused.
    QTest::newRow("bank size of a pair") << QByteArrayList {"MWa", "MW A:50 a:50\r\n", "MWA",
        "MW A:50 a:50\r\n", "MWK", Invalid, "MWA0", Invalid, "MWA100", Invalid};
    // The 20 positions are A to J and then a to j, so j lands at position 19. "BM%% " with no
    // letters clears the group, and K lies outside the range.
    QTest::newRow("scan link group, 20 positions") << QByteArrayList {"BM", "BM A----------b--------\r\n",
        "BM%% Aj", "BM%% AjA------------------j\r\n", "BM", "BM A------------------j\r\n", "BM%% ",
        "BM%% --------------------\r\n", "BM", "BM --------------------\r\n", "BM%% K", Invalid};
    // The 40 positions are A to T and then a to t, so "Tat" fills positions 19, 20 and 39, and u
    // is refused.
    QTest::newRow("search link group, 40 positions")
        << QByteArrayList {"BS", "BS A---------------------------------------\r\n", "BS%% Tat",
               "BS -------------------Ta------------------t\r\n", "BS%% Au", Invalid};
    // The recall answers with a bare "\r\n", and the RX that follows returns the channel line.
    // Mode digits follow the fixture: AM is MD2 and NFM is MD1.
    QTest::newRow("memory recall and report") << QByteArrayList {"MRA00\r\nRX",
        "\r\nMR MXA00 MP0 RF0118100000 ST025000 AU0 MD2 AT0 TMTOWER       \r\n", "MRb03\r\nRX",
        "\r\nMR MXb03 MP0 RF0156800000 ST025000 AU0 MD1 AT1 TMCH16        \r\n"};
    // The refused recall leaves nothing to report: the RX behind it goes unanswered; a later one is answered.
    QTest::newRow("empty channel recall") << QByteArrayList {
        "VA0145500000", Ok, "MRB07\r\nRX", Invalid, "RX", "VA RF0145500000 ST012500 AU0 MD1 AT0\r\n"};
    // Fields are written in the order AU, ST and read back in the order ST, AU. "MP1" sets the
    // pass flag of the channel just recalled.
    QTest::newRow("memory write as the driver sends it")
        << QByteArrayList {"MXA05 RF0145500000 AU0 ST012500 MD1 AT1 TMHELLO       \r\n", Ok, "MRA05\r\nRX",
               "\r\nMR MXA05 MP0 RF0145500000 ST012500 AU0 MD1 AT1 TMHELLO       \r\n", "MP1", Ok,
               "MRA05\r\nRX", "\r\nMR MXA05 MP1 RF0145500000 ST012500 AU0 MD1 AT1 TMHELLO       \r\n"};
    // A01 was stored with its pass flag set; the rewrite reads back MP0.
    QTest::newRow("rewriting clears the pass flag")
        << QByteArrayList {"MXA01 RF0121500000 AU0 ST025000 MD2 AT0 TMGUARD       \r\n", Ok, "MRA01\r\nRX",
               "\r\nMR MXA01 MP0 RF0121500000 ST025000 AU0 MD2 AT0 TMGUARD       \r\n"};
    // With AU1 the receiver replaces the written ST005000 MD0 with the step and mode it picks for
    // 118.1 MHz: ST025000 and MD2.
    QTest::newRow("auto mode picks step and mode")
        << QByteArrayList {"MXA06 RF0118100000 AU1 ST005000 MD0 AT0 TMAUTO        \r\n", Ok, "AU1", Ok,
               "MRA06\r\nRX", "\r\nMR MXA06 MP0 RF0118100000 ST025000 AU1 MD2 AT0 TMAUTO        \r\n"};
    // Each write breaks one rule: too low a frequency, a stray letter in the frequency, bank K,
    // mode 9, AU2, a 13-character name, or an unknown field. The final recall is refused, which
    // shows that none of them was stored.
    QTest::newRow("malformed memory writes") << QByteArrayList {
        "MXA05 RF0000001000 AU0 ST012500 MD1 AT0 TMLOW", Invalid,
        "MXA05 RF01455000x0 AU0 ST012500 MD1 AT0 TMX", Invalid, "MXK05 RF0145500000 AU0 ST012500 MD1 AT0 TMX",
        Invalid, "MXA05 RF0145500000 AU0 ST012500 MD9 AT0 TMX", Invalid,
        "MXA05 RF0145500000 AU2 ST012500 MD1 AT0 TMX", Invalid,
        "MXA05 RF0145500000 AU0 ST012500 MD1 AT0 TMTHIRTEEN CHRS", Invalid,
        "MXA05 RF0145500000 AU0 ST012500 MD1 AT0 ZZ1 TMX", Invalid, "MRA05", Invalid};
    // "MWA10" shrinks A to 10 channels, so A10 is past its end and both recall and write there are
    // refused. The loop's 350 ms wait covers the re-sort.
    QTest::newRow("channels beyond the bank size") << QByteArrayList {"MWA10", Ok, "MRA10", Invalid, "MRa89",
        Invalid, "MRa90", Invalid, "MXA10 RF0145500000 AU0 ST012500 MD1 AT0 TMX", Invalid};
    // "MQ00" deletes the recalled channel A00 while A01 stays recallable. "MQA%%" then empties all
    // of bank A.
    QTest::newRow("delete recalled channel and whole bank") << QByteArrayList {"MRA00\r\nRX",
        "\r\nMR MXA00 MP0 RF0118100000 ST025000 AU0 MD2 AT0 TMTOWER       \r\n", "MQ00", Ok, "MRA00", Invalid,
        "MRA01", Ok, "MQA%%", Ok, "MRA01", Invalid, "MQK%%", Invalid};
    // An empty search bank reads "---". A later AU1 changes the bank read last (C), and the name
    // is padded to twelve characters. Bank U and a write without SU are refused.
    QTest::newRow("search bank read and write")
        << QByteArrayList {"SRA", "SRA SL0118000000 SU0136975000 ST025000 AU0 MD2 AT0 TTAIR         \r\n",
               "SRC", "SRC ---\r\n", "SEC SL0145000000 SU0146000000 AU0 ST012500 MD1 AT3 TT2M BAND", Ok,
               "SRC", "SRC SL0145000000 SU0146000000 ST012500 AU0 MD1 AT3 TT2M BAND     \r\n", "AU1", Ok,
               "SRC", "SRC SL0145000000 SU0146000000 ST012500 AU1 MD1 AT3 TT2M BAND     \r\n", "SRU", Invalid,
               "SEU SL0145000000 SU0146000000 AU0 ST012500 MD1 AT0 TTX", Invalid,
               "SEC SL0145000000 AU0 ST012500 MD1 AT0 TTX", Invalid};
    // Deleting index 00 moves 126.6 MHz up to 00. Index 50 and a missing entry (05) are refused,
    // and "PDA%%" clears the list.
    QTest::newRow("pass frequencies close up when one goes")
        << QByteArrayList {"PRA00", "PRA00 0121500000\r\n", "PRA01", "PRA01 0126600000\r\n", "PRA02",
               "PRA02 ---\r\n", "PRA50", Invalid, "PRU00", Invalid, "PDA00", Ok, "PRA00",
               "PRA00 0126600000\r\n", "PDA05", Invalid, "PDA%%", Ok, "PRA00", "PRA00 ---\r\n"};
    QTest::newRow("tuning, scanning, searching") << QByteArrayList {"VA0145512300", Ok, "RX",
        "VA RF0145512300 ST012500 AU0 MD1 AT0\r\n", "VA0000000001", Invalid, "MS", Ok, "MSb", Ok, "MSF",
        Invalid, "MSK", Invalid, "SS", Ok, "SSA", Ok, "SSB", Invalid, "SSU", Invalid};
    // Each cursor key steps the tuned frequency by the 12.5 kHz step (145.5 up to 145.5125, then
    // down twice to 145.4875) yet replies "?".
    QTest::newRow("cursor keys move but answer ?") << QByteArrayList {"VA0145500000", Ok, "\x1e", Invalid,
        "RX", "VA RF0145512500 ST012500 AU0 MD1 AT0\r\n", "\x1f", Invalid, "\x1f", Invalid, "RX",
        "VA RF0145487500 ST012500 AU0 MD1 AT0\r\n"};
    QTest::newRow("unknown and malformed")
        << QByteArrayList {"XX", Invalid, "ZZZ", Invalid, "L", Invalid, "VR1", Invalid, "PW", Invalid};
    // After QP even VR goes unanswered.
    QTest::newRow("power off leaves it silent") << QByteArrayList {"QP", Ok, "LC", "", "VR", ""};
    QTest::newRow("exit switches reports off") << QByteArrayList {"LC1", Ok, "EX", Ok, "LC", "LC0\r\n"};
}

void SimulatorProtocolTest::answersCommands()
{
    // Pairs are taken two at a time, so an odd trailing entry would be ignored.
    QFETCH(QByteArrayList, exchanges);
    ReceiverSimulator simulator(FixtureOptions());
    PtyClient line(simulator.DevicePath());
    QVERIFY(line.IsOpen());
    for (int i = 0; i + 1 < exchanges.size(); i += 2) {
        const QByteArray& command = exchanges.at(i);
        const QByteArray& expected = exchanges.at(i + 1);
        // The read is sized to the expected reply. Where silence is expected, the 150 ms wait
        // (instead of 30 ms) gives a stray reply time to show.
        const QByteArray reply = line.Exchange(command, expected.size(), expected.isEmpty() ? 150 : 30);
        QVERIFY2(reply == expected,
            qPrintable("after " + EscapeBytes(command) + ": " + EscapeBytes(reply)
                + " != " + EscapeBytes(expected)));
        // Only a bank size change ("MW" plus an argument) starts a re-sort; a bare "MWa" read does
        // not.
        if (command.startsWith("MW") && command.size() > 3)
            QTest::qWait(350); // the re-sort
    }
}

// Reports raised while LC is off neither reach the line nor count in SentReports, which holds only
// the four sent after "LC1".
void SimulatorProtocolTest::reportsSquelchOnlyWhileSwitchedOn()
{
    ReceiverSimulator simulator(FixtureOptions());
    PtyClient line(simulator.DevicePath());
    simulator.OpenSquelch(SquelchSource::MemoryChannel('A', 0), 123);
    simulator.CloseSquelch(12);
    QVERIFY(simulator.WaitUntilIdle());
    QCOMPARE(line.Read(1, 100), QByteArray());

    QCOMPARE(line.Exchange("LC1", 2), Ok);
    simulator.OpenSquelch(SquelchSource::MemoryChannel('A', 0), 123);
    simulator.CloseSquelch(12);
    // A search source reports bank and frequency; its close line names only the bank.
    simulator.OpenSquelch(SquelchSource::Search('b', 145500000), 300);
    simulator.CloseSquelch(5);
    const QByteArray expected
        = "LC123 MXA00 RF0118100000\r\nLC%012 MXA00\r\nLC300 SRb RF0145500000\r\nLC%005 SRb\r\n";
    QCOMPARE(line.Read(expected.size(), 1000, 50), expected);
    const QList<SquelchReport> reports = simulator.SentReports();
    QCOMPARE(reports.size(), 4);
    QCOMPARE(reports.at(0), (SquelchReport {true, 123, false, 'A', 0, 118100000}));
    // A closed search report carries channel -1 and frequency 0.
    QCOMPARE(reports.at(3), (SquelchReport {false, 5, true, 'b', -1, 0}));
}

void SimulatorProtocolTest::addsPassFrequencyWhereTheSearchStopped()
{
    // "PW" needs the search to have stopped on a frequency. 119 MHz then becomes entry 02, after
    // the fixture's two pass frequencies.
    ReceiverSimulator simulator(FixtureOptions());
    PtyClient line(simulator.DevicePath());
    QCOMPARE(line.Exchange("SSA", 2), Ok);
    QCOMPARE(line.Exchange("PW", 3), Invalid); // not stopped on anything yet
    simulator.OpenSquelch(SquelchSource::Search('A', 119000000));
    QVERIFY(simulator.WaitUntilIdle());
    QCOMPARE(line.Exchange("PW", 2), Ok);
    QCOMPARE(line.Exchange("PRA02", 18), QByteArray("PRA02 0119000000\r\n"));
    // A second "PW" on the same frequency is acknowledged but adds nothing, so entry 03 stays
    // empty.
    QCOMPARE(line.Exchange("PW", 2), Ok); // already there: not added twice
    QCOMPARE(line.Exchange("PRA03", 11), QByteArray("PRA03 ---\r\n"));
}

// The pair is sorted by frequency with empty channels last, then split at the new boundary; meanwhile the
// receiver answers nothing.
void SimulatorProtocolTest::bankSizeResortsAndGoesDeaf()
{
    // Worked case: after A00 is emptied, the pair holds 121.5 and 446.00625 MHz in A and 145.5 MHz
    // in a. "MWA1" sorts them as 121.5, 145.5, 446.00625, then the empty channels. A keeps 121.5,
    // and a starts with 145.5 and 446.00625.
    SimulatorOptions options = FixtureOptions();
    options.resortMs = 400;
    ReceiverState& state = *options.state;
    *state.Memory('A', 0) = {};
    *state.Memory('A', 7) = {false, false, 446006250, 6250, false, SimMode::NFM, false, "PMR 1       "};
    *state.Memory('a', 2) = {false, false, 145500000, 12500, false, SimMode::NFM, false, "CALLING     "};
    ReceiverSimulator simulator(options);
    PtyClient line(simulator.DevicePath());
    QCOMPARE(line.Exchange("MWA1", 2), Ok);
    // Within the 400 ms re-sort even LC gets no reply.
    QCOMPARE(line.Exchange("LC", 5, 150), QByteArray());
    QTest::qWait(400);
    QCOMPARE(line.Exchange("MWa", 14), QByteArray("MW A:01 a:99\r\n"));
    const ReceiverState after = simulator.State();
    QCOMPARE(after.Memory('A', 0)->frequency, 121500000);
    QCOMPARE(after.Memory('a', 0)->frequency, 145500000);
    QCOMPARE(after.Memory('a', 1)->frequency, 446006250);
    QVERIFY(after.Memory('a', 2)->isEmpty);
}

void SimulatorProtocolTest::recordsCommandsAndTranscript()
{
    // ReceivedCommands holds each command without its line end, and the recall line splits into
    // "MRA05" and "RX". Each transcript line is a direction mark, the bytes with \r\n escaped, and
    // a newline.
    ReceiverSimulator simulator(FixtureOptions());
    PtyClient line(simulator.DevicePath());
    line.Exchange("MXA05 RF0145500000 AU0 ST012500 MD1 AT0 TMX           \r\n", 2);
    line.Exchange("MRA05\r\nRX", 65);
    QCOMPARE(simulator.ReceivedCommands(),
        (QByteArrayList {"MXA05 RF0145500000 AU0 ST012500 MD1 AT0 TMX           ", "MRA05", "RX"}));
    const QByteArray transcript = simulator.Transcript();
    QVERIFY(transcript.contains(" < MXA05 RF0145500000 AU0 ST012500 MD1 AT0 TMX           \\r\\n\\r\\n\n"));
    QVERIFY(transcript.contains(" > \\r\\n\n"));
    QVERIFY(transcript.contains(" > MR MXA05 MP0 RF0145500000 ST012500 AU0 MD1 AT0 TMX           \\r\\n\n"));
    // ClearRecords empties both records at once.
    simulator.ClearRecords();
    QVERIFY(simulator.Transcript().isEmpty());
    QVERIFY(simulator.ReceivedCommands().isEmpty());
}

// At 19200 baud a byte takes 10/19200 s: the recall exchange (11 bytes in, 65 out) cannot be quicker.
void SimulatorProtocolTest::pacesBytesAtTheLineRate()
{
    // (11 + 65) × 10 × 1000 / 19200 is 39 ms in integer division. The zero timeout leaves only the
    // pacing to limit the reply.
    SimulatorOptions options = FixtureOptions();
    options.pace = true;
    ReceiverSimulator simulator(options);
    PtyClient line(simulator.DevicePath());
    QElapsedTimer timer;
    timer.start();
    const QByteArray reply = line.Exchange("MRA00\r\nRX", 65, 0);
    QCOMPARE(reply.size(), 65);
    QVERIFY2(timer.elapsed() >= (11 + 65) * 10 * 1000 / 19200, qPrintable(QString::number(timer.elapsed())));
}

void SimulatorProtocolTest::stopMakesTheDeviceVanish()
{
    // After Stop the open line must end: a read returns 0 or fails with an error other than "try
    // again". The device path must also be gone.
    ReceiverSimulator simulator(FixtureOptions());
    const QString device = simulator.DevicePath();
    PtyClient line(device);
    QCOMPARE(line.Exchange("LC", 5), QByteArray("LC0\r\n"));
    simulator.Stop();
    QVERIFY(simulator.IsStopped());
    char byte;
    QTRY_VERIFY_WITH_TIMEOUT(line.ReadRaw(&byte, 1) == 0 || (errno != EAGAIN && errno != EINTR), 1000);
    QVERIFY(!QFileInfo::exists(device));
    // A squelch event after Stop must not block WaitUntilIdle.
    simulator.OpenSquelch(SquelchSource::MemoryChannel('A', 0)); // ignored, never hangs
    QVERIFY(simulator.WaitUntilIdle(100));
}

QTEST_GUILESS_MAIN(SimulatorProtocolTest)
#include "SimulatorProtocolTest.moc"
