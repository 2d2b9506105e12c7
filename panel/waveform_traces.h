#pragma once
// The traces of the waveform: each line's name in the gutter and its levels as a
// polyline in its own colour, from the thinned points of sim/edge_thinning.
#include "chip/lines.h"
#include "sim/edge_thinning.h"

#include <QPointF>
#include <QString>

#include <vector>

class QPainter;

namespace panel {

// "CLK (DTR)", …: the chip's pin and the port line that carries it.
QString trace_name(chip::Line line, chip::Input dout_wired);

// The points drawn between y = `high` (level 1) and `low` (level 0), in the line's
// colour. `scratch` is reused by every paint.
void draw_trace(QPainter& painter, chip::Line line, const std::vector<sim::TracePoint>& points, double high, double low,
                std::vector<QPointF>& scratch);

}  // namespace panel
