// From the port setting text to a device: whatever is typed, the name is the text's
// first four characters and it maps to one of the known devices or to none. Nothing
// is ever opened here: /dev/ttyS0 is a console on the machines this runs on.
#include "fuzz_text.h"
#include "port/device_names.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace {

using fuzz_text::require;

const std::set<std::string>& mapped_devices()
{
    static const std::set<std::string> devices = [] {
        std::set<std::string> all;
        for (int n = 0; n <= 8; ++n)
            all.insert("/dev/ttyS" + std::to_string(n));
        for (int n = 0; n <= 9; ++n) {
            all.insert("/dev/ttyUSB" + std::to_string(n));
            all.insert("/dev/ttyACM" + std::to_string(n));
        }
        return all;
    }();
    return devices;
}

// The mapping written out longhand: three ASCII letters in any case, then one digit.
std::optional<std::string> expected_device(std::string_view name)
{
    if (name.size() != 4 || name[3] < '0' || name[3] > '9')
        return std::nullopt;
    std::string prefix;
    for (char c : name.substr(0, 3))
        prefix += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    const int digit = name[3] - '0';
    if (prefix == "COM" && digit >= 1)
        return "/dev/ttyS" + std::to_string(digit - 1);
    if (prefix == "USB")
        return "/dev/ttyUSB" + std::to_string(digit);
    if (prefix == "ACM")
        return "/dev/ttyACM" + std::to_string(digit);
    return std::nullopt;
}

void check_name(std::string_view name)
{
    const auto path = port::device_path_for(name);
    if (path)
        require(mapped_devices().count(*path) == 1, "a device path is one of the mapped devices");
    require(path == expected_device(name), "the device is the one the name stands for");

    const auto modules = port::virtual_modules(name);
    if (modules) {
        require(*modules >= 1 && *modules <= 9, "a virtual chain has 1 to 9 modules");
        require(!path, "a name is a virtual port or a device, never both");
        require(name.size() == 4 && (name[0] | 0x20) == 's' && (name[1] | 0x20) == 'i' && (name[2] | 0x20) == 'm'
                    && name[3] == static_cast<char>('0' + *modules),
                "only SIMn names a virtual chain");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view setting(reinterpret_cast<const char*>(data), size);
    const std::string name = port::first_characters(setting, 4);

    require(setting.substr(0, name.size()) == name, "the name is the start of the setting");
    require(name.size() <= 16, "four characters are at most sixteen bytes");
    require(port::first_characters(name, 4) == name, "the name's own first four characters are the name");
    std::size_t ascii = 0;
    while (ascii < setting.size() && ascii < 4 && static_cast<unsigned char>(setting[ascii]) < 0x80)
        ++ascii;
    if (ascii == 4 || ascii == setting.size())
        require(name == setting.substr(0, ascii), "plain ASCII gives exactly its first four characters");

    check_name(name);
    check_name(setting);  // longer texts must map to nothing, not to a path made from them
    return 0;
}
