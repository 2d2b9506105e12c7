/*
 * Draws the grid lines and millisecond labels of the waveform's time axis. tick_step_ns picks a
 * step that keeps ticks at least 70 pixels apart. Each tick is placed with the same origin,
 * ns-per-pixel and scroll that the traces use.
 */
#include "panel/time_axis.h"

#include "panel/tick_step.h"

#include <QPainter>
#include <QRect>

#include <cmath>
#include <cstdint>

namespace panel {
namespace {

constexpr double ns_per_ms = 1'000'000;
constexpr double least_tick_gap_px = 70.0;

}  // namespace

void draw_time_axis(QPainter& painter, const sim::TimeScale& scale, const QRect& plot, int axis_bottom, int grid_bottom)
{
    const double step = tick_step_ns(scale.ns_per_pixel, least_tick_gap_px);
    const double first_visible = scale.scroll * scale.ns_per_pixel;  // after the origin
    const double last_visible = first_visible + plot.width() * scale.ns_per_pixel;
    // Flooring starts at the last tick at or before the left edge. For example, a step of 2e6 ns
    // with 3.5e6 ns first visible gives t = 2e6.
    for (double t = std::floor(first_visible / step) * step; t <= last_visible; t += step) {
        const double x = scale.left_x + t / scale.ns_per_pixel - scale.scroll;
        painter.setPen(QColor(215, 215, 215));
        painter.drawLine(QPointF(x, axis_bottom - 3), QPointF(x, grid_bottom));
        painter.setPen(QColor(90, 90, 90));
        const QString label = QString::number(t / ns_per_ms, 'g', 6) + QStringLiteral(" ms");
        painter.drawText(QPointF(x + 3, axis_bottom - 5), label);
    }
}

}  // namespace panel
