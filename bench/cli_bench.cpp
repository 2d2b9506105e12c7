// The command line as the user runs it: `bodosvit-cli --port SIM4 clear` in a process of
// its own, a few times over. The whole process's CPU time (user + system, from wait4)
// per second it ran, start-up included, and how long it ran against the command's
// nominal time (32 words of 37 ms).
#include "benchmarks.h"
#include "figures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {
namespace {

using Steady = std::chrono::steady_clock;

const std::string section = "11. The command line's wait (bodosvit-cli --port SIM4 clear, a process each)";
constexpr double nominal_ms = 32 * 37.0;

struct Run {
    bool ok = false;
    double wall_s = 0;
    double cpu_s = 0;
};

Run run_cli()
{
    Run run;
    const auto start = Steady::now();
    const pid_t child = fork();
    if (child < 0)
        return run;
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execl(BODOSVIT_CLI_PATH, BODOSVIT_CLI_PATH, "--port", "SIM4", "clear", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return run;
    run.wall_s = std::chrono::duration<double>(Steady::now() - start).count();
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    run.cpu_s = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

void command_line(benchmark::State& state)
{
    std::vector<double> cpu_percent;
    std::vector<double> wall_ms;
    for (auto _ : state) {
        const Run run = run_cli();
        if (!run.ok) {
            state.SkipWithError("bodosvit-cli did not run the command");
            return;
        }
        cpu_percent.push_back(run.cpu_s / run.wall_s * 100.0);
        wall_ms.push_back(run.wall_s * 1000.0);
    }
    const Spread cpu = spread_of(cpu_percent);
    const Spread wall = spread_of(wall_ms);
    const std::string runs = " (" + std::to_string(cpu.count) + " runs)";
    report({section, "CPU per second of command, whole process, median" + runs, cpu.median, "% of a core", Goal::at_most,
            15.0, 1});
    report({section, "CPU per second of command, whole process, max", cpu.worst, "% of a core", Goal::none, 0, 1});
    report({section, "the command took, median (nominal " + std::to_string(static_cast<int>(nominal_ms)) + " ms)",
            wall.median, "ms", Goal::none, 0, 0});
    report({section, "the command took, max", wall.worst, "ms", Goal::none, 0, 0});
}

}  // namespace

void register_cli_benchmarks()
{
    benchmark::RegisterBenchmark("command_line/clear_sim4", command_line)
        ->Iterations(5)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
