#pragma once
// JAS: the Intensity register (0..15) of every module, or of the module named in
// ZÁPIS DO IO Č., from a slider.
#include <QDialog>

class QLabel;
class QRadioButton;
class QSlider;
class QSpinBox;
class Terminal;

namespace panel {
struct PanelContext;
}

namespace panel {

class BrightnessDialog : public QDialog {
    Q_OBJECT
public:
    explicit BrightnessDialog(const PanelContext& context);

    int level() const;
    void setLevel(int level);
    // Every module of POČET IO, or only the one of ZÁPIS DO IO Č.
    bool toEveryModule() const;
    void setToEveryModule(bool every);
    // What was refused last, as the status line says it; empty after a send.
    QString message() const;

public slots:
    // Sends the level; a box that names no module is named instead.
    void send();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const PanelContext& context_;
    QSlider* slider_ = nullptr;
    QSpinBox* number_ = nullptr;
    QRadioButton* every_ = nullptr;
    QRadioButton* one_ = nullptr;
    QLabel* message_ = nullptr;
};

}  // namespace panel

// Adds "JAS…" to the menu NÁSTROJE of `terminal`.
void attach_brightness_dialog(Terminal& terminal);
// The dialog, once it has been made (the first time the menu item is chosen).
panel::BrightnessDialog* attached_brightness_dialog(const Terminal& terminal);
// Makes the dialog if need be and shows it, as the menu item does.
panel::BrightnessDialog& show_brightness_dialog(Terminal& terminal);
