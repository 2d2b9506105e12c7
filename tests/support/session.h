#pragma once
// One operator's sitting of line traffic, for the fault tests.
#include "chain/commands.h"
#include "chip/registers.h"
#include "port/port.h"
#include "timing/clock.h"

namespace testing_support {

// What an operator might do in one sitting: display on, a word typed by hand into
// module 2, all digits cleared. Every kind of line traffic the panel makes, each
// command run as the panel runs it.
inline void session(port::Port& port, timing::Clock& clock)
{
    chain::Link link(port, clock);
    chain::run(link, [](chain::Link& l) { chain::broadcast(l, chip::reg::shutdown, 1, 2); });
    for (std::uint8_t typed : {std::uint8_t{10}, std::uint8_t{5}})
        chain::run(link, [typed](chain::Link& l) { chain::shift_then_rest(l, typed); });
    chain::run(link, [](chain::Link& l) { chain::place_word(l, 2); });
    chain::run(link, [](chain::Link& l) { chain::clear_digits(l, 1); });
}

}  // namespace testing_support
