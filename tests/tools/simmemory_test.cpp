// The simulated board kept in a file: what one run programs, the next run
// finds, over the built-in simulator and over tarvo-sim alike.
#include "tools/zeltool_support.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace zeltooltest;

namespace {

fs::path FreshBoardFile(const std::string& name) {
    const fs::path file = Temp(name);
    fs::remove(file);
    return file;
}

fs::path DemoImage() {
    const fs::path image = Temp("kept-demo.bin");
    EXPECT_EQ(Zeltool("image " + kDemo + " -o " + image.string()).status, 0);
    return image;
}

} // namespace

TEST(KeptSimulator, TheNextProcessFindsWhatWasProgrammedAndTheEsn) {
    const fs::path board = FreshBoardFile("kept.sim"), read = Temp("kept-read.bin");
    const std::string kept = "TARVO_COM1=sim:memory=" + board.string();
    const Outcome erased = Zeltool("detect --port 1", kept + ",esn=UNIT0007");
    EXPECT_NE(erased.output.find("UNIT0007   on COM1: the option board holds an erased memory"),
              std::string::npos)
        << erased.output;
    ASSERT_EQ(Zeltool("program " + kDemo + " --port 1 --no-backup", kept + ",esn=UNIT0007").status,
              0);
    const Outcome found = Zeltool("detect --port 1", kept);
    EXPECT_NE(found.output.find("UNIT0007   on COM1: the option board holds a configuration"),
              std::string::npos)
        << found.output;
    fs::remove(read);
    ASSERT_EQ(Zeltool("read --port 1 -o " + read.string(), kept).status, 0);
    EXPECT_EQ(Bytes(read), Bytes(DemoImage()));
}

TEST(KeptSimulator, TarvoSimKeepsItsBoardBetweenRuns) {
    const fs::path board = FreshBoardFile("kept-pty.sim"), read = Temp("kept-pty-read.bin");
    {
        Simulator first({"--memory", board.string(), "--esn", "UNIT0042"});
        ASSERT_EQ(Zeltool("program " + kDemo + " --port 2 --no-backup", first.Environment()).status,
                  0);
    }
    Simulator second({"--memory", board.string()});
    const Outcome found = Zeltool("detect --port 2", second.Environment());
    EXPECT_NE(found.output.find("UNIT0042   on COM2: the option board holds a configuration"),
              std::string::npos)
        << found.output;
    fs::remove(read);
    ASSERT_EQ(Zeltool("read --port 2 -o " + read.string(), second.Environment()).status, 0);
    EXPECT_EQ(Bytes(read), Bytes(DemoImage()));
}

// A file that holds no board fails the run with the file named, and is left
// as it was.
TEST(KeptSimulator, AFileThatIsNoBoardIsNamedAndKept) {
    const fs::path board = FreshBoardFile("not-a-board.sim");
    std::ofstream(board) << "notes about unit 7\n";
    const Outcome refused = Zeltool("program " + kDemo + " --port 1 --no-backup",
                                    "TARVO_COM1=sim:memory=" + board.string());
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.output.find(board.string() + ": holds 19 bytes, not a board's 2256"),
              std::string::npos)
        << refused.output;
    EXPECT_EQ(Text(board), "notes about unit 7\n");
}
