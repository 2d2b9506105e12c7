#include "panel/mounted_modules.h"

namespace panel {

MountedModules mounted(const chain::Arrangement& arrangement)
{
    constexpr unsigned side = chain::Arrangement::module_side;
    MountedModules result;
    result.across = arrangement.across;
    result.rows = arrangement.rows;
    result.modules.resize(arrangement.modules());
    for (unsigned y = 0; y < arrangement.height(); ++y)
        for (unsigned x = 0; x < arrangement.width(); ++x) {
            const chain::Led led = chain::led_of(arrangement, x, y);
            MountedModule& module = result.modules.at(led.module - 1);
            module.column = x / side;
            module.row = y / side;
            module.led_at[y % side][x % side] = static_cast<std::uint8_t>(led.digit * side + led.bit);
            module.seen_at[led.digit][led.bit] = static_cast<std::uint8_t>((y % side) * side + x % side);
        }
    return result;
}

}  // namespace panel
