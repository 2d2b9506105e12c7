#include "port/line_device.h"
#include "port/system_error_text.h"
#include "sim/virtual_chain.h"
#include "timing/counter.h"

#include <cerrno>

namespace port {
namespace {

class VirtualPort final : public LineDevice {
public:
    VirtualPort(sim::VirtualChain& chain, timing::Counter& counter) : chain_(chain), counter_(counter) {}
    ~VirtualPort() override { chain_.close(); }
    VirtualPort(const VirtualPort&) = delete;
    VirtualPort& operator=(const VirtualPort&) = delete;

    bool set_dtr(bool on) override { return drive(sim::Line::clk, on); }
    bool set_rts(bool on) override { return drive(sim::Line::load, on); }
    bool set_break(bool on) override { return drive(sim::Line::din, on); }
    // The inputs as the adapter reads them: the last module's DOUT where it is wired.
    std::optional<std::uint32_t> modem_status() override
    {
        const std::uint64_t t_ns = timing::now_ns(counter_);
        return chain_.with_lock([t_ns](sim::ChainModel& chain) -> std::optional<std::uint32_t> {
            if (chain.unplugged())
                return std::nullopt;
            chain.settle(t_ns);
            std::uint32_t status = 0;
            if (chain.input(chip::Input::cts)) status |= ms_cts_on;
            if (chain.input(chip::Input::dsr)) status |= ms_dsr_on;
            if (chain.input(chip::Input::ri)) status |= ms_ring_on;
            if (chain.input(chip::Input::dcd)) status |= ms_rlsd_on;
            return status;
        });
    }

private:
    // Stamped with the clock's own counter, so a test's fake counter puts its own
    // times into the record. A slow adapter's call spins on that counter first, as a
    // USB control transfer blocks the caller, and the line changes as it returns.
    bool drive(sim::Line line, bool on)
    {
        const std::uint64_t call_ns = chain_.adapter().line_call_ns;
        if (call_ns > 0) {
            const std::uint64_t start = timing::now_ns(counter_);
            while (timing::now_ns(counter_) - start < call_ns) {
            }
        }
        return chain_.drive(line, on, timing::now_ns(counter_));
    }

    sim::VirtualChain& chain_;
    timing::Counter& counter_;
};

}  // namespace

Opened open_virtual_port(sim::VirtualChain& chain, timing::Counter& counter)
{
    Opened result;
    const std::uint64_t t_ns = timing::now_ns(counter);
    result.error = chain.with_lock([t_ns](sim::ChainModel& model) -> std::string {
        if (model.unplugged())
            return errno_text(ENODEV);  // the adapter is unplugged
        if (!model.open(t_ns))
            return errno_text(EBUSY);
        return {};
    });
    if (!result.error.empty())
        return result;
    result.device = std::make_unique<VirtualPort>(chain, counter);
    result.handle = 0x5100 + chain.modules();  // any positive value serves; this one reads "SIM"
    result.chain = &chain;
    return result;
}

}  // namespace port
