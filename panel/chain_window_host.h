#pragma once
// The chain window beside the panel, for as long as a virtual chain's port is open.
class ChainWindow;
class Terminal;

// Shows a ChainWindow beside the panel whenever the open port is a virtual chain,
// follows the panel's commands and refresh ticks, and closes it with the port or the
// program. Closing the chain window alone leaves the port open; the next open of a
// virtual port shows it again.
void attach_chain_window(Terminal& terminal);

// The chain window that attach_chain_window shows for `terminal`, if one is open.
ChainWindow* attached_chain_window(const Terminal& terminal);
