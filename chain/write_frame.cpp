#include "chain/write_frame.h"

#include "chain/commands.h"
#include "chip/registers.h"

#include <utility>

namespace chain {
namespace {

Pass same_for_all(std::uint8_t address, std::uint8_t data, std::size_t modules)
{
    return {address, std::vector<std::uint8_t>(modules, data)};
}

FramePlan plan_of(const std::vector<ModuleDigits>& digits, const SentFrame& sent, const FrameSettings& settings)
{
    const Word intensity = intensity_word(settings.intensity);
    const std::size_t modules = digits.size();
    const bool compare = !settings.full && sent.known() && sent.digits().size() == modules;

    FramePlan plan;
    plan.modules = modules;
    if (settings.full) {
        plan.passes.push_back(same_for_all(chip::reg::display_test, 0, modules));
        plan.passes.push_back(same_for_all(chip::reg::decode_mode, 0, modules));
        plan.passes.push_back(same_for_all(chip::reg::scan_limit, 7, modules));
        plan.passes.push_back(same_for_all(intensity.address, intensity.data, modules));
    }
    for (unsigned digit = 0; digit < chip::digit_count; ++digit) {
        Pass pass{chip::reg::digit(digit), {}};
        bool changed = !compare;
        for (std::size_t module = 0; module < modules; ++module) {
            pass.data.push_back(digits[module][digit]);
            changed = changed || sent.digits()[module][digit] != digits[module][digit];
        }
        if (changed)
            plan.passes.push_back(std::move(pass));
    }
    if (settings.full)
        plan.passes.push_back(same_for_all(chip::reg::shutdown, 1, modules));
    return plan;
}

}  // namespace

double FramePlan::nominal_ms(const chip::PulseTiming& timing) const
{
    // Every word's sixteen clock pulses and two byte gaps, and one load a pass.
    const double load = pulse_ms(timing);
    return static_cast<double>(words()) * (word_ms_at(timing) - load) + static_cast<double>(passes.size()) * load;
}

double slowest_frame_ms(std::uint64_t modules, const chip::PulseTiming& timing)
{
    FramePlan plan;
    plan.modules = modules;
    plan.passes.resize(chip::digit_count);
    return plan.nominal_ms(timing);
}

FramePlan plan_frame(const Arrangement& arrangement, const Frame& frame, const SentFrame& sent,
                     const FrameSettings& settings)
{
    return plan_of(module_digits(arrangement, frame), sent, settings);
}

FramePlan write_frame(Link& link, const Arrangement& arrangement, const Frame& frame, SentFrame& sent,
                      const FrameSettings& settings)
{
    std::vector<ModuleDigits> digits = module_digits(arrangement, frame);
    FramePlan plan = plan_of(digits, sent, settings);
    if (plan.passes.empty())
        return plan;
    // Until the last pass is in, the chain holds neither the old frame nor the new one.
    sent.forget();
    link.plan_words(plan.words());
    for (const Pass& pass : plan.passes) {
        // The last module's word goes in first, to end up furthest down the chain.
        for (auto data = pass.data.rbegin(); data != pass.data.rend(); ++data) {
            shift_word(link, Word{pass.address, *data});
            if (data + 1 == pass.data.rend())
                latch(link);
            link.end_of_word();
        }
    }
    for (std::uint64_t module = 0; module < plan.modules; ++module) {
        shift_word(link, Word{chip::reg::no_op, 0});
        link.end_of_word();
    }
    sent.remember(std::move(digits));
    return plan;
}

}  // namespace chain
