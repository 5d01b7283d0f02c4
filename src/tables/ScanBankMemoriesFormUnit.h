#pragma once
// The scan bank editor: the receiver's 20 scan banks and their memory channels, bank texts and sizes, and the
// ten scan groups. Everything goes through the database-mirrored driver; long operations run inside the
// receiver bracket (hourglass, squelch reports off, copy flag, progress window, all restored afterwards).
// Created hidden at start-up; closing only hides it.

#include "receiver/AOR8200Unit.h"
#include "receiver/ReportedActivityUnit.h"
#include "support/FailureStatusUnit.h"
#include "tables/ReceiverBracketUnit.h"
#include "tables/ScanBankMemoriesUnit.h"

#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;
class TBankGroupPanel;
class TDataModule1;
class TDBAOR8200;
class TRadioGroup;

class TScanBankMemoriesForm : public QWidget, public IFailureStatus {
    Q_OBJECT
public:
    TScanBankMemoriesForm(TDBAOR8200& driver, TDataModule1& data, QWidget* parent = nullptr);
    ~TScanBankMemoriesForm() override;

    TDBAOR8200& Driver; // not owned
    TDataModule1& Data; // not owned
    // The bank algorithms this window's handlers run (their attempt limits are there).
    TScanBankMemories Memories;
    // The window the first load's progress shows over (the main window); this one without it.
    QWidget* ProgressOwner = nullptr;
    bool LoadedOnce = false;

    void LoadScanBanks(bool useDatabaseCopy, QWidget* owner);
    void LoadScanBankMemories(char bank, QWidget* owner);
    void LoadScanGroup(int index, bool useDatabaseCopy, QWidget* owner);
    void RefreshScanMemoryData(char bank, int channel, bool show);
    void ShowMemoryData(char bank, int channel, const MemoryChannelRecord& record);
    // Empties the Memory Data box; Update and Delete wait for a memory to be chosen.
    void ClearMemoryData();
    void SortMemoryBank(char bank);
    // Empties the copy and reads the scan banks, memories and groups again from the receiver.
    void RetrieveScanBanksFromRadio(QWidget* owner);
    // Lists in a message box every pair of scan memories holding the same frequency.
    void CheckForDuplicateScanMemories(QWidget* owner);

    // Shows the window with the bank selected and its memory list read again (after something else wrote
    // into the bank).
    void ShowBank(char bank);
    // The letter of the selected bank item; 0 when none is selected.
    char SelectedBank() const;

    // ---- controls (object names as here)
    TRadioGroup* ScanBanksRadioGroup = nullptr;
    TRadioGroup* ScanMemoriesRadioGroup = nullptr;
    QGroupBox* MemoryDataGroupBox = nullptr;
    QLabel* ScanBankLabel = nullptr;
    QLabel* ScanChannelLabel = nullptr;
    QLineEdit* ScanTextLabeledEdit = nullptr;
    QLineEdit* ScanFrequencyLabeledEdit = nullptr;
    QLineEdit* ScanStepSizeLabeledEdit = nullptr;
    QComboBox* ScanRxModeComboBox = nullptr;
    QCheckBox* ScanAutoModeIsOnCheckBox = nullptr;
    QCheckBox* ScanPassIsOnCheckBox = nullptr;
    QCheckBox* ScanAttenuatorIsOnCheckBox = nullptr;
    QPushButton* SaveMemoryBitBtn = nullptr;
    QPushButton* MemoryDeleteBitBtn = nullptr;
    QLabel* ShortCommentLabel = nullptr;
    QLabel* LongCommentLabel = nullptr;
    // The group panel and its controls under the names they have always had.
    TBankGroupPanel* GroupPanel = nullptr;
    TRadioGroup* ScanGroupIndexRadioGroup = nullptr;
    QSpinBox* ScanPauseSpinEdit = nullptr;
    QSpinBox* ScanDelaySpinEdit = nullptr;
    QGroupBox* ScanBankGroupGroupBox = nullptr;
    QLineEdit* ScanBankTextLabeledEdit = nullptr;
    QPushButton* SeScanBankTextBitBtn = nullptr;
    QSpinBox* ScanBankSizeSpinEdit = nullptr;
    QPushButton* SetScanBankSize = nullptr;
    QPushButton* DeleteBankBitBtn = nullptr;
    QPushButton* SortBankBitBtn = nullptr;
    QScrollBar* ScanAudioScrollBar = nullptr;
    QScrollBar* ScanLevelScrollBar = nullptr;
    // Reading a memory from the receiver recalls it: the receiver stays on that channel until told to scan.
    // The notice says so and offers the scan or search that the squelch reports showed before the recall.
    QLabel* RecallNoticeLabel = nullptr;
    QPushButton* ResumeScanButton = nullptr;
    void ShowRecallNotice(char bank, int channel);
    // What the receiver was doing (the main window's last squelch report) and how to start that again (the
    // main window's way, which also ends a hold). Without Last a recall only tells where the receiver is;
    // without Resume the driver starts the scan or search itself.
    struct TActivityLink {
        std::function<TReportedActivity()> Last;
        std::function<void(const TReportedActivity&)> Resume;
    };
    void SetActivityLink(TActivityLink link);
    // The plain words of a failed operation in the notice's line (the recall notice stays below them).
    void ShowFailureStatus(const QString& plainWords) override;
    QLabel* ScanAudioSquelchLabel = nullptr;
    QLabel* ScanLevelSquelchLabel = nullptr;

public Q_SLOTS:
    // The receiver scans the selected bank, or its linked banks when none is selected.
    void StartScan();

    void ScanBanksRadioGroupClick();
    void ScanMemoriesRadioGroupClick();
    void SaveMemoryBitBtnClick();
    void MemoryDeleteBitBtnClick();
    void SeScanBankTextBitBtnClick();
    void DeleteBankBitBtnClick();
    void SetScanBankSizeClick();
    void SortBankBitBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    void CreateRecallNotice();
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void SetMemoryItem(int channel, const QString& caption, const MemoryChannelRecord& record);

    TProgressWindowReport ProgressReport;
    TActivityLink ActivityLink;
    TReportedActivity ActivityBeforeRecall; // kept while the notice shows: later reports come from the recall
    QString RecallText;
    void HideRecallNotice();
    void ResumeActivityBeforeRecall();
};

// The editor while it exists.
extern TScanBankMemoriesForm* ScanBankMemoriesForm;
