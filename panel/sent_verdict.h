#pragma once
// What a send says in the window's status bar once its last word is latched: what went,
// to which modules and in how long ("OBRAZEC: odesláno do modulu 3 (1,2 s)").
#include <QString>

#include <cstdint>

namespace panel {

struct SendNote {
    QString what;  // "OBRAZEC"; empty for a command that reports on its own
    QString to;    // "do modulu 3", "do všech 4 modulů"
};

// "OBRAZEC: odesláno do modulu 3 (1,2 s)".
QString sent_verdict(const SendNote& note, double seconds);

// "do modulu 3".
QString to_module(std::uint64_t module);
// "do všech 4 modulů", "do jediného modulu".
QString to_every_module(std::uint64_t modules);

// A length of time the Czech way: "37 ms" under a tenth of a second, else "1,2 s".
QString duration_text(double seconds);

// The refusal of every send while no port is open.
inline constexpr const char* port_not_open_text = "PORT NENÍ OTEVŘEN";

}  // namespace panel
