#pragma once
// How a run of bodosvit-cli ended, and what it wrote.
#include <string>

namespace testing_support {

struct Ended {
    int exit_code = -1;  // -1 when it did not exit by itself
    int signal = 0;      // the signal that ended it, if one did
    std::string out;
    std::string err;
};

}  // namespace testing_support
