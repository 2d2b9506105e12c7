#pragma once
// Numbers as a command line gives them: decimal, or hexadecimal after 0x.
#include <cstdint>
#include <optional>
#include <string_view>

namespace cli {

// The whole text as a number not above `max`: "12", "0x0C", "0X0c". A leading zero
// does not make it octal; signs, spaces, fractions and anything after the digits do
// not parse.
std::optional<std::uint64_t> parse_number(std::string_view text, std::uint64_t max);

}  // namespace cli
