#include "chain/pattern_file.h"

#include "chain/code_b_text.h"
#include "chain/czech_count.h"
#include "chain/utf8.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace chain {
namespace {

constexpr std::size_t size = 8;
constexpr char lit = '#';
constexpr char dark = '.';
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
// Eight lines of eight characters with CR LF, and a byte order mark: the longest file
// of a pattern. A longer text has its first fault within this many bytes and one more.
constexpr std::size_t longest_file = byte_order_mark.size() + size * (size + 2);

// "1 znak", "3 znaky", "5 znaků".
std::string count_of(std::size_t n, const char* one, const char* few, const char* many)
{
    return counted(n, {one, few, many});
}

PatternRead fault(std::size_t line, std::size_t column, std::string what)
{
    return {std::nullopt, {line, column, std::move(what)}};
}

}  // namespace

PatternRead read_pattern(std::string_view text)
{
    if (text.starts_with(byte_order_mark))
        text.remove_prefix(byte_order_mark.size());
    if (text.empty())
        return fault(1, 1, "soubor je prázdný; obrazec je 8 řádků po 8 znacích # a .");

    Pattern pattern;
    std::size_t i = 0;
    for (std::size_t row = 0; row < size; ++row) {
        const std::size_t line = row + 1;
        if (i == text.size())
            return fault(line, 1, "soubor končí po " + count_of(row, "řádku", "řádcích", "řádcích") + ", obrazec jich má 8");
        for (std::size_t column = 0; column < size; ++column) {
            const auto short_line = [&] {
                return fault(line, column + 1,
                             "řádek má jen " + count_of(column, "znak", "znaky", "znaků") + ", má jich mít 8");
            };
            if (i == text.size() || text[i] == '\n' || text.substr(i).starts_with("\r\n"))
                return short_line();
            const std::size_t at = i;
            const auto c = utf8::next_code_point(text, i);
            if (c == U'#') {
                pattern.set(static_cast<unsigned>(column), static_cast<unsigned>(row), true);
            } else if (c != U'.') {
                const std::string found =
                    c ? "znak " + character_name(*c)
                      : "bajt 0x" + std::string{"0123456789ABCDEF"[static_cast<unsigned char>(text[at]) >> 4],
                                                "0123456789ABCDEF"[static_cast<unsigned char>(text[at]) & 0xF]} +
                            ", který není text v UTF-8";
                return fault(line, column + 1, found + " tam nepatří; obrazec píše jen # (svítí) a . (nesvítí)");
            }
        }
        if (i == text.size()) {
            if (row + 1 == size)
                break;  // the last line end may be left out
            return fault(line + 1, 1, "soubor končí po " + count_of(line, "řádku", "řádcích", "řádcích") + ", obrazec jich má 8");
        }
        if (text[i] == '\n')
            i += 1;
        else if (text.substr(i).starts_with("\r\n"))
            i += 2;
        else if (text[i] == '\r')
            return fault(line, size + 1, "konec řádku CR bez LF; řádky končí LF nebo CR LF");
        else
            return fault(line, size + 1, "řádek je delší než 8 znaků");
    }
    if (i != text.size())
        return fault(size + 1, 1, "za 8. řádkem už nemá nic být");
    return {pattern, {}};
}

std::string pattern_text(const Pattern& pattern)
{
    std::string text;
    for (unsigned row = 0; row < size; ++row) {
        for (unsigned column = 0; column < size; ++column)
            text += pattern.lit(column, row) ? lit : dark;
        text += '\n';
    }
    return text;
}

PatternRead load_pattern_file(const std::filesystem::path& path)
{
#ifdef _WIN32
    std::FILE* file = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
    if (!file)
        return fault(0, 0, "nelze otevřít: " + std::generic_category().message(errno));
    std::string text(longest_file + 1, '\0');
    const std::size_t read = std::fread(text.data(), 1, text.size(), file);
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed)
        return fault(0, 0, "nelze číst: " + std::generic_category().message(error));
    text.resize(read);
    return read_pattern(text);
}

std::string describe(const PatternFileError& error)
{
    if (error.line == 0)
        return error.what;
    return "řádek " + std::to_string(error.line) + ", sloupec " + std::to_string(error.column) + ": " + error.what;
}

}  // namespace chain
