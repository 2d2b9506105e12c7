#pragma once
// bodosvit-cli run as a user runs it: its own process, arguments, standard input, and
// what it wrote to stdout and stderr apart, with how it ended.
#include "tests/cli/ended.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

class ChildProcess {
public:
    // `environment` entries ("NAME=value") are added to this process's own.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments, const std::string& input = {},
                 const std::vector<std::string>& environment = {})
    {
        int in[2], out[2], err[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
            failure_ = std::strerror(errno);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);

        std::vector<std::string> words = {program};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables(environment);
        for (char** variable = environ; *variable; ++variable)
            variables.emplace_back(*variable);
        std::vector<char*> envp;
        for (auto& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);

        const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
        if (spawned != 0) {
            failure_ = "cannot start " + program + ": " + std::strerror(spawned);
            pid_ = -1;
        } else {
            // The scripts are small: a pipe holds them whole.
            for (std::size_t sent = 0; sent < input.size();) {
                const auto wrote = ::write(in[1], input.data() + sent, input.size() - sent);
                if (wrote <= 0)
                    break;
                sent += static_cast<std::size_t>(wrote);
            }
        }
        ::close(in[1]);
    }
    ~ChildProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        close_pipes();
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Empty when the process started.
    const std::string& failure() const { return failure_; }

    // Reads until what stderr holds so far satisfies `done`; false when both streams
    // closed first.
    template <class Predicate> bool wait_for_err(Predicate done)
    {
        while (!done(ended_.err))
            if (!read_some())
                return false;
        return true;
    }

    void send(int signal) { ::kill(pid_, signal); }

    // Everything it writes until it ends, and how it ended.
    Ended finish()
    {
        while (read_some()) {
        }
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            if (WIFEXITED(status))
                ended_.exit_code = WEXITSTATUS(status);
            if (WIFSIGNALED(status))
                ended_.signal = WTERMSIG(status);
        }
        close_pipes();
        return ended_;
    }

private:
    // One read from whichever stream has something; false once both are closed.
    bool read_some()
    {
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (out_ < 0 && err_ < 0)
            return false;
        if (::poll(fds, 2, -1) < 0)
            return errno == EINTR;
        int* descriptors[2] = {&out_, &err_};
        std::string* texts[2] = {&ended_.out, &ended_.err};
        for (int k = 0; k < 2; ++k) {
            if (*descriptors[k] < 0 || fds[k].revents == 0)
                continue;
            char buffer[4096];
            const auto got = ::read(*descriptors[k], buffer, sizeof buffer);
            if (got > 0) {
                texts[k]->append(buffer, static_cast<std::size_t>(got));
            } else {
                ::close(*descriptors[k]);
                *descriptors[k] = -1;
            }
        }
        return true;
    }

    void close_pipes()
    {
        for (int* fd : {&out_, &err_})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string failure_;
    Ended ended_;
};

}  // namespace testing_support
