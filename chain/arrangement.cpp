/*
 * Reads the command-line spelling of a module layout into an Arrangement, writes an Arrangement
 * back as its shortest spelling, and maps a display pixel to the LED that shows it.
 * parse_arrangement splits the text at commas and reads the size and optional "-serpentine" from
 * the first piece. Corner, turn and mirror may then follow in any order, each at most once.
 * arrangement_text omits every default, so its output parses back to the same value. led_of works
 * from the rows, corner, serpentine flag and orientation that the parser fills in.
 */
#include "chain/arrangement.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <stdexcept>
#include <utility>
#include <vector>

namespace chain {
namespace {

// The order matches the Corner enum, so an index and a Corner convert directly both ways.
constexpr std::array<std::string_view, 4> corner_names = {"top-left", "top-right", "bottom-left", "bottom-right"};

bool at_top(Corner corner) { return corner == Corner::top_left || corner == Corner::top_right; }
bool at_left(Corner corner) { return corner == Corner::top_left || corner == Corner::bottom_left; }

ArrangementError error(std::string what)
{
    // Every error message is in Czech and ends with example spellings.
    return {"uspořádání modulů: " + std::move(what) +
            "; píše se např. 4x1, 4x2-serpentine,bottom-right nebo 8x1,top-right,180,mirror"};
}

// Empty pieces are kept: "" gives one empty part and "4x1,,mirror" gives an empty middle part that
// is later refused. parts[0] therefore always exists.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find(separator, at);
        parts.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos)
            return parts;
        at = end + 1;
    }
}

// A count of modules: digits only, 1 .. max_modules.
bool read_count(std::string_view text, unsigned& count)
{
    // Allowing at most three digits keeps from_chars within unsigned range, so its result can be
    // ignored once every character is known to be a digit.
    if (text.empty() || text.size() > 3)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    std::from_chars(text.data(), text.data() + text.size(), count);
    return count >= 1 && count <= Arrangement::max_modules;
}

std::string quoted(std::string_view text) { return "„" + std::string(text) + "“"; }

}  // namespace

Led led_of(const Arrangement& arrangement, unsigned x, unsigned y)
{
    if (x >= arrangement.width() || y >= arrangement.height())
        throw std::out_of_range("the pixel is not on the display");
    constexpr unsigned side = Arrangement::module_side;
    // Rows are counted from module 1's side. For 4x2 with module 1 at the bottom, y = 3 lies in
    // row 2 - 1 - 0 = 1.
    const unsigned row = at_top(arrangement.first) ? y / side : arrangement.rows - 1 - y / side;
    unsigned along = at_left(arrangement.first) ? x / side : arrangement.across - 1 - x / side;
    const bool runs_back = arrangement.serpentine && row % 2 == 1;
    Orientation orientation = arrangement.orientation;
    // In a serpentine chain, odd rows count from the far end and their modules are turned half
    // round. Example: 4x2-serpentine, row 1, x = 2 gives along 0, reversed to 3, so the LED is in
    // module 1*4 + 3 + 1 = 8.
    if (runs_back) {
        along = arrangement.across - 1 - along;
        orientation.quarter_turns = (orientation.quarter_turns + 2) % 4;
    }
    const Cell cell = oriented(Cell{x % side, y % side}, orientation);
    // The oriented cell's column becomes the digit register and its row becomes the bit.
    return {row * arrangement.across + along + 1, cell.column, cell.row};
}

std::variant<Arrangement, ArrangementError> parse_arrangement(std::string_view text)
{
    const std::vector<std::string_view> parts = split(text, ',');
    std::string_view size = parts[0];
    Arrangement arrangement;
    // The suffix is stripped before searching for 'x', so "4x2-serpentine" reads its counts from
    // "4x2".
    if (size.ends_with("-serpentine")) {
        arrangement.serpentine = true;
        size.remove_suffix(std::string_view("-serpentine").size());
    }
    const std::size_t times = size.find('x');
    if (size.empty() || times == std::string_view::npos)
        return error("začíná počtem modulů v řádku a počtem řádků, např. 4x2, ne " + quoted(parts[0]));
    // Text after the first 'x' must be digits only, so "4x" and "4x2x1" are both refused.
    if (!read_count(size.substr(0, times), arrangement.across) || !read_count(size.substr(times + 1), arrangement.rows))
        return error("počty modulů v " + quoted(size) + " jsou celá čísla od 1 do " + std::to_string(Arrangement::max_modules));
    // Each side may pass on its own while their product does not: 16x17 is 272 modules.
    if (arrangement.modules() > Arrangement::max_modules)
        return error(quoted(size) + " je " + std::to_string(arrangement.modules()) + " modulů, nejvíc jich může být " +
                     std::to_string(Arrangement::max_modules));

    bool corner_named = false;
    bool turn_named = false;
    bool mirror_named = false;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        bool repeated = false;
        if (const auto* corner = std::find(corner_names.begin(), corner_names.end(), part); corner != corner_names.end()) {
            // std::exchange returns the previous flag, so only a second corner sets repeated. The
            // value already stored is discarded by the error return.
            repeated = std::exchange(corner_named, true);
            arrangement.first = static_cast<Corner>(corner - corner_names.begin());
        } else if (part == "0" || part == "90" || part == "180" || part == "270") {
            repeated = std::exchange(turn_named, true);
            // "0" is accepted and counts as the one turn allowed.
            arrangement.orientation.quarter_turns = part == "0" ? 0 : part == "90" ? 1 : part == "180" ? 2 : 3;
        } else if (part == "mirror") {
            repeated = std::exchange(mirror_named, true);
            arrangement.orientation.mirrored = true;
        } else {
            return error(quoted(part) + " není roh prvního modulu (top-left, top-right, bottom-left, bottom-right), " +
                         "natočení (90, 180, 270) ani mirror");
        }
        if (repeated)
            return error(quoted(part) + ": roh, natočení i mirror se uvádějí nejvýš jednou");
    }
    return arrangement;
}

std::string arrangement_text(const Arrangement& arrangement)
{
    // Defaults are left out: the top-left corner, a quarter_turns value divisible by 4, and no
    // mirror. So 4x1 with module 1 at the top left gives just "4x1".
    std::string text = std::to_string(arrangement.across) + "x" + std::to_string(arrangement.rows);
    if (arrangement.serpentine)
        text += "-serpentine";
    // Appended piece by piece: GCC 12 at -O3 raises a false -Wrestrict on "," + std::string.
    if (arrangement.first != Corner::top_left) {
        text += ',';
        text += corner_names[static_cast<std::size_t>(arrangement.first)];
    }
    if (arrangement.orientation.quarter_turns % 4 != 0) {
        text += ',';
        text += std::to_string(arrangement.orientation.degrees());
    }
    if (arrangement.orientation.mirrored)
        text += ",mirror";
    return text;
}

}  // namespace chain
