#include "port/device_names.h"
#include "port/device_posix.h"
#include "port/port.h"
#include "timing/stepping_counter.h"
#include "support/pseudo_terminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

using testing_support::PseudoTerminal;

TEST(PosixNames, NamesMapToTheirDevicesAndNothingElse)
{
    struct Case {
        const char* name;
        const char* path;  // null: no device
    };
    const Case cases[] = {
        {"COM1", "/dev/ttyS0"},   {"com9", "/dev/ttyS8"},     {"Com2", "/dev/ttyS1"},
        {"USB0", "/dev/ttyUSB0"}, {"usb9", "/dev/ttyUSB9"},   {"ACM0", "/dev/ttyACM0"},
        {"acm3", "/dev/ttyACM3"}, {"COM0", nullptr},          {"COM", nullptr},
        {"COM10", nullptr},       {"LPT1", nullptr},          {"/dev", nullptr},
        {"S0", nullptr},          {"COM/", nullptr},          {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = port::device_path_for(c.name);
        if (c.path)
            EXPECT_EQ(path, std::string(c.path));
        else
            EXPECT_EQ(path, std::nullopt);
    }
}

class TempConsoleList {
public:
    explicit TempConsoleList(const std::string& contents)
    {
        char name[] = "/tmp/bodosvit-console-XXXXXX";
        const int fd = mkstemp(name);
        path_ = name;
        ::close(fd);
        std::ofstream(path_) << contents;
        port::posix::set_console_list_path(path_);
    }
    ~TempConsoleList()
    {
        port::posix::set_console_list_path("/sys/class/tty/console/active");
        std::remove(path_.c_str());
    }

private:
    std::string path_;
};


TEST(PosixConsole, AnActiveConsoleIsRefusedBeforeItIsOpened)
{
    PseudoTerminal pty;
    const std::string device = pty.path().substr(pty.path().rfind('/') + 1);
    TempConsoleList list("tty0 " + device + "\n");
    const auto opened = port::posix::open_tty(pty.path());
    EXPECT_EQ(opened.device, nullptr);
    EXPECT_NE(opened.error.find("konzole"), std::string::npos) << opened.error;
}

TEST(PosixConsole, Com1IsRefusedWhenTtyS0IsTheConsole)
{
    // Never opens the device: the refusal comes first.
    TempConsoleList list("tty0 ttyS0\n");
    timing::SteppingCounter counter;
    port::Port port(counter, nullptr);
    EXPECT_EQ(port.com_open("COM1:9600,N,8,1"), 0);
    EXPECT_NE(port.open_error().find("/dev/ttyS0"), std::string::npos) << port.open_error();
}

TEST(PosixTty, MissingDeviceFailsWithTheSystemReason)
{
    TempConsoleList list("");
    timing::SteppingCounter counter;
    port::Port port(counter, nullptr);
    EXPECT_EQ(port.com_open("USB9"), 0);  // no USB adapters on a build machine
    EXPECT_FALSE(port.open_error().empty());
    const auto opened = port::posix::open_tty("/dev/bodosvit-no-such-port");
    EXPECT_EQ(opened.device, nullptr);
    EXPECT_EQ(opened.error, "neexistuje (No such file or directory) — zkuste SIM1–SIM9 (seznam portů: bodosvit-cli ports)");
}

TEST(PosixTty, PseudoTerminalOpensExclusivelyAndReleasesOnClose)
{
    TempConsoleList list("");
    PseudoTerminal pty;
    auto first = port::posix::open_tty(pty.path());
    ASSERT_NE(first.device, nullptr) << first.error;
    EXPECT_GT(first.handle, 0);
    // A second open of the same device is refused, even for root.
    const auto second = port::posix::open_tty(pty.path());
    EXPECT_EQ(second.device, nullptr);
    EXPECT_EQ(second.error, "používá ho jiný program (Device or resource busy)");
    // Break works on a pseudo-terminal; its modem lines do not exist.
    EXPECT_TRUE(first.device->set_break(true));
    EXPECT_TRUE(first.device->set_break(false));
    EXPECT_FALSE(first.device->set_dtr(true));
    EXPECT_EQ(first.device->modem_status(), std::nullopt);
    first.device.reset();
    const auto again = port::posix::open_tty(pty.path());
    EXPECT_NE(again.device, nullptr) << again.error;
}

TEST(PosixTty, NonTerminalIsRefused)
{
    TempConsoleList list("");
    const auto opened = port::posix::open_tty("/dev/null");
    EXPECT_EQ(opened.device, nullptr);
    EXPECT_FALSE(opened.error.empty());
}

}  // namespace
