// run: the subcommands of a file, or of standard input, one a line.
#include "cli/exit_codes.h"
#include "cli/registry.h"
#include "cli/script.h"
#include "cli/session.h"
#include "cli/subcommand.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace cli::subcommands {
namespace {

// One command a line, as the subcommands take them, until the end or the first line
// that fails.
int run_script(Session& session, const std::string& path)
{
    std::ifstream file;
    std::istream* in = &session.streams().in;
    std::string name = "(stdin)";
    if (path != "-") {
        file.open(path);
        if (!file)
            return session.fail(exit_code::file_error, "SOUBOR NELZE OTEVŘÍT: " + path + ": " + std::strerror(errno));
        in = &file;
        name = path;
    }
    std::string line;
    for (unsigned number = 1;; ++number) {
        if (session.stop_asked())
            return session.stopped();
        // A signal interrupts a read from a terminal or a pipe: the read fails.
        if (!std::getline(*in, line)) {
            if (session.stop_asked())
                return session.stopped();
            if (in->bad())
                return session.fail(exit_code::file_error, "SOUBOR NELZE ČÍST: " + name);
            break;
        }
        session.set_place(name + ":" + std::to_string(number) + ": ");
        auto split = split_line(line);
        if (const auto* error = std::get_if<SplitError>(&split))
            return session.fail(exit_code::usage, error->message);
        auto& words = std::get<std::vector<std::string>>(split);
        if (words.empty())
            continue;
        ScriptLine parsed = parse_script_line(words);
        if (!parsed.error.empty())
            return session.fail(exit_code::usage, parsed.error);
        if (!parsed.help.empty()) {
            session.streams().out << parsed.help;
            continue;
        }
        if (const int code = parsed.action(session); code != exit_code::done)
            return code;
    }
    session.set_place("");
    return exit_code::done;
}

ActionMaker define(CLI::App& command)
{
    auto path = std::make_shared<std::string>();
    command.add_option("SOUBOR", *path, "Soubor s příkazy, nebo - pro standardní vstup.")->required()->type_name("");
    return [path] { return [path = *path](Session& session) { return run_script(session, path); }; };
}

}  // namespace

// Not on a line of a file itself: a script that ran scripts could run itself.
extern const Subcommand run{"run",
                            "Provede příkazy ze souboru, nebo ze standardního vstupu (-), jeden na řádek jako "
                            "podpříkazy výše (např. \"write --module 2 10 8\"); # uvozuje poznámku. Skončí u prvního "
                            "chybného řádku a vypíše jeho číslo.",
                            define, false};

}  // namespace cli::subcommands
