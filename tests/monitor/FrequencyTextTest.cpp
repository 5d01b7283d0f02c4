/*
 * Table-driven QTest checks of the frequency text conversions: FormatFrequency's fixed-width
 * megahertz text with its optional trimming, the MHz and kHz readers and the ways they refuse
 * text, the range-checked reader used by the editors and grids, and the scroll bar caption. Each
 * test slot takes its cases from its _data companion through QFETCH, so a new case only needs a
 * newRow there. Failures are told apart by exception type: EInvalidFrequencyString carries a fixed
 * prefix plus the whole text, EConvertError stands for text that is no number, and
 * EFrequencyOutOfRange for a number outside the receiver's range.
 */
#include "support/FrequencyTextUnit.h"

#include <QTest>

class FrequencyTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The megahertz part is right-aligned in four places with six decimals, so 145500000 gives "
    // 145.500000 MHz". A trim of n drops trailing groups of n decimals while they are all zeros.
    // With n = 3, 145.500000 loses "000" and becomes 145.500, but 145.512500 ends in "500" and
    // stays as it is. With n = 2, 145.500000 drops "00" twice and becomes 145.50. Dropping every
    // decimal leaves the point. Zero or a negative trim removes nothing.
    void formatFrequency_data()
    {
        QTest::addColumn<qint32>("hertz");
        QTest::addColumn<int>("trim");
        QTest::addColumn<QString>("expected");
        QTest::newRow("2m band") << 145500000 << 0 << " 145.500000 MHz";
        QTest::newRow("CB") << 27555000 << 0 << "  27.555000 MHz";
        QTest::newRow("23cm fills the field") << 1296000000 << 0 << "1296.000000 MHz";
        QTest::newRow("zero") << 0 << 0 << "   0.000000 MHz";
        // The minus sign takes the place of the leading blank, so the text keeps its width.
        QTest::newRow("negative keeps its sign in the field") << -145500000 << 0 << "-145.500000 MHz";
        QTest::newRow("single hertz") << 1 << 0 << "   0.000001 MHz";
        QTest::newRow("trim 3") << 145500000 << 3 << " 145.500 MHz";
        QTest::newRow("trim 3 stops at 500") << 145512500 << 3 << " 145.512500 MHz";
        QTest::newRow("trim 3 whole megahertz") << 1296000000 << 3 << "1296. MHz";
        QTest::newRow("trim 2 stops at 50") << 145500000 << 2 << " 145.50 MHz";
        QTest::newRow("trim 1 never passes the point") << 100000000 << 1 << " 100. MHz";
        QTest::newRow("negative trim means none") << 145500000 << -3 << " 145.500000 MHz";
    }
    void formatFrequency()
    {
        QFETCH(qint32, hertz);
        QFETCH(int, trim);
        QFETCH(QString, expected);
        QCOMPARE(FormatFrequency(hertz, trim), expected);
    }

    // The unit is optional, the blank before it too, and blanks around the text are ignored; a
    // number without a unit is taken as hertz. Rounding goes to the nearest hertz with halves to
    // even: "2.5" gives 2 and "3.5" gives 4. 2147.483647 MHz is the largest qint32, 2147483647 Hz.
    void parse_data()
    {
        QTest::addColumn<bool>("megahertz");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint32>("hertz");
        QTest::newRow("MHz") << true << "145.5 MHz" << 145500000;
        QTest::newRow("MHz without blank") << true << "145.5MHz" << 145500000;
        QTest::newRow("MHz with blanks around") << true << "  145.5  MHz  " << 145500000;
        QTest::newRow("no unit is hertz") << true << "145500000" << 145500000;
        // What FormatFrequency writes, padding included, reads back to the same hertz.
        QTest::newRow("formatted text reads back") << true << FormatFrequency(27555000) << 27555000;
        QTest::newRow("negative") << true << "-0.5 MHz" << -500000;
        QTest::newRow("half rounds down to even") << true << "2.5" << 2;
        QTest::newRow("half rounds up to even") << true << "3.5" << 4;
        QTest::newRow("largest frequency") << true << "2147.483647 MHz" << 2147483647;
        QTest::newRow("kHz") << false << "12.5 kHz" << 12500;
        QTest::newRow("kHz no unit is hertz") << false << "8330" << 8330;
        QTest::newRow("kHz without blank") << false << "6.25kHz" << 6250;
    }
    void parse()
    {
        QFETCH(bool, megahertz);
        QFETCH(QString, text);
        QFETCH(qint32, hertz);
        QCOMPARE(megahertz ? ParseMHzText(text) : ParseKHzText(text), hertz);
    }

    // An empty message means EConvertError is expected; otherwise the error is
    // EInvalidFrequencyString with the fixed prefix plus the whole text. Text after a recognised
    // unit gives the second kind. A unit in the wrong case, a comma, "inf" or a value outside
    // qint32 hertz gives the first: 5000 MHz is above 2147483647 Hz, and -3000000 kHz is below the
    // smallest qint32.
    void parseRejects_data()
    {
        QTest::addColumn<bool>("megahertz");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString invalid = QStringLiteral("Invalid Frequency String ");
        QTest::newRow("text after MHz") << true << "145.5 MHz x" << invalid + "145.5 MHz x";
        QTest::newRow("MHz twice") << true << "145.5 MHzMHz" << invalid + "145.5 MHzMHz";
        QTest::newRow("text after kHz") << false << "12.5 kHz/s" << invalid + "12.5 kHz/s";
        QTest::newRow("unit in other case is no number") << true << "145.5 mhz" << QString();
        QTest::newRow("kHz given to the MHz reader") << true << "12.5 kHz" << QString();
        QTest::newRow("empty") << true << "" << QString();
        QTest::newRow("unit alone") << false << "kHz" << QString();
        QTest::newRow("decimal comma") << true << "145,5 MHz" << QString();
        QTest::newRow("thousands separator") << false << "1,000" << QString();
        QTest::newRow("not finite") << true << "inf MHz" << QString();
        QTest::newRow("beyond a frequency") << true << "5000 MHz" << QString();
        QTest::newRow("below a frequency") << false << "-3000000 kHz" << QString();
    }
    void parseRejects()
    {
        QFETCH(bool, megahertz);
        QFETCH(QString, text);
        QFETCH(QString, message);
        try {
            // Only the throw matters here, not the returned value; QFAIL is reached only when
            // nothing was thrown.
            megahertz ? ParseMHzText(text) : ParseKHzText(text);
            QFAIL("no error raised");
        } catch (const EInvalidFrequencyString& e) {
            QCOMPARE(QString::fromStdString(e.what()), message);
        } catch (const EConvertError& e) {
            QVERIFY2(message.isEmpty(), e.what());
        }
    }

    // What the editors and grids take for the receiver: the three ways of typing, and the range (0 where it
    // is refused as outside it, -1 where the text is no frequency at all).
    void receiverFrequency_data()
    {
        // The lower limit is inclusive: 100 kHz is accepted and 99.999 kHz refused. "145.5" with
        // no unit means about 146 Hz, far below the range, so it is refused rather than read as
        // megahertz.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("hertz");
        QTest::newRow("megahertz") << "145.5 MHz" << 145500000;
        QTest::newRow("kilohertz") << "145500 kHz" << 145500000;
        QTest::newRow("hertz") << "145500000" << 145500000;
        QTest::newRow("lowest") << "100 kHz" << 100000;
        QTest::newRow("below the lowest") << "99.999 kHz" << 0;
        QTest::newRow("megahertz without the unit is hertz") << "145.5" << 0;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("negative") << "-145.5 MHz" << 0;
        QTest::newRow("above 3 GHz") << "3000.000001 MHz" << 0;
        QTest::newRow("text after the unit") << "145.5 MHz x" << -1;
        QTest::newRow("no number") << "MHz" << -1;
    }
    void receiverFrequency()
    {
        QFETCH(QString, text);
        QFETCH(int, hertz);
        try {
            QCOMPARE(ParseReceiverFrequency(text), hertz);
            // A row expecting 0 must not pass by quietly returning 0: an accepted frequency has to
            // be positive.
            QVERIFY(hertz > 0);
        } catch (const EFrequencyOutOfRange& e) {
            QCOMPARE(hertz, 0);
            const QString message = QString::fromStdString(e.what());
            // The range message must give the range and quote all three ways of typing the same
            // frequency.
            for (const char* part : {"100 kHz to 3 GHz", "\"145.5 MHz\"", "\"145500 kHz\"", "\"145500000\""})
                QVERIFY2(message.contains(QLatin1String(part)), qPrintable(message));
        } catch (const EConvertError& e) {
            QVERIFY2(hertz == -1, e.what());
        }
    }

    // The caption is the name, two blanks, then "Off" at position 0 or the position as a number.
    void scrollBarValueText_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("expected");
        QTest::newRow("off") << 0 << "AudioSquelch  Off";
        QTest::newRow("value") << 42 << "AudioSquelch  42";
    }
    void scrollBarValueText()
    {
        QFETCH(int, position);
        QFETCH(QString, expected);
        QCOMPARE(ScrollBarValueText(QStringLiteral("AudioSquelch"), position), expected);
    }
};

// Runs the slots with a non-GUI application object.
QTEST_GUILESS_MAIN(FrequencyTextTest)
#include "FrequencyTextTest.moc"
