#include "timing/counter.h"
#include "timing/clock.h"

#include <windows.h>

namespace timing {
namespace {

// The counter's high and low halves read together as one unsigned 64-bit count: the low
// half counts 0..4294967295 even when its top bit is set, and the high half is never
// sign-extended, so differences stay exact across every carry and wrap.
constexpr std::uint64_t whole_count(LONG high, DWORD low)
{
    return (static_cast<std::uint64_t>(static_cast<DWORD>(high)) << 32) | static_cast<std::uint64_t>(low);
}
static_assert(whole_count(0, 0x8000'0000u) == 0x8000'0000u);
static_assert(whole_count(1, 0xFFFF'FFFFu) == 0x1'FFFF'FFFFull);
static_assert(whole_count(-1, 0xFFFF'FFFFu) == 0xFFFF'FFFF'FFFF'FFFFull);

std::uint64_t whole_count(const LARGE_INTEGER& value) { return whole_count(value.HighPart, value.LowPart); }

class PerformanceCounter final : public Counter {
public:
    std::uint64_t frequency() override
    {
        LARGE_INTEGER value{};
        if (!QueryPerformanceFrequency(&value))
            return 0;
        return whole_count(value);
    }
    std::uint64_t now() override
    {
        LARGE_INTEGER value{};
        QueryPerformanceCounter(&value);
        return whole_count(value);
    }
};

}  // namespace

Counter& platform_counter()
{
    static PerformanceCounter instance;
    return instance;
}

void realtime_priority(std::int16_t flag)
{
    SetPriorityClass(GetCurrentProcess(), flag != 0 ? REALTIME_PRIORITY_CLASS : NORMAL_PRIORITY_CLASS);
}

}  // namespace timing
