#include "cli/remembered_port.h"

#include "cli/session.h"
#include "settings/store.h"

namespace cli {

settings::PortSettings remembered_port(const std::filesystem::path& settings_file, const std::string& port)
{
    if (port.empty() || settings_file.empty())
        return {};
    return settings::Store(settings_file).load().settings.port_settings(port);
}

std::optional<std::string> remember_port(const std::filesystem::path& settings_file, const std::string& port,
                                         const settings::PortSettings& port_settings)
{
    if (settings_file.empty())
        return "systém neudává složku pro nastavení (XDG_CONFIG_HOME, HOME, APPDATA)";
    const settings::Store store(settings_file);
    settings::ReadSettings read = store.load();
    // The panel shows what a damaged file lost before writing it over; here nobody would see it.
    if (!read.warnings.empty())
        return store.file().string() + ": " + read.warnings.front() + "; soubor nepřepíšu, opravte ho nebo panelem uložte";
    read.settings.set_port_settings(port, port_settings);
    return store.save(read.settings);
}

std::optional<chain::Arrangement> remembered_arrangement(const settings::PortSettings& remembered,
                                                         const std::string& port, std::ostream& err)
{
    const std::string& text = remembered.arrangement;
    if (text.empty())
        return std::nullopt;
    const auto parsed = chain::parse_arrangement(text);
    if (const auto* arrangement = std::get_if<chain::Arrangement>(&parsed))
        return *arrangement;
    err << program_name << ": " << port << ": zapamatované uspořádání \"" << text
        << "\" neplatí (" << std::get<chain::ArrangementError>(parsed).what << "), nepoužito\n";
    return std::nullopt;
}

}  // namespace cli
