#pragma once
// What the tests of bodosvit-cli share: the program run with arguments and a script on
// stdin, a folder of files for each test, and a module's line as --show registers
// prints it.
#ifdef _WIN32
#include "tests/cli/in_process.h"
#include <process.h>
#else
#include "tests/cli/child_process.h"
#endif
#include "tests/support/sigrok.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

inline long process_id()
{
#ifdef _WIN32
    return static_cast<long>(::_getpid());
#else
    return static_cast<long>(::getpid());
#endif
}

// The environment that makes `folder` the state folder, where the virtual chains are
// kept between runs: runs given the same one share their chains.
inline std::vector<std::string> state_environment(const std::filesystem::path& folder)
{
    return {"XDG_STATE_HOME=" + folder.string(), "LOCALAPPDATA=" + folder.string()};
}

// The environment that makes `folder` the configuration folder, where the settings file
// the panel shares is: runs given the same one read the same settings.
inline std::vector<std::string> config_environment(const std::filesystem::path& folder)
{
    return {"XDG_CONFIG_HOME=" + folder.string(), "APPDATA=" + folder.string()};
}

inline bool names_any(const std::vector<std::string>& environment, std::initializer_list<const char*> variables)
{
    return std::any_of(environment.begin(), environment.end(), [&](const std::string& entry) {
        return std::any_of(variables.begin(), variables.end(),
                           [&](const char* variable) { return entry.rfind(std::string(variable) + "=", 0) == 0; });
    });
}

// A state folder for one run alone, removed after it.
class FreshStateFolder {
public:
    FreshStateFolder()
    {
        static int made = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("bodosvit-cli-state-" + std::to_string(process_id()) + "-" + std::to_string(++made));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~FreshStateFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    FreshStateFolder(const FreshStateFolder&) = delete;
    FreshStateFolder& operator=(const FreshStateFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Every run starts from a freshly powered virtual chain, in a state folder of its own,
// and with no settings, unless `environment` names those folders itself
// (state_environment, config_environment): the user's own never come in.
inline Ended run_cli(const std::vector<std::string>& arguments, const std::string& input = {},
                     std::vector<std::string> environment = {})
{
    const FreshStateFolder fresh;
    if (!names_any(environment, {"XDG_STATE_HOME", "LOCALAPPDATA"}))
        for (std::string& entry : state_environment(fresh.path()))
            environment.push_back(std::move(entry));
    if (!names_any(environment, {"XDG_CONFIG_HOME", "APPDATA"}))
        for (std::string& entry : config_environment(fresh.path() / "config"))
            environment.push_back(std::move(entry));
#ifdef _WIN32
    return run_in_process(arguments, input, environment);
#else
    ChildProcess child(BODOSVIT_CLI, arguments, input, environment);
    EXPECT_EQ(child.failure(), "");
    return child.finish();
#endif
}

// A folder of its own for each test, removed with it.
class TempDir {
public:
    TempDir()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                ("bodosvit-cli-" + std::to_string(process_id()) + "-" + test->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path file(const std::string& name, const std::string& contents) const
    {
        std::ofstream(path_ / name, std::ios::binary) << contents;
        return path_ / name;
    }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline std::size_t count_lines(const std::string& text)
{
    std::size_t lines = 0;
    for (const char c : text)
        lines += c == '\n' ? 1 : 0;
    return lines;
}

// A register line of a module as --show registers prints it, every register 0 but
// those named ("C:01").
inline std::string registers_line(int module, const std::vector<std::string>& set, const char* state)
{
    std::string line = "IO " + std::to_string(module) + (module < 10 ? "  " : " ");
    for (const char* address : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "F"}) {
        std::string cell = std::string(address) + ":00";
        for (const auto& s : set)
            if (s.substr(0, s.find(':')) == address)
                cell = s;
        line += cell + " ";
    }
    return line + state + "\n";
}

// The level of each line at the end of a VCD: its last value change.
inline std::string final_levels(const std::string& vcd)
{
    std::string levels = "???";  // CLK, DIN, LOAD
    std::istringstream tokens(vcd);
    std::string token;
    while (tokens >> token)
        if (token.size() == 2 && (token[0] == '0' || token[0] == '1'))
            for (int k = 0; k < 3; ++k)
                if (token[1] == "cdl"[k])
                    levels[static_cast<std::size_t>(k)] = token[0];
    return levels;
}

// A progress line ("ODESLÁNO 3/512 SLOV") says that at least one word has gone out.
inline bool some_words_sent(const std::string& err)
{
    const std::string label = "ODESLÁNO ";
    for (auto at = err.find(label); at != std::string::npos; at = err.find(label, at + 1)) {
        const auto digits = err.substr(at + label.size(), err.find('/', at) - at - label.size());
        if (!digits.empty() && digits.find_first_not_of('0') != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace testing_support
