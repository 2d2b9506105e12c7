#pragma once
// The checks the options share, each saying in Czech what it expected.
#include <cstdint>
#include <string>
#include <vector>

namespace CLI {
class Validator;
}

namespace cli {

// A whole number in min..max, decimal or 0x hexadecimal; handed on in decimal.
CLI::Validator number_in(std::uint64_t min, std::uint64_t max);

// One of the words listed, as typed; `said` names them in the message.
CLI::Validator one_of(std::vector<std::string> words, std::string said);

}  // namespace cli
