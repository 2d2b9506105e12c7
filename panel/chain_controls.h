#pragma once
// The chain window's choices above its modules: how the modules are shown, how they
// come up after a power cycle and how many there are, the adapter between port and
// chain, how the chain's pins are wired to the port's lines, and where DOUT is wired back. Made here; the window connects them.
#include "chip/hookup.h"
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
    QComboBox* wires;
    QComboBox* dout;
};

// The controls on `content`, their button group owned by `owner`; the matrix chosen.
ChainControls make_chain_controls(QWidget& content, QWidget& owner);

// What a chain has now, whoever set it.
struct ChainWiring {
    const sim::Adapter& adapter;
    chip::WiringKind wires;
    chip::Input dout;
};

// The choosers show the adapter, the pins' wiring and DOUT's input a chain has now; no
// adapter chosen when none of them describes the adapter.
void show_wiring(const ChainControls& choosers, const ChainWiring& now);

}  // namespace panel
