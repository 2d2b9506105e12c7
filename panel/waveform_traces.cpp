#include "panel/waveform_traces.h"

#include <QPainter>

#include <string_view>

namespace panel {
namespace {

QString latin1(std::string_view text) { return QLatin1String(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

QString trace_name(chip::Line line, chip::Input dout_wired)
{
    return QStringLiteral("%1 (%2)").arg(latin1(chip::info(line).pin), latin1(chip::port_line_of(line, dout_wired)));
}

void draw_trace(QPainter& painter, chip::Line line, const std::vector<sim::TracePoint>& points, double high, double low,
                std::vector<QPointF>& scratch)
{
    const QColor colours[chip::line_count] = {QColor(20, 90, 200), QColor(0, 140, 70), QColor(200, 40, 40),
                                              QColor(130, 60, 170)};
    scratch.clear();
    for (const sim::TracePoint& point : points)
        scratch.emplace_back(point.x, point.level ? high : low);
    // Two one-pixel strokes a pixel apart: a wide pen's stroker is a hundred times slower
    // on a trace of a few thousand edges.
    painter.setPen(QPen(colours[chip::index_of(line)], 1));
    painter.drawPolyline(scratch.data(), static_cast<int>(scratch.size()));
    painter.translate(1, 1);
    painter.drawPolyline(scratch.data(), static_cast<int>(scratch.size()));
    painter.translate(-1, -1);
}

}  // namespace panel
