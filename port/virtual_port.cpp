#include "port/line_device.h"
#include "sim/virtual_chain.h"
#include "timing/counter.h"

namespace port {
namespace {

// Line calls are stamped with the clock's own counter, so a test's fake counter
// puts its own times into the record.
std::uint64_t now_ns()
{
    auto& counter = timing::counter();
    return timing::ticks_to_ns(counter.now(), counter.frequency());
}

class VirtualPort final : public LineDevice {
public:
    explicit VirtualPort(sim::VirtualChain& chain) : chain_(chain) {}
    ~VirtualPort() override { chain_.close(); }

    bool set_dtr(bool on) override { return chain_.drive(sim::Line::dtr, on, now_ns()); }
    bool set_rts(bool on) override { return chain_.drive(sim::Line::rts, on, now_ns()); }
    bool set_break(bool on) override { return chain_.drive(sim::Line::txd, on, now_ns()); }
    // The chips drive none of the port's inputs.
    std::optional<std::uint32_t> modem_status() override
    {
        if (chain_.unplugged())
            return std::nullopt;
        return 0u;
    }

private:
    sim::VirtualChain& chain_;
};

}  // namespace

Opened open_virtual_port(int modules)
{
    Opened result;
    sim::VirtualChain* chain = sim::virtual_chain(modules);
    if (!chain) {
        result.error = "No such file or directory";
        return result;
    }
    if (chain->unplugged()) {
        result.error = "No such device";
        return result;
    }
    if (!chain->open(now_ns())) {
        result.error = "Device or resource busy";
        return result;
    }
    result.device = std::make_unique<VirtualPort>(*chain);
    result.handle = 0x5100 + modules;  // any positive value serves; this one reads "SIM"
    return result;
}

}  // namespace port
