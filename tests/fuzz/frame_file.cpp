// Files of frames at a display's size: the first byte picks the display (1 to 4 modules
// across, 1 or 2 rows), the rest is the file. Any bytes either read as frames, which
// written back one after another with blank lines between read back the same, or are
// refused at a line and column that lie inside the text, with a reason. One frame alone
// reads as a file of one frame.
#include "chain/pattern_file.h"
#include "fuzz_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using fuzz_text::require;

std::size_t lines_in(std::string_view text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1; }

void require_fault_inside(const chain::PatternFileError& error, std::string_view text, unsigned width)
{
    require(error.line >= 1 && error.line <= lines_in(text) + 1, "a fault lies on a line of the text or just past it");
    require(error.column >= 1 && error.column <= std::size_t{width} + 1, "a fault lies within a row or just past it");
    require(!error.what.empty(), "a fault says why");
    require(chain::describe(error).starts_with("řádek "), "a fault names its line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const unsigned width = 8 * (1 + (data[0] & 0x03u));
    const unsigned height = 8 * (1 + ((data[0] >> 2) & 0x01u));
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const chain::FramesRead frames = chain::read_frames(text, width, height);
    if (frames.frames.empty()) {
        require_fault_inside(frames.error, text, width);
    } else {
        std::string written;
        for (const chain::Frame& frame : frames.frames) {
            require(frame.width() == width && frame.height() == height, "frames are the display's size");
            written += (written.empty() ? "" : "\n") + chain::frame_text(frame);
        }
        const chain::FramesRead back = chain::read_frames(written, width, height);
        require(back.frames == frames.frames, "frames written back read back the same");
    }

    const chain::FramesRead one = chain::read_frame(text, width, height);
    if (one.frames.empty())
        require_fault_inside(one.error, text, width);
    else
        require(frames.frames.size() == 1 && frames.frames[0] == one.frames[0], "one frame is a file of one frame");
    return 0;
}
