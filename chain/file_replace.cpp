#include "chain/file_replace.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace chain {
namespace {

std::string reason(int error) { return std::generic_category().message(error); }

// A name no other save is using: the process, a count and the clock, beside the file.
std::filesystem::path temporary_beside(const std::filesystem::path& path)
{
    static std::atomic<std::uint64_t> count = 0;
#ifdef _WIN32
    const auto process = static_cast<std::uint64_t>(GetCurrentProcessId());
#else
    const auto process = static_cast<std::uint64_t>(getpid());
#endif
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::filesystem::path temporary = path;
    temporary += "." + std::to_string(process) + "-" + std::to_string(++count) + "-" +
                 std::to_string(now % 1000000) + ".tmp";
    return temporary;
}

// The temporary file as it is being written.
struct Temporary {
    std::filesystem::path path;
    bool created = false;
    int file = -1;
    int error = 0;  // errno of the step that failed
};

#ifdef _WIN32

bool create(Temporary& temporary, const std::filesystem::path&)
{
    temporary.file = _wopen(temporary.path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    temporary.error = temporary.file < 0 ? errno : 0;
    temporary.created = temporary.file >= 0;
    return temporary.created;
}

bool write_all(Temporary& temporary, std::string_view contents)
{
    std::size_t written = 0;
    while (written < contents.size()) {
        const auto chunk = static_cast<unsigned>(std::min<std::size_t>(contents.size() - written, 1u << 20));
        const int done = _write(temporary.file, contents.data() + written, chunk);
        if (done < 0) {
            temporary.error = errno;
            return false;
        }
        written += static_cast<std::size_t>(done);
    }
    return true;
}

bool flush_and_close(Temporary& temporary)
{
    if (_commit(temporary.file) != 0) {
        temporary.error = errno;
        return false;
    }
    const int closed = _close(temporary.file);
    temporary.file = -1;
    temporary.error = closed != 0 ? errno : 0;
    return closed == 0;
}

void discard(Temporary& temporary)
{
    if (temporary.file >= 0)
        _close(temporary.file);
    if (temporary.created)
        _wremove(temporary.path.c_str());
}

std::optional<std::string> rename_over(const Temporary& temporary, const std::filesystem::path& path)
{
    if (MoveFileExW(temporary.path.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return std::nullopt;
    return std::system_category().message(static_cast<int>(GetLastError()));
}

#else

bool create(Temporary& temporary, const std::filesystem::path& path)
{
    temporary.file = open(temporary.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    temporary.error = temporary.file < 0 ? errno : 0;
    temporary.created = temporary.file >= 0;
    // The new file keeps the old one's permissions, as an editor saving in place would.
    struct stat old {};
    if (temporary.created && stat(path.c_str(), &old) == 0)
        fchmod(temporary.file, old.st_mode & 07777);
    return temporary.created;
}

bool write_all(Temporary& temporary, std::string_view contents)
{
    std::size_t written = 0;
    while (written < contents.size()) {
        const ssize_t done = write(temporary.file, contents.data() + written, contents.size() - written);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0) {
            temporary.error = errno;
            return false;
        }
        written += static_cast<std::size_t>(done);
    }
    return true;
}

bool flush_and_close(Temporary& temporary)
{
    if (fsync(temporary.file) != 0) {
        temporary.error = errno;
        return false;
    }
    const int closed = close(temporary.file);
    temporary.file = -1;
    temporary.error = closed != 0 ? errno : 0;
    return closed == 0;
}

void discard(Temporary& temporary)
{
    if (temporary.file >= 0)
        close(temporary.file);
    if (temporary.created)
        unlink(temporary.path.c_str());
}

std::optional<std::string> rename_over(const Temporary& temporary, const std::filesystem::path& path)
{
    if (rename(temporary.path.c_str(), path.c_str()) != 0)
        return reason(errno);
    // The new name reaches the disk with its folder.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        fsync(directory);
        close(directory);
    }
    return std::nullopt;
}

#endif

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
        if (create(temporary, path) || temporary.error != EEXIST)
            break;  // only a name already taken is worth another try
    }
    std::optional<std::string> failed;
    if (!temporary.created || !write_all(temporary, contents) || !flush_and_close(temporary))
        failed = reason(temporary.error);
    else
        failed = rename_over(temporary, path);
    if (failed)
        discard(temporary);
    return failed;
}

}  // namespace chain
