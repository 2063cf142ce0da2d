// zeltool program with several ports at once (a fleet) and one board after
// another at one port (--repeat).
#include "tools/zeltool_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

using namespace zeltooltest;

TEST(ZeltoolFleet, ProgramsEveryPortAtOnceAndSumsUp) {
    const fs::path image = Temp("fleet.bin");
    ASSERT_EQ(Zeltool("image " + kDemo + " -o " + image.string()).status, 0);
    Simulator first({"--esn", "FLEET00001"});
    Simulator second({"--esn", "FLEET00002"});
    Simulator third({"--esn", "FLEET00003"});
    const std::string environment = first.Environment(1) + " " + second.Environment(2) + " " +
                                    third.Environment(3) + " TARVO_COM4=/dev/nonexistent";
    const Outcome outcome =
        Zeltool("program " + kDemo + " --port 1 --port 2 --port 3 --port 4 --verify", environment);
    EXPECT_EQ(outcome.status, 2) << "a port that failed makes the run fail\n" << outcome.output;
    for (const char* line :
         {"COM1  ok      Verified: the option board holds the image", "FLEET00002", "COM3  ok",
          "COM4  2       Error 2: Serial port configuration error", "COM2: Radio ESN: FLEET00002"})
        EXPECT_NE(outcome.output.find(line), std::string::npos) << line << "\n" << outcome.output;
    for (Simulator* board : {&first, &second, &third})
        EXPECT_EQ(board->Memory(), Bytes(image));
    EXPECT_EQ(Zeltool("program " + kDemo + " --port 1 --port 1").status, 64);
}

// A signal to a fleet run's parent stops every port.
TEST(ZeltoolFleet, ATerminateSignalToTheParentStopsEveryPort) {
    Simulator first({"--baud", "9600"});
    Simulator second({"--baud", "9600"});
    const fs::path log = Temp("fleet-stopped.log");
    const std::string secondDevice = second.Device();
    setenv("TARVO_COM2", secondDevice.c_str(), 1);
    const pid_t tool = StartZeltool({"program", kDemo, "--port", "1", "--port", "2"}, "TARVO_COM1",
                                    first.Device(), log);
    unsetenv("TARVO_COM2");
    ASSERT_TRUE(LogShows(log, "COM1: write 128 of 2256"));
    ASSERT_TRUE(LogShows(log, "COM2: write 128 of 2256"));
    kill(tool, SIGTERM);
    EXPECT_EQ(ExitWithin10s(tool), 130);
    const std::string output = Text(log);
    for (const char* line : {"COM1  130", "COM2  130"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
}

// One board after another at one port: the next board is another radio.
TEST(ZeltoolRepeat, ProgramsEachBoardThatIsConnectedUntilStopped) {
    Simulator simulator({"--esn", "BATCH00001"});
    const fs::path data = FreshDataFolder("repeat-data");
    const std::string tests = getenv("XDG_DATA_HOME");
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const fs::path log = Temp("repeat.log");
    const pid_t tool = StartZeltool({"program", kDemo, "--port", "2", "--repeat"}, "TARVO_COM2",
                                    simulator.Device(), log);
    ASSERT_TRUE(LogShows(log, "Boards programmed: 1, failed: 0"));
    ASSERT_TRUE(LogShows(log, "Waiting for the next board on COM2"));
    usleep(800'000);
    EXPECT_EQ(Text(log).find("Boards programmed: 2"), std::string::npos)
        << "the same radio is not programmed twice";
    simulator.NextBoard();
    ASSERT_TRUE(LogShows(log, "Boards programmed: 2, failed: 0"));
    ASSERT_TRUE(LogShows(log, "Radio ESN: BATCH00002"));
    kill(tool, SIGINT);
    EXPECT_EQ(ExitWithin10s(tool), 0);
    setenv("XDG_DATA_HOME", tests.c_str(), 1);
    EXPECT_TRUE(LogShows(log, "Programmed 2 board(s) on COM2, 0 failed."));
    // Each board of the batch has its row.
    const auto rows = LogRows(data);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Column(rows, 1, "esn"), "BATCH00001");
    EXPECT_EQ(Column(rows, 2, "esn"), "BATCH00002");
    EXPECT_EQ(Column(rows, 2, "result_code"), "0");
}

// Stopped while a board is written, a batch counts that board as failed
// and exits as interrupted.
TEST(ZeltoolRepeat, AnInterruptDuringAWriteCountsTheBoardAsFailed) {
    Simulator simulator({"--baud", "9600"});
    const fs::path log = Temp("repeat-interrupted.log");
    const pid_t tool = StartZeltool({"program", kDemo, "--port", "2", "--repeat"}, "TARVO_COM2",
                                    simulator.Device(), log);
    ASSERT_TRUE(LogShows(log, "write 256 of 2256"));
    kill(tool, SIGINT);
    EXPECT_EQ(ExitWithin10s(tool), 130);
    const std::string output = Text(log);
    EXPECT_NE(output.find("partial image"), std::string::npos) << output;
    EXPECT_NE(output.find("Programmed 0 board(s) on COM2, 1 failed."), std::string::npos) << output;
}
