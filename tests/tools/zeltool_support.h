// What the zeltool suites share: zeltool run as a technician runs it (a
// command line, its output and exit status), tarvo-sim on a pseudo-terminal
// with its memory kept, and the programming log read back as CSV.
#pragma once

#include "exchange/csv.h"
#include "support/simprocess.h"

#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zeltooltest {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string output; // standard output and error together
};

// Standard input for zeltool: nothing, and no terminal to prompt on.
inline constexpr const char* kNoInput = "/dev/null";

// A shell command line, its output and exit status, with no input.
Outcome Shell(const std::string& command);
// zeltool with these arguments (a shell command line, so redirections work),
// after `environment` (variables, or a command such as `timeout 20`).
Outcome Zeltool(const std::string& arguments, const std::string& environment = "");

std::vector<char> Bytes(const fs::path& path);
std::string Text(const fs::path& path);

// tarvo-sim in a child process; its board memory lands in a file on exit.
class Simulator {
  public:
    explicit Simulator(std::vector<std::string> options);
    // TARVO_COMn=DEVICE for the port.
    std::string Environment(int port = 2) const;
    const std::string& Device() const { return process_.Device(); }
    void NextBoard() const { process_.NextBoard(); }
    // Stops the simulator and returns the memory it held.
    std::vector<char> Memory();

  private:
    fs::path memory_;
    SimProcess process_;
};

extern const std::string kDemo;
// The radio named for a board the programming log does not know: the
// mobile, whose model number (like the portable's) does not begin with P.
inline const std::string kGivenRadio = " --product KX720 --model TQR41VBL2XC7PD";

// A path in the tests' own folder.
fs::path Temp(const std::string& name);
// A fresh, empty data folder for one test's programming log.
fs::path FreshDataFolder(const std::string& name);
// A fixture of tests/data/.
std::string DataFile(const std::string& name);
// An image file of 2256 times `value`.
fs::path Filled(const std::string& name, char value);

// The rows of the programming log in `data`, read as CSV, the heading first.
std::vector<CsvRecord> LogRows(const fs::path& data, const std::string& options = "");
// The value of `column` in a row of the log.
std::string Column(const std::vector<CsvRecord>& rows, std::size_t row, const std::string& column);

// Replaces this (forked) process with zeltool; 127 when it cannot start.
[[noreturn]] void ExecZeltool(const std::vector<std::string>& arguments);
// zeltool started in the background with its output going to `log`, with
// `variable` set to `value` when one is named.
pid_t StartZeltool(const std::vector<std::string>& arguments, const std::string& variable,
                   const std::string& value, const fs::path& log);
// Whether `condition` holds within ten seconds, asked every 50 ms.
bool Eventually(const std::function<bool()>& condition);
// Waits up to ten seconds for `text` in the log.
bool LogShows(const fs::path& log, const std::string& text);
// The exit status (128 + signal for a signal), or -1 when the process has
// not ended within ten seconds (it is then killed).
int ExitWithin10s(pid_t process);

} // namespace zeltooltest
