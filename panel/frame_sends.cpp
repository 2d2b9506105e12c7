#include "panel/frame_sends.h"

#include "chain/write_frame.h"
#include "panel/brightness_dialog.h"
#include "panel/display_arrangement.h"
#include "panel/form_commands.h"
#include "panel/panel_context.h"
#include "timing/clock.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace panel {
namespace {

// A stop asked for in the wait between steps takes effect within this.
constexpr double stop_look_ms = 20;

// Waits until `until_ms` on the link's clock, ending at a stop asked for.
void wait_until(chain::Link& link, double until_ms)
{
    for (;;) {
        if (link.stop_requested())
            throw chain::Stopped();
        const double left = until_ms - link.clock().timer_ms();
        if (left <= 0)
            return;
        link.wait_ms(std::min(left, stop_look_ms));
    }
}

}  // namespace

unsigned frame_intensity(const PanelContext& context)
{
    const auto* brightness = context.window.findChild<BrightnessDialog*>(QString(), Qt::FindDirectChildrenOnly);
    return brightness ? static_cast<unsigned>(std::clamp(brightness->level(), 0, 15)) : 8;
}

void send_frame(const PanelContext& context, DisplayArrangement& display, const chain::Arrangement& arrangement,
                const chain::Frame& frame)
{
    context.form_commands.forget_hand_entry();  // the frame pushes the hand-entered bytes out
    context.run([sent = display.sent(), arrangement, frame, intensity = frame_intensity(context)](chain::Link& link) {
        chain::FrameSettings settings;
        settings.full = !sent->known();
        settings.intensity = intensity;
        chain::write_frame(link, arrangement, frame, *sent, settings);
    });
}

double fastest_scroll(const chain::Arrangement& arrangement, const chip::PulseTiming& timing)
{
    return 1000.0 / chain::slowest_frame_ms(arrangement.modules(), timing);
}

std::optional<QString> scroll_refusal(const chain::Arrangement& arrangement, const chip::PulseTiming& timing,
                                      double columns_per_second)
{
    const double fastest = fastest_scroll(arrangement, timing);
    if (!(columns_per_second > 0))
        return QStringLiteral("RYCHLOST: zadejte kladný počet sloupců za sekundu");
    if (columns_per_second <= fastest)
        return std::nullopt;
    // Rounded down, so that the speed named is one the wire gives.
    const double named = std::floor(fastest * 100) / 100;
    return QStringLiteral("RYCHLOST %1 sloupců/s nestihne linka: jeden krok na %2 modulech trvá až %3 ms, "
                          "nejvýš %4 sloupců/s")
        .arg(columns_per_second, 0, 'f', 2)
        .arg(arrangement.modules())
        .arg(chain::slowest_frame_ms(arrangement.modules(), timing), 0, 'f', 0)
        .arg(named, 0, 'f', 2);
}

void send_scroll(const PanelContext& context, DisplayArrangement& display, const chain::Arrangement& arrangement,
                 chain::Scroll scroll, double columns_per_second)
{
    context.form_commands.forget_hand_entry();
    context.run([sent = display.sent(), arrangement, scroll = std::move(scroll), intensity = frame_intensity(context),
                 step_ms = 1000.0 / columns_per_second](chain::Link& link) {
        chain::FullFrames full_frames;
        const auto steps = scroll.steps();
        double next_ms = link.clock().timer_ms();
        for (std::uint64_t step = 0; !steps || step < *steps; ++step) {
            wait_until(link, next_ms);
            const double began_ms = link.clock().timer_ms();
            chain::FrameSettings settings;
            settings.full = full_frames.due() || !sent->known();
            settings.intensity = intensity;
            chain::write_frame(link, arrangement, scroll.frame(step), *sent, settings);
            full_frames.sent(settings.full);
            next_ms += step_ms;
            full_frames.passed(std::max(next_ms, link.clock().timer_ms()) - began_ms);
        }
    });
}

}  // namespace panel
