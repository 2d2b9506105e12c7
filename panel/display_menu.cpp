#include "panel/display_menu.h"

#include "chain/pattern_file.h"
#include "panel/arrangement_dialog.h"
#include "panel/display_arrangement.h"
#include "panel/frame_sends.h"
#include "panel/matrix_text_dialog.h"
#include "panel/panel_context.h"
#include "panel/status_line.h"
#include "panel/terminal.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMenu>

#include <filesystem>

namespace panel {

std::optional<QString> send_display_file(const PanelContext& context, const QString& path)
{
    DisplayArrangement& display = DisplayArrangement::of(context);
    const auto shape = display.display();
    QString why;
    if (const QString* refusal = std::get_if<QString>(&shape)) {
        why = *refusal;
    } else {
        const auto& arrangement = std::get<chain::Arrangement>(shape);
        const chain::FramesRead read = chain::load_frames_file(std::filesystem::path(path.toStdU16String()),
                                                               arrangement.width(), arrangement.height(), false);
        if (!read.frames.empty()) {
            send_frame(context, display, arrangement, read.frames.front());
            return std::nullopt;
        }
        why = QStringLiteral("%1 (displej %2 × %3): %4")
                  .arg(QDir::toNativeSeparators(path))
                  .arg(arrangement.width())
                  .arg(arrangement.height())
                  .arg(QString::fromStdString(chain::describe(read.error)));
    }
    context.status.show(why);
    return why;
}

}  // namespace panel

void attach_display_menu(Terminal& terminal)
{
    QMenu* menu = &terminal.context().pattern_menu;
    for (const QAction* action : menu->actions())
        if (action->objectName() == QLatin1String("arrangement"))
            return;
    // Made now, not when first asked for: the first port opened takes its remembered one.
    panel::DisplayArrangement::of(terminal.context());
    if (!menu->isEmpty())
        menu->addSeparator();
    const auto add = [&](const QString& title, const char* name, auto slot) {
        QAction* action = menu->addAction(title);
        action->setObjectName(QLatin1String(name));
        QObject::connect(action, &QAction::triggered, &terminal, slot);
    };
    add(QStringLiteral("USPOŘÁDÁNÍ MODULŮ…"), "arrangement", [&terminal] { show_arrangement_dialog(terminal); });
    add(QStringLiteral("TEXT NA MATICI…"), "matrixText", [&terminal] { show_matrix_text_dialog(terminal); });
    add(QStringLiteral("ODESLAT OBRAZEC NA CELÝ DISPLEJ…"), "sendDisplayFile", [&terminal] {
        const QString path = QFileDialog::getOpenFileName(&terminal, QStringLiteral("ODESLAT OBRAZEC NA CELÝ DISPLEJ"),
                                                          QString(), QStringLiteral("Obrazce (*.txt);;Všechny soubory (*)"));
        if (!path.isEmpty())
            panel::send_display_file(terminal.context(), path);
    });
}
