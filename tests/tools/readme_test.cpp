// The README's day at the bench runs as it is printed: its commands, from a
// fresh checkout's example, on the simulated board kept between them.
#include "tools/zeltool_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

using namespace zeltooltest;

namespace {

// The first block of commands after `heading` in the README.
std::string CommandsAfter(const std::string& heading) {
    const std::string readme = Text(fs::path(EXAMPLES_DIR).parent_path() / "README.md");
    const std::size_t section = readme.find("\n" + heading + "\n");
    const std::size_t start = readme.find("```\n", section);
    const std::size_t end = readme.find("```\n", start + 4);
    if (section == std::string::npos || start == std::string::npos || end == std::string::npos)
        return {};
    return readme.substr(start + 4, end - start - 4);
}

} // namespace

TEST(Readme, TheDayAtTheBenchRunsAsPrinted) {
    const std::string day = CommandsAfter("### A day at the bench");
    ASSERT_NE(day.find("zeltool program mysite.zel"), std::string::npos) << day;
    // A fresh folder with what a checkout has, a home of its own, and a shell
    // that starts from nothing but the programs on its path.
    const fs::path bench = Temp("readme-day");
    fs::remove_all(bench);
    fs::create_directories(bench / "examples");
    fs::copy_file(kDemo, bench / "examples" / "demo.zel");
    std::ofstream(bench / "day.sh") << day;
    const std::string programs = fs::path(ProgramBesideThisOne("zeltool")).parent_path().string();
    const Outcome outcome =
        Shell("cd " + bench.string() + " && env -i HOME=" + bench.string() + " PATH=" + programs +
              ":/usr/bin:/bin LANG=C.UTF-8 bash -c 'trap \"echo [exit \\$?] "
              "\\$BASH_COMMAND\" ERR; source ./day.sh'");
    const std::string& said = outcome.output;

    // Only the check fails, as it says: the example's PTT number is longer
    // than the board keeps.
    const std::regex failed(R"(\[exit \d+\] [^\n]*)");
    std::vector<std::string> failures;
    for (auto it = std::sregex_iterator(said.begin(), said.end(), failed);
         it != std::sregex_iterator(); ++it)
        failures.push_back(it->str());
    EXPECT_EQ(failures, std::vector<std::string>{"[exit 1] zeltool check mysite.zel"}) << said;
    EXPECT_NE(said.find("bank 2 (Yard Crew): PTT number 5550142 \xE2\x86\x92 the board holds 0142"),
              std::string::npos);

    // The board's story: erased, programmed and known by the log, put back.
    const std::size_t erased =
        said.find("Radio ESN ESN0001234 on COM1: the option board holds an erased memory");
    const std::size_t programmed = said.find("Verified: the option board holds the image");
    const std::size_t known = said.find("product: KX720 / TQR41VBL2XC7PD (programmed from " +
                                        (bench / "mysite.zel").string() + " on ");
    EXPECT_LT(erased, programmed) << said;
    EXPECT_LT(programmed, known) << said;
    EXPECT_NE(said.find("ESN0001234  verified     Success: Programming completed"),
              std::string::npos)
        << said;
    EXPECT_EQ(Text(bench / "unit7.pdf").substr(0, 5), "%PDF-");
    const auto backups =
        std::distance(fs::directory_iterator(bench / "board-backups"), fs::directory_iterator());
    EXPECT_EQ(backups, 1);
    const std::string board = Text(bench / "bench-board.sim");
    EXPECT_EQ(board, std::string(2256, '\xFF') + "ESN0001234") << "the board is put back";
}

namespace {

// The names of every option that `--help` of this program lists (help
// itself aside), each option's names together ("-o", "--output").
std::vector<std::vector<std::string>> OptionsOf(const std::string& program,
                                                const std::string& command) {
    const Outcome help = Shell(ProgramBesideThisOne(program) + " " + command + " --help");
    std::vector<std::vector<std::string>> options;
    const std::regex line(R"(\n  (-[-\w]+)(,(--[-\w]+))?)");
    for (auto it = std::sregex_iterator(help.output.begin(), help.output.end(), line);
         it != std::sregex_iterator(); ++it) {
        std::vector<std::string> names = {(*it)[1]};
        if ((*it)[3].matched)
            names.push_back((*it)[3]);
        if (names.back() != "--help")
            options.push_back(names);
    }
    return options;
}

// Whether `text` shows the option by one of its names.
bool Shows(const std::string& text, const std::vector<std::string>& names) {
    for (const std::string& name : names)
        if (text.find(name) != std::string::npos)
            return true;
    return false;
}

// The text of a man page from the line that starts `entry` to the next
// paragraph or section.
std::string ManEntry(const std::string& page, const std::string& entry) {
    const std::string man = Text(fs::path(EXAMPLES_DIR).parent_path() / "docs" / "man" / page);
    const std::size_t start = man.find("\n" + entry);
    if (start == std::string::npos)
        return {};
    return man.substr(start, man.find("\n.TP", start + 1) - start);
}

} // namespace

// The man pages show every option the programs take.
TEST(ManPages, ShowEveryOption) {
    const Outcome help = Shell(ProgramBesideThisOne("zeltool") + " --help");
    const std::string list = help.output.substr(help.output.find("Subcommands:"));
    const std::regex subcommand(R"(\n  ([a-z]+) )");
    int commands = 0;
    for (auto it = std::sregex_iterator(list.begin(), list.end(), subcommand);
         it != std::sregex_iterator(); ++it, ++commands) {
        const std::string name = (*it)[1];
        std::string entry = ManEntry("zeltool.1", ".BI \"" + name + " ");
        if (entry.empty())
            entry = ManEntry("zeltool.1", ".B " + name);
        ASSERT_FALSE(entry.empty()) << "zeltool.1 has no entry for " << name;
        for (const auto& option : OptionsOf("zeltool", name))
            EXPECT_TRUE(Shows(entry, option))
                << "zeltool.1 does not show " << name << " " << option.back();
    }
    EXPECT_GE(commands, 15);
    const std::string zeltool =
        Text(fs::path(EXAMPLES_DIR).parent_path() / "docs" / "man" / "zeltool.1");
    const std::size_t options = zeltool.find(".SH OPTIONS");
    const std::string global = zeltool.substr(options, zeltool.find(".SH COMMANDS") - options);
    for (const auto& option : OptionsOf("zeltool", ""))
        EXPECT_TRUE(Shows(global, option)) << "zeltool.1 does not show " << option.back();
    const std::string simulator =
        Text(fs::path(EXAMPLES_DIR).parent_path() / "docs" / "man" / "tarvo-sim.1");
    for (const auto& option : OptionsOf("tarvo-sim", ""))
        EXPECT_TRUE(Shows(simulator, {".BI " + option.back(), ".B " + option.back()}))
            << "tarvo-sim.1 does not show " << option.back();
}
