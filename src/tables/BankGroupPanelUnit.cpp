/*
 * Shows and edits one scan or search bank group of the receiver: its index, pause, delay, linked
 * bank letters, and audio and level squelch. Clicking an index loads that group through the driver
 * inside a receiver bracket, and Show fills the controls with their signals blocked. After that,
 * each change the user makes in a control is passed straight to Groups. Show must keep the signals
 * blocked; otherwise filling the controls would send every value back through the change handlers.
 */
#include "tables/BankGroupPanelUnit.h"

#include "receiver/DBAOR8200Unit.h"
#include "support/MiscellaneousRoutinesUnit.h"
#include "support/RadioGroupUnit.h"
#include "tables/ReceiverBracketUnit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstring>

TBankGroupPanel::TBankGroupPanel(TDBAOR8200& driver, TBankKind kind, QWidget* parent)
    : QWidget(parent)
    , Groups(driver, kind)
    , Driver(driver)
{
    // Everything that differs between the scan and search panels follows from kind: the object
    // names, the pause range and the tool tips.
    const bool scan = kind == TBankKind::Scan;
    const QString name = scan ? QStringLiteral("Scan") : QStringLiteral("Search");
    // Each object name is the kind's name plus a suffix, such as "ScanPauseSpinEdit", so the
    // widgets of the two panels can be told apart.
    const auto named = [&](QWidget* widget, const char* suffix) {
        widget->setObjectName(name + QLatin1String(suffix));
        return widget;
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* groupRow = new QHBoxLayout;
    IndexRadioGroup = new TRadioGroup(name + QStringLiteral(" Group Index"), this);
    named(IndexRadioGroup, "GroupIndexRadioGroup");
    IndexRadioGroup->setItems({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
    IndexRadioGroup->setColumns(5);
    groupRow->addWidget(IndexRadioGroup);
    PauseSpinEdit = new QSpinBox(this);
    named(PauseSpinEdit, "PauseSpinEdit");
    // The pause runs from 0 to 60 seconds for a scan and from 0 to 99 for a search.
    PauseSpinEdit->setRange(0, scan ? 60 : 99);
    PauseSpinEdit->setToolTip(
        scan ? QStringLiteral("Scan Pause (Seconds)") : QStringLiteral("Search Pause (seconds)"));
    DelaySpinEdit = new QSpinBox(this);
    named(DelaySpinEdit, "DelaySpinEdit");
    DelaySpinEdit->setRange(0, 99);
    DelaySpinEdit->setToolTip(name + QStringLiteral(" Delay (1/10 Seconds)"));
    groupRow->addWidget(PauseSpinEdit);
    groupRow->addWidget(DelaySpinEdit);
    LinkGroupBox = new QGroupBox(name + QStringLiteral(" Group"), this);
    named(LinkGroupBox, "BankGroupGroupBox");
    auto* linkGrid = new QGridLayout(LinkGroupBox);
    const char* letters = Groups.Letters();
    // One check box per letter from Groups, ten to a row: the twelfth letter (i = 11) goes to row
    // 1, column 1.
    for (int i = 0; i < int(std::strlen(letters)); ++i) {
        auto* box = new QCheckBox(QString(QLatin1Char(letters[i])), LinkGroupBox);
        box->setObjectName(name + QStringLiteral("GroupCheckBox") + QLatin1Char(letters[i]));
        linkGrid->addWidget(box, i / 10, i % 10);
        LinkCheckBoxes.append(box);
        // clicked comes only from user activation, not from setCheckState, so Show never reaches
        // LinkClick through this connection.
        connect(box, &QCheckBox::clicked, this, &TBankGroupPanel::LinkClick);
    }
    groupRow->addWidget(LinkGroupBox, 1);
    layout->addLayout(groupRow);

    auto* squelch = new QGridLayout;
    const auto squelchBar = [&](const char* suffix, const QString& hint) {
        auto* bar = new QScrollBar(Qt::Horizontal, this);
        named(bar, suffix);
        // Squelch values run from 0 to 255, and a page step moves 16.
        bar->setRange(0, 255);
        bar->setPageStep(16);
        bar->setToolTip(hint);
        return bar;
    };
    AudioScrollBar = squelchBar("AudioScrollBar", QStringLiteral("Audio squelch "));
    LevelScrollBar = squelchBar("LevelScrollBar", QStringLiteral("Level squelch"));
    AudioSquelchLabel = new QLabel(this);
    named(AudioSquelchLabel, "AudioSquelchLabel");
    LevelSquelchLabel = new QLabel(this);
    named(LevelSquelchLabel, "LevelSquelchLabel");
    squelch->addWidget(AudioSquelchLabel, 0, 0);
    squelch->addWidget(AudioScrollBar, 0, 1);
    squelch->addWidget(LevelSquelchLabel, 1, 0);
    squelch->addWidget(LevelScrollBar, 1, 1);
    layout->addLayout(squelch);

    using P = TBankGroupPanel;
    // The connections are made only after the ranges are set, so any signal emitted while setting
    // them reaches no handler.
    connect(IndexRadioGroup, &TRadioGroup::clicked, this, &P::IndexClick);
    connect(AudioScrollBar, &QScrollBar::valueChanged, this, &P::AudioChange);
    connect(LevelScrollBar, &QScrollBar::valueChanged, this, &P::LevelChange);
    // QSpinBox keeps keyboard tracking on by default, so each arrow step and each typed digit
    // emits valueChanged and reaches Groups.
    connect(DelaySpinEdit, &QSpinBox::valueChanged, this, &P::DelayChange);
    connect(PauseSpinEdit, &QSpinBox::valueChanged, this, &P::PauseChange);
}

void TBankGroupPanel::LoadGroup(int index, bool useDatabaseCopy, QWidget* owner)
{
    TReceiverBracket bracket;
    bracket.UseDatabaseCopy = useDatabaseCopy;
    bracket.ProgressOver = owner;
    TProgressWindowReport progress;
    // Groups holds a pointer to this local progress object; the second function passed to
    // RunThenAlways clears that pointer so Groups does not keep it after progress is destroyed.
    Groups.SetProgress(&progress);
    // Groups.Load reads the group's settings and Show puts them into the controls, both inside the
    // bracket.
    RunThenAlways([&] { RunInReceiverBracket(Driver, bracket, [&] { Show(Groups.Load(index)); }); },
        [&](bool) { Groups.SetProgress(nullptr); });
}

void TBankGroupPanel::Show(const TBankGroupSettings& settings)
{
    // HasSettings decides whether the controls are enabled; the values are filled in either way.
    EnableControls(settings.HasSettings);
    SetScrollBarSilently(AudioScrollBar, settings.Audio);
    SetScrollBarSilently(LevelScrollBar, settings.Level);
    SetSpinEditSilently(DelaySpinEdit, settings.Delay);
    SetSpinEditSilently(PauseSpinEdit, settings.Pause);
    // The labels are refreshed here because the silent set of the scroll bars never reaches
    // AudioChange or LevelChange, which normally refresh them.
    ShowScrollBarValue(AudioScrollBar, AudioSquelchLabel, QStringLiteral("AudioSquelch"));
    ShowScrollBarValue(LevelScrollBar, LevelSquelchLabel, QStringLiteral("LevelSquelch"));
    for (QCheckBox* box : std::as_const(LinkCheckBoxes))
        SetCheckBoxSilently(box, settings.Linked.Contains(box->text().at(0).toLatin1()));
}

void TBankGroupPanel::EnableControls(bool enabled)
{
    LinkGroupBox->setEnabled(enabled);
    // Disabling LinkGroupBox already greys its children; the check boxes are also set one by one,
    // so each one's own enabled state matches.
    EnableGroupBoxControls(this, LinkGroupBox, enabled);
    AudioScrollBar->setEnabled(enabled);
    LevelScrollBar->setEnabled(enabled);
    DelaySpinEdit->setEnabled(enabled);
    PauseSpinEdit->setEnabled(enabled);
}

void TBankGroupPanel::IndexClick()
{
    const int index = IndexRadioGroup->itemIndex();
    // itemIndex is -1 when nothing is selected, and then nothing is loaded. Otherwise the group is
    // loaded with the database copy, and progress is shown over this window.
    if (index >= 0)
        LoadGroup(index, true, window());
}

void TBankGroupPanel::LinkClick()
{
    // The hourglass lasts for the whole method, including SetLinked.
    THourglass hourglass;
    BankLetterSet linked;
    // The set is rebuilt from every box, so each click sends the complete linked set, not just the
    // change.
    for (QCheckBox* box : std::as_const(LinkCheckBoxes)) {
        if (box->isChecked())
            linked.Include(box->text().at(0).toLatin1());
    }
    Groups.SetLinked(linked);
}

void TBankGroupPanel::AudioChange()
{
    Groups.SetAudio(AudioScrollBar->value());
    // The label follows the bar on each change the user makes.
    ShowScrollBarValue(AudioScrollBar, AudioSquelchLabel, QStringLiteral("AudioSquelch"));
}

void TBankGroupPanel::LevelChange()
{
    Groups.SetLevel(LevelScrollBar->value());
    ShowScrollBarValue(LevelScrollBar, LevelSquelchLabel, QStringLiteral("LevelSquelch"));
}

void TBankGroupPanel::DelayChange()
{
    // The value is in tenths of a second, as the tool tip states.
    Groups.SetDelay(DelaySpinEdit->value());
}

void TBankGroupPanel::PauseChange()
{
    Groups.SetPause(PauseSpinEdit->value());
}
