#pragma once
// How wide a UTF-8 text is on a terminal: the Czech texts have two-byte letters.
#include <cstddef>
#include <string_view>

namespace cli {

inline std::size_t width_of(std::string_view text)
{
    std::size_t width = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++width;
    return width;
}

}  // namespace cli
