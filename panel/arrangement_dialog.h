#pragma once
// USPOŘÁDÁNÍ MODULŮ: how the chain's modules are mounted as one display. A row of K, or
// R rows of K running the same way or back and forth, module 1 in a chosen corner, every
// module turned and mirrored as NATOČENÍ MODULŮ says (the same setting, changed from
// either place). K × R must be POČET IO.
#include "chain/arrangement.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class Terminal;

namespace panel {

class DisplayArrangement;
struct PanelContext;

class ArrangementDialog : public QDialog {
    Q_OBJECT
public:
    explicit ArrangementDialog(const PanelContext& context);

    // What the controls say now, not yet applied.
    chain::Arrangement shown() const;
    void show_arrangement(const chain::Arrangement& arrangement);
    QString message() const;

public slots:
    // Takes the arrangement shown, or refuses it (saying why) when K × R is not POČET IO.
    bool apply();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const PanelContext& context_;
    DisplayArrangement& display_;
    QSpinBox* across_ = nullptr;
    QSpinBox* rows_ = nullptr;
    QCheckBox* serpentine_ = nullptr;
    QComboBox* corner_ = nullptr;
    QComboBox* turn_ = nullptr;
    QCheckBox* mirror_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* message_ = nullptr;
};

}  // namespace panel

panel::ArrangementDialog* attached_arrangement_dialog(const Terminal& terminal);
panel::ArrangementDialog& show_arrangement_dialog(Terminal& terminal);
