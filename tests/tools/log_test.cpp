// zeltool and the programming log: a row per board, whatever becomes of the run.
#include "programming/sha256.h"
#include "tools/zeltool_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

using namespace zeltooltest;

// The programming log holds one row per board of a fleet run, with the
// image's checksum and the verification; a run killed mid-write stays in it
// as not finished.
TEST(ZeltoolLog, OneRowPerBoardOfAFleetAndAKilledRunKeptAsSuch) {
    const fs::path data = FreshDataFolder("fleet-data");
    const fs::path image = Temp("fleet-log.bin");
    ASSERT_EQ(Zeltool("image " + kDemo + " -o " + image.string()).status, 0);
    const auto bytes = Bytes(image);
    // The digest covers the same bytes that `zeltool image` produced for the document, so every
    // fleet row's image_sha256 must equal it.
    const std::string digest =
        Sha256Hex({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    // Only COM1 comes from a Simulator object; COM2 and COM3 are mapped straight to the built-in
    // simulator by the sim:esn= values in the environment string.
    Simulator simulator({"--esn", "FLEET00001"});
    const Outcome fleet =
        Zeltool("program " + kDemo + " --port 1 --port 2 --port 3 --verify",
                "XDG_DATA_HOME=" + data.string() + " " + simulator.Environment(1) +
                    " TARVO_COM2=sim:esn=FLEET00002 TARVO_COM3=sim:esn=FLEET00003");
    ASSERT_EQ(fleet.status, 0) << fleet.output;
    auto rows = LogRows(data);
    // The rows hold a header row first, which the loop below skips by starting at 1, then one row
    // per port: 1 + 3 = 4.
    ASSERT_EQ(rows.size(), 4u) << fleet.output;
    std::vector<std::string> boards;
    for (std::size_t row = 1; row < rows.size(); ++row) {
        boards.push_back(Column(rows, row, "port") + " " + Column(rows, row, "esn"));
        EXPECT_EQ(Column(rows, row, "result_code"), "0");
        EXPECT_EQ(Column(rows, row, "verify"), "verified");
        EXPECT_EQ(Column(rows, row, "image_sha256"), digest);
        EXPECT_EQ(Column(rows, row, "document"), kDemo);
        EXPECT_EQ(Column(rows, row, "tool"), "zeltool");
    }
    // Sorting makes the comparison independent of the order in which the three ports' rows reached
    // the log.
    std::sort(boards.begin(), boards.end());
    EXPECT_EQ(boards,
              (std::vector<std::string>{"COM1 FLEET00001", "COM2 FLEET00002", "COM3 FLEET00003"}));
    EXPECT_EQ(Column(rows, 1, "device").empty(), false);
    // Filters keep the header: --esn FLEET00002 leaves it plus one row (2), and a --since date far
    // in the future leaves only the header (1).
    EXPECT_EQ(LogRows(data, "--esn FLEET00002").size(), 2u);
    EXPECT_EQ(LogRows(data, "--since 2999-01-01").size(), 1u);
    const Outcome table = Zeltool("log --esn FLEET00003", "XDG_DATA_HOME=" + data.string());
    EXPECT_NE(table.output.find("COM3  FLEET00003  verified"), std::string::npos) << table.output;

    // At 9600 baud the write is slow enough to still be running when the kill arrives.
    Simulator slow({"--baud", "9600", "--esn", "KILLED0001"});
    // StartZeltool takes just one variable for the child, so XDG_DATA_HOME is set in the test's
    // own environment for the child to inherit, then restored.
    const std::string tests = getenv("XDG_DATA_HOME");
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const fs::path output = Temp("killed.log");
    const pid_t tool =
        StartZeltool({"program", kDemo, "--port", "2"}, "TARVO_COM2", slow.Device(), output);
    setenv("XDG_DATA_HOME", tests.c_str(), 1);
    ASSERT_TRUE(LogShows(output, "write 256 of 2256"));
    // SIGKILL cannot be caught, so the board's row must already be in the log before the write;
    // zeltool has no chance to add a result afterwards.
    kill(tool, SIGKILL);
    // A child ended by a signal is reported as 128 plus the signal number.
    EXPECT_EQ(ExitWithin10s(tool), 128 + SIGKILL);
    rows = LogRows(data);
    // Header, three fleet rows and the killed run make 5; index 4 is the killed run.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(Column(rows, 4, "port"), "COM2");
    EXPECT_EQ(Column(rows, 4, "result_text"), "did not finish");
    EXPECT_EQ(Column(rows, 4, "result_code"), "");
}

// A log that cannot be written is told once, and the board is programmed.
TEST(ZeltoolLog, ALogThatCannotBeWrittenNeverStopsARun) {
    // A plain file where XDG_DATA_HOME points leaves no way to make the log's folder under it.
    const fs::path blocker = Temp("data-is-a-file");
    std::ofstream(blocker) << "not a folder";
    const Outcome outcome =
        Zeltool("program " + kDemo + " --port 2",
                "XDG_DATA_HOME=" + blocker.string() + " TARVO_COM2=sim:esn=NOLOG00001");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("Success: Programming completed"), std::string::npos);
    const auto warning = outcome.output.find("warning: the programming log");
    EXPECT_NE(warning, std::string::npos) << outcome.output;
    // Searching again from just past the first warning finds any second one; none means it was
    // told once.
    EXPECT_EQ(outcome.output.find("warning: the programming log", warning + 1), std::string::npos)
        << "told once";
}

// On a full disk the log says so; a run goes on without it, and the log is
// still listed, since reading it needs no space. The disk is a small tmpfs
// in a namespace of the test's own.
TEST(ZeltoolLog, AFullDiskIsNamedAndTheLogStillLists) {
    // `unshare -rm` makes a user namespace mapped to root plus a mount namespace, which lets the
    // script mount a tmpfs without privileges; running `true` first only checks that this is
    // allowed.
    if (std::system("unshare -rm true 2>/dev/null") != 0)
        GTEST_SKIP() << "this machine lets no user make a mount namespace";
    const fs::path disk = Temp("small-disk"), script = Temp("full-disk.sh");
    fs::create_directories(disk);
    const std::string zeltool = ProgramBesideThisOne("zeltool");
    // Order matters: the first run writes a row while there is room, dd fills the 200k disk (its
    // failure on a full disk is ignored), the second run must still succeed under set -e, and
    // `zeltool log` must list the first row.
    std::ofstream(script) << "set -e\n"
                          << "mount -t tmpfs -o size=200k tmpfs " << disk << "\n"
                          << "export XDG_DATA_HOME=" << disk << "/data TARVO_COM1=sim\n"
                          << zeltool << " program " << kDemo << " --port 1 >/dev/null 2>&1\n"
                          << "dd if=/dev/zero of=" << disk << "/fill bs=1k 2>/dev/null || true\n"
                          << zeltool << " program " << kDemo << " --port 1 || exit 1\n"
                          << zeltool << " log\n";
    const fs::path log = Temp("full-disk.log");
    const int raw =
        std::system(("unshare -rm sh " + script.string() + " >" + log.string() + " 2>&1").c_str());
    // An abnormal end of the shell becomes -1 so the status check fails.
    const Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Text(log)};
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("Success: Programming completed"), std::string::npos);
    EXPECT_NE(outcome.output.find("cannot be used: the disk is full"), std::string::npos)
        << outcome.output;
    // The third column is the verify column; the runs gave no --verify, so it reads "not asked".
    EXPECT_NE(outcome.output.find("COM1  SIM0000001  not asked"), std::string::npos)
        << "the run made before the disk was full is listed\n"
        << outcome.output;
}
