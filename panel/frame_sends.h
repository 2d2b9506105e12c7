#pragma once
// How the panel sends frames to a display of matrix modules: one picture, or a text
// scrolling at a given speed, on the command runner. Only the passes that differ from
// what the port was last sent go out; a scroll sends a full frame first and again every
// few seconds, as a chain whose power was cut cannot say so.
#include "chain/arrangement.h"
#include "chain/frame.h"
#include "chain/matrix_text.h"
#include "chip/hookup.h"

#include <QString>

#include <optional>

namespace panel {

class DisplayArrangement;
struct PanelContext;

// Intensity sent with a full frame: the level in JAS… once it has been opened, else the
// chip's middle step.
unsigned frame_intensity(const PanelContext& context);

// The frame on the display, full when nothing is known of what the port was last sent.
void send_frame(const PanelContext& context, DisplayArrangement& display, const chain::Arrangement& arrangement,
                const chain::Frame& frame);

// The fastest scroll this chain keeps up with, in columns a second: one step may have
// to change every digit register of every module.
double fastest_scroll(const chain::Arrangement& arrangement, const chip::PulseTiming& timing);
// Why `columns_per_second` cannot be scrolled on this chain, naming the fastest it can;
// none when it can.
std::optional<QString> scroll_refusal(const chain::Arrangement& arrangement, const chip::PulseTiming& timing,
                                      double columns_per_second);

// Runs the scroll step by step, one every 1 / columns_per_second seconds, until its end
// or a stop; the caller has checked the speed with scroll_refusal.
void send_scroll(const PanelContext& context, DisplayArrangement& display, const chain::Arrangement& arrangement,
                 chain::Scroll scroll, double columns_per_second);

}  // namespace panel
