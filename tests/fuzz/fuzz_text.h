#pragma once
// Turns a fuzzer's bytes into the texts a box can hold: the raw bytes taken as UTF-16
// code units (lone surrogates, NUL and all), and the same bytes read as UTF-8 the way
// the window's toolkit reads them (each broken sequence becomes U+FFFD). The first
// byte picks whether, and how many times, the rest is repeated, so that very long
// texts come up without raising the fuzzer's input length.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz_text {

inline constexpr std::size_t longest_text = 1u << 14;

struct Input {
    std::u16string as_units;
    std::u16string as_utf8;
};

inline std::u16string units_of(std::string_view bytes)
{
    std::u16string text;
    text.reserve(bytes.size() / 2 + 1);
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i])
                                      | static_cast<unsigned char>(bytes[i + 1]) << 8);
    if (i < bytes.size())
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
    return text;
}

// Strict UTF-8: no overlongs, no encoded surrogates, nothing past U+10FFFF.
inline std::u16string utf8_of(std::string_view bytes)
{
    std::u16string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    while (i < bytes.size()) {
        const unsigned lead = byte(i);
        std::size_t length = 0;
        char32_t code = 0;
        char32_t least = 0;
        if (lead < 0x80) { length = 1; code = lead; }
        else if (lead >= 0xC2 && lead <= 0xDF) { length = 2; code = lead & 0x1Fu; least = 0x80; }
        else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; code = lead & 0x0Fu; least = 0x800; }
        else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; code = lead & 0x07u; least = 0x10000; }
        bool whole = length != 0 && i + length <= bytes.size();
        for (std::size_t k = 1; whole && k < length; ++k) {
            if ((byte(i + k) & 0xC0u) != 0x80u)
                whole = false;
            else
                code = code << 6 | (byte(i + k) & 0x3Fu);
        }
        if (whole && (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            whole = false;
        if (!whole) {
            text += u'\uFFFD';
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            text += static_cast<char16_t>(0xD800 + (code >> 10));
            text += static_cast<char16_t>(0xDC00 + (code & 0x3FFu));
        } else {
            text += static_cast<char16_t>(code);
        }
        i += length;
    }
    return text;
}

inline std::u16string repeated(const std::u16string& text, unsigned times)
{
    std::u16string result;
    for (unsigned k = 0; k < times && result.size() + text.size() <= longest_text; ++k)
        result += text;
    return result.empty() ? text.substr(0, longest_text) : result;
}

inline Input decode(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return {};
    const unsigned times = data[0] >= 0xF0 ? 1u << (data[0] & 0x0Fu) : 1u;  // up to 32768
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    return {repeated(units_of(bytes), times), repeated(utf8_of(bytes), times)};
}

// Runs `check` on both readings of the fuzzer's bytes; the body of each text target.
template <class Check>
int check_both_readings(const std::uint8_t* data, std::size_t size, Check check)
{
    const Input input = decode(data, size);
    check(input.as_units);
    check(input.as_utf8);
    return 0;
}

// Stops the run with the input saved, like any other crash.
inline void require(bool holds, const char* property)
{
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

}  // namespace fuzz_text
