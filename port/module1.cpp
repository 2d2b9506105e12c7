#include "port/module1.h"

#include "port/device_names.h"

#include <climits>

namespace Module1 {

std::unique_ptr<port::LineDevice> com_handle;

namespace {
std::string last_open_error;
bool failed_line_call = false;

void remember(bool succeeded)
{
    if (!succeeded)
        failed_line_call = true;
}

std::uint32_t modem_status()
{
    if (!com_handle)
        return 0;
    return com_handle->modem_status().value_or(0);
}
}  // namespace

int com_open(std::string_view setting_text)
{
    com_close();
    const std::string name = port::first_characters(setting_text, 4);
    port::Opened opened;
    if (const auto modules = port::virtual_modules(name))
        opened = port::open_virtual_port(*modules);
    else
        opened = port::open_platform_port(name);

    com_handle = std::move(opened.device);
    failed_line_call = false;
    if (!com_handle) {
        last_open_error = opened.error.empty() ? std::string("unknown error") : opened.error;
        return 0;
    }
    last_open_error.clear();
    if (opened.handle <= 0)
        return 0;
    return opened.handle > INT_MAX ? INT_MAX : static_cast<int>(opened.handle);
}

void com_close() { com_handle.reset(); }

void dtr(std::int16_t state)
{
    if (com_handle)
        remember(com_handle->set_dtr(state == 1));
}

void rts(std::int16_t state)
{
    if (com_handle)
        remember(com_handle->set_rts(state == 1));
}

void txd(std::int16_t state)
{
    if (com_handle)
        remember(com_handle->set_break(state == 1));
}

int modem_inputs() { return static_cast<int>((modem_status() / 16) & 15); }
int cts() { return (modem_status() & port::ms_cts_on) != 0 ? 1 : 0; }
int dsr() { return (modem_status() & port::ms_dsr_on) != 0 ? 1 : 0; }
int ring() { return (modem_status() & port::ms_ring_on) != 0 ? 1 : 0; }
int dcd() { return (modem_status() & port::ms_rlsd_on) != 0 ? 1 : 0; }

const std::string& open_error() { return last_open_error; }

bool line_fault() { return failed_line_call; }

}  // namespace Module1
