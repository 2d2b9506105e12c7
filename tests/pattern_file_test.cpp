// Pattern files: what is read back is what was written, and every way a file can be
// wrong is told by line and column.
#include "chain/pattern_file.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Binary mode writes "\n" and "\r\n" to the file byte for byte, so line-end cases reach the reader
// exactly as written.
void write_text(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A folder of its own for each test.
using PatternFiles = testing_support::TempFolderTest;

// Eight rows of eight characters, '#' lit and '.' dark, each ended by LF; pattern_text must
// reproduce this exact text.
const std::string heart_text = "..#..#..\n"
                               ".##.###.\n"
                               "########\n"
                               "########\n"
                               ".######.\n"
                               "..####..\n"
                               "...##...\n"
                               "........\n";

// Row r of a column is bit r−1, so row 1 is bit 0: column 3 is lit in rows 1 through 6, which
// gives bits 0..5, or 0x3F.
TEST_F(PatternFiles, RowsAreLinesAndColumnsAreCharacters)
{
    const chain::PatternRead read = chain::read_pattern(heart_text);
    ASSERT_TRUE(read.pattern) << chain::describe(read.error);
    // Columns 1 and 8: rows 3, 4 lit (bits 2, 3); column 3: rows 1..6.
    EXPECT_EQ(read.pattern->columns[0], 0x0C);
    EXPECT_EQ(read.pattern->columns[2], 0x3F);
    EXPECT_EQ(read.pattern->columns[7], 0x0C);
    EXPECT_EQ(chain::pattern_text(*read.pattern), heart_text);
}

TEST_F(PatternFiles, SavedPatternsReadBackTheSame)
{
    // A fixed seed gives the same twenty random patterns on every run; the all-dark and all-lit
    // patterns come first as the extremes.
    std::mt19937 random(7);
    const fs::path path = folder / "obrazec.txt";
    std::vector<chain::Pattern> patterns = {chain::Pattern{}, chain::Pattern{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}};
    for (int i = 0; i < 20; ++i) {
        chain::Pattern pattern;
        for (auto& column : pattern.columns)
            column = static_cast<std::uint8_t>(random());
        patterns.push_back(pattern);
    }
    // Each pattern overwrites the same file, so every round goes through the disk and
    // load_pattern_file.
    for (const chain::Pattern& pattern : patterns) {
        write_text(path, chain::pattern_text(pattern));
        const chain::PatternRead read = chain::load_pattern_file(path);
        ASSERT_TRUE(read.pattern) << chain::describe(read.error);
        EXPECT_EQ(*read.pattern, pattern);
    }
}

// Files from other editors: CR LF, no line end after the last row, a byte order mark.
TEST_F(PatternFiles, LineEndsAndAByteOrderMarkAreTolerated)
{
    std::string crlf;
    for (char c : heart_text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Cutting the last 2 characters from the CR LF text drops its whole final line end, not just
    // the LF.
    const std::string variants[] = {
        heart_text.substr(0, heart_text.size() - 1),
        crlf,
        crlf.substr(0, crlf.size() - 2),
        "\xEF\xBB\xBF" + heart_text,
        "\xEF\xBB\xBF" + crlf,
    };
    // The heart read from the plain LF text is what every variant must equal.
    const chain::Pattern heart = *chain::read_pattern(heart_text).pattern;
    for (const std::string& text : variants) {
        const chain::PatternRead read = chain::read_pattern(text);
        ASSERT_TRUE(read.pattern) << chain::describe(read.error);
        EXPECT_EQ(*read.pattern, heart);
    }
}

// A text that is no pattern, and where and why the reader says it is not.
struct Fault {
    std::string text;
    // Line and column are where the reader points, counted from 1; says need only occur somewhere
    // in the message, since it is searched with find.
    std::size_t line;
    std::size_t column;
    const char* says;
};

TEST_F(PatternFiles, AWrongFileIsToldByLineAndColumn)
{
    // One row is eight characters plus LF, so seven_rows is one row short of a pattern.
    const std::string row = "#.#.#.#.\n";
    std::string seven_rows;
    for (int i = 0; i < 7; ++i)
        seven_rows += row;
    const Fault cases[] = {
        {"", 1, 1, "soubor je prázdný"},
        {"\xEF\xBB\xBF", 1, 1, "soubor je prázdný"},
        {"\n", 1, 1, "řádek má jen 0 znaků"},
        {seven_rows, 8, 1, "soubor končí po 7 řádcích"},
        {seven_rows.substr(0, seven_rows.size() - 1), 8, 1, "soubor končí po 7 řádcích"},
        {row + "#.#.#.#\n" + seven_rows, 2, 8, "řádek má jen 7 znaků"},
        {row + "#.#.\r\n", 2, 5, "řádek má jen 4 znaky"},
        {"#.#.#.#.#\n" + seven_rows, 1, 9, "řádek je delší než 8 znaků"},
        {seven_rows + row + "\n", 9, 1, "za 8. řádkem už nemá nic být"},
        {seven_rows + row + row, 9, 1, "za 8. řádkem"},
        {row + row + "#.#.x.#.\n" + seven_rows, 3, 5, "znak „x“ tam nepatří"},
        {row + "#O######\n", 2, 2, "znak „O“"},
        {"#\t######\n", 1, 2, "znak U+0009"},
        {"###Ž####\n", 1, 4, "znak „Ž“"},
        {"#.#.#.#.\r#.#.#.#.\r", 1, 9, "CR bez LF"},
        {std::string("#.#\0#.#.\n", 9), 1, 4, "znak U+0000"},
        {"\x89PNG\r\n\x1a\n", 1, 1, "bajt 0x89, který není text v UTF-8"},
        {"#.#.#.#." + std::string(40, '\n'), 2, 1, "řádek má jen 0 znaků"},
    };
    for (const Fault& c : cases) {
        SCOPED_TRACE(c.says);
        const chain::PatternRead read = chain::read_pattern(c.text);
        ASSERT_FALSE(read.pattern);
        EXPECT_EQ(read.error.line, c.line);
        EXPECT_EQ(read.error.column, c.column);
        EXPECT_NE(read.error.what.find(c.says), std::string::npos) << read.error.what;
        // rfind at position 0 tests that the description begins with the line-and-column prefix.
        EXPECT_EQ(chain::describe(read.error).rfind("řádek " + std::to_string(c.line) + ", sloupec " +
                                                        std::to_string(c.column) + ": ", 0),
                  0u)
            << chain::describe(read.error);
    }
}

// Files that are no patterns at all, read from the disk: a picture's header, random
// bytes, 10 MB of one long line and 10 MB of good rows.
TEST_F(PatternFiles, BinaryAndHugeFilesAreRefusedAtTheirFirstFault)
{
    std::mt19937 random(11);
    std::string noise(4096, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    std::string rows;
    while (rows.size() < 10'000'000)
        rows += "########\n";
    struct Case {
        std::string text;
        std::size_t line;
        std::size_t column;
    };
    const Case cases[] = {
        {"\x89PNG\r\n\x1a\n" + noise, 1, 1},
        {std::string(10'000'000, '#'), 1, 9},
        {rows, 9, 1},
    };
    const fs::path path = folder / "cizi.bin";
    for (const Case& c : cases) {
        write_text(path, c.text);
        const chain::PatternRead read = chain::load_pattern_file(path);
        ASSERT_FALSE(read.pattern);
        EXPECT_EQ(read.error.line, c.line);
        EXPECT_EQ(read.error.column, c.column);
    }
    // For the noise alone, only refusal is checked, not where it is blamed.
    write_text(path, noise);
    EXPECT_FALSE(chain::load_pattern_file(path).pattern);
}

TEST_F(PatternFiles, AFileThatCannotBeReadSaysWhy)
{
    const chain::PatternRead missing = chain::load_pattern_file(folder / "neni.txt");
    ASSERT_FALSE(missing.pattern);
    EXPECT_EQ(missing.error.line, 0u);
    EXPECT_EQ(chain::describe(missing.error).rfind("nelze otevřít: ", 0), 0u) << chain::describe(missing.error);
}

// ---------------------------------------------------------------------------------------
// Files the size of a display of many modules, and files of several frames

std::string rows_of(std::size_t count, const std::string& row)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += row + "\n";
    return text;
}

// A faulty read must give no frames at all, even when whole frames came before the fault, as in
// the read_frames cases below.
void expect_fault(const chain::FramesRead& read, const Fault& fault)
{
    EXPECT_TRUE(read.frames.empty()) << fault.says;
    EXPECT_EQ(read.error.line, fault.line) << fault.says;
    EXPECT_EQ(read.error.column, fault.column) << fault.says;
    EXPECT_NE(read.error.what.find(fault.says), std::string::npos) << read.error.what;
}

// A 16 × 8 frame: a diagonal from the top left, and the right column lit.
chain::Frame two_modules()
{
    // set takes the column, then the row: set(k, k) draws the diagonal and set(15, k) lights
    // column 15.
    chain::Frame frame(16, 8);
    for (unsigned k = 0; k < 8; ++k) {
        frame.set(k, k, true);
        frame.set(15, k, true);
    }
    return frame;
}

TEST_F(PatternFiles, ADisplaySizedFileIsOneFrame)
{
    const chain::Frame frame = two_modules();
    const std::string text = chain::frame_text(frame);
    // Row 0 has column 0 lit from the diagonal and column 15 lit, which with its LF makes 17
    // characters.
    EXPECT_EQ(text.substr(0, 17), "#..............#\n");
    const chain::FramesRead read = chain::read_frame(text, 16, 8);
    ASSERT_EQ(read.frames.size(), 1u) << chain::describe(read.error);
    EXPECT_EQ(read.frames[0], frame);
    // The 8 × 8 reader is the same reader at its size.
    const chain::FramesRead heart = chain::read_frame(heart_text, 8, 8);
    ASSERT_EQ(heart.frames.size(), 1u);
    EXPECT_EQ(chain::frame_text(heart.frames[0]), heart_text);
    // Through a file.
    const fs::path path = folder / "displej.txt";
    write_text(path, text);
    // With false, exactly one frame is asked for; a second frame in the file is then a fault.
    const chain::FramesRead loaded = chain::load_frames_file(path, 16, 8, false);
    ASSERT_EQ(loaded.frames.size(), 1u) << chain::describe(loaded.error);
    EXPECT_EQ(loaded.frames[0], frame);
    // Bad sizes throw invalid_argument instead of coming back as a fault with a line and column.
    EXPECT_THROW(chain::read_frame(text, 12, 8), std::invalid_argument);  // no display is 12 wide
    EXPECT_THROW(chain::read_frames(text, 16, 0), std::invalid_argument);
}

TEST_F(PatternFiles, ADisplaySizedFileThatIsWrongSaysWhereAtItsSize)
{
    const std::string row = std::string(16, '.');
    // At width 16 the messages name the wanted size, and a row of 8 characters is blamed at column
    // 9.
    const Fault cases[] = {
        {"", 1, 1, "soubor je prázdný; obrazec je 8 řádků po 16 znacích # a ."},
        {rows_of(8, std::string(8, '.')), 1, 9, "řádek má jen 8 znaků, má jich mít 16"},
        {rows_of(7, row), 8, 1, "soubor končí po 7 řádcích, obrazec jich má 8"},
        {rows_of(8, row + "#"), 1, 17, "řádek je delší než 16 znaků"},
        {rows_of(9, row), 9, 1, "za 8. řádkem už nemá nic být"},
    };
    for (const Fault& c : cases)
        expect_fault(chain::read_frame(c.text, 16, 8), c);
}

TEST_F(PatternFiles, FramesAreSeparatedByBlankLines)
{
    const chain::Frame first = two_modules();
    chain::Frame second(16, 8);
    second.set(3, 4, true);
    const chain::Frame third(16, 8);
    std::string crlf;
    for (const char c : chain::frame_text(second))
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The frames are first; second in CR LF; three blank lines; third, which is all dark; then two
    // trailing blank lines. Mixed line ends and extra blank lines are all accepted.
    const std::string text = chain::frame_text(first) + "\n" + crlf + "\r\n\n\n" + chain::frame_text(third) + "\n\n";
    const chain::FramesRead read = chain::read_frames(text, 16, 8);
    ASSERT_TRUE(read.error.what.empty()) << chain::describe(read.error);
    EXPECT_EQ(read.frames, (std::vector<chain::Frame>{first, second, third}));
    // One frame, with or without its last line end, is a file of frames too.
    EXPECT_EQ(chain::read_frames(chain::frame_text(first), 16, 8).frames.size(), 1u);
    // 16 × 8 + 7 = 135 characters keeps eight 16-character rows and seven LFs, so only the last LF
    // is cut.
    const std::string cut = chain::frame_text(first).substr(0, 16 * 8 + 7);
    EXPECT_EQ(chain::read_frames(cut, 16, 8).frames.size(), 1u);

    // Faults count lines from the top of the file.
    const std::string row(16, '.');
    const Fault cases[] = {
        {rows_of(16, row), 9, 1, "za 8 řádky obrazce přijde prázdný řádek, pak další obrazec"},
        {rows_of(8, row) + "\n" + rows_of(3, row), 13, 1, "soubor končí po 12 řádcích, obrazec jich má 8"},
        {rows_of(8, row) + "\n\n" + rows_of(2, row) + "..x\n", 13, 3, "znak „x“ tam nepatří"},
    };
    for (const Fault& c : cases)
        expect_fault(chain::read_frames(c.text, 16, 8), c);

    const fs::path path = folder / "snimky.txt";
    write_text(path, text);
    EXPECT_EQ(chain::load_frames_file(path, 16, 8, true).frames.size(), 3u);
    EXPECT_EQ(chain::load_frames_file(path, 16, 8, false).error.line, 9u);  // one frame asked for
    EXPECT_EQ(chain::describe(chain::load_frames_file(folder / "neni.txt", 16, 8, true).error).rfind("nelze otevřít: ", 0), 0u);
}

}  // namespace
