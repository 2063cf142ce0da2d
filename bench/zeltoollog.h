// zeltool log run as a child process, for the benchmarks of listing a large
// log: the child's output is thrown away and its peak memory kept, from the
// kernel's own account of it.
#pragma once

#include "support/simprocess.h"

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
