#pragma once
// A text written to a file whole or not at all: through a temporary file beside it that
// replaces the old one only once everything is written, so a save that fails leaves the
// old file as it was.
#include <QString>

#include <optional>
#include <string_view>

namespace panel {

// The reason, in the system's words, when the file could not be written.
std::optional<QString> write_whole_file(const QString& path, std::string_view text);

}  // namespace panel
