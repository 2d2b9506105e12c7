#pragma once
// Runs the second_opener helper (built beside the test executable) on a tty, optionally as
// another user, and collects what it said and how it ended.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

struct Outcome {
    int exit_code = -1;
    std::string said;
};

inline std::string second_opener_path()
{
    std::string self(4096, '\0');
    const auto length = ::readlink("/proc/self/exe", self.data(), self.size());
    if (length <= 0)
        return "second_opener";
    self.resize(static_cast<std::size_t>(length));
    return self.substr(0, self.rfind('/') + 1) + "second_opener";
}

// Nothing but spawning happens in this process, so the test's own state stays as it was.
inline Outcome second_process_opens(const std::string& tty, std::optional<unsigned> as_user = std::nullopt)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);

    std::string program = second_opener_path();
    std::string user = as_user ? std::to_string(*as_user) : std::string();
    std::string path = tty;
    std::vector<char*> argv = {program.data(), path.data()};
    if (as_user)
        argv.push_back(user.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    Outcome outcome;
    if (spawned != 0) {
        ::close(out[0]);
        outcome.said = "cannot start " + program;
        return outcome;
    }
    char buffer[256];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        outcome.said.append(buffer, static_cast<std::size_t>(got));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

inline constexpr unsigned nobody = 65534;

}  // namespace testing_support
