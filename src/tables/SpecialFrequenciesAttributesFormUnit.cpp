/*
 * Builds the special frequency attributes dialog and runs it. A click on the colour panel opens a
 * colour picker. EditSpecialFrequencyAttributes copies the caller's values into the controls, runs
 * the dialog modally and writes the values back only after OK. The panel colour is kept in Colour,
 * which SetPanelColour updates and which a picked colour passes through; PickColour can be
 * replaced to change the picker.
 */
#include "tables/SpecialFrequenciesAttributesFormUnit.h"

#include "data/DataModuleUnit.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TSpecialFrequencyAttributesForm* SpecialFrequencyAttributesForm = nullptr;

std::optional<TColor> PickColourWithDialog(TColor initial, QWidget* parent)
{
    const QColor chosen = QColorDialog::getColor(
        QColor(RedOf(initial), GreenOf(initial), BlueOf(initial)), parent, QStringLiteral("Colour"));
    // An invalid colour is what the dialog returns on cancel, so it becomes no value.
    if (!chosen.isValid())
        return std::nullopt;
    return RGBColour(chosen.red(), chosen.green(), chosen.blue());
}

TSpecialFrequencyAttributesForm::TSpecialFrequencyAttributesForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("SpecialFrequencyAttributesForm"));
    setWindowTitle(QStringLiteral("SpecialFrequencyAttributes"));
    CreateControls();
    // The fixed 142-pixel height matches the bottom panel, which is placed at 142 - 41 so that its
    // 41 pixels end at the dialog's lower edge.
    setFixedSize(329, 142);
}

TSpecialFrequencyAttributesForm::~TSpecialFrequencyAttributesForm() = default;

void TSpecialFrequencyAttributesForm::CreateControls()
{
    FrequencyLabel = new QLabel(QStringLiteral("Frequency"), this);
    FrequencyLabel->setObjectName(QStringLiteral("FrequencyLabel"));
    FrequencyLabel->setGeometry(8, 8, 121, 16);
    FrequencyEdit = new QLineEdit(this);
    FrequencyEdit->setObjectName(QStringLiteral("FrequencyEdit"));
    FrequencyEdit->setGeometry(8, 24, 121, 21);
    FrequencyLabel->setBuddy(FrequencyEdit);

    DisplayColourPanel = new QLabel(QStringLiteral("DisplayColourPanel"), this);
    DisplayColourPanel->setObjectName(QStringLiteral("DisplayColourPanel"));
    DisplayColourPanel->setGeometry(8, 64, 121, 25);
    DisplayColourPanel->setAlignment(Qt::AlignCenter);
    DisplayColourPanel->setFrameShape(QFrame::Panel);
    DisplayColourPanel->setFrameShadow(QFrame::Raised);
    DisplayColourPanel->setAutoFillBackground(true);
    DisplayColourPanel->setCursor(Qt::PointingHandCursor);
    // A label has no click signal, so its mouse releases reach eventFilter, which turns them into
    // DisplayColourPanelClick.
    DisplayColourPanel->installEventFilter(this);
    SetPanelColour(Colour);

    auto makeCheckBox = [this](const char* name, const char* caption, int top) {
        auto* box = new QCheckBox(QString::fromLatin1(caption), this);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(160, top, 161, 17);
        return box;
    };
    AudioFilesReadOnlyCheckBox = makeCheckBox("AudioFilesReadOnlyCheckBox", "AudioFilesReadOnly", 24);
    HoldOnSquelchCheckBox = makeCheckBox("HoldOnSquelchCheckBox", "HoldOnSQuelch", 48);
    SwitchAudioOnCheckBox = makeCheckBox("SwitchAudioOnCheckBox", "SwitchAudioOn", 72);

    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    BottomPanel->setGeometry(0, 142 - 41, 329, 41);
    CancelBitBtn = new QPushButton(QStringLiteral("Cancel"), BottomPanel);
    CancelBitBtn->setObjectName(QStringLiteral("CancelBitBtn"));
    CancelBitBtn->setGeometry(160, 8, 75, 25);
    OKBitBtn = new QPushButton(QStringLiteral("OK"), BottomPanel);
    OKBitBtn->setObjectName(QStringLiteral("OKBitBtn"));
    OKBitBtn->setGeometry(248, 8, 75, 25);
    OKBitBtn->setDefault(true);
    // Cancel and OK end exec with Rejected and Accepted, which EditSpecialFrequencyAttributes
    // tests.
    connect(CancelBitBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(OKBitBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void TSpecialFrequencyAttributesForm::SetPanelColour(TColor colour)
{
    // Colour is set before painting so that PanelColour, the picker's starting colour and the
    // value returned after OK all agree with what the panel shows.
    Colour = colour;
    QPalette palette = DisplayColourPanel->palette();
    const QColor fill(RedOf(colour), GreenOf(colour), BlueOf(colour));
    palette.setColor(QPalette::Window, fill);
    // The caption stays readable on dark and light colours.
    palette.setColor(QPalette::WindowText, fill.lightness() < 128 ? Qt::white : Qt::black);
    DisplayColourPanel->setPalette(palette);
}

void TSpecialFrequencyAttributesForm::DisplayColourPanelClick()
{
    if (const std::optional<TColor> chosen = PickColour(Colour, this))
        SetPanelColour(*chosen);
}

bool TSpecialFrequencyAttributesForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DisplayColourPanel && event->type() == QEvent::MouseButtonRelease) {
        DisplayColourPanelClick();
        // Returning true stops the release from going on to the label.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TSpecialFrequencyAttributesForm::EditSpecialFrequencyAttributes(std::int32_t& frequency,
    TColor& displayColour, bool& makeAudioFilesReadOnly, bool& holdOnSquelch, bool& switchAudioOn,
    bool frequencyVisible, bool frequencyReadOnly, QWidget* owner)
{
    SetPanelColour(displayColour);
    FrequencyEdit->setText(QString::number(frequency));
    FrequencyEdit->setReadOnly(frequencyReadOnly);
    FrequencyEdit->setVisible(frequencyVisible);
    FrequencyLabel->setVisible(frequencyVisible);
    AudioFilesReadOnlyCheckBox->setChecked(makeAudioFilesReadOnly);
    HoldOnSquelchCheckBox->setChecked(holdOnSquelch);
    SwitchAudioOnCheckBox->setChecked(switchAudioOn);

    // Example: an owner frame centred at (500, 400) and this 329 by 142 dialog give a top-left
    // corner of (336, 329).
    if (QWidget* over = owner ? owner : parentWidget()) {
        const QRect frame = over->frameGeometry();
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    if (exec() != QDialog::Accepted)
        return false;

    // The frequency is converted before any output is touched, so a conversion error leaves all
    // five values as the caller passed them; the dialog has already closed by then. A hidden
    // frequency edit still holds the given value and converts back to the same number.
    int edited = 0;
    try {
        edited = StrToInt(FrequencyEdit->text());
    } catch (const EConvertError&) {
        FrequencyEdit->setFocus();
        throw;
    }
    frequency = edited;
    makeAudioFilesReadOnly = AudioFilesReadOnlyCheckBox->isChecked();
    holdOnSquelch = HoldOnSquelchCheckBox->isChecked();
    switchAudioOn = SwitchAudioOnCheckBox->isChecked();
    // Colour holds any colour picked while the dialog was open, starting from the one passed in.
    displayColour = Colour;
    return true;
}
