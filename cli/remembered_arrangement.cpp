#include "cli/remembered_arrangement.h"

#include "cli/session.h"
#include "settings/store.h"

namespace cli {

std::optional<chain::Arrangement> remembered_arrangement(const std::filesystem::path& settings_file,
                                                         const std::string& port, std::ostream& err)
{
    if (port.empty() || settings_file.empty())
        return std::nullopt;
    // The file's other damage is the panel's to report; only what this run would use is said.
    const std::string text = settings::Store(settings_file).load().settings.port_settings(port).arrangement;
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
