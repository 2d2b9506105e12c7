#pragma once
// A line of a command script, split into words as a shell would split the same
// command typed after bodosvit-cli.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cli {

struct SplitError {
    std::string message;
};

// Words separated by blanks. "…" and '…' keep blanks in a word; inside "…" a
// backslash keeps the next character as it is. An unquoted # at the start of a word
// ends the line (a remark). A quote left open is an error.
std::variant<std::vector<std::string>, SplitError> split_line(std::string_view line);

}  // namespace cli
