#pragma once
// The settings file's text: "key=value" lines, then a "[port NAME]" section per port
// with that port's keys. Reading never fails: a line it cannot use, an unknown key, a
// value out of range or a damaged file is skipped with a warning the caller can show,
// and what it stood for keeps its default.
#include "settings/settings.h"

#include <string>
#include <string_view>
#include <vector>

namespace settings {

// Larger files are not settings this program wrote; they are ignored whole.
inline constexpr std::size_t longest_text = 256 * 1024;

struct ReadSettings {
    Settings settings;
    std::vector<std::string> warnings;  // one line each, saying where and what
};

ReadSettings read_settings(std::string_view text);
// The text read_settings reads back as the same settings. Values that cannot be
// written (a line end in a port name or a path) are left out.
std::string settings_text(const Settings& settings);

}  // namespace settings
