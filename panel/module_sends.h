#pragma once
// How the menus and dialogs send words: to the module that ZÁPIS DO IO Č. names among
// the POČET IO modules, every other module taking a No-Op, or to every module. When the
// boxes name no module, nothing is sent and the status line says which box is wrong; the
// reason is also returned, for a dialog that shows it beside its own controls.
#include "chain/module_commands.h"

#include <QString>

#include <optional>
#include <vector>

namespace panel {

struct PanelContext;

// `what` names the words in the status bar's confirmation ("OBRAZEC"). With no port open
// nothing is sent; the status line says so and so does the answer.
std::optional<QString> send_to_target(const PanelContext& context, std::vector<chain::Word> words,
                                      const QString& what = QStringLiteral("SLOVA"));
std::optional<QString> send_to_every_module(const PanelContext& context, std::vector<chain::Word> words,
                                            const QString& what = QStringLiteral("SLOVA"));

}  // namespace panel
