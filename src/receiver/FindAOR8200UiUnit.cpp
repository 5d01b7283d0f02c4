/*
 * Wraps SearchForAOR8200 in a user interface: a wait cursor and the splash window serve as the
 * progress display, and hook lambdas feed status and progress into it. SearchBracket holds the
 * cursor and window for exactly the duration of the search, including when the search throws. On
 * failure, the not-found text combines the devices from SerialPortTable() with a per-device
 * diagnosis from ProbeDevice, and the box offers Help. ProbeDevice opens a device briefly without
 * blocking and tries an exclusive lock to tell free, missing, forbidden and held devices apart.
 */
#include "receiver/FindAOR8200UiUnit.h"

#include "app/SplashFormUnit.h"
#include "monitor/HelpFormUnit.h"
#include "receiver/AOR8200Unit.h"
#include "receiver/FindAOR8200Unit.h"
#include "receiver/SerialCommUnit.h"
#include "support/QuonMessageDlgUnit.h"

#include <QApplication>
#include <QCursor>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr int NotFoundHelpContext = 10017;

// The hourglass and the progress window for the scope of the search, put away also when it raises.
class SearchBracket {
public:
    // SplashForm may be null, in which case only the cursor changes. repaint draws the window at
    // once, before the search begins.
    explicit SearchBracket(QWidget* owner)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (SplashForm != nullptr) {
            SplashForm->PlaceOver(owner, true);
            SplashForm->show();
            SplashForm->repaint();
        }
    }
    // Runs on normal exit and during unwinding alike. It pairs with the single setOverrideCursor
    // call above.
    ~SearchBracket()
    {
        if (SplashForm != nullptr)
            SplashForm->hide();
        QApplication::restoreOverrideCursor();
    }
    // A copy would hide the window and restore the cursor a second time.
    SearchBracket(const SearchBracket&) = delete;
    SearchBracket& operator=(const SearchBracket&) = delete;
};

} // namespace

void FindAOR8200(TAOR8200& driver, QWidget* owner)
{
    bool found = false;
    {
        // The inner block ends the bracket's lifetime before the box appears, so the hourglass and
        // progress window are gone by then.
        SearchBracket bracket(owner);
        TFindAOR8200Hooks hooks;
        // Both hooks do nothing when there is no splash window.
        hooks.Status = [](const QString& text) {
            if (SplashForm == nullptr)
                return;
            SplashForm->SetStatus(text, true);
            SplashForm->repaint();
        };
        hooks.Progress = [](int minimum, int maximum, int position) {
            if (SplashForm != nullptr)
                SplashForm->SetProgress(minimum, maximum, position);
        };
        found = SearchForAOR8200(driver, hooks);
    }
    if (found)
        return;
    // Port 0 passes no own device, so every device tried is probed. Otherwise the driver's current
    // port is left out of probing.
    const int port = driver.GetCommPortNumber();
    // Only the Help button leads to the help page. OK simply returns.
    if (ShowMessageAtControl(NotFoundText(SerialPortTable(), port != 0 ? SerialPortDevice(port) : QString()),
            TMsgDlgType::mtInformation, MsgDlgBtn::mbOK | MsgDlgBtn::mbHelp, owner, NotFoundHelpContext)
        == mrHelp)
        ShowHelpAnchor(owner, QStringLiteral("connecting"));
}

TDeviceProbe ProbeDevice(const QString& device)
{
    const QByteArray path = QFile::encodeName(device);
    // O_NONBLOCK keeps open from waiting on the line, and O_NOCTTY keeps the device from becoming
    // the controlling terminal.
    const int handle = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) {
        // EACCES or EPERM means NotAllowed and EBUSY means Held. Any other open error, such as a
        // missing node, counts as Missing.
        if (errno == EACCES || errno == EPERM)
            return TDeviceProbe::NotAllowed;
        return errno == EBUSY ? TDeviceProbe::Held : TDeviceProbe::Missing;
    }
    // Another program's exclusive lock, as Varnock itself takes one.
    const bool locked = ::flock(handle, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(handle);
    // A lock failure with any errno other than EWOULDBLOCK counts as Free. Closing the handle
    // drops any lock taken here.
    return locked ? TDeviceProbe::Held : TDeviceProbe::Free;
}

QString NotFoundText(const QStringList& devicesTried, const QString& ownDevice)
{
    QString text = QStringLiteral("AOR8200 not found");
    // With no devices listed, nothing is probed and only the cable hint is given.
    if (devicesTried.isEmpty())
        return text + QStringLiteral("\n\nThis computer has no serial device. Plug in the receiver's cable.");
    text += QStringLiteral("\n\nDevices tried: ") + devicesTried.join(QStringLiteral(", "));
    QStringList closed, held;
    for (const QString& device : devicesTried) {
        // The own device is treated as Free without opening it, because the driver's own lock
        // would make it look held. Free and Missing devices add no paragraph.
        switch (device == ownDevice ? TDeviceProbe::Free : ProbeDevice(device)) {
        case TDeviceProbe::NotAllowed:
            closed << device;
            break;
        case TDeviceProbe::Held:
            held << device;
            break;
        default:
            break;
        }
    }
    // The verb follows the count: one held device reads "/dev/ttyS0 is held", and two read "… are
    // held".
    if (!held.isEmpty())
        text += QStringLiteral(
            "\n\n%1 %2 held by another program (a terminal program, a modem manager or another "
            "copy of Varnock). Close it and choose Radio > FindAOR8200 again.")
                    .arg(held.join(QStringLiteral(", ")),
                        held.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    if (!closed.isEmpty())
        text += QStringLiteral(
            "\n\nYou may not open %1: serial devices belong to the group dialout. Add yourself "
            "to it (sudo adduser $USER dialout), then log out and in again.")
                    .arg(closed.join(QStringLiteral(", ")));
    // The closing advice is appended in every case except an empty device list.
    return text
        + QStringLiteral(
            "\n\nCheck that the receiver is switched on and its cable plugged in. Help shows what "
            "else to check.");
}
