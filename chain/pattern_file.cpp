#include "chain/pattern_file.h"

#include "chain/code_b_text.h"
#include "chain/czech_count.h"
#include "chain/utf8.h"
#include "port/system_error_text.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace chain {
namespace {

constexpr std::size_t size = 8;
constexpr char lit = '#';
constexpr char dark = '.';
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
// Eight lines of eight characters with CR LF, and a byte order mark: the longest file
// of a pattern. A longer text has its first fault within this many bytes and one more.
constexpr std::size_t longest_file = byte_order_mark.size() + size * (size + 2);
constexpr std::size_t longest_frames_file = std::size_t{16} << 20;

// "1 znak", "3 znaky", "5 znaků".
std::string count_of(std::size_t n, const char* one, const char* few, const char* many)
{
    return counted(n, {one, few, many});
}

// One picture of `width` × `height` starting at text[i] on line `first_line`. On success
// i is past its last line end, or at the end of the text where the last line has none.
std::optional<PatternFileError> read_grid(std::string_view text, std::size_t& i, std::size_t first_line, unsigned width,
                                          unsigned height, Frame& into)
{
    const std::string wide = std::to_string(width);
    const std::string high = std::to_string(height);
    into = Frame(width, height);
    for (unsigned row = 0; row < height; ++row) {
        const std::size_t line = first_line + row;
        if (i == text.size())
            return PatternFileError{line, 1, "soubor končí po " + count_of(line - 1, "řádku", "řádcích", "řádcích") +
                                                 ", obrazec jich má " + high};
        for (unsigned column = 0; column < width; ++column) {
            if (i == text.size() || text[i] == '\n' || text.substr(i).starts_with("\r\n"))
                return PatternFileError{line, column + std::size_t{1},
                                        "řádek má jen " + count_of(column, "znak", "znaky", "znaků") + ", má jich mít " + wide};
            const std::size_t at = i;
            const auto c = utf8::next_code_point(text, i);
            if (c == U'#') {
                into.set(column, row, true);
            } else if (c != U'.') {
                const std::string found =
                    c ? "znak " + character_name(*c)
                      : "bajt 0x" + std::string{"0123456789ABCDEF"[static_cast<unsigned char>(text[at]) >> 4],
                                                "0123456789ABCDEF"[static_cast<unsigned char>(text[at]) & 0xF]} +
                            ", který není text v UTF-8";
                return PatternFileError{line, column + std::size_t{1},
                                        found + " tam nepatří; obrazec píše jen # (svítí) a . (nesvítí)"};
            }
        }
        if (i == text.size()) {
            if (row + 1 == height)
                break;  // the last line end may be left out
            return PatternFileError{line + 1, 1, "soubor končí po " + count_of(line, "řádku", "řádcích", "řádcích") +
                                                     ", obrazec jich má " + high};
        }
        if (text[i] == '\n')
            i += 1;
        else if (text.substr(i).starts_with("\r\n"))
            i += 2;
        else if (text[i] == '\r')
            return PatternFileError{line, width + std::size_t{1}, "konec řádku CR bez LF; řádky končí LF nebo CR LF"};
        else
            return PatternFileError{line, width + std::size_t{1}, "řádek je delší než " + wide + " znaků"};
    }
    return std::nullopt;
}

// Whether the display's size is one a file can be read for: whole modules, at least one.
bool display_size(unsigned width, unsigned height)
{
    return width >= size && height >= size && width % size == 0 && height % size == 0 &&
           std::size_t{width} * height <= std::size_t{Arrangement::max_modules} * size * size;
}

// Checks the size asked for (std::invalid_argument unless it is a display of whole
// modules) and drops a byte order mark; the fault of an empty file.
std::optional<PatternFileError> start_reading(std::string_view& text, unsigned width, unsigned height)
{
    if (!display_size(width, height))
        throw std::invalid_argument("not the size of a display of matrix modules");
    if (text.starts_with(byte_order_mark))
        text.remove_prefix(byte_order_mark.size());
    if (!text.empty())
        return std::nullopt;
    return PatternFileError{1, 1, "soubor je prázdný; obrazec je " + std::to_string(height) + " řádků po " +
                                      std::to_string(width) + " znacích # a ."};
}

// The first `limit` bytes of a file, or why they could not be read.
std::optional<PatternFileError> read_start(const std::filesystem::path& path, std::size_t limit, std::string& text)
{
#ifdef _WIN32
    std::FILE* file = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
    if (!file)
        return PatternFileError{0, 0, "nelze otevřít: " + port::errno_text(errno)};
    text.assign(limit, '\0');
    const std::size_t read = std::fread(text.data(), 1, text.size(), file);
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed)
        return PatternFileError{0, 0, "nelze číst: " + port::errno_text(error)};
    text.resize(read);
    return std::nullopt;
}

}  // namespace

PatternRead read_pattern(std::string_view text)
{
    const FramesRead read = read_frame(text, size, size);
    if (read.frames.empty())
        return {std::nullopt, read.error};
    Pattern pattern;
    for (unsigned column = 0; column < size; ++column)
        for (unsigned row = 0; row < size; ++row)
            pattern.set(column, row, read.frames[0].lit(column, row));
    return {pattern, {}};
}

FramesRead read_frame(std::string_view text, unsigned width, unsigned height)
{
    if (auto empty = start_reading(text, width, height))
        return {{}, *empty};
    std::size_t i = 0;
    Frame frame;
    if (auto fault = read_grid(text, i, 1, width, height, frame))
        return {{}, *fault};
    if (i != text.size())
        return {{}, {height + std::size_t{1}, 1, "za " + std::to_string(height) + ". řádkem už nemá nic být"}};
    return {{frame}, {}};
}

FramesRead read_frames(std::string_view text, unsigned width, unsigned height)
{
    if (auto empty = start_reading(text, width, height))
        return {{}, *empty};
    FramesRead read;
    std::size_t i = 0;
    std::size_t line = 1;
    while (i != text.size()) {
        Frame frame;
        if (auto fault = read_grid(text, i, line, width, height, frame))
            return {{}, *fault};
        read.frames.push_back(std::move(frame));
        line += height;
        if (i == text.size())
            break;
        // Blank lines part one frame from the next, and may end the file.
        const std::size_t blank_from = line;
        while (i != text.size() && (text[i] == '\n' || text.substr(i).starts_with("\r\n"))) {
            i += text[i] == '\n' ? std::size_t{1} : std::size_t{2};
            ++line;
        }
        if (i != text.size() && line == blank_from)
            return {{}, {line, 1, "za " + std::to_string(height) + " řádky obrazce přijde prázdný řádek, pak další obrazec"}};
    }
    return read;
}

std::string pattern_text(const Pattern& pattern)
{
    Frame frame(size, size);
    for (unsigned column = 0; column < size; ++column)
        for (unsigned row = 0; row < size; ++row)
            frame.set(column, row, pattern.lit(column, row));
    return frame_text(frame);
}

std::string frame_text(const Frame& frame)
{
    std::string text;
    for (unsigned row = 0; row < frame.height(); ++row) {
        for (unsigned column = 0; column < frame.width(); ++column)
            text += frame.lit(column, row) ? lit : dark;
        text += '\n';
    }
    return text;
}

PatternRead load_pattern_file(const std::filesystem::path& path)
{
    std::string text;
    if (auto fault = read_start(path, longest_file + 1, text))
        return {std::nullopt, *fault};
    return read_pattern(text);
}

FramesRead load_frames_file(const std::filesystem::path& path, unsigned width, unsigned height, bool several)
{
    // One frame is read only as far as its first fault; a file of frames is read whole,
    // up to a size no file of frames a person plays comes near.
    const std::size_t longest = several ? longest_frames_file
                                        : byte_order_mark.size() + std::size_t{height} * (std::size_t{width} + 2);
    std::string text;
    if (auto fault = read_start(path, longest + 1, text))
        return {{}, *fault};
    if (several && text.size() > longest)
        return {{}, {0, 0, "soubor je delší než " + std::to_string(longest_frames_file >> 20) + " MiB"}};
    return several ? read_frames(text, width, height) : read_frame(text, width, height);
}

std::string describe(const PatternFileError& error)
{
    if (error.line == 0)
        return error.what;
    return "řádek " + std::to_string(error.line) + ", sloupec " + std::to_string(error.column) + ": " + error.what;
}

}  // namespace chain
