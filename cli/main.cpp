// bodosvit-cli: the chain of MAX7219 modules from a terminal or a script. A request to
// end (Ctrl+C, SIGTERM, a closed console) stops the running command at the next word
// boundary, lines at rest.
#include "cli/program.h"
#include "cli/system.h"

#include <atomic>
#include <iostream>

namespace {

chain::Progress progress;
std::atomic<int> stop_signal = 0;

}  // namespace

int main(int argc, char* argv[])
{
    cli::catch_stop_requests(progress, stop_signal);
    cli::prepare_console();
    const std::vector<std::string> arguments = cli::program_arguments(argc, argv);
    cli::Streams streams{std::cin, std::cout, std::cerr, cli::stderr_is_terminal()};
    const int code = cli::run_program(arguments, streams, {progress, stop_signal});
    std::cout.flush();
    cli::stop_request_answered();
    return code;
}
