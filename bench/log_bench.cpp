// The programming log at a shop's size: zeltool listing 1,000,000 rows, as
// a table and as CSV. The counters are the time per listing, rows per
// second and the listing process's peak memory ("peak_MiB", from the
// kernel's own account of the child), which must stay flat however long
// the log grows.
#include "bench/zeltoollog.h"
#include "programminglog/programminglog.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 1'000'000;

// A data folder whose log holds kRows runs, made once per benchmark run.
const fs::path& DataFolder() {
    static const fs::path folder = [] {
        const fs::path data = fs::temp_directory_path() / "log-bench-data";
        fs::remove_all(data);
        const fs::path file = data / "quarvelin" / "programming-log.sqlite";
        {
            // The log makes its own schema; the rows go in at once.
            ProgrammingLog log(file);
            const auto row = log.Begin({"zeltool", "COM1", "/dev/ttyUSB0", "/bench/site.zel",
                                        std::string(64, 'a'), "KX720 / TQR41VBL2XC7PD"});
            log.Finish(*row, {"BENCH00000", 0, "Success: Programming completed", "verified"});
        }
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO runs(time_utc, user, host, tool, port, device, esn,"
                           " document, image_sha256, product, result_code, result_text, verify,"
                           " duration_ms, program_version) SELECT time_utc, user, host, tool,"
                           " port, device, printf('BENCH%05d', ?1 % 100000), document,"
                           " image_sha256, product, result_code, result_text, verify,"
                           " duration_ms, program_version FROM runs WHERE id = 1",
                           -1, &insert, nullptr);
        for (int i = 1; i < kRows; ++i) {
            sqlite3_bind_int(insert, 1, i);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return data;
    }();
    return folder;
}

void BM_ListTheLog(benchmark::State& state, std::vector<std::string> options) {
    DataFolder();
    MeasureListing(state, {{"XDG_DATA_HOME", DataFolder().string()}}, options, kRows);
}

BENCHMARK_CAPTURE(BM_ListTheLog, table, std::vector<std::string>{})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ListTheLog, csv, std::vector<std::string>{"--csv"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ListTheLog, one_board, std::vector<std::string>{"--esn", "BENCH00042"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
