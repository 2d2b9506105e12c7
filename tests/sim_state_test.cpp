// A SIM port's chain kept between runs: where its files go, how a saved chain comes
// back, what a missing or damaged file gives, and the lock that keeps a second
// program off the port.
#include "port/sim_state.h"
#include "port/state_folder.h"
#include "sim/virtual_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

port::Environment environment_of(std::map<std::string, std::string> variables)
{
    return [variables](const char* name) -> std::optional<fs::path> {
        const auto found = variables.find(name);
        if (found == variables.end())
            return std::nullopt;
        return fs::path(found->second);
    };
}

TEST(StateFolder, FollowsTheSystemsRulesAndIgnoresWhatTheyIgnore)
{
    // Absolute as this system spells it ("/" here, "C:\\" on Windows).
    const fs::path root = fs::temp_directory_path().root_path();
    const std::string state = (root / "s").string();
    const std::string home = (root / "home" / "jan").string();
    struct Case {
        const char* what;
        std::map<std::string, std::string> variables;
        std::optional<fs::path> posix;
    };
    const Case cases[] = {
        {"XDG_STATE_HOME set", {{"XDG_STATE_HOME", state}, {"HOME", home}}, root / "s" / "bodosvit"},
        {"only a home", {{"HOME", home}}, fs::path(home) / ".local" / "state" / "bodosvit"},
        {"XDG_STATE_HOME empty", {{"XDG_STATE_HOME", ""}, {"HOME", home}},
         fs::path(home) / ".local" / "state" / "bodosvit"},
        {"XDG_STATE_HOME relative", {{"XDG_STATE_HOME", "state"}, {"HOME", home}},
         fs::path(home) / ".local" / "state" / "bodosvit"},
        {"nothing", {}, std::nullopt},
        {"a relative home", {{"HOME", "jan"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(port::posix_state_folder(environment_of(c.variables)), c.posix);
    }

    const fs::path local = root / "Users" / "jan" / "AppData" / "Local";
    EXPECT_EQ(port::windows_state_folder(environment_of({{"LOCALAPPDATA", local.string()}})), local / "bodosvit");
    EXPECT_EQ(port::windows_state_folder(environment_of({{"HOME", home}})), std::nullopt);
    EXPECT_EQ(port::windows_state_folder(environment_of({{"LOCALAPPDATA", ""}})), std::nullopt);
    EXPECT_EQ(port::windows_state_folder(environment_of({{"LOCALAPPDATA", "AppData"}})), std::nullopt);
}

// A state folder of its own for each test (not yet made: saving makes it), removed afterwards.
class SimState : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch = fs::temp_directory_path()
                  / ("bodosvit-" + std::string(test->name()) + "-" + std::to_string(std::random_device{}()));
        files = port::sim_state_files(scratch / "state" / "bodosvit", 4);
    }
    void TearDown() override { fs::remove_all(scratch); }

    std::vector<std::string> listing() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(files.state.parent_path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path scratch;
    port::SimStateFiles files;
};

// A chain that has been sent something: module 2 of 4 switched on and brightest.
void switch_on_module_2(sim::VirtualChain& chain)
{
    chain.with_lock([](sim::ChainModel& model) {
        model.chips().module(2).set(chip::reg::shutdown, 1);
        model.chips().module(2).set(chip::reg::intensity, 15);
        model.chips().module(3).shift = 0x0A05;
    });
}

TEST_F(SimState, ASavedChainComesBackInTheNextRun)
{
    EXPECT_EQ(files.state.filename(), "SIM4.txt");
    EXPECT_EQ(files.lock.filename(), "SIM4.lock");
    {
        sim::VirtualChain first_run(4);
        switch_on_module_2(first_run);
        ASSERT_EQ(port::save_sim_state(files.state, first_run), std::nullopt);
    }
    EXPECT_EQ(listing(), std::vector<std::string>{"SIM4.txt"});  // no temporary file left

    sim::VirtualChain next_run(4);
    EXPECT_EQ(port::load_sim_state(files.state, next_run, "SIM4"), "");
    EXPECT_FALSE(next_run.chips().module(2).in_shutdown());
    EXPECT_EQ(next_run.chips().module(2).intensity_step(), 15u);
    EXPECT_EQ(next_run.chips().module(3).shift, 0x0A05);
    EXPECT_TRUE(next_run.chips().module(1).in_shutdown());

    // Saved again over the old file, with a chain rewired to two modules.
    next_run.rewire(2);
    ASSERT_EQ(port::save_sim_state(files.state, next_run), std::nullopt);
    EXPECT_EQ(listing(), std::vector<std::string>{"SIM4.txt"});
    sim::VirtualChain third_run(4);
    EXPECT_EQ(port::load_sim_state(files.state, third_run, "SIM4"), "");
    EXPECT_EQ(third_run.modules(), 2);
}

TEST_F(SimState, NothingToRestoreGivesAFreshlyPoweredChainAndOneLine)
{
    const std::string fresh = ", moduly začínají jako po zapnutí napájení";
    struct Case {
        const char* what;
        void (*arrange)(const fs::path& state);
        std::string line;      // the start of it; `fresh` ends it
        const char* contains;  // and somewhere in it
    };
    const Case cases[] = {
        {"no file yet", [](const fs::path&) {}, "SIM4: žádný uložený stav", ""},
        {"a damaged file",
         [](const fs::path& state) { std::ofstream(state, std::ios::binary) << "bodosvit virtuální řetězec 1\nmod"; },
         "SIM4: uložený stav nelze použít: řádek 2", ""},
        {"an empty file", [](const fs::path& state) { std::ofstream(state, std::ios::binary).flush(); },
         "SIM4: uložený stav nelze použít: není to stav virtuálního řetězce", ""},
        {"a newer program's file",
         [](const fs::path& state) { std::ofstream(state, std::ios::binary) << "bodosvit virtuální řetězec 2\n"; },
         "SIM4: uložený stav nelze použít: stav z jiné verze programu", ""},
        {"a folder in its place", [](const fs::path& state) { fs::create_directories(state); },
         "SIM4: uložený stav nelze číst: ", "SIM4.txt: je to složka ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(files.state.parent_path());
        fs::create_directories(files.state.parent_path());
        c.arrange(files.state);

        sim::VirtualChain chain(4);
        switch_on_module_2(chain);  // whatever it held before is gone
        std::uint64_t t = 0;
        chain.open(t);
        chain.drive(sim::Line::clk, true, ++t);
        const std::string line = port::load_sim_state(files.state, chain, "SIM4");
        EXPECT_TRUE(line.starts_with(c.line)) << line;
        EXPECT_TRUE(line.ends_with(fresh)) << line;
        EXPECT_NE(line.find(c.contains), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_TRUE(chain.chips().module(2).in_shutdown());
        EXPECT_EQ(chain.chips().module(3).shift, 0);
        EXPECT_FALSE(chain.level(sim::Line::clk));
        EXPECT_TRUE(chain.events().empty());
    }
}

TEST_F(SimState, ASaveThatCannotBeWrittenSaysWhyAndLeavesTheOldFile)
{
    sim::VirtualChain chain(4);
    // The state folder's place is taken by a file: the folder cannot be made.
    fs::create_directories(scratch / "state");
    std::ofstream(scratch / "state" / "bodosvit") << "not a folder";
    const auto refused = port::save_sim_state(files.state, chain);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("bodosvit"), std::string::npos) << *refused;
    std::string kept;
    std::getline(std::ifstream(scratch / "state" / "bodosvit"), kept);
    EXPECT_EQ(kept, "not a folder");

    // A folder where the file should be: the rename fails, nothing is left behind.
    fs::remove(scratch / "state" / "bodosvit");
    fs::create_directories(files.state / "inside");
    const auto over_folder = port::save_sim_state(files.state, chain);
    ASSERT_TRUE(over_folder);
    EXPECT_TRUE(over_folder->starts_with(files.state.string() + ": ")) << *over_folder;
    EXPECT_EQ(listing(), std::vector<std::string>{"SIM4.txt"});
    EXPECT_TRUE(fs::is_directory(files.state / "inside"));
}

TEST_F(SimState, ASecondHolderOfTheSamePortIsRefusedAsARealPortIs)
{
    port::LockTaken first = port::claim_sim_port(files.lock);
    ASSERT_TRUE(first.lock) << first.error;

    const port::LockTaken second = port::claim_sim_port(files.lock);
    EXPECT_FALSE(second.lock);
    EXPECT_TRUE(second.busy);
    EXPECT_TRUE(second.error.starts_with("používá ho jiný program (")) << second.error;

    // Another port is another lock.
    const port::LockTaken other = port::claim_sim_port(port::sim_state_files(files.lock.parent_path(), 5).lock);
    EXPECT_TRUE(other.lock) << other.error;

    first.lock.reset();
    const port::LockTaken after = port::claim_sim_port(files.lock);
    EXPECT_TRUE(after.lock) << after.error;
}

#ifndef _WIN32
// Another process is refused while this one holds the port, and served once it lets go.
TEST_F(SimState, AnotherProgramIsRefusedUntilTheHolderLetsGo)
{
    const auto other_process_claims = [this] {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(port::claim_sim_port(files.lock).lock ? 0 : 1);
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    port::LockTaken held = port::claim_sim_port(files.lock);
    ASSERT_TRUE(held.lock) << held.error;
    EXPECT_FALSE(other_process_claims());
    held.lock.reset();
    EXPECT_TRUE(other_process_claims());
}
#endif

}  // namespace
