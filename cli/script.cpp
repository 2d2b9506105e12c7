#include "cli/script.h"

namespace cli {

std::variant<std::vector<std::string>, SplitError> split_line(std::string_view line)
{
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (in_word)
                words.push_back(std::move(word));
            word.clear();
            in_word = false;
        } else if (c == '#' && !in_word) {
            break;
        } else if (c == '"' || c == '\'') {
            in_word = true;
            const std::size_t opened = i;
            for (++i; i < line.size() && line[i] != c; ++i) {
                if (c == '"' && line[i] == '\\' && i + 1 < line.size())
                    ++i;
                word += line[i];
            }
            if (i == line.size())
                return SplitError{std::string("neukončené uvozovky ") + c + " od znaku " + std::to_string(opened + 1)};
        } else {
            in_word = true;
            word += c;
        }
    }
    if (in_word)
        words.push_back(std::move(word));
    return words;
}

}  // namespace cli
