#pragma once
// The port lines: the one port handle, three outputs and four inputs of a serial port
// used as a small digital port. No byte is ever received through it; the only one sent
// is the no-break wiring's 0x00, a timed pulse on TXD.
#include "chip/hookup.h"
#include "chip/lines.h"
#include "port/line_device.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sim {
class VirtualChains;
}

namespace port {

class Port {
public:
    // Line calls on a virtual port are stamped with `counter`'s time; "SIMn" opens
    // the chains of `virtual_chains` (none when it is null).
    Port(timing::Counter& counter, sim::VirtualChains* virtual_chains);
    ~Port() { com_close(); }
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    // Opens the device named by the first four characters of the setting text ("COM1"
    // from "COM1:9600,N,8,1"). A port still open is closed first. Returns 0 when the
    // open failed, otherwise the handle value.
    int com_open(std::string_view setting_text);
    void com_close();
    bool is_open() const { return com_handle != nullptr; }
    // Takes over a device opened elsewhere, as com_open does with the one it opens; a
    // port still open is closed first. Returns as com_open does.
    int open_device(Opened opened);

    // Exactly 1 sets the line; every other value clears it. False when the call failed
    // on the open port; a closed port has nothing to fail.
    bool dtr(std::int16_t state);  // CLK
    bool rts(std::int16_t state);  // LOAD
    bool txd(std::int16_t state);  // DIN, through the break condition
    // One output by name, set or cleared, as the three calls above, except that a call
    // that would leave the line as this port last set it is not made: it would change
    // nothing at the pins and costs a whole call (about 1 ms on a USB adapter). A line's
    // state is unknown after an open and after a failed call, so the next call is made.
    bool set(chip::Output line, bool on);
    // One 0x00 character on TXD at the port's rate, back once it has left the adapter:
    // its start and data bits hold TXD at the break level for nine bit times, one pulse
    // whose length the rate sets. False when the port refused it; a closed port has
    // nothing to fail.
    bool send_character();
    // The port's rate from its setting text ("COM1:9600,N,8,1" gives 9600; 9600 when
    // the text names none), for that character.
    std::uint32_t baud() const { return baud_; }
    // Every output cleared, DTR, RTS then TXD, whatever each call says: the lines' rest,
    // in every wiring, each call made whatever the port last set. False when any call failed.
    bool rest_lines();
    // Output calls made on the device since it was opened (a character counts as one),
    // the ones set() had no need to make left out.
    std::uint64_t line_calls() const { return line_calls_; }

    // The inputs, each read once; a failed read reads as all off and counts as a
    // failed line call (line_fault).
    int modem_inputs();  // bit 0 CTS, bit 1 DSR, bit 2 RING, bit 3 RLSD
    int cts();
    int dsr();
    int ring();
    int dcd();
    // One input, read once: none when the read failed on the open port (noted as a
    // fault as above). A closed port, and Input::none, read as off.
    std::optional<bool> input(chip::Input which);

    // The system's reason why the last com_open failed; empty after a good one.
    const std::string& open_error() const { return last_open_error_; }
    // True once a line call or an input read has failed on the open port (an adapter
    // pulled out mid-command), until the next open.
    bool line_fault() const { return failed_line_call_; }
    // The virtual chain behind the open port; null when the port is closed or real.
    sim::VirtualChain* virtual_chain() const { return com_handle ? open_chain_ : nullptr; }

private:
    bool remember(bool succeeded);
    bool output_call(chip::Output line, bool on, bool succeeded);
    std::optional<std::uint32_t> read_status();
    std::uint32_t modem_status();

    timing::Counter& counter_;
    sim::VirtualChains* virtual_chains_;
    std::unique_ptr<LineDevice> com_handle;  // null while closed or after a failed open
    sim::VirtualChain* open_chain_ = nullptr;
    std::string last_open_error_;
    std::uint32_t baud_ = default_baud;
    // Each output as the last successful call left it, by chip::Output; none while unknown.
    std::array<std::optional<bool>, 3> outputs_{};
    std::uint64_t line_calls_ = 0;
    std::atomic<bool> failed_line_call_ = false;  // may be looked at from another thread
};

}  // namespace port
