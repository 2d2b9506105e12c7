#include "port/state_file.h"
#include "port/state_folder.h"
#include "port/system_error_text.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace port {
namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, with close's own verdict: the last word on a written file.
    bool close_checked()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

class PosixLock final : public FileLock {
public:
    explicit PosixLock(int fd) : fd_(fd) {}

private:
    Descriptor fd_;
};

bool write_all(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t done = ::write(fd, text.data(), text.size());
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
}

}  // namespace

std::optional<std::string> replace_state_file(const std::filesystem::path& path, std::string_view text)
{
    if (auto failed = make_parent_folder(path))
        return failed;
    std::filesystem::path temporary = path;
    // Appended piece by piece: GCC 12 at -O3 raises a false -Wrestrict on "." + std::string.
    temporary += ".";
    temporary += std::to_string(::getpid());
    temporary += ".tmp";
    const auto failed = [&](int error) {
        ::unlink(temporary.c_str());
        return std::optional<std::string>(about_path(path, errno_text(error)));
    };
    Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (file.get() < 0)
        return about_path(path, errno_text(errno));
    if (!write_all(file.get(), text) || ::fsync(file.get()) != 0 || !file.close_checked())
        return failed(errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return failed(errno);
    // The new name reaches the disk with its folder.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0)
        ::fsync(directory.get());
    return std::nullopt;
}

LockTaken take_file_lock(const std::filesystem::path& path)
{
    LockTaken taken;
    if (auto failed = make_parent_folder(path)) {
        taken.error = *failed;
        return taken;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        taken.error = about_path(path, errno_text(errno));
        return taken;
    }
    auto lock = std::make_unique<PosixLock>(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        taken.busy = error == EWOULDBLOCK;
        taken.error = errno_text(taken.busy ? EBUSY : error);
        return taken;
    }
    taken.lock = std::move(lock);
    return taken;
}

Environment process_environment()
{
    return [](const char* name) -> std::optional<std::filesystem::path> {
        const char* value = std::getenv(name);
        if (!value)
            return std::nullopt;
        return std::filesystem::path(value);
    };
}

}  // namespace port
