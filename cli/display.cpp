#include "cli/display.h"

#include "chain/self_test_text.h"
#include "chain/write_frame.h"
#include "cli/exit_codes.h"
#include "cli/session.h"
#include "cli/validators.h"
#include "port/device_names.h"
#include "timing/clock.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace cli {
namespace {

// "0.83": enough to tell a user's value from the limit.
std::string decimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::floor(value * 100) / 100);
    return text;
}

// Waits until `end_ms` in short pieces, so that a stop ends a slow step soon.
void wait_until(chain::Link& link, double end_ms, const Session& session)
{
    constexpr double piece_ms = 50;
    for (double now = link.clock().timer_ms(); now < end_ms; now = link.clock().timer_ms()) {
        if (session.stop_asked())
            throw chain::Stopped();
        link.wait_ms(std::min(piece_ms, end_ms - now));
    }
}

}  // namespace

std::optional<chain::Arrangement> display_arrangement(Session& session)
{
    const auto& given = session.settings().arrangement;
    std::optional<unsigned> modules = session.settings().modules;
    if (!modules && given && !port::virtual_modules(session.settings().port))
        modules = given->modules();  // a real chain as long as the display
    if (!modules)
        modules = session.module_count();  // says what is missing
    if (!modules)
        return std::nullopt;
    if (!given) {
        chain::Arrangement row;
        row.across = *modules;
        if (row.modules() > chain::Arrangement::max_modules) {
            session.fail(exit_code::usage, "displej nejvýš z " + std::to_string(chain::Arrangement::max_modules) +
                                               " modulů, řetězec jich má " + std::to_string(*modules));
            return std::nullopt;
        }
        return row;
    }
    if (given->modules() != *modules) {
        session.fail(exit_code::usage, "--arrangement " + chain::arrangement_text(*given) + " má " +
                                           std::to_string(given->modules()) + " modulů, řetězec " +
                                           chain::modules_text(static_cast<int>(*modules)) + " (--modules)");
        return std::nullopt;
    }
    return given;
}

bool wire_keeps_up(Session& session, const chain::Arrangement& arrangement, double steps_per_second,
                   const std::string& option, const std::string& unit)
{
    const double frame_ms = chain::slowest_frame_ms(arrangement.modules(), session.settings().hookup.timing);
    if (steps_per_second * frame_ms <= 1000)
        return true;
    session.fail(exit_code::usage, option + ": tak rychle linky nestihnou, nejvýš " + decimal(1000 / frame_ms) + " " +
                                       unit + " (celý snímek na " + std::to_string(arrangement.modules()) +
                                       " modulech trvá " + std::to_string(static_cast<long>(std::ceil(frame_ms))) + " ms)");
    return false;
}

int play_frames(Session& session, const chain::Arrangement& arrangement, const Playing& playing,
                const std::function<chain::Frame(std::uint64_t step)>& frame_at)
{
    return session.run_chain([&](chain::Link& link) {
        chain::SentFrame sent;
        chain::FullFrames whole;
        for (std::uint64_t step = 0; !playing.steps || step < *playing.steps; ++step) {
            const double start = link.clock().timer_ms();
            chain::FrameSettings settings;
            settings.full = whole.due();
            settings.intensity = playing.intensity;
            chain::write_frame(link, arrangement, frame_at(step), sent, settings);
            whole.sent(settings.full);
            if (!playing.steps || step + 1 < *playing.steps)
                wait_until(link, start + playing.step_ms, session);
            whole.passed(link.clock().timer_ms() - start);
        }
    });
}

CLI::Option* add_intensity_option(CLI::App& command, unsigned& intensity)
{
    return command
        .add_option("-I,--intensity", intensity,
                    "Jas 0–15, který celý snímek nastaví s ostatními řídicími registry (výchozí 8).")
        ->type_name("JAS")
        ->transform(number_in(0, 15));
}

}  // namespace cli
