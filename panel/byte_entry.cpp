#include "panel/byte_entry.h"

#include "panel/number_text.h"

namespace panel {

std::optional<double> byte_entry_number(std::u16string_view text)
{
    if (text.empty() || text.back() != u'\n')
        return std::nullopt;
    constexpr std::size_t window = 5;
    const std::size_t start = text.size() > window ? text.size() - window : 0;
    return text_to_number(text.substr(start));
}

}  // namespace panel
