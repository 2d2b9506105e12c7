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

// A number above 0 and not above a million, decimals after a point ("0.5"); `said` names
// what it counts ("sloupců za sekundu").
CLI::Validator rate(std::string said);

// The number such a checked text holds.
double rate_of(const std::string& text);

// One of the words listed, as typed; `said` names them in the message.
CLI::Validator one_of(std::vector<std::string> words, std::string said);

}  // namespace cli
