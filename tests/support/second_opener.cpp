// A second program trying to take a port that another holds: opens the tty given as
// its first argument as the panel would, optionally first becoming the user id given
// as its second (an ordinary user, whom TIOCEXCL keeps out before the lock does).
// Prints "opened" or the reason and exits 0 when it got the port, 1 when refused,
// 2 when it could not run as asked.
#include "port/device_posix.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <grp.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: second_opener tty-path [uid]\n");
        return 2;
    }
    if (argc == 3) {
        const auto id = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
        if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0) {
            std::perror("second_opener: cannot change user");
            return 2;
        }
    }
    const auto opened = port::posix::open_tty(argv[1]);
    std::fputs(opened.device ? "opened" : opened.error.c_str(), stdout);
    return opened.device ? 0 : 1;
}
