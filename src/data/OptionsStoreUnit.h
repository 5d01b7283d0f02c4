#pragma once
// The options store: OptionsTable_ on the data module's connection, and the window placements kept there.

#include "support/ConvertErrorUnit.h"

#include <QSqlDatabase>
#include <QString>

class QSize;

// Decimal integer with optional sign and surrounding blanks; anything else raises EConvertError
// ("'abc' is not a valid integer value").
int StrToInt(const QString& text);

struct FormLocation {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    friend bool operator==(const FormLocation&, const FormLocation&) = default;
};

// A stored placement pulled onto a screen of the given size: shrunk to it, then moved inside, top-left kept
// on it.
FormLocation ClampFormLocation(FormLocation location, const QSize& screen);

class TOptionsStore {
public:
    explicit TOptionsStore(QSqlDatabase database);

    // Keys are matched exactly (case-sensitively). Readers pass a failure on; writers swallow it.
    QString GetOptionString(const QString& key) const;
    void SetOptionString(const QString& key, const QString& text);
    bool GetOptionBoolean(const QString& key) const;
    void SetOptionBoolean(const QString& key, bool value);
    int GetOptionInteger(const QString& key) const; // EConvertError when the stored text is no integer
    void SetOptionInteger(const QString& key, int value);

    // Window placement under name + "_Left", "_Top", "_Width", "_Height"; absent keys read 0. A failed write
    // is logged as "TDataModule1.SetStoredFormLocation".
    void GetStoredFormLocation(const QString& formName, FormLocation& location) const;
    void SetStoredFormLocation(const QString& formName, const FormLocation& location);

private:
    QString LookupOption(const QString& key, bool* found) const;
    void WriteOption(const QString& key, const QString& value); // throws EDatabaseError
    const QSqlDatabase& Database() const { return Connection; }

    QSqlDatabase Connection;
};
