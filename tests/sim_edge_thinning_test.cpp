// The edges a waveform viewer draws: the level changes of a recording, and the few
// points per pixel column that draw the same trace as every edge would.
#include "sim/edge_thinning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace {

using sim::Edge;
using sim::Line;
using sim::TracePoint;

TEST(EdgeThinning, EdgesAreTheChangesOfEachLineFromItsInitialLevel)
{
    sim::Recording recording;
    recording.initial[Line::load] = true;
    recording.events = {
        {10, Line::clk, true},  {20, Line::clk, true},    // driven again at the same level: no edge
        {30, Line::load, true}, {40, Line::load, false},  // LOAD starts high
        {50, Line::clk, false}, {60, Line::din, false},   // DIN never leaves 0
    };
    const auto edges = sim::edges_of(recording);
    const auto times = [&](Line line) {
        std::vector<std::pair<std::uint64_t, bool>> out;
        for (const Edge& edge : edges[chip::index_of(line)])
            out.emplace_back(edge.t_ns, edge.level);
        return out;
    };
    using Changes = std::vector<std::pair<std::uint64_t, bool>>;
    EXPECT_EQ(times(Line::clk), (Changes{{10, true}, {50, false}}));
    EXPECT_EQ(times(Line::load), (Changes{{40, false}}));
    EXPECT_TRUE(times(Line::din).empty());
    EXPECT_TRUE(times(Line::dout).empty());
}

// What a column of pixels shows of a line: whether it is low there, high there, and
// the level it leaves with.
struct Column {
    bool low = false;
    bool high = false;
    bool leaves = false;
    bool operator==(const Column& other) const
    {
        return low == other.low && high == other.high && leaves == other.leaves;
    }
};

void touch(Column& column, bool level)
{
    (level ? column.high : column.low) = true;
    column.leaves = level;
}

// Every edge drawn, column by column: what thinning must not change.
std::map<long, Column> every_edge(const std::vector<Edge>& edges, bool initial, const sim::TimeScale& scale, double left,
                                  double right)
{
    std::map<long, Column> columns;
    bool level = initial;
    for (const Edge& edge : edges)
        if (scale.x_of(edge.t_ns) < left)
            level = edge.level;
    touch(columns[static_cast<long>(std::floor(left))], level);
    for (const Edge& edge : edges) {
        const double x = scale.x_of(edge.t_ns);
        if (x < left || x > right)
            continue;
        Column& column = columns[static_cast<long>(std::floor(x))];
        touch(column, !edge.level);  // the step comes in at the level before it
        touch(column, edge.level);
    }
    return columns;
}

std::map<long, Column> drawn(const std::vector<TracePoint>& points)
{
    std::map<long, Column> columns;
    for (std::size_t i = 0; i + 1 < points.size(); ++i)  // the last point only carries the level on
        touch(columns[static_cast<long>(std::floor(points[i].x))], points[i].level);
    return columns;
}

// Random square waves, sparse and dense, at several zooms and scroll positions: the
// thinned trace covers the same levels in every column and leaves it at the same level,
// and no column holds more than three points.
TEST(EdgeThinning, ThinnedTracesShowWhatEveryEdgeShowsWithAtMostThreePointsAColumn)
{
    std::mt19937 random(7);
    struct Case {
        double ns_per_pixel;
        double scroll;
        std::uint64_t mean_gap_ns;
    };
    const Case cases[] = {
        {1.0, 0, 50},      // zoomed in: every edge its own column
        {1000.0, 0, 30},   // zoomed out: dozens of edges a column
        {1000.0, 120, 30}, // scrolled: the level at the left comes from an edge out of view
        {50.0, 7, 200},
        {333.3, 40, 1},    // edges far denser than the columns
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ns_per_pixel);
        std::vector<Edge> edges;
        std::uint64_t t = 1000;
        bool level = false;
        std::uniform_int_distribution<std::uint64_t> gap(1, 2 * c.mean_gap_ns);
        for (int i = 0; i < 3000; ++i) {
            t += gap(random);
            level = !level;
            edges.push_back({t, level});
        }
        const sim::TimeScale scale{0, c.ns_per_pixel, 96, c.scroll};
        const double left = 96;
        const double right = 96 + 600 - 1;
        std::vector<TracePoint> points;
        sim::trace_points(edges, false, 0, t + 1'000'000, scale, left, right, points);

        const auto want = every_edge(edges, false, scale, left, right);
        auto got = drawn(points);
        EXPECT_TRUE(got == want);
        std::map<long, int> per_column;
        for (std::size_t i = 1; i + 1 < points.size(); ++i)
            EXPECT_LE(++per_column[static_cast<long>(std::floor(points[i].x))], 3) << points[i].x;
        // The trace ends at the level the line was in at the right edge, no further out.
        bool at_right = false;
        for (const Edge& edge : edges)
            if (scale.x_of(edge.t_ns) <= right)
                at_right = edge.level;
        EXPECT_EQ(points.back().level, at_right);
        EXPECT_LE(points.back().x, right + 1.0);
        if (c.ns_per_pixel == 1.0) {  // nothing to thin: two points an edge
            const auto in_view = std::count_if(edges.begin(), edges.end(), [&](const Edge& e) {
                return scale.x_of(e.t_ns) >= left && scale.x_of(e.t_ns) <= right;
            });
            EXPECT_EQ(points.size(), 2 + 2 * static_cast<std::size_t>(in_view));
        }
    }
}

// A recording shorter than the view starts at its origin and stops at its end.
TEST(EdgeThinning, ATraceRunsFromTheStartToTheEndOfTheRecordingWhenBothAreInView)
{
    const std::vector<Edge> edges = {{2000, true}, {5000, false}};
    const sim::TimeScale scale{1000, 100, 96, 0};  // origin 1 µs at x 96, 100 ns a pixel
    std::vector<TracePoint> points;
    sim::trace_points(edges, false, 1000, 8000, scale, 96, 895, points);
    ASSERT_EQ(points.size(), 6u);
    EXPECT_DOUBLE_EQ(points.front().x, 96);
    EXPECT_FALSE(points.front().level);
    EXPECT_DOUBLE_EQ(points[1].x, 106);
    EXPECT_DOUBLE_EQ(points[3].x, 136);
    EXPECT_DOUBLE_EQ(points.back().x, 166);
    EXPECT_FALSE(points.back().level);
}

}  // namespace
