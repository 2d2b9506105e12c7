#pragma once
// Each file registers its benchmarks here, so that main runs them in a fixed order.

namespace bench {

void register_wait_benchmarks();   // busy wait against sleeping
void register_word_benchmarks();   // pulse lengths of whole commands on the virtual port
void register_line_benchmarks();   // cost of one line call, virtual port
void register_tty_benchmarks();    // cost of one line call, POSIX backend on a pseudo-terminal
void register_model_benchmarks();  // chip model throughput
void register_self_test_benchmarks();  // the chain test's duration against its nominal time
void register_worker_benchmarks();  // the command thread's wait: spin against sleep-then-spin
void register_frame_benchmarks();   // frames and scrolling text on matrix modules, virtual time
void register_cli_benchmarks();     // bodosvit-cli's CPU per second of command, as a process
void register_timing_benchmarks();  // calls and time a word at the timing in force, every adapter

}  // namespace bench
