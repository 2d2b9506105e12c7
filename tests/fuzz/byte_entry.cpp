// The byte entry box's Change: any text either sends nothing or sends one byte read
// from its last five characters, and a number of any size gives a byte.
#include "fuzz_text.h"
#include "panel/byte_entry.h"
#include "panel/number_text.h"
#include "panel/typed_numbers.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

using fuzz_text::require;

constexpr std::size_t window = 5;

// The byte of a whole number in plain integer arithmetic, where that is exact.
std::uint8_t low_byte(double value)
{
    if (std::fabs(value) >= 0x1p61)
        return 0;  // such doubles are multiples of 256
    const auto whole = static_cast<long long>(std::nearbyint(value));
    return static_cast<std::uint8_t>(static_cast<unsigned long long>(whole) & 0xFFu);
}

void check(const std::u16string& text)
{
    const auto number = panel::byte_entry_number(text);
    const bool ends_line = !text.empty() && text.back() == u'\n';
    require(number.has_value() == ends_line, "only a text that ends with a line feed sends");
    if (!number)
        return;
    require(std::isfinite(*number), "the number sent is finite");
    require(panel::byte_of(*number) == low_byte(*number), "the byte sent is the number's low byte");

    // What lies before the last five characters never matters.
    if (text.size() < window)
        return;
    const std::u16string last = text.substr(text.size() - window);
    require(*number == panel::text_to_number(last), "the number is read from the last five characters");
    for (const std::u16string& earlier : {std::u16string(), std::u16string(u"1234567\r\n"), std::u16string(u"-.E")}) {
        const auto again = panel::byte_entry_number(earlier + last);
        require(again.has_value() && *again == *number, "only the last five characters are read");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzz_text::check_both_readings(data, size, check);
}
