#include "port/state_folder.h"

namespace port {
namespace {

std::optional<std::filesystem::path> absolute_variable(const Environment& environment, const char* name)
{
    auto value = environment(name);
    if (!value || value->empty() || !value->is_absolute())
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::filesystem::path> posix_state_folder(const Environment& environment)
{
    if (const auto state = absolute_variable(environment, "XDG_STATE_HOME"))
        return *state / "bodosvit";
    if (const auto home = absolute_variable(environment, "HOME"))
        return *home / ".local" / "state" / "bodosvit";
    return std::nullopt;
}

std::optional<std::filesystem::path> windows_state_folder(const Environment& environment)
{
    if (const auto local = absolute_variable(environment, "LOCALAPPDATA"))
        return *local / "bodosvit";
    return std::nullopt;
}

std::optional<std::filesystem::path> state_folder(const Environment& environment)
{
#ifdef _WIN32
    return windows_state_folder(environment);
#else
    return posix_state_folder(environment);
#endif
}

}  // namespace port
