// The Windows backend of the port lines, against the real Win32 calls. Ports here are
// plain files, the NUL device and names that exist nowhere: never a COM port, which on
// a developer's machine may be wired to something, and under Wine may be the console.
#include "chain/link.h"
#include "port/port.h"
#include "timing/clock.h"
#include "timing/counter.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The system's own text for an error code, as an operator would be shown it.
std::string system_text(DWORD code)
{
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message(text ? text : "", length);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message;
}

HANDLE as_handle(int com_open_result)
{
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(com_open_result));
}

bool is_open_handle(HANDLE handle)
{
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != 0;
}

// Each test works in an empty folder of its own, so that four-character names such as
// "xq.t" are files of the test's making and parallel test processes do not meet.
class Win32PortLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH + 1] = {};
        ASSERT_NE(GetTempPathA(sizeof temp, temp), 0u);
        folder_ = std::string(temp) + "bodosvit-port-" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        char previous[MAX_PATH + 1] = {};
        ASSERT_NE(GetCurrentDirectoryA(sizeof previous, previous), 0u);
        previous_ = previous;
        ASSERT_TRUE(SetCurrentDirectoryA(folder_.c_str()));
    }

    void TearDown() override
    {
        port.com_close();
        for (const auto& name : made_)
            DeleteFileW(name.c_str());
        SetCurrentDirectoryA(previous_.c_str());
        RemoveDirectoryA(folder_.c_str());
    }

    port::Port port{timing::platform_counter(), nullptr};

    void make_file(const std::wstring& name)
    {
        HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
        CloseHandle(file);
        made_.push_back(name);
    }

private:
    std::string folder_;
    std::string previous_;
    std::vector<std::wstring> made_;
};

TEST_F(Win32PortLines, FailedOpenReportsTheSystemsTextForItsErrorCode)
{
    struct Case {
        const char* setting;
        const char* opened;  // the four characters CreateFileA is given
        DWORD code;
        const char* words;  // the program's own, before the system's text
        const char* after;  // what follows the system's text
    };
    const char* const try_virtual = " — zkuste SIM1–SIM9 (seznam portů: bodosvit-cli ports)";
    const Case cases[] = {
        {"XYZ9:9600,N,8,1", "XYZ9", ERROR_FILE_NOT_FOUND, "neexistuje", try_virtual},
        {"", "", ERROR_PATH_NOT_FOUND, "neexistuje", try_virtual},
        {"<>|*", "<>|*", ERROR_INVALID_NAME, "neplatný název", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(port.com_open(c.setting), 0);
        EXPECT_FALSE(port.is_open());
        // The code the system gives for that name, asked independently of the port lines.
        HANDLE probe = CreateFileA(c.opened, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_EQ(probe, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.code);
        const std::string expected = system_text(c.code);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(port.open_error(), std::string(c.words) + " (" + expected + ")" + c.after);
    }
    // A port that does not exist is looked for, never made.
    EXPECT_EQ(GetFileAttributesA("XYZ9"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Win32PortLines, OpenTakesTheDeviceForReadingAndWritingAloneUntilClosed)
{
    make_file(L"xq.t");
    const int opened = port.com_open("xq.t:9600,N,8,1");
    ASSERT_GT(opened, 0) << port.open_error();
    EXPECT_TRUE(port.open_error().empty());
    const HANDLE handle = as_handle(opened);
    ASSERT_TRUE(is_open_handle(handle));

    DWORD moved = 0;
    EXPECT_TRUE(WriteFile(handle, "A", 1, &moved, nullptr)) << "opened without write access";
    EXPECT_EQ(moved, 1u);
    SetFilePointer(handle, 0, nullptr, FILE_BEGIN);
    char back = 0;
    EXPECT_TRUE(ReadFile(handle, &back, 1, &moved, nullptr)) << "opened without read access";
    EXPECT_EQ(back, 'A');

    for (DWORD access : {DWORD{GENERIC_READ}, DWORD{GENERIC_WRITE}}) {
        SCOPED_TRACE(access);
        HANDLE other = CreateFileA("xq.t", access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(other, INVALID_HANDLE_VALUE) << "the port is shared with another opener";
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        if (other != INVALID_HANDLE_VALUE)
            CloseHandle(other);
    }

    port.com_close();
    EXPECT_FALSE(is_open_handle(handle)) << "close left the handle open";
    HANDLE after = CreateFileA("xq.t", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(after, INVALID_HANDLE_VALUE) << GetLastError();
    if (after != INVALID_HANDLE_VALUE)
        CloseHandle(after);
}

// A file or the NUL device stands for a port whose driver refuses the serial calls, as a
// pulled-out adapter does: the calls fail quietly and the inputs read as all off.
TEST_F(Win32PortLines, RefusedLineCallsAreRecordedAndInputsReadOff)
{
    make_file(L"xq.t");
    for (const char* setting : {"NUL", "xq.t"}) {
        SCOPED_TRACE(setting);
        ASSERT_GT(port.com_open(setting), 0) << port.open_error();
        EXPECT_FALSE(port.line_fault());
        port.dtr(1);
        port.rts(0);
        port.txd(1);
        EXPECT_TRUE(port.line_fault());
        EXPECT_EQ(port.modem_inputs(), 0);
        EXPECT_EQ(port.cts() + port.dsr() + port.ring() + port.dcd(), 0);
        port.com_close();
    }
}

// GetCommModemStatus fails on a device that is no serial port, as on a pulled adapter:
// a read alone, before any line call, notes the fault, and the chain test's read ends
// its command as a failed line call does.
TEST_F(Win32PortLines, FailedInputReadIsAFaultOnItsOwn)
{
    make_file(L"xq.t");
    for (const char* setting : {"NUL", "xq.t"}) {
        for (chip::Input input : {chip::Input::cts, chip::Input::dsr, chip::Input::dcd, chip::Input::ri}) {
            SCOPED_TRACE(std::string(setting) + " " + std::string(chip::input_name(input)));
            ASSERT_GT(port.com_open(setting), 0) << port.open_error();
            ASSERT_FALSE(port.line_fault());
            EXPECT_EQ(port.input(input), std::nullopt);
            EXPECT_TRUE(port.line_fault());
            port.com_close();
        }
        ASSERT_GT(port.com_open(setting), 0) << port.open_error();
        EXPECT_EQ(port.cts(), 0);
        EXPECT_TRUE(port.line_fault());
        port.com_close();
        ASSERT_GT(port.com_open(setting), 0) << port.open_error();
        timing::Clock clock(timing::platform_counter());
        chain::Link link(port, clock);
        EXPECT_THROW(link.input(chip::Input::cts), chain::PortFailed);
        EXPECT_TRUE(port.line_fault());
        port.com_close();
    }
    // A port that did not open is read as all off, with nothing to fail.
    EXPECT_EQ(port.com_open("XYZ9"), 0);
    EXPECT_EQ(port.input(chip::Input::cts), false);
    EXPECT_FALSE(port.line_fault());
}

// Had a line call reached a device here, it would have failed and been recorded.
TEST_F(Win32PortLines, FailedOrClosedPortMakesNoLineCalls)
{
    EXPECT_EQ(port.com_open("XYZ9"), 0);
    port.dtr(1);
    port.rts(1);
    port.txd(1);
    EXPECT_FALSE(port.line_fault());
    EXPECT_EQ(port.modem_inputs(), 0);

    const int opened = port.com_open("NUL");
    ASSERT_GT(opened, 0) << port.open_error();
    port.com_close();
    port.com_close();  // twice is harmless
    EXPECT_FALSE(is_open_handle(as_handle(opened)));
    port.dtr(1);
    port.rts(1);
    port.txd(1);
    EXPECT_FALSE(port.line_fault());
    EXPECT_EQ(port.modem_inputs(), 0);
}

// The setting is UTF-8; CreateFileA wants the ANSI code page. Four characters count,
// whatever their length in bytes.
TEST_F(Win32PortLines, NameReachesCreateFileInTheAnsiCodePage)
{
    BOOL lossy = FALSE;
    char ansi[8] = {};
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, L"\u00e9", 1, ansi, sizeof ansi, nullptr, &lossy);
    if (lossy)
        GTEST_SKIP() << "the ANSI code page " << GetACP() << " has no e-acute";
    make_file(L"\u00e9a.t");
    EXPECT_GT(port.com_open("\xc3\xa9" "a.t:9600,N,8,1"), 0) << port.open_error();
    EXPECT_TRUE(port.open_error().empty());
}

}  // namespace
