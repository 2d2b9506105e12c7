#include "chain/matrix_font.h"

#include "chain/utf8.h"

#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>

namespace chain {
namespace {

constexpr unsigned glyph_rows = 8;

// The font file's text, made into a string literal by the build.
constexpr std::string_view builtin_text =
#include "matrix_font.inc"
    ;

[[noreturn]] void fault(std::size_t line, const std::string& what)
{
    throw std::invalid_argument("font line " + std::to_string(line) + ": " + what);
}

// "X" or "U+XXXX" after "= ".
char32_t character_named(std::string_view name, std::size_t line)
{
    if (name.starts_with("U+") && name.size() > 2) {
        unsigned code = 0;
        const auto [end, error] = std::from_chars(name.data() + 2, name.data() + name.size(), code, 16);
        if (error != std::errc{} || end != name.data() + name.size())
            fault(line, "bad code point");
        return static_cast<char32_t>(code);
    }
    std::size_t i = 0;
    const auto character = name.empty() ? std::nullopt : utf8::next_code_point(name, i);
    if (!character || i != name.size())
        fault(line, "a glyph names one character");
    return *character;
}

}  // namespace

const MatrixFont& MatrixFont::builtin()
{
    static const MatrixFont font = parse(builtin_text);
    return font;
}

MatrixFont MatrixFont::parse(std::string_view text)
{
    MatrixFont font;
    std::size_t line_number = 0;
    char32_t character = 0;
    Glyph* glyph = nullptr;  // the glyph whose rows are being read
    unsigned row = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++line_number;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (glyph && row < glyph_rows) {
            if (line.empty() || line.find_first_not_of("#.") != std::string_view::npos)
                fault(line_number, "a glyph row is '#' and '.' only");
            if (row == 0)
                glyph->columns.assign(line.size(), 0);
            else if (line.size() != glyph->columns.size())
                fault(line_number, "a glyph's rows are all as wide");
            for (std::size_t column = 0; column < line.size(); ++column)
                if (line[column] == '#')
                    glyph->columns[column] = static_cast<std::uint8_t>(glyph->columns[column] | 1u << row);
            ++row;
            continue;
        }
        if (line.empty() || line.starts_with(';'))
            continue;
        if (!line.starts_with("= "))
            fault(line_number, "expected '= X' to start a glyph");
        character = character_named(line.substr(2), line_number);
        if (font.glyphs_.contains(character))
            fault(line_number, "a character drawn twice");
        glyph = &font.glyphs_[character];
        row = 0;
    }
    if (glyph && row < glyph_rows)
        fault(line_number, "the last glyph has fewer than eight rows");
    return font;
}

const Glyph* MatrixFont::glyph(char32_t character) const
{
    const auto found = glyphs_.find(character);
    return found == glyphs_.end() ? nullptr : &found->second;
}

}  // namespace chain
