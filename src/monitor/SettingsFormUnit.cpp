/*
 * A settings dialog that shows options read from the data module, lets the user change them, and
 * writes them back only when OK is pressed. The constructor fills each editor from its stored
 * option, putting a named first entry or a placeholder where an option is empty. Find and Browse
 * change only the editors: Find asks the owner's OnFind callback to look for the receiver, and
 * Browse picks a folder. accept runs WriteOptions, which checks the network address first and
 * keeps the dialog open if that check fails; Cancel writes nothing.
 */
#include "monitor/SettingsFormUnit.h"

#include "data/DataModuleUnit.h"
#include "monitor/HelpFormUnit.h"
#include "support/QuonMessageDlgUnit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {
// The first entry of the serial device box; ChoiceValue turns it back into an empty option on
// writing.
const QString EverySerialDevice = QStringLiteral("(every serial device)");
const QString ProgramVoice = QStringLiteral("(the program's choice)");

// Out-of-range stored values are clamped by QSpinBox to 0..MaximumRollMs, and the arrows step by
// 50.
QSpinBox* RollSpinBox(const char* name, int value)
{
    auto* box = new QSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, SettingsOption::MaximumRollMs);
    box->setSingleStep(50);
    box->setSuffix(QStringLiteral(" ms"));
    box->setValue(value);
    return box;
}

// An editable list whose first entry stands for an empty option.
QComboBox* ChoiceBox(
    const char* name, const QString& emptyText, const QStringList& items, const QString& value)
{
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItem(emptyText);
    box->addItems(items);
    // An editable box shows a stored value even when it is not in the list, so a device or voice
    // that is not present now stays as it was.
    box->setCurrentText(value.isEmpty() ? emptyText : value);
    box->setMinimumContentsLength(24);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

// Trimmed first, so the entry text with spaces around it still counts as empty; any other text is
// returned as typed.
QString ChoiceValue(const QComboBox* box, const QString& emptyText)
{
    const QString text = box->currentText().trimmed();
    return text == emptyText ? QString() : text;
}
} // namespace

// Text that is empty or not a number gives the fallback: " 300 " gives 300, while "" or "abc" give
// fallback.
int OptionIntegerOr(const TDataModule1& dataModule, const QString& key, int fallback)
{
    bool ok = false;
    const int value = dataModule.GetOptionString(key).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

TSettingsForm::TSettingsForm(
    TDataModule1& dataModule, const QStringList& serialDevices, const QStringList& voices, QWidget* parent)
    : QDialog(parent)
    , DataModule(dataModule)
{
    using namespace SettingsOption;
    setObjectName(QStringLiteral("SettingsForm"));
    setWindowTitle(QStringLiteral("Settings"));

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    // The stored option may hold several devices separated by ';', which ChosenSerialDevices
    // splits again.
    SerialDeviceComboBox = ChoiceBox("SerialDeviceComboBox", EverySerialDevice, serialDevices,
        dataModule.GetOptionString(SerialPortDevices));
    auto* findButton = new QPushButton(QStringLiteral("&Find"));
    findButton->setObjectName(QStringLiteral("FindButton"));
    findButton->setToolTip(
        QStringLiteral("Search the chosen device (or every serial device) for the receiver"));
    connect(findButton, &QPushButton::clicked, this, &TSettingsForm::FindClick);
    auto* deviceRow = new QHBoxLayout;
    deviceRow->addWidget(SerialDeviceComboBox, 1);
    deviceRow->addWidget(findButton);
    form->addRow(QStringLiteral("Serial &device:"), deviceRow);
    // Sets the addRow text label's buddy to the combo box, so its & mnemonic focuses the box
    // rather than the row layout.
    qobject_cast<QLabel*>(form->labelForField(deviceRow))->setBuddy(SerialDeviceComboBox);
    FindResultLabel = new QLabel;
    FindResultLabel->setObjectName(QStringLiteral("FindResultLabel"));
    FindResultLabel->setWordWrap(true);
    // An empty row that FindClick fills with the outcome of a search.
    form->addRow(QString(), FindResultLabel);

    RecordingFolderEdit = new QLineEdit(dataModule.GetOptionString(RecordingFolder));
    RecordingFolderEdit->setObjectName(QStringLiteral("RecordingFolderEdit"));
    // Only shown while the field is empty; BrowseClick also starts from it, but WriteOptions
    // stores the empty text.
    RecordingFolderEdit->setPlaceholderText(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Varnock"));
    auto* browseButton = new QPushButton(QStringLiteral("&Browse..."));
    browseButton->setObjectName(QStringLiteral("BrowseButton"));
    connect(browseButton, &QPushButton::clicked, this, &TSettingsForm::BrowseClick);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(RecordingFolderEdit, 1);
    folderRow->addWidget(browseButton);
    form->addRow(QStringLiteral("&Recording folder:"), folderRow);
    qobject_cast<QLabel*>(form->labelForField(folderRow))->setBuddy(RecordingFolderEdit);

    PreRollSpinBox = RollSpinBox("PreRollSpinBox", OptionIntegerOr(dataModule, PreRollMs, DefaultRollMs));
    PreRollSpinBox->setToolTip(QStringLiteral("Sound kept from before the squelch opened"));
    form->addRow(QStringLiteral("Recording &pre-roll:"), PreRollSpinBox);
    PostRollSpinBox = RollSpinBox("PostRollSpinBox", OptionIntegerOr(dataModule, PostRollMs, DefaultRollMs));
    PostRollSpinBox->setToolTip(QStringLiteral("Sound kept after the squelch closed"));
    form->addRow(QStringLiteral("Recording p&ost-roll:"), PostRollSpinBox);

    RigctldPortSpinBox = new QSpinBox;
    RigctldPortSpinBox->setObjectName(QStringLiteral("RigctldPortSpinBox"));
    RigctldPortSpinBox->setRange(0, 65535);
    // At the minimum value 0 the box shows "Off" instead of the number.
    RigctldPortSpinBox->setSpecialValueText(QStringLiteral("Off"));
    // A missing or unreadable port option reads as 0, which shows as Off.
    RigctldPortSpinBox->setValue(OptionIntegerOr(dataModule, RigctldPort, 0));
    RigctldPortSpinBox->setToolTip(
        QStringLiteral("TCP port for network control programs; the usual one is %1").arg(UsualRigctldPort));
    form->addRow(QStringLiteral("&Network control port:"), RigctldPortSpinBox);
    const QString address = dataModule.GetOptionString(RigctldAddress);
    // An empty stored address shows the default, so pressing OK writes that default into the
    // option.
    RigctldAddressEdit = new QLineEdit(address.isEmpty() ? DefaultRigctldAddress : address);
    RigctldAddressEdit->setObjectName(QStringLiteral("RigctldAddressEdit"));
    RigctldAddressEdit->setToolTip(QStringLiteral("127.0.0.1: this computer only"));
    form->addRow(QStringLiteral("Network control &address:"), RigctldAddressEdit);

    SpeechVoiceComboBox
        = ChoiceBox("SpeechVoiceComboBox", ProgramVoice, voices, dataModule.GetOptionString(SpeechVoice));
    form->addRow(QStringLiteral("Speech &voice:"), SpeechVoiceComboBox);

    auto* note
        = new QLabel(QStringLiteral("A new serial device is used from the next search for the receiver; "
                                    "the other settings from the next start."));
    note->setWordWrap(true);

    auto* buttons
        = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    connect(buttons, &QDialogButtonBox::accepted, this, &TSettingsForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TSettingsForm::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
        [this] { ShowHelpAnchor(this, QStringLiteral("SettingsForm")); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addStretch(1);
    layout->addWidget(buttons);
}

// Pieces are split on ';' and empty ones dropped: "a;;b" gives [a, b], and the placeholder entry
// gives an empty list.
QStringList TSettingsForm::ChosenSerialDevices() const
{
    return ChoiceValue(SerialDeviceComboBox, EverySerialDevice).split(u';', Qt::SkipEmptyParts);
}

void TSettingsForm::FindClick()
{
    // Without an OnFind callback from the owner, Find does nothing, not even clear the result
    // label.
    if (!OnFind)
        return;
    const QString found = OnFind(ChosenSerialDevices());
    FindResultLabel->setText(found.isEmpty() ? QStringLiteral("No receiver answered.")
                                             : QStringLiteral("The receiver answered on %1.").arg(found));
    if (!found.isEmpty())
        SerialDeviceComboBox->setCurrentText(found);
}

void TSettingsForm::BrowseClick()
{
    // Starts in the typed folder, or in the placeholder when none is typed; a cancelled dialog
    // returns empty and the field keeps its text.
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Recording folder"),
        RecordingFolderEdit->text().isEmpty() ? RecordingFolderEdit->placeholderText()
                                              : RecordingFolderEdit->text());
    if (!folder.isEmpty())
        RecordingFolderEdit->setText(folder);
}

bool TSettingsForm::WriteOptions()
{
    using namespace SettingsOption;
    const QString address = RigctldAddressEdit->text().trimmed();
    // QHostAddress does not resolve names, so "localhost" or an empty field is null and rejected;
    // no option is written in that case.
    if (QHostAddress(address).isNull()) {
        RigctldAddressEdit->setFocus();
        ShowMessageAtControl(
            QStringLiteral(
                "\"%1\" is no network address. Use 127.0.0.1 for this computer only, or 0.0.0.0 for "
                "every network.")
                .arg(address),
            TMsgDlgType::mtError, MsgDlgBtn::mbOK, RigctldAddressEdit, 0);
        return false;
    }
    // Joining what was split normalises the stored list: "a;;b" is written as "a;b".
    DataModule.SetOptionString(SerialPortDevices, ChosenSerialDevices().join(u';'));
    DataModule.SetOptionString(RecordingFolder, RecordingFolderEdit->text().trimmed());
    DataModule.SetOptionInteger(PreRollMs, PreRollSpinBox->value());
    DataModule.SetOptionInteger(PostRollMs, PostRollSpinBox->value());
    // 0 is stored as it is; the dialog shows it as Off.
    DataModule.SetOptionInteger(RigctldPort, RigctldPortSpinBox->value());
    DataModule.SetOptionString(RigctldAddress, address);
    DataModule.SetOptionString(SpeechVoice, ChoiceValue(SpeechVoiceComboBox, ProgramVoice));
    return true;
}

// The dialog only closes when WriteOptions succeeds, so a bad address leaves it open with focus on
// that field; Cancel goes through reject and writes nothing.
void TSettingsForm::accept()
{
    if (WriteOptions())
        QDialog::accept();
}
