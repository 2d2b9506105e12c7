#pragma once
// The one window: the form of fixed layout with its rooms (the port's controls, the
// form's commands, the pattern grid, the status line), and the menu bar above it. What
// goes beyond the form lives in the menu bar: the menus, the "PŘERUŠIT" entry (Esc)
// that stops the running command, and at its right end the progress of a long command.
// Commands run on the runner's thread; the window keeps answering.
#include "panel/command_runner.h"
#include "panel/panel_context.h"

#include <QMainWindow>

#include <filesystem>
#include <memory>
#include <optional>

class QAction;
class QCloseEvent;
class QLabel;
class QMenu;
class QTimer;

namespace panel {
class ActionStatusBar;
class Form;
class FormCommands;
class HookupInForce;
class PatternGrid;
class PortControls;
class RememberedSettings;
class SimStateKeeper;
class StatusLine;
}  // namespace panel

class Terminal : public QMainWindow {
    Q_OBJECT
public:
    // The window drives `port`, timed by `clock`; both outlive it. A SIM port's chain is
    // kept in `sim_state_folder` between runs (shared with the command line); without
    // one it lives only as long as the program. The port setting, POČET IO and the
    // rest the window remembers are kept in `settings_file`; without one, for this run.
    Terminal(port::Port& port, timing::Clock& clock, std::optional<std::filesystem::path> sim_state_folder = std::nullopt,
             std::filesystem::path settings_file = {}, QWidget* parent = nullptr);
    ~Terminal() override;

    port::Port& port() const { return port_; }
    timing::Clock& clock() const { return clock_; }
    panel::CommandRunner& commands() { return commands_; }

    // The form: every control of the window, at its place, below the menu bar.
    QWidget& form() const { return *form_widget_; }
    panel::StatusLine& status() const { return *status_; }
    // Under the form: the whole verdict of the last action.
    panel::ActionStatusBar& action_bar() const { return *action_bar_; }
    panel::PortControls& port_controls() const { return *port_controls_; }
    panel::FormCommands& form_commands() const { return *form_commands_; }
    panel::PatternGrid& grid() const { return *grid_; }
    // What the menus, dialogs and the chain window's host are handed.
    const panel::PanelContext& context() const { return *context_; }
    panel::RememberedSettings& remembered() const { return *remembered_; }

    // The menu of that title in the menu bar, made at its end when there is none yet.
    QMenu* menu(const QString& title);
    // The progress of a long command, at the right end of the menu bar; hidden when none.
    QLabel& progress_label() const { return *progress_; }

public slots:
    // Esc and "PŘERUŠIT": the running command stops at its next word boundary, those
    // queued behind it are dropped, and the status line says so once the lines rest.
    void stop_commands();

signals:
    void portOpened();
    void portClosed();   // also just before an open replaces a port still open
    void linesDriven();  // a command that may have changed the lines has ended
    void ticked();
    void unloaded();  // the window was closed or the program quit

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build_menu_bar();
    void place_form();
    void commands_halted(std::size_t dropped);
    void show_progress();
    void restore_remembered();
    void remember_form();

    port::Port& port_;
    timing::Clock& clock_;
    panel::CommandRunner commands_;
    QWidget* form_widget_ = nullptr;
    std::unique_ptr<panel::Form> form_;
    std::unique_ptr<panel::StatusLine> status_;
    std::unique_ptr<panel::ActionStatusBar> action_bar_;
    std::unique_ptr<panel::SimStateKeeper> sim_state_;
    std::unique_ptr<panel::RememberedSettings> remembered_;
    panel::PatternGrid* grid_ = nullptr;
    panel::PortControls* port_controls_ = nullptr;
    panel::FormCommands* form_commands_ = nullptr;
    panel::HookupInForce* hookup_ = nullptr;
    std::unique_ptr<panel::PanelContext> context_;

    QAction* stop_action_ = nullptr;
    QLabel* progress_ = nullptr;
    QTimer* progress_timer_ = nullptr;
};
