#pragma once
// For the squelch pipeline's tests: what the frequency log holds for a frequency, special frequencies, and
// the audio switch-on cases.

#include "support/Colour.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTest>

#include <cstdint>

struct TLogRow {
    int Count = -1;
    double Duration = -1; // days
};

inline TLogRow LogRowOf(const QSqlDatabase& database, std::int32_t frequency)
{
    QSqlQuery query(database);
    query.prepare("SELECT SquelchCount, SquelchDuration FROM FrequencyLogTable_ WHERE Frequency = ?");
    query.addBindValue(frequency);
    if (!query.exec() || !query.next())
        return {};
    return {query.value(0).toInt(), query.value(1).toDouble()};
}

inline int LogRowCount(const QSqlDatabase& database)
{
    QSqlQuery query("SELECT COUNT(*) FROM FrequencyLogTable_", database);
    return query.next() ? query.value(0).toInt() : -1;
}

// attributes: DisplayColour, MakeAudioFilesReadOnly, HoldOnSquelch, SwitchAudioOn; false when not stored.
inline bool AddSpecialFrequency(const QSqlDatabase& database, std::int32_t frequency, TColor colour,
    bool readOnly, bool hold, bool switchOn)
{
    QSqlQuery query(database);
    return query.exec(QString("INSERT INTO SpecialFrequenciesTable_ VALUES (%1, %2, %3, %4, %5)")
                          .arg(frequency)
                          .arg(colour)
                          .arg(int(readOnly))
                          .arg(int(hold))
                          .arg(int(switchOn)));
}

// Auto switch-on and the frequency's switch-on attribute: live audio comes on only with both.
inline void AudioSwitchOnCases()
{
    QTest::addColumn<bool>("autoSwitchOn");
    QTest::addColumn<bool>("switchAttribute");
    QTest::addColumn<bool>("expectOn");
    QTest::newRow("both") << true << true << true;
    QTest::newRow("auto off") << false << true << false;
    QTest::newRow("attribute off") << true << false << false;
}
