// POČET IO and ZÁPIS DO IO Č. as a write reads them: a module of the chain, or the box
// that is wrong, named. And the word the confirm sends.
#include "panel/module_choice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(ModuleChoice, AWholeTargetWithinAWholeCountNamesAModule)
{
    struct Case {
        double count;
        double target;
        std::uint64_t module;  // 0: refused
        const char* box;       // named when refused
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {4, 1, 1, ""},         {4, 4, 4, ""},           {1, 1, 1, ""},         {9, 3, 3, ""},
        {4, 5, 0, "ZÁPIS"},    {4, 0, 0, "ZÁPIS"},      {4, 2.5, 0, "ZÁPIS"},  {4, -1, 0, "ZÁPIS"},
        {4, nan, 0, "ZÁPIS"},  {4, inf, 0, "ZÁPIS"},    {0, 1, 0, "POČET"},    {2.5, 2, 0, "POČET"},
        {-4, 1, 0, "POČET"},   {nan, 1, 0, "POČET"},    {inf, 1, 0, "POČET"},  {1e300, 1, 0, "POČET"},
        {0, 0, 0, "POČET"},    // an empty form: the count is named first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + ", " + std::to_string(c.target));
        const auto choice = panel::module_choice(c.count, c.target);
        if (c.module) {
            ASSERT_TRUE(std::holds_alternative<panel::ModuleChoice>(choice));
            EXPECT_EQ(std::get<panel::ModuleChoice>(choice).module, c.module);
            EXPECT_EQ(std::get<panel::ModuleChoice>(choice).modules, static_cast<std::uint64_t>(c.count));
        } else {
            ASSERT_TRUE(std::holds_alternative<panel::Refusal>(choice));
            EXPECT_EQ(std::get<panel::Refusal>(choice).text.rfind(c.box, 0), 0u) << std::get<panel::Refusal>(choice).text;
        }
    }
    EXPECT_EQ(std::get<panel::Refusal>(panel::module_choice(4, 7)).text,
              "ZÁPIS DO IO Č. musí být celé číslo od 1 do 4 (POČET IO)");
}

TEST(HandEntry, TheWordIsTheLastTwoBytesSinceItWasForgotten)
{
    panel::HandEntry entry;
    EXPECT_FALSE(entry.word());
    entry.shifted(10);
    EXPECT_FALSE(entry.word());
    entry.shifted(15);
    EXPECT_EQ(entry.word(), (std::array<std::uint8_t, 2>{10, 15}));
    entry.shifted(3);  // three lines typed: the last two make the word
    EXPECT_EQ(entry.word(), (std::array<std::uint8_t, 2>{15, 3}));
    entry.forget();
    EXPECT_FALSE(entry.word());
    entry.shifted(7);
    EXPECT_FALSE(entry.word());  // one byte since: no word, not half of an old one
}

}  // namespace

// The two boxes read once as counts: a command to the whole chain passes as often as
// the count reaches from 1, a write to one module needs whole numbers, and the target
// is kept whole whatever the count says.
TEST(ModuleNumbers, TheBoxesBecomeCountsOnce)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double count;
        double target;
        std::uint64_t passes;
        std::uint64_t modules;  // 0: refused
        std::uint64_t whole_target;  // 0: none
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},     {4, 3, 4, 4, 3},   {2.5, 2, 2, 0, 2},     {4, 1.5, 4, 4, 0},
        {-3, -1, 0, 0, 0},   {nan, nan, 0, 0, 0}, {1e300, 7, 0, 0, 7}, {4, 9, 4, 4, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + ", " + std::to_string(c.target));
        const auto numbers = panel::ModuleNumbers::read(c.count, c.target);
        EXPECT_EQ(numbers.passes, c.passes);
        if (c.modules != 0)
            EXPECT_EQ(std::get<std::uint64_t>(numbers.modules), c.modules);
        else
            EXPECT_TRUE(std::holds_alternative<panel::Refusal>(numbers.modules));
        EXPECT_EQ(numbers.target.value_or(0), c.whole_target);
    }
    // Nothing typed yet: the count is named, as the form's boxes start empty.
    EXPECT_EQ(std::get<panel::Refusal>(panel::ModuleNumbers{}.choice()).text.rfind("POČET", 0), 0u);
}
