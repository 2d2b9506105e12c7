#pragma once
// What the lines of a virtual chain did during one command, cut out of its record, for
// a viewer and for a saved VCD file.
#include "sim/chain_model.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

// The lines of one command as the virtual chain recorded them.
struct Recording {
    std::vector<LineEvent> events;
    std::vector<LatchedWords> latches;
    LineLevels initial;  // before the first event
    int modules = 0;

    bool empty() const { return events.empty(); }
    // Time 0 of the strip and of a saved file: a millisecond before the first call.
    std::uint64_t origin_ns() const;
    std::uint64_t end_ns() const;  // a millisecond after the last call
};

// Marks the chain's record at the end of every command and cuts out what the lines did
// since the mark: the last command. The record may be trimmed or cleared in between;
// the mark is then found again by its time. Each call reads the chain it is handed,
// which a shared chain hands out under its lock (VirtualChain::with_lock).
class CommandRecorder {
public:
    // Marks the record as it stands: what comes after is the next command.
    explicit CommandRecorder(const ChainModel& chain);

    // Starts the next command here, dropping what the lines did since the last mark
    // (as after a power cycle, which clears the record and rests the lines).
    void mark(const ChainModel& chain);
    // A command has ended: what the lines did since the mark becomes the last command,
    // and the next starts here. A command that drove nothing leaves the last one in
    // place; the result says whether it changed.
    bool end_command(const ChainModel& chain);
    // What the lines did since the mark, as end_command would take it now: the command
    // so far, while it runs. The mark stays where it is.
    Recording since_mark(const ChainModel& chain) const;

    const Recording& last_command() const { return last_; }

private:
    std::size_t first_event_after_mark(const ChainModel& chain) const;

    std::size_t mark_count_ = 0;  // events in the record at the mark
    std::uint64_t mark_t_ns_ = 0;  // the time of the last of them
    LineLevels mark_levels_;
    Recording last_;
};

}  // namespace sim
