#pragma once
// Patterns kept in small text files a person can read and edit: eight lines of eight
// characters, '#' for a lit LED and '.' for a dark one, row 1 (the top) first, column 1
// (the left) first on each line. Line ends LF or CR LF; the last one may be left out.
// A display of many modules reads the same way at its own size: as many lines as it is
// high, each as wide as it is; a file of frames has blank lines between them.
#include "chain/frame.h"
#include "chain/pattern.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

struct FramesRead {
    std::vector<Frame> frames;  // when the text is a file of frames of the size asked for
    PatternFileError error;     // when it is not
};

// One frame of `width` × `height`: `height` lines of `width` characters, as an 8 × 8
// pattern file is. The size must be a display of whole modules (std::invalid_argument).
FramesRead read_frame(std::string_view text, unsigned width, unsigned height);
// Frames of that size, one or more blank lines between each and the next; blank lines
// may end the file too.
FramesRead read_frames(std::string_view text, unsigned width, unsigned height);

// A frame's lines, each ended by LF; frames written one after another with a blank line
// between them read back with read_frames.
std::string frame_text(const Frame& frame);

// Reads a pattern file. No file of a pattern is longer than a few dozen bytes: a longer
// one is read only as far as its first fault.
PatternRead load_pattern_file(const std::filesystem::path& path);
// Reads a file of one frame, or, with `several`, of frames (up to 16 MiB).
FramesRead load_frames_file(const std::filesystem::path& path, unsigned width, unsigned height, bool several);

// "řádek 3, sloupec 5: …", or the reason alone for a fault of the whole file.
std::string describe(const PatternFileError& error);

}  // namespace chain
