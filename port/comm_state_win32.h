#pragma once
// The settings the Windows backend hands SetCommState, built apart from the call so
// that what each call asks of the port can be checked without one.
#include <windows.h>

#include <cstdint>

namespace port::win32 {

// RTS set or cleared through the port's settings. Windows' own CDC driver holds an RTS
// change made with EscapeCommFunction back until the next DTR change, which would move
// DIN with a CLK edge in the wiring that puts DIN on RTS; SetCommState sends it at once.
// Nothing else in the settings changes.
DCB with_rts(DCB settings, bool on);

// The format of the LOAD character: the rate, eight data bits, no parity, one stop bit,
// no flow control that could hold the byte back on CTS or DSR (where DOUT may be wired)
// or send XON/XOFF of its own, no stop on a line error. DTR and RTS stay as they are, so
// the call moves neither.
DCB for_character(DCB settings, std::uint32_t baud);

// The settings a port is given at open: DTR and RTS under the program's control, raised,
// where another program left the driver handshaking with them (a driver that handshakes
// refuses EscapeCommFunction on that line and moves it by itself). Settings that need no
// change come back as they were.
DCB under_program_control(DCB settings);

// Whether two settings ask the port for the same thing.
bool same_settings(const DCB& a, const DCB& b);

}  // namespace port::win32
