/*
 * Builds the problem-report ZIP in memory. It holds the report's fixed texts, the port map and
 * preferences read from disk, the log's last runs as CSV and, when present, the document. Every
 * entry is dated with the local time of the call.
 */
#include "app/core/problemreport.h"

#include "app/core/preferences.h"
#include "app/core/zip.h"
#include "exchange/csv.h"
#include "platform/clock.h"
#include "platform/inputfile.h"
#include "ports/ports.h"
#include "programminglog/programminglog.h"

namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// A small file of the user's as it is, or a line saying why it is not.
std::vector<std::uint8_t> FileOrNote(const std::filesystem::path& file) {
    std::string bytes;
    // At most 64 KiB is read. Any problem becomes a one-line '#' note naming the file, so the
    // archive still holds an entry of that name.
    const InputProblem problem = ReadWholeFile(file, 1 << 16, bytes);
    if (problem == InputProblem::None)
        return Bytes(bytes);
    return Bytes("# " + file.string() + ": " + DescribeInputProblem(problem) + "\n");
}

} // namespace

std::vector<std::uint8_t> ProblemReportZip(const ProblemReport& report, ProgrammingLog& log) {
    std::vector<ZipEntry> entries;
    entries.push_back({"about.txt", Bytes(report.About)});
    entries.push_back({"zel.ini", Bytes(report.Settings)});
    entries.push_back({"ports", FileOrNote(ports::MapLocation())});
    entries.push_back({"preferences", FileOrNote(UserPreferencesLocation())});
    std::string runs = CsvLine(LogColumnNames());
    LogFilter lastRuns;
    lastRuns.Last = kReportedRuns;
    // The CSV header comes first. If the log cannot be read, a '#' line with its problem follows
    // whatever rows were already added.
    if (!log.ForEach(lastRuns,
                     [&runs](const LogEntry& entry) { runs += CsvLine(LogColumns(entry)); }))
        runs += CsvLine({"# " + log.Problem()});
    entries.push_back({"programming-log.csv", Bytes(runs)});
    if (report.Document)
        entries.push_back({"document.zel", *report.Document});
    // The files are dated now, in the MS-DOS form the format keeps.
    const auto number = [](const char* format) { return std::stoi(LocalTimeText(format)); };
    // Packs the local time into the two 16-bit fields. For example, 14:07:09 gives
    // (14<<11)|(7<<5)|4 = 28900, since seconds are kept in steps of two.
    const auto dosDate = static_cast<std::uint16_t>(((number("%Y") - 1980) << 9) |
                                                    (number("%m") << 5) | number("%d"));
    const auto dosTime =
        static_cast<std::uint16_t>((number("%H") << 11) | (number("%M") << 5) | (number("%S") / 2));
    return ZipArchive(entries, dosDate, dosTime);
}
