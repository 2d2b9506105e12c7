#include "panel/display_arrangement.h"

#include "panel/form_commands.h"
#include "panel/menu_parts.h"
#include "panel/modules_view.h"
#include "panel/mounted_modules.h"
#include "panel/panel_context.h"
#include "panel/pattern_menu.h"
#include "panel/port_controls.h"
#include "panel/remembered_settings.h"
#include "panel/status_line.h"
#include "panel/terminal.h"
#include "port/port.h"

#include <QMenu>

namespace panel {

DisplayArrangement::DisplayArrangement(const PanelContext& context) : QObject(&context.window), context_(context)
{
    setObjectName(QStringLiteral("displayArrangement"));
    connect(&context.port_controls, &PortControls::portClosed, this, &DisplayArrangement::forgetSent);
    connect(&context.port_controls, &PortControls::portOpened, this, &DisplayArrangement::restoreForPort);
    // A turn chosen in NATOČENÍ MODULŮ turns the arrangement too.
    if (auto* patterns = context.window.findChild<PatternMenu*>(QString(), Qt::FindDirectChildrenOnly))
        connect(patterns, &PatternMenu::orientationChanged, this, &DisplayArrangement::changed);
}

DisplayArrangement& DisplayArrangement::of(const PanelContext& context)
{
    if (auto* made = context.window.findChild<DisplayArrangement*>(QString(), Qt::FindDirectChildrenOnly))
        return *made;
    return *new DisplayArrangement(context);
}

chain::Orientation DisplayArrangement::orientation() const
{
    const auto* menu = context_.window.findChild<PatternMenu*>(QString(), Qt::FindDirectChildrenOnly);
    return menu ? menu->orientation() : chain::Orientation{};
}

std::optional<chain::Arrangement> DisplayArrangement::chosen() const
{
    if (!chosen_)
        return std::nullopt;
    chain::Arrangement arrangement = *chosen_;
    arrangement.orientation = orientation();
    return arrangement;
}

void DisplayArrangement::choose(const chain::Arrangement& arrangement)
{
    take(arrangement);
    rememberForPort(chain::arrangement_text(arrangement));
}

void DisplayArrangement::forgetChoice()
{
    chosen_.reset();
    emit changed();
    rememberForPort({});
}

void DisplayArrangement::take(const chain::Arrangement& arrangement)
{
    chosen_ = arrangement;
    if (auto* menu = context_.window.findChild<PatternMenu*>(QString(), Qt::FindDirectChildrenOnly))
        menu->setOrientation(arrangement.orientation);
    emit changed();
}

// Kept for the port that is open, so that it and the command line find it there next
// time; with no port open the choice is for this session alone.
void DisplayArrangement::rememberForPort(const std::string& text)
{
    if (!context_.port.is_open())
        return;
    const std::string name = remembered_port_name(context_.port_controls.opened_setting());
    const auto failed = context_.remembered.change([&](settings::Settings& kept) {
        settings::PortSettings port = kept.port_settings(name);
        port.arrangement = text;
        kept.set_port_settings(name, port);
    });
    if (failed)
        context_.status.tell(QStringLiteral("USPOŘÁDÁNÍ MODULŮ NEULOŽENO: %1").arg(QString::fromStdString(*failed)));
}

void DisplayArrangement::restoreForPort()
{
    const std::string name = remembered_port_name(context_.port_controls.opened_setting());
    const std::string text = context_.remembered.current().port_settings(name).arrangement;
    if (text.empty())
        return;
    const auto parsed = chain::parse_arrangement(text);
    if (const auto* arrangement = std::get_if<chain::Arrangement>(&parsed))
        take(*arrangement);
    else
        context_.status.tell(QStringLiteral("%1: zapamatované USPOŘÁDÁNÍ MODULŮ \"%2\" neplatí: %3")
                                 .arg(QString::fromStdString(name), QString::fromStdString(text),
                                      QString::fromStdString(std::get<chain::ArrangementError>(parsed).what)));
}

std::variant<chain::Arrangement, QString> DisplayArrangement::display() const
{
    const auto& count = context_.form_commands.numbers().modules;
    if (const auto* refusal = std::get_if<Refusal>(&count))
        return QString::fromStdString(refusal->text);
    const std::uint64_t modules = std::get<std::uint64_t>(count);
    if (const auto arrangement = chosen()) {
        if (arrangement->modules() != modules)
            return QStringLiteral("USPOŘÁDÁNÍ MODULŮ (%1) je pro %2 IO, POČET IO je %3")
                .arg(describe(*arrangement))
                .arg(arrangement->modules())
                .arg(modules);
        return *arrangement;
    }
    if (modules > chain::Arrangement::max_modules)
        return QStringLiteral("POČET IO: displej nejvýš z %1 modulů").arg(chain::Arrangement::max_modules);
    chain::Arrangement row;
    row.across = static_cast<unsigned>(modules);
    row.orientation = orientation();
    return row;
}

void draw_mounted(ModulesView& view, DisplayArrangement& display)
{
    const auto follow = [&view, &display] {
        const auto arrangement = display.chosen();
        view.setMounting(arrangement ? std::optional(mounted(*arrangement)) : std::nullopt);
    };
    follow();
    QObject::connect(&display, &DisplayArrangement::changed, &view, follow);
}

QString describe(const chain::Arrangement& arrangement)
{
    static const char* const corners[] = {"vlevo nahoře", "vpravo nahoře", "vlevo dole", "vpravo dole"};
    QString text = QStringLiteral("%1 × %2").arg(arrangement.across).arg(arrangement.rows);
    if (arrangement.serpentine && arrangement.rows > 1)
        text += QStringLiteral(", hadovitě");
    text += QStringLiteral(", IO 1 ") + QString::fromUtf8(corners[static_cast<int>(arrangement.first)]);
    if (arrangement.orientation.quarter_turns % 4 != 0)
        text += QStringLiteral(", otočené o %1°").arg(arrangement.orientation.degrees());
    if (arrangement.orientation.mirrored)
        text += QStringLiteral(", zrcadlené");
    return text;
}

}  // namespace panel

panel::DisplayArrangement* attached_display_arrangement(const Terminal& terminal)
{
    return attached_part<panel::DisplayArrangement>(terminal);
}
