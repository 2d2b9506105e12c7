#include "chain/commands.h"

#include "chip/registers.h"

namespace chain {
namespace {

// Register and value, each followed by the gap the chips are given between bytes.
void shift_word(Link& link, std::uint8_t register_address, std::uint8_t value)
{
    vystup(link, register_address);
    link.wait_ms(byte_gap_ms_at(link.timing()));
    vystup(link, value);
    link.wait_ms(byte_gap_ms_at(link.timing()));
}

}  // namespace

void vystup(Link& link, std::uint8_t byte)
{
    link.load(false);
    for (unsigned mask = 128; mask > 0; mask /= 2) {
        link.din((mask & byte) > 0);
        link.clk(true);
        link.wait_ms(held_ms(link.timing()));
        link.clk(false);
        link.wait_ms(shortest_pulse_ms);
    }
}

void latch(Link& link)
{
    link.load(true);
    link.wait_ms(held_ms(link.timing()));
    link.load(false);
    link.clk(false);
    link.rest_din();
}

void shift_then_rest(Link& link, std::uint8_t byte)
{
    vystup(link, byte);
    link.load(false);
    link.clk(false);
    link.rest_din();
}

void broadcast(Link& link, std::uint8_t register_address, std::uint8_t value, std::uint64_t passes)
{
    link.plan_words(passes);
    for (std::uint64_t pass = 0; pass < passes; ++pass) {
        shift_word(link, register_address, value);
        latch(link);
        link.end_of_word();
    }
}

void clear_digits(Link& link, std::uint64_t passes)
{
    // Eight words a pass; a pass can overflow no count a caller can wait for.
    link.plan_words(passes * chip::digit_count);
    for (std::uint64_t pass = 0; pass < passes; ++pass)
        for (unsigned digit = 0; digit < chip::digit_count; ++digit) {
            shift_word(link, chip::reg::digit(digit), 0);
            latch(link);
            link.end_of_word();
        }
}

void place_word(Link& link, std::uint64_t zero_bytes)
{
    // The No-Op words go in before anything latches, so a stop between them leaves every
    // register as it was.
    link.plan_words(zero_bytes / 2 + 1);
    for (std::uint64_t sent = 1; sent <= zero_bytes; ++sent) {
        vystup(link, chip::reg::no_op);
        link.wait_ms(byte_gap_ms_at(link.timing()));
        if (sent % 2 == 0)
            link.end_of_word();
    }
    latch(link);
    link.end_of_word();
}

}  // namespace chain
