#pragma once
// Which module a write from the panel reaches: POČET IO and ZÁPIS DO IO Č. as the
// operator typed them, checked before anything is sent; and the word typed by hand
// into the byte entry box, kept for the confirm. Plain C++, without Qt.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace panel {

// A module of the chain: 1 ≤ module ≤ modules.
struct ModuleChoice {
    std::uint64_t module;
    std::uint64_t modules;
};

// The box that holds a number no write can use, and the text that says why.
struct Refusal {
    std::string text;
};

// POČET IO as a module count: a whole number from 1 (and one a double can count to).
std::variant<std::uint64_t, Refusal> module_count(double ic_count);
// Both boxes: the count as above, the target a whole number from 1 to the count.
std::variant<ModuleChoice, Refusal> module_choice(double ic_count, double target);

// POČET IO and ZÁPIS DO IO Č. turned into counts once, where the form reads its boxes:
// what every command of the panel takes from them.
struct ModuleNumbers {
    static ModuleNumbers read(double ic_count, double target);

    std::uint64_t passes = 0;  // of a command to the whole chain, as passes_of counts them
    std::variant<std::uint64_t, Refusal> modules = module_count(0);  // as module_count has it
    std::optional<std::uint64_t> target;  // a whole number from 1, whatever the count
    // The module a write reaches, as module_choice has it.
    std::variant<ModuleChoice, Refusal> choice() const;
};

// The last two bytes shifted by Enter since the last confirm or other command: the
// register and the data of the word to confirm.
class HandEntry {
public:
    void shifted(std::uint8_t byte);
    void forget() { count_ = 0; }
    // Register and data, once two bytes have been shifted.
    std::optional<std::array<std::uint8_t, 2>> word() const;

private:
    std::array<std::uint8_t, 2> last_{};  // the earlier byte first
    int count_ = 0;
};

// Said when the confirm has no word to send.
inline constexpr const char* no_word_text = "ODESLÁNÍ <ENTER>: nejdřív číslo registru a Enter, pak hodnota a Enter";

}  // namespace panel
