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
    ~VirtualPort() override { chain_.close(timing::now_ns(counter_)); }
    VirtualPort(const VirtualPort&) = delete;
    VirtualPort& operator=(const VirtualPort&) = delete;

    bool set_dtr(bool on) override { return drive(chip::Output::dtr, on); }
    bool set_rts(bool on) override { return drive(chip::Output::rts, on); }
    bool set_break(bool on) override { return drive(chip::Output::txd, on); }
    // The character leaves after the call that hands it over; the port waits out its
    // nine bit times at the break level and the stop bit's return.
    bool send_zero_byte(std::uint32_t baud) override
    {
        spend_line_call();
        const std::uint64_t start = timing::now_ns(counter_);
        spin_until(start + zero_byte_pulse_ns(baud));
        const bool sent = chain_.send_character(start, timing::now_ns(counter_));
        spin_until(start + 10 * zero_byte_pulse_ns(baud) / 9);
        return sent;
    }
    // The inputs as the adapter reads them: the last module's DOUT where it is wired, as
    // the adapter last polled it.
    std::optional<std::uint32_t> modem_status() override
    {
        const std::uint64_t t_ns = timing::now_ns(counter_);
        return chain_.with_lock([t_ns](sim::ChainModel& chain) -> std::optional<std::uint32_t> {
            if (chain.unplugged())
                return std::nullopt;
            chain.settle(t_ns);
            std::uint32_t status = 0;
            if (chain.input(chip::Input::cts, t_ns)) status |= ms_cts_on;
            if (chain.input(chip::Input::dsr, t_ns)) status |= ms_dsr_on;
            if (chain.input(chip::Input::ri, t_ns)) status |= ms_ring_on;
            if (chain.input(chip::Input::dcd, t_ns)) status |= ms_rlsd_on;
            return status;
        });
    }

private:
    // Stamped with the clock's own counter, so a test's fake counter puts its own
    // times into the record. A slow adapter's call spins on that counter first, as a
    // USB control transfer blocks the caller, and the line changes as it returns.
    bool drive(chip::Output line, bool on)
    {
        spend_line_call();
        return chain_.drive(line, on, timing::now_ns(counter_));
    }

    void spend_line_call()
    {
        if (const std::uint64_t call_ns = chain_.adapter().line_call_ns; call_ns > 0)
            spin_until(timing::now_ns(counter_) + call_ns);
    }

    void spin_until(std::uint64_t t_ns)
    {
        while (timing::now_ns(counter_) < t_ns) {
        }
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
