// Text for a seven-segment module: any UTF-8 (or broken UTF-8) either fits, and then
// every digit holds a Code B character and shows the text again when read back, or is
// refused with a reason that names what is wrong.
#include "chain/code_b_text.h"
#include "chain/module_commands.h"
#include "fuzz_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using fuzz_text::require;

constexpr std::uint8_t blank = 0x0F;

// The digits as a text that would send them, leftmost first: the characters of the
// font, a '.' after each one with its point lit.
std::string text_of(const chain::CodeBText& text)
{
    const char font[] = "0123456789-EHLP ";
    std::string written;
    for (int digit = 7; digit >= 0; --digit) {
        const std::uint8_t data = text.digits[static_cast<std::size_t>(digit)];
        written += font[data & 0x0F];
        if (data & 0x80)
            written += '.';
    }
    return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view typed(reinterpret_cast<const char*>(data), size);
    const chain::CodeBText text = chain::code_b_text(typed);
    require(text.places <= size, "a place takes at least one byte");
    require(text.fits() == chain::describe_refusal(text).empty(), "a refusal always says why");
    for (std::size_t i = 0; i < text.refused.size(); ++i) {
        const char32_t c = text.refused[i];
        require(std::string_view("0123456789-EHLPehlp .").find(static_cast<char>(c)) == std::string_view::npos || c > 0x7F,
                "no character of the font is refused");
        require(std::count(text.refused.begin(), text.refused.end(), c) == 1, "each refused character is named once");
        require(!chain::character_name(c).empty(), "every character has a name");
    }
    if (!text.fits())
        return 0;
    for (std::size_t digit = 0; digit < 8; ++digit) {
        const std::uint8_t d = text.digits[digit];
        require((d & 0x70) == 0, "only the character and the point are set");
        if (digit < 8 - text.places)
            require(d == blank, "places the text leaves free are blank");
    }
    // Read back as the module shows it, the text sends the same digits.
    const chain::CodeBText again = chain::code_b_text(text_of(text));
    require(again.fits() && again.digits == text.digits, "the digits shown send themselves again");
    require(chain::text_words(text, true).size() == 9 && chain::text_words(text, false).size() == 8,
            "a text that fits gives a word for every digit");
    return 0;
}
