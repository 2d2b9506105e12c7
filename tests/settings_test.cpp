// The settings file: what is saved is read back; a damaged or foreign file gives the
// defaults for what it spoils and says where; the file lives where the system keeps
// a user's settings.
#include "settings/store.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using chip::Input;
using settings::PortSettings;
using settings::Settings;

// A folder of its own for each test.
class SettingsStore : public testing_support::TempFolderTest {
protected:
    SettingsStore() : TempFolderTest(false) {}
};

Settings full_settings()
{
    Settings saved;
    saved.port = "COM3:9600,N,8,1";
    saved.modules = 16;
    for (const char* path : {"/tmp/b.txt", "/home/uživatel/obrazce/srdce.txt", "C:\\obrazce\\a=b.txt"})
        saved.remember_pattern(path);
    settings::PortSettings usb;
    usb.dout = Input::dsr;
    usb.wiring = chip::WiringKind::no_break;
    usb.levels = {chip::LevelPreset::ttl, true, false};
    usb.timing = {250, 2000};
    saved.set_port_settings("/dev/ttyUSB0", usb);
    settings::PortSettings sim4;
    sim4.dout = Input::none;
    sim4.arrangement = "4x2-serpentine,bottom-right,90,mirror";
    sim4.timing = chip::fastest_timing;
    saved.set_port_settings("SIM4", sim4);
    settings::PortSettings odd;
    odd.dout = Input::ri;
    odd.arrangement = "8x1";
    odd.levels = {chip::LevelPreset::rs232, true, true};
    saved.set_port_settings(" divný [port] ", odd);
    return saved;
}

TEST_F(SettingsStore, WhatIsSavedIsReadBackAndAMissingFileIsTheDefaults)
{
    const settings::Store store(folder / "nova" / "bodosvit.conf");
    const settings::ReadSettings missing = store.load();
    EXPECT_EQ(missing.settings, Settings{});
    EXPECT_TRUE(missing.warnings.empty()) << "no file yet is no fault";

    const Settings saved = full_settings();
    ASSERT_EQ(store.save(saved), std::nullopt) << "the folder is made first";
    const settings::ReadSettings read = store.load();
    EXPECT_EQ(read.settings, saved);
    EXPECT_TRUE(read.warnings.empty()) << read.warnings.front();
    EXPECT_EQ(read.settings.recent_patterns.front(), "C:\\obrazce\\a=b.txt") << "most recent first";
    EXPECT_EQ(read.settings.port_settings("/dev/ttyUSB0").dout, Input::dsr);
    EXPECT_EQ(read.settings.port_settings("SIM4").arrangement, "4x2-serpentine,bottom-right,90,mirror");
    EXPECT_EQ(read.settings.port_settings("COM9"), PortSettings{}) << "a port never set up has the defaults";

    Settings changed = read.settings;
    changed.modules = 0;
    ASSERT_EQ(store.save(changed), std::nullopt);
    EXPECT_EQ(store.load().settings, changed);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder / "nova"))
        ++files;
    EXPECT_EQ(files, 1u) << "a temporary file was left behind";
}

TEST(SettingsText, RecentPatternsAreKeptOnceMostRecentFirst)
{
    Settings settings;
    for (int i = 1; i <= 8; ++i)
        settings.remember_pattern("obrazec" + std::to_string(i));
    settings.remember_pattern("obrazec5");
    EXPECT_EQ(settings.recent_patterns,
              (std::vector<std::string>{"obrazec5", "obrazec8", "obrazec7", "obrazec6", "obrazec4", "obrazec3"}));
}

// Each damaged file keeps what it says correctly, defaults the rest, and warns about
// each fault by line.
TEST(SettingsText, ADamagedFileFallsBackToDefaultsAndSaysWhere)
{
    struct Case {
        const char* what;
        std::string text;
        Settings expected;
        std::vector<std::string> warnings_start;  // each warning begins so, in order
    };
    Settings port_only;
    port_only.port = "COM2";
    Settings sim4_dsr;
    settings::PortSettings dsr;
    dsr.dout = Input::dsr;
    sim4_dsr.set_port_settings("SIM4", dsr);
    Settings sim4_default;
    sim4_default.set_port_settings("SIM4", {});
    Settings seven_recent;
    for (int i = 6; i >= 1; --i)
        seven_recent.remember_pattern("p" + std::to_string(i));

    const std::vector<Case> cases = {
        {"empty", "", {}, {}},
        {"comments and blank lines", "# bodosvit\n\n# nic\n", {}, {}},
        {"an unknown key", "port=COM2\nbarva=modrá\n", port_only, {"řádek 2: neznámý klíč \"barva\""}},
        {"a line without a value", "port=COM2\nnesmysl\n=COM5\n", port_only,
         {"řádek 2: není tvaru", "řádek 3: není tvaru"}},
        {"an empty value", "port=\nport=COM2\n", port_only, {"řádek 1: hodnota klíče \"port\" je prázdná"}},
        {"module counts out of range",
         "modules=-1\nmodules=100000\nmodules=4x\nmodules=\xC2\xB9\nmodules=99999999999999999999\n", {},
         {"řádek 1: počet", "řádek 2: počet", "řádek 3: počet", "řádek 4: počet", "řádek 5: počet"}},
        {"an unknown section and its keys", "[barvy]\nport=COM7\n[port SIM4]\ndout=dsr\n", sim4_dsr,
         {"řádek 1: neznámý oddíl"}},
        {"an unknown input", "[port SIM4]\ndout=usb\nrychlost=5\n", sim4_default,
         {"řádek 2: neplatná hodnota \"usb\"", "řádek 3: neznámý klíč portu \"rychlost\""}},
        {"a section without a name", "[port ]\ndout=dsr\n[port SIM4\n", {},
         {"řádek 1: port bez", "řádek 3: neznámý oddíl"}},
        {"control characters and a NUL", "port=CO\0M2\nport=COM2\nrecent=a\x1b[2Jb\n"s, port_only,
         {"řádek 1: hodnota", "řádek 3: hodnota"}},
        {"CR LF, a byte order mark, no last line end", "\xEF\xBB\xBFport=COM2\r\n[port SIM4]\r\ndout=DSR", [&] {
             Settings both = sim4_dsr;
             both.port = "COM2";
             return both;
         }(),
         {}},
        {"too many recent files, one twice", "recent=p1\nrecent=p1\nrecent=p2\nrecent=p3\nrecent=p4\nrecent=p5\nrecent=p6\nrecent=p7\n",
         seven_recent, {"řádek 8: nedávných obrazců"}},
        {"a file far too long", std::string(settings::longest_text + 1, 'x'), {}, {"soubor je příliš velký"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const settings::ReadSettings read = settings::read_settings(c.text);
        EXPECT_EQ(read.settings, c.expected);
        ASSERT_EQ(read.warnings.size(), c.warnings_start.size()) << (read.warnings.empty() ? "" : read.warnings.front());
        for (std::size_t i = 0; i < read.warnings.size(); ++i)
            EXPECT_EQ(read.warnings[i].rfind(c.warnings_start[i], 0), 0u) << read.warnings[i];
        // Whatever was read is saved so that it reads back the same, without warnings.
        const settings::ReadSettings again = settings::read_settings(settings::settings_text(read.settings));
        EXPECT_EQ(again.settings, read.settings);
        EXPECT_TRUE(again.warnings.empty());
    }
}

TEST_F(SettingsStore, AFileThatCannotBeReadOrWrittenSaysSo)
{
    // A folder where the file should be: neither read nor replaced, and left as it is.
    fs::create_directories(folder / "bodosvit.conf" / "uvnitr");
    const settings::Store store(folder / "bodosvit.conf");
    const settings::ReadSettings read = store.load();
    EXPECT_EQ(read.settings, Settings{});
    ASSERT_EQ(read.warnings.size(), 1u);
    EXPECT_TRUE(store.save(full_settings()).has_value());
    EXPECT_TRUE(fs::is_directory(folder / "bodosvit.conf" / "uvnitr"));

    // No folder the system names: nothing to read, and a save says why it cannot.
    const settings::Store nowhere{fs::path()};
    EXPECT_TRUE(nowhere.load().warnings.empty());
    EXPECT_TRUE(nowhere.save(full_settings()).has_value());
}

#ifndef _WIN32
// The variables are put back as they were, set or not.
class Environment {
public:
    explicit Environment(const char* name) : name_(name)
    {
        if (const char* value = std::getenv(name))
            old_ = value;
    }
    ~Environment()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    void set(const char* value) const
    {
        if (value)
            setenv(name_, value, 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SettingsFile, LivesInTheUsersConfigurationFolder)
{
    const Environment xdg("XDG_CONFIG_HOME");
    const Environment home("HOME");
    struct Case {
        const char* xdg;
        const char* home;
        fs::path expected;
    };
    const std::vector<Case> cases = {
        {"/cfg", "/home/u", "/cfg/bodosvit/bodosvit.conf"},
        {nullptr, "/home/u", "/home/u/.config/bodosvit/bodosvit.conf"},
        {"", "/home/u", "/home/u/.config/bodosvit/bodosvit.conf"},
        {"relativni", "/home/u", "/home/u/.config/bodosvit/bodosvit.conf"},
        {nullptr, nullptr, fs::path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.string());
        xdg.set(c.xdg);
        home.set(c.home);
        EXPECT_EQ(settings::default_file(), c.expected);
    }
}
#endif

}  // namespace
