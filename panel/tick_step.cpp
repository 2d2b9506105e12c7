#include "panel/tick_step.h"

#include <cmath>
#include <initializer_list>

namespace panel {

double tick_step_ns(double ns_per_pixel, double min_pixels)
{
    const double wanted = min_pixels * ns_per_pixel;
    double step = std::pow(10.0, std::floor(std::log10(wanted)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (step * factor >= wanted) {
            step *= factor;
            break;
        }
    return step;
}

}  // namespace panel
