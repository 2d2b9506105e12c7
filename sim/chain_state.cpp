#include "sim/chain_state.h"

#include <cstdint>

namespace sim {
namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

void put_hex(std::string& text, unsigned value, int digits)
{
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        text += hex_digits[(value >> shift) & 0xFu];
}

// Reads the text one line at a time, each taken whole up to its LF.
class Lines {
public:
    explicit Lines(std::string_view text) : rest_(text) {}

    std::optional<std::string_view> next()
    {
        const auto end = rest_.find('\n');
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view line = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        ++number_;
        return line;
    }
    bool at_end() const { return rest_.empty(); }
    int number() const { return number_; }

private:
    std::string_view rest_;
    int number_ = 0;
};

std::optional<unsigned> hex_value(std::string_view digits)
{
    unsigned value = 0;
    for (char c : digits) {
        if (c >= '0' && c <= '9')
            value = value * 16 + static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F')
            value = value * 16 + static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
    }
    return value;
}

std::string decimal(int n) { return std::to_string(n); }

// "moduly N", N from 1 to `max_modules` written without leading zeros.
std::optional<int> module_count(std::string_view line, int max_modules)
{
    constexpr std::string_view label = "moduly ";
    if (!line.starts_with(label))
        return std::nullopt;
    line.remove_prefix(label.size());
    if (line.empty() || line.size() > 3 || line.front() == '0')
        return std::nullopt;
    int n = 0;
    for (char c : line) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n > max_modules)
        return std::nullopt;
    return n;
}

// A module's line as chain_state_text writes it for module `number`.
bool read_module(std::string_view line, int number, Max7219& chip)
{
    const std::string prefix = decimal(number) + ' ';
    if (!line.starts_with(prefix))
        return false;
    line.remove_prefix(prefix.size());
    constexpr std::size_t length = 4 + 16 * 3;  // "XXXX" and " XX" for each register
    if (line.size() != length)
        return false;
    const auto shift = hex_value(line.substr(0, 4));
    if (!shift)
        return false;
    Max7219 read;
    read.shift = static_cast<std::uint16_t>(*shift);
    for (unsigned address = 0; address < 16; ++address) {
        const std::string_view field = line.substr(4 + 3 * address, 3);
        const auto value = field[0] == ' ' ? hex_value(field.substr(1)) : std::nullopt;
        if (!value)
            return false;
        // An address the chip lacks holds nothing: a value there was never written by us.
        if (chip::register_at(address).data == chip::Data::none && *value != 0)
            return false;
        read.registers[address] = static_cast<std::uint8_t>(*value);
    }
    chip = read;
    return true;
}

ChainStateRead fault(std::string what) { return {std::nullopt, std::move(what)}; }

}  // namespace

std::string chain_state_text(const ChipChain& chips)
{
    std::string text(chain_state_heading);
    text += "\nmoduly " + decimal(chips.modules()) + '\n';
    for (int m = 1; m <= chips.modules(); ++m) {
        const Max7219& chip = chips.module(m);
        text += decimal(m) + ' ';
        put_hex(text, chip.shift, 4);
        for (std::uint8_t value : chip.registers) {
            text += ' ';
            put_hex(text, value, 2);
        }
        text += '\n';
    }
    return text;
}

ChainStateRead read_chain_state(std::string_view text, int max_modules)
{
    if (text.size() > chain_state_longest)
        return fault("soubor je příliš dlouhý");
    Lines lines(text);
    const auto heading = lines.next();
    if (!heading || !heading->starts_with("bodosvit virtuální řetězec "))
        return fault("není to stav virtuálního řetězce");
    if (*heading != chain_state_heading)
        return fault("stav z jiné verze programu");
    const auto count_line = lines.next();
    const auto count = count_line ? module_count(*count_line, max_modules) : std::nullopt;
    if (!count)
        return fault("řádek 2: počet modulů má být 1 až " + decimal(max_modules));
    ChipChain chips(*count);
    for (int m = 1; m <= *count; ++m) {
        const auto line = lines.next();
        if (!line)
            return fault("chybí modul " + decimal(m) + " z " + decimal(*count));
        if (!read_module(*line, m, chips.module(m)))
            return fault("řádek " + decimal(lines.number()) + ": modul " + decimal(m) + " je poškozený");
    }
    if (!lines.at_end())
        return fault("za posledním modulem je další text");
    return {std::move(chips), {}};
}

}  // namespace sim
