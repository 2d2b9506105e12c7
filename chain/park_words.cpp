#include "chain/park_words.h"

#include "chain/commands.h"

#include <algorithm>

namespace chain {

void park_words(Link& link, std::uint64_t modules)
{
    const std::uint64_t words = std::clamp(modules, park_words_at_least, park_words_at_most);
    // No gap between the bytes: nothing latches, so the chips have nothing to settle.
    for (std::uint64_t word = 0; word < words; ++word) {
        vystup(link, static_cast<std::uint8_t>(park_word >> 8));
        vystup(link, static_cast<std::uint8_t>(park_word & 0xFFu));
    }
    link.load(false);
    link.clk(false);
    link.rest_din();
}

}  // namespace chain
