#pragma once

// What the benchmarks share: wall-clock timing for manual times, random text, and the run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace bench {

using Clock = std::chrono::steady_clock;

// Seconds from `from` until now.
inline double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Words from `pool` up to at least `length` bytes, one break in twelve a CR LF line end.
template <std::size_t N>
std::string words(std::mt19937& rng, std::size_t length, const char* const (&pool)[N]) {
    std::string text;
    while (text.size() < length) {
        if (!text.empty())
            text += (rng() % 12 == 0) ? "\r\n" : " ";
        text += pool[rng() % N];
    }
    return text;
}

// A "field:" of /proc/<pid>/status (VmRSS, VmHWM) in KiB, of this process by default; -1 when
// it can't be read.
inline long statusKiB(const char* field, const std::string& pid = "self") {
    FILE* f = std::fopen(("/proc/" + pid + "/status").c_str(), "r");
    char line[256];
    long kib = -1;
    const std::size_t len = std::strlen(field);
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, len) == 0)
            kib = std::strtol(line + len + 1, nullptr, 10);
    if (f)
        std::fclose(f);
    return kib;
}

// What this benchmark program prints when run again in a fresh process with `args` (argv[0]
// first), so that a measurement starts with no earlier heap to reuse.
inline std::string outputOfFreshRun(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0)
        std::abort();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, std::size_t(got));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (out.empty())
        std::abort();
    return out;
}

// Runs the registered benchmarks; arguments it does not know are an error.
inline int run(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
