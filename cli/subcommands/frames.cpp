// frame, frames: display-sized pattern files onto the whole display, one picture or an
// animation of them. One file for both, since they read the same files.
#include "chain/pattern_file.h"
#include "cli/display.h"
#include "cli/exit_codes.h"
#include "cli/session.h"
#include "cli/subcommand.h"
#include "cli/validators.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <string>

namespace cli::subcommands {
namespace {

struct FramesArgs {
    std::string file;
    std::string fps;  // frames: a frame every 1/fps s
    unsigned intensity = 8;
};

int send_frames(Session& session, const FramesArgs& a, bool several)
{
    const auto arrangement = display_arrangement(session);
    if (!arrangement)
        return exit_code::usage;
    if (several && !wire_keeps_up(session, *arrangement, rate_of(a.fps), "--fps " + a.fps, "snímků za sekundu"))
        return exit_code::usage;
    const chain::FramesRead read =
        chain::load_frames_file(a.file, arrangement->width(), arrangement->height(), several);
    if (read.frames.empty())
        return session.fail(exit_code::file_error, (several ? "SNÍMKY " : "SNÍMEK ") + a.file + ": " +
                                                       chain::describe(read.error));
    Playing playing;
    playing.intensity = a.intensity;
    playing.steps = read.frames.size();
    playing.step_ms = several ? 1000 / rate_of(a.fps) : 0;
    return play_frames(session, *arrangement, playing, [&](std::uint64_t step) { return read.frames.at(static_cast<std::size_t>(step)); });
}

void add_file(CLI::App& command, std::string& file, const char* description)
{
    command.add_option("SOUBOR", file, description)->required()->type_name("");
}

ActionMaker define_frame(CLI::App& command)
{
    auto args = std::make_shared<FramesArgs>();
    add_file(command, args->file,
             "Soubor s obrazcem velikosti displeje: tolik řádků, kolik je displej vysoký, každý tak široký jako "
             "displej; # svítí, . nesvítí.");
    add_intensity_option(command, args->intensity);
    return [args] { return [a = *args](Session& session) { return send_frames(session, a, false); }; };
}

ActionMaker define_frames(CLI::App& command)
{
    auto args = std::make_shared<FramesArgs>();
    add_file(command, args->file, "Soubor snímků velikosti displeje, mezi snímky prázdný řádek.");
    command.add_option("--fps", args->fps, "Kolik snímků za sekundu (desetinné číslo, třeba 0.5).")
        ->type_name("SNÍMKŮ")
        ->required()
        ->check(rate("snímků za sekundu"));
    add_intensity_option(command, args->intensity);
    return [args] { return [a = *args](Session& session) { return send_frames(session, a, true); }; };
}

}  // namespace

extern const Subcommand frame{"frame",
                              "ODESLAT OBRAZEC NA CELÝ DISPLEJ: obrazec velikosti displeje (--arrangement, jinak řada "
                              "všech modulů) ze souboru jako jeden snímek.",
                              define_frame};
extern const Subcommand frames{"frames",
                               "Snímky velikosti displeje ze souboru jeden po druhém, --fps za sekundu; posílá se jen "
                               "to, co se změnilo.",
                               define_frames};

}  // namespace cli::subcommands
