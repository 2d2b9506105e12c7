#pragma once
// A virtual chain on a fake counter, opened through the port lines as the panel opens it:
// protocol tests run in microseconds and their recorded times are exact.
#include "port/module1.h"
#include "sim/virtual_chain.h"
#include "support/fake_counter.h"
#include "timing/module2.h"

#include <string>

namespace testing_support {

class VirtualBench {
public:
    explicit VirtualBench(int modules = 4) : use_(counter_)
    {
        Module1::com_close();
        chain_ = sim::virtual_chain(modules);
        chain_->reset();
        Module1::com_open("SIM" + std::to_string(modules));
        Module2::timer_init();
        chain_->clear_record();
    }
    ~VirtualBench() { Module1::com_close(); }
    VirtualBench(const VirtualBench&) = delete;
    VirtualBench& operator=(const VirtualBench&) = delete;

    sim::VirtualChain& chain() { return *chain_; }
    const sim::Max7219& module(int number) const { return chain_->chips().module(number); }

private:
    FakeCounter counter_{10'000'000, 0, 100};  // 10 µs a read
    UsingCounter use_;
    sim::VirtualChain* chain_ = nullptr;
};

}  // namespace testing_support
