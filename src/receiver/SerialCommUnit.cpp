/*
 * Opens a numbered serial port as an exclusive raw termios line, taking the device path from a
 * settable table or a scan of /dev, and offers timed writes, timed or queue-sized reads and an
 * optional event thread. SerialPortTable and SerialPortDevice turn a 1-based port number into the
 * device path the constructor opens. BuildCommDCB turns a "key=value" string into
 * SerialLineSettings, which ApplyLineSettings writes to the line. Every failure is thrown as an
 * ESerialCommException whose numeric code tells which step failed and whose message carries the
 * errno text. While an event handler is set, a TOnSerialCommEventThread polls the open handle, and
 * Close stops that thread before the handle is closed.
 */
#include "receiver/SerialCommUnit.h"

#include "support/SynchronizeUnit.h"
#include "support/ThreadUnit.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

const char* const RevisionText = "$Revision$";

// Set by SetSerialPortTable and read by SerialPortTable from any thread; the mutex guards only the
// list.
struct PortTable {
    std::mutex mutex;
    QStringList devices;
};

PortTable& ThePortTable()
{
    // A function-local static is built on first use, so it does not depend on the order of static
    // initialisation.
    static PortTable table;
    return table;
}

// Returns 0 once the deadline has passed, so callers can treat 0 as "time is up" and pass any
// other value straight to poll.
int MillisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// "ttyS10" sorts after "ttyS9": by the name without its number, then by the number.
bool DeviceNameLess(const QString& a, const QString& b)
{
    // The lazy first group leaves every trailing digit to the second. A name without digits gets
    // an empty number, which toLongLong turns into 0. Prefixes are compared as plain strings, so
    // every ttyACM name sorts before every ttyS name.
    static const QRegularExpression trailingNumber(QStringLiteral("^(.*?)(\\d*)$"));
    const auto ma = trailingNumber.match(a);
    const auto mb = trailingNumber.match(b);
    if (ma.captured(1) != mb.captured(1))
        return ma.captured(1) < mb.captured(1);
    return ma.captured(2).toLongLong() < mb.captured(2).toLongLong();
}

// A ttyS entry exists for every possible UART; only those with a known UART type have hardware behind them.
bool HasSerialHardware(const QString& name)
{
    if (!name.startsWith(QLatin1String("ttyS")))
        return true;
    QFile type(QStringLiteral("/sys/class/tty/%1/type").arg(name));
    // Without a readable type file, the entry counts as hardware when sysfs links it to a device.
    if (!type.open(QIODevice::ReadOnly))
        return QFile::exists(QStringLiteral("/sys/class/tty/%1/device").arg(name));
    return type.readAll().trimmed() != "0";
}

// 0 marks a rate the line cannot be set to; BuildCommDCB and ApplyLineSettings both reject a rate
// by that value.
speed_t SpeedOf(std::uint32_t baud)
{
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return 0;
    }
}

// For anything but "on" or "off", leaves flag untouched and returns false, which makes
// BuildCommDCB reject the whole string.
bool OnOff(const QString& value, bool& flag)
{
    if (value == QLatin1String("on"))
        flag = true;
    else if (value == QLatin1String("off"))
        flag = false;
    else
        return false;
    return true;
}

} // namespace

ESerialCommException::ESerialCommException(int code, const std::string& message)
    : std::runtime_error(message)
    , errorCode(code)
{
}

// Parses space-separated key=value items case-insensitively, e.g. "baud=9600 parity=n data=8
// stop=1 octs=off". Items are applied to a copy, and settings change only when every item is
// accepted, so one bad item leaves them as they were. An empty string succeeds and changes
// nothing, and a repeated key keeps its last value.
bool BuildCommDCB(const QString& text, SerialLineSettings& settings)
{
    SerialLineSettings result = settings;
    const QStringList items = text.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& item : items) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        // Rejects an item without '=' and one that starts with it, such as "=9600".
        if (equals <= 0)
            return false;
        const QString key = item.left(equals);
        const QString value = item.mid(equals + 1);
        bool number = false;
        const uint n = value.toUInt(&number);
        // A value that is not a number, or one out of range, falls through every branch to the
        // final rejection, e.g. "baud=9601" or "data=9".
        if (key == QLatin1String("baud") && number && SpeedOf(n) != 0)
            result.BaudRate = n;
        else if (key == QLatin1String("parity") && value.size() == 1 && QStringLiteral("neo").contains(value))
            result.Parity = value.at(0).toLatin1();
        else if (key == QLatin1String("data") && number && n >= 5 && n <= 8)
            result.ByteSize = std::uint8_t(n);
        else if (key == QLatin1String("stop") && number && (n == 1 || n == 2))
            result.StopBits = std::uint8_t(n);
        else if (key == QLatin1String("xon")) {
            if (!OnOff(value, result.OutX))
                return false;
            // One xon item sets software flow control in both directions.
            result.InX = result.OutX;
        } else if (key == QLatin1String("octs")) {
            if (!OnOff(value, result.OutxCtsFlow))
                return false;
        } else
            return false;
    }
    settings = result;
    return true;
}

void SetSerialPortTable(const QStringList& devicePaths)
{
    PortTable& table = ThePortTable();
    std::lock_guard lock(table.mutex);
    table.devices = devicePaths;
}

// The list is copied under the lock. When no table was set, the /dev scan runs outside the lock,
// and it runs again on every call.
QStringList SerialPortTable()
{
    {
        PortTable& table = ThePortTable();
        std::lock_guard lock(table.mutex);
        if (!table.devices.isEmpty())
            return table.devices;
    }
    return SystemSerialDevices();
}

QStringList SystemSerialDevices()
{
    const QDir dev(QStringLiteral("/dev"));
    QStringList names
        = dev.entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*"), QStringLiteral("ttyS*")},
            QDir::System | QDir::Files);
    // Filtering before sorting makes the scan return only ports with hardware, in natural number
    // order, as full /dev paths.
    names.erase(
        std::remove_if(names.begin(), names.end(), [](const QString& n) { return !HasSerialHardware(n); }),
        names.end());
    std::sort(names.begin(), names.end(), DeviceNameLess);
    QStringList paths;
    for (const QString& name : names)
        paths << dev.filePath(name);
    return paths;
}

// Port numbers are 1-based positions in the current table. With three devices, 1 gives the first
// path, while 0 or 4 give an empty path, which the constructor reports as code 1 with ENOENT.
QString SerialPortDevice(int portNumber)
{
    const QStringList table = SerialPortTable();
    if (portNumber < 1 || portNumber > table.size())
        return {};
    return table.at(portNumber - 1);
}

// Polls the port for the events a handler asked for and hands each non-empty mask to the main thread.
class TOnSerialCommEventThread : public TThread {
public:
    // Holds a reference to the port, so the port must outlive the thread; Close and SetOnCommEvent
    // end the thread first.
    TOnSerialCommEventThread(SerialCommClass& port, TSerialCommEventHandler handler)
        : port(port)
        , handler(std::move(handler))
    {
    }
    std::uint32_t LastEventMask() const { return eventMask; }

protected:
    void Execute() override;

private:
    std::uint32_t NextEventMask();

    SerialCommClass& port;
    TSerialCommEventHandler handler;
    // Rewritten on each pass; the last-seen values below let each pass report changes only.
    std::uint32_t eventMask = 0;
    int lastQueued = 0;
    int lastModemLines = -1;
    int lastOutQueued = 0;
};

// Waits up to 20 ms for input, then compares the receive queue, transmit queue and modem lines
// with the last pass. EV_RXCHAR is set only when the receive queue grew, so bytes left unread do
// not raise it again. EV_TXEMPTY is set only when the transmit queue drained from non-empty to
// empty.
std::uint32_t TOnSerialCommEventThread::NextEventMask()
{
    const int fd = port.Handle();
    pollfd waiter {fd, POLLIN | POLLPRI, 0};
    if (::poll(&waiter, 1, 20) < 0 && errno != EINTR)
        port.RaiseError(22, errno);
    std::uint32_t mask = 0;
    int queued = 0;
    if (::ioctl(fd, FIONREAD, &queued) == 0) {
        if (queued > lastQueued)
            mask |= EV_RXCHAR;
        lastQueued = queued;
    }
    int outQueued = 0;
    if (::ioctl(fd, TIOCOUTQ, &outQueued) == 0) {
        if (outQueued == 0 && lastOutQueued > 0)
            mask |= EV_TXEMPTY;
        lastOutQueued = outQueued;
    }
    int lines = 0;
    if (::ioctl(fd, TIOCMGET, &lines) == 0) {
        // The first successful reading only records the lines, so their initial state raises no
        // modem event.
        const int changed = lastModemLines < 0 ? 0 : lines ^ lastModemLines;
        if (changed & TIOCM_CTS)
            mask |= EV_CTS;
        if (changed & TIOCM_DSR)
            mask |= EV_DSR;
        if (changed & TIOCM_CD)
            mask |= EV_RLSD;
        if (changed & TIOCM_RI)
            mask |= EV_RING;
        lastModemLines = lines;
    }
    if (waiter.revents & (POLLERR | POLLHUP))
        mask |= EV_ERR;
    if (mask == 0 && queued == lastQueued && (waiter.revents & POLLIN))
        SleepUnlessTerminated(20); // input is there but nobody reads it: no busy loop
    return mask;
}

// Each non-empty mask goes to the handler on the main thread through Synchronize. An exception
// from the handler is dropped, so the loop keeps polling.
void TOnSerialCommEventThread::Execute()
{
    while (!Terminated()) {
        eventMask = NextEventMask();
        if (eventMask == 0 || !handler || Terminated())
            continue;
        try {
            // The mask is copied, so the handler sees this pass's value even though eventMask is
            // rewritten by the next pass.
            const std::uint32_t mask = eventMask;
            Synchronize([&] { handler.function(port, mask); });
        } catch (...) {
        }
        // After an error the thread waits 100 ms, so a hung-up device does not call the handler
        // every 20 ms.
        if (eventMask & EV_ERR)
            SleepUnlessTerminated(100);
    }
}

// Opens the device non-blocking and without making it the controlling terminal, then takes an
// flock and TIOCEXCL so that no second opener succeeds. Each step runs only if the previous ones
// succeeded, and the first failure's code and errno are kept. On failure the handle is closed and
// the constructor throws, so no half-constructed object remains.
SerialCommClass::SerialCommClass(std::uint8_t number, const SerialLineSettings& settings,
    const SerialTimeouts& initialTimeouts, std::uint32_t transmitQueueSize, std::uint32_t receiveQueueSize)
{
    handle = -1;
    devicePath = SerialPortDevice(number);
    int failedCode = 0;
    int failedErrno = 0;
    const auto fail = [&](int code, int error) {
        failedCode = code;
        failedErrno = error;
    };
    if (devicePath.isEmpty()) {
        fail(1, ENOENT);
    } else {
        handle
            = ::open(QFile::encodeName(devicePath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (handle < 0)
            fail(1, errno);
        else if (::flock(handle, LOCK_EX | LOCK_NB) != 0)
            fail(1, errno);
        else if (::ioctl(handle, TIOCEXCL) != 0)
            fail(1, errno);
    }
    if (failedCode == 0) {
        // The line's original settings are kept for Close to restore; if they cannot be read,
        // Close leaves the line as it is.
        savedSettingsValid = ::tcgetattr(handle, &savedSettings) == 0;
        // The queue sizes are only checked for zero (code 3); nothing here uses them otherwise.
        if (transmitQueueSize == 0 || receiveQueueSize == 0)
            fail(3, EINVAL);
    }
    if (failedCode == 0) {
        if (const int error = ApplyLineSettings(settings))
            fail(4, error);
    }
    // The time-outs are kept here and applied by each call (poll), so they cannot be rejected (code 5), nor
    // can reading them back fail (codes 19 and 20).
    if (failedCode == 0) {
        timeouts = initialTimeouts;
        portNumber = number;
        return;
    }
    // If this close fails, code -1 is thrown in place of the failure that led here.
    if (handle >= 0) {
        const int closing = ::close(handle);
        handle = -1;
        if (closing != 0)
            RaiseError(-1, errno);
    }
    RaiseError(failedCode, failedErrno);
}

SerialCommClass::~SerialCommClass()
{
    try {
        Close();
    } catch (...) {
    }
}

// Stops the event thread before the handle goes away, then restores the saved settings and drops
// exclusive mode. Calling it again, or on a port that never opened, does nothing.
void SerialCommClass::Close()
{
    if (handle < 0)
        return;
    SetOnCommEvent({});
    if (savedSettingsValid)
        ::tcsetattr(handle, TCSANOW, &savedSettings);
    ::ioctl(handle, TIOCNXCL);
    const int closing = ::close(handle);
    handle = -1;
    if (closing != 0)
        RaiseError(-1, errno);
}

QString SerialCommClass::Revision() const
{
    return QString::fromLatin1(RevisionText);
}

// Always throws. The message reads "SerialComm [port] (revision) error: code", followed by the
// errno number and its strerror text, with the parts separated by carriage returns.
void SerialCommClass::RaiseError(int code, int lastError) const
{
    const std::string message = "SerialComm [" + std::to_string(portNumber) + "] (" + RevisionText
        + ") error: " + std::to_string(code) + "\r" + "LastError " + std::to_string(lastError) + "\r"
        + std::strerror(lastError);
    throw ESerialCommException(code, message);
}

// Returns 0 or an errno value instead of throwing, so the constructor can report the failure as
// code 4. Starts from raw mode and clears the size, parity, stop and hardware-flow bits before
// setting them from settings. An unknown byte size gives 8 bits, and any parity other than 'e' or
// 'o' gives none.
int SerialCommClass::ApplyLineSettings(const SerialLineSettings& settings)
{
    termios line {};
    if (::tcgetattr(handle, &line) != 0)
        return errno;
    ::cfmakeraw(&line);
    const speed_t speed = SpeedOf(settings.BaudRate);
    if (speed == 0)
        return EINVAL;
    ::cfsetispeed(&line, speed);
    ::cfsetospeed(&line, speed);
    line.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    switch (settings.ByteSize) {
    case 5:
        line.c_cflag |= CS5;
        break;
    case 6:
        line.c_cflag |= CS6;
        break;
    case 7:
        line.c_cflag |= CS7;
        break;
    default:
        line.c_cflag |= CS8;
        break;
    }
    if (settings.Parity == 'e')
        line.c_cflag |= PARENB;
    else if (settings.Parity == 'o')
        line.c_cflag |= PARENB | PARODD;
    if (settings.StopBits == 2)
        line.c_cflag |= CSTOPB;
    if (settings.OutxCtsFlow)
        line.c_cflag |= CRTSCTS;
    line.c_cflag |= CREAD | CLOCAL;
    line.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    if (settings.OutX)
        line.c_iflag |= IXON;
    if (settings.InX)
        line.c_iflag |= IXOFF;
    // With VMIN and VTIME at 0, read returns at once with whatever is queued; the waiting is done
    // by poll in the read and write methods.
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    if (::tcsetattr(handle, TCSANOW, &line) != 0)
        return errno;
    return 0;
}

// Writes all count bytes or throws. EINTR retries; EAGAIN waits for room with poll until
// WriteTotalTimeoutConstant milliseconds from the start have passed. Example: with a constant of
// 0, the first EAGAIN ends the loop and code 8 is raised for the remaining bytes. Other write
// errors and a hang-up raise code 7.
void SerialCommClass::Write(const void* buffer, std::uint32_t count)
{
    if (handle < 0)
        RaiseError(6, EBADF);
    const auto* bytes = static_cast<const char*>(buffer);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeouts.WriteTotalTimeoutConstant);
    std::uint32_t written = 0;
    int lastError = 0;
    while (written < count) {
        const ssize_t n = ::write(handle, bytes + written, count - written);
        if (n > 0) {
            written += std::uint32_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            RaiseError(7, errno);
        lastError = EAGAIN;
        const int wait = MillisecondsUntil(deadline);
        if (wait == 0)
            break;
        pollfd waiter {handle, POLLOUT, 0};
        if (::poll(&waiter, 1, wait) < 0 && errno != EINTR)
            RaiseError(7, errno);
        if (waiter.revents & (POLLERR | POLLHUP | POLLNVAL))
            RaiseError(7, EIO);
    }
    if (written < count)
        RaiseError(8, lastError);
}

// Reads until count bytes have arrived or timeoutMs has passed. When time runs out it returns a
// short bytesRead without an error, and a timeout of 0 allows one read of what is queued. A read
// that finds nothing after poll reported a hang-up raises code 14 with EIO, as do other read and
// poll errors.
void SerialCommClass::ReadWithTimeout(
    void* buffer, std::uint32_t count, std::uint32_t& bytesRead, std::uint32_t timeoutMs)
{
    bytesRead = 0;
    if (handle < 0)
        RaiseError(13, EBADF);
    // The call's time-out stands in for the configured one only while this read runs.
    const std::uint32_t configured = timeouts.ReadTotalTimeoutConstant;
    timeouts.ReadTotalTimeoutConstant = timeoutMs;
    // Puts the configured time-out back when the method returns or throws.
    struct Restore {
        SerialTimeouts& timeouts;
        std::uint32_t value;
        ~Restore() { timeouts.ReadTotalTimeoutConstant = value; }
    } restore {timeouts, configured};

    auto* bytes = static_cast<char*>(buffer);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool hungUp = false;
    while (bytesRead < count) {
        const ssize_t n = ::read(handle, bytes + bytesRead, count - bytesRead);
        if (n > 0) {
            bytesRead += std::uint32_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            RaiseError(14, errno);
        if (hungUp)
            RaiseError(14, EIO);
        const int wait = MillisecondsUntil(deadline);
        if (wait == 0)
            break;
        pollfd waiter {handle, POLLIN, 0};
        if (::poll(&waiter, 1, wait) < 0 && errno != EINTR)
            RaiseError(14, errno);
        hungUp = (waiter.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    }
}

// Shared by ReadAvailable and InQueueCount; code comes from the caller, so each reports failures
// under its own number.
std::uint32_t SerialCommClass::QueuedBytes(int code)
{
    // A vanished device (an unplugged adapter, a terminal whose other side closed) hangs up: its queue can
    // no longer be known.
    pollfd waiter {handle, POLLIN, 0};
    if (::poll(&waiter, 1, 0) > 0 && (waiter.revents & (POLLERR | POLLHUP | POLLNVAL)))
        RaiseError(code, EIO);
    int queued = 0;
    if (::ioctl(handle, FIONREAD, &queued) != 0)
        RaiseError(code, errno);
    return std::uint32_t(std::max(queued, 0));
}

// Reads only when at least min(wanted, capacity) bytes are queued, and then exactly that many.
// Example: with wanted 10 and capacity 64, 4 queued bytes give nothing and bytesRead 0, while 20
// queued bytes give 10 and leave 10 queued. A read returning fewer bytes than the queue showed
// raises code 12.
void SerialCommClass::ReadAvailable(
    void* buffer, std::uint32_t capacity, std::uint32_t& bytesRead, std::uint32_t wanted)
{
    bytesRead = 0;
    if (handle < 0)
        RaiseError(9, EBADF);
    const std::uint32_t queued = QueuedBytes(10);
    if (queued < std::min(wanted, capacity))
        return;
    const std::uint32_t count = std::min({queued, wanted, capacity});
    if (count == 0)
        return;
    const ssize_t n = ::read(handle, buffer, count);
    if (n < 0)
        RaiseError(11, errno);
    bytesRead = std::uint32_t(n);
    if (bytesRead < count)
        RaiseError(12, EIO);
}

std::uint32_t SerialCommClass::InQueueCount()
{
    if (handle < 0)
        RaiseError(15, EBADF);
    return QueuedBytes(16);
}

void SerialCommClass::PurgeReceive()
{
    if (handle < 0)
        RaiseError(17, EBADF);
    if (::tcflush(handle, TCIFLUSH) != 0)
        RaiseError(18, errno);
}

// Two handlers count as the same only when both are set and share a non-null object; then the
// running thread is kept. Otherwise any running thread is stopped and the new handler is stored. A
// thread starts only for a set handler on an open port, so a handler set while the port is closed
// is stored but never run.
void SerialCommClass::SetOnCommEvent(const TSerialCommEventHandler& handler)
{
    const bool sameHandler
        = handler && eventHandler && handler.object != nullptr && handler.object == eventHandler.object;
    if (sameHandler || (!handler && !eventHandler && !eventThread))
        return;
    TerminateAndFreeThread(eventThread);
    eventHandler = handler;
    if (!handler || handle < 0)
        return;
    eventThread = std::make_unique<TOnSerialCommEventThread>(*this, handler);
    eventThread->Start();
}
