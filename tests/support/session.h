#pragma once
// A fast clock and one operator's sitting of line traffic, for the fault tests.
#include "chain/chain.h"
#include "port/module1.h"
#include "support/fake_counter.h"
#include "timing/module2.h"

namespace testing_support {

// Waits take a few counter reads each.
class FastClock {
public:
    FastClock() : use_(counter_) { Module2::timer_init(); }

private:
    testing_support::FakeCounter counter_{10'000'000, 0, 10'000};  // 1 ms a read
    testing_support::UsingCounter use_;
};

// What an operator might do in one sitting: display on, a word typed by hand into
// module 2, all digits cleared. Every kind of line traffic the panel makes.
inline void session()
{
    chain::broadcast(12, 1, 2);
    for (double typed : {10.0, 5.0}) {
        chain::vystup(typed);
        Module1::rts(0);
        Module1::dtr(0);
        Module1::txd(0);
    }
    chain::place_word(2);
    chain::clear_digits(1);
}

}  // namespace testing_support
