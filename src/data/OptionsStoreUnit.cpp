// The options table: one text per name. Window placements are four integer options per window.

#include "data/OptionsStoreUnit.h"

#include "data/DatabaseErrorsUnit.h"
#include "support/EventLogUnit.h"

#include <QSize>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <array>

// The text is trimmed before a base-10 parse, so " 42 " gives 42 while "0x10" or an empty string
// fails; the error message quotes the untrimmed text.
int StrToInt(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return value;
}

// The size is shrunk first so the following move can only reach below zero when the window was
// already off the left or top. For example, on a 1920x1080 screen, Left 1800, Top -20, Width 400,
// Height 300 becomes Left 1520 (1920-400) and Top 0.
FormLocation ClampFormLocation(FormLocation location, const QSize& screen)
{
    if (location.Width > screen.width())
        location.Width = screen.width();
    if (location.Height > screen.height())
        location.Height = screen.height();
    if (location.Left + location.Width > screen.width())
        location.Left = screen.width() - location.Width;
    if (location.Top + location.Height > screen.height())
        location.Top = screen.height() - location.Height;
    if (location.Left < 0)
        location.Left = 0;
    if (location.Top < 0)
        location.Top = 0;
    return location;
}

namespace {
// The order here must match the values array in SetStoredFormLocation and the four reads in
// GetStoredFormLocation.
constexpr std::array<const char*, 4> Sides {"Left", "Top", "Width", "Height"};

// For example, "Main" and "Left" give the key "Main_Left".
QString SideKey(const QString& formName, const char* side)
{
    return formName + u'_' + QLatin1String(side);
}
} // namespace

TOptionsStore::TOptionsStore(QSqlDatabase database)
    : Connection(std::move(database))
{
}

namespace {
// Names and values are cut to these lengths before binding, so two keys that differ only after the
// 64th character share one row.
constexpr int OptionNameLength = 64;
constexpr int OptionValueLength = 255;
} // namespace

// found is set on every successful query; when several rows match, the first one returned is used.
QString TOptionsStore::LookupOption(const QString& key, bool* found) const
{
    QSqlQuery query(Database());
    query.prepare(QStringLiteral("SELECT OptionValue FROM OptionsTable_ WHERE OptionName = ?"));
    query.addBindValue(key.left(OptionNameLength));
    if (!query.exec())
        throw EDatabaseError(QStringLiteral("OptionsTable_: ") + query.lastError().text());
    *found = query.next();
    return *found ? query.value(0).toString() : QString();
}

// The insert runs only when the update touched no row, so an existing name is never inserted a
// second time by this method.
void TOptionsStore::WriteOption(const QString& key, const QString& value)
{
    const QString name = key.left(OptionNameLength);
    const QString text = value.left(OptionValueLength);
    QSqlQuery update(Database());
    update.prepare(QStringLiteral("UPDATE OptionsTable_ SET OptionValue = ? WHERE OptionName = ?"));
    update.addBindValue(text);
    update.addBindValue(name);
    if (!update.exec())
        throw EDatabaseError(update.lastError().text());
    if (update.numRowsAffected() > 0)
        return;
    QSqlQuery insert(Database());
    insert.prepare(QStringLiteral("INSERT INTO OptionsTable_ (OptionName, OptionValue) VALUES (?, ?)"));
    insert.addBindValue(name);
    insert.addBindValue(text);
    if (!insert.exec())
        throw EDatabaseError(insert.lastError().text());
}

// An absent key and a stored empty text both read as an empty string.
QString TOptionsStore::GetOptionString(const QString& key) const
{
    bool found = false;
    return LookupOption(key, &found);
}

void TOptionsStore::SetOptionString(const QString& key, const QString& text)
{
    try {
        WriteOption(key, text);
    } catch (const std::exception&) {
        // Option writers ignore failures by design.
    }
}

// True only when the first character is T, t, Y or y: "Yes" reads true, while "1", an empty text
// and an absent key read false.
bool TOptionsStore::GetOptionBoolean(const QString& key) const
{
    bool found = false;
    const QString text = LookupOption(key, &found);
    return found && !text.isEmpty() && QStringLiteral("TtYy").contains(text.front());
}

void TOptionsStore::SetOptionBoolean(const QString& key, bool value)
{
    SetOptionString(key, value ? QStringLiteral("T") : QStringLiteral("F"));
}

// An absent key reads 0, but a stored empty text raises EConvertError, because the row is found
// and StrToInt rejects "".
int TOptionsStore::GetOptionInteger(const QString& key) const
{
    bool found = false;
    const QString text = LookupOption(key, &found);
    return found ? StrToInt(text) : 0;
}

void TOptionsStore::SetOptionInteger(const QString& key, int value)
{
    SetOptionString(key, QString::number(value));
}

// Each side is a separate lookup, so an exception on a later side leaves the earlier sides already
// assigned.
void TOptionsStore::GetStoredFormLocation(const QString& formName, FormLocation& location) const
{
    location.Left = GetOptionInteger(SideKey(formName, Sides[0]));
    location.Top = GetOptionInteger(SideKey(formName, Sides[1]));
    location.Width = GetOptionInteger(SideKey(formName, Sides[2]));
    location.Height = GetOptionInteger(SideKey(formName, Sides[3]));
}

// Each side is written and caught on its own, so one failed write is logged and the remaining
// sides are still written.
void TOptionsStore::SetStoredFormLocation(const QString& formName, const FormLocation& location)
{
    const std::array<int, 4> values {location.Left, location.Top, location.Width, location.Height};
    for (std::size_t i = 0; i < Sides.size(); ++i) {
        try {
            WriteOption(SideKey(formName, Sides[i]), QString::number(values[i]));
        } catch (const std::exception& error) {
            AddToEventLog(
                QStringLiteral("TDataModule1.SetStoredFormLocation ") + QString::fromUtf8(error.what()),
                clRed, true);
        }
    }
}
