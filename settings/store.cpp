#include "settings/store.h"

#include "settings/file_replace.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace settings {
namespace {

constexpr const char* folder_name = "bodosvit";
constexpr const char* file_name = "bodosvit.conf";

#ifdef _WIN32
std::filesystem::path environment_path(const wchar_t* name)
{
    const wchar_t* value = _wgetenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}
#else
std::filesystem::path environment_path(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}
#endif

}  // namespace

std::filesystem::path default_file()
{
#ifdef _WIN32
    const std::filesystem::path base = environment_path(L"APPDATA");
#else
    std::filesystem::path base = environment_path("XDG_CONFIG_HOME");
    if (base.empty() || base.is_relative()) {  // a relative one is to be ignored
        const std::filesystem::path home = environment_path("HOME");
        base = home.empty() ? std::filesystem::path() : home / ".config";
    }
#endif
    if (base.empty())
        return {};
    return base / folder_name / file_name;
}

ReadSettings Store::load() const
{
    std::error_code error;
    if (file_.empty() || !std::filesystem::exists(file_, error))
        return {};
    std::ifstream in(file_, std::ios::binary);
    std::string text;
    if (in) {
        // One byte past the limit is enough to know the file is too long.
        text.resize(longest_text + 1);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
    }
    if (!in && !in.eof()) {
        ReadSettings defaults;
        defaults.warnings.push_back("soubor nelze číst, nastavení zůstává výchozí");
        return defaults;
    }
    return read_settings(text);
}

std::optional<std::string> Store::save(const Settings& settings) const
{
    if (file_.empty())
        return "není kam uložit: systém neudává složku nastavení";
    std::error_code error;
    std::filesystem::create_directories(file_.parent_path(), error);
    if (error)
        return error.message();
    return replace_file(file_, settings_text(settings));
}

}  // namespace settings
