#include "cli/validators.h"

#include "cli/numbers.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <optional>
#include <stdexcept>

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

namespace {

std::optional<double> parsed_rate(const std::string& text)
{
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        if (used == text.size() && value > 0 && value <= 1e6)
            return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace

CLI::Validator rate(std::string said)
{
    return CLI::Validator(
        [said = std::move(said)](std::string& text) -> std::string {
            return parsed_rate(text) ? "" : "čekám kladné číslo " + said + ", ne \"" + text + "\"";
        },
        "");
}

double rate_of(const std::string& text) { return parsed_rate(text).value_or(0); }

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
