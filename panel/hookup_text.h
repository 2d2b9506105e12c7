#pragma once
// How the panel names a port's hookup to the operator: the level preset, the wiring,
// the input DOUT comes back on and the timing, in the words the adapter settings use.
#include "chip/hookup.h"

#include <QString>

namespace panel {

QString levels_label(const chip::Levels& levels);  // "TTL", "RS-232, obrácený DIN"
QString wiring_label(chip::WiringKind kind);       // "standardní", "bez breaku"
QString input_label(chip::Input input);            // "CTS"
QString timing_label(const chip::PulseTiming& timing);  // "jako originál", "250/2000 µs"

// What differs from the defaults, joined: "TTL, bez breaku, DSR, 250/2000 µs"; empty
// when the hookup is the default one.
QString hookup_summary(const chip::Hookup& hookup);

}  // namespace panel
