// The benchmarks of the clock, the port lines and the chip model, then every figure
// beside its target. Google Benchmark's flags apply (--benchmark_filter=…).
#include "benchmarks.h"
#include "figures.h"

#include <benchmark/benchmark.h>

#include <iostream>

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    bench::register_wait_benchmarks();
    bench::register_word_benchmarks();
    bench::register_line_benchmarks();
#ifndef _WIN32
    bench::register_tty_benchmarks();
#endif
    bench::register_model_benchmarks();
    bench::register_self_test_benchmarks();
    bench::register_worker_benchmarks();
    bench::register_frame_benchmarks();
    bench::register_timing_benchmarks();
#ifdef BODOSVIT_CLI_PATH
    bench::register_cli_benchmarks();
#endif

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::print_summary(std::cout, "bodosvit_bench: figures and targets");
    return 0;
}
