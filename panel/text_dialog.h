#pragma once
// TEXT NA SEDMISEGMENTOVÝ MODUL: up to eight characters in the chip's Code B font on the
// module named in ZÁPIS DO IO Č., leftmost character on the leftmost digit.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class Terminal;

namespace panel {
struct PanelContext;
}

namespace panel {

class TextDialog : public QDialog {
    Q_OBJECT
public:
    explicit TextDialog(const PanelContext& context);

    QString text() const;
    void setText(const QString& text);
    // Also sets Decode Mode = Code B on every digit of that module (on by default).
    bool setsCodeB() const;
    void setSetsCodeB(bool on);
    // What the dialog says about the text or the last send; empty when all is well.
    QString message() const;

public slots:
    // Sends the text; a text Code B cannot show, or a box that names no module, is
    // refused with the reason instead.
    void send();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void textEdited();
    void refuse(const QString& why);

    const PanelContext& context_;
    QLineEdit* text_ = nullptr;
    QCheckBox* code_b_ = nullptr;
    QLabel* target_ = nullptr;
    QLabel* message_ = nullptr;
};

}  // namespace panel

// Adds "TEXT NA SEDMISEGMENTOVÝ MODUL…" to the menu NÁSTROJE of `terminal`.
void attach_text_dialog(Terminal& terminal);
panel::TextDialog* attached_text_dialog(const Terminal& terminal);
panel::TextDialog& show_text_dialog(Terminal& terminal);
