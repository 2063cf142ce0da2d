// zeltool log: the programming log, all of it or one board's or since a day;
// a table on the terminal, or every column as CSV. The shop's log when one
// is set (after this bench's runs are sent to it), this bench's own with
// --local; --send only sends.
#include "app/core/preferences.h"
#include "document/windows1252.h"
#include "exchange/csv.h"
#include "programminglog/programminglog.h"
#include "tools/zeltool/commands.h"
#include "tools/zeltool/common.h"

#include <algorithm>
#include <iostream>
#include <memory>

namespace {

struct LogOptions {
    std::string Esn;
    std::string Since;
    bool Csv = false;
    bool Local = false;
    bool Send = false;
};

// The columns of the table, as a person reads them: an ESN is what a board
// sent, a text anything; control characters are shown, never sent to the
// terminal.
std::string Result(const LogEntry& entry) {
    return entry.ResultText.empty() ? std::string("-") : VisibleText(entry.ResultText);
}
std::string Esn(const LogEntry& entry) {
    return entry.Esn.empty() ? std::string("-") : DocumentTextForPeople(entry.Esn);
}

// A row for a spreadsheet: its texts (a document's path, a product, an ESN)
// never run as formulas; its numbers stay numbers.
CsvRecord SpreadsheetRow(CsvRecord row) {
    for (std::string& cell : row) {
        const bool integer =
            !cell.empty() &&
            cell.find_first_not_of("0123456789", cell[0] == '-' ? 1 : 0) == std::string::npos &&
            cell != "-";
        if (!integer)
            cell = SpreadsheetText(cell);
    }
    return row;
}

// Why a listing failed: the shop's log, or this bench's.
std::string ListingProblem(const ProgrammingLog& log) {
    if (!log.ShopProblem().empty())
        return "the shop's programming log cannot be read: " + log.ShopProblem() +
               " (zeltool log --local lists this bench's own)";
    return log.Problem();
}

int SendLog() {
    ProgrammingLog log(ProgrammingLog::DefaultLocation(), ReadUserPreferences().ShopLog);
    if (!log.HasShopLog())
        return Fail(status::Usage, "no shop log is set: a line shop-log=CONNINFO in " +
                                       UserPreferencesLocation().string() + " or " +
                                       MachinePreferencesLocation().string() + " sets one");
    const auto sent = log.SendToShop();
    if (!sent)
        return Fail(status::CannotWrite,
                    log.ShopProblem().empty()
                        ? log.Problem()
                        : "the shop's programming log cannot take this bench's runs: " +
                              log.ShopProblem() + "; they stay here");
    std::cout << "Sent " << *sent << " run(s) to the shop's programming log\n";
    return status::Ok;
}

int ListLog(const LogOptions& options) {
    if (options.Send)
        return SendLog();
    if (!options.Since.empty() && !IsLogDate(options.Since))
        return Fail(status::Usage, "--since takes a date YYYY-MM-DD or a UTC time "
                                   "YYYY-MM-DDTHH:MM:SSZ, not '" +
                                       options.Since + "'");
    // Rows are written as they are read, so that a shop's log of any size
    // lists in little memory; the table's widths take a first pass.
    ProgrammingLog log(ProgrammingLog::DefaultLocation(),
                       options.Local ? std::string() : ReadUserPreferences().ShopLog);
    const LogFilter filter{options.Esn, options.Since};
    if (options.Csv) {
        std::cout << CsvLine(LogColumnNames());
        if (!log.ForEach(filter, [](const LogEntry& entry) {
                std::cout << CsvLine(SpreadsheetRow(LogColumns(entry)));
            }))
            return Fail(status::CannotRead, ListingProblem(log));
        return status::Ok;
    }
    std::size_t rows = 0;
    std::size_t esnWidth = 3;
    std::size_t resultWidth = 6;
    const bool read = log.ForEach(filter, [&](const LogEntry& entry) {
        ++rows;
        esnWidth = std::max(esnWidth, Esn(entry).size());
        resultWidth = std::max(resultWidth, Result(entry).size());
    });
    if (!read)
        return Fail(status::CannotRead, ListingProblem(log));
    if (rows == 0) {
        std::cerr << "No runs recorded"
                  << (options.Esn.empty() && options.Since.empty() ? "" : " that match") << " in "
                  << (log.HasShopLog() ? std::string("the shop's programming log")
                                       : ProgrammingLog::DefaultLocation().string())
                  << "\n";
        return status::Ok;
    }
    // Time, port, ESN, verify, result, document: the columns a shop answers
    // its customers from; --csv has them all.
    const auto pad = [](const std::string& text, std::size_t width) {
        return text + std::string(width - std::min(width, text.size()) + 2, ' ');
    };
    std::cout << pad("Time (UTC)", 20) << pad("Port", 4) << pad("ESN", esnWidth)
              << pad("Verify", 11) << pad("Result", resultWidth) << "Document\n";
    if (!log.ForEach(filter, [&](const LogEntry& entry) {
            std::cout << pad(VisibleText(entry.TimeUtc), 20) << pad(VisibleText(entry.Port), 4)
                      << pad(Esn(entry), esnWidth)
                      << pad(entry.Verify.empty() ? "-" : VisibleText(entry.Verify), 11)
                      << pad(Result(entry), resultWidth) << VisibleText(entry.Document) << "\n";
        }))
        return Fail(status::CannotRead, ListingProblem(log));
    return status::Ok;
}

} // namespace

Command AddLog(CLI::App& tool) {
    auto o = std::make_shared<LogOptions>();
    auto* command = tool.add_subcommand(
        "log", "List the programming log: every board programmed, when, and whether it verified");
    command->add_option("--esn", o->Esn, "Only the runs of the board with this ESN");
    command->add_option("--since", o->Since,
                        "Only the runs at or after this UTC date (YYYY-MM-DD) or time "
                        "(YYYY-MM-DDTHH:MM:SSZ)");
    command->add_flag("--csv", o->Csv, "Every column of the log as CSV on standard output");
    command->add_flag("--local", o->Local,
                      "This bench's own log, not the shop's (shop-log= in the preferences)");
    command->add_flag("--send", o->Send,
                      "Only send this bench's runs the shop's log lacks, and say how many");
    command->get_option("--send")->excludes("--local")->excludes("--csv");
    return {command, [o] { return ListLog(*o); }};
}
