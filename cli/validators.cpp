#include "cli/validators.h"

#include "cli/numbers.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace cli {

CLI::Validator number_in(std::uint64_t min, std::uint64_t max)
{
    return CLI::Validator(
        [min, max](std::string& text) -> std::string {
            const auto number = parse_number(text, max);
            if (!number || *number < min)
                return "čekám celé číslo " + std::to_string(min) + "–" + std::to_string(max) +
                       " (desítkově nebo 0x…), ne \"" + text + "\"";
            text = std::to_string(*number);
            return {};
        },
        "");
}

CLI::Validator one_of(std::vector<std::string> words, std::string said)
{
    return CLI::Validator(
        [words = std::move(words), said = std::move(said)](std::string& text) -> std::string {
            if (std::find(words.begin(), words.end(), text) != words.end())
                return {};
            return "čekám " + said + ", ne \"" + text + "\"";
        },
        "");
}

}  // namespace cli
