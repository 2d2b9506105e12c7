#pragma once
// Replacing a file's contents so that a failure at any point leaves the old file whole:
// the new text goes to a temporary file beside it, is flushed to the disk, and only
// then takes the old file's name.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace settings {

// The reason when it failed; the temporary file is gone either way.
std::optional<std::string> replace_file(const std::filesystem::path& path, std::string_view contents);

}  // namespace settings
