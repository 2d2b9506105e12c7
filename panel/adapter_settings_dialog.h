#pragma once
// NÁSTROJE → NASTAVENÍ ADAPTÉRU…: how the port named in the form is hooked to its chain
// (line levels, wiring, DOUT's input, timing), kept for that port's name in the
// settings file the command line reads too, and in force at once when it is open.
#include <QDialog>

class QLabel;
class Terminal;

namespace panel {

class HookupEditor;
struct PanelContext;

class AdapterSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit AdapterSettingsDialog(const PanelContext& context);

    HookupEditor& editor() const { return *editor_; }
    // Keeps the choices for the port and closes the dialog; on a file that could not be
    // written it stays open and says why (the choices are in force for this run).
    void save();

protected:
    // Shows what is remembered for the port named now.
    void showEvent(QShowEvent* event) override;

private:
    const PanelContext& context_;
    QLabel* port_ = nullptr;
    QLabel* message_ = nullptr;
    HookupEditor* editor_ = nullptr;
};

}  // namespace panel

// Puts NASTAVENÍ ADAPTÉRU… into the NÁSTROJE menu.
void attach_adapter_settings_dialog(Terminal& terminal);

panel::AdapterSettingsDialog* attached_adapter_settings_dialog(const Terminal& terminal);
