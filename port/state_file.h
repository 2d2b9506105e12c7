#pragma once
// The files that keep state between runs: written whole or not at all, read defensively,
// and locked so that one program at a time holds what they describe. The steps each
// system does its own way live in one source per system.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace port {

// Writes `text` to `path` through a temporary file in the same folder (made first if
// need be) that takes the name only once it is whole and on the disk: a failure at any
// point leaves the old file as it was and no temporary file behind. The reason when it
// fails, in Czech words with the system's text.
std::optional<std::string> replace_state_file(const std::filesystem::path& path, std::string_view text);

struct StateFileRead {
    std::optional<std::string> text;  // at most longest + 1 bytes, so a longer file shows as too long
    bool missing = false;             // there is no such file (no fault: nothing was saved yet)
    std::string error;                // why it could not be read, when it exists
};

StateFileRead read_state_file(const std::filesystem::path& path, std::size_t longest);

// Held from taking until destroyed; the lock file itself stays, empty.
class FileLock {
public:
    virtual ~FileLock() = default;
};

struct LockTaken {
    std::unique_ptr<FileLock> lock;  // null when not taken
    bool busy = false;               // another holder has it (otherwise the file failed)
    std::string error;               // why not, in Czech words with the system's text
};

// The steps both systems share.
// "path: reason", the path in UTF-8 as every message is.
std::string about_path(const std::filesystem::path& path, std::string_view reason);
// Makes the folder `path` goes into; the reason when it cannot.
std::optional<std::string> make_parent_folder(const std::filesystem::path& path);

// An exclusive lock on `path`, made with its folder if need be: while it is held any
// second taker, in this process or another, is refused at once as busy.
LockTaken take_file_lock(const std::filesystem::path& path);

}  // namespace port
