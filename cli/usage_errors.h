#pragma once
// What went wrong on a command line, said in Czech: by the kind of CLI11's error, with
// the option or words it concerns taken from the parser and the words typed.
#include <CLI/Error.hpp>

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace cli {

// A mistake a subcommand finds in its own words, said in Czech already.
class UsageError : public CLI::ParseError {
public:
    explicit UsageError(std::string message)
        : CLI::ParseError("UsageError", std::move(message), CLI::ExitCodes::ValidationError)
    {
    }
};

// `app` as the failed parse left it, `typed` the words given to it in their order.
std::string usage_message(const CLI::ParseError& error, const CLI::App& app, const std::vector<std::string>& typed);

}  // namespace cli
