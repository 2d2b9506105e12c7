#include "port/permission_hint.h"
#include "support/pseudo_terminal.h"
#include "support/second_process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using port::DeviceAccess;

DeviceAccess outsider()  // an ordinary user who is not in the device's group
{
    DeviceAccess access;
    access.path = "/dev/ttyUSB0";
    access.group = "dialout";
    access.group_may_open = true;
    access.user = "jan";
    return access;
}

TEST(PermissionHint, SaysWhatToDoOnlyWhereItHelps)
{
    const std::string denied = "přístup odepřen (" + std::string(std::strerror(EACCES)) + ")";
    const std::string not_permitted = "přístup odepřen (" + std::string(std::strerror(EPERM)) + ")";
    const std::string join = " — přidejte se do skupiny dialout (sudo usermod -aG dialout jan) a přihlaste se znovu";
    const std::string ask = " — o přístup k /dev/ttyUSB0 požádejte správce";
    struct Case {
        const char* what;
        int error;
        void (*adjust)(DeviceAccess&);
        std::string expected;
    };
    const Case cases[] = {
        {"not a matter of permission", ENOENT, [](DeviceAccess&) {}, "neexistuje (" + std::string(std::strerror(ENOENT)) + ")"},
        {"held by another", EBUSY, [](DeviceAccess&) {},
         "používá ho jiný program (" + std::string(std::strerror(EBUSY)) + ")"},
        {"outside the group", EACCES, [](DeviceAccess&) {}, denied + join},
        {"EPERM alike", EPERM, [](DeviceAccess&) {}, not_permitted + join},
        {"user unknown", EACCES, [](DeviceAccess& a) { a.user.clear(); },
         denied + " — přidejte se do skupiny dialout (sudo usermod -aG dialout UŽIVATEL) a přihlaste se znovu"},
        {"joined, not logged in again", EACCES, [](DeviceAccess& a) { a.in_group_at_login = true; },
         denied + " — členství ve skupině dialout platí až od nového přihlášení: přihlaste se znovu"},
        {"has the group and is still refused", EACCES,
         [](DeviceAccess& a) {
             a.in_group_now = true;
             a.in_group_at_login = true;
         },
         denied + ask},
        {"the group may not open it", EACCES, [](DeviceAccess& a) { a.group_may_open = false; }, denied + ask},
        {"owned by the root group", EACCES,
         [](DeviceAccess& a) {
             a.group = "root";
             a.group_is_root = true;
         },
         denied + ask},
        {"group unknown", EACCES, [](DeviceAccess& a) { a.group.clear(); }, denied + ask},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto access = outsider();
        c.adjust(access);
        EXPECT_EQ(port::refusal_text(c.error, access), c.expected);
    }
}

std::string name_of_group(gid_t gid)
{
    const group* entry = ::getgrgid(gid);
    return entry ? entry->gr_name : "";
}

TEST(PermissionHint, ReadsTheDevicesGroupAndModeAndThisProcesssGroups)
{
    char directory[] = "/tmp/bodosvit-hint-XXXXXX";
    ASSERT_NE(::mkdtemp(directory), nullptr);
    const std::string device = std::string(directory) + "/ttyX";
    const int fd = ::open(device.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);

    ASSERT_EQ(::chmod(device.c_str(), 0640), 0);
    auto access = port::device_access(device);
    EXPECT_EQ(access.path, device);
    EXPECT_EQ(access.group, name_of_group(::getegid()));
    EXPECT_EQ(access.group_is_root, ::getegid() == 0);
    EXPECT_FALSE(access.group_may_open);
    EXPECT_TRUE(access.in_group_now);
    EXPECT_FALSE(access.user.empty());

    ASSERT_EQ(::chmod(device.c_str(), 0660), 0);
    EXPECT_TRUE(port::device_access(device).group_may_open);

    ::unlink(device.c_str());
    ::rmdir(directory);
    access = port::device_access(device);
    EXPECT_TRUE(access.group.empty());
    EXPECT_EQ(port::refusal_text(EACCES, access),
              "přístup odepřen (" + std::string(std::strerror(EACCES)) + ") — o přístup k " + device + " požádejte správce");
}

// The real path: an ordinary user opens a tty that belongs to a group they are not in, as
// /dev/ttyUSB0 belongs to dialout, and is told to join it.
TEST(PermissionHint, AnOrdinaryUserIsToldWhichGroupToJoin)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can hand the tty to another group and run as nobody";
    const group* dialout = ::getgrnam("dialout");
    if (dialout == nullptr)
        GTEST_SKIP() << "this system has no dialout group";
    const gid_t gid = dialout->gr_gid;

    testing_support::PseudoTerminal pty;
    ASSERT_FALSE(pty.path().empty()) << pty.error();
    ASSERT_EQ(::chown(pty.path().c_str(), 0, gid), 0);
    ASSERT_EQ(::chmod(pty.path().c_str(), 0660), 0);

    const auto refused = testing_support::second_process_opens(pty.path(), testing_support::nobody);
    EXPECT_EQ(refused.exit_code, 1) << refused.said;
    EXPECT_EQ(refused.said, "přístup odepřen (" + std::string(std::strerror(EACCES)) +
                                ") — přidejte se do skupiny dialout (sudo usermod -aG dialout nobody) a přihlaste se znovu");
}

}  // namespace
