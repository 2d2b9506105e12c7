#include "panel/remembered_settings.h"

namespace panel {

RememberedSettings::RememberedSettings(std::filesystem::path file) : store_(std::move(file))
{
    settings::ReadSettings read = store_.load();
    settings_ = std::move(read.settings);
    warnings_ = std::move(read.warnings);
}

std::optional<std::string> RememberedSettings::change(const std::function<void(settings::Settings&)>& alter)
{
    if (store_.file().empty()) {
        alter(settings_);
        return std::nullopt;
    }
    // Its warnings were shown at start; a damaged file is written over with what is good.
    settings::Settings fresh = store_.load().settings;
    alter(fresh);
    settings_ = fresh;
    return store_.save(settings_);
}

}  // namespace panel
