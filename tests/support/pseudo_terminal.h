#pragma once
// A pseudo-terminal stands in for a serial port: its slave path opens like a tty, and
// it lives only as long as the test holds the master side.
#include <stdlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace testing_support {

class PseudoTerminal {
public:
    PseudoTerminal()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0)
            if (const char* name = ptsname(master_))
                path_ = name;
        if (path_.empty())
            error_ = std::strerror(errno);
    }
    ~PseudoTerminal()
    {
        if (master_ >= 0)
            ::close(master_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Empty when no pseudo-terminal could be had.
    const std::string& path() const { return path_; }
    // Why there is none, when path() is empty.
    const std::string& error() const { return error_; }

private:
    int master_ = -1;
    std::string path_;
    std::string error_;
};

// True while the descriptor is open in this process.
inline bool descriptor_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

}  // namespace testing_support
