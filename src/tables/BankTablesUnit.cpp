// The reads and clears that the bank algorithms need from the copy of the receiver's memories and groups.

#include "app/DataModuleUnit.h"
#include "receiver/AOR8200Unit.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

// Reads the copy's rows for the first upperSize channels of bank upper and the first lowerSize
// channels of bank lower, ordered by bank and then channel, as memory records. A failed prepare or
// exec throws EDatabaseError.
std::vector<MemoryChannelRecord> TDataModule1::ScanPairMemories(
    char upper, int upperSize, char lower, int lowerSize)
{
    QSqlQuery query(Database());
    if (!query.prepare(QStringLiteral(
            "SELECT MemoryBank, MemoryChannel, MemoryIsEmpty, MemoryPassFlag, MemoryFrequency, "
            "MemoryStepSize, "
            "MemoryAutoMode, MemoryReceiveMode, MemoryAttenuatorFlag, MemoryChannelText FROM "
            "AOR8200MemoriesTable_ "
            "WHERE (MemoryBank = ? AND MemoryChannel < ?) OR (MemoryBank = ? AND MemoryChannel < ?) "
            "ORDER BY MemoryBank, MemoryChannel")))
        throw EDatabaseError(query.lastError().text());
    // Banks are stored as numbers. Each char passes through unsigned char, so a letter code above
    // 127 binds as a positive int. The four values bind in the order of the four placeholders.
    for (const QVariant& value : {QVariant(int(static_cast<unsigned char>(upper))), QVariant(upperSize),
             QVariant(int(static_cast<unsigned char>(lower))), QVariant(lowerSize)})
        query.addBindValue(value);
    if (!query.exec())
        throw EDatabaseError(query.lastError().text());
    std::vector<MemoryChannelRecord> rows;
    while (query.next()) {
        MemoryChannelRecord record;
        // Each index here is fixed by the column order in the SELECT, so changing one means
        // changing the other.
        record.Bank = char(query.value(0).toInt());
        record.Channel = query.value(1).toInt();
        record.IsEmpty = query.value(2).toBool();
        record.PassFlag = query.value(3).toBool();
        record.Frequency = query.value(4).toInt();
        record.StepSize = query.value(5).toInt();
        record.AutoMode = query.value(6).toBool();
        record.ReceiveMode = AOR8200RxModeType(query.value(7).toInt());
        record.Attenuator = query.value(8).toBool();
        record.Text = query.value(9).toString();
        rows.push_back(record);
    }
    return rows;
}

void TDataModule1::EmptyCopyTable(const QString& tableName)
{
    // The table name is pasted into the SQL, so only these five copy tables are accepted, and any
    // other name throws before the DELETE runs.
    static const QStringList copyTables {QStringLiteral("AOR8200ScanBanksTable_"),
        QStringLiteral("AOR8200MemoriesTable_"), QStringLiteral("ScanGroupTable_"),
        QStringLiteral("SearchBankTable_"), QStringLiteral("SearchGroupTable_")};
    if (!copyTables.contains(tableName))
        throw EDatabaseError(tableName + QStringLiteral(": not a table of the receiver's copy"));
    QSqlQuery query(Database());
    // A DELETE with no WHERE empties the whole table. On failure it throws with the table name in
    // front of the database's message.
    if (!query.exec(QStringLiteral("DELETE FROM ") + tableName))
        throw EDatabaseError(tableName + QStringLiteral(": ") + query.lastError().text());
}
