#pragma once
// The display the chain's matrix modules form, as the frame commands (frame, frames,
// matrix-text) reach it: its arrangement, what the wire can keep up with, and frames
// played one a step.
#include "chain/arrangement.h"
#include "chain/frame.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace CLI {
class App;
class Option;
}

namespace cli {

class Session;

// --arrangement, or else a row of all the chain's modules. None, with the usage error
// said, when the chain's length is not known or the arrangement has another number of
// modules than the chain.
std::optional<chain::Arrangement> display_arrangement(Session& session);

// Whether a frame every 1/`steps_per_second` s is within what the wire carries on this
// display; if not, the usage error is said, naming `option` and the fastest it can go
// in `unit`.
bool wire_keeps_up(Session& session, const chain::Arrangement& arrangement, double steps_per_second,
                   const std::string& option, const std::string& unit);

struct Playing {
    unsigned intensity = 8;
    double step_ms = 0;                    // from the start of one frame to the next
    std::optional<std::uint64_t> steps = 1;  // none: until stopped
};

// Sends frame_at(0), frame_at(1) … one a step through one SentFrame, the first and
// then one every few seconds whole (a chain that lost power shows the picture again),
// the others only as far as they changed. A stop ends it between words.
int play_frames(Session& session, const chain::Arrangement& arrangement, const Playing& playing,
                const std::function<chain::Frame(std::uint64_t step)>& frame_at);

// -I/--intensity, 0..15: a whole frame sets it with the other control registers.
CLI::Option* add_intensity_option(CLI::App& command, unsigned& intensity);

}  // namespace cli
