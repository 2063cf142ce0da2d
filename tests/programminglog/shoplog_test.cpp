// The shop's programming log on a real PostgreSQL server: rows stored once
// by their id in their latest form, benches that make the tables at once, a
// server that goes away and comes back, and the listing's filters.
#include "programminglog/programminglog.h"
#include "programminglog/shoplog.h"
#include "support/postgres.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path Fresh(const std::string& name) {
    return FreshFolder("shoplog-test/" + name) / "programming-log.sqlite";
}

RunStart Start(const std::string& port, const std::string& document = "/shop/demo.zel") {
    return {"zeltool",
            port,
            "built-in simulator",
            document,
            std::string(64, 'b'),
            "KX720 / TQR41VBL2XC7PD"};
}

// One run from begin to end.
void RunOnce(ProgrammingLog& log, const std::string& port, const std::string& esn,
             const std::string& document = "/shop/demo.zel") {
    const auto row = log.Begin(Start(port, document));
    ASSERT_TRUE(row) << log.Problem();
    ASSERT_TRUE(log.NoteEsn(*row, esn));
    ASSERT_TRUE(log.Finish(*row, {esn, 0, "Success: Programming completed", kVerifyPassed}));
}

} // namespace

TEST(ShopLog, ARowSentTwiceIsStoredOnceInItsLatestForm) {
    PostgresServer server;
    ASSERT_EQ(server.Problem(), "");
    ProgrammingLog bench(Fresh("twice"), server.ConnInfo());
    // A file name that is not UTF-8 (Latin-1 é) still reaches the shop.
    RunOnce(bench, "COM1", "ESN0000001",
            "/shop/\xE9"
            "cluse.zel");
    EXPECT_EQ(bench.ShopProblemToReport(), "");
    EXPECT_EQ(server.Sql("SELECT count(*), max(version), max(result_text), max(document)"
                         " FROM programming_runs"),
              "1|3|Success: Programming completed|/shop/\xC3\xA9"
              "cluse.zel\n");

    // Sent again, and an older version of it after it: the shop keeps one
    // row, the latest.
    const std::vector<LogEntry> rows = bench.List({}, LogSource::Bench);
    ASSERT_EQ(rows.size(), 1u);
    std::vector<LogEntry> older = rows;
    older[0].Version = 1;
    older[0].ResultText = "did not finish";
    older[0].ResultCode.reset();
    ShopLog shop(server.ConnInfo());
    EXPECT_TRUE(shop.Store(rows)) << shop.Problem();
    EXPECT_TRUE(shop.Store(rows)) << shop.Problem();
    EXPECT_TRUE(shop.Store(older)) << shop.Problem();
    EXPECT_EQ(server.Sql("SELECT count(*), max(version), max(result_text) FROM programming_runs"),
              "1|3|Success: Programming completed\n");
    EXPECT_EQ(bench.SendToShop(), 0u) << "nothing left to send";

    // Another bench's runs: the shop lists both benches', each bench its own.
    ProgrammingLog other(Fresh("twice-other"), server.ConnInfo());
    RunOnce(other, "COM2", "ESN0000002");
    RunOnce(other, "COM3", "ESN0000003");
    const std::vector<LogEntry> all = bench.List();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].Esn, "ESN0000001");
    EXPECT_EQ(all[2].Esn, "ESN0000003");
    EXPECT_EQ(all[1].Verify, "verified");
    EXPECT_EQ(all[1].ResultCode, 0);
    EXPECT_EQ(bench.List({}, LogSource::Bench).size(), 1u);
    // The listing's filters, as the bench's own log has them.
    EXPECT_EQ(bench.List({"ESN0000002", ""}).size(), 1u);
    EXPECT_EQ(bench.List({"", "2999-01-01"}).size(), 0u);
    EXPECT_EQ(bench.List({"", all[0].TimeUtc}).size(), 3u);
    const std::vector<LogEntry> last = bench.List({"", "", 2});
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0].Esn, "ESN0000002");
    EXPECT_EQ(last[1].Esn, "ESN0000003");
    EXPECT_EQ(bench.List({"", "", 0, std::string(64, 'b')}).size(), 3u);
    EXPECT_EQ(bench.List({"", "", 0, std::string(64, 'c')}).size(), 0u);
}

// A bench that keeps its connection (the window, --repeat) loses it when the
// server stops; the run goes on, and the row is sent after the server is
// back, once.
TEST(ShopLog, RunsWhileTheServerIsDownAreSentOnceItIsBack) {
    PostgresServer server;
    ASSERT_EQ(server.Problem(), "");
    ProgrammingLog bench(Fresh("down"), server.ConnInfo());
    RunOnce(bench, "COM1", "ESN0000001");
    ASSERT_TRUE(server.Stop()) << server.Problem();
    RunOnce(bench, "COM1", "ESN0000002");
    RunOnce(bench, "COM1", "ESN0000003");
    EXPECT_NE(bench.ShopProblemToReport().find("the shop's programming log cannot be used"),
              std::string::npos);
    EXPECT_EQ(bench.ShopProblemToReport(), "") << "warned once";
    EXPECT_EQ(bench.CountUnsent(), 2u);
    ASSERT_TRUE(server.Start()) << server.Problem();
    EXPECT_EQ(bench.SendToShop(), 2u) << bench.ShopProblem();
    EXPECT_EQ(bench.SendToShop(), 0u);
    EXPECT_EQ(bench.CountUnsent(), 0u);
    EXPECT_EQ(server.Sql("SELECT string_agg(esn, ',' ORDER BY seq), count(DISTINCT uid)"
                         " FROM programming_runs"),
              "ESN0000001,ESN0000002,ESN0000003|3\n");
}

// Benches that first use the shop's log at the same moment make its tables
// once; a log made by a later version is not written by this one.
TEST(ShopLog, BenchesStartingTogetherMakeTheTablesOnce) {
    PostgresServer server;
    ASSERT_EQ(server.Problem(), "");
    constexpr int kBenches = 8;
    std::vector<std::thread> benches;
    std::vector<std::string> problems(kBenches);
    for (int i = 0; i < kBenches; ++i)
        benches.emplace_back([&, i] {
            ProgrammingLog bench(Fresh("together-" + std::to_string(i)), server.ConnInfo());
            const auto row = bench.Begin(Start("COM1"));
            if (!row || !bench.Finish(*row, {"ESN" + std::to_string(i), 0, "Success", ""}))
                problems[i] = bench.Problem();
            problems[i] += bench.ShopProblem();
        });
    for (std::thread& bench : benches)
        bench.join();
    for (const std::string& problem : problems)
        EXPECT_EQ(problem, "");
    EXPECT_EQ(server.Sql("SELECT count(*) FROM programming_runs"), "8\n");
    EXPECT_EQ(server.Sql("SELECT string_agg(version::text, ',') FROM programming_log_schema"),
              "1\n");

    server.Sql("UPDATE programming_log_schema SET version = 2");
    ProgrammingLog later(Fresh("later"), server.ConnInfo());
    RunOnce(later, "COM1", "ESN0000009");
    EXPECT_NE(later.ShopProblemToReport().find("later version (2)"), std::string::npos);
    EXPECT_EQ(later.CountUnsent(), 1u);
}
