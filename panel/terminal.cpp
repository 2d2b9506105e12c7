#include "panel/terminal.h"

#include "panel/action_status_bar.h"
#include "panel/form_commands.h"
#include "panel/form_table.h"
#include "panel/hookup_in_force.h"
#include "panel/hookup_text.h"
#include "panel/pattern_grid.h"
#include "panel/port_controls.h"
#include "panel/remembered_settings.h"
#include "panel/sim_state_keeper.h"
#include "panel/status_line.h"
#include "panel/status_text.h"
#include "panel/toolkit.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>

#include <cstdint>
#include <variant>

namespace {

constexpr int progress_refresh_ms = 100;

}  // namespace

Terminal::Terminal(port::Port& port, timing::Clock& clock, std::optional<std::filesystem::path> sim_state_folder,
                   std::filesystem::path settings_file, QWidget* parent)
    : QMainWindow(parent), port_(port), clock_(clock), commands_(port, clock),
      remembered_(std::make_unique<panel::RememberedSettings>(std::move(settings_file)))
{
    setObjectName(QStringLiteral("Terminal"));
    setWindowTitle(QStringLiteral("BODOSVIT S MAX7219"));
    form_widget_ = new QWidget(this);
    form_widget_->setObjectName(QStringLiteral("form"));
    setCentralWidget(form_widget_);
    build_menu_bar();
    QMenu& pattern_menu = *menu(QStringLiteral("OBRAZEC"));
    QMenu& tools_menu = *menu(QStringLiteral("NÁSTROJE"));

    form_ = std::make_unique<panel::Form>(*form_widget_);
    status_ = std::make_unique<panel::StatusLine>(form_->status_line(), form_->port_setting());
    action_bar_ = std::make_unique<panel::ActionStatusBar>(*this);
    status_->set_listener([bar = action_bar_.get()](const QString& whole) { bar->show(whole); });
    grid_ = new panel::PatternGrid(*form_, this);
    port_controls_ = new panel::PortControls(*form_, port_, clock_, commands_, *status_, grid_->refresh_timer(), this);
    form_commands_ = new panel::FormCommands(*form_, commands_, *status_, this);
    if (sim_state_folder) {
        sim_state_ = std::make_unique<panel::SimStateKeeper>(std::move(*sim_state_folder));
        port_controls_->keep_sim_state(sim_state_.get());
    }
    hookup_ = new panel::HookupInForce(*remembered_, commands_, *port_controls_, this);
    connect(hookup_, &panel::HookupInForce::changed, this, [this] {
        const auto& in_force = hookup_->in_force();
        action_bar_->show_hookup(in_force ? panel::hookup_summary(*in_force) : QString());
    });
    context_.reset(new panel::PanelContext{*this, port_, clock_, commands_, *status_, *form_commands_, *grid_, *port_controls_,
                                           pattern_menu, tools_menu, *remembered_, *hookup_});
    restore_remembered();

    connect(port_controls_, &panel::PortControls::portOpened, this, &Terminal::portOpened);
    connect(port_controls_, &panel::PortControls::portClosed, this, &Terminal::portClosed);
    connect(port_controls_, &panel::PortControls::linesDriven, this, &Terminal::linesDriven);
    connect(port_controls_, &panel::PortControls::unloaded, this, &Terminal::unloaded);
    // Kept when the port opens and when the window goes: rewriting the whole file on
    // every keystroke would buy nothing, and these are the moments a setting counts.
    connect(port_controls_, &panel::PortControls::portOpened, this, &Terminal::remember_form);
    connect(port_controls_, &panel::PortControls::unloaded, this, &Terminal::remember_form);
    connect(grid_, &panel::PatternGrid::ticked, this, &Terminal::ticked);
    connect(&commands_, &panel::CommandRunner::halted, this, &Terminal::commands_halted);
    connect(&commands_, &panel::CommandRunner::busyChanged, this, [this](bool busy) {
        if (busy) {
            progress_timer_->start();
        } else {
            progress_timer_->stop();
            progress_->hide();
        }
    });
    place_form();
    grid_->refresh_timer().start();
}

Terminal::~Terminal() = default;

QMenu* Terminal::menu(const QString& title)
{
    for (QAction* action : menuBar()->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    // Menus go before "PŘERUŠIT", which stays last.
    auto* made = new QMenu(title, menuBar());
    menuBar()->insertMenu(stop_action_, made);
    place_form();
    return made;
}

void Terminal::build_menu_bar()
{
    stop_action_ = menuBar()->addAction(QStringLiteral("PŘERUŠIT"));
    stop_action_->setObjectName(QStringLiteral("stop"));
    stop_action_->setShortcut(QKeySequence(Qt::Key_Escape));
    stop_action_->setShortcutContext(Qt::WindowShortcut);
    stop_action_->setToolTip(QStringLiteral("Zastaví běžící příkaz na hranici slova a zruší čekající (Esc)"));
    connect(stop_action_, &QAction::triggered, this, &Terminal::stop_commands);

    progress_ = new QLabel(menuBar());
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setTextFormat(Qt::PlainText);
    progress_->setContentsMargins(6, 0, 6, 0);
    progress_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    progress_->setFont(menuBar()->font());
    progress_->hide();
    menuBar()->setCornerWidget(progress_, Qt::TopRightCorner);

    progress_timer_ = new QTimer(this);
    progress_timer_->setInterval(progress_refresh_ms);
    connect(progress_timer_, &QTimer::timeout, this, &Terminal::show_progress);
}

// The form keeps its place and size on the screen; the menu bar sits on top of it and
// the status bar under it.
void Terminal::place_form()
{
    const QRect client = toolkit::pixel_rect({2055, 1605, 7800, 5865});
    const int menu_height = menuBar()->sizeHint().height();
    const int bar_height = action_bar_ ? action_bar_->height() : 0;
    form_widget_->setFixedSize(client.size());
    setGeometry(client.adjusted(0, -menu_height, 0, bar_height));
}

void Terminal::stop_commands() { commands_.stop(); }

void Terminal::commands_halted(std::size_t dropped)
{
    QString verdict = QStringLiteral("PŘERUŠENO, LINKY V KLIDU");
    if (dropped > 0)
        verdict += QStringLiteral(", ZRUŠENO: %1").arg(dropped);  // the commands queued behind it
    status_->show(verdict);
}

void Terminal::show_progress()
{
    const QString text = panel::progress_shown(commands_.progress());
    if (text.isEmpty()) {
        progress_->hide();
        return;
    }
    progress_->setText(text);
    // The menu bar places its corner widget only when it is shown: a text grown wider
    // than its place is placed anew.
    if (progress_->isHidden() || progress_->width() < progress_->sizeHint().width())
        progress_->hide();
    progress_->show();
}

// The remembered setting and count replace the form's own; the port stays closed, as
// the setting may name the console's port.
void Terminal::restore_remembered()
{
    const settings::Settings& kept = remembered_->current();
    if (kept.port)
        form_->port_setting().setText(QString::fromStdString(*kept.port));
    if (kept.modules)
        form_commands_->set_module_count(static_cast<std::uint64_t>(*kept.modules));
    const auto& warnings = remembered_->warnings();
    if (!warnings.empty()) {
        QString told = QStringLiteral("SOUBOR NASTAVENÍ POŠKOZEN: %1").arg(QString::fromStdString(warnings.front()));
        if (warnings.size() > 1)
            told += QStringLiteral(" (a %1 další)").arg(warnings.size() - 1);
        status_->tell(told);
    }
}

void Terminal::remember_form()
{
    const std::string setting = form_->port_setting().text().toStdString();
    // The count as the form reads it; a box that names none starts empty next time.
    const auto* modules = std::get_if<std::uint64_t>(&form_commands_->numbers().modules);
    const bool counted = modules && *modules <= static_cast<std::uint64_t>(settings::Settings::most_modules);
    const auto failed = remembered_->change([&](settings::Settings& kept) {
        kept.port = setting;
        if (counted)
            kept.modules = static_cast<int>(*modules);
        else
            kept.modules.reset();
    });
    if (failed)
        status_->tell(QStringLiteral("NASTAVENÍ NEULOŽENO: %1").arg(QString::fromStdString(*failed)));
}

void Terminal::closeEvent(QCloseEvent* event)
{
    port_controls_->window_closing();
    event->accept();
}
