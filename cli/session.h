#pragma once
// One run of bodosvit-cli: the port it opens (once, for the first command that needs
// it), the chain commands run on it, and what is reported of a virtual chain at the
// end. A stop asked for by a signal ends the command at a word boundary.
#include "chain/arrangement.h"
#include "chain/link.h"
#include "cli/kept_sim_chain.h"
#include "cli/show.h"
#include "chip/hookup.h"
#include "chip/lines.h"
#include "port/port.h"
#include "sim/adapter.h"
#include "sim/virtual_chain.h"
#include "timing/clock.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cli {

inline constexpr const char* program_name = "bodosvit-cli";
inline constexpr unsigned max_modules = 1000;  // POČET IO

struct Streams {
    std::istream& in;
    std::ostream& out;  // only what was asked for
    std::ostream& err;  // every error and the progress
    bool err_terminal = false;  // progress rewrites one line in place
};

// Where a stop comes from: a signal handler sets both (lock-free atomics only).
struct StopSource {
    chain::Progress& progress;        // request_stop() ends the running command
    const std::atomic<int>& signal;  // the signal's number, 0 while none came
};

struct Settings {
    std::string port;                      // "USB0", "SIM3"; empty when none was given
    std::optional<unsigned> modules;       // POČET IO
    bool progress = false;                 // words sent, on stderr
    chip::Hookup hookup;                   // wiring, input, levels and timing the chain is driven with
    std::string hookup_remembered;         // those the settings file put in force, as options
    // Virtual ports only.
    std::optional<int> sim_modules;        // rewire the chain to this length
    bool sim_fast = false;                 // virtual time: nothing waits
    bool sim_power_cycle = false;          // start from power-up, not from the kept chain
    std::optional<std::uint64_t> sim_unplug_after;  // line calls before the adapter is pulled
    std::optional<sim::AdapterKind> sim_adapter;    // how the adapter bends the lines
    std::optional<chip::Input> sim_input;           // where the last DOUT comes back
    std::optional<chip::WiringKind> sim_wiring;     // which port line goes to which pin
    std::string vcd_path;                  // the waveform of the whole run
    std::vector<View> show;                // printed at the end
    std::optional<chain::Arrangement> arrangement;  // how the matrix modules form one display
};

class Session {
public:
    Session(Settings settings, Streams streams, StopSource stop);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const Settings& settings() const { return settings_; }
    Streams& streams() { return streams_; }

    // Every error message goes through here, after the place it was found at
    // ("prikazy.txt:3: "), if any. Returns `code`.
    int fail(int code, const std::string& message);
    void set_place(std::string place) { place_ = std::move(place); }

    // True once a signal asked to stop; its exit code.
    bool stop_asked() const { return stop_.signal.load() != 0; }
    int stopped();

    // The module count commands reach: --modules, else a virtual chain's length. None,
    // with the usage error given, when neither is there.
    std::optional<unsigned> module_count();

    // Opens the port on first use and runs one chain command on it. Returns the exit
    // code: done, cannot_open, port_failed or stopped.
    int run_chain(const std::function<void(chain::Link&)>& command);

    // Saves the waveform and prints the views asked for, once the run is over; returns
    // `code`, or file_error when the waveform could not be saved after a good run.
    int finish(int code);

private:
    int open();
    // One line on stderr naming the settings in force that are not the defaults.
    void say_hookup();
    void collect_record();
    // Lines at rest, the port closed, a kept chain saved; once. False when the save failed.
    bool close_port();

    Settings settings_;
    Streams streams_;
    StopSource stop_;
    std::string place_;

    std::unique_ptr<timing::Counter> own_counter_;  // virtual time, when asked for
    timing::Counter* counter_ = nullptr;
    std::unique_ptr<timing::Clock> clock_;
    sim::VirtualChains chains_{true};  // opening raises DTR and RTS, as the system does
    std::unique_ptr<port::Port> port_;
    sim::VirtualChain* chain_ = nullptr;  // behind the open port, if virtual
    KeptSimChain kept_;
    sim::VirtualChain* kept_chain_ = nullptr;  // saved when the port closes
    std::ofstream vcd_file_;  // made before the port opens, so a bad path costs no run
    bool opened_ = false;
    int open_failure_ = 0;  // the exit code of a failed open

    // The whole run's record; the chain's own keeps only the newest events.
    std::uint64_t origin_ns_ = 0;
    sim::LineLevels initial_{};
    std::vector<sim::LineEvent> events_;
    std::vector<sim::LatchedWords> latches_;
};

}  // namespace cli
