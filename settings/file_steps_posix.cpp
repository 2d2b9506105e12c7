#include "settings/file_steps.h"
#include "port/system_error_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace settings::file_steps {
namespace {
std::string reason(int error) { return port::errno_text(error); }
}  // namespace

std::uint64_t process_id() { return static_cast<std::uint64_t>(getpid()); }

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

}  // namespace settings::file_steps
