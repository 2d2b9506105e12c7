#pragma once
// A SIM port's chain kept between runs, as a real chain stays powered between programs:
// the port's lock taken before it opens, the saved chips put back before the first line
// call, and saved again when the run lets the port go.
#include "port/state_file.h"
#include "port/state_folder.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace sim {
class VirtualChain;
}

namespace cli {

class KeptSimChain {
public:
    struct Claim {
        std::string refusal;  // another program holds the port: its open error
        std::string note;     // one line for the user: a kept state that could not be used
    };

    // Port "SIMn" with `chain` behind it: takes the port's lock in the state folder the
    // environment names and, unless `power_cycle`, puts the saved chips into `chain`.
    // Without a state folder, or when the lock cannot be made, the chain is not kept
    // (the note says why) and the run goes on with a freshly powered one.
    Claim claim(const port::Environment& environment, int n, sim::VirtualChain& chain, bool power_cycle);

    // Saves what `chain` holds now and lets the port go; the reason when it could not
    // save. Nothing when the chain is not kept.
    std::optional<std::string> release(const sim::VirtualChain& chain);

private:
    std::filesystem::path state_;
    std::unique_ptr<port::FileLock> lock_;
};

}  // namespace cli
