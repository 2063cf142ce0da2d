// zeltool log run as a child process, for the benchmarks of listing a large
// log: the child's output is thrown away and its peak memory kept, from the
// kernel's own account of it.
#pragma once

#include "support/simprocess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

// zeltool log with `options`, run with the variables `environment` set; the
// child's peak resident memory in KiB, or -1 when it failed.
inline long ZeltoolLogPeakKiB(const std::vector<std::pair<std::string, std::string>>& environment,
                              const std::vector<std::string>& options) {
    const pid_t child = fork();
    if (child == 0) {
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        const std::string zeltool = ProgramBesideThisOne("zeltool");
        std::vector<char*> argv{const_cast<char*>("zeltool"), const_cast<char*>("log")};
        for (const auto& option : options)
            argv.push_back(const_cast<char*>(option.c_str()));
        argv.push_back(nullptr);
        execv(zeltool.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

// Each iteration lists the log of `rows` rows with `options`; the counters
// give rows per second and the listing's peak memory.
inline void MeasureListing(benchmark::State& state,
                           const std::vector<std::pair<std::string, std::string>>& environment,
                           const std::vector<std::string>& options, std::int64_t rows) {
    long peak = 0;
    for (auto _ : state) {
        const long used = ZeltoolLogPeakKiB(environment, options);
        if (used < 0) {
            state.SkipWithError("zeltool log failed");
            return;
        }
        peak = std::max(peak, used);
    }
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
}
