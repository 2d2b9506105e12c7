#pragma once
// A folder of its own for each test, named after it and removed afterwards; the
// folder itself is made only when `made` is asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace testing_support {

class TempFolderTest : public ::testing::Test {
protected:
    explicit TempFolderTest(bool made = true) : made_(made) {}

    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() /
                 ("bodosvit-" + std::string(test->name()) + "-" + std::to_string(std::random_device{}()));
        if (made_)
            std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;

private:
    bool made_;
};

}  // namespace testing_support
