#pragma once
// The edges of a recording and the few of them a viewer draws: zoomed out, thousands of
// edges fall on one pixel column, and stroking each is what makes a trace slow. A
// column keeps at most three points (in, the other level, out), which draws the same.
// No Qt: the viewer maps the points' levels to its own heights.
#include "sim/recording.h"

#include <array>
#include <cstdint>
#include <vector>

namespace sim {

// A moment a line changed its level, and the level it changed to.
struct Edge {
    std::uint64_t t_ns;
    bool level;
};

// Per line (by chip::index_of), its edges in time order: the events that changed a level.
std::array<std::vector<Edge>, chip::line_count> edges_of(const Recording& recording);

// Where a time falls on a strip of pixels: the recording's origin at `left_x`, scrolled
// `scroll` pixels to the left, `ns_per_pixel` to a pixel. The one scale a viewer's axis,
// traces and notes share.
struct TimeScale {
    double origin_ns = 0;
    double ns_per_pixel = 1000;
    double left_x = 0;
    double scroll = 0;

    double x_of(std::uint64_t t_ns) const
    {
        return left_x + (static_cast<double>(t_ns) - origin_ns) / ns_per_pixel - scroll;
    }
    double t_at(double x) const { return origin_ns + (x - left_x + scroll) * ns_per_pixel; }
};

struct TracePoint {
    double x;
    bool level;
};

// The polyline of one line's trace between x = `left` and x = `right` (both in view) for
// a recording from `start_ns` to `end_ns`: the level at the left, each edge in view as a
// step, and the level on to the end. `edges` as edges_of gives them, `initial` the
// level before the first; `points` is filled anew (and reused, to spare allocations).
void trace_points(const std::vector<Edge>& edges, bool initial, std::uint64_t start_ns, std::uint64_t end_ns,
                  const TimeScale& scale, double left, double right, std::vector<TracePoint>& points);

}  // namespace sim
