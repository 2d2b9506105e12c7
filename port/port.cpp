#include "port/port.h"

#include "port/device_names.h"
#include "port/system_error_text.h"
#include "sim/virtual_chain.h"

#include <cerrno>
#include <climits>

namespace port {

Port::Port(timing::Counter& counter, sim::VirtualChains* virtual_chains)
    : counter_(counter), virtual_chains_(virtual_chains)
{
}

int Port::com_open(std::string_view setting_text)
{
    com_close();
    const std::string name = first_characters(setting_text, 4);
    Opened opened;
    if (const auto n = virtual_modules(name)) {
        sim::VirtualChain* chain = virtual_chains_ ? virtual_chains_->chain(*n) : nullptr;
        if (chain)
            opened = open_virtual_port(*chain, counter_);
        else
            opened.error = missing_port_text(errno_text(ENOENT));
    } else {
        opened = open_platform_port(name);
    }
    const int handle = open_device(std::move(opened));
    baud_ = baud_in_setting(setting_text).value_or(default_baud);
    return handle;
}

int Port::open_device(Opened opened)
{
    com_close();
    com_handle = std::move(opened.device);
    open_chain_ = opened.chain;
    failed_line_call_ = false;
    outputs_ = {};
    line_calls_ = 0;
    if (!com_handle) {
        last_open_error_ = opened.error.empty() ? std::string("neznámá chyba") : opened.error;
        return 0;
    }
    last_open_error_.clear();
    if (opened.handle <= 0)
        return 0;
    return opened.handle > INT_MAX ? INT_MAX : static_cast<int>(opened.handle);
}

void Port::com_close()
{
    com_handle.reset();
    open_chain_ = nullptr;
}

bool Port::remember(bool succeeded)
{
    if (!succeeded)
        failed_line_call_ = true;
    return succeeded;
}

// What the line is after a call the port made on it; the system may do what it likes
// with a line whose call failed, so its state is unknown until the next good call.
bool Port::output_call(chip::Output line, bool on, bool succeeded)
{
    ++line_calls_;
    auto& known = outputs_[static_cast<std::size_t>(line)];
    known = succeeded ? std::optional<bool>(on) : std::nullopt;
    return remember(succeeded);
}

bool Port::dtr(std::int16_t state)
{
    return !com_handle || output_call(chip::Output::dtr, state == 1, com_handle->set_dtr(state == 1));
}

bool Port::rts(std::int16_t state)
{
    return !com_handle || output_call(chip::Output::rts, state == 1, com_handle->set_rts(state == 1));
}

bool Port::txd(std::int16_t state)
{
    return !com_handle || output_call(chip::Output::txd, state == 1, com_handle->set_break(state == 1));
}

bool Port::set(chip::Output line, bool on)
{
    if (com_handle && outputs_[static_cast<std::size_t>(line)] == on)
        return true;
    const std::int16_t state = on ? 1 : 0;
    switch (line) {
    case chip::Output::dtr: return dtr(state);
    case chip::Output::rts: return rts(state);
    case chip::Output::txd: return txd(state);
    }
    return false;
}

// The character leaves TXD as it found it; a refused one may have left it anywhere.
bool Port::send_character()
{
    if (!com_handle)
        return true;
    ++line_calls_;
    const bool sent = com_handle->send_zero_byte(baud_);
    if (!sent)
        outputs_[static_cast<std::size_t>(chip::Output::txd)].reset();
    return remember(sent);
}

bool Port::rest_lines()
{
    const bool dtr_cleared = dtr(0);
    const bool rts_cleared = rts(0);
    const bool txd_cleared = txd(0);
    return dtr_cleared && rts_cleared && txd_cleared;
}

std::optional<std::uint32_t> Port::read_status()
{
    if (!com_handle)
        return 0u;
    const auto status = com_handle->modem_status();
    remember(status.has_value());
    return status;
}

std::uint32_t Port::modem_status() { return read_status().value_or(0); }

int Port::modem_inputs() { return static_cast<int>((modem_status() / 16) & 15); }
int Port::cts() { return (modem_status() & ms_cts_on) != 0 ? 1 : 0; }
int Port::dsr() { return (modem_status() & ms_dsr_on) != 0 ? 1 : 0; }
int Port::ring() { return (modem_status() & ms_ring_on) != 0 ? 1 : 0; }
int Port::dcd() { return (modem_status() & ms_rlsd_on) != 0 ? 1 : 0; }

std::optional<bool> Port::input(chip::Input which)
{
    std::uint32_t bit = 0;
    switch (which) {
    case chip::Input::cts: bit = ms_cts_on; break;
    case chip::Input::dsr: bit = ms_dsr_on; break;
    case chip::Input::dcd: bit = ms_rlsd_on; break;
    case chip::Input::ri: bit = ms_ring_on; break;
    case chip::Input::none: return false;
    }
    const auto status = read_status();
    if (!status)
        return std::nullopt;
    return (*status & bit) != 0;
}

}  // namespace port
