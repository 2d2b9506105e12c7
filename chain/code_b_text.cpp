/*
 * Turns typed UTF-8 into the eight digit-register bytes of one module in Code B, and describes in
 * Czech why a text was refused. code_b_text decodes code points one by one and maps digits, '-',
 * E, H, L, P and space to codes. It ORs each '.' into the point bit of the place before it and
 * turns every other character into a blank place, recording it once as refused. Places are laid
 * onto the digits only when the text fits. describe_refusal then names the refused characters
 * through character_name and reports an overlong text.
 */
#include "chain/code_b_text.h"

#include "chain/utf8.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace chain {
namespace {

constexpr std::uint8_t blank = 0x0F;
// The top bit is ORed into a place's code to light its decimal point.
constexpr std::uint8_t point = 0x80;
constexpr char32_t replacement = 0xFFFD;

std::optional<std::uint8_t> code_b_of(char32_t c)
{
    if (c >= U'0' && c <= U'9')
        return static_cast<std::uint8_t>(c - U'0');
    switch (c) {
    case U'-': return 0x0A;
    case U'E': case U'e': return 0x0B;
    case U'H': case U'h': return 0x0C;
    case U'L': case U'l': return 0x0D;
    case U'P': case U'p': return 0x0E;
    case U' ': return blank;
    default: return std::nullopt;
    }
}

// Control characters, white space other than the plain space, surrogates and the
// replacement character would be invisible or misleading in quotes.
bool visible(char32_t c)
{
    return c > 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && c != 0xA0 && c != 0xAD && c != replacement &&
           !(c >= 0x2000 && c <= 0x200F) && !(c >= 0x2028 && c <= 0x202F) && c != 0xFEFF && c != 0x3000 &&
           !(c >= 0xD800 && c <= 0xDFFF);
}

}  // namespace

CodeBText code_b_text(std::string_view typed)
{
    CodeBText text;
    std::vector<std::uint8_t> places;
    // A leading '.', or a second '.' in a row, gets a blank place of its own with the point set.
    // "1.5" gives 0x81, 0x05, while "1.." gives 0x81, 0x8F.
    bool last_has_point = true;  // no character yet to take a point
    for (std::size_t i = 0; i < typed.size();) {
        // A byte sequence that cannot be decoded becomes U+FFFD and is refused like any other
        // character.
        const char32_t c = utf8::next_code_point(typed, i).value_or(replacement);
        if (c == U'.') {
            if (last_has_point)
                places.push_back(blank | point);
            else
                places.back() |= point;
            last_has_point = true;
            continue;
        }
        if (const auto code = code_b_of(c)) {
            places.push_back(*code);
            last_has_point = false;
            continue;
        }
        // Each refused character is listed once, in the order first met.
        if (std::find(text.refused.begin(), text.refused.end(), c) == text.refused.end())
            text.refused.push_back(c);
        places.push_back(blank);  // counted, so that the length told is the text's own
        last_has_point = false;
    }
    text.places = places.size();
    // When the text does not fit, every digit stays blank, while places still gives the full
    // length for the message.
    text.digits.fill(blank);
    if (!text.fits())
        return text;
    // Leftmost place on digit 7, the next on digit 6, and so on.
    for (std::size_t place = 0; place < places.size(); ++place)
        text.digits[text.digits.size() - 1 - place] = places[place];
    return text;
}

std::string character_name(char32_t character)
{
    if (visible(character)) {
        std::string name = "„";
        utf8::append(name, character);
        return name + "“";
    }
    char code[16];
    // Characters that would not show are written as their code in at least four hex digits: a tab
    // gives U+0009.
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
    return code;
}

std::string describe_refusal(const CodeBText& text)
{
    std::string why;
    if (!text.refused.empty()) {
        why = text.refused.size() == 1 ? "Code B neumí znak " : "Code B neumí znaky ";
        // Only the first ten refused characters are named; " a další" marks that more follow.
        constexpr std::size_t named = 10;  // enough to see what went wrong
        for (std::size_t i = 0; i < text.refused.size() && i < named; ++i)
            why += (i ? ", " : "") + character_name(text.refused[i]);
        if (text.refused.size() > named)
            why += " a další";
        why += " (umí 0–9, -, E, H, L, P, mezeru a tečku)";
    }
    // When both reasons apply, they are joined with "; ".
    if (text.places > text.digits.size()) {
        if (!why.empty())
            why += "; ";
        why += "text zabere " + std::to_string(text.places) + " míst, modul má jen 8";
    }
    return why;
}

}  // namespace chain
