// The two lookups on the frequency lookup and special frequencies tables: which row answers, and that a miss
// leaves the caller's values alone.

#include "../app/TestDatabase.h"
#include "data/DataModuleUnit.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>

// One database serves every test function. initTestCase builds it and loads its rows, and
// failuresReachTheCaller renames a table and then puts it back.
class FrequencyLookupsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> Folder;
    std::unique_ptr<TDataModule1> Module;

    // A failing QVERIFY returns from Exec only, so the calling slot carries on after the failure
    // is recorded.
    void Exec(const QString& sql)
    {
        QSqlQuery query(Module->Database());
        QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        Folder = std::make_unique<QTemporaryDir>();
        QVERIFY(!PrepareProgramFolder(*Folder).isEmpty());
        Module = std::make_unique<TDataModule1>();
        // The template rows are removed, so only the three rows below can answer.
        Exec("DELETE FROM FrequencyLookupTable_");
        // Two rows share 145.5 MHz with modes 2 and 5. The padded texts let the cases check
        // trimming.
        Exec("INSERT INTO FrequencyLookupTable_ VALUES (145500000, 2, ' TWR  ', '  Airport tower ')");
        Exec("INSERT INTO FrequencyLookupTable_ VALUES (145500000, 5, 'TWR-N', 'Tower on NFM')");
        Exec("INSERT INTO FrequencyLookupTable_ VALUES (27555000, 0, 'CB', 'Citizens band')");
        // The colour 16711680 is 0xFF0000, followed by the three flags 1, 0 and 1 that the test
        // reads back as readOnly, hold and switchOn.
        Exec("INSERT INTO SpecialFrequenciesTable_ VALUES (145500000, 16711680, 1, 0, 1)");
        // The windows' views may be filtered or ordered; the lookups do not use them.
        Module->FrequencyLookupQuery_->SetSQL("Select * From FrequencyLookupTable_ where Frequency = 1");
        // The window's query is opened on a filter that matches nothing; the lookups still find
        // rows, so they read the table itself.
        Module->FrequencyLookupQuery_->Open(Module->Database());
    }
    void cleanupTestCase()
    {
        Module.reset();
        Folder.reset();
    }

    void lookupFrequency_data()
    {
        QTest::addColumn<int>("frequency");
        QTest::addColumn<int>("modeIn");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("modeOut");
        QTest::addColumn<QString>("shortComment");
        QTest::addColumn<QString>("longComment");
        // Mode -1 accepts any mode and takes the lowest, 2, with both texts trimmed.
        QTest::newRow("any mode: the lowest, trimmed") << 145500000 << -1 << true << 2 << "TWR"
                                                       << "Airport tower";
        QTest::newRow("one mode") << 145500000 << 5 << true << 5 << "TWR-N"
                                  << "Tower on NFM";
        // On a miss the mode is kept, but both texts come back empty rather than "old".
        QTest::newRow("mode not held keeps the mode") << 145500000 << 3 << false << 3 << ""
                                                      << "";
        QTest::newRow("frequency not held") << 145512500 << -1 << false << -1 << ""
                                            << "";
        // Mode 0 is matched as a mode of its own, not taken as "any".
        QTest::newRow("mode 0") << 27555000 << 0 << true << 0 << "CB"
                                << "Citizens band";
    }
    void lookupFrequency()
    {
        QFETCH(int, frequency);
        QFETCH(int, modeIn);
        QFETCH(bool, found);
        QFETCH(int, modeOut);
        QFETCH(QString, shortComment);
        QFETCH(QString, longComment);
        int mode = modeIn;
        // Starting at "old" makes an emptied text visible.
        QString shortText = "old", longText = "old";
        QCOMPARE(Module->LookupFrequency(frequency, mode, shortText, longText), found);
        QCOMPARE(mode, modeOut);
        QCOMPARE(shortText, shortComment);
        QCOMPARE(longText, longComment);
    }

    void specialFrequencyAttributes()
    {
        quint32 colour = 7;
        bool readOnly = false, hold = true, switchOn = false;
        QVERIFY(Module->GetSpecialFrequencyAttributes(145500000, colour, readOnly, hold, switchOn));
        QCOMPARE(colour, quint32(0xFF0000));
        QVERIFY(readOnly);
        QVERIFY(!hold);
        QVERIFY(switchOn);

        // Exact match only, and a miss leaves every value as it was.
        colour = 7;
        readOnly = false;
        hold = true;
        switchOn = false;
        // 50 Hz off is a miss: only an exact frequency matches.
        QVERIFY(!Module->GetSpecialFrequencyAttributes(145500050, colour, readOnly, hold, switchOn));
        QCOMPARE(colour, quint32(7));
        QVERIFY(!readOnly);
        QVERIFY(hold);
        QVERIFY(!switchOn);
    }

    void failuresReachTheCaller()
    {
        // With the table renamed, the query fails and the error must reach the caller as an
        // exception. It is renamed back afterwards.
        Exec("ALTER TABLE SpecialFrequenciesTable_ RENAME TO MovedAway");
        quint32 colour = 0;
        bool a = false, b = false, c = false;
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, Module->GetSpecialFrequencyAttributes(1, colour, a, b, c));
        Exec("ALTER TABLE MovedAway RENAME TO SpecialFrequenciesTable_");
    }
};

QTEST_GUILESS_MAIN(FrequencyLookupsTest)
#include "FrequencyLookupsTest.moc"
