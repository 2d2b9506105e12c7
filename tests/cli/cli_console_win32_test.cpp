// bodosvit-cli on Windows: the console's control events stop the running command
// between words with the lines at rest and Linux's exit codes, and the port list comes
// from the registry without opening any port.
#include "cli/exit_codes.h"
#include "cli/program.h"
#include "cli/system.h"
#include "tests/cli/run_cli.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <csignal>
#include <sstream>
#include <string>
#include <thread>

namespace {

using testing_support::count_lines;
using testing_support::Ended;
using testing_support::final_levels;
using testing_support::read_file;
using testing_support::run_cli;
using testing_support::TempDir;

TEST(CliConsole, CtrlCOrAClosedConsoleStopsBetweenWordsWithTheLinesAtRest)
{
    struct Case {
        const char* what;
        DWORD event;
        int signal;  // as on Linux: Ctrl+C is SIGINT, the rest SIGTERM
    };
    const Case cases[] = {
        {"Ctrl+C", CTRL_C_EVENT, SIGINT},
        {"Ctrl+Break", CTRL_BREAK_EVENT, SIGINT},
        {"the console closed", CTRL_CLOSE_EVENT, SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        chain::Progress progress;
        std::atomic<int> signal = 0;
        cli::catch_stop_requests(progress, signal);
        TempDir dir;
        const auto vcd = dir / "prubeh.vcd";
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        std::atomic<int> code = -1;
        // In real time: 64 modules × 8 digits is 512 words, some 20 s to clear.
        std::thread program([&] {
            code = cli::run_program({"--port", "SIM1", "--sim-modules", "64", "--vcd", vcd.string(),
                                     "--show=latches", "clear"},
                                    {in, out, err, false}, {progress, signal});
            cli::stop_request_answered();
        });
        while (progress.done() == 0 && code == -1)
            std::this_thread::yield();
        EXPECT_TRUE(cli::answer_console_event(c.event));
        if (c.event == CTRL_CLOSE_EVENT) {
            EXPECT_NE(code, -1) << "the handler returned, so the process would end, before the program had stopped";
        }
        program.join();

        EXPECT_EQ(code, cli::exit_code::signalled + c.signal);
        EXPECT_NE(err.str().find("bodosvit-cli: PŘERUŠENO: zastaveno mezi slovy, linky v klidu\n"),
                  std::string::npos)
            << err.str();
        const std::size_t latched = count_lines(out.str());
        EXPECT_GE(latched, 1u);
        EXPECT_LT(latched, 512u) << "the command ran to its end";
        EXPECT_EQ(final_levels(read_file(vcd)), "000");
    }
}

// A value of SERIALCOMM, as a driver makes it, for the length of a test.
class SerialCommValue {
public:
    SerialCommValue(const wchar_t* device, const wchar_t* com) : device_(device)
    {
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr,
                            REG_OPTION_VOLATILE, KEY_SET_VALUE, nullptr, &key_, nullptr) != ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        const auto bytes = static_cast<DWORD>((wcslen(com) + 1) * sizeof(wchar_t));
        made_ = RegSetValueExW(key_, device, 0, REG_SZ, reinterpret_cast<const BYTE*>(com), bytes) == ERROR_SUCCESS;
    }
    ~SerialCommValue()
    {
        if (made_)
            RegDeleteValueW(key_, device_);
        if (key_)
            RegCloseKey(key_);
    }
    SerialCommValue(const SerialCommValue&) = delete;
    SerialCommValue& operator=(const SerialCommValue&) = delete;
    bool made() const { return made_; }

private:
    const wchar_t* device_;
    HKEY key_ = nullptr;
    bool made_ = false;
};

TEST(CliConsole, PortsComeFromTheRegistryAndNoneIsOpened)
{
    // A port no test opens: only the survey reads it, and the survey opens nothing.
    const SerialCommValue port(L"\\Device\\BodosvitTest", L"COM27");
    if (!port.made())
        GTEST_SKIP() << "SERIALCOMM cannot be written here";
    const Ended listed = run_cli({"ports"});
    EXPECT_EQ(listed.exit_code, cli::exit_code::done);
    EXPECT_NE(listed.out.find("COM27 \\Device\\BodosvitTest VOLNÝ\n"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("SIM4  (virtuální)    VIRTUÁLNÍ ŘETĚZEC, 4 moduly\n"), std::string::npos);
    const Ended all = run_cli({"ports", "--all"});
    EXPECT_LT(all.out.find("COM9 "), all.out.find("COM27 ")) << "past COM9, in number order";
    EXPECT_LT(all.out.find("COM27 "), all.out.find("SIM1 "));
}

}  // namespace
