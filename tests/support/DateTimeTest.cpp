/*
 * Covers the day-count date conversions, with day 0 at 1899-12-30 00:00 and the fraction as the
 * time of day, in both directions. It also covers their wall-clock behaviour on the two 2026
 * clock-change days in Europe/Berlin, and how TPeriodTimer measures a period through injected wall
 * and monotonic clocks. ChangeFileExt is checked on paths with and without an extension. main
 * fixes the zone before the Qt application starts, so every conversion sees the same offsets.
 */
#include "support/DateTimeUnit.h"
#include "support/ProgramFilesUnit.h"

#include <QTest>

#include <cmath>
#include <ctime>

class DateTimeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<double>("days");
        // Day 0; "noon next day" is 1 day plus 0.5.
        QTest::newRow("epoch") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
        QTest::newRow("noon next day") << QDateTime(QDate(1899, 12, 31), QTime(12, 0)) << 1.5;
        // 2008-03-14 is day 39521, and 06:00 adds 0.25.
        QTest::newRow("2008") << QDateTime(QDate(2008, 3, 14), QTime(6, 0)) << 39521.25;
    }
    void roundTrip()
    {
        QFETCH(QDateTime, moment);
        QFETCH(double, days);
        QCOMPARE(DateTimeFromQDateTime(moment), days);
        QCOMPARE(QDateTimeFromDateTime(days), moment);
    }

    // Under a zone whose clocks change on those days (main sets TZ): the day fraction is the wall-clock time
    // of day, both ways, before and after the change.
    void wallClockOnChangeDays_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<double>("days");
        QTest::addColumn<QString>("shown");
        // 2026-03-29 is day 46110. 01:30 gives 1.5 / 24 even though the clocks jump an hour later
        // at 02:00.
        QTest::newRow("spring, before")
            << QDateTime(QDate(2026, 3, 29), QTime(1, 30)) << 46110 + 1.5 / 24 << "2026-03-29 01:30:00";
        QTest::newRow("spring, after")
            << QDateTime(QDate(2026, 3, 29), QTime(3, 30)) << 46110 + 3.5 / 24 << "2026-03-29 03:30:00";
        QTest::newRow("spring, evening") << QDateTime(QDate(2026, 3, 29), QTime(23, 59, 59))
                                         << 46110 + 86399.0 / 86400 << "2026-03-29 23:59:59";
        // The autumn day, 2026-10-25, is day 46320, so noon is 46320.5.
        QTest::newRow("autumn, noon")
            << QDateTime(QDate(2026, 10, 25), QTime(12, 0)) << 46320.5 << "2026-10-25 12:00:00";
        // 03:00:10 is 3 h plus 10 s into the day: 10800 / 86400 + 10 / 86400.
        QTest::newRow("autumn, after") << QDateTime(QDate(2026, 10, 25), QTime(3, 0, 10))
                                       << 46320 + 10800.0 / 86400 + 10.0 / 86400 << "2026-10-25 03:00:10";
    }
    void wallClockOnChangeDays()
    {
        QFETCH(QDateTime, moment);
        QFETCH(double, days);
        QFETCH(QString, shown);
        QCOMPARE(DateTimeFromQDateTime(moment), days);
        QCOMPARE(QDateTimeFromDateTime(days), moment);
        QCOMPARE(FormatDateTime(days), shown);
    }

    // A period from 02:59:50 summer time to 02:00:10 winter time lasts 20 s; the day counts alone would say
    // -3580 s.
    void periodAcrossTheAutumnChange()
    {
        // 00:59:50 UTC is 02:59:50 summer time. Twenty seconds on, at 01:00:10 UTC, the wall clock
        // has fallen back to 02:00:10.
        const QDateTime opened = QDateTime::fromSecsSinceEpoch(
            QDateTime(QDate(2026, 10, 25), QTime(0, 59, 50), Qt::UTC).toSecsSinceEpoch());
        QCOMPARE(opened.toString("hh:mm:ss"), QStringLiteral("02:59:50"));
        QDateTime wall = opened;
        qint64 monotonic = 5000;
        // The lambdas capture wall and monotonic by reference, so moving them moves Now() and the
        // timer.
        SetClocksForTesting([&] { return wall; }, [&] { return monotonic; });
        const TDateTime openTime = Now();
        TPeriodTimer period;
        period.Start();
        wall = wall.addSecs(20);
        monotonic += 20000;
        QCOMPARE(wall.toString("hh:mm:ss"), QStringLiteral("02:00:10"));
        // The wall-clock fractions differ by 02:00:10 − 02:59:50, which is −59 min 40 s, or −3580
        // s.
        QCOMPARE(std::llround((Now() - openTime) * 86400), -3580LL);
        // The timer reads the monotonic clock: 25000 − 5000 ms is 20 s.
        QCOMPARE(std::llround(period.ElapsedDays() * 86400), 20LL);
        period.Stop();
        QCOMPARE(period.ElapsedDays(), 0.0);
        // The injected lambdas point at locals that die with this function, so they are removed
        // before it returns.
        SetClocksForTesting({}, {});
    }

    void changeFileExt_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no extension") << "/p/Varnock"
                                      << "/p/Varnock.ABS";
        QTest::newRow("extension replaced") << "/p/Varnock.exe"
                                            << "/p/Varnock.ABS";
        // A dot in a folder name is not taken as an extension.
        QTest::newRow("dot in folder") << "/p.q/Varnock"
                                       << "/p.q/Varnock.ABS";
    }
    void changeFileExt()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(ChangeFileExt(path, ".ABS"), expected);
    }
};

// The zone is fixed here, before anything reads the local time: the clocks change on 2026-03-29 and
// 2026-10-25.
int main(int argc, char** argv)
{
    // Set before tzset and before the Qt application, so the C library and Qt both read
    // Europe/Berlin.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QCoreApplication app(argc, argv);
    DateTimeTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "DateTimeTest.moc"
