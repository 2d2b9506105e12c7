#include "port/comm_state_win32.h"
#include "port/line_device.h"
#include "port/system_error_text.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace port {
namespace {

// What the chain's wiring expects of the serial API; a header that numbered these
// differently would clock, latch or feed data on the wrong line.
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
    explicit Win32Port(HANDLE handle) : handle_(handle)
    {
        // A driver left handshaking with DTR or RTS would refuse the line calls and move
        // the line by itself; it is given them back now, where the open raises them anyway.
        DCB settings{};
        if (read_settings(settings)) {
            const DCB controlled = win32::under_program_control(settings);
            if (!win32::same_settings(controlled, settings))
                write_settings(controlled);
        }
    }
    ~Win32Port() override { CloseHandle(handle_); }
    Win32Port(const Win32Port&) = delete;
    Win32Port& operator=(const Win32Port&) = delete;

    bool set_dtr(bool on) override { return EscapeCommFunction(handle_, on ? SETDTR : CLRDTR) != 0; }
    // Through the settings, not EscapeCommFunction: see win32::with_rts.
    bool set_rts(bool on) override
    {
        DCB settings{};
        return read_settings(settings) && write_settings(win32::with_rts(settings, on));
    }
    bool set_break(bool on) override { return EscapeCommFunction(handle_, on ? SETBREAK : CLRBREAK) != 0; }

    std::optional<std::uint32_t> modem_status() override
    {
        DWORD status = 0;
        if (!GetCommModemStatus(handle_, &status))
            return std::nullopt;
        return static_cast<std::uint32_t>(status);
    }

    // The format is set the first time; FlushFileBuffers returns once the driver has sent
    // the byte, and the character's own time is waited on top for adapters that report
    // it sent while it is still in the chip. The link sends it only between CLK pulses.
    bool send_zero_byte(std::uint32_t baud) override
    {
        if (baud == 0)
            return false;
        if (baud != baud_set_) {
            DCB settings{};
            if (!read_settings(settings) || !write_settings(win32::for_character(settings, baud)))
                return false;
            baud_set_ = baud;
        }
        const char zero = 0;
        DWORD written = 0;
        if (!WriteFile(handle_, &zero, 1, &written, nullptr) || written != 1)
            return false;
        const bool flushed = FlushFileBuffers(handle_) != 0;
        const std::uint64_t wait_ms = (10 * zero_byte_pulse_ns(baud) / 9 + 999'999) / 1'000'000 + 3;
        Sleep(static_cast<DWORD>(wait_ms));
        return flushed;
    }

private:
    // The settings as this port last wrote them, read from the port the first time.
    bool read_settings(DCB& settings)
    {
        if (!settings_) {
            DCB read{};
            read.DCBlength = sizeof read;
            if (!GetCommState(handle_, &read))
                return false;
            settings_ = read;
        }
        settings = *settings_;
        return true;
    }

    bool write_settings(DCB settings)
    {
        if (!SetCommState(handle_, &settings))
            return false;
        settings_ = settings;
        return true;
    }

    HANDLE handle_;
    std::optional<DCB> settings_;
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
