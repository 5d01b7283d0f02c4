#pragma once
// What the squelch reports last showed the receiver doing: a report from a memory channel comes from a scan,
// one from a search bank from a search. Editors that recall memories use it to offer that activity again.

#include "receiver/AOR8200Unit.h"

struct TReportedActivity {
    enum TKind { None, Scan, Search };
    TKind Kind = None;
    char Bank = 0; // the report's bank; 0 when it named none that the receiver knows

    bool operator==(const TReportedActivity&) const = default;
};

inline TReportedActivity ReportedActivityOf(bool isSearch, char bank)
{
    if (isSearch)
        return {TReportedActivity::Search, IsSearchBankLetter(bank) ? bank : char(0)};
    if (IsScanBankLetter(bank))
        return {TReportedActivity::Scan, bank};
    return {};
}
