#include "panel/byte_entry.h"
#include "panel/number_text.h"
#include "panel/status_text.h"
#include "panel/tick_step.h"
#include "panel/typed_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
            EXPECT_EQ(panel::byte_of(*number), *c.sent);
        }
    }
}

TEST(ByteOf, RoundsThenKeepsTheLowEightBits)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int byte;
    };
    const Case cases[] = {
        {12, 12},    {255, 255}, {256, 0},   {300, 44},      {-1, 255},     {-256, 0},
        {12.4, 12},  {12.6, 13}, {12.5, 12}, {13.5, 14},     {-0.5, 0},     {1e300, 0},
        {4294967296.0 + 7, 7},   {-4294967296.0 - 1, 255},   {inf, 0},      {-inf, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},       {9007199254740993.0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(panel::byte_of(c.value), c.byte) << c.value;
}

// From 1 while not above the limit. Limits no count can reach would freeze the window
// for good: they give no passes.
TEST(PassesOf, FollowTheCountingRule)
{
    struct Case {
        double limit;
        std::uint64_t passes;
    };
    const Case cases[] = {
        {3, 3}, {2.5, 2}, {1, 1}, {0.99, 0}, {0, 0}, {-3, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::infinity(), 0},
        {9007199254740991.0, 9007199254740991u}, {9007199254740992.0, 0}, {1e300, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(panel::passes_of(c.limit), c.passes) << c.limit;
}

// 2k − 2 zero bytes move a word to module k. A module too far to count to (1e308
// doubles to an infinite pad count) gets nothing, as does any target below 1.
TEST(ZeroBytesTo, ReachTheTargetOrSendNothing)
{
    struct Case {
        double target;
        std::optional<std::uint64_t> zero_bytes;
    };
    const Case cases[] = {
        {1, 0},  {3, 4},  {1.5, 1}, {1.2, 0}, {9, 16},
        {0, std::nullopt}, {-2, std::nullopt}, {0.5, std::nullopt}, {1e308, std::nullopt},
        {4503599627370497.0, std::nullopt}, {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(panel::zero_bytes_to(c.target), c.zero_bytes) << c.target;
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

// Characters that would act on the status line instead of showing become visible
// stand-ins; everything else, surrogate pairs included, is kept.
TEST(ShownHarmlessly, ControlAndDirectionCharactersBecomeVisible)
{
    struct Case {
        std::u16string_view text;
        std::u16string_view shown;
    };
    const Case cases[] = {
        {u"COM1:9600,N,8,1", u"COM1:9600,N,8,1"},
        {std::u16string_view(u"a\tb\r\n\0", 6), u"a\u2409b\u240D\u240A\u2400"},
        {u"\x7F\x80\x85\x9F", u"\u2421\uFFFD\uFFFD\uFFFD"},
        {u"\u202Eabc\u202C", u"\uFFFDabc\uFFFD"},  // override and pop
        {u"\u2066\u2067\u2068\u2069\u200E\u200F\u061C", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {u"\u2028\u2029\u202A\u202B\u202D", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {u"\u05E9\u05DC\u05D5\u05DD ŘADA", u"\u05E9\u05DC\u05D5\u05DD ŘADA"},  // letters stay letters
        {u"\U0001F600x", u"\U0001F600x"},
        {std::u16string_view(u"\xD83Dx\xDE00", 3), u"\uFFFDx\uFFFD"},  // halves of a pair alone
        {std::u16string_view(u"x\xD83D", 2), u"x\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.text)));
        EXPECT_EQ(panel::shown_harmlessly(c.text), c.shown);
    }
}

TEST(Progress, TimeLeftAtThePaceSeenNeverFasterThanNominal)
{
    constexpr double word = 0.037;
    EXPECT_DOUBLE_EQ(panel::seconds_left(0, 100, 0.0, word), 100 * word);
    EXPECT_DOUBLE_EQ(panel::seconds_left(10, 100, 0.1, word), 90 * word);  // faster than nominal: a fake clock
    EXPECT_DOUBLE_EQ(panel::seconds_left(10, 100, 2.0, word), 90 * 0.2);    // slow adapter: 200 ms a word
    EXPECT_DOUBLE_EQ(panel::seconds_left(100, 100, 5.0, word), 0.0);
    EXPECT_DOUBLE_EQ(panel::seconds_left(120, 100, 5.0, word), 0.0);

    EXPECT_EQ(panel::progress_text(12, 50, 1.2, 0), u"12/50 SLOV, ZBÝVÁ 2 s");
    EXPECT_EQ(panel::progress_text(0, 400, 65.0, 2), u"0/400 SLOV, ZBÝVÁ 1 min 05 s, ČEKÁ 2");
    EXPECT_EQ(panel::progress_text(1, 200'000, 7'400.0, 0), u"1/200000 SLOV, ZBÝVÁ 2 h 03 min");
    // A count of 1e9 modules is a year's broadcast.
    EXPECT_EQ(panel::progress_text(0, 1'000'000'000, 3.7e7, 0), u"0/1000000000 SLOV, ZBÝVÁ 428 d 5 h");
    EXPECT_EQ(panel::progress_text(0, 1, std::numeric_limits<double>::infinity(), 0), u"0/1 SLOV, ZBÝVÁ ?");
}

}  // namespace
