// The parts of bodosvit-cli's logic with edges of their own: numbers as typed, script
// lines split into words, and segment patterns read as characters.
#include "chip/registers.h"
#include "cli/numbers.h"
#include "cli/registry.h"
#include "cli/script.h"
#include "cli/show.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CliNumbers, DecimalOrHexadecimalWholeNumbersWithinTheirLimit)
{
    struct Case {
        const char* text;
        std::uint64_t max;
        std::optional<std::uint64_t> value;
    };
    const Case cases[] = {
        {"0", 255, 0},          {"255", 255, 255},          {"256", 255, std::nullopt},
        {"0x0C", 15, 12},       {"0XfF", 255, 255},         {"0x100", 255, std::nullopt},
        {"010", 255, 10},       {"0x", 255, std::nullopt},  {"", 255, std::nullopt},
        {"-1", 255, std::nullopt}, {"+1", 255, std::nullopt}, {" 1", 255, std::nullopt},
        {"1 ", 255, std::nullopt}, {"1.0", 255, std::nullopt}, {"12abc", 255, std::nullopt},
        {"0x-1", 255, std::nullopt}, {"18446744073709551616", UINT64_MAX, std::nullopt},
        {"18446744073709551615", UINT64_MAX, UINT64_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cli::parse_number(c.text, c.max), c.value);
    }
}

TEST(CliScript, LinesSplitIntoWordsAsAShellWouldSplitThem)
{
    using Words = std::vector<std::string>;
    struct Case {
        const char* line;
        Words words;
    };
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"# only a remark", {}},
        {"on", {"on"}},
        {"  write   --module 2\t10 8  \r", {"write", "--module", "2", "10", "8"}},
        {"on # remark", {"on"}},
        {"text a#b", {"text", "a#b"}},
        {"text \"two words\" 'and # more'", {"text", "two words", "and # more"}},
        {"text \"say \\\"hi\\\" \\\\ there\"", {"text", "say \"hi\" \\ there"}},
        {"text 'no \\escape'", {"text", "no \\escape"}},
        {"text a\"b c\"d", {"text", "ab cd"}},
        {"text \"\"", {"text", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto split = cli::split_line(c.line);
        ASSERT_TRUE(std::holds_alternative<Words>(split));
        EXPECT_EQ(std::get<Words>(split), c.words);
    }
    for (const char* open : {"text \"abc", "text 'abc", "text \"abc\\\""}) {
        SCOPED_TRACE(open);
        EXPECT_TRUE(std::holds_alternative<cli::SplitError>(cli::split_line(open)));
    }
}

TEST(CliShow, EveryCodeBCharacterReadsBackAndTheDecimalPointIsLeftOut)
{
    const std::string font = "0123456789-EHLP ";
    for (std::size_t code = 0; code < chip::code_b_segments.size(); ++code) {
        EXPECT_EQ(cli::glyph_of(chip::code_b_segments[code]), font[code]) << code;
        EXPECT_EQ(cli::glyph_of(chip::code_b_segments[code] | chip::decimal_point), font[code]) << code;
    }
    EXPECT_EQ(cli::glyph_of(0x77), 'A');
    EXPECT_EQ(cli::glyph_of(0x7F & ~0x01), '0');  // 8 without its middle bar is a 0
    EXPECT_EQ(cli::glyph_of(0x40), '?');           // the top bar alone is no character
}

TEST(CliShow, ViewListsAreKnownNamesSeparatedByCommas)
{
    using cli::View;
    EXPECT_EQ(cli::parse_views("matrix"), std::vector<View>{View::matrix});
    EXPECT_EQ(cli::parse_views("digits,registers,latches"),
              (std::vector<View>{View::digits, View::registers, View::latches}));
    for (const char* bad : {"", ",", "matrix,", "Matrix", "matrix digits", "all"})
        EXPECT_EQ(cli::parse_views(bad), std::nullopt) << bad;
}

// The table the command line reads is the one script lines read, less `run`: a script
// that could run files could run itself.
TEST(CliRegistry, ScriptLinesReadTheSameTableButRunNoFiles)
{
    const std::string everywhere = cli::subcommand_list(cli::Place::command_line);
    const std::string in_scripts = cli::subcommand_list(cli::Place::script);
    for (const cli::Subcommand* command : cli::subcommand_table()) {
        SCOPED_TRACE(command->name);
        EXPECT_TRUE(cli::is_subcommand(command->name, cli::Place::command_line));
        EXPECT_NE(everywhere.find(command->name), std::string::npos);
        const cli::ScriptLine line = cli::parse_script_line({command->name, "--help"});
        EXPECT_EQ(line.action, nullptr);
        if (command->in_scripts) {
            EXPECT_EQ(line.error, "");
            EXPECT_NE(line.help.find(std::string("Použití: bodosvit-cli ") + command->name), std::string::npos);
        } else {
            EXPECT_EQ(line.error, std::string("neznámý příkaz: ") + command->name);
            EXPECT_FALSE(cli::is_subcommand(command->name, cli::Place::script));
        }
    }
    EXPECT_EQ(in_scripts.find("run"), std::string::npos);
    EXPECT_FALSE(cli::is_subcommand("blink", cli::Place::command_line));
}

}  // namespace
