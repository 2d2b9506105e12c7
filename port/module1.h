#pragma once
// The port lines: the one port handle, three outputs and four inputs of a serial port
// used as a small digital port. No byte is ever sent or received through it.
#include "port/line_device.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Module1 {

// The one port handle; null while the port is closed or after a failed open.
extern std::unique_ptr<port::LineDevice> com_handle;

// Opens the device named by the first four characters of the setting text ("COM1"
// from "COM1:9600,N,8,1"). A port still open is closed first. Returns 0 when the
// open failed, otherwise the handle value.
int com_open(std::string_view setting_text);
void com_close();

// Exactly 1 sets the line; every other value clears it.
void dtr(std::int16_t state);  // CLK
void rts(std::int16_t state);  // LOAD
void txd(std::int16_t state);  // DIN, through the break condition

// The inputs, each read once; a failed read reads as all off.
int modem_inputs();  // bit 0 CTS, bit 1 DSR, bit 2 RING, bit 3 RLSD
int cts();
int dsr();
int ring();
int dcd();

// The system's reason why the last com_open failed; empty after a good one.
const std::string& open_error();
// True once a line call has failed on the open port (an adapter pulled out mid-command).
bool line_fault();

}  // namespace Module1
