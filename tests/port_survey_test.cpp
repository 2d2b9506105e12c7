// A port's state found without opening its device: pseudo-terminals stand in for
// serial devices, a temporary list for the consoles, a temporary folder for lock files.
#include "port/device_posix.h"
#include "port/survey.h"
#include "support/pseudo_terminal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using port::PortState;
using testing_support::PseudoTerminal;

class PortSurvey : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("bodosvit-survey-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        std::ofstream(dir_ / "consoles") << "tty0 ttyS0\n";
        port::posix::set_console_list_path((dir_ / "consoles").string());
        ASSERT_NE(terminal_.path(), "") << terminal_.error();
    }
    void TearDown() override
    {
        port::posix::set_console_list_path("/sys/class/tty/console/active");
        fs::remove_all(dir_);
    }
    port::PortSurvey survey(const std::string& path) { return port::survey_device(path, "/proc", {dir_.string()}); }

    fs::path dir_;
    PseudoTerminal terminal_;
};

TEST_F(PortSurvey, ADeviceNobodyHoldsIsFreeAndOneHeldOpenIsBusyWithItsHolder)
{
    EXPECT_EQ(survey(terminal_.path()).state, PortState::free);

    const int fd = ::open(terminal_.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const port::PortSurvey held = survey(terminal_.path());
    EXPECT_EQ(held.state, PortState::busy);
    EXPECT_EQ(held.holder.rfind(std::to_string(::getpid()) + " ", 0), 0u) << held.holder;
    EXPECT_EQ(held.device, terminal_.path());
    ::close(fd);

    EXPECT_EQ(survey(terminal_.path()).state, PortState::free);
}

TEST_F(PortSurvey, ALockFileMakesADeviceBusyOnlyWhileItsOwnerLives)
{
    const std::string lock = (dir_ / ("LCK.." + fs::path(terminal_.path()).filename().string())).string();
    std::ofstream(lock) << "      " << ::getpid() << "\n";  // UUCP lock files pad the pid
    EXPECT_EQ(survey(terminal_.path()).state, PortState::busy);

    // A pid that has ended: a child that has been waited for.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    std::ofstream(lock, std::ios::trunc) << child << "\n";
    EXPECT_EQ(survey(terminal_.path()).state, PortState::free);
}

TEST_F(PortSurvey, ConsolesAndMissingDevicesAndVirtualPortsAreToldApart)
{
    // Listed as a console: refused, whatever the device is; nothing is opened to say so.
    std::ofstream(dir_ / "consoles") << "tty0 " << fs::path(terminal_.path()).filename().string() << "\n";
    EXPECT_EQ(survey(terminal_.path()).state, PortState::console);

    EXPECT_EQ(survey("/dev/ttyUSB-none").state, PortState::missing);
    EXPECT_EQ(survey((dir_ / "consoles").string()).state, PortState::missing) << "a plain file is no device";

    const port::PortSurvey sim = port::survey_port("sim4");
    EXPECT_EQ(sim.state, PortState::virtual_chain);
    EXPECT_EQ(sim.name, "SIM4");
    EXPECT_EQ(port::survey_port("LPT1").state, PortState::missing);
}

TEST(PortNames, EveryNameThePanelDocumentsInItsOrder)
{
    const auto names = port::port_names();
    ASSERT_EQ(names.size(), 38u);
    EXPECT_EQ(names.front(), "COM1");
    EXPECT_EQ(names[9], "USB0");
    EXPECT_EQ(names[19], "ACM0");
    EXPECT_EQ(names.back(), "SIM9");
}

}  // namespace
