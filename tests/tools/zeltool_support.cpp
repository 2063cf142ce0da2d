#include "tools/zeltool_support.h"

#include "support/testdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace zeltooltest {

Outcome Shell(const std::string& command) {
    const fs::path log =
        fs::path(testing::TempDir()) / ("zeltool-" + std::to_string(getpid()) + ".log");
    const std::string line = "{ " + command + "; } <" + kNoInput + " >" + log.string() + " 2>&1";
    const int raw = std::system(line.c_str());
    Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Text(log)};
    fs::remove(log);
    return outcome;
}

Outcome Zeltool(const std::string& arguments, const std::string& environment) {
    return Shell(environment + " " + ProgramBesideThisOne("zeltool") + " " + arguments);
}

std::vector<char> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string Text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

namespace {

std::vector<std::string> WithMemoryFile(std::vector<std::string> options, const fs::path& memory) {
    options.insert(options.begin(), {"--memory-out", memory.string()});
    return options;
}

} // namespace

Simulator::Simulator(std::vector<std::string> options)
    : memory_(fs::path(testing::TempDir()) / ("sim-memory-" + std::to_string(getpid()))),
      process_(WithMemoryFile(std::move(options), memory_)) {}

std::string Simulator::Environment(int port) const {
    return "TARVO_COM" + std::to_string(port) + "=" + process_.Device();
}

std::vector<char> Simulator::Memory() {
    process_.Stop();
    return Bytes(memory_);
}

const std::string kDemo = std::string(EXAMPLES_DIR) + "/demo.zel";

fs::path Temp(const std::string& name) {
    const fs::path directory = fs::path(testing::TempDir()) / "zeltool-test";
    fs::create_directories(directory);
    return directory / name;
}

namespace {

// Every zeltool the tests start keeps its programming log in the tests' own
// data folder, never the user's.
class DataFolder final : public testing::Environment {
  public:
    void SetUp() override {
        const fs::path folder = Temp("data-" + std::to_string(getpid()));
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
};
testing::Environment* const kDataFolder = testing::AddGlobalTestEnvironment(new DataFolder);

} // namespace

fs::path FreshDataFolder(const std::string& name) {
    const fs::path folder = Temp(name);
    fs::remove_all(folder);
    return folder;
}

std::string DataFile(const std::string& name) {
    return TestData(name);
}

fs::path Filled(const std::string& name, char value) {
    const fs::path path = Temp(name);
    std::ofstream(path, std::ios::binary) << std::string(2256, value);
    return path;
}

std::vector<CsvRecord> LogRows(const fs::path& data, const std::string& options) {
    const Outcome listed = Zeltool("log --csv " + options, "XDG_DATA_HOME=" + data.string());
    std::string error;
    const auto table = ParseCsv(listed.output, error);
    EXPECT_TRUE(listed.status == 0 && table) << listed.output << error;
    return table ? table->Records : std::vector<CsvRecord>{};
}

std::string Column(const std::vector<CsvRecord>& rows, std::size_t row, const std::string& column) {
    const auto& heading = rows.front();
    const auto at = std::find(heading.begin(), heading.end(), column) - heading.begin();
    return rows.at(row).at(static_cast<std::size_t>(at));
}

void ExecZeltool(const std::vector<std::string>& arguments) {
    const std::string zeltool = ProgramBesideThisOne("zeltool");
    std::vector<char*> argv{const_cast<char*>("zeltool")};
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(zeltool.c_str(), argv.data());
    _exit(127);
}

pid_t StartZeltool(const std::vector<std::string>& arguments, const std::string& variable,
                   const std::string& value, const fs::path& log) {
    // A log of an earlier run must not answer for this one.
    fs::remove(log);
    const pid_t tool = fork();
    if (tool == 0) {
        if (!variable.empty())
            setenv(variable.c_str(), value.c_str(), 1);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        ExecZeltool(arguments);
    }
    return tool;
}

bool Eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 200; ++i) {
        if (condition())
            return true;
        usleep(50'000);
    }
    return condition();
}

bool LogShows(const fs::path& log, const std::string& text) {
    return Eventually([&] { return Text(log).find(text) != std::string::npos; });
}

int ExitWithin10s(pid_t process) {
    for (int i = 0; i < 200; ++i) {
        int raw = 0;
        if (waitpid(process, &raw, WNOHANG) == process)
            return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        usleep(50'000);
    }
    kill(process, SIGKILL);
    waitpid(process, nullptr, 0);
    return -1;
}

} // namespace zeltooltest
