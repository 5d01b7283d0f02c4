/*
 * Builds and runs modal message boxes whose buttons come from a flag set and whose position is
 * centred on a point or a control and then kept on the primary screen. ShowMessageAtControl turns
 * a control into the global position of its centre and calls ShowMessageAtPoint.
 * ShowMessageAtPoint adds one button per set flag in table order, chooses the default and escape
 * buttons, runs the box, and maps the clicked button back to a result. The box places itself in
 * showEvent through PlaceFormAtPoint, whose arithmetic lives in FormPositionAtPoint.
 */
#include "support/QuonMessageDlgUnit.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <utility>
#include <vector>

namespace {
QSize PrimaryScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, a 1024 by 768 screen is assumed.
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

struct ButtonChoice {
    TMsgDlgButtons Flag;
    QMessageBox::StandardButton Standard; // NoButton: a button of our own
    const char* Caption;
    TModalResult Result;
};

const std::vector<ButtonChoice>& ButtonChoices()
{
    using namespace MsgDlgBtn;
    // Each flag maps to one button and one result. mbAll has no standard button, so it is added
    // with the caption "All" under the accept role.
    static const std::vector<ButtonChoice> choices {
        {mbYes, QMessageBox::Yes, nullptr, mrYes},
        {mbNo, QMessageBox::No, nullptr, mrNo},
        {mbOK, QMessageBox::Ok, nullptr, mrOk},
        {mbCancel, QMessageBox::Cancel, nullptr, mrCancel},
        {mbAbort, QMessageBox::Abort, nullptr, mrAbort},
        {mbRetry, QMessageBox::Retry, nullptr, mrRetry},
        {mbIgnore, QMessageBox::Ignore, nullptr, mrIgnore},
        {mbAll, QMessageBox::NoButton, "All", mrAll},
        {mbNoToAll, QMessageBox::NoToAll, nullptr, mrNoToAll},
        {mbYesToAll, QMessageBox::YesToAll, nullptr, mrYesToAll},
        {mbHelp, QMessageBox::Help, nullptr, mrHelp},
    };
    return choices;
}

// Places itself once its size is final (QMessageBox sizes itself while being shown, before it is mapped).
class TPlacedMessageBox : public QMessageBox {
public:
    explicit TPlacedMessageBox(QPoint point)
        : Point(point)
    {
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        // The box is visible by now, so PlaceFormAtPoint measures its frame geometry rather than
        // its client size.
        PlaceFormAtPoint(this, Point);
    }

private:
    QPoint Point;
};

void SetKind(QMessageBox& box, TMsgDlgType kind)
{
    switch (kind) {
    case TMsgDlgType::mtWarning:
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(QStringLiteral("Warning"));
        break;
    case TMsgDlgType::mtError:
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle(QStringLiteral("Error"));
        break;
    case TMsgDlgType::mtInformation:
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(QStringLiteral("Information"));
        break;
    case TMsgDlgType::mtConfirmation:
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(QStringLiteral("Confirm"));
        break;
    case TMsgDlgType::mtCustom:
        box.setIcon(QMessageBox::NoIcon);
        box.setWindowTitle(QGuiApplication::applicationDisplayName());
        break;
    }
}
} // namespace

QPoint FormPositionAtPoint(QSize size, QPoint point, QSize screen)
{
    // A window larger than the screen is treated as screen-sized, so the shifts below never push
    // the top-left corner off the screen.
    const int width = qMin(size.width(), screen.width());
    const int height = qMin(size.height(), screen.height());
    int left = point.x() - width / 2;
    int top = point.y() - height / 2;
    // Example: a 400 by 300 window at (1800, 100) on a 1920 by 1080 screen starts at (1600, -50).
    // Its right edge at 2000 passes 1920, so left moves back 80 to 1520, and qMax raises top to 0.
    if (left + width > screen.width())
        left -= left + width - screen.width();
    if (top + height > screen.height())
        top -= top + height - screen.height();
    return {qMax(0, left), qMax(0, top)};
}

void PlaceFormAtPoint(QWidget* form, QPoint point)
{
    if (!form)
        return;
    form->setAttribute(Qt::WA_Moved); // no automatic positioning from here on
    // For a hidden window the client size stands in for the outer size.
    const QSize outer = form->isVisible() ? form->frameGeometry().size() : form->size();
    form->move(FormPositionAtPoint(outer, point, PrimaryScreenSize()));
}

TModalResult ShowMessageAtPoint(
    const QString& message, TMsgDlgType kind, TMsgDlgButtons buttons, QPoint point, int helpContext)
{
    TPlacedMessageBox box(point);
    box.setObjectName(QStringLiteral("MessageDlg"));
    box.setText(message);
    box.setProperty("helpContext", helpContext);
    SetKind(box, kind);
    std::vector<std::pair<QAbstractButton*, TModalResult>> results;
    for (const ButtonChoice& choice : ButtonChoices()) {
        if (!(buttons & choice.Flag))
            continue;
        // Standard buttons get Qt's captions and roles; the one custom button gets the accept
        // role.
        QAbstractButton* button = choice.Standard != QMessageBox::NoButton
            ? static_cast<QAbstractButton*>(box.addButton(choice.Standard))
            : box.addButton(QString::fromLatin1(choice.Caption), QMessageBox::AcceptRole);
        results.emplace_back(button, choice.Result);
    }
    // A question that offers Cancel defaults to it, so that neither Enter nor Esc does the dangerous thing.
    if (kind == TMsgDlgType::mtConfirmation && (buttons & MsgDlgBtn::mbCancel))
        box.setDefaultButton(QMessageBox::Cancel);
    // Esc closes a box with OK and Help as OK does, never by opening the help.
    if ((buttons & MsgDlgBtn::mbHelp) && (buttons & MsgDlgBtn::mbOK) && !(buttons & MsgDlgBtn::mbCancel))
        box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    // The result comes from matching the clicked button against the buttons added above; if no
    // added button matches, the result is mrNone.
    for (const auto& [button, result] : results) {
        if (box.clickedButton() == button)
            return result;
    }
    return mrNone;
}

TModalResult ShowMessageAtControl(
    const QString& message, TMsgDlgType kind, TMsgDlgButtons buttons, QWidget* control, int helpContext)
{
    // mapToGlobal gives the control's centre in screen coordinates; without a control, the primary
    // screen's centre is used.
    const QPoint centre = control ? control->mapToGlobal(QPoint(control->width() / 2, control->height() / 2))
                                  : QPoint(PrimaryScreenSize().width() / 2, PrimaryScreenSize().height() / 2);
    return ShowMessageAtPoint(message, kind, buttons, centre, helpContext);
}
