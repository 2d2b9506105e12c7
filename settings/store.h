#pragma once
// The settings file both the panel and bodosvit-cli read: one file in the user's
// configuration folder, replaced whole on every save so that a crash or a full disk
// never leaves half of it. A caller reads it, changes what it owns, and saves:
//
//     settings::Store store(settings::default_file());
//     settings::ReadSettings read = store.load();   // show read.warnings, if any
//     read.settings.set_port_settings("COM3", {.dout = chip::Input::dsr});
//     if (auto failed = store.save(read.settings)) …  // the reason, in Czech
//
// Tests hand it a file in a folder of their own.
#include "settings/settings_text.h"

#include <filesystem>
#include <optional>
#include <string>

namespace settings {

// $XDG_CONFIG_HOME/bodosvit/bodosvit.conf, else ~/.config/bodosvit/bodosvit.conf;
// %APPDATA%\bodosvit\bodosvit.conf on Windows. Empty when the system names no such
// folder: the caller then keeps its settings for this run only.
std::filesystem::path default_file();

class Store {
public:
    explicit Store(std::filesystem::path file) : file_(std::move(file)) {}

    // The settings in the file. A missing file is the defaults, without a warning;
    // one that cannot be read or is damaged gives the defaults for what it spoils and
    // says so. Never throws.
    ReadSettings load() const;
    // Writes the settings, making the folder first; the reason when it failed, with
    // the old file left whole.
    std::optional<std::string> save(const Settings& settings) const;

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
};

}  // namespace settings
