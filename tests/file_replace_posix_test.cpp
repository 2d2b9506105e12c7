// A save cut off in the middle of writing, as a full disk or a quota cuts it off: the
// file size limit stops the write after a few bytes of the new text.
#include "settings/file_replace.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

TEST(FileReplacePosix, AWriteThatFailsMidwayLeavesTheOldFileWhole)
{
    const fs::path folder = fs::temp_directory_path() / ("bodosvit-replace-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder);
    const fs::path path = folder / "bodosvit.conf";
    const std::string old_text = "stary obsah\n";
    std::ofstream(path, std::ios::binary) << old_text;

    // Past the limit a write fails with EFBIG instead of killing the process.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit limit = old_limit;
    limit.rlim_cur = 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto failed = settings::replace_file(path, std::string(72, '#'));
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    ASSERT_TRUE(failed);
    EXPECT_EQ(*failed, std::generic_category().message(EFBIG));
    std::stringstream kept;
    kept << std::ifstream(path, std::ios::binary).rdbuf();
    EXPECT_EQ(kept.str(), old_text);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++files;
    EXPECT_EQ(files, 1u) << "a temporary file was left behind";
    fs::remove_all(folder);
}

}  // namespace
