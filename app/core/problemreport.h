// A problem report that a shop can send: one ZIP of what the program knows
// of itself and of this machine, and the open document only when the user
// asks for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ProgrammingLog;

struct ProblemReport {
    std::string About;    // the program's version and build, the system it runs on
    std::string Settings; // the machine settings in effect, as the settings file has them
    // The open document as its file would hold it; none unless the user
    // chose to send it.
    std::optional<std::vector<std::uint8_t>> Document;
};

// The report's files: about.txt, zel.ini, the user's port map and
// preferences as they are on disk, the last 20 runs of the programming log
// as CSV, and document.zel when given.
std::vector<std::uint8_t> ProblemReportZip(const ProblemReport& report, ProgrammingLog& log);

// How many runs of the log a report holds.
inline constexpr std::size_t kReportedRuns = 20;
