#pragma once
// Patterns kept in small text files a person can read and edit: eight lines of eight
// characters, '#' for a lit LED and '.' for a dark one, row 1 (the top) first, column 1
// (the left) first on each line. Line ends LF or CR LF; the last one may be left out.
#include "chain/pattern.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace chain {

// Where a text stops being a pattern file, and why (in Czech). Line and column count
// from 1, columns in characters; 0 when the fault is the file's as a whole (it could
// not be opened or read).
struct PatternFileError {
    std::size_t line = 0;
    std::size_t column = 0;
    std::string what;
};

struct PatternRead {
    std::optional<Pattern> pattern;  // when the text is a pattern file
    PatternFileError error;          // when it is not
};

// A UTF-8 byte order mark at the start is allowed, as some editors write one.
PatternRead read_pattern(std::string_view text);

// The file's text: eight lines, each ended by LF.
std::string pattern_text(const Pattern& pattern);

// Reads a pattern file. No file of a pattern is longer than a few dozen bytes: a longer
// one is read only as far as its first fault.
PatternRead load_pattern_file(const std::filesystem::path& path);

// "řádek 3, sloupec 5: …", or the reason alone for a fault of the whole file.
std::string describe(const PatternFileError& error);

}  // namespace chain
