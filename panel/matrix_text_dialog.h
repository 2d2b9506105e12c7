#pragma once
// TEXT NA MATICI: a text in the matrix font on the display the modules form, placed
// left, centred or right, or, wider than the display, scrolling right to left at a
// chosen speed once, N times or until stopped. A preview shows it on the arrangement;
// the dialog says how long a step takes on this chain, and refuses a speed the wire
// cannot give and a character the font lacks, sending nothing.
#include "chain/matrix_text.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class Terminal;

namespace panel {

class DisplayArrangement;
class FramePreview;
struct PanelContext;

class MatrixTextDialog : public QDialog {
    Q_OBJECT
public:
    explicit MatrixTextDialog(const PanelContext& context);

    enum class Repeat { once, times, until_stopped };

    void setText(const QString& text);
    void setAlign(chain::Align align);
    void setSpeed(double columns_per_second);
    void setRepeat(Repeat repeat, int times = 2);
    void setEndOnLastFrame(bool on);

    // What the dialog says about the text or the last send; empty when all is well.
    QString message() const;
    // How long one step takes on this chain, as the dialog says it.
    QString stepText() const;
    const FramePreview& preview() const { return *preview_; }

public slots:
    // Shows the text, or starts its scroll, on the runner; refuses what cannot be sent.
    void send();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void refuse(const QString& why);
    std::optional<std::uint64_t> passes() const;

    const PanelContext& context_;
    DisplayArrangement& display_;
    QLineEdit* text_ = nullptr;
    QComboBox* align_ = nullptr;
    QDoubleSpinBox* speed_ = nullptr;
    QRadioButton* once_ = nullptr;
    QRadioButton* times_ = nullptr;
    QRadioButton* forever_ = nullptr;
    QSpinBox* count_ = nullptr;
    QCheckBox* end_on_last_ = nullptr;
    QLabel* arrangement_ = nullptr;
    QLabel* step_ = nullptr;
    QLabel* message_ = nullptr;
    FramePreview* preview_ = nullptr;
};

}  // namespace panel

panel::MatrixTextDialog* attached_matrix_text_dialog(const Terminal& terminal);
panel::MatrixTextDialog& show_matrix_text_dialog(Terminal& terminal);
