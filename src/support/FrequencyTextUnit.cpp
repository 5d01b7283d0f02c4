/*
 * Formats frequencies in hertz as megahertz text and parses typed frequencies that carry an
 * optional MHz or kHz unit. The unit parsers find the unit, convert the number before it in C
 * notation, scale it, round it and refuse values beyond qint32. ParseReceiverFrequency converts
 * the text once to check the receiver's range, then hands the same text to the matching unit
 * parser, whose result and complaints it returns.
 */
#include "support/FrequencyTextUnit.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

QString TrimZeroGroups(QString text, int groupSize)
{
    const QString group(groupSize, QLatin1Char('0'));
    // With group size 3, "  145.500000" loses one group and becomes "  145.500"; "  144.000000"
    // loses two and becomes "  144.".
    while (text.endsWith(group))
        text.chop(groupSize);
    return text;
}

double NumberOf(const QString& text)
{
    // Plain C notation only: a comma is neither a decimal point nor a thousands separator here.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        throw EConvertError(
            QStringLiteral("'%1' is not a valid floating point value").arg(text).toStdString());
    return value;
}

qint32 ParseWithUnit(const QString& text, const QString& unit, double multiplier)
{
    QString number = text;
    const qsizetype at = text.indexOf(unit);
    if (at >= 0) {
        // Only blanks may follow the unit: "145 MHz x" raises, while "145 MHz " passes.
        if (text.mid(at).trimmed() != unit)
            throw EInvalidFrequencyString(("Invalid Frequency String " + text).toStdString());
        number = text.left(at);
    } else {
        // Without the unit, the number is taken as hertz.
        multiplier = 1;
    }
    const double hertz = std::nearbyint(NumberOf(number) * multiplier);
    // A value that does not fit would wrap around into some unrelated frequency.
    if (hertz < std::numeric_limits<qint32>::min() || hertz > std::numeric_limits<qint32>::max())
        throw EConvertError(QStringLiteral("'%1' is not a valid frequency").arg(text).toStdString());
    return qint32(hertz);
}

} // namespace

QString FormatFrequency(qint32 frequency, int trimGroupSize)
{
    QString text = QString::asprintf("%11.6f", frequency / 1000000.0);
    if (trimGroupSize > 0)
        text = TrimZeroGroups(text, trimGroupSize);
    return text + QStringLiteral(" MHz");
}

qint32 ParseMHzText(const QString& text)
{
    return ParseWithUnit(text, QStringLiteral("MHz"), 1000000.0);
}

qint32 ParseKHzText(const QString& text)
{
    return ParseWithUnit(text, QStringLiteral("kHz"), 1000.0);
}

qint32 ParseReceiverFrequency(const QString& text)
{
    const bool inKHz = text.contains(QStringLiteral("kHz"));
    const QString unit = inKHz ? QStringLiteral("kHz") : QStringLiteral("MHz");
    // When neither unit appears, the multiplier is 1. When "kHz" appears, kHz is chosen even if
    // "MHz" also appears, because inKHz is tested first.
    const double multiplier = !text.contains(unit) ? 1.0 : inKHz ? 1000.0 : 1000000.0;
    QString number = text;
    if (multiplier != 1.0)
        number = text.left(text.indexOf(unit));
    // Checked before the conversion, so that a typing slip never reaches the receiver or the tables.
    double hertz = 0;
    try {
        hertz = std::nearbyint(NumberOf(number) * multiplier);
    } catch (const EConvertError&) {
        if (multiplier != 1.0)
            return inKHz ? ParseKHzText(text) : ParseMHzText(text); // the unit parser's own complaint
        throw;
    }
    // Example: "3000.000001 MHz" gives 3000000001 Hz, one above the top of the range, and is
    // refused here.
    if (hertz < double(LowestReceiverFrequency) || hertz > double(HighestReceiverFrequency)) {
        const QString message
            = QStringLiteral("'%1' is outside the receiver's range of 100 kHz to 3 GHz. Type "
                             "the frequency with its unit, as \"145.5 MHz\" or \"145500 "
                             "kHz\", or in hertz, as \"145500000\".");
        throw EFrequencyOutOfRange(message.arg(text.trimmed()).toStdString());
    }
    // The number is converted a second time here; the unit parser also checks for text after the
    // unit and for the qint32 range.
    return inKHz ? ParseKHzText(text) : ParseMHzText(text);
}

QString ScrollBarValueText(const QString& text, int position)
{
    return text + QStringLiteral("  ") + (position == 0 ? QStringLiteral("Off") : QString::number(position));
}
