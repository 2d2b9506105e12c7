#pragma once
// What the search for the fastest timing found, in plain Czech (UTF-8): every step tried
// with its runs, the timing offered and what it gives, for the dialog and the command line.
#include "chain/find_timing.h"

#include <string>

namespace chain {

// "jako originál", "co nejrychleji", or "impulz 250 µs, mezera 2000 µs".
std::string timing_label(const chip::PulseTiming& timing);

// Every step, then the offer with the word and frame times and the --timing value, or
// why nothing is offered.
std::string found_timing_text(const FoundTiming& found);

}  // namespace chain
