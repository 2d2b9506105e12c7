#include "panel/byte_entry.h"

#include "panel/number_text.h"

namespace panel {

std::optional<double> byte_entry_number(std::u16string_view text)
{
    if (text.empty() || text.back() != u'\n')
        return std::nullopt;
    const std::size_t start = text.size() > byte_entry_window ? text.size() - byte_entry_window : 0;
    return text_to_number(text.substr(start));
}

}  // namespace panel
