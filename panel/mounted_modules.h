#pragma once
// Where each module of an arrangement sits on the display, and which of its LEDs shows
// each pixel of its square: what a view needs to draw the modules as they are mounted.
// Plain C++, without Qt.
#include "chain/arrangement.h"

#include <array>
#include <cstdint>
#include <vector>

namespace panel {

struct MountedModule {
    unsigned column = 0;  // of the display's modules, from the left
    unsigned row = 0;     // from the top
    // The chip LED (digit × 8 + bit) at pixel [y][x] of the module's square, as seen.
    std::array<std::array<std::uint8_t, 8>, 8> led_at{};
    // The inverse: where LED [digit][bit] is seen, as y × 8 + x.
    std::array<std::array<std::uint8_t, 8>, 8> seen_at{};
};

struct MountedModules {
    unsigned across = 1;
    unsigned rows = 1;
    std::vector<MountedModule> modules;  // module 1 first
};

MountedModules mounted(const chain::Arrangement& arrangement);

}  // namespace panel
