#pragma once
// What the status area shows, in plain C++ on UTF-16 text: a typed setting made safe to
// show, and the progress of a long command.
#include <cstdint>
#include <string>
#include <string_view>

namespace panel {

// The text with every character that would act instead of being seen made visible:
// C0 controls as their control pictures (U+2400…), C1 controls, direction marks,
// embeddings, overrides and isolates, line and paragraph separators and unpaired
// surrogates as U+FFFD. Everything else is kept as it is.
std::u16string shown_harmlessly(std::u16string_view text);

// Seconds still to go: the words left at the pace seen so far, never faster than the
// nominal time of a word (a command's first words give no pace yet).
double seconds_left(std::uint64_t done, std::uint64_t planned, double seconds_running, double word_seconds);

// "12/50 SLOV, ZBÝVÁ 1 min 05 s": words sent of words in all, and the time left; waiting
// commands add ", ČEKÁ 2". Short, for the corner of the menu bar.
std::u16string progress_text(std::uint64_t done, std::uint64_t planned, double seconds_left, std::size_t queued);

}  // namespace panel
