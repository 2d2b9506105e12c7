#include "port/line_device.h"
#include "port/system_error_text.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

namespace port {
namespace {

// What the chain's wiring expects of the serial API; a header that numbered these
// differently would clock, latch or feed data on the wrong line.
static_assert(SETRTS == 3 && CLRRTS == 4, "RTS is LOAD");
static_assert(SETDTR == 5 && CLRDTR == 6, "DTR is CLK");
static_assert(SETBREAK == 8 && CLRBREAK == 9, "TXD in break is DIN");
static_assert(MS_CTS_ON == ms_cts_on && MS_DSR_ON == ms_dsr_on && MS_RING_ON == ms_ring_on
              && MS_RLSD_ON == ms_rlsd_on);

// The port is opened for reading and writing, for this program alone, only if it exists,
// without overlapped I/O.
constexpr DWORD port_access = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD exclusive_use = 0;
constexpr DWORD synchronous_io = 0;
static_assert(port_access == 0xC000'0000u && OPEN_EXISTING == 3);

class Win32Port final : public LineDevice {
public:
    explicit Win32Port(HANDLE handle) : handle_(handle) {}
    ~Win32Port() override { CloseHandle(handle_); }
    Win32Port(const Win32Port&) = delete;
    Win32Port& operator=(const Win32Port&) = delete;

    bool set_dtr(bool on) override { return EscapeCommFunction(handle_, on ? SETDTR : CLRDTR) != 0; }
    bool set_rts(bool on) override { return EscapeCommFunction(handle_, on ? SETRTS : CLRRTS) != 0; }
    bool set_break(bool on) override { return EscapeCommFunction(handle_, on ? SETBREAK : CLRBREAK) != 0; }

    std::optional<std::uint32_t> modem_status() override
    {
        DWORD status = 0;
        if (!GetCommModemStatus(handle_, &status))
            return std::nullopt;
        return static_cast<std::uint32_t>(status);
    }

    // The rate is set the first time; FlushFileBuffers returns once the driver has sent
    // the byte, and the character's own time is waited on top for adapters that report
    // it sent while it is still in the chip.
    bool send_zero_byte(std::uint32_t baud) override
    {
        if (baud != baud_set_ && !set_rate(baud))
            return false;
        const char zero = 0;
        DWORD written = 0;
        if (!WriteFile(handle_, &zero, 1, &written, nullptr) || written != 1)
            return false;
        FlushFileBuffers(handle_);
        const std::uint64_t wait_ms = (10 * zero_byte_pulse_ns(baud) / 9) / 1'000'000 + 2;
        Sleep(static_cast<DWORD>(wait_ms));
        return true;
    }

private:
    bool set_rate(std::uint32_t baud)
    {
        DCB settings{};
        settings.DCBlength = sizeof settings;
        if (!GetCommState(handle_, &settings))
            return false;
        settings.BaudRate = baud;
        settings.ByteSize = 8;
        settings.Parity = NOPARITY;
        settings.StopBits = ONESTOPBIT;
        if (!SetCommState(handle_, &settings))
            return false;
        baud_set_ = baud;
        return true;
    }

    HANDLE handle_;
    std::uint32_t baud_set_ = 0;
};

// The operator's text is UTF-8 here; CreateFileA takes the ANSI code page.
std::string to_ansi(const std::string& utf8)
{
    const int wide_length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), wide_length);
    const int ansi_length = WideCharToMultiByte(CP_ACP, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(ansi_length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), wide_length, ansi.data(), ansi_length, nullptr, nullptr);
    return ansi;
}

}  // namespace

Opened open_platform_port(const std::string& name)
{
    Opened result;
    const std::string ansi_name = to_ansi(name);
    HANDLE handle = CreateFileA(ansi_name.c_str(), port_access, exclusive_use, nullptr, OPEN_EXISTING,
                                synchronous_io, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        result.error = missing ? missing_port_text(windows_error_text(error)) : windows_error_text(error);
        return result;
    }
    result.device = std::make_unique<Win32Port>(handle);
    result.handle = static_cast<long>(reinterpret_cast<std::intptr_t>(handle));
    return result;
}

}  // namespace port
