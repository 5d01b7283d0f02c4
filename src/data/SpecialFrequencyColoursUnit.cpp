/*
 * Answers each frequency's display colour from a hash filled by one read of
 * SpecialFrequenciesTable_. The data module creates its single instance on the first request and
 * loads it then; later requests return that same object without touching the database.
 */
#include "data/SpecialFrequencyColoursUnit.h"

#include "data/DataModuleUnit.h"
#include "support/EventLogUnit.h"

#include <QSqlError>
#include <QSqlQuery>

TSpecialFrequencyColours::TSpecialFrequencyColours(QSqlDatabase database, QObject* parent)
    : QObject(parent)
    , Database(std::move(database))
{
}

// The rows go into a local hash that replaces Colours only after the whole read succeeds, so a
// failed query leaves the old colours in place. A frequency listed twice keeps the colour of the
// last row read, since insert replaces an existing key.
void TSpecialFrequencyColours::Reload()
{
    QSqlQuery query(Database);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT Frequency, DisplayColour FROM SpecialFrequenciesTable_")))
        throw EDatabaseError(QStringLiteral("SpecialFrequenciesTable_: ") + query.lastError().text());
    QHash<std::int32_t, TColor> colours;
    while (query.next())
        colours.insert(std::int32_t(query.value(0).toLongLong()), TColor(query.value(1).toLongLong()));
    Colours.swap(colours);
    Q_EMIT Changed();
}

std::optional<TColor> TSpecialFrequencyColours::ColourOf(std::int32_t frequency) const
{
    const auto found = Colours.constFind(frequency);
    if (found == Colours.constEnd())
        return std::nullopt;
    return *found;
}

// ---------------------------------------------------------------------------------------------------------------
// The data module's one, read at first use.

TSpecialFrequencyColours& TDataModule1::SpecialFrequencyColours()
{
    // The object is kept even when its first load fails, so later calls return it empty and do not
    // try the load again.
    if (!SpecialColours) {
        SpecialColours = new TSpecialFrequencyColours(Database(), this);
        try {
            SpecialColours->Reload();
        } catch (const std::exception& error) {
            // The grids draw every frequency plainly until the next reload.
            AddToEventLog(
                QStringLiteral("TDataModule1.SpecialFrequencyColours ") + QString::fromUtf8(error.what()),
                clRed, true);
        }
    }
    return *SpecialColours;
}
