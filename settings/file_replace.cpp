#include "settings/file_replace.h"

#include "settings/file_steps.h"
#include "port/system_error_text.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>

namespace settings {
namespace {

using file_steps::Temporary;

std::string reason(int error) { return port::errno_text(error); }

// A name no other save is using: the process, a count and the clock, beside the file.
std::filesystem::path temporary_beside(const std::filesystem::path& path)
{
    static std::atomic<std::uint64_t> count = 0;
    const auto process = file_steps::process_id();
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Appended piece by piece: GCC 12 at -O3 sees a false overlap in "…" + std::string.
    std::string suffix(1, '.');
    for (const std::uint64_t part : {process, ++count, now % 1000000}) {
        suffix += std::to_string(part);
        suffix += '-';
    }
    suffix.back() = '.';
    suffix += "tmp";
    std::filesystem::path temporary = path;
    temporary += suffix;
    return temporary;
}

}  // namespace

std::optional<std::string> replace_file(const std::filesystem::path& given, std::string_view contents)
{
    // Through a link, the file it points to is replaced, not the link.
    std::filesystem::path path = given;
    std::error_code ignored;
    if (std::filesystem::is_symlink(given, ignored)) {
        const std::filesystem::path target = std::filesystem::canonical(given, ignored);
        if (!ignored)
            path = target;
    }

    Temporary temporary;
    for (int attempt = 0; attempt < 8; ++attempt) {
        temporary.path = temporary_beside(path);
        if (file_steps::create(temporary, path) || temporary.error != EEXIST)
            break;  // only a name already taken is worth another try
    }
    std::optional<std::string> failed;
    if (!temporary.created || !file_steps::write_all(temporary, contents) || !file_steps::flush_and_close(temporary))
        failed = reason(temporary.error);
    else
        failed = file_steps::rename_over(temporary, path);
    if (failed)
        file_steps::discard(temporary);
    return failed;
}

}  // namespace settings
