// The system's refusals in Czech words, the system's own text kept after them.
#include "port/system_error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

// Each errno here gives its Czech words followed by the generic category's own message in
// parentheses. error_text on a generic-category error_code must match errno_text, so both paths
// give the same words.
TEST(SystemErrorText, TheErrorsTheProgramMeetsHaveCzechWordsAndKeepTheSystemsText)
{
    struct Case {
        int error;
        const char* words;
    };
    const Case cases[] = {
        {ENOENT, "neexistuje"},
        {EACCES, "přístup odepřen"},
        {EPERM, "přístup odepřen"},
        {EBUSY, "používá ho jiný program"},
        {EISDIR, "je to složka"},
        {ENOTDIR, "část cesty není složka"},
        {EIO, "chyba čtení nebo zápisu na zařízení"},
        {ENOSPC, "na disku není místo"},
        {EROFS, "disk je jen pro čtení"},
        {ENODEV, "zařízení není připojeno"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const std::string system = std::generic_category().message(c.error);
        EXPECT_EQ(port::errno_text(c.error), std::string(c.words) + " (" + system + ")");
        EXPECT_EQ(port::error_text(std::error_code(c.error, std::generic_category())), port::errno_text(c.error));
    }
    // One the program does not expect keeps the system's text alone.
    EXPECT_EQ(port::errno_text(EDOM), std::generic_category().message(EDOM));
}

// windows_error_words returns only the words. An empty result marks a code that has no Czech
// words, and with_czech_words then leaves just the system's text, as the next test shows.
TEST(SystemErrorText, WindowsCodesHaveTheSameWords)
{
    struct Case {
        unsigned long code;
        const char* words;
    };
    const Case cases[] = {
        {2, "neexistuje"},                    // ERROR_FILE_NOT_FOUND
        {3, "neexistuje"},                    // ERROR_PATH_NOT_FOUND
        {5, "přístup odepřen"},               // ERROR_ACCESS_DENIED
        {32, "používá ho jiný program"},      // ERROR_SHARING_VIOLATION
        {33, "používá ho jiný program"},      // ERROR_LOCK_VIOLATION
        {112, "na disku není místo"},         // ERROR_DISK_FULL
        {1117, "chyba čtení nebo zápisu na zařízení"},  // ERROR_IO_DEVICE
        {1167, "zařízení není připojeno"},   // ERROR_DEVICE_NOT_CONNECTED
        {87, ""},                             // ERROR_INVALID_PARAMETER: the system's text alone
    };
    for (const auto& c : cases)
        EXPECT_EQ(port::windows_error_words(c.code), c.words) << c.code;
}

// Both parts present join as "words (text)". Empty words leave the text alone, and empty text
// leaves the words without parentheses.
TEST(SystemErrorText, WordsAndTextJoinWhicheverIsThere)
{
    EXPECT_EQ(port::with_czech_words("neexistuje", "No such file or directory"),
              "neexistuje (No such file or directory)");
    EXPECT_EQ(port::with_czech_words("", "Numerical argument out of domain"), "Numerical argument out of domain");
    EXPECT_EQ(port::with_czech_words("neexistuje", ""), "neexistuje");
}

// The hint is added after an em dash to whatever text it is given, here an errno_text result for a
// missing file.
TEST(SystemErrorText, AMissingPortPointsToTheVirtualPorts)
{
    EXPECT_EQ(port::missing_port_text("neexistuje (No such file or directory)"),
              "neexistuje (No such file or directory) — zkuste SIM1–SIM9 (seznam portů: bodosvit-cli ports)");
}

}  // namespace
