/*
 * Sets the values of Qt controls without emitting their change signals, so code that displays
 * stored settings does not fire the handlers that would write them back. It also enables or
 * disables a group box's direct children and labels a scroll bar with its position. Each helper
 * returns at once for a null control.
 */
#include "support/MiscellaneousRoutinesUnit.h"

#include "support/FrequencyTextUnit.h"
#include "support/RadioGroupUnit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>

#include <vector>

void SetCheckBoxSilently(QCheckBox* checkBox, bool checked)
{
    SetCheckBoxSilently(checkBox, checked ? Qt::Checked : Qt::Unchecked);
}

void SetCheckBoxSilently(QCheckBox* checkBox, Qt::CheckState state)
{
    if (!checkBox)
        return;
    // The blocker restores the earlier blocking state when it goes out of scope, so a control that
    // was already blocked stays blocked.
    const QSignalBlocker blocker(checkBox);
    checkBox->setCheckState(state);
    checkBox->update();
}

void SetScrollBarSilently(QScrollBar* scrollBar, int position)
{
    if (!scrollBar)
        return;
    const QSignalBlocker blocker(scrollBar);
    scrollBar->setValue(position);
    scrollBar->update();
}

void SetSpinEditSilently(QSpinBox* spinEdit, int value)
{
    if (!spinEdit)
        return;
    const QSignalBlocker blocker(spinEdit);
    spinEdit->setValue(value);
    spinEdit->update();
}

void SetRadioGroupSilently(TRadioGroup* radioGroup, int index)
{
    if (!radioGroup)
        return;
    // The selection signals come from the button group and the buttons, not from the box itself.
    const QSignalBlocker boxBlocker(radioGroup);
    const QSignalBlocker groupBlocker(radioGroup->buttonGroup());
    const QList<QAbstractButton*> buttons = radioGroup->buttonGroup()->buttons();
    std::vector<QSignalBlocker> buttonBlockers;
    buttonBlockers.reserve(buttons.size());
    for (QAbstractButton* button : buttons)
        buttonBlockers.emplace_back(button);
    // An index at or past the item count becomes -1, no selection: index 10 with ten items selects
    // nothing.
    radioGroup->setItemIndex(index < radioGroup->count() ? index : -1);
    radioGroup->update();
}

void EnableGroupBoxControls(QObject* owner, QGroupBox* groupBox, bool enabled)
{
    if (!owner || !groupBox)
        return;
    // findChildren searches the whole tree below owner, but only widgets whose direct parent is
    // the group box are changed.
    for (QWidget* widget : owner->findChildren<QWidget*>())
        if (widget->parentWidget() == groupBox)
            widget->setEnabled(enabled);
}

void ShowScrollBarValue(QScrollBar* scrollBar, QLabel* label, const QString& text)
{
    if (!scrollBar || !label)
        return;
    label->setText(ScrollBarValueText(text, scrollBar->value()));
}
