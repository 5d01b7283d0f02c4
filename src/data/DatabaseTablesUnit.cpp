/*
 * Holds the fixed list of the database's thirteen tables, each with two names and its column names
 * in order. Every entry gives the same name twice except the search banks, where
 * "AOR8200SearchBanksTable_" is paired with "SearchBankTable_". The list is only read, never
 * changed.
 */
#include "data/DatabaseTablesUnit.h"

const std::vector<TTableDefinition>& DatabaseTables()
{
    // A function-local static is built once, on the first call, and C++11 makes that first build
    // safe even when two threads call at once. Every caller then shares this one vector for the
    // rest of the program, and entries and columns stay in the order written here.
    static const std::vector<TTableDefinition> tables {
        {"AOR8200MemoriesTable_", "AOR8200MemoriesTable_",
            {"MemoryBank", "MemoryChannel", "MemoryIsEmpty", "MemoryPassFlag", "MemoryFrequency",
                "MemoryStepSize", "MemoryAutoMode", "MemoryReceiveMode", "MemoryAttenuatorFlag",
                "MemoryChannelText"}},
        {"FrequencyLookupTable_", "FrequencyLookupTable_",
            {"Frequency", "RxMode", "ShortComment", "LongComment"}},
        {"FrequencyLogTable_", "FrequencyLogTable_",
            {"Frequency", "LastSquelchDateTime", "SquelchCount", "SquelchDuration", "MemoryId",
                "ShortComment", "LongComment"}},
        {"AOR8200ScanBanksTable_", "AOR8200ScanBanksTable_", {"ScanBank", "ScanBankText", "ScanBankSize"}},
        {"FrequencyDistributionSeriesTable_", "FrequencyDistributionSeriesTable_", {"Abscissa", "Ordinate"}},
        {"AOR8200SearchBanksTable_", "SearchBankTable_",
            {"SearchBank", "SearchBankText", "SearchLowerFrequency", "SearchUpperFrequency",
                "SearchTuningStepSize", "AutoMode", "MemoryReceiveMode", "AttenuatorIsOn", "IsEmpty"}},
        {"SearchPassFrequenciesTable_", "SearchPassFrequenciesTable_",
            {"SearchBank", "PassFrequencyIndex", "PassFrequency"}},
        {"ScanGroupTable_", "ScanGroupTable_",
            {"ScanBankIndex", "ScanAudioSquelch", "ScanLevelSquelch", "ScanPause", "ScanDelay",
                "ScanBankGroup"}},
        {"SearchGroupTable_", "SearchGroupTable_",
            {"SearchBankIndex", "SearchAudioSquelch", "SearchLevelSquelch", "SearchPause", "SearchDelay",
                "SearchBankGroup"}},
        {"SpecialFrequenciesTable_", "SpecialFrequenciesTable_",
            {"Frequency", "DisplayColour", "MakeAudioFilesReadOnly", "HoldOnSquelch", "SwitchAudioOn"}},
        {"ActivityChartSquelchSeriesTable_", "ActivityChartSquelchSeriesTable_", {"Abscissa", "Ordinate"}},
        {"ActivityChartActivitySeriesTable_", "ActivityChartActivitySeriesTable_", {"Abscissa", "Ordinate"}},
        {"OptionsTable_", "OptionsTable_", {"OptionName", "OptionValue"}},
    };
    // Returns a reference, so callers never copy the list and must not outlive the program's
    // statics.
    return tables;
}
