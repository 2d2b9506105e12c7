#pragma once
// bodosvit-cli's logic run inside the test, for Windows (under Wine) where no second
// process is started: the same arguments, standard input and environment, stdout and
// stderr apart, and the exit code main would return.
#include "cli/program.h"
#include "tests/cli/ended.h"

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// The environment entries ("NAME=value") for the length of one run.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::vector<std::string>& entries)
    {
        for (const auto& entry : entries) {
            const auto equals = entry.find('=');
            const std::string name = entry.substr(0, equals);
            const char* before = std::getenv(name.c_str());
            saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
            _putenv_s(name.c_str(), entry.substr(equals + 1).c_str());
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved_)
            _putenv_s(name.c_str(), value ? value->c_str() : "");  // empty removes it
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

inline Ended run_in_process(const std::vector<std::string>& arguments, const std::string& input,
                            const std::vector<std::string>& environment)
{
    const ScopedEnvironment scoped(environment);
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    chain::Progress progress;
    const std::atomic<int> no_signal = 0;
    Ended ended;
    ended.exit_code = cli::run_program(arguments, {in, out, err, false}, {progress, no_signal});
    ended.out = out.str();
    ended.err = err.str();
    return ended;
}

}  // namespace testing_support
