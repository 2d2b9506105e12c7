#pragma once
// What bodosvit-cli needs of the system it runs on, one source per platform: its
// arguments in UTF-8, a console that shows Czech, whether stderr is a terminal, and the
// system's requests to end (SIGINT and SIGTERM; on Windows Ctrl+C, Ctrl+Break, a closed
// console, log-off and shut-down), which stop the running command at a word boundary
// with the lines at rest.
#include "chain/link.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace cli {

// The arguments after the program's name, as UTF-8.
std::vector<std::string> program_arguments(int argc, char* argv[]);

// Czech text on the console as it is written: UTF-8.
void prepare_console();

bool stderr_is_terminal();

// From now on a request to end asks `progress` to stop and puts its signal number into
// `signal` (SIGINT for Ctrl+C, SIGTERM otherwise): 128 + that number is the exit code.
void catch_stop_requests(chain::Progress& progress, std::atomic<int>& signal);

// A thread that the requests to end never reach: they belong to the thread that runs
// the command, and may interrupt its reads.
std::thread thread_without_stop_requests(std::function<void()> body);

// The program has finished with the lines at rest: a console being closed may end it.
void stop_request_answered();

#ifdef _WIN32
// What the console control handler does with one event; true when it took it.
bool answer_console_event(unsigned long event);
#endif

}  // namespace cli
