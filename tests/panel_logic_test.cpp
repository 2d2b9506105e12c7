#include "chain/chain.h"
#include "panel/byte_entry.h"
#include "panel/number_text.h"
#include "panel/tick_step.h"

#include <gtest/gtest.h>

#include <cmath>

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

TEST(TickStep, SmallestOneTwoOrFiveTimesAPowerOfTenAtLeastTheGapApart)
{
    struct Case {
        double ns_per_pixel;
        double min_pixels;
        double step;
    };
    const Case cases[] = {
        {1000, 70, 1e5},          // 70 µs wanted: 50 µs is too close
        {50, 70, 5000},           // the strip's finest zoom
        {10, 100, 1000},          // exact powers of ten are steps themselves
        {1, 1, 1},
        {1e6, 1, 1e6},
        {2, 1, 2},                // and so are exact twos and fives
        {5, 1, 5},
        {1000.001, 1, 2000},      // just over a boundary takes the next step
        {2000.001, 1, 5000},
        {5000.001, 1, 10000},
        {999.999, 1, 1000},       // just under takes the boundary
        {1999.999, 1, 2000},
        {4999.999, 1, 5000},
        {1e12, 70, 1e14},         // hours per pixel
        {3e15, 1, 5e15},
        {1e-3, 70, 0.1},          // far below a nanosecond
        {1.5e-9, 1, 2e-9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ns_per_pixel << " ns/px, " << c.min_pixels << " px");
        EXPECT_DOUBLE_EQ(panel::tick_step_ns(c.ns_per_pixel, c.min_pixels), c.step);
    }
    // The last double on either side of a power of ten.
    EXPECT_DOUBLE_EQ(panel::tick_step_ns(std::nextafter(1000.0, 0.0), 1), 1000);
    EXPECT_DOUBLE_EQ(panel::tick_step_ns(std::nextafter(1000.0, 2000.0), 1), 2000);
}

}  // namespace
