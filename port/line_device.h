#pragma once
// The seam between the port lines and whatever carries them: a serial port of the
// platform, or the virtual chain. Closing a device is destroying it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sim {
class VirtualChain;
}
namespace timing {
class Counter;
}

namespace port {

class LineDevice {
public:
    virtual ~LineDevice() = default;                          // releases the device
    virtual bool set_dtr(bool on) = 0;                        // DTR, the chain's CLK; false if refused
    virtual bool set_rts(bool on) = 0;                        // RTS, the chain's LOAD; false if refused
    virtual bool set_break(bool on) = 0;                      // TXD held in break, the chain's DIN
    virtual std::optional<std::uint32_t> modem_status() = 0;  // MS_*_ON bits 0x10..0x80; none on failure
    virtual bool send_zero_byte(std::uint32_t baud) = 0;      // one 0x00 on TXD; back once it has left
};

// Nine bit times at the break level: the LOAD pulse a 0x00 character makes.
constexpr std::uint64_t zero_byte_pulse_ns(std::uint32_t baud)
{
    return baud == 0 ? 0 : 9'000'000'000ull / baud;
}

// Modem status bits, as the Win32 serial API numbers them.
inline constexpr std::uint32_t ms_cts_on = 0x10;
inline constexpr std::uint32_t ms_dsr_on = 0x20;
inline constexpr std::uint32_t ms_ring_on = 0x40;
inline constexpr std::uint32_t ms_rlsd_on = 0x80;

struct Opened {
    std::unique_ptr<LineDevice> device;  // null when the open failed
    long handle = 0;                     // the platform's handle value, for com_open's result
    std::string error;                   // the system's reason when it failed
    sim::VirtualChain* chain = nullptr;  // the virtual chain behind it, if it is one
};

// The platform's serial port by its device name ("COM1", "USB0" …): one source per OS.
Opened open_platform_port(const std::string& name);

// The rate a setting text without one gives.
inline constexpr std::uint32_t default_baud = 9600;

// A port onto a virtual chain; its line calls are stamped with the counter's time.
Opened open_virtual_port(sim::VirtualChain& chain, timing::Counter& counter);

}  // namespace port
