// Replacing a file whole: a replacement that fails at any step leaves the old file and
// the folder as they were.
#include "settings/file_replace.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string file_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

const std::string heart_text = "..#..#..\n.##.###.\n########\n";

// A folder of its own for each test.
class FileReplace : public testing_support::TempFolderTest {
protected:
    // What the folder holds, by name.
    std::vector<std::string> listing() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A replacement that cannot be finished leaves the old file and the folder as they were.
TEST_F(FileReplace, AFailedReplaceLeavesTheOldFileWhole)
{
    const fs::path path = folder / "obrazec.txt";
    write_text(path, heart_text);
    const std::string full(72, '#');

    // Into a folder that does not exist: the temporary file cannot be made.
    EXPECT_TRUE(settings::replace_file(folder / "neni" / "obrazec.txt", full));
    // Over a folder: the temporary file is written whole, the rename fails.
    fs::create_directory(folder / "slozka");
    fs::create_directory(folder / "slozka" / "uvnitr");
    EXPECT_TRUE(settings::replace_file(folder / "slozka", full));
    EXPECT_TRUE(fs::is_directory(folder / "slozka" / "uvnitr"));

    EXPECT_EQ(file_text(path), heart_text);
    EXPECT_EQ(listing(), (std::vector<std::string>{"obrazec.txt", "slozka"}));
}

TEST_F(FileReplace, AReplaceTakesTheOldFilesPlace)
{
    const fs::path path = folder / "obrazec.txt";
    write_text(path, "stary obsah, delsi nez novy obrazec by byl, aby bylo videt, ze se nezkratil jen zacatek\n");
    ASSERT_EQ(settings::replace_file(path, "novy\n"), std::nullopt);
    EXPECT_EQ(file_text(path), "novy\n");
    EXPECT_EQ(listing(), std::vector<std::string>{"obrazec.txt"}) << "no temporary file left";
}

}  // namespace
