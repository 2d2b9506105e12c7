// ports: what each port name stands for on this machine, found without opening any.
#include "chain/self_test_text.h"
#include "cli/exit_codes.h"
#include "cli/session.h"
#include "cli/subcommand.h"
#include "cli/text_width.h"
#include "port/device_names.h"
#include "port/survey.h"

#include <CLI/CLI.hpp>

#include <memory>

namespace cli::subcommands {
namespace {

std::string state_text(const port::PortSurvey& survey)
{
    switch (survey.state) {
    case port::PortState::missing: return "NEEXISTUJE";
    case port::PortState::console: return "KONZOLE: odmítnut";
    case port::PortState::busy: return survey.holder.empty() ? "OBSAZEN" : "OBSAZEN: " + survey.holder;
    case port::PortState::free: return "VOLNÝ";
    case port::PortState::virtual_chain: break;
    }
    return "";
}

int list_ports(Session& session, bool all)
{
    for (const std::string& name : port::port_names()) {
        const port::PortSurvey survey = port::survey_port(name);
        if (survey.state == port::PortState::missing && !all)
            continue;
        std::string device = survey.device;
        std::string state = state_text(survey);
        if (survey.state == port::PortState::virtual_chain) {
            device = "(virtuální)";
            state = "VIRTUÁLNÍ ŘETĚZEC, " + chain::modules_text(*port::virtual_modules(name));
        }
        device.append(width_of(device) < 14 ? 14 - width_of(device) : 0, ' ');
        std::string shown_name = survey.name;
        shown_name.append(shown_name.size() < 6 ? 6 - shown_name.size() : 1, ' ');
        session.streams().out << shown_name << device << ' ' << state << '\n';
    }
    session.streams().out.flush();
    return exit_code::done;
}

ActionMaker define(CLI::App& command)
{
    auto all = std::make_shared<bool>(false);
    command.add_flag("-a,--all", *all, "I porty, jejichž zařízení neexistuje.");
    return [all] { return [all = *all](Session& session) { return list_ports(session, all); }; };
}

}  // namespace

extern const Subcommand ports{"ports",
                              "Vypíše porty tohoto počítače, jejich zařízení a stav (NEEXISTUJE, KONZOLE, OBSAZEN, "
                              "VOLNÝ). Žádné zařízení neotevírá.",
                              define};

}  // namespace cli::subcommands
