#pragma once
// The drawing of how a chain is wired to the port: the port's connector (the DB9 pins of
// an RS-232 port, or the header of a USB-UART module) on the left, the first module's
// input header and the last module's DOUT on the right, a coloured wire for each
// connection the wiring and the input need.
#include "chip/hookup.h"

#include <QString>
#include <QWidget>

#include <vector>

namespace panel {

// One wire: the port connector's pin (its DB9 number, 0 on a module's header) to the
// chain's pin.
struct Wire {
    QString port_pin;   // "DTR", "GND", "VCC"
    int db9 = 0;
    QString chain_pin;  // "CLK", "DIN", "CS/LOAD", "GND", "VCC", "DOUT"
};

// The wires for a wiring, DOUT's input and the kind of connector: CLK, DIN, LOAD, DOUT,
// GND, and on a USB-UART module VCC too.
std::vector<Wire> wires_for(chip::WiringKind wiring, chip::Input dout, chip::LevelPreset connector);

class WiringDrawing : public QWidget {
    Q_OBJECT
public:
    explicit WiringDrawing(QWidget* parent = nullptr);

    void show_hookup(chip::WiringKind wiring, chip::Input dout, chip::LevelPreset connector);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    chip::WiringKind wiring_ = chip::WiringKind::standard;
    chip::Input dout_ = chip::Input::cts;
    chip::LevelPreset connector_ = chip::LevelPreset::rs232;
};

}  // namespace panel
