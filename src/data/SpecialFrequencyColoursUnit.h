#pragma once
// The display colour of every special frequency, read in one query and kept for the grids that paint them:
// painting a frequency cell looks the colour up here and never asks the database. The data module owns the
// program's one (TDataModule1::SpecialFrequencyColours); whoever changes the special frequencies table
// reloads it, and Changed tells the grids to repaint.

#include "support/Colour.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>

#include <cstdint>
#include <optional>

class TSpecialFrequencyColours : public QObject {
    Q_OBJECT
public:
    explicit TSpecialFrequencyColours(QSqlDatabase database, QObject* parent = nullptr);

    // Reads the whole table again and emits Changed; a failure keeps the colours known so far and raises
    // EDatabaseError.
    void Reload();
    // The frequency's colour, none when it is no special frequency.
    std::optional<TColor> ColourOf(std::int32_t frequency) const;
    int Count() const { return int(Colours.size()); }

Q_SIGNALS:
    void Changed();

private:
    QSqlDatabase Database;
    QHash<std::int32_t, TColor> Colours;
};
