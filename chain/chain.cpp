#include "chain/chain.h"

#include "port/module1.h"
#include "timing/module2.h"

#include <cmath>

namespace chain {
namespace {

using Module1::dtr;
using Module1::rts;
using Module1::txd;
using Module2::wait_ms;

// A double stops counting at 2^53 (adding 1 no longer changes it), so a limit that
// high, or infinite, would never be reached and freeze the window for good.
constexpr double countable = 9007199254740992.0;  // 2^53

// Counts passes as the panel always has: from 1 while not above the limit, the limit
// read once. 2.5 gives two passes, anything below 1 (or NaN) none, and so does a limit
// that cannot be counted to.
template <class Body> void repeat(double limit, Body body)
{
    if (!(limit < countable))
        return;
    for (double pass = 1; pass <= limit; ++pass)
        body();
}

void word(std::uint8_t register_number, std::uint8_t value)
{
    vystup(register_number);
    wait_ms(byte_gap_ms);
    vystup(value);
    wait_ms(byte_gap_ms);
}

}  // namespace

std::uint8_t byte_of(double value)
{
    if (!std::isfinite(value))
        return 0;
    double low = std::fmod(std::nearbyint(value), 256.0);  // exact for every finite double
    if (low < 0)
        low += 256.0;
    return static_cast<std::uint8_t>(low);
}

void vystup(double data)
{
    const std::uint8_t bits = byte_of(data);
    rts(0);
    for (unsigned mask = 128; mask > 0; mask /= 2) {
        txd((mask & bits) > 0 ? 1 : 0);
        dtr(1);
        wait_ms(clock_high_ms);
        dtr(0);
    }
}

void latch()
{
    rts(1);
    wait_ms(load_ms);
    rts(0);
    dtr(0);
    txd(0);
}

void broadcast(double register_number, double value, double count)
{
    const std::uint8_t reg = byte_of(register_number);
    const std::uint8_t data = byte_of(value);
    repeat(count, [&] {
        word(reg, data);
        latch();
    });
}

void clear_digits(double count)
{
    repeat(count, [] {
        std::uint8_t digit = 1;
        for (int i = 0; i < 8; ++i) {
            word(digit, 0);
            rts(1);
            wait_ms(load_ms);
            rts(0);
            digit = static_cast<std::uint8_t>(digit + 1);
            dtr(0);
            txd(0);
        }
    });
}

void place_word(double target)
{
    if (target == 1) {
        latch();
        return;
    }
    if (target > 1) {
        const double pad_count = 2 * target - 2;
        if (!(pad_count < countable))
            return;  // no such module can be reached; latching short of it would write the wrong one
        repeat(pad_count, [] {
            vystup(0);
            wait_ms(byte_gap_ms);
        });
        latch();
    }
}

}  // namespace chain
