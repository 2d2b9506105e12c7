#pragma once
// A frame: one picture for the whole display the chain's modules form, pixel by pixel,
// and the digit registers each module takes to show it.
#include "chain/arrangement.h"

#include <array>
#include <cstdint>
#include <vector>

namespace chain {

class Frame {
public:
    Frame() = default;
    // A dark frame of the given size.
    Frame(unsigned width, unsigned height);
    static Frame for_display(const Arrangement& arrangement) { return {arrangement.width(), arrangement.height()}; }

    unsigned width() const { return width_; }
    unsigned height() const { return height_; }
    // x from the left, y from the top; std::out_of_range off the frame.
    bool lit(unsigned x, unsigned y) const { return pixels_.at(index(x, y)) != 0; }
    void set(unsigned x, unsigned y, bool on) { pixels_.at(index(x, y)) = on ? 1 : 0; }

    bool operator==(const Frame&) const = default;

private:
    std::size_t index(unsigned x, unsigned y) const;

    unsigned width_ = 0;
    unsigned height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

// Digit registers 0..7 of one module, as raw segment bytes.
using ModuleDigits = std::array<std::uint8_t, 8>;

// What every module's digit registers must hold to show the frame mounted as arranged,
// module 1 first. std::invalid_argument when the frame is not the display's size.
std::vector<ModuleDigits> module_digits(const Arrangement& arrangement, const Frame& frame);

}  // namespace chain
