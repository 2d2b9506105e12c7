#pragma once
// The lenient number reading of the panel's boxes, and plain decimal formatting.
// Plain C++ on UTF-16 text (QString's storage), so that it is fuzzed without Qt.
#include <string>
#include <string_view>

namespace panel {

// Reads the number at the start of a text and ignores the rest: leading spaces, tabs,
// line feeds and carriage returns are skipped; then an optional sign, digits with an
// optional decimal point, and an optional exponent (E or D). A text that does not
// start with a number reads as 0, and so does one too large for a double: a box never
// yields an infinite count. Nothing is ever reported.
double text_to_number(std::u16string_view text);

// Whole numbers as plain decimal digits: no spaces, no leading zeros, a sign only below 0.
std::u16string number_to_text(long long value);

}  // namespace panel
