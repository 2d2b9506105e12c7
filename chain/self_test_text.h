#pragma once
// The chain test's report in plain Czech (UTF-8), one finding at a time with what to
// check, and the adapter's figures: the same words for the dialog and the command line.
#include "chain/czech_count.h"
#include "chain/link.h"
#include "chain/self_test.h"

#include <string>
#include <vector>

namespace chain {

enum class Severity : std::uint8_t {
    ok,       // as it should be
    note,     // worth knowing, nothing to fix
    problem,  // something to fix before the chain can be trusted
};

struct Finding {
    Severity severity;
    std::string text;   // what was found
    std::string check;  // what to check or do; empty when there is nothing to do
};

// What the test found, the most telling first. `outcome` is how the command ended.
std::vector<Finding> self_test_findings(const SelfTestReport& report, Outcome outcome);

// The adapter's figures, a line each: every output line's call durations, break, the
// test's own bit time, and the panel's commands expected against their nominal time.
std::vector<std::string> self_test_figures(const SelfTestReport& report);

// Both as one text: findings with their checks, then the figures.
std::string self_test_text(const SelfTestReport& report, Outcome outcome);

}  // namespace chain
