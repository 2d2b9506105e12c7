// matrix-text: text in the matrix font across the whole display, placed or scrolling.
#include "chain/matrix_text.h"
#include "cli/display.h"
#include "cli/exit_codes.h"
#include "cli/session.h"
#include "cli/subcommand.h"
#include "cli/usage_errors.h"
#include "cli/validators.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <string>

namespace cli::subcommands {
namespace {

struct MatrixTextArgs {
    std::string text;
    std::string align = "left";
    std::string speed;  // columns a second; none: placed, not scrolled
    std::string repeat = "1";
    bool keep = false;
    unsigned intensity = 8;
};

chain::Align align_named(const std::string& name)
{
    if (name == "centre")
        return chain::Align::centre;
    return name == "right" ? chain::Align::right : chain::Align::left;
}

int send_text(Session& session, const MatrixTextArgs& a)
{
    const chain::MatrixText rendered = chain::render_text(a.text);
    if (!rendered.ok())
        return session.fail(exit_code::usage, rendered.refusal);
    const auto arrangement = display_arrangement(session);
    if (!arrangement)
        return exit_code::usage;
    Playing playing;
    playing.intensity = a.intensity;
    if (a.speed.empty()) {
        const chain::Frame frame =
            chain::placed(rendered.columns, arrangement->width(), arrangement->height(), align_named(a.align));
        return play_frames(session, *arrangement, playing, [&](std::uint64_t) { return frame; });
    }
    const double speed = rate_of(a.speed);
    if (!wire_keeps_up(session, *arrangement, speed, "--scroll " + a.speed, "sloupců za sekundu"))
        return exit_code::usage;
    chain::Scroll scroll;
    scroll.columns = rendered.columns;
    scroll.width = arrangement->width();
    scroll.height = arrangement->height();
    scroll.end_on_last_frame = a.keep;
    if (a.repeat == "forever")
        scroll.passes.reset();
    else
        scroll.passes = std::stoull(a.repeat);
    playing.step_ms = 1000 / speed;
    playing.steps = scroll.steps();
    return play_frames(session, *arrangement, playing, [&](std::uint64_t step) { return scroll.frame(step); });
}

ActionMaker define(CLI::App& command)
{
    auto args = std::make_shared<MatrixTextArgs>();
    command
        .add_option("TEXT", args->text,
                    "Text v UTF-8, česká i slovenská písmena, číslice, běžná interpunkce a °; s mezerami v "
                    "uvozovkách.")
        ->required()
        ->type_name("");
    command
        .add_option("--align", args->align,
                    "Kam text na displeji padne: left (vlevo, výchozí), centre (na střed), right (vpravo).")
        ->type_name("ZAROVNÁNÍ")
        ->check(one_of({"left", "centre", "right"}, "left, centre nebo right"));
    CLI::Option* scroll =
        command
            .add_option("--scroll", args->speed,
                        "Text běží displejem zprava doleva rychlostí SLOUPCŮ za sekundu (desetinné číslo, "
                        "třeba 0.5), dokud celý neodejde.")
            ->type_name("SLOUPCŮ")
            ->check(rate("sloupců za sekundu"));
    command
        .add_option("--repeat", args->repeat,
                    "Kolikrát text proběhne (výchozí 1), nebo forever: dokud ho nezastavíte (Ctrl+C).")
        ->type_name("KRÁT")
        ->needs(scroll)
        ->check(CLI::Validator(
            [](std::string& typed) -> std::string {
                if (typed == "forever")
                    return {};
                const bool digits = !typed.empty() && typed.size() <= 9 &&
                                    typed.find_first_not_of("0123456789") == std::string::npos;
                return digits && std::stoul(typed) > 0 ? "" : "čekám počet od 1 nebo forever, ne \"" + typed + "\"";
            },
            ""));
    command.add_flag("--keep", args->keep, "Běh skončí s koncem textu na displeji, ne prázdným displejem.")
        ->needs(scroll);
    add_intensity_option(command, args->intensity);
    return [args] { return [a = *args](Session& session) { return send_text(session, a); }; };
}

}  // namespace

extern const Subcommand matrix_text{"matrix-text",
                                    "TEXT NA MATICI: text písmem pro matice 8 × 8 přes celý displej (--arrangement, "
                                    "jinak řada všech modulů), stojící, nebo s --scroll běžící. Znaky, které písmo "
                                    "nemá, se vyjmenují a nic se neodešle.",
                                    define};

}  // namespace cli::subcommands
