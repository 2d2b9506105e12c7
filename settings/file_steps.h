#pragma once
// The steps of a file replacement that each system does its own way; one source per
// system implements them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace settings::file_steps {

// The temporary file as it is being written.
struct Temporary {
    std::filesystem::path path;
    bool created = false;
    int file = -1;
    int error = 0;  // errno of the step that failed
};

std::uint64_t process_id();
// Creates the temporary file, which must not exist yet; `replaced` is the file it will
// replace, whose permissions it takes where the system has them.
bool create(Temporary& temporary, const std::filesystem::path& replaced);
bool write_all(Temporary& temporary, std::string_view contents);
// Flushed to the disk, then closed.
bool flush_and_close(Temporary& temporary);
// Closes and removes what there is of the temporary file.
void discard(Temporary& temporary);
// The reason when the temporary file could not take the path's name.
std::optional<std::string> rename_over(const Temporary& temporary, const std::filesystem::path& path);

}  // namespace settings::file_steps
