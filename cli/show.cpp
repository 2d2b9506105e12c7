#include "cli/show.h"

#include "chip/registers.h"
#include "sim/display.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace cli {
namespace {

constexpr int modules_per_band = 8;  // 8 columns and a gap of 2 each: 78 characters

// Segment bytes without the point, and what they read as. Digits first, so that a
// pattern two characters share (5 and S, 0 and O) reads as the digit.
constexpr std::array<std::pair<std::uint8_t, char>, 35> glyphs = {{
    {0x7E, '0'}, {0x30, '1'}, {0x6D, '2'}, {0x79, '3'}, {0x33, '4'}, {0x5B, '5'}, {0x5F, '6'},
    {0x70, '7'}, {0x7F, '8'}, {0x7B, '9'}, {0x01, '-'}, {0x4F, 'E'}, {0x37, 'H'}, {0x0E, 'L'},
    {0x67, 'P'}, {0x00, ' '}, {0x77, 'A'}, {0x1F, 'b'}, {0x4E, 'C'}, {0x0D, 'c'}, {0x3D, 'd'},
    {0x47, 'F'}, {0x5E, 'G'}, {0x17, 'h'}, {0x3C, 'J'}, {0x15, 'n'}, {0x1D, 'o'}, {0x05, 'r'},
    {0x0F, 't'}, {0x3E, 'U'}, {0x1C, 'u'}, {0x3B, 'y'}, {0x08, '_'}, {0x09, '='}, {0x63, '^'},
}};

static_assert(glyphs[9].first == chip::code_b_segments[9] && glyphs[15].first == chip::code_b_segments[15]);

std::string caption(int module) { return "IO " + std::to_string(module); }

std::string padded(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

const char* state_word(const sim::Max7219& chip)
{
    if (chip.testing())
        return "TEST";
    return chip.in_shutdown() ? "VYPNUTO" : "ZAPNUTO";
}

}  // namespace

std::optional<std::vector<View>> parse_views(std::string_view text)
{
    std::vector<View> views;
    while (true) {
        const auto comma = text.find(',');
        const std::string_view name = text.substr(0, comma);
        if (name == "matrix") views.push_back(View::matrix);
        else if (name == "digits") views.push_back(View::digits);
        else if (name == "registers") views.push_back(View::registers);
        else if (name == "latches") views.push_back(View::latches);
        else if (name == "display") views.push_back(View::display);
        else if (name == fitting_view_name) views.push_back(View::fitting);
        else return std::nullopt;
        if (comma == std::string_view::npos)
            return views;
        text.remove_prefix(comma + 1);
    }
}

View fitting_view(const sim::ChipChain& chips)
{
    bool none_decodes = true;
    bool all_decode = true;
    for (int module = 1; module <= chips.modules(); ++module) {
        const std::uint8_t mode = chips.module(module).decode_mode();
        none_decodes = none_decodes && mode == 0x00;
        all_decode = all_decode && mode == 0xFF;
    }
    if (none_decodes)
        return View::matrix;
    return all_decode ? View::digits : View::registers;
}

char glyph_of(std::uint8_t segments)
{
    const auto without_point = static_cast<std::uint8_t>(segments & ~chip::decimal_point);
    for (const auto& [pattern, glyph] : glyphs)
        if (pattern == without_point)
            return glyph;
    return '?';
}

std::string matrix_view(const sim::ChipChain& chips)
{
    std::string text;
    for (int first = 1; first <= chips.modules(); first += modules_per_band) {
        const int last = std::min(chips.modules(), first + modules_per_band - 1);
        if (first > 1)
            text += '\n';
        std::string line;
        for (int m = first; m <= last; ++m)
            line += m < last ? padded(caption(m), 10) : caption(m);
        text += line + '\n';
        for (unsigned row = 0; row < 8; ++row) {
            line.clear();
            for (int m = first; m <= last; ++m) {
                const sim::ModuleDisplay display = sim::display_of(chips.module(m));
                for (unsigned column = 0; column < 8; ++column)
                    line += display.matrix_lit(column, row) ? '#' : '.';
                if (m < last)
                    line += "  ";
            }
            text += line + '\n';
        }
    }
    return text;
}

std::string display_view(const sim::ChipChain& chips, const chain::Arrangement& arrangement)
{
    std::vector<sim::ModuleDisplay> shown;
    for (int m = 1; m <= chips.modules(); ++m)
        shown.push_back(sim::display_of(chips.module(m)));
    std::string text = "DISPLEJ " + chain::arrangement_text(arrangement) + '\n';
    for (unsigned y = 0; y < arrangement.height(); ++y) {
        for (unsigned x = 0; x < arrangement.width(); ++x) {
            const chain::Led led = chain::led_of(arrangement, x, y);
            if (led.module > shown.size())
                text += ' ';
            else
                text += ((unsigned{shown[led.module - 1].lit.at(led.digit)} >> led.bit) & 1u) != 0 ? '#' : '.';
        }
        text += '\n';
    }
    return text;
}

std::string digits_view(const sim::ChipChain& chips)
{
    std::string text;
    for (int m = 1; m <= chips.modules(); ++m) {
        const sim::ModuleDisplay display = sim::display_of(chips.module(m));
        std::string shown;
        for (unsigned digit = 8; digit-- > 0;) {
            shown += glyph_of(display.lit[digit]);
            if (display.segment_lit(digit, sim::Segment::dp))
                shown += '.';
        }
        text += padded(caption(m), 6) + "[" + shown + "]\n";
    }
    return text;
}

std::string registers_view(const sim::ChipChain& chips)
{
    std::string text;
    for (int m = 1; m <= chips.modules(); ++m) {
        const sim::Max7219& chip = chips.module(m);
        std::string line = padded(caption(m), 6);
        for (const chip::Register& info : chip::registers) {
            if (info.data == chip::Data::none)
                continue;
            char cell[8];
            std::snprintf(cell, sizeof cell, "%X:%02X ", info.address, chip.reg(info.address));
            line += cell;
        }
        text += line + state_word(chip) + '\n';
    }
    return text;
}

std::string latches_view(std::span<const sim::LatchedWords> latches)
{
    std::string text;
    std::size_t number = 0;
    for (const auto& latch : latches) {
        std::string line = std::to_string(++number);
        for (std::size_t k = 0; k < latch.words.size(); ++k)
            line += "  " + caption(static_cast<int>(k + 1)) + " " + sim::describe_word(latch.words[k]);
        text += line + '\n';
    }
    return text;
}

std::string render(std::span<const View> views, const sim::ChipChain& chips,
                   std::span<const sim::LatchedWords> latches, const std::optional<chain::Arrangement>& arrangement)
{
    chain::Arrangement row;
    row.across = static_cast<unsigned>(std::min<int>(chips.modules(), chain::Arrangement::max_modules));
    std::string text;
    for (View view : views) {
        if (!text.empty())
            text += '\n';
        if (view == View::fitting) {
            view = fitting_view(chips);
            if (view == View::matrix && arrangement)
                view = View::display;
        }
        switch (view) {
        case View::matrix: text += matrix_view(chips); break;
        case View::digits: text += digits_view(chips); break;
        case View::registers: text += registers_view(chips); break;
        case View::latches: text += latches_view(latches); break;
        case View::display: text += display_view(chips, arrangement.value_or(row)); break;
        case View::fitting: break;
        }
    }
    return text;
}

}  // namespace cli
