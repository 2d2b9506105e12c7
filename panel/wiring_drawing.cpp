#include "panel/wiring_drawing.h"

#include "panel/hookup_text.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>

namespace panel {
namespace {

struct PortPin {
    const char* name;
    int db9;
};

// A DB9 male connector on a PC, in pin order; RXD carries nothing here.
constexpr std::array<PortPin, 9> db9_pins{{
    {"DCD", 1}, {"RXD", 2}, {"TXD", 3}, {"DTR", 4}, {"GND", 5}, {"DSR", 6}, {"RTS", 7}, {"CTS", 8}, {"RI", 9},
}};
// The header of a typical USB-UART module (FT232R breakout order).
constexpr std::array<PortPin, 10> module_pins{{
    {"GND", 0}, {"VCC", 0}, {"TXD", 0}, {"RXD", 0}, {"DTR", 0}, {"RTS", 0}, {"CTS", 0}, {"DSR", 0}, {"DCD", 0}, {"RI", 0},
}};
// The first module's input header, and the last module's DOUT.
constexpr std::array<const char*, 5> chain_inputs{"VCC", "GND", "DIN", "CS/LOAD", "CLK"};

constexpr int row = 24;
constexpr int top = 46;
constexpr int box_width = 130;

QColor colour_of(const QString& chain_pin)
{
    if (chain_pin == QLatin1String("CLK"))
        return QColor(0x1f, 0x5f, 0xa8);
    if (chain_pin == QLatin1String("DIN"))
        return QColor(0x1b, 0x7f, 0x2a);
    if (chain_pin == QLatin1String("CS/LOAD"))
        return QColor(0xc0, 0x6a, 0x00);
    if (chain_pin == QLatin1String("DOUT"))
        return QColor(0x8a, 0x2b, 0xb0);
    if (chain_pin == QLatin1String("VCC"))
        return QColor(0xc0, 0x20, 0x20);
    return QColor(0x30, 0x30, 0x30);
}

int db9_of(const QString& name)
{
    for (const PortPin& pin : db9_pins)
        if (name == QLatin1String(pin.name))
            return pin.db9;
    return 0;
}

}  // namespace

std::vector<Wire> wires_for(chip::WiringKind wiring, chip::Input dout, chip::LevelPreset connector)
{
    const chip::Wiring lines = chip::wiring_of(wiring, dout);
    const auto name = [](chip::Output output) {
        const auto text = chip::output_name(output);
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    };
    const bool db9 = connector == chip::LevelPreset::rs232;
    std::vector<Wire> wires{
        {name(lines.clk), 0, QStringLiteral("CLK")},
        {name(lines.din), 0, QStringLiteral("DIN")},
        {name(lines.load), 0, QStringLiteral("CS/LOAD")},
        {QStringLiteral("GND"), 0, QStringLiteral("GND")},
        {input_label(lines.dout), 0, QStringLiteral("DOUT")},
    };
    // A USB-UART module's VCC can feed a module or two; a DB9 port has none to give.
    if (!db9)
        wires.push_back({QStringLiteral("VCC"), 0, QStringLiteral("VCC")});
    for (Wire& wire : wires)
        wire.db9 = db9 ? db9_of(wire.port_pin) : 0;
    return wires;
}

WiringDrawing::WiringDrawing(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wiringDrawing"));
    setMinimumSize(sizeHint());
}

void WiringDrawing::show_hookup(chip::WiringKind wiring, chip::Input dout, chip::LevelPreset connector)
{
    wiring_ = wiring;
    dout_ = dout;
    connector_ = connector;
    update();
}

QSize WiringDrawing::sizeHint() const { return {520, top + 11 * row + 40}; }

void WiringDrawing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0xfc, 0xfc, 0xf8));
    const bool db9 = connector_ == chip::LevelPreset::rs232;
    const int left = 10;
    const int right = width() - box_width - 10;

    // The port's connector.
    std::vector<PortPin> pins(db9 ? db9_pins.begin() : module_pins.begin(), db9 ? db9_pins.end() : module_pins.end());
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::black);
    p.drawText(QRect(left, 4, box_width + 60, 36), Qt::AlignLeft | Qt::TextWordWrap,
               db9 ? QStringLiteral("PORT RS-232 (DB9)") : QStringLiteral("MODUL USB-UART (TTL)"));
    p.drawText(QRect(right - 40, 4, box_width + 40, 36), Qt::AlignRight | Qt::TextWordWrap,
               QStringLiteral("PRVNÍ MODUL MAX7219"));
    p.setFont(font());
    const int port_height = static_cast<int>(pins.size()) * row + 8;
    p.setBrush(QColor(0xe8, 0xec, 0xf2));
    p.drawRoundedRect(QRect(left, top - 4, box_width, port_height), 6, 6);
    const auto port_y = [&](const QString& name) {
        for (std::size_t i = 0; i < pins.size(); ++i)
            if (name == QLatin1String(pins[i].name))
                return top + static_cast<int>(i) * row + row / 2;
        return top;
    };
    for (std::size_t i = 0; i < pins.size(); ++i) {
        const int y = top + static_cast<int>(i) * row;
        const QString label = pins[i].db9 ? QStringLiteral("%1  %2").arg(pins[i].db9).arg(QLatin1String(pins[i].name))
                                          : QString::fromLatin1(pins[i].name);
        p.drawText(QRect(left + 10, y, box_width - 24, row), Qt::AlignVCenter | Qt::AlignLeft, label);
        p.drawEllipse(QPoint(left + box_width - 8, y + row / 2), 3, 3);
    }

    // The chain: the first module's inputs, and below them the last module's DOUT; half a
    // row lower than the connector, so that no two wires ever run along one line.
    const int chain_top = top + row / 2;
    const int inputs_height = static_cast<int>(chain_inputs.size()) * row + 8;
    p.setBrush(QColor(0xf2, 0xe8, 0xe8));
    p.drawRoundedRect(QRect(right, chain_top - 4, box_width, inputs_height), 6, 6);
    const int dout_top = chain_top + (static_cast<int>(chain_inputs.size()) + 1) * row;
    p.drawText(QRect(right - 40, dout_top - row - 2, box_width + 40, row), Qt::AlignRight | Qt::AlignBottom,
               QStringLiteral("POSLEDNÍ MODUL"));
    p.drawRoundedRect(QRect(right, dout_top - 4, box_width, row + 8), 6, 6);
    const auto chain_y = [&](const QString& name) {
        if (name == QLatin1String("DOUT"))
            return dout_top + row / 2;
        for (std::size_t i = 0; i < chain_inputs.size(); ++i)
            if (name == QLatin1String(chain_inputs[i]))
                return chain_top + static_cast<int>(i) * row + row / 2;
        return chain_top;
    };
    for (std::size_t i = 0; i < chain_inputs.size(); ++i)
        p.drawText(QRect(right + 20, chain_top + static_cast<int>(i) * row, box_width - 24, row), Qt::AlignVCenter,
                   QString::fromLatin1(chain_inputs[i]));
    p.drawText(QRect(right + 20, dout_top, box_width - 24, row), Qt::AlignVCenter, QStringLiteral("DOUT"));

    // The wires, each on a lane of its own between the two.
    const std::vector<Wire> wires = wires_for(wiring_, dout_, connector_);
    const int from_x = left + box_width - 8;
    const int to_x = right + 8;
    const int lanes = static_cast<int>(wires.size()) + 1;
    for (std::size_t i = 0; i < wires.size(); ++i) {
        const Wire& wire = wires[i];
        const int lane_x = from_x + (to_x - from_x) * (static_cast<int>(i) + 1) / lanes;
        const int y1 = port_y(wire.port_pin);
        const int y2 = chain_y(wire.chain_pin);
        QPainterPath path(QPointF(from_x, y1));
        path.lineTo(lane_x, y1);
        path.lineTo(lane_x, y2);
        path.lineTo(to_x, y2);
        p.setPen(QPen(colour_of(wire.chain_pin), 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setBrush(colour_of(wire.chain_pin));
        p.drawEllipse(QPoint(from_x, y1), 3, 3);
        p.drawEllipse(QPoint(to_x, y2), 3, 3);
    }

    p.setPen(Qt::black);
    const int note_y = top + std::max(port_height, dout_top - top + row + 8) + 4;
    const QString note = db9 ? QStringLiteral("VCC modulu ze zdroje 5 V, jeho GND spojit s GND portu. "
                                              "Linky RS-232 (±12 V) přes omezovač na 0–5 V.")
                             : QStringLiteral("VCC modulu USB-UART (5 V) stačí na pár modulů; delší řetěz "
                                              "napájejte ze zdroje 5 V a spojte GND.");
    p.drawText(QRect(left, note_y, width() - 2 * left, height() - note_y), Qt::TextWordWrap, note);
}

}  // namespace panel
