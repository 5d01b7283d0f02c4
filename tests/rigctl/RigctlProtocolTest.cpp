// One client's session of the network control protocol: answers in both forms, requests that need the
// receiver, and input that is not the protocol.

#include "rigctl/RigctlProtocolUnit.h"

#include <QTest>

// Registered so that a receiver state can be a column of the data-driven tests.
Q_DECLARE_METATYPE(TRigctlReceiverState)

namespace {

// Builds a state as a squelch report would leave it; the report frequency is set only while open,
// so Heard(false, 118100000, 12) leaves ReportFrequency at 0 but HeardFrequency at 118100000, and
// mode -1 stands for no known mode.
TRigctlReceiverState Heard(bool open, std::int32_t frequency, int level, int mode = -1)
{
    TRigctlReceiverState state;
    state.SquelchOpen = open;
    state.ReportFrequency = open ? frequency : 0;
    state.HeardFrequency = frequency;
    state.SignalLevel = level;
    state.ReceiveMode = mode;
    return state;
}

// Feeds one chunk of input with the given state and returns everything the session wrote for it.
QByteArray Answer(TRigctlSession& session, const QByteArray& input, const TRigctlReceiverState& state = {})
{
    session.Receive(input, state);
    return session.TakeOutput();
}

} // namespace

class RigctlProtocolTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answers_data();
    void answers();
    void tuningWaitsForTheReceiverAndKeepsTheOrder();
    void requestResults_data();
    void requestResults();
    void dumpStateIsTheBlockTheNetworkClientReads();
    void badInput_data();
    void badInput();
    void modeMapping_data();
    void modeMapping();
};

void RigctlProtocolTest::answers_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<TRigctlReceiverState>("state");
    QTest::addColumn<QByteArray>("expected");

    // The four states pick the f answer in order: an open report's frequency wins over a tuning, a
    // tuning wins over the last heard frequency, and a state with none of them gives RPRT -11.
    const TRigctlReceiverState open = Heard(true, 118100000, 200, 2);
    const TRigctlReceiverState closed = Heard(false, 118100000, 12);
    TRigctlReceiverState tuned = closed;
    tuned.TunedFrequency = 145500000;
    TRigctlReceiverState tunedThenOpen = open;
    tunedThenOpen.TunedFrequency = 145500000;

    QTest::newRow("f open: the report's frequency")
        << QByteArray("f\n") << tunedThenOpen << QByteArray("118100000\n");
    QTest::newRow("f closed: the tuned frequency") << QByteArray("f\n") << tuned << QByteArray("145500000\n");
    QTest::newRow("f closed, never tuned: the last heard")
        << QByteArray("f\n") << closed << QByteArray("118100000\n");
    QTest::newRow("f knows nothing") << QByteArray("f\n") << TRigctlReceiverState()
                                     << QByteArray("RPRT -11\n");
    QTest::newRow("long name, CR LF") << QByteArray("\\get_freq\r\n") << open << QByteArray("118100000\n");
    QTest::newRow("dcd open") << QByteArray("\\get_dcd\n") << open << QByteArray("1\n");
    QTest::newRow("dcd closed") << QByteArray("\\get_dcd\n") << closed << QByteArray("0\n");
    // STRENGTH answers with a value converted from the level, while RAWSTR hands back the level as
    // it stands (12 here).
    QTest::newRow("strength") << QByteArray("l STRENGTH\n") << open << QByteArray("35\n");
    QTest::newRow("raw strength") << QByteArray("l RAWSTR\n") << closed << QByteArray("12\n");
    QTest::newRow("other level") << QByteArray("l AF\n") << open << QByteArray("RPRT -11\n");
    QTest::newRow("level without name") << QByteArray("l\n") << open << QByteArray("RPRT -1\n");
    // Mode 2 is answered as AM with a 9000 Hz passband; closed has mode -1, so the next row has
    // nothing to report.
    QTest::newRow("mode known") << QByteArray("m\n") << open << QByteArray("AM\n9000\n");
    QTest::newRow("mode unknown") << QByteArray("m\n") << closed << QByteArray("RPRT -11\n");
    // Setting the mode the receiver is already in succeeds, another mode it has is refused with
    // -4, and a name it has no mode for gets -11.
    QTest::newRow("set the mode it is in") << QByteArray("M AM 0\n") << open << QByteArray("RPRT 0\n");
    QTest::newRow("set another of its modes")
        << QByteArray("M USB 3000\n") << open << QByteArray("RPRT -4\n");
    QTest::newRow("set a mode it lacks") << QByteArray("M PKTUSB 3000\n") << open << QByteArray("RPRT -11\n");
    QTest::newRow("check vfo") << QByteArray("\\chk_vfo\n") << open << QByteArray("0\n");
    QTest::newRow("split") << QByteArray("s\n") << open << QByteArray("0\nVFOA\n");
    QTest::newRow("not implemented") << QByteArray("\\set_powerstat 0\n") << open << QByteArray("RPRT -4\n");
    QTest::newRow("transmit") << QByteArray("T 1\n") << open << QByteArray("RPRT -4\n");
    QTest::newRow("several lines at once")
        << QByteArray("f\n\\get_dcd\n") << open << QByteArray("118100000\n1\n");
    // Empty lines, lines of spaces and lines starting with # produce no output at all.
    QTest::newRow("blank lines and comments")
        << QByteArray("\n  \n# note\nf\n") << open << QByteArray("118100000\n");

    // A leading + gives the extended form: the long command name with its arguments, one labelled
    // line per value, then RPRT, all separated by newlines; any other leading punctuation such as
    // ; or | becomes the separator instead, and only the final newline stays.
    QTest::newRow("extended get") << QByteArray("+f\n") << open
                                  << QByteArray("get_freq:\nFrequency: 118100000\nRPRT 0\n");
    QTest::newRow("extended long name")
        << QByteArray("+\\get_dcd\n") << closed << QByteArray("get_dcd:\nDCD: 0\nRPRT 0\n");
    QTest::newRow("extended two values")
        << QByteArray("+m\n") << open << QByteArray("get_mode:\nMode: AM\nPassband: 9000\nRPRT 0\n");
    QTest::newRow("extended, own separator")
        << QByteArray(";l STRENGTH\n") << open << QByteArray("get_level: STRENGTH;Level Value: 35;RPRT 0\n");
    QTest::newRow("extended set") << QByteArray("|M AM 0\n") << open << QByteArray("set_mode: AM 0|RPRT 0\n");
    QTest::newRow("extended error") << QByteArray("+f\n") << TRigctlReceiverState()
                                    << QByteArray("get_freq:\nRPRT -11\n");
    QTest::newRow("extended unknown")
        << QByteArray("+\\send_morse CQ\n") << open << QByteArray("send_morse: CQ\nRPRT -4\n");
}

void RigctlProtocolTest::answers()
{
    QFETCH(QByteArray, input);
    QFETCH(TRigctlReceiverState, state);
    QFETCH(QByteArray, expected);
    TRigctlSession session;
    QCOMPARE(Answer(session, input, state), expected);
    // None of these rows needs the receiver, so each session ends Ready, not Waiting.
    QCOMPARE(session.CurrentStatus(), TRigctlSession::Status::Ready);
}

// F parses "145500000.000000" to whole hertz and leaves a Tune request pending, and the f after it
// is not answered until the request completes.
void RigctlProtocolTest::tuningWaitsForTheReceiverAndKeepsTheOrder()
{
    TRigctlSession session;
    const TRigctlReceiverState state = Heard(false, 0, 0);
    // Hamlib's client sends the frequency as a real number.
    QCOMPARE(session.Receive("F 145500000.000000\nf\n", state), TRigctlSession::Status::Waiting);
    QCOMPARE(session.Pending().kind, TRigctlRequest::Tune);
    QCOMPARE(session.Pending().hertz, 145500000);
    QVERIFY(session.TakeOutput().isEmpty());
    // Lines that come while the receiver is busy are kept, not answered ahead of the tuning.
    QCOMPARE(session.Receive("\\get_dcd\n", state), TRigctlSession::Status::Waiting);
    QVERIFY(session.TakeOutput().isEmpty());

    // An empty result counts as success, but Complete only writes RPRT 0; Continue with the tuned
    // state then answers the held f and get_dcd, giving 145500000 and 0 after it.
    QCOMPARE(session.Complete({}), TRigctlSession::Status::Ready);
    TRigctlReceiverState tuned = state;
    tuned.TunedFrequency = 145500000;
    session.Continue(tuned);
    QCOMPARE(session.TakeOutput(), QByteArray("RPRT 0\n145500000\n0\n"));

    // A failed tuning in extended form still echoes the command and its argument; IoError is
    // written as -6 and counted once by ErrorCount.
    QCOMPARE(session.Receive("+F 7000000\n", state), TRigctlSession::Status::Waiting);
    session.Complete({TRigctlCode::IoError, {}});
    QCOMPARE(session.TakeOutput(), QByteArray("set_freq: 7000000\nRPRT -6\n"));
    QCOMPARE(session.ErrorCount(), 1);
}

// Each row names the request the input should leave pending and the code and value handed to
// Complete; the value is printed only when the code is 0.
void RigctlProtocolTest::requestResults_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("power on") << QByteArray("\\get_powerstat\n") << int(TRigctlRequest::PowerStatus) << 0
                              << QStringLiteral("1") << QByteArray("1\n");
    QTest::newRow("power, extended") << QByteArray("+\\get_powerstat\n") << int(TRigctlRequest::PowerStatus)
                                     << 0 << QStringLiteral("0")
                                     << QByteArray("get_powerstat:\nPower Status: 0\nRPRT 0\n");
    QTest::newRow("power unknown") << QByteArray("\\get_powerstat\n") << int(TRigctlRequest::PowerStatus)
                                   << -6 << QString() << QByteArray("RPRT -6\n");
    QTest::newRow("tune refused") << QByteArray("F 1000\n") << int(TRigctlRequest::Tune) << -6 << QString()
                                  << QByteArray("RPRT -6\n");
}

void RigctlProtocolTest::requestResults()
{
    QFETCH(QByteArray, input);
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);
    TRigctlSession session;
    // An empty state is enough here, because these commands wait on the receiver instead of
    // reading the state.
    QCOMPARE(session.Receive(input, {}), TRigctlSession::Status::Waiting);
    QCOMPARE(int(session.Pending().kind), kind);
    session.Complete({TRigctlCode(code), value});
    QCOMPARE(session.TakeOutput(), expected);
}

void RigctlProtocolTest::dumpStateIsTheBlockTheNetworkClientReads()
{
    TRigctlSession session;
    const QList<QByteArray> lines = Answer(session, "\\dump_state\n").split('\n');
    QCOMPARE(lines.value(0), QByteArray("1")); // protocol version
    QCOMPARE(lines.value(1), QByteArray("2")); // model
    // Each list ends with its zero line; the key=value part ends with "done" and then the answer ends.
    QCOMPARE(lines.value(4), QByteArray("0 0 0 0 0 0 0"));
    QCOMPARE(lines.value(5), QByteArray("0 0 0 0 0 0 0"));
    QVERIFY(lines.indexOf("0 0") > 5);
    QVERIFY(lines.contains("has_get_freq=1"));
    QCOMPARE(lines.value(lines.size() - 2), QByteArray("done"));
    // The final newline after done leaves an empty last element.
    QCOMPARE(lines.last(), QByteArray());
}

void RigctlProtocolTest::badInput_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("expected");
    // One byte over MaxLineLength, so it has to trip the limit.
    const QByteArray longLine(TRigctlSession::MaxLineLength + 1, 'f');
    // A line with bytes outside the protocol is answered with RPRT -1, but the client keeps its
    // session.
    QTest::newRow("binary bytes") << QByteArray("f\x01\xff\n", 5) << int(TRigctlSession::Status::Ready)
                                  << QByteArray("RPRT -1\n");
    QTest::newRow("NUL inside") << QByteArray("\\get_dcd\0\n", 10) << int(TRigctlSession::Status::Ready)
                                << QByteArray("RPRT -1\n");
    QTest::newRow("long line") << longLine + '\n'
                               << int(TRigctlSession::Status::Dropped) << QByteArray("RPRT -1\n");
    // The session drops as soon as it has buffered more than the limit, without waiting for the
    // end of the line.
    QTest::newRow("long line, no end yet")
        << longLine << int(TRigctlSession::Status::Dropped) << QByteArray("RPRT -1\n");
    // A line of exactly MaxLineLength bytes is still accepted, and since it is only spaces it
    // draws no answer.
    QTest::newRow("line at the limit") << QByteArray(TRigctlSession::MaxLineLength, ' ') + "\n"
                                       << int(TRigctlSession::Status::Ready) << QByteArray();
    // Each bad frequency gets its own -1: a trailing letter, a negative value, one too large for
    // hertz, and nan.
    QTest::newRow("bad frequency") << QByteArray("F 14x\nF -5\nF 1e300\nF nan\n")
                                   << int(TRigctlSession::Status::Ready)
                                   << QByteArray("RPRT -1\nRPRT -1\nRPRT -1\nRPRT -1\n");
    QTest::newRow("too many arguments")
        << QByteArray("f VFOA\n") << int(TRigctlSession::Status::Ready) << QByteArray("RPRT -1\n");
    // After q the session is Closing and the f that follows is never answered.
    QTest::newRow("quit") << QByteArray("q\nf\n") << int(TRigctlSession::Status::Closing) << QByteArray();
    QTest::newRow("exit") << QByteArray("exit\n") << int(TRigctlSession::Status::Closing) << QByteArray();
    // While the Tune waits for the receiver, held input past MaxBufferedInput bytes drops the
    // session; since the tuning never completes, RPRT -1 is all that comes out.
    QTest::newRow("flood while waiting")
        << QByteArray("F 145000000\n") + QByteArray(TRigctlSession::MaxBufferedInput + 1, '\n')
        << int(TRigctlSession::Status::Dropped) << QByteArray("RPRT -1\n");
}

void RigctlProtocolTest::badInput()
{
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QByteArray, expected);
    // Byte by byte and at once must come to the same.
    for (const bool whole : {true, false}) {
        TRigctlSession session;
        if (whole) {
            session.Receive(input, {});
        } else {
            for (const char c : input)
                session.Receive(QByteArray(1, c), {});
        }
        QCOMPARE(int(session.CurrentStatus()), status);
        QCOMPARE(session.TakeOutput(), expected);
        // A dropped session always has to say why it was dropped.
        if (session.CurrentStatus() == TRigctlSession::Status::Dropped)
            QVERIFY(!session.DropReason().isEmpty());
    }
}

// A passband of 0 asks for the mode's usual width and -1 for no change, while a given width picks
// the narrow or wide variant (FM at 6000 Hz gives 6); names the receiver has no mode for give -1.
void RigctlProtocolTest::modeMapping_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("passband");
    QTest::addColumn<int>("mode");
    QTest::newRow("WFM") << "WFM" << 0 << 0;
    QTest::newRow("FM usual") << "FM" << 0 << 1;
    QTest::newRow("FM no change") << "FM" << -1 << 1;
    QTest::newRow("FM narrow") << "FM" << 6000 << 6;
    QTest::newRow("AM usual") << "AM" << 0 << 2;
    QTest::newRow("AM wide") << "AM" << 15000 << 7;
    QTest::newRow("AM narrow") << "AM" << 2400 << 8;
    QTest::newRow("USB") << "USB" << 2400 << 3;
    QTest::newRow("LSB") << "LSB" << 0 << 4;
    QTest::newRow("CW") << "CW" << 500 << 5;
    QTest::newRow("RTTY") << "RTTY" << 0 << -1;
    QTest::newRow("CWR") << "CWR" << 0 << -1;
}

void RigctlProtocolTest::modeMapping()
{
    QFETCH(QString, name);
    QFETCH(int, passband);
    QFETCH(int, mode);
    QCOMPARE(ReceiveModeForRigctl(name, passband), mode);
    // Every mode the receiver has comes back to itself through its Hamlib name and passband.
    if (mode >= 0)
        QCOMPARE(ReceiveModeForRigctl(RigctlModeName(mode), RigctlPassband(mode)), mode);
}

QTEST_APPLESS_MAIN(RigctlProtocolTest)
#include "RigctlProtocolTest.moc"
