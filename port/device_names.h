#pragma once
// Port names as the operator types them, and the devices they stand for.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace port {

// The first n characters of a UTF-8 text (the whole text when shorter). A broken
// sequence counts as one character per byte, so nothing is ever read past the end.
std::string first_characters(std::string_view utf8, std::size_t n);

// "SIM1".."SIM9", in any case, give the virtual chain's module count.
std::optional<int> virtual_modules(std::string_view name);

// The POSIX device behind a port name, in any case: "COM1".."COM9" → /dev/ttyS0..8,
// "USB0".."USB9" → /dev/ttyUSB0..9, "ACM0".."ACM9" → /dev/ttyACM0..9. Any other
// name has no device: the text itself is never used as a path.
std::optional<std::string> device_path_for(std::string_view name);

// The rate a port setting text gives after the name ("COM1:9600,N,8,1" → 9600); none
// when it gives none or one no port runs at (outside 50 .. 4 000 000).
std::optional<std::uint32_t> baud_in_setting(std::string_view setting_text);

}  // namespace port
