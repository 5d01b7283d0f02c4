// Importing a large frequency lookup CSV: a file of ROWS rows (1.4 million by default, about 100 MB) is made,
// then imported into a fresh database as the lookup window imports it. Prints the time, the peak resident
// memory of the process before and after the import, how often progress was told and the longest stretch
// between two tellings (what the window's repaints wait for at most).
// Usage: CsvImportBench [ROWS] [bytes]   ("bytes": the whole file read first, as the in-memory import does)

#include "BenchDatabase.h"
#include "data/DataModuleUnit.h"
#include "support/ProgramFilesUnit.h"
#include "tables/CsvExchangeUnit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// The peak resident set size of this process so far, in MB.
double PeakResidentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return 0;
}

bool WriteLookupFile(const QString& path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    static const char* const modes[] = {"AM", "NFM", "WFM", "USB", "LSB", "CW"};
    file.write("Frequency,RxMode,ShortComment,LongComment\r\n");
    QByteArray line;
    for (int i = 0; i < rows; ++i) {
        line = QByteArray::number(30000000 + (i / 6) * 625) + ',' + modes[i % 6] + ",Site "
            + QByteArray::number(i % 100000) + ",\"Repeater output, " + QByteArray::number(i)
            + " (shared)\"\r\n";
        file.write(line);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1400000;
    const bool wholeFile = argc > 2 && QByteArray(argv[2]) == "bytes";
    QTemporaryDir folder;
    if (!PrepareBenchDatabase(folder))
        return 1;
    const QString csv = folder.filePath("lookup.csv");
    if (!WriteLookupFile(csv, rows)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(csv));
        return 1;
    }
    TDataModule1 tables;
    const double before = PeakResidentMB();
    int tellings = 0;
    qint64 longestGapMs = 0;
    QElapsedTimer clock, gap;
    clock.start();
    gap.start();
    const auto progress = [&](qint64, qint64) {
        ++tellings;
        longestGapMs = std::max(longestGapMs, gap.restart());
    };
    const TCsvImportResult result = wholeFile ? ImportFrequencyLookupCsv(tables, ReadCsvFile(csv))
                                              : ImportFrequencyLookupCsvFile(tables, csv, progress);
    const qint64 elapsed = clock.elapsed();
    std::printf("%d rows, %.1f MB file, %s: %.1f s; peak resident memory %.1f MB before, %.1f MB after; "
                "%d added, %d changed, %d unchanged (the starter rows), %d refused; progress told %d times, "
                "longest gap "
                "%lld ms\n",
        rows, double(QFile(csv).size()) / 1e6, wholeFile ? "whole file read first" : "streamed",
        double(elapsed) / 1000.0, before, PeakResidentMB(), result.Added, result.Changed, result.Unchanged,
        result.Refused, tellings, static_cast<long long>(longestGapMs));
    return result.Added + result.Changed + result.Unchanged == rows ? 0 : 1;
}
