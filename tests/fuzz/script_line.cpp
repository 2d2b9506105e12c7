// A line of a bodosvit-cli script, as any file or pipe may hold it: it splits into words
// or says why not, and the words read as exactly one of a command, a help text or a
// Czech message, never a crash or an exception that gets away.
#include "cli/program.h"
#include "cli/script.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "script_line: %s\n", what);
        std::abort();
    }
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const auto split = cli::split_line(line);
    if (const auto* error = std::get_if<cli::SplitError>(&split)) {
        require(!error->message.empty(), "an unsplittable line with no reason");
        require(line.find_first_of("\"'") != std::string_view::npos, "no quote, yet a quote left open");
        return 0;
    }
    const auto& words = std::get<std::vector<std::string>>(split);
    std::size_t letters = 0;
    for (const auto& word : words)
        letters += word.size();
    require(letters <= line.size(), "words longer than the line");
    if (line.find_first_of("\"'\\") == std::string_view::npos)
        for (const auto& word : words) {
            require(!word.empty(), "an empty word with nothing quoted");
            for (const char c : word)
                require(!blank(c), "a blank inside an unquoted word");
        }
    if (words.empty())
        return 0;

    const cli::ScriptLine parsed = cli::parse_script_line(words);
    const int outcomes = (parsed.action ? 1 : 0) + (parsed.help.empty() ? 0 : 1) + (parsed.error.empty() ? 0 : 1);
    require(outcomes == 1, "not exactly one of command, help and message");
    return 0;
}
