/*
 * Turns the two module boxes, read as doubles, into counts or into a Refusal with the text to
 * show, and keeps the last two hand-shifted bytes as a register-and-data word.
 */
#include "panel/module_choice.h"

#include "panel/typed_numbers.h"

#include <cmath>

namespace panel {
namespace {

// A double stops counting at 2^53: adding 1 no longer changes it.
constexpr double countable = 9007199254740992.0;

// Takes 1, 2, 3 and so on, and turns away 0, negatives, 2.5, NaN (every comparison fails) and any
// value from 2^53 up.
bool whole_from_one(double value) { return value >= 1 && value < countable && std::floor(value) == value; }

}  // namespace

std::variant<std::uint64_t, Refusal> module_count(double ic_count)
{
    if (!whole_from_one(ic_count))
        return Refusal{"POČET IO musí být celé číslo od 1"};
    return static_cast<std::uint64_t>(ic_count);
}

std::variant<ModuleChoice, Refusal> module_choice(double ic_count, double target)
{
    return ModuleNumbers::read(ic_count, target).choice();
}

ModuleNumbers ModuleNumbers::read(double ic_count, double target)
{
    ModuleNumbers numbers;
    numbers.passes = passes_of(ic_count);
    numbers.modules = module_count(ic_count);
    // A target that fails the test stays empty, so choice() refuses it with the count's range.
    if (whole_from_one(target))
        numbers.target = static_cast<std::uint64_t>(target);
    return numbers;
}

std::variant<ModuleChoice, Refusal> ModuleNumbers::choice() const
{
    // A bad count is reported before the target is looked at.
    if (const auto* refused = std::get_if<Refusal>(&modules))
        return *refused;
    const std::uint64_t count = std::get<std::uint64_t>(modules);
    if (!target || *target > count)
        return Refusal{"ZÁPIS DO IO Č. musí být celé číslo od 1 do " + std::to_string(count) + " (POČET IO)"};
    return ModuleChoice{*target, count};
}

void HandEntry::shifted(std::uint8_t byte)
{
    // After 0x01 then 0x7E, last_ is {0x01, 0x7E}; a third byte drops the oldest, and count_ stops
    // at 2.
    last_[0] = last_[1];
    last_[1] = byte;
    if (count_ < 2)
        ++count_;
}

std::optional<std::array<std::uint8_t, 2>> HandEntry::word() const
{
    if (count_ < 2)
        return std::nullopt;
    return last_;
}

}  // namespace panel
