#pragma once
// The group panel both bank editors show: the group index, the banks the group links (one check box a bank),
// delay, pause, and the audio and level squelch bars with their labels. Choosing an index loads that group;
// every other change goes to the receiver at once. Loading shows the values without sending them back.

#include "tables/BankGroupsUnit.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QScrollBar;
class QSpinBox;
class TDBAOR8200;
class TRadioGroup;

class TBankGroupPanel : public QWidget {
    Q_OBJECT
public:
    // The controls' object names begin with "Scan" or "Search" by kind.
    TBankGroupPanel(TDBAOR8200& driver, TBankKind kind, QWidget* parent = nullptr);

    // Selects the group on the receiver and shows its settings (group 0: none, and the controls disabled),
    // in the receiver bracket with the progress window over owner.
    void LoadGroup(int index, bool useDatabaseCopy, QWidget* owner);

    TBankGroups Groups;

    TRadioGroup* IndexRadioGroup = nullptr;
    QSpinBox* PauseSpinEdit = nullptr;
    QSpinBox* DelaySpinEdit = nullptr;
    QGroupBox* LinkGroupBox = nullptr;
    QScrollBar* AudioScrollBar = nullptr;
    QScrollBar* LevelScrollBar = nullptr;
    QLabel* AudioSquelchLabel = nullptr;
    QLabel* LevelSquelchLabel = nullptr;

private Q_SLOTS:
    void IndexClick();
    void LinkClick();
    void AudioChange();
    void LevelChange();
    void DelayChange();
    void PauseChange();

private:
    void EnableControls(bool enabled);
    void Show(const TBankGroupSettings& settings);

    TDBAOR8200& Driver;
    QList<QCheckBox*> LinkCheckBoxes;
};
