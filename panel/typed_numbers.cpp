#include "panel/typed_numbers.h"

#include <cmath>

namespace panel {
namespace {

// A double stops counting at 2^53: adding 1 no longer changes it.
constexpr double countable = 9007199254740992.0;

}  // namespace

std::uint8_t byte_of(double value)
{
    if (!std::isfinite(value))
        return 0;
    double low = std::fmod(std::nearbyint(value), 256.0);  // exact for every finite double
    if (low < 0)
        low += 256.0;
    return static_cast<std::uint8_t>(low);
}

std::uint64_t passes_of(double limit)
{
    if (!(limit >= 1 && limit < countable))
        return 0;
    return static_cast<std::uint64_t>(std::floor(limit));
}

std::optional<std::uint64_t> zero_bytes_to(double target)
{
    if (target == 1)
        return 0;
    if (!(target > 1))
        return std::nullopt;
    const double pad_count = 2 * target - 2;
    if (!(pad_count < countable))
        return std::nullopt;
    return passes_of(pad_count);
}

}  // namespace panel
