// The lenient reading of a box's text: whatever is typed, a finite number comes back,
// and only the number at the start of the text counts.
#include "fuzz_text.h"
#include "panel/number_text.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

using fuzz_text::require;

bool has_digit(std::u16string_view text)
{
    for (char16_t c : text)
        if (c >= u'0' && c <= u'9')
            return true;
    return false;
}

bool skipped(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

void check(const std::u16string& text)
{
    const double value = panel::text_to_number(text);
    require(std::isfinite(value), "the number read is finite");
    if (!has_digit(text))
        require(value == 0.0, "a text without digits reads as 0");

    require(panel::text_to_number(u" \t\r\n" + text) == value, "leading white space is skipped");

    // One more character can only lengthen the number when it is a digit.
    for (char16_t tail : {u'x', u'.', u'E', u'd', u'-', u'+', u'\0', u'\n', u'\xFFFD', u'\xD800'})
        require(panel::text_to_number(text + tail) == value, "a non-digit added at the end changes nothing");

    std::size_t start = 0;
    while (start < text.size() && skipped(text[start]))
        ++start;
    const std::u16string rest = text.substr(start);
    if (!rest.empty() && ((rest[0] >= u'0' && rest[0] <= u'9') || rest[0] == u'.')) {
        require(panel::text_to_number(u"-" + rest) == -value, "a minus sign negates");
        require(panel::text_to_number(u"+" + rest) == value, "a plus sign changes nothing");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzz_text::check_both_readings(data, size, check);
}
