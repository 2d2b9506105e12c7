#pragma once
// Where the program keeps what outlives a run: the virtual chains' state and their locks.
// The environment is handed in, so that a test points it at a folder of its own.
#include <filesystem>
#include <functional>
#include <optional>

namespace port {

// A variable's value; none when it is not set.
using Environment = std::function<std::optional<std::filesystem::path>(const char* name)>;

// $XDG_STATE_HOME/bodosvit, or ~/.local/state/bodosvit when that is unset, empty or not
// an absolute path (which the XDG rules say to ignore); none without a home either.
std::optional<std::filesystem::path> posix_state_folder(const Environment& environment);
// %LOCALAPPDATA%\bodosvit; none when it is unset or not an absolute path.
std::optional<std::filesystem::path> windows_state_folder(const Environment& environment);
// The one of the two for this system.
std::optional<std::filesystem::path> state_folder(const Environment& environment);

// This process's environment.
Environment process_environment();

}  // namespace port
