#include "receiver/FindAOR8200UiUnit.h"

#include "app/SplashFormUnit.h"
#include "monitor/HelpFormUnit.h"
#include "receiver/FindAOR8200Unit.h"
#include "receiver/SerialCommUnit.h"
#include "support/QuonMessageDlgUnit.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>

namespace {

constexpr int NotFoundHelpContext = 10017;

// The hourglass and the progress window for the scope of the search, put away also when it raises.
class SearchBracket {
public:
    explicit SearchBracket(QWidget* owner)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (SplashForm != nullptr) {
            SplashForm->PlaceOver(owner, true);
            SplashForm->show();
            SplashForm->repaint();
        }
    }
    ~SearchBracket()
    {
        if (SplashForm != nullptr)
            SplashForm->hide();
        QApplication::restoreOverrideCursor();
    }
    SearchBracket(const SearchBracket&) = delete;
    SearchBracket& operator=(const SearchBracket&) = delete;
};

} // namespace

void FindAOR8200(TAOR8200& driver, QWidget* owner)
{
    bool found = false;
    {
        SearchBracket bracket(owner);
        TFindAOR8200Hooks hooks;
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
    if (ShowMessageAtControl(NotFoundText(SerialPortTable()), TMsgDlgType::mtInformation,
            MsgDlgBtn::mbOK | MsgDlgBtn::mbHelp, owner, NotFoundHelpContext)
        == mrHelp)
        ShowHelpAnchor(owner, QStringLiteral("connecting"));
}

QString NotFoundText(const QStringList& devicesTried)
{
    QString text = QStringLiteral("AOR8200 not found");
    if (devicesTried.isEmpty())
        return text + QStringLiteral("\n\nThis computer has no serial device. Plug in the receiver's cable.");
    text += QStringLiteral("\n\nDevices tried: ") + devicesTried.join(QStringLiteral(", "));
    QStringList closed;
    for (const QString& device : devicesTried) {
        const QFileInfo file(device);
        if (file.exists() && !(file.isReadable() && file.isWritable()))
            closed << device;
    }
    if (!closed.isEmpty())
        text += QStringLiteral(
            "\n\nYou may not open %1: serial devices belong to the group dialout. Add yourself "
            "to it (sudo adduser $USER dialout), then log out and in again.")
                    .arg(closed.join(QStringLiteral(", ")));
    return text
        + QStringLiteral(
            "\n\nCheck that the receiver is switched on and its cable plugged in. Help shows what "
            "else to check.");
}
