#include "cli/session.h"

#include "chain/park_words.h"
#include "cli/exit_codes.h"
#include "cli/hookup_options.h"
#include "cli/system.h"
#include "port/device_names.h"
#include "sim/vcd.h"
#include "timing/counter.h"
#include "timing/stepping_counter.h"
#include "timing/sleeper.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace cli {
namespace {

// Words sent so far of the running command, on stderr: a line per change, or one line
// rewritten in place on a terminal.
class ProgressPrinter {
public:
    ProgressPrinter(bool enabled, const chain::Progress& progress, Streams& streams)
        : progress_(progress), streams_(streams), done_at_start_(progress.done()),
          planned_at_start_(progress.planned())
    {
        if (!enabled)
            return;
        thread_ = thread_without_stop_requests([this] { print_until_stopped(); });
    }
    ~ProgressPrinter()
    {
        if (!thread_.joinable())
            return;
        {
            const std::lock_guard lock(mutex_);
            finished_ = true;
        }
        wake_.notify_one();
        thread_.join();
        print();  // the last count, whatever the thread saw
        if (streams_.err_terminal)
            streams_.err << '\n';
        streams_.err.flush();
    }
    ProgressPrinter(const ProgressPrinter&) = delete;
    ProgressPrinter& operator=(const ProgressPrinter&) = delete;

private:
    void print_until_stopped()
    {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return finished_; }))
            print();
    }

    void print()
    {
        const std::uint64_t done = progress_.done() - done_at_start_;
        const std::uint64_t planned = progress_.planned() - planned_at_start_;
        if (done == last_done_ && planned == last_planned_)
            return;
        last_done_ = done;
        last_planned_ = planned;
        const std::string text = "ODESLÁNO " + std::to_string(done) + "/" + std::to_string(planned) + " SLOV";
        if (streams_.err_terminal)
            streams_.err << '\r' << text;
        else
            streams_.err << text << '\n';
        streams_.err.flush();
    }

    const chain::Progress& progress_;
    Streams& streams_;
    const std::uint64_t done_at_start_;
    const std::uint64_t planned_at_start_;
    std::uint64_t last_done_ = UINT64_MAX;
    std::uint64_t last_planned_ = UINT64_MAX;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    std::thread thread_;
};

}  // namespace

Session::Session(Settings settings, Streams streams, StopSource stop)
    : settings_(std::move(settings)), streams_(streams), stop_(stop)
{
}

Session::~Session() { close_port(); }

bool Session::close_port()
{
    if (port_ && port_->is_open()) {
        // Harmless words in every shift register, so that the edges the system makes
        // when the port next opens latch nothing that shows.
        chain::Link link(*port_, *clock_, nullptr, settings_.hookup);
        const std::uint64_t modules = settings_.modules.value_or(chain_ ? static_cast<unsigned>(chain_->modules()) : 0);
        chain::run(link, [modules](chain::Link& l) { chain::park_words(l, modules); });
        port_->rest_lines();
        port_->com_close();
    }
    sim::VirtualChain* const kept = std::exchange(kept_chain_, nullptr);
    if (!kept)
        return true;
    if (const auto failed = kept_.release(*kept)) {
        set_place("");
        fail(exit_code::file_error, settings_.port + ": stav nelze uložit: " + *failed);
        return false;
    }
    return true;
}

int Session::fail(int code, const std::string& message)
{
    streams_.err << program_name << ": " << place_ << message << '\n';
    streams_.err.flush();
    return code;
}

int Session::stopped()
{
    const int signal = stop_.signal.load();
    fail(exit_code::signalled + signal,
         opened_ ? "PŘERUŠENO: zastaveno mezi slovy, linky v klidu" : "PŘERUŠENO");
    return exit_code::signalled + signal;
}

std::optional<unsigned> Session::module_count()
{
    if (settings_.modules)
        return settings_.modules;
    if (const auto n = port::virtual_modules(settings_.port))
        return static_cast<unsigned>(settings_.sim_modules.value_or(*n));
    fail(exit_code::usage, settings_.port.empty()
                               ? "chybí --port (COM1–COM9, USB0–USB9, ACM0–ACM9, SIM1–SIM9)"
                               : "chybí --modules: kolik modulů řetězec má");
    return std::nullopt;
}

int Session::open()
{
    if (settings_.port.empty())
        return fail(exit_code::usage, "chybí --port (COM1–COM9, USB0–USB9, ACM0–ACM9, SIM1–SIM9)");
    const bool virtual_port = port::virtual_modules(settings_.port).has_value();
    if (virtual_port && !settings_.vcd_path.empty()) {
        vcd_file_.open(settings_.vcd_path, std::ios::binary | std::ios::trunc);
        if (!vcd_file_)
            return fail(exit_code::file_error,
                        "PRŮBĚH NELZE ULOŽIT: " + settings_.vcd_path + ": " + std::strerror(errno));
    }
    if (virtual_port && settings_.sim_fast) {
        // Virtual time: every read moves the clock on by a microsecond, so the busy
        // waits end at once while the record keeps every pulse at least its length.
        own_counter_ = std::make_unique<timing::SteppingCounter>(1'000'000'000, 1'000, 1'000);
        counter_ = own_counter_.get();
    } else {
        counter_ = &timing::platform_counter();
    }
    // Real time waits as the panel's command thread does: asleep through most of each
    // wait. Virtual time has nothing to sleep through.
    clock_ = std::make_unique<timing::Clock>(*counter_, own_counter_ ? nullptr : &timing::platform_sleeper());
    port_ = std::make_unique<port::Port>(*counter_, &chains_);
    if (virtual_port) {
        sim::VirtualChain& chain = *chains_.chain(*port::virtual_modules(settings_.port));
        const auto claim = kept_.claim(port::process_environment(), *port::virtual_modules(settings_.port), chain,
                                       settings_.sim_power_cycle);
        if (!claim.refusal.empty())
            return fail(exit_code::cannot_open, settings_.port + " : NELZE OTEVŘÍT: " + claim.refusal);
        kept_chain_ = &chain;
        if (!claim.note.empty())  // not the command's fault: no place before it
            streams_.err << program_name << ": " << claim.note << '\n';
        // SIMn has n modules unless --sim-modules says otherwise, whatever length was kept;
        // another length is a new chain, powered up.
        if (const int length = settings_.sim_modules.value_or(*port::virtual_modules(settings_.port));
            length != chain.modules())
            chain.rewire(length);
    }

    port_->com_open(settings_.port);
    // As the panel does right after opening: every output at rest.
    port_->rest_lines();
    if (!port_->is_open())
        return fail(exit_code::cannot_open, settings_.port + " : NELZE OTEVŘÍT: " + port_->open_error());
    if (port_->line_fault())
        return fail(exit_code::port_failed, settings_.port + " : CHYBA PORTU");
    clock_->timer_init();
    opened_ = true;

    chain_ = port_->virtual_chain();
    if (chain_) {
        chain_->with_lock([this](sim::ChainModel& chain) {
            origin_ns_ = timing::now_ns(*counter_);
            initial_ = chain.levels();
            chain.clear_record();
            if (settings_.sim_unplug_after)
                chain.unplug_after(*settings_.sim_unplug_after);
            if (settings_.sim_adapter)
                chain.set_adapter(sim::adapter_of(*settings_.sim_adapter));
            if (settings_.sim_input)
                chain.set_dout_wired(*settings_.sim_input);
            if (settings_.sim_wiring)
                chain.set_wires(*settings_.sim_wiring);
        });
    }
    say_hookup();
    return exit_code::done;
}

void Session::say_hookup()
{
    const std::string in_force = hookup_options_text(settings_.hookup);
    if (in_force.empty())
        return;
    const std::string& remembered = settings_.hookup_remembered;
    streams_.err << program_name << ": " << settings_.port << ": platí ";
    if (remembered == in_force)
        streams_.err << "zapamatované pro port: " << in_force << '\n';
    else if (remembered.empty())
        streams_.err << in_force << '\n';
    else
        streams_.err << in_force << " (z toho zapamatované pro port: " << remembered << ")\n";
    streams_.err.flush();
}

void Session::collect_record()
{
    if (!chain_)
        return;
    chain_->with_lock([this](sim::ChainModel& chain) {
        events_.insert(events_.end(), chain.events().begin(), chain.events().end());
        latches_.insert(latches_.end(), chain.latches().begin(), chain.latches().end());
        chain.clear_record();
    });
}

int Session::run_chain(const std::function<void(chain::Link&)>& command)
{
    if (stop_asked())
        return stopped();
    if (open_failure_ != exit_code::done)
        return open_failure_;
    if (!opened_) {
        if (const int code = open(); code != exit_code::done) {
            open_failure_ = code;  // said once; the port is not tried again
            return code;
        }
    }
    chain::Link link(*port_, *clock_, &stop_.progress, settings_.hookup);
    chain::Outcome outcome;
    {
        ProgressPrinter printer(settings_.progress, stop_.progress, streams_);
        std::optional<timing::TimedThread> tuned;  // after the printer's thread: not inherited
        if (!own_counter_)
            tuned.emplace();
        outcome = chain::run(link, command);
    }
    collect_record();
    switch (outcome) {
    case chain::Outcome::done: return exit_code::done;
    case chain::Outcome::port_failed: return fail(exit_code::port_failed, settings_.port + " : CHYBA PORTU");
    case chain::Outcome::stopped: return stopped();
    }
    return exit_code::done;
}

int Session::finish(int code)
{
    if (!chain_)
        return code;
    if (vcd_file_.is_open()) {
        const chip::Input wired = chain_->dout_wired();
        vcd_file_ << sim::vcd_text(events_, initial_, origin_ns_, wired);
        vcd_file_.close();
        if (!vcd_file_) {
            const std::string reason = std::strerror(errno);
            set_place("");
            fail(exit_code::file_error, "PRŮBĚH NELZE ULOŽIT: " + settings_.vcd_path + ": " + reason);
            if (code == exit_code::done)
                code = exit_code::file_error;
        }
    }
    if (!settings_.show.empty()) {
        streams_.out << render(settings_.show, chain_->chips(), latches_, settings_.arrangement);
        streams_.out.flush();
    }
    if (!close_port() && code == exit_code::done)
        code = exit_code::file_error;
    return code;
}

}  // namespace cli
