// The settings file's reader: any bytes give settings and warnings, never a crash;
// whatever was read is written so that it reads back the same, without a warning.
#include "fuzz_text.h"
#include "settings/settings_text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzz_text::require;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const settings::ReadSettings read = settings::read_settings(text);
    for (const auto& warning : read.warnings)
        require(!warning.empty() && warning.find('\n') == std::string::npos, "a warning is one line");
    const auto& got = read.settings;
    require(got.recent_patterns.size() <= settings::Settings::recent_limit, "the recent list keeps its limit");
    require(!got.modules || (*got.modules >= 0 && *got.modules <= settings::Settings::most_modules),
            "a module count is in range");

    const settings::ReadSettings again = settings::read_settings(settings::settings_text(got));
    require(again.settings == got, "saved settings read back the same");
    require(again.warnings.empty(), "saved settings read back without a warning");
    return 0;
}
