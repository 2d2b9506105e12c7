#include "panel/number_text.h"

#include <charconv>
#include <cmath>

namespace panel {
namespace {

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool is_skipped_space(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

}  // namespace

double text_to_number(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && is_skipped_space(text[i]))
        ++i;

    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }

    // Copy the number's characters as ASCII for from_chars, which knows no locale.
    std::string ascii;
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) {
        ascii += static_cast<char>(text[i++]);
        ++digits;
    }
    if (i < text.size() && text[i] == u'.') {
        ascii += '.';
        ++i;
        while (i < text.size() && is_digit(text[i])) {
            ascii += static_cast<char>(text[i++]);
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;

    // An exponent counts only when digits follow it ("12E" is 12).
    if (i < text.size() && (text[i] == u'E' || text[i] == u'e' || text[i] == u'D' || text[i] == u'd')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            exponent += static_cast<char>(text[j++]);
        if (j < text.size() && is_digit(text[j])) {
            while (j < text.size() && is_digit(text[j]))
                exponent += static_cast<char>(text[j++]);
            ascii += exponent;
        }
    }

    double value = 0.0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    (void)end;
    if (error != std::errc() || !std::isfinite(value))
        return 0.0;  // too large (or too small) to hold: reads as nothing typed
    return negative ? -value : value;
}

std::u16string number_to_text(long long value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace panel
