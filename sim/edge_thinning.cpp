#include "sim/edge_thinning.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace sim {

std::array<std::vector<Edge>, chip::line_count> edges_of(const Recording& recording)
{
    std::array<std::vector<Edge>, chip::line_count> edges;
    LineLevels level = recording.initial;
    for (const auto& event : recording.events) {
        if (level[event.line] == event.level)
            continue;
        level[event.line] = event.level;
        edges[chip::index_of(event.line)].push_back({event.t_ns, event.level});
    }
    return edges;
}

void trace_points(const std::vector<Edge>& edges, bool initial, std::uint64_t start_ns, std::uint64_t end_ns,
                  const TimeScale& scale, double left, double right, std::vector<TracePoint>& points)
{
    // The level at the left edge, then every edge in view.
    const double left_t = scale.t_at(left);
    auto it = std::lower_bound(edges.begin(), edges.end(), left_t,
                               [](const Edge& edge, double t) { return static_cast<double>(edge.t_ns) < t; });
    bool level = it == edges.begin() ? initial : std::prev(it)->level;
    points.clear();
    points.push_back({std::max(left, scale.x_of(start_ns)), level});
    double column = -1e18;
    int in_column = 0;
    for (; it != edges.end(); ++it) {
        const double x = scale.x_of(it->t_ns);
        if (x > right)
            break;
        level = it->level;
        if (std::floor(x) != column) {
            column = std::floor(x);
            points.push_back({x, !level});
            points.push_back({x, level});
            in_column = 2;
        } else if (in_column == 2) {
            points.push_back({points.back().x, level});
            in_column = 3;
        } else {
            points.back().level = level;
        }
    }
    points.push_back({std::min(scale.x_of(end_ns), right + 1.0), level});
}

}  // namespace sim
