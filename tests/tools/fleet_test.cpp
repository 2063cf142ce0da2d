// zeltool program with several ports at once (a fleet) and one board after
// another at one port (--repeat).
#include "tools/zeltool_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// Two ports answering one ESN are named in a warning, and each keeps its
// own backup and sheet.
TEST(ZeltoolFleet, TwoPortsAnsweringOneEsnAreNamedAndKeepTheirFilesApart) {
    const fs::path backups = Temp("twin-backups"), sheets = Temp("twin-sheets");
    fs::remove_all(backups);
    fs::remove_all(sheets);
    fs::create_directories(sheets);
    const std::string environment = "TARVO_COM1=sim:esn=TWIN000001 TARVO_COM3=sim:esn=TWIN000001 "
                                    "TARVO_COM2=sim:esn=SINGLE0001";
    const Outcome outcome =
        Zeltool("program " + kDemo + " --port 1 --port 2 --port 3 --backup " + backups.string() +
                    " --sheet " + (sheets / "unit.html").string(),
                environment);
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("zeltool: warning: COM1 and COM3 answered the same ESN "
                                  "TWIN000001; two radios never share one"),
              std::string::npos)
        << outcome.output;
    EXPECT_EQ(outcome.output.find("SINGLE0001; two radios"), std::string::npos);
    const auto files = [](const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto sheetNames = files(sheets);
    EXPECT_EQ(sheetNames.size(), 3u) << testing::PrintToString(sheetNames);
    EXPECT_EQ(std::count_if(sheetNames.begin(), sheetNames.end(),
                            [](const std::string& name) {
                                return name.find("TWIN000001") != std::string::npos;
                            }),
              2);
    EXPECT_EQ(files(backups).size(), 3u) << testing::PrintToString(files(backups));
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
    // The frames on the line show each look for the next board.
    setenv("TARVO_TRACE", "1", 1);
    const pid_t tool = StartZeltool({"program", kDemo, "--port", "2", "--repeat"}, "TARVO_COM2",
                                    simulator.Device(), log);
    unsetenv("TARVO_TRACE");
    ASSERT_TRUE(LogShows(log, "Boards programmed: 1, failed: 0"));
    ASSERT_TRUE(LogShows(log, "Waiting for the next board on COM2"));
    // Once the radio answered and zeltool asks again, it has passed over
    // the board it programmed.
    const std::string esnRequest = "COM2 -> F2 23 01 E9\n";
    const auto asked = [&] {
        const std::string text = Text(log);
        const auto waiting = text.find("Waiting for the next board");
        const auto first = text.find(esnRequest, waiting);
        return first != std::string::npos &&
               text.find(esnRequest, first + esnRequest.size()) != std::string::npos;
    };
    ASSERT_TRUE(Eventually(asked)) << Text(log);
    const std::string sinceWaiting = Text(log).substr(Text(log).find("Waiting for the next board"));
    EXPECT_EQ(sinceWaiting.find("Programming "), std::string::npos)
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

namespace {

// zeltool with its standard output and error going into a pipe that the
// test reads until `text` shows, then closes: the reader goes away.
int RunWhileTheReaderGoesAway(const std::vector<std::string>& arguments,
                              const std::string& environment, const std::string& text) {
    int out[2];
    if (pipe(out) != 0)
        return -1;
    const pid_t tool = fork();
    if (tool == 0) {
        close(out[0]);
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        const auto equals = environment.find('=');
        setenv(environment.substr(0, equals).c_str(), environment.substr(equals + 1).c_str(), 1);
        ExecZeltool(arguments);
    }
    close(out[1]);
    std::string seen;
    char buffer[256];
    ssize_t got;
    while (seen.find(text) == std::string::npos && (got = read(out[0], buffer, sizeof buffer)) > 0)
        seen.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    int raw = 0;
    waitpid(tool, &raw, 0);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

} // namespace

// A reader that goes away (`zeltool program ... | head`) never stops a
// write: the board is programmed whole, and the exit status says that the
// output was lost.
TEST(ZeltoolSignals, AReaderGoingAwayNeverStopsAWrite) {
    const fs::path image = Temp("pipe.bin");
    ASSERT_EQ(Zeltool("image " + kDemo + " -o " + image.string()).status, 0);
    Simulator simulator({"--baud", "9600", "--esn", "PIPE000001"});
    const int status = RunWhileTheReaderGoesAway({"program", kDemo, "--port", "2"},
                                                 simulator.Environment(), "write 128 of 2256");
    EXPECT_EQ(status, 73) << "the output was lost, the board was not";
    EXPECT_EQ(simulator.Memory(), Bytes(image));
}

// A terminal that goes away stops the run at a block, as a request to
// terminate does, with its own status; the log row names the board
// whenever the run stopped, even during the backup's read.
TEST(ZeltoolSignals, AHangUpStopsAtABlockAndTheLogNamesTheBoard) {
    const fs::path data = FreshDataFolder("hangup-data");
    const std::string tests = getenv("XDG_DATA_HOME");
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const fs::path log = Temp("hangup.log"), backups = Temp("hangup-backups");
    {
        Simulator simulator({"--baud", "9600", "--esn", "HANGUP0001"});
        const pid_t tool =
            StartZeltool({"program", kDemo, "--port", "2"}, "TARVO_COM2", simulator.Device(), log);
        ASSERT_TRUE(LogShows(log, "write 256 of 2256"));
        kill(tool, SIGHUP);
        EXPECT_EQ(ExitWithin10s(tool), 129);
        EXPECT_NE(Text(log).find("partial image"), std::string::npos) << Text(log);
    }
    {
        Simulator simulator({"--baud", "9600", "--esn", "BACKUP0001"});
        const pid_t tool =
            StartZeltool({"program", kDemo, "--port", "2", "--backup", backups.string()},
                         "TARVO_COM2", simulator.Device(), log);
        ASSERT_TRUE(LogShows(log, "read 256 of 2256"));
        kill(tool, SIGINT);
        EXPECT_EQ(ExitWithin10s(tool), 130);
        EXPECT_EQ(simulator.Memory(), std::vector<char>(2256, static_cast<char>(0xFF)))
            << "nothing was written";
    }
    setenv("XDG_DATA_HOME", tests.c_str(), 1);
    const auto rows = LogRows(data);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Column(rows, 1, "esn"), "HANGUP0001");
    EXPECT_EQ(Column(rows, 1, "result_text").rfind("Programming stopped", 0), 0u);
    EXPECT_EQ(Column(rows, 2, "esn"), "BACKUP0001");
    EXPECT_EQ(Column(rows, 2, "result_text"), "backup read failed, nothing was written");
}
