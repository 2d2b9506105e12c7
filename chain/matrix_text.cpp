#include "chain/matrix_text.h"

#include "chain/code_b_text.h"
#include "chain/utf8.h"

#include <algorithm>

namespace chain {
namespace {

constexpr unsigned text_rows = 8;

// The columns drawn with column 0 at x = `left` (which may lie off either edge).
Frame drawn_at(const std::vector<std::uint8_t>& columns, unsigned width, unsigned height, std::int64_t left)
{
    Frame frame(width, height);
    const unsigned top = height > text_rows ? (height - text_rows) / 2 : 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::int64_t x = left + static_cast<std::int64_t>(i);
        if (x < 0 || x >= static_cast<std::int64_t>(width))
            continue;
        for (unsigned row = 0; row < text_rows && top + row < height; ++row)
            if ((unsigned{columns[i]} >> row) & 1u)
                frame.set(static_cast<unsigned>(x), top + row, true);
    }
    return frame;
}

}  // namespace

MatrixText render_text(std::string_view utf8, const MatrixFont& font)
{
    MatrixText text;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto character = utf8::next_code_point(utf8, i);
        if (!character) {
            text.broken_utf8 = true;
            continue;
        }
        const Glyph* glyph = font.glyph(*character);
        if (!glyph) {
            if (std::find(text.missing.begin(), text.missing.end(), *character) == text.missing.end())
                text.missing.push_back(*character);
            continue;
        }
        if (!text.columns.empty())
            text.columns.push_back(0);  // between letters
        text.columns.insert(text.columns.end(), glyph->columns.begin(), glyph->columns.end());
    }
    if (!text.missing.empty()) {
        text.refusal = text.missing.size() == 1 ? "písmo nemá znak " : "písmo nemá znaky ";
        for (std::size_t k = 0; k < text.missing.size(); ++k)
            text.refusal += (k ? ", " : "") + character_name(text.missing[k]);
    }
    if (text.broken_utf8)
        text.refusal += std::string(text.refusal.empty() ? "" : "; ") + "text není platné UTF-8";
    if (!text.ok())
        text.columns.clear();
    return text;
}

Frame placed(const std::vector<std::uint8_t>& columns, unsigned width, unsigned height, Align align)
{
    const auto spare = static_cast<std::int64_t>(width) - static_cast<std::int64_t>(columns.size());
    const std::int64_t left = align == Align::left ? 0 : align == Align::right ? spare : spare / 2;
    return drawn_at(columns, width, height, left);
}

std::optional<std::uint64_t> Scroll::steps() const
{
    if (!passes)
        return std::nullopt;
    if (*passes == 0)
        return 0;
    const std::uint64_t pass = std::uint64_t{width} + columns.size();
    return (*passes - 1) * pass + (end_on_last_frame ? std::max<std::uint64_t>(columns.size(), 1) : pass);
}

Frame Scroll::frame(std::uint64_t step) const
{
    const auto all = steps();
    if (all && *all == 0)
        return Frame(width, height);
    if (all && step >= *all)
        step = *all - 1;
    const std::uint64_t pass = std::uint64_t{width} + columns.size();
    const auto moved = static_cast<std::int64_t>(step % pass);
    return drawn_at(columns, width, height, static_cast<std::int64_t>(width) - 1 - moved);
}

}  // namespace chain
