// Text on a display of matrix modules: the font covers what Czech and Slovak write,
// text becomes columns or is refused naming every character the font lacks, and placed
// or scrolled text reaches the chips' digit registers column by column.
#include "chain/arrangement.h"
#include "chain/matrix_font.h"
#include "chain/matrix_text.h"
#include "chain/utf8.h"
#include "chain/write_frame.h"
#include "support/virtual_bench.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace {

using testing_support::VirtualBench;

std::u32string code_points(std::string_view utf8)
{
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();)
        out += *chain::utf8::next_code_point(utf8, i);
    return out;
}

const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                            "áäčďéěíĺľňóôŕřšťúůýž"
                            "ÁÄČĎÉĚÍĹĽŇÓÔŔŘŠŤÚŮÝŽ";
const std::string digits_and_signs = "0123456789.,:;!?-+=/()'\"%*#&_<> °";

TEST(MatrixFont, DrawsEveryCharacterAskedForEachItsOwnWay)
{
    const chain::MatrixFont& font = chain::MatrixFont::builtin();
    // Each glyph's columns as bytes of a string: GCC 12 at -O3 warns falsely on a set of vectors.
    std::set<std::string> seen;
    for (const char32_t c : code_points(letters + digits_and_signs)) {
        std::string name;
        chain::utf8::append(name, c);
        const chain::Glyph* glyph = font.glyph(c);
        ASSERT_NE(glyph, nullptr) << name;
        ASSERT_FALSE(glyph->columns.empty()) << name;
        EXPECT_LE(glyph->columns.size(), 8u) << name;
        if (c != U' ') {
            // The spacing is the text's, not the glyph's: no dark column at either side.
            EXPECT_NE(glyph->columns.front(), 0) << name;
            EXPECT_NE(glyph->columns.back(), 0) << name;
        }
        EXPECT_TRUE(seen.insert(std::string(glyph->columns.begin(), glyph->columns.end())).second) << name << " looks like another character";
    }
    EXPECT_EQ(font.glyphs().size(), seen.size()) << "characters drawn beyond those asked for are not checked here";
}

// Rows of a glyph, as a mask of its columns' bits.
std::vector<std::uint8_t> rows_of(char32_t c, std::uint8_t mask)
{
    std::vector<std::uint8_t> out;
    for (const std::uint8_t column : chain::MatrixFont::builtin().glyph(c)->columns)
        out.push_back(static_cast<std::uint8_t>(column & mask));
    return out;
}

TEST(MatrixFont, AccentsSitAboveTheLettersTheyMark)
{
    // A small letter with an accent is its plain letter below row 2, and the accent
    // lights rows 0-1, which the plain letter leaves dark.
    const std::u32string marked = code_points("áäčéěňóôŕřšúůýž");
    const std::u32string plain = code_points("aaceenoorrsuuyz");
    for (std::size_t k = 0; k < marked.size(); ++k) {
        SCOPED_TRACE(static_cast<unsigned>(marked[k]));
        EXPECT_EQ(rows_of(marked[k], 0xFC), rows_of(plain[k], 0xFC));
        EXPECT_NE(rows_of(marked[k], 0x03), rows_of(plain[k], 0x03));
        EXPECT_EQ(rows_of(plain[k], 0x03), std::vector<std::uint8_t>(rows_of(plain[k], 0x03).size(), 0));
    }
    // Capitals with an accent in row 0 over the same letter share the body below it.
    for (const auto& [first, second] : {std::pair{U'Á', U'Ä'}, {U'É', U'Ě'}, {U'Ŕ', U'Ř'}, {U'Ú', U'Ů'}}) {
        EXPECT_EQ(rows_of(first, 0xFE), rows_of(second, 0xFE)) << static_cast<unsigned>(first);
        EXPECT_NE(rows_of(first, 0x01), rows_of(second, 0x01)) << static_cast<unsigned>(first);
    }
}

TEST(MatrixFont, AMisdrawnFontIsRefusedAtItsLine)
{
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"= A\n#\n#\n#\n#\n#\n#\n#\n", "font line 8: the last glyph has fewer than eight rows"},
        {"= A\n#\n##\n", "font line 3: a glyph's rows are all as wide"},
        {"= A\n#\n#\nx\n", "font line 4: a glyph row is '#' and '.' only"},
        {"A\n", "font line 1: expected '= X'"},
        {"= AB\n", "font line 1: a glyph names one character"},
        {"= U+zz\n", "font line 1: bad code point"},
        {"= A\n#\n#\n#\n#\n#\n#\n#\n#\n= A\n", "font line 10: a character drawn twice"},
    };
    for (const Case& c : cases) {
        try {
            chain::MatrixFont::parse(c.text);
            ADD_FAILURE() << c.text << " was taken";
        } catch (const std::invalid_argument& fault) {
            EXPECT_TRUE(std::string(fault.what()).starts_with(c.says)) << fault.what();
        }
    }
    const auto space = chain::MatrixFont::parse("; a comment\n\n= U+0020\n..\n..\n..\n..\n..\n..\n..\n..\n");
    ASSERT_NE(space.glyph(U' '), nullptr);
    EXPECT_EQ(space.glyph(U' ')->columns, (std::vector<std::uint8_t>{0, 0}));
}

// ---------------------------------------------------------------------------------------
// Rendering

std::vector<std::uint8_t> glyph_columns(char32_t c) { return chain::MatrixFont::builtin().glyph(c)->columns; }

TEST(RenderText, GlyphsWithOneDarkColumnBetween)
{
    const chain::MatrixText text = chain::render_text("Ař");
    ASSERT_TRUE(text.ok()) << text.refusal;
    std::vector<std::uint8_t> expected = glyph_columns(U'A');
    expected.push_back(0);
    const auto r = glyph_columns(U'ř');
    expected.insert(expected.end(), r.begin(), r.end());
    EXPECT_EQ(text.columns, expected);
    EXPECT_TRUE(chain::render_text("").columns.empty());
}

TEST(RenderText, CharactersTheFontLacksAreAllNamedAndNothingIsDrawn)
{
    struct Case {
        const char* text;
        const char* refusal;
    };
    const Case cases[] = {
        {"Cena 5 €", "písmo nemá znak „€“"},
        {"a@b€c@\tß", "písmo nemá znaky „@“, „€“, U+0009, „ß“"},
        {"ahoj\xC3", "text není platné UTF-8"},
        {"ö\xFF", "písmo nemá znak „ö“; text není platné UTF-8"},
    };
    for (const Case& c : cases) {
        const chain::MatrixText text = chain::render_text(c.text);
        EXPECT_EQ(text.refusal, c.refusal) << c.text;
        EXPECT_TRUE(text.columns.empty()) << c.text;
    }
}

// ---------------------------------------------------------------------------------------
// Placing and scrolling

// Which columns of a one-row frame are lit, as '#' and '.'.
std::string lit_columns(const chain::Frame& frame, unsigned row)
{
    std::string out;
    for (unsigned x = 0; x < frame.width(); ++x)
        out += frame.lit(x, row) ? '#' : '.';
    return out;
}

TEST(PlaceText, LeftCentredOrRightOnTheWidth)
{
    // Five columns lit in the top row, one a column: x marks them.
    const std::vector<std::uint8_t> five(5, 0x01);
    const std::vector<std::uint8_t> twelve(12, 0x01);
    struct Case {
        const std::vector<std::uint8_t>* columns;
        chain::Align align;
        const char* row;
    };
    const Case cases[] = {
        {&five, chain::Align::left, "#####..."},   {&five, chain::Align::centre, ".#####.."},
        {&five, chain::Align::right, "...#####"},  {&twelve, chain::Align::left, "########"},
        {&twelve, chain::Align::centre, "########"}, {&twelve, chain::Align::right, "########"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lit_columns(chain::placed(*c.columns, 8, 8, c.align), 0), c.row);
    // Eight rows high on a display of 16, the text sits in rows 4..11.
    const chain::Frame tall = chain::placed(five, 8, 16, chain::Align::left);
    EXPECT_EQ(lit_columns(tall, 3), "........");
    EXPECT_EQ(lit_columns(tall, 4), "#####...");
    // Too wide, the placement says which part shows: start, middle or end.
    std::vector<std::uint8_t> ramp;
    for (unsigned k = 0; k < 12; ++k)
        ramp.push_back(static_cast<std::uint8_t>(k % 2 == 0 ? 0x01 : 0x02));
    ramp[0] = 0x80;
    ramp[11] = 0x40;
    EXPECT_TRUE(chain::placed(ramp, 8, 8, chain::Align::left).lit(0, 7));
    EXPECT_TRUE(chain::placed(ramp, 8, 8, chain::Align::right).lit(7, 6));
    EXPECT_TRUE(chain::placed(ramp, 8, 8, chain::Align::centre).lit(0, 0));  // column 2 at the left edge
}

TEST(ScrollText, StepsAndEnds)
{
    const std::vector<std::uint8_t> three(3, 0x01);
    struct Case {
        bool end_on_last_frame;
        std::optional<std::uint64_t> passes;
        std::optional<std::uint64_t> steps;
        const char* last_row;
    };
    const Case cases[] = {
        {false, 1, 8 + 3, "........"},        // enters, crosses, leaves
        {true, 1, 3, ".....###"},             // stops with its end at the right edge
        {false, 2, 2 * 11, "........"},
        {true, 3, 2 * 11 + 3, ".....###"},
        {false, 0, 0, "........"},
    };
    for (const Case& c : cases) {
        const chain::Scroll scroll{three, 8, 8, c.end_on_last_frame, c.passes};
        EXPECT_EQ(scroll.steps(), c.steps);
        EXPECT_EQ(lit_columns(scroll.frame(c.steps.value_or(1) == 0 ? 0 : *c.steps - 1), 0), c.last_row);
        EXPECT_EQ(scroll.frame(1000), scroll.frame(c.steps.value_or(1) == 0 ? 0 : *c.steps - 1));  // past the end: the last
    }
    const chain::Scroll forever{three, 8, 8, false, std::nullopt};
    EXPECT_EQ(forever.steps(), std::nullopt);
    EXPECT_EQ(lit_columns(forever.frame(0), 0), ".......#");
    EXPECT_EQ(lit_columns(forever.frame(4), 0), "...###..");
    EXPECT_EQ(forever.frame(4 + 11 * 1000), forever.frame(4));
}

// The pangram across four modules in a row, scrolled once through: after every step,
// every column of the display is the text's column there in the modules' digit
// registers, module 1 at the left, digit 0 its left column.
TEST(ScrollText, PangramAcrossFourModulesColumnByColumn)
{
    const chain::MatrixText text = chain::render_text("Příliš žluťoučký kůň");
    ASSERT_TRUE(text.ok()) << text.refusal;
    ASSERT_GT(text.columns.size(), 32u);
    const auto arrangement = std::get<chain::Arrangement>(chain::parse_arrangement("4x1"));
    const chain::Scroll scroll{text.columns, arrangement.width(), arrangement.height(), false, 1};

    VirtualBench bench(4, 10'000);
    auto link = bench.link();
    chain::SentFrame sent;
    const std::uint64_t steps = *scroll.steps();
    for (std::uint64_t step = 0; step < steps; ++step) {
        bench.chain().clear_record();
        chain::write_frame(link, arrangement, scroll.frame(step), sent, {step == 0, 8});
        if (step > 0) {
            EXPECT_LE(bench.chain().latches().size(), 8u) << "step " << step;
        }
        const auto left = 31 - static_cast<std::int64_t>(step);  // where the text's column 0 is
        for (unsigned x = 0; x < 32; ++x) {
            const std::int64_t i = static_cast<std::int64_t>(x) - left;
            const std::uint8_t expected =
                i >= 0 && i < static_cast<std::int64_t>(text.columns.size()) ? text.columns[static_cast<std::size_t>(i)] : 0;
            ASSERT_EQ(bench.module(static_cast<int>(x / 8 + 1)).digit(x % 8), expected) << "step " << step << ", x " << x;
        }
    }
    EXPECT_TRUE(bench.chain().violations().empty());
}

// Placed still, the pangram's start fills the display; a character the font lacks
// stops the text before anything is sent.
TEST(PlaceText, PangramStartOnFourModules)
{
    const chain::MatrixText text = chain::render_text("Příliš žluťoučký kůň");
    const auto arrangement = std::get<chain::Arrangement>(chain::parse_arrangement("4x1,top-right,180"));
    VirtualBench bench(4, 10'000);
    auto link = bench.link();
    chain::SentFrame sent;
    chain::write_frame(link, arrangement, chain::placed(text.columns, 32, 8, chain::Align::left), sent, {true, 8});
    // Module 4 at the left, turned half round: its digit 7 is the display's column 0,
    // with the rows upside down.
    for (unsigned x = 0; x < 32; ++x) {
        std::uint8_t flipped = 0;
        for (unsigned row = 0; row < 8; ++row)
            if ((unsigned{text.columns[x]} >> row) & 1u)
                flipped = static_cast<std::uint8_t>(flipped | 1u << (7 - row));
        EXPECT_EQ(bench.module(static_cast<int>(4 - x / 8)).digit(7 - x % 8), flipped) << "x " << x;
    }
}

}  // namespace
