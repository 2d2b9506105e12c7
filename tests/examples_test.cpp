// The pattern files that ship with the program: each reads as a pattern and is written
// as the program itself writes one, so opening and saving it changes nothing.
#include "chain/pattern_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

TEST(Examples, EveryExamplePatternReadsAndIsWrittenAsTheProgramWritesIt)
{
    const fs::path folder = BODOSVIT_EXAMPLES;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    int patterns = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(entry.path().extension(), ".txt");
        const chain::PatternRead read = chain::load_pattern_file(entry.path());
        ASSERT_TRUE(read.pattern) << chain::describe(read.error);
        std::ostringstream text;
        text << std::ifstream(entry.path(), std::ios::binary).rdbuf();
        EXPECT_EQ(text.str(), chain::pattern_text(*read.pattern));
        EXPECT_NE(*read.pattern, chain::Pattern{}) << "an example lights something";
        ++patterns;
    }
    EXPECT_GT(patterns, 0);
    // The README's examples open this one.
    EXPECT_TRUE(fs::exists(folder / "srdce.txt"));
}

}  // namespace
