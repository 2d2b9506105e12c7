// The setting typed into the port box, as the status line shows it: whatever the text,
// nothing in it can act on the line (no control, direction or separator character, no
// lone surrogate half), one unit is shown per unit typed, and every harmless character
// is shown as typed.
#include "fuzz_text.h"
#include "panel/status_text.h"

#include <cstddef>
#include <cstdint>

namespace {

using fuzz_text::require;

bool acts(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}
bool high(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool low(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void check(const std::u16string& text)
{
    const std::u16string shown = panel::shown_harmlessly(text);
    require(shown.size() == text.size(), "one unit shown per unit typed");
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const char16_t c = shown[i];
        require(!acts(c), "no character that acts on the line");
        if (high(c))
            require(i + 1 < shown.size() && low(shown[i + 1]), "a high half is followed by its low half");
        if (low(c))
            require(i > 0 && high(shown[i - 1]), "a low half follows its high half");
        const char16_t typed = text[i];
        if (!acts(typed) && !high(typed) && !low(typed))
            require(c == typed, "a harmless character is shown as typed");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzz_text::check_both_readings(data, size, check);
}
