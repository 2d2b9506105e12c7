#include "chain/chain.h"
#include "panel/byte_entry.h"
#include "panel/number_text.h"

#include <gtest/gtest.h>

namespace {

TEST(TextToNumber, ReadsTheLeadingNumberAndIgnoresTheRest)
{
    struct Case {
        std::u16string_view text;
        double value;
    };
    const Case cases[] = {
        {u"", 0},          {u"abc", 0},        {u"4", 4},          {u"12abc", 12},
        {u"  \t\n7", 7},   {u"\r\n5\r\n", 5},  {u"-1", -1},        {u"+3", 3},
        {u"2.5", 2.5},     {u".5", 0.5},       {u"1e3", 1000},     {u"1D2", 100},
        {u"12E", 12},      {u"12e+", 12},      {u"3 4", 3},        {u"-", 0},
        {u".", 0},         {u"1e999", 0},      {u"x12", 0},        {u"\u00A012", 0},
        {u"COM1:9600", 0}, {u"0007", 7},       {u"1,5", 1},        {u"٣", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.text)));
        EXPECT_DOUBLE_EQ(panel::text_to_number(c.text), c.value);
    }
}

TEST(NumberToText, PlainDecimalDigits)
{
    EXPECT_EQ(panel::number_to_text(0), u"0");
    EXPECT_EQ(panel::number_to_text(255), u"255");
    EXPECT_EQ(panel::number_to_text(-3), u"-3");
}

// What one change of the byte entry box shifts out, as the operator types.
TEST(ByteEntry, SendsTheLineJustEndedThroughTheFiveCharacterWindow)
{
    struct Case {
        std::u16string_view text;
        std::optional<int> sent;  // the byte, or nothing
    };
    const Case cases[] = {
        {u"", std::nullopt},
        {u"12", std::nullopt},
        {u"12\r\n", 12},
        {u"12\r\n255\r\n", 255},
        {u"1234\r\n", 234},
        {u"300\r\n", 44},
        {u"-1\r\n", 255},
        {u"12\r\n7", std::nullopt},  // a digit after Enter waits for the next Enter
        {u"12\r\n7\r\n", 7},         // the window starts with the earlier CR
        {u"255\r\n15\r\n", 15},
        {u"abc\r\n", 0},
        {u"\r\n", 0},
        {u"12\r", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.text)));
        const auto number = panel::byte_entry_number(c.text);
        ASSERT_EQ(number.has_value(), c.sent.has_value());
        if (number) {
            EXPECT_EQ(chain::byte_of(*number), *c.sent);
        }
    }
}

}  // namespace
