// The programming log: rows begun and finished, a killed run kept as such,
// the listing's filters, writers at once, and a log that cannot be used
// reported once without stopping anything.
#include "programminglog/programminglog.h"
#include "support/tempfolder.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <thread>

namespace {

namespace fs = std::filesystem;

fs::path Fresh(const std::string& name) {
    return FreshFolder("programminglog-test/" + name) / "programming-log.sqlite";
}

RunStart Start(const std::string& port) {
    return {"zeltool",
            port,
            "built-in simulator",
            "/shop/demo.zel",
            std::string(64, 'a'),
            "KX720 / TQR41VBL2XC7PD"};
}

} // namespace

TEST(ProgrammingLog, RowsAreBegunFinishedAndListed) {
    const fs::path file = Fresh("rows");
    ProgrammingLog log(file);
    EXPECT_TRUE(log.List().empty());
    EXPECT_FALSE(fs::exists(file)) << "listing makes no log";

    const auto first = log.Begin(Start("COM1"));
    ASSERT_TRUE(first) << log.Problem();
    ASSERT_TRUE(
        log.Finish(*first, {"ESN0000001", 0, "Success: Programming completed", kVerifyPassed}));
    const auto second = log.Begin(Start("COM2"));
    ASSERT_TRUE(second);
    ASSERT_TRUE(log.Finish(
        *second, {"ESN0000002", 4, "Error 4: TBX or radio is not connected", kVerifyNotAsked}));
    // Begun and never finished: a killed run.
    ASSERT_TRUE(log.Begin(Start("COM3")));

    // Another process (here another connection) sees every row.
    ProgrammingLog reader(file);
    const auto rows = reader.List();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Esn, "ESN0000001");
    EXPECT_EQ(rows[0].ResultCode, 0);
    EXPECT_EQ(rows[0].Verify, "verified");
    EXPECT_EQ(rows[0].Product, "KX720 / TQR41VBL2XC7PD");
    EXPECT_EQ(rows[0].Port, "COM1");
    EXPECT_TRUE(IsLogDate(rows[0].TimeUtc)) << rows[0].TimeUtc;
    EXPECT_FALSE(rows[0].User.empty());
    EXPECT_FALSE(rows[0].ProgramVersion.empty());
    EXPECT_EQ(rows[1].ResultCode, 4);
    EXPECT_EQ(rows[2].ResultCode, std::nullopt);
    EXPECT_EQ(rows[2].ResultText, "did not finish");
    EXPECT_EQ(LogColumns(rows[2]).size(), LogColumnNames().size());

    EXPECT_EQ(reader.List({"ESN0000002", ""}).size(), 1u);
    EXPECT_EQ(reader.List({"", "2000-01-01"}).size(), 3u);
    EXPECT_EQ(reader.List({"", "2999-01-01"}).size(), 0u);
    EXPECT_EQ(reader.List({"", rows[0].TimeUtc}).size(), 3u) << "the time itself is included";
}

// The processes of a fleet run write at once, the first of them into a log
// that none has made yet; no row is lost and no run waits for long.
TEST(ProgrammingLog, WritersAtOnceLoseNothing) {
    constexpr int kWriters = 6;
    for (int round = 0; round < 30; ++round) {
        const fs::path file = Fresh("writers");
        std::atomic<int> ready{0};
        std::atomic<int> failures{0};
        std::vector<std::thread> writers;
        for (int w = 0; w < kWriters; ++w)
            writers.emplace_back([&, w] {
                ProgrammingLog log(file);
                // All start together, as the children of a fleet do.
                for (++ready; ready < kWriters;)
                    std::this_thread::yield();
                for (int run = 0; run < 3; ++run) {
                    const auto id = log.Begin(Start("COM" + std::to_string(w + 1)));
                    if (!id || !log.Finish(*id, {"ESN", 0, "Success", kVerifyNotAsked}))
                        ++failures;
                }
            });
        for (auto& writer : writers)
            writer.join();
        ASSERT_EQ(failures.load(), 0) << "round " << round;
        ASSERT_EQ(ProgrammingLog(file).List().size(), static_cast<std::size_t>(kWriters * 3));
    }
}

TEST(ProgrammingLog, ALogThatCannotBeUsedIsReportedOnceAndLeftAlone) {
    const fs::path folder = Fresh("broken").parent_path();
    const fs::path garbage = folder / "garbage.sqlite";
    std::ofstream(garbage) << "these are notes, not a database\n";
    std::vector<fs::path> unusable = {garbage, folder, fs::path()};
#ifndef _WIN32 // FIFOs are POSIX's
    const fs::path fifo = folder / "fifo.sqlite";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    unusable.push_back(fifo);
#endif
    for (const fs::path& file : unusable) {
        ProgrammingLog log(file);
        EXPECT_FALSE(log.Begin(Start("COM1"))) << file;
        const std::string problem = log.ProblemToReport();
        EXPECT_NE(problem.find("the programming log"), std::string::npos) << problem;
        EXPECT_FALSE(log.Begin(Start("COM1")));
        EXPECT_EQ(log.ProblemToReport(), "") << "reported once";
    }
    std::ifstream in(garbage);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "these are notes, not a database");
#ifndef _WIN32
    EXPECT_TRUE(fs::is_fifo(fifo));
#endif
}

TEST(ProgrammingLog, SinceTakesADateOrAUtcTime) {
    for (const char* good : {"2026-12-11", "2026-12-11T08:00:00Z"})
        EXPECT_TRUE(IsLogDate(good)) << good;
    for (const char* bad :
         {"", "2026-1-11", "11.12.2026", "2026-12-11 08:00", "2026-12-11T08:00:00", "yesterday"})
        EXPECT_FALSE(IsLogDate(bad)) << bad;
}

// A listing, then a run, through one log (the window reads a board, then
// programs it): the run is added, not refused by the listing's connection.
TEST(ProgrammingLog, ARunIsAddedAfterAListing) {
    const fs::path file = Fresh("list-then-add");
    ProgrammingLog{file}.Begin(Start("COM1"));
    ProgrammingLog log(file);
    EXPECT_EQ(log.List().size(), 1u);
    const auto row = log.Begin(Start("COM2"));
    ASSERT_TRUE(row) << log.Problem();
    EXPECT_TRUE(log.Finish(*row, {"ESN0000002", 0, "Success", kVerifyNotAsked}));
    EXPECT_EQ(log.List().size(), 2u);
}

// A log of the first form (an earlier version's) is brought up to date by
// the first run that writes it: its rows stay, and all of them are still to
// be sent to a shop's log.
TEST(ProgrammingLog, AnEarlierVersionsLogKeepsItsRowsAndIsSentWhole) {
    const fs::path file = Fresh("first-form");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE runs(id INTEGER PRIMARY KEY, time_utc TEXT NOT NULL,"
                           " user TEXT NOT NULL, host TEXT NOT NULL, tool TEXT NOT NULL,"
                           " port TEXT NOT NULL, device TEXT NOT NULL, esn TEXT NOT NULL"
                           " DEFAULT '', document TEXT NOT NULL, image_sha256 TEXT NOT NULL,"
                           " product TEXT NOT NULL, result_code INTEGER, result_text TEXT NOT"
                           " NULL, verify TEXT NOT NULL DEFAULT '', duration_ms INTEGER NOT NULL"
                           " DEFAULT 0, program_version TEXT NOT NULL);"
                           "INSERT INTO runs VALUES(1, '2026-11-02T10:00:00Z', 'ann', 'bench1',"
                           " 'zeltool', 'COM1', 'sim', 'OLD0000001', '/shop/a.zel', 'ab', 'KX720"
                           " / TQR41VBL2XC7PD', 0, 'Success', 'verified', 900, '0.9');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    ProgrammingLog log(file);
    EXPECT_EQ(log.List().at(0).Esn, "OLD0000001") << "an earlier log lists before it is written";
    const auto row = log.Begin(Start("COM2"));
    ASSERT_TRUE(row) << log.Problem();
    ASSERT_TRUE(log.Finish(*row, {"ESN0000002", 0, "Success", kVerifyNotAsked}));
    const auto rows = log.List();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Esn, "OLD0000001");
    EXPECT_EQ(rows[0].DurationMs, 900);
    EXPECT_EQ(rows[1].Uid.size(), 32u) << rows[1].Uid;
    EXPECT_EQ(rows[1].Version, 2) << "begun, then finished";
    EXPECT_EQ(log.CountUnsent(), 2u);
}

// A shop's log that cannot be reached or may not be used is warned of once;
// the bench's own log keeps every run for a later try.
TEST(ProgrammingLog, AShopLogThatCannotBeUsedIsWarnedOnceAndRunsGoOn) {
    const fs::path nowhere = Fresh("no-shop").parent_path() / "no-server-here";
    const struct {
        std::string ConnInfo;
        std::string Says;
    } cases[] = {
        {"host=" + nowhere.string() + " dbname=shop", "No such file or directory"},
        {"host=" + nowhere.string() + " dbname=shop password=hunter2", "~/.pgpass"},
        {"postgresql://ann:hunter2@" + nowhere.string() + "/shop", "~/.pgpass"},
        {"host='unterminated", "cannot be read"},
    };
    for (const auto& shop : cases) {
        const fs::path file = Fresh("no-shop");
        ProgrammingLog log(file, shop.ConnInfo);
        for (int run = 0; run < 3; ++run) {
            const auto row = log.Begin(Start("COM1"));
            ASSERT_TRUE(row) << log.Problem();
            EXPECT_TRUE(log.Finish(*row, {"ESN0000001", 0, "Success", kVerifyNotAsked}));
            const std::string warning = log.ShopProblemToReport();
#ifdef _WIN32 // a build without the PostgreSQL client
            const std::string says = "keeps the bench's own log only";
#else
            const std::string& says = shop.Says;
#endif
            if (run == 0)
                EXPECT_NE(warning.find(says), std::string::npos)
                    << shop.ConnInfo << ": " << warning;
            else
                EXPECT_EQ(warning, "") << "warned once";
        }
        EXPECT_EQ(log.ProblemToReport(), "");
        EXPECT_EQ(log.CountUnsent(), 3u);
        EXPECT_FALSE(log.SendToShop());
        EXPECT_EQ(log.List({}, LogSource::Bench).size(), 3u);
        EXPECT_EQ(log.List({}, LogSource::Any).size(), 3u) << "the bench answers for the shop";
        EXPECT_TRUE(log.List({}, LogSource::Shop).empty());
    }
}
