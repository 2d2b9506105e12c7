#include "panel/remembered_settings.h"

#include "port/device_names.h"

#include <cctype>

namespace panel {

std::string remembered_port_name(const std::string& setting)
{
    std::string name = port::first_characters(setting, 4);
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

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
