#include "chain/frame.h"

#include <stdexcept>

namespace chain {

Frame::Frame(unsigned width, unsigned height)
    : width_(width), height_(height), pixels_(std::size_t{width} * height, std::uint8_t{0})
{
}

std::size_t Frame::index(unsigned x, unsigned y) const
{
    if (x >= width_ || y >= height_)
        throw std::out_of_range("the pixel is not in the frame");
    return std::size_t{y} * width_ + x;
}

std::vector<ModuleDigits> module_digits(const Arrangement& arrangement, const Frame& frame)
{
    if (frame.width() != arrangement.width() || frame.height() != arrangement.height())
        throw std::invalid_argument("the frame is not the display's size");
    std::vector<ModuleDigits> digits(arrangement.modules(), ModuleDigits{});
    for (unsigned y = 0; y < frame.height(); ++y)
        for (unsigned x = 0; x < frame.width(); ++x)
            if (frame.lit(x, y)) {
                const Led led = led_of(arrangement, x, y);
                digits[led.module - 1][led.digit] |= static_cast<std::uint8_t>(1u << led.bit);
            }
    return digits;
}

}  // namespace chain
