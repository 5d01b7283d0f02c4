/*
 * Routes each group read and write to the scan or the search form of the driver call, picked by
 * the kind given at construction. Load first sends the index, then, for any group but 0, reads
 * audio, level, delay, pause and the linked banks. After each of the first four reads it tells the
 * progress receiver, when one is set, which value was read. Each setter cuts its int to one byte
 * before sending it, so only values 0 to 255 arrive unchanged.
 */
#include "tables/BankGroupsUnit.h"

#include "receiver/DBAOR8200Unit.h"

TBankGroups::TBankGroups(TDBAOR8200& driver, TBankKind kind)
    : Driver(driver)
    , GroupKind(kind)
{
}

// Scan groups choose from the scan bank letters and search groups from the search bank letters.
const char* TBankGroups::Letters() const
{
    return GroupKind == TBankKind::Scan ? ScanBankLetters : SearchBankLetters;
}

void TBankGroups::SetProgress(IBankProgress* progress)
{
    Progress = progress;
}

void TBankGroups::Status(const QString& text)
{
    // Progress is optional: without one, the status lines are dropped.
    if (Progress)
        Progress->Status(text);
}

int TBankGroups::CurrentIndex()
{
    return GroupKind == TBankKind::Scan ? Driver.GetScanGroupIndex() : Driver.GetSearchGroupIndex();
}

TBankGroupSettings TBankGroups::Load(int index)
{
    const bool scan = GroupKind == TBankKind::Scan;
    TBankGroupSettings settings;
    // The index is sent even for group 0, so choosing 0 still reaches the receiver. The cast keeps
    // only the low byte of the index.
    if (scan)
        Driver.SetScanGroupIndex(std::uint8_t(index));
    else
        Driver.SetSearchGroupIndex(std::uint8_t(index));
    // For group 0 nothing is read, and the default settings come back with HasSettings false.
    if (index == 0)
        return settings;
    // The progress lines name each value as the editors always have.
    const QString prefix = (scan ? QStringLiteral("Bank ") : QStringLiteral("Group "))
        + QString::number(index) + QLatin1Char(' ');
    const QString kind = scan ? QStringLiteral("Scan") : QStringLiteral("Search");
    settings.HasSettings = true;
    settings.Audio = scan ? Driver.GetAudioScanSetting() : Driver.GetAudioSearchSetting();
    Status(prefix + QStringLiteral("Audio") + kind + QStringLiteral("Setting"));
    settings.Level = scan ? Driver.GetLevelScanSetting() : Driver.GetLevelSearchSetting();
    Status(prefix + QStringLiteral("Level") + kind + QStringLiteral("Setting"));
    settings.Delay = scan ? Driver.GetScanDelayDeciSecs() : Driver.GetSearchDelayDeciSecs();
    Status(prefix + kind + QStringLiteral("DelayDeciSecs"));
    settings.Pause = scan ? Driver.GetScanPauseSecs() : Driver.GetSearchPauseSecs();
    Status(prefix + kind + QStringLiteral("PauseSecs"));
    Status(prefix + kind + QStringLiteral("Group"));
    settings.Linked = scan ? Driver.GetScanBankLinkGroup() : Driver.GetSearchBankLinkGroup();
    return settings;
}

void TBankGroups::SetLinked(const BankLetterSet& linked)
{
    if (GroupKind == TBankKind::Scan)
        Driver.SetScanBankLinkGroup(linked);
    else
        Driver.SetSearchBankLinkGroup(linked);
}

void TBankGroups::SetAudio(int value)
{
    if (GroupKind == TBankKind::Scan)
        Driver.SetAudioScanSetting(std::uint8_t(value));
    else
        Driver.SetAudioSearchSetting(std::uint8_t(value));
}

void TBankGroups::SetLevel(int value)
{
    if (GroupKind == TBankKind::Scan)
        Driver.SetLevelScanSetting(std::uint8_t(value));
    else
        Driver.SetLevelSearchSetting(std::uint8_t(value));
}

void TBankGroups::SetDelay(int value)
{
    if (GroupKind == TBankKind::Scan)
        Driver.SetScanDelayDeciSecs(std::uint8_t(value));
    else
        Driver.SetSearchDelayDeciSecs(std::uint8_t(value));
}

void TBankGroups::SetPause(int value)
{
    if (GroupKind == TBankKind::Scan)
        Driver.SetScanPauseSecs(std::uint8_t(value));
    else
        Driver.SetSearchPauseSecs(std::uint8_t(value));
}
