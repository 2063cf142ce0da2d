// The shop's programming log on a PostgreSQL server of the benchmark's own
// (Debian's server in a temporary folder, on its Unix socket):
// - four benches logging runs at once, each with its own log on the bench:
//   the runs per second of all four together, and the median time the log
//   takes per run ("median_ms": begin, the ESN, the end and the sending),
//   beside the same without a shop's log;
// - zeltool log listing 1,000,000 shop rows, as a table and as CSV: the time
//   per listing and the listing process's peak memory ("peak_MiB", from the
//   kernel's account of the child).
#include "bench/zeltoollog.h"
#include "programminglog/programminglog.h"
#include "support/postgres.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kListedRows = 1'000'000;

PostgresServer& Server() {
    static PostgresServer server;
    return server;
}

fs::path Folder(const std::string& name) {
    const fs::path folder = fs::temp_directory_path() / "shoplog-bench" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// One bench per thread, every one logging runs as fast as it can.
void BM_BenchesLogging(benchmark::State& state, bool shop) {
    if (shop && !Server().Problem().empty()) {
        state.SkipWithError(Server().Problem().c_str());
        return;
    }
    ProgrammingLog log(Folder("bench-" + std::to_string(state.thread_index())) / "log.sqlite",
                       shop ? Server().ConnInfo() : std::string());
    const std::string esn = "BENCH" + std::to_string(10000 + state.thread_index());
    std::vector<double> took;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto row = log.Begin({"zeltool", "COM1", "sim", "/bench/site.zel",
                                    std::string(64, 'a'), "KX720 / TQR41VBL2XC7PD"});
        if (!row || !log.NoteEsn(*row, esn) ||
            !log.Finish(*row, {esn, 0, "Success: Programming completed", kVerifyPassed})) {
            state.SkipWithError(log.Problem().c_str());
            return;
        }
        took.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    if (!log.ShopProblem().empty()) {
        state.SkipWithError(log.ShopProblem().c_str());
        return;
    }
    state.counters["runs_per_s"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["median_ms"] = benchmark::Counter(Median(took), benchmark::Counter::kAvgThreads);
}

BENCHMARK_CAPTURE(BM_BenchesLogging, shop, true)->Threads(4)->UseRealTime()->MinTime(3);
BENCHMARK_CAPTURE(BM_BenchesLogging, bench_only, false)->Threads(4)->UseRealTime()->MinTime(3);

// The configuration folder of a bench whose preferences name the shop's
// log, which holds kListedRows runs; made once.
const fs::path& ListingBench() {
    static const fs::path root = [] {
        const fs::path bench = Folder("listing");
        fs::create_directories(bench / "config" / "quarvelin");
        std::ofstream(bench / "config" / "quarvelin" / "preferences")
            << "shop-log=" << Server().ConnInfo() << "\n";
        // Only the rows made here, whatever ran before.
        Server().Sql("DROP TABLE IF EXISTS programming_runs, programming_log_schema");
        {
            // The first run makes the shop's tables; the rest go in at once.
            ProgrammingLog log(bench / "data" / "quarvelin" / "programming-log.sqlite",
                               Server().ConnInfo());
            const auto row = log.Begin({"zeltool", "COM1", "/dev/ttyUSB0", "/bench/site.zel",
                                        std::string(64, 'a'), "KX720 / TQR41VBL2XC7PD"});
            log.Finish(*row, {"BENCH00000", 0, "Success: Programming completed", "verified"});
        }
        Server().Sql("INSERT INTO programming_runs(uid, version, time_utc, user_name, host, tool,"
                     " port, device, esn, document, image_sha256, product, result_code,"
                     " result_text, verify, duration_ms, program_version)"
                     " SELECT md5(i::text), 3, time_utc, user_name, host, tool, port, device,"
                     " 'BENCH' || lpad((i % 100000)::text, 5, '0'), document, image_sha256,"
                     " product, result_code, result_text, verify, duration_ms, program_version"
                     " FROM programming_runs, generate_series(1, " +
                     std::to_string(kListedRows - 1) + ") AS i");
        return bench;
    }();
    return root;
}

void BM_ListTheShopLog(benchmark::State& state, std::vector<std::string> options) {
    if (!Server().Problem().empty()) {
        state.SkipWithError(Server().Problem().c_str());
        return;
    }
    ListingBench();
    if (Server().Sql("SELECT count(*) FROM programming_runs") !=
        std::to_string(kListedRows) + "\n") {
        state.SkipWithError("the shop's log was not filled");
        return;
    }
    MeasureListing(state,
                   {{"XDG_CONFIG_HOME", (ListingBench() / "config").string()},
                    {"XDG_DATA_HOME", (ListingBench() / "data").string()}},
                   options, kListedRows);
}

BENCHMARK_CAPTURE(BM_ListTheShopLog, table, std::vector<std::string>{})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ListTheShopLog, csv, std::vector<std::string>{"--csv"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ListTheShopLog, one_board, std::vector<std::string>{"--esn", "BENCH00042"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
