#include "port/survey.h"

#include "port/device_names.h"
#include "port/device_posix.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <signal.h>
#include <sys/stat.h>

namespace port {
namespace {

namespace fs = std::filesystem;

std::string base_name(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string process_name(const fs::path& process)
{
    std::ifstream comm(process / "comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// A process with a descriptor on the device, found by its links under /proc: only
// processes this user may look into are seen.
std::string open_by(const struct stat& device, const std::string& proc)
{
    std::error_code error;
    for (const auto& process : fs::directory_iterator(proc, error)) {
        const std::string pid = process.path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code denied;
        for (const auto& fd : fs::directory_iterator(process.path() / "fd", denied)) {
            struct stat target {};
            if (::stat(fd.path().c_str(), &target) == 0 && S_ISCHR(target.st_mode) &&
                target.st_rdev == device.st_rdev)
                return pid + " " + process_name(process.path());
        }
    }
    return {};
}

// A UUCP lock file ("LCK..ttyUSB0", holding the owner's pid) of a process still alive.
std::string locked_by(const std::string& path, const std::vector<std::string>& lock_directories)
{
    for (const auto& directory : lock_directories) {
        std::ifstream lock(directory + "/LCK.." + base_name(path));
        long pid = 0;
        if (!(lock >> pid) || pid <= 0)
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)
            return std::to_string(pid) + " (LCK.." + base_name(path) + ")";
    }
    return {};
}

}  // namespace

std::vector<std::string> port_names()
{
    std::vector<std::string> names;
    for (int n = 1; n <= 9; ++n)
        names.push_back("COM" + std::to_string(n));
    for (const char* prefix : {"USB", "ACM"})
        for (int n = 0; n <= 9; ++n)
            names.push_back(prefix + std::to_string(n));
    for (int n = 1; n <= 9; ++n)
        names.push_back("SIM" + std::to_string(n));
    return names;
}

PortSurvey survey_device(const std::string& path, const std::string& proc,
                         const std::vector<std::string>& lock_directories)
{
    PortSurvey survey;
    survey.device = path;
    // Asked first, as opening is: a console is refused whatever else is true of it.
    if (!posix::active_console_named(path).empty()) {
        survey.state = PortState::console;
        return survey;
    }
    struct stat device {};
    if (::stat(path.c_str(), &device) != 0 || !S_ISCHR(device.st_mode)) {
        survey.state = PortState::missing;
        return survey;
    }
    survey.holder = open_by(device, proc);
    if (survey.holder.empty())
        survey.holder = locked_by(path, lock_directories);
    survey.state = survey.holder.empty() ? PortState::free : PortState::busy;
    return survey;
}

PortSurvey survey_port(std::string_view name)
{
    PortSurvey survey;
    if (virtual_modules(name)) {
        survey.state = PortState::virtual_chain;
    } else if (const auto path = device_path_for(name)) {
        survey = survey_device(*path, "/proc", {"/run/lock", "/var/lock"});
    }
    survey.name = std::string(name);
    for (char& c : survey.name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return survey;
}

}  // namespace port
