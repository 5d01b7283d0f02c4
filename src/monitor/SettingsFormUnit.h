#pragma once
// The Settings dialog (File > Settings): the options a user would otherwise change in the database, each
// still a row of the options table. The dialog reads the rows when made and writes them all on OK.

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TDataModule1;

// Option names and their defaults (a row that is absent stands for the default).
namespace SettingsOption {
inline const QString SerialPortDevices = QStringLiteral("SerialPortDevices"); // ";"-separated; empty: all
inline const QString RecordingFolder = QStringLiteral("RecordedWaveFileDirectory"); // empty: documents
inline const QString PreRollMs = QStringLiteral("RecordPreRollMs");
inline const QString PostRollMs = QStringLiteral("RecordPostRollMs");
inline const QString RigctldPort = QStringLiteral("RigctldPort"); // 0: off
inline const QString RigctldAddress = QStringLiteral("RigctldAddress");
inline const QString SpeechVoice = QStringLiteral("SpeechVoice"); // empty: the program's choice
constexpr int DefaultRollMs = 250;
constexpr int MaximumRollMs = 2000;
constexpr int UsualRigctldPort = 4532;
inline const QString DefaultRigctldAddress = QStringLiteral("127.0.0.1");
} // namespace SettingsOption

// An integer option, or fallback when its row is absent or holds no integer.
int OptionIntegerOr(const TDataModule1& dataModule, const QString& key, int fallback);

class TSettingsForm : public QDialog {
    Q_OBJECT
public:
    TSettingsForm(TDataModule1& dataModule, const QStringList& serialDevices, const QStringList& voices,
        QWidget* parent = nullptr);

    // Searches the given devices (empty: every serial device) for the receiver; returns the device found,
    // or empty. Without it the Find button is disabled.
    std::function<QString(const QStringList& devices)> OnFind;

    // The device list as the serial device field gives it.
    QStringList ChosenSerialDevices() const;
    // Writes every option; false (and a message at the field concerned) when a field cannot be stored.
    bool WriteOptions();

    QComboBox* SerialDeviceComboBox = nullptr;
    QLabel* FindResultLabel = nullptr;
    QLineEdit* RecordingFolderEdit = nullptr;
    QSpinBox* PreRollSpinBox = nullptr;
    QSpinBox* PostRollSpinBox = nullptr;
    QSpinBox* RigctldPortSpinBox = nullptr;
    QLineEdit* RigctldAddressEdit = nullptr;
    QComboBox* SpeechVoiceComboBox = nullptr;

    void accept() override;

private:
    void FindClick();
    void BrowseClick();

    TDataModule1& DataModule;
};
