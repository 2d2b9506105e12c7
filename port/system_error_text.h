#pragma once
// The system's refusals in the program's own Czech words, with the system's own text
// after them, so that nothing it said is lost: "neexistuje (No such file or directory)".
// Errors the program does not expect keep the system's text alone.
#include <string>
#include <string_view>
#include <system_error>

namespace port {

// Czech words and the system's text together; either may be empty.
std::string with_czech_words(std::string_view words, std::string_view system_text);

// Czech words for an errno value (POSIX, and the C library on Windows); empty when the
// program has none for it.
std::string_view errno_words(int error);
// Czech words for a Win32 error code (GetLastError); empty when the program has none.
std::string_view windows_error_words(unsigned long code);

// An errno value with the C library's text after the words.
std::string errno_text(int error);
// Any system error as std::filesystem and friends report it: errno values by their
// portable meaning, Win32 codes on Windows by their code.
std::string error_text(const std::error_code& error);

#ifdef _WIN32
// A Win32 error code with the system's own message (UTF-8) after the words.
std::string windows_error_text(unsigned long code);
#endif

// What an open of a name that stands for no device adds: where the virtual ports are.
inline constexpr std::string_view virtual_port_hint = "zkuste SIM1–SIM9 (seznam portů: bodosvit-cli ports)";

// The open error for a port name that names no device here: the reason and the hint.
std::string missing_port_text(std::string_view reason);

}  // namespace port
