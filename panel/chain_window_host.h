#pragma once
// The chain window beside the panel, for as long as a virtual chain's port is open.
#include <QRect>
#include <QSize>

#include <functional>

class ChainWindow;
class Terminal;

// Shows a ChainWindow beside the panel whenever the open port is a virtual chain,
// follows the panel's commands and refresh ticks, and closes it with the port or the
// program. Closing the chain window alone leaves the port open; the next open of a
// virtual port, or "OKNO VIRTUÁLNÍHO ŘETĚZCE" in NÁSTROJE (enabled while the open port
// is virtual), shows it again.
void attach_chain_window(Terminal& terminal);

// The chain window that attach_chain_window shows for `terminal`, if one is open.
ChainWindow* attached_chain_window(const Terminal& terminal);

// Shows the chain window of the open virtual port again, as it was when closed, and
// brings it to the front; null, showing nothing, when the open port is not virtual.
ChainWindow* show_chain_window(Terminal& terminal);

// Where the chain window's frame goes in a screen's free area `available`, clear of the
// panel's frame `panel` by `gap`, so that it covers none of the panel's controls (with
// no window manager the operator could not move it off them). It goes to the right of
// the panel, below, to the left or above it: the first of these sides where the
// `wanted` size fits whole; failing that, the side that holds most of it among those
// that hold at least `least`; failing that, the largest. It is as wide as its side
// lets it be up to the wanted width, and as tall as `height_for` says the window wants
// at that width (the wanted height without it), again as far as the side lets it; it
// lines up with the panel's top (or left) edge as far as the side lets it. Only when
// the panel leaves no side free does it lie over the panel.
inline constexpr int panel_gap = 12;
QRect place_beside_panel(const QRect& available, const QRect& panel, QSize wanted, QSize least,
                         const std::function<int(int)>& height_for = {});
