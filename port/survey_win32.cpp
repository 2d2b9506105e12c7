// Ports as Windows knows them: every serial port a driver made is a value of the
// registry's SERIALCOMM key (its device name, and the COM name as data), so nothing is
// opened to list them.
#include "port/survey.h"

#include "port/device_names.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <string>

namespace port {
namespace {

std::string utf8_of(const std::wstring& wide)
{
    if (wide.empty())
        return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr,
                        nullptr);
    return text;
}

std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// "COM12" → 12; 0 for anything else.
unsigned com_number(const std::string& name)
{
    if (name.size() < 4 || name.compare(0, 3, "COM") != 0)
        return 0;
    unsigned number = 0;
    for (std::size_t k = 3; k < name.size(); ++k) {
        if (name[k] < '0' || name[k] > '9' || number > 100000)
            return 0;
        number = number * 10 + static_cast<unsigned>(name[k] - '0');
    }
    return number;
}

// COM name → device name ("COM3" → "\Device\Serial2"), for every port the key lists.
std::map<std::string, std::string> serial_ports()
{
    std::map<std::string, std::string> ports;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return ports;
    for (DWORD index = 0;; ++index) {
        wchar_t value_name[256];
        DWORD name_length = 256;
        wchar_t data[64] = {};
        DWORD data_size = sizeof(data) - sizeof(wchar_t);  // room for the ending the data may lack
        DWORD type = 0;
        const LONG status = RegEnumValueW(key, index, value_name, &name_length, nullptr, &type,
                                          reinterpret_cast<BYTE*>(data), &data_size);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS || type != REG_SZ)
            continue;
        const std::string com = upper(utf8_of(data));
        if (com_number(com) > 0)
            ports[com] = utf8_of(std::wstring(value_name, name_length));
    }
    RegCloseKey(key);
    return ports;
}

}  // namespace

std::vector<std::string> port_names()
{
    std::vector<std::string> names;
    for (int n = 1; n <= 9; ++n)
        names.push_back("COM" + std::to_string(n));
    // Ports past COM9 as the registry has them, in their numbers' order.
    std::vector<unsigned> more;
    for (const auto& [com, device] : serial_ports())
        if (com_number(com) > 9)
            more.push_back(com_number(com));
    std::sort(more.begin(), more.end());
    for (const unsigned n : more)
        names.push_back("COM" + std::to_string(n));
    for (int n = 1; n <= 9; ++n)
        names.push_back("SIM" + std::to_string(n));
    return names;
}

PortSurvey survey_port(std::string_view name)
{
    PortSurvey survey;
    survey.name = upper(std::string(name));
    if (virtual_modules(name)) {
        survey.state = PortState::virtual_chain;
        return survey;
    }
    // Whether another program holds a port cannot be known without opening it.
    const auto ports = serial_ports();
    if (const auto found = ports.find(survey.name); found != ports.end()) {
        survey.device = found->second;
        survey.state = PortState::free;
    }
    return survey;
}

}  // namespace port
