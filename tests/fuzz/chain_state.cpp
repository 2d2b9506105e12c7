// The virtual chain's state file: any bytes either read as chips, whose text is then
// exactly the bytes read, or are refused with a reason; a restored chain takes them all.
#include "fuzz_text.h"
#include "sim/chain_state.h"
#include "sim/virtual_chain.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using fuzz_text::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const sim::ChainStateRead read = sim::read_chain_state(text, sim::VirtualChain::max_modules);
    if (!read.chips) {
        require(!read.fault.empty(), "a refusal says why");
        require(read.fault.find('\n') == std::string::npos, "a refusal is one line");
        return 0;
    }
    require(read.fault.empty(), "chips come without a fault");
    require(read.chips->modules() >= 1 && read.chips->modules() <= sim::VirtualChain::max_modules,
            "a chain read has 1 to max_modules modules");
    require(sim::chain_state_text(*read.chips) == text, "only the writer's own text reads");

    sim::VirtualChain chain(1);
    chain.restore(*read.chips);
    require(sim::chain_state_text(chain.chips()) == text, "a restored chain holds what was read");
    return 0;
}
