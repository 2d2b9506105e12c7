#pragma once
// The waveform's time axis: labelled ticks at a round step, in milliseconds from the
// recording's origin, drawn from the same scale as the traces below it.
#include "sim/edge_thinning.h"

class QPainter;
class QRect;

namespace panel {

// Ticks across `plot`, their labels above `axis_bottom`, their grid lines down to
// `grid_bottom`.
void draw_time_axis(QPainter& painter, const sim::TimeScale& scale, const QRect& plot, int axis_bottom, int grid_bottom);

}  // namespace panel
