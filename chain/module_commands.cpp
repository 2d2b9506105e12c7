#include "chain/module_commands.h"

#include "chain/commands.h"
#include "chip/registers.h"

#include <stdexcept>

namespace chain {
namespace {

constexpr Word no_op{chip::reg::no_op, 0};

}  // namespace

void shift_word(Link& link, Word word)
{
    vystup(link, word.address);
    link.wait_ms(byte_gap_ms_at(link.timing()));
    vystup(link, word.data);
    link.wait_ms(byte_gap_ms_at(link.timing()));
}

void write_module(Link& link, std::uint64_t module, std::uint64_t modules, std::span<const Word> words)
{
    if (!in_chain(module, modules))
        throw std::invalid_argument("the module is not in the chain");
    // The words, and at the end the No-Ops that push the last one out past the chain.
    link.plan_words(words.size() * modules + (words.empty() ? 0 : modules - module + 1));
    for (const Word& word : words) {
        // Shifted first, the padding for the far modules ends up furthest down the chain.
        // A stop between these words latches nothing, so every register stays as it was.
        for (std::uint64_t past = module; past < modules; ++past) {
            shift_word(link, no_op);
            link.end_of_word();
        }
        shift_word(link, word);
        for (std::uint64_t before = 1; before < module; ++before) {
            link.end_of_word();
            shift_word(link, no_op);
        }
        latch(link);
        link.end_of_word();
    }
    // The last word stays in the named module's shift register after its load. The display
    // buttons load once per word they shift, so each of their loads would hand it on to the
    // next module down; shifted out past the last module, nothing is left to hand on.
    if (!words.empty())
        for (std::uint64_t rest = module; rest <= modules; ++rest) {
            shift_word(link, no_op);
            link.end_of_word();
        }
}

void write_all(Link& link, std::uint64_t modules, std::span<const Word> words)
{
    link.plan_words(words.size() * modules);
    for (const Word& word : words) {
        // A copy for every module, then one load: a load after each copy would also make
        // the modules beyond it latch whatever earlier traffic left in their registers.
        for (std::uint64_t copy = 1; copy < modules; ++copy) {
            shift_word(link, word);
            link.end_of_word();
        }
        shift_word(link, word);
        latch(link);
        link.end_of_word();
    }
}

std::vector<Word> pattern_words(const Pattern& pattern)
{
    std::vector<Word> words;
    for (unsigned column = 0; column < chip::digit_count; ++column)
        words.push_back({chip::reg::digit(column), pattern.columns[column]});
    return words;
}

Word intensity_word(unsigned level)
{
    if (level > 15)
        throw std::out_of_range("intensity is 0..15");
    return {chip::reg::intensity, static_cast<std::uint8_t>(level)};
}

std::vector<Word> text_words(const CodeBText& text, bool set_code_b)
{
    if (!text.fits())
        throw std::invalid_argument("the text does not fit a module");
    std::vector<Word> words;
    if (set_code_b)
        words.push_back({chip::reg::decode_mode, 0xFF});
    for (unsigned digit = 0; digit < chip::digit_count; ++digit)
        words.push_back({chip::reg::digit(digit), text.digits[digit]});
    return words;
}

}  // namespace chain
