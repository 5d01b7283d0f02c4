// The search bank algorithms against the simulated receiver, without a window: the two phases of reading
// pass frequencies, and the retrieval of the search banks and groups into the copy.

#include "BankRig.h"
#include "tables/SearchBankMemoriesUnit.h"

#include <QTest>

namespace {

std::vector<std::int32_t> Expected(int count)
{
    std::vector<std::int32_t> frequencies(TSearchBankMemories::PassLimit, 0);
    for (int k = 0; k < count; ++k)
        frequencies[std::size_t(k)] = 118000000 + 25000 * k;
    return frequencies;
}

// The commands without a read the receiver answered too late for its time limit and was sent again (the
// receiver is paced).
QByteArrayList Distinct(const QByteArrayList& commands)
{
    QByteArrayList distinct;
    for (const QByteArray& command : commands)
        if (distinct.isEmpty() || distinct.constLast() != command)
            distinct.append(command);
    return distinct;
}

} // namespace

class SearchBankMemoriesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void passFrequenciesComeFromTheCopyThenFromTheReceiver()
    {
        EditorRig rig(WithPassFrequencies('C', 8));
        for (int k = 0; k < 5; ++k)
            rig.tables->WritePassFrequency('C', k, 118000000 + 25000 * k);
        rig.tables->WritePassFrequency('C', 5, -1);
        TSearchBankMemories memories(rig.driver(), *rig.tables);
        rig.driver().UseDatabaseCopy = false;

        QCOMPARE(memories.ReadPassFrequencies('C', true), Expected(8));
        QCOMPARE(
            Distinct(rig.CommandsStartingWith("PR")), (QByteArrayList {"PRC05", "PRC06", "PRC07", "PRC08"}));
        QVERIFY(!rig.driver().UseDatabaseCopy);

        // A full bank: every index read, and the last one again from the receiver.
        EditorRig full(WithPassFrequencies('d', 50));
        TSearchBankMemories fullMemories(full.driver(), *full.tables);
        QCOMPARE(fullMemories.ReadPassFrequencies('d', true), Expected(50));
        const QByteArrayList reads = full.CommandsStartingWith("PR");
        const QByteArrayList distinct = Distinct(reads);
        QCOMPARE(distinct.size(), 50);
        QCOMPARE(distinct.constLast(), QByteArray("PRd49"));
        QVERIFY(reads.count("PRd49") >= 2);
    }

    void retrievalRefillsTheCopyAndPutsTheGroupIndexBack()
    {
        ReceiverState state = WithPassFrequencies('D', 2);
        state.searchGroups[3] = SimGroup {"Dd", 10, 20, 30, 40};
        state.searchGroupIndex = 3;
        EditorRig rig(state);
        rig.tables->SetSearchData(
            'K', 100000000, 200000000, 5000, false, AOR8200RxModeWFM, 0, "Stale", false);
        rig.driver().UseDatabaseCopy = true;
        TSearchBankMemories memories(rig.driver(), *rig.tables);
        TEventLogCapture log;

        memories.RetrieveAll();

        QCOMPARE(log.Messages(), QStringList {});
        QVERIFY(rig.driver().UseDatabaseCopy);
        QCOMPARE(rig.rx.simulator.State().searchGroupIndex, 3);
        std::int32_t frequency = 0;
        QVERIFY(rig.tables->ReadPassFrequency('D', 1, frequency));
        QCOMPARE(frequency, 118025000);
        QVERIFY(rig.tables->ReadPassFrequency('D', 2, frequency));
        QCOMPARE(frequency, -1);
        int value = 0;
        QVERIFY(rig.tables->GetSearchPauseSecs(3, value));
        QCOMPARE(value, 40);
        std::int32_t lower = 0, upper = 0, step = 0;
        bool autoMode = false, isEmpty = false;
        AOR8200RxModeType mode = AOR8200RxModeWFM;
        std::uint8_t attenuator = 0;
        QString text;
        QVERIFY(
            rig.tables->GetSearchData('K', lower, upper, step, autoMode, mode, attenuator, text, isEmpty));
        QVERIFY(isEmpty);
    }
};

QTEST_GUILESS_MAIN(SearchBankMemoriesTest)
#include "SearchBankMemoriesTest.moc"
