#pragma once
// A count with its Czech noun: 1 takes the singular, 2 to 4 the plural of a few, every
// other count (0 and 5 up) the plural of many: "1 modul", "3 moduly", "9 modulů".
#include <cstdint>
#include <string>
#include <string_view>

namespace chain {

struct CzechNoun {
    std::string_view one;
    std::string_view few;
    std::string_view many;
};

constexpr std::string_view noun_for(std::uint64_t count, const CzechNoun& noun)
{
    if (count == 1)
        return noun.one;
    return count >= 2 && count <= 4 ? noun.few : noun.many;
}

inline std::string counted(std::uint64_t count, const CzechNoun& noun)
{
    return std::to_string(count) + " " + std::string(noun_for(count, noun));
}

inline constexpr CzechNoun modules_noun{"modul", "moduly", "modulů"};

// "1 modul", "3 moduly", "9 modulů"; a negative count reads as 0.
inline std::string modules_text(int count) { return counted(count < 0 ? 0 : static_cast<std::uint64_t>(count), modules_noun); }

static_assert(noun_for(0, modules_noun) == "modulů" && noun_for(4, modules_noun) == "moduly" &&
              noun_for(12, modules_noun) == "modulů" && noun_for(22, modules_noun) == "modulů");

}  // namespace chain
