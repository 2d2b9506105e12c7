#pragma once
// What the menu OBRAZEC offers for the display the modules form: USPOŘÁDÁNÍ MODULŮ…,
// TEXT NA MATICI… and ODESLAT OBRAZEC NA CELÝ DISPLEJ….
#include <QString>

#include <optional>

class Terminal;

namespace panel {
struct PanelContext;

// A display-sized pattern file, sent as one frame. The reason, also shown on the status
// line, when the file is not one of the display's size or POČET IO names no display.
std::optional<QString> send_display_file(const PanelContext& context, const QString& path);
}  // namespace panel

// Adds the items at the end of OBRAZEC of `terminal`, once: beside the pattern menu's own,
// as they send what NATOČENÍ MODULŮ turns.
void attach_display_menu(Terminal& terminal);
