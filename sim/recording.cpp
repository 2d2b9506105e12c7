#include "sim/recording.h"

#include <algorithm>
#include <utility>

namespace sim {
namespace {
constexpr std::uint64_t ns_per_ms = 1'000'000;
}  // namespace

std::uint64_t Recording::origin_ns() const
{
    if (events.empty())
        return 0;
    const std::uint64_t first = events.front().t_ns;
    return first > ns_per_ms ? first - ns_per_ms : 0;
}

std::uint64_t Recording::end_ns() const { return events.empty() ? 0 : events.back().t_ns + ns_per_ms; }

CommandRecorder::CommandRecorder(const ChainModel& chain)
{
    last_.modules = chain.modules();
    mark(chain);
}

void CommandRecorder::mark(const ChainModel& chain)
{
    const auto& events = chain.events();
    mark_count_ = events.size();
    mark_t_ns_ = events.empty() ? 0 : events.back().t_ns;
    mark_levels_ = chain.levels();
}

std::size_t CommandRecorder::first_event_after_mark(const ChainModel& chain) const
{
    const auto& events = chain.events();
    if (mark_count_ == 0)
        return 0;
    if (mark_count_ <= events.size() && events[mark_count_ - 1].t_ns == mark_t_ns_)
        return mark_count_;
    // The record was trimmed or cleared since the mark: find it by time.
    const auto after = std::upper_bound(events.begin(), events.end(), mark_t_ns_,
                                        [](std::uint64_t t, const LineEvent& event) { return t < event.t_ns; });
    return static_cast<std::size_t>(after - events.begin());
}

Recording CommandRecorder::since_mark(const ChainModel& chain) const
{
    const auto& events = chain.events();
    const std::size_t first = first_event_after_mark(chain);
    Recording command;
    command.modules = chain.modules();
    command.initial = mark_levels_;
    if (first >= events.size())
        return command;
    command.events.assign(events.begin() + static_cast<std::ptrdiff_t>(first), events.end());
    const std::uint64_t from = command.events.front().t_ns;
    const std::uint64_t to = command.events.back().t_ns;
    for (const auto& latch : chain.latches())
        if (latch.t_ns >= from && latch.t_ns <= to)
            command.latches.push_back(latch);
    return command;
}

bool CommandRecorder::end_command(const ChainModel& chain)
{
    Recording command = since_mark(chain);
    const bool drove = !command.empty();
    if (drove)
        last_ = std::move(command);
    mark(chain);
    return drove;
}

}  // namespace sim
