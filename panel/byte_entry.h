#pragma once
// What the byte entry box sends when its text changes. Plain C++ on UTF-16 text.
#include <cstddef>
#include <optional>
#include <string_view>

namespace panel {

// Line ends in the box are CR LF, as Enter inserts them. A change sends only when the
// text ends with a line feed; the number is read from the last five characters, which
// hold up to three digits and the line end. (A carriage return left at the front of
// that window by an earlier line is skipped like other white space.)
// Only the end of the text matters: the last `byte_entry_window` characters give the
// same answer as the whole.
inline constexpr std::size_t byte_entry_window = 5;
std::optional<double> byte_entry_number(std::u16string_view text);

}  // namespace panel
