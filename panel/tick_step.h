#pragma once
// Where the waveform's time axis puts its ticks. Plain C++, so that it is tested with
// the core.

namespace panel {

// The step between ticks on an axis drawn at `ns_per_pixel` (positive): the smallest
// 1, 2 or 5 times a power of ten that puts ticks at least `min_pixels` apart.
double tick_step_ns(double ns_per_pixel, double min_pixels);

}  // namespace panel
