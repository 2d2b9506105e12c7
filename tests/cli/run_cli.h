#pragma once
// What the tests of bodosvit-cli share: the program run with arguments and a script on
// stdin, a folder of files for each test, and a module's line as --show registers
// prints it.
#include "tests/cli/child_process.h"
#include "tests/support/sigrok.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

inline Ended run_cli(const std::vector<std::string>& arguments, const std::string& input = {},
                     const std::vector<std::string>& environment = {})
{
    ChildProcess child(BODOSVIT_CLI, arguments, input, environment);
    EXPECT_EQ(child.failure(), "");
    return child.finish();
}

// A folder of its own for each test, removed with it.
class TempDir {
public:
    TempDir()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                ("bodosvit-cli-" + std::to_string(::getpid()) + "-" + test->name());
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

}  // namespace testing_support
