#pragma once
// Sending frames to a chain of matrix modules: one pass a digit register, each pass every
// module's own word for that register in one shift and one load, and only the passes
// whose words differ from what the chain was last sent.
#include "chain/frame.h"
#include "chain/link.h"
#include "chain/module_commands.h"

#include <cstdint>
#include <vector>

namespace chain {

// What this program last left in the chain's digit registers on one port. The caller
// keeps one a port and forgets it when the port closes or the chain is power-cycled:
// nothing else can tell that the modules lost what they held.
class SentFrame {
public:
    bool known() const { return !digits_.empty(); }
    void forget() { digits_.clear(); }
    // Module 1 first; empty when nothing is known.
    const std::vector<ModuleDigits>& digits() const { return digits_; }
    void remember(std::vector<ModuleDigits> digits) { digits_ = std::move(digits); }

private:
    std::vector<ModuleDigits> digits_;
};

struct FrameSettings {
    // Every digit register, after the control registers a frame relies on: display test
    // off, no decoding, all eight digits scanned, the intensity, and shutdown off last,
    // so that nothing old shows before the frame. For a chain that may have lost power.
    bool full = false;
    unsigned intensity = 8;  // 0..15, sent only with a full frame
};

// One load: register `address` of every module, module 1's data first.
struct Pass {
    std::uint8_t address = 0;
    std::vector<std::uint8_t> data;
    bool operator==(const Pass&) const = default;
};

struct FramePlan {
    std::vector<Pass> passes;
    std::uint64_t modules = 0;

    // One word a module a pass, then a push-out of No-Op words (one a module) when
    // anything was sent at all.
    std::uint64_t words() const { return passes.empty() ? 0 : (passes.size() + 1) * modules; }
    // The nominal time on the wire at `timing`: a word with its load (37 ms at the
    // original timing), the push-out's words without.
    double nominal_ms(const chip::PulseTiming& timing = chip::original_timing) const;
};

// The nominal time of a frame whose every digit register changes on a chain of
// `modules`: the longest a step of a scroll or an animation can take at `timing`, so
// 1000 / it is the most steps a second any picture keeps up with.
double slowest_frame_ms(std::uint64_t modules, const chip::PulseTiming& timing = chip::original_timing);

// A chain whose power was cut and restored cannot say so: a running scroll or animation
// sends a full frame first and then again once `every_ms` have passed since the last.
class FullFrames {
public:
    explicit FullFrames(double every_ms = 5000) : every_ms_(every_ms) {}
    bool due() const { return !sent_one_ || since_ms_ >= every_ms_; }
    // A frame went out, full or not; then `ms` passed, the frame's own time included.
    void sent(bool full)
    {
        if (full) {
            sent_one_ = true;
            since_ms_ = 0;
        }
    }
    void passed(double ms) { since_ms_ += ms; }

private:
    double every_ms_;
    bool sent_one_ = false;
    double since_ms_ = 0;
};

// The passes a frame needs, given what the chain was last sent. Throws
// std::invalid_argument when the frame is not the display's size, std::out_of_range for
// an intensity past 15.
FramePlan plan_frame(const Arrangement& arrangement, const Frame& frame, const SentFrame& sent,
                     const FrameSettings& settings = {});

// Sends the plan for the frame and then shifts No-Op words through every module, as the
// module writes do, so that a later load by hand latches nothing. `sent` holds the new
// frame once it is all in; a stop or a port fault part way leaves it forgotten. Returns
// the plan sent.
FramePlan write_frame(Link& link, const Arrangement& arrangement, const Frame& frame, SentFrame& sent,
                      const FrameSettings& settings = {});

}  // namespace chain
