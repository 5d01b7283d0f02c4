/*
 * Turns exception texts and logged messages into advice for the user. PlainWords chooses by
 * exception type: database and data module errors are matched by keywords, serial errors by port
 * number and error code, and the rest go to PlainWordsForMessage. PlainWordsForMessage tests the
 * message text in a fixed order and keeps the message itself when nothing matches. The device
 * named in the advice comes from a function set by SetReceiverDeviceSource, and is empty while
 * none is set.
 */
#include "app/PlainWordsUnit.h"

#include "data/DataModuleUnit.h"
#include "receiver/SerialCommUnit.h"

#include <QRegularExpression>

#include <cerrno>

namespace {

// A function-local static, so the source exists on first use whatever the order of static
// initialisation.
std::function<QString()>& DeviceSource()
{
    static std::function<QString()> source;
    return source;
}

QString DeviceOr(const QString& device, const QString& fallback)
{
    return device.isEmpty() ? fallback : device;
}

QString NoAnswer(const QString& device)
{
    return QStringLiteral("The receiver did not answer. Check that it is switched on and connected to %1, "
                          "then try again.")
        .arg(DeviceOr(device, QStringLiteral("its serial port")));
}

// This returns the first capture group as an integer, or -1 when the pattern does not match; -1
// falls to the default branch of the switch in SerialWords.
int Captured(const QString& text, const QString& pattern)
{
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// A port number above 0 in the message names its own device, otherwise the device passed in is
// used. Example: a message with no "LastError" part gives -1, so the user is told the receiver did
// not answer.
QString SerialWords(const QString& message, const QString& knownDevice)
{
    const int port = Captured(message, QStringLiteral("SerialComm \\[(\\d+)\\]"));
    const QString device = DeviceOr(port > 0 ? SerialPortDevice(port) : QString(), knownDevice);
    const QString named = DeviceOr(device, QStringLiteral("The serial device"));
    switch (Captured(message, QStringLiteral("LastError (\\d+)"))) {
    case EBUSY:
    case EWOULDBLOCK:
        return QStringLiteral("%1 is held by another program (a terminal program, a modem manager or another "
                              "copy of Varnock). Close that program, then choose Radio > FindAOR8200.")
            .arg(named);
    case EACCES:
    case EPERM:
        // This case uses a lower-case fallback because the device name stands mid-sentence here,
        // not at the start.
        return QStringLiteral(
            "You may not open %1: serial devices belong to the group dialout. Add yourself to "
            "it (sudo adduser $USER dialout), log out and in again.")
            .arg(DeviceOr(device, QStringLiteral("the serial device")));
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case EIO:
        return QStringLiteral(
            "%1 is gone: the receiver's cable or USB adapter was unplugged. Plug it in again, "
            "then choose Radio > FindAOR8200.")
            .arg(named);
    default:
        return NoAnswer(device);
    }
}

QString DatabaseWords(const QString& message)
{
    // Matching is on the lower-cased text, so "Read-Only" and "read-only" both match. The tests
    // run in order, so a message with both "readonly" and "locked" gets the read-only advice.
    const QString lower = message.toLower();
    if (lower.contains(QLatin1String("readonly")) || lower.contains(QLatin1String("read-only")))
        return QStringLiteral("The database file cannot be written: it or its folder is read-only. Make both "
                              "writable for you, then start Varnock again.");
    if (lower.contains(QLatin1String("disk i/o")) || lower.contains(QLatin1String("full")))
        return QStringLiteral(
            "The database file could not be written. Check that the disk is not full and that "
            "the file and its folder may be written.");
    if (lower.contains(QLatin1String("locked")) || lower.contains(QLatin1String("busy")))
        return QStringLiteral("The database file is in use by another program (another copy of Varnock?). "
                              "Close it and try again.");
    return QStringLiteral("The database refused the change: ") + message;
}

} // namespace

void SetReceiverDeviceSource(std::function<QString()> source)
{
    DeviceSource() = std::move(source);
}

QString ReceiverDevice()
{
    return DeviceSource() ? DeviceSource()() : QString();
}

QString PlainWordsForMessage(const QString& message, const QString& device)
{
    if (message.startsWith(QLatin1String("SerialComm [")))
        return SerialWords(message, device);
    // DotMatchesEverything lets a reply that contains line breaks still match. Capture 2 is the
    // text between the arrows: "Cmd X Returned ==> ? <==" trims to "?" and gives the refusal
    // advice.
    const QRegularExpressionMatch reply = QRegularExpression(
        QStringLiteral("^Cmd (\\S*)\\s+Returned ==>(.*)<==$"), QRegularExpression::DotMatchesEverythingOption)
                                              .match(message);
    if (reply.hasMatch()) {
        const QString answer = reply.captured(2).trimmed();
        if (answer.isEmpty())
            return NoAnswer(device);
        if (answer == QLatin1String("?"))
            return QStringLiteral(
                "The receiver refused the command. It may be busy on its own keypad or menu: "
                "press its CLEAR key and try again.");
        return QStringLiteral("The receiver gave an answer Varnock did not expect. Try again; if it keeps "
                              "happening, switch the receiver off and on.");
    }
    // A reply that is not what the command returns: mostly no reply at all.
    static const QRegularExpression unreadable(
        QStringLiteral("( GetNDigitIntegerValue| GetNDigitRealValue|^GetText |Invalid reply)"));
    if (unreadable.match(message).hasMatch())
        return NoAnswer(device);
    if (message.startsWith(QLatin1String("AccessEvent.WaitFor failed")))
        return QStringLiteral(
            "The receiver is still busy with an earlier command. Wait a moment and try again.");
    if (message == QLatin1String("No receiver driver") || message == QLatin1String("No comm port")
        || message == QLatin1String("Please select a comm port"))
        return QStringLiteral("No receiver is connected. Connect it and choose Radio > FindAOR8200.");
    if (message.contains(QLatin1String("is not a valid")))
        return message.section(QLatin1String(" is not a valid"), 0, 0)
            + QStringLiteral(
                " is not a number. Type a number such as 145.5 (megahertz) or 12.5 (kilohertz).");
    if (message.startsWith(QLatin1String("Invalid Frequency String ")))
        return QStringLiteral("\"%1\" is not a frequency. Type it as 145.5 MHz, 12.5 kHz or in hertz.")
            .arg(message.mid(25));
    return message;
}

QString PlainWords(const std::exception& error, const QString& device)
{
    const QString message = QString::fromUtf8(error.what());
    // Database and data module errors are tested before serial ones; any other exception class is
    // told apart by its message alone.
    if (dynamic_cast<const EDatabaseError*>(&error) || dynamic_cast<const EDataModule*>(&error))
        return DatabaseWords(message);
    if (dynamic_cast<const ESerialCommException*>(&error))
        return SerialWords(message, device);
    // The driver's and the conversions' errors are told apart by their texts.
    return PlainWordsForMessage(message, device);
}
