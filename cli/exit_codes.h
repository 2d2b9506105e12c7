#pragma once
// How bodosvit-cli ends, for the scripts that call it.
namespace cli::exit_code {

inline constexpr int done = 0;
inline constexpr int file_error = 1;      // a file to read or write could not be
inline constexpr int usage = 2;           // the command line (or a line of a script) is wrong
inline constexpr int cannot_open = 3;     // NELZE OTEVŘÍT
inline constexpr int port_failed = 4;     // CHYBA PORTU during a command
inline constexpr int selftest_fault = 5;  // the chain test found a fault
inline constexpr int signalled = 128;     // + the signal's number: stopped between words

}  // namespace cli::exit_code
