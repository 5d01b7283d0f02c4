#pragma once
// The two read-only lookups the rest of the program makes on the frequency lookup table and the special
// frequencies table.

#include <QSqlDatabase>
#include <QString>

#include <cstdint>

class TLookupStore {
public:
    explicit TLookupStore(QSqlDatabase database);

    // Both read the tables directly and pass failures on; out-values are set only when a row is found.
    // receiveMode: negative for any mode; on success the row's mode.
    bool LookupFrequency(
        std::int32_t frequency, int& receiveMode, QString& shortComment, QString& longComment);
    bool GetSpecialFrequencyAttributes(std::int32_t frequency, quint32& displayColour,
        bool& makeAudioFilesReadOnly, bool& holdOnSquelch, bool& switchAudioOn);

private:
    const QSqlDatabase& Database() const { return Connection; }

    QSqlDatabase Connection;
};
