// Pattern files: any bytes either read as a pattern, which is then exactly what the
// text says and writes back as the same lines, or are refused at a line and column
// inside the text's first rows with a reason.
#include "chain/pattern_file.h"
#include "fuzz_text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using fuzz_text::require;

// The text as the program writes it: no byte order mark, LF line ends, one at the end.
std::string normalised(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            plain += text[i];
    if (!plain.empty() && plain.back() != '\n')
        plain += '\n';
    return plain;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const chain::PatternRead read = chain::read_pattern(text);
    if (read.pattern) {
        require(chain::pattern_text(*read.pattern) == normalised(text), "a pattern is exactly what its text says");
    } else {
        require(read.error.line >= 1 && read.error.line <= 9, "a fault lies within the first nine lines");
        require(read.error.column >= 1 && read.error.column <= 9, "a fault lies within the first nine columns");
        require(!read.error.what.empty(), "a fault says why");
        require(chain::describe(read.error).starts_with("řádek "), "a fault names its line");
    }

    // The first eight bytes as a pattern come back through its text unchanged.
    chain::Pattern pattern;
    for (std::size_t i = 0; i < 8 && i < size; ++i)
        pattern.columns[i] = data[i];
    const chain::PatternRead back = chain::read_pattern(chain::pattern_text(pattern));
    require(back.pattern && *back.pattern == pattern, "a pattern's text reads back as the pattern");
    return 0;
}
