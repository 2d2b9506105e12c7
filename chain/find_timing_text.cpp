#include "chain/find_timing_text.h"

#include "chain/czech_count.h"

#include <charconv>

namespace chain {
namespace {

// A decimal comma, never the process's locale.
std::string with_comma(double value, int decimals)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
    std::string text(buffer, end);
    for (char& c : text)
        if (c == '.')
            c = ',';
    return text;
}

// Milliseconds below a second, seconds from there.
std::string duration(double ms)
{
    if (ms >= 1000)
        return with_comma(ms / 1000, 2) + " s";
    return with_comma(ms, ms < 10 ? 2 : 1) + " ms";
}

}  // namespace

std::string timing_label(const chip::PulseTiming& timing)
{
    if (timing == chip::original_timing)
        return "jako originál";
    if (timing == chip::fastest_timing)
        return "co nejrychleji";
    return "impulz " + std::to_string(timing.pulse_us) + " µs, mezera " + std::to_string(timing.gap_us) + " µs";
}

std::string found_timing_text(const FoundTiming& found)
{
    std::string text;
    for (const TimingStep& step : found.steps)
        text += timing_label(step.timing) + ": prošlo " + std::to_string(step.passed) + " z " +
                std::to_string(step.runs) + "\n";
    if (found.outcome == Outcome::port_failed)
        text += "Hledání skončilo chybou portu.\n";
    else if (found.outcome == Outcome::stopped)
        text += "Hledání bylo přerušeno.\n";
    if (!found.offered) {
        if (found.outcome == Outcome::done)
            text += "Ani časování jako originál neprošlo pokaždé: nejdřív zprovozněte řetěz (TEST ZAPOJENÍ).\n";
        return text;
    }
    text += "Nejkratší, které prošlo pokaždé: " + timing_label(*found.shortest_passed) + ".\n";
    text += "Nabízím s rezervou: " + timing_label(*found.offered) + ".\n";
    text += "Slovo potrvá asi " + duration(found.word_ms) + ", celý obraz (" +
            counted(static_cast<std::uint64_t>(found.modules), modules_noun) + " 8×8) asi " +
            duration(found.frame_ms) + ".\n";
    text += "Pro příkazový řádek: --timing " + chip::timing_text(*found.offered) + "\n";
    return text;
}

}  // namespace chain
