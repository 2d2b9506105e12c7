#include "port/device_names.h"

#include <array>

namespace port {
namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Matches a three-letter prefix (any case) followed by exactly one decimal digit.
std::optional<int> prefixed_digit(std::string_view name, std::string_view prefix)
{
    if (name.size() != prefix.size() + 1)
        return std::nullopt;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (upper(name[i]) != prefix[i])
            return std::nullopt;
    const char digit = name.back();
    if (digit < '0' || digit > '9')
        return std::nullopt;
    return digit - '0';
}

}  // namespace

std::string first_characters(std::string_view utf8, std::size_t n)
{
    std::size_t end = 0;
    for (std::size_t count = 0; count < n && end < utf8.size(); ++count) {
        const auto lead = static_cast<unsigned char>(utf8[end]);
        std::size_t length = 1;
        if (lead >= 0xF0 && lead <= 0xF4) length = 4;
        else if (lead >= 0xE0) length = lead <= 0xEF ? 3 : 1;
        else if (lead >= 0xC2) length = 2;
        // Only whole, well-formed continuation runs count as one character.
        if (length > 1) {
            if (end + length > utf8.size())
                length = 1;
            else
                for (std::size_t k = 1; k < length; ++k)
                    if ((static_cast<unsigned char>(utf8[end + k]) & 0xC0) != 0x80)
                        length = 1;
        }
        end += length;
    }
    return std::string(utf8.substr(0, end));
}

std::optional<int> virtual_modules(std::string_view name)
{
    const auto n = prefixed_digit(name, "SIM");
    if (!n || *n < 1)
        return std::nullopt;
    return n;
}

std::optional<std::string> device_path_for(std::string_view name)
{
    if (const auto n = prefixed_digit(name, "COM"); n && *n >= 1)
        return "/dev/ttyS" + std::to_string(*n - 1);
    if (const auto n = prefixed_digit(name, "USB"))
        return "/dev/ttyUSB" + std::to_string(*n);
    if (const auto n = prefixed_digit(name, "ACM"))
        return "/dev/ttyACM" + std::to_string(*n);
    return std::nullopt;
}

std::optional<std::uint32_t> baud_in_setting(std::string_view setting_text)
{
    const std::size_t colon = setting_text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    std::string_view digits = setting_text.substr(colon + 1);
    digits = digits.substr(0, digits.find(','));
    if (digits.empty() || digits.size() > 7)
        return std::nullopt;
    std::uint32_t baud = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        baud = baud * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (baud < 50 || baud > 4'000'000)
        return std::nullopt;
    return baud;
}

}  // namespace port
