#pragma once
// The chain window's choices above its modules: how the modules are shown, how they
// come up after a power cycle and how many there are, the adapter between port and
// chain, and where DOUT is wired back. Made here; the window connects them.
#include "chip/lines.h"

class QComboBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace sim {
struct Adapter;
}

namespace panel {

class FlowLayout;

struct ChainControls {
    FlowLayout* layout;  // rows of the controls, wrapped to the window's width
    QRadioButton* matrix;
    QRadioButton* digits;
    QComboBox* power_up;  // as in the data sheet, or as a clone
    QSpinBox* module_count;
    QPushButton* power_cycle;
    QComboBox* adapter;
    QComboBox* dout;
};

// The controls on `content`, their button group owned by `owner`; the matrix chosen.
ChainControls make_chain_controls(QWidget& content, QWidget& owner);

// The choosers show the adapter and DOUT wiring a chain has now, whoever set them; no
// choice when none of them describes the adapter.
void show_wiring(QComboBox& adapter_choice, QComboBox& dout_choice, const sim::Adapter& adapter, chip::Input wired);

}  // namespace panel
