#include "panel/chain_controls.h"

#include "chip/lines.h"
#include "panel/flow_layout.h"
#include "sim/adapter.h"
#include "sim/virtual_chain.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <string_view>
#include <utility>

namespace panel {

ChainControls make_chain_controls(QWidget& content, QWidget& owner)
{
    ChainControls c{};
    c.layout = new FlowLayout(8);
    c.matrix = new QRadioButton(QStringLiteral("&MATICE 8 × 8"));
    c.digits = new QRadioButton(QStringLiteral("&SEDMISEGMENTOVÉ ČÍSLICE"));
    c.matrix->setChecked(true);
    auto* faces = new QButtonGroup(&owner);
    faces->addButton(c.matrix);
    faces->addButton(c.digits);
    c.layout->addWidget(flow_group(&content, {new QLabel(QStringLiteral("ZOBRAZENÍ:")), c.matrix}));
    c.layout->addWidget(flow_group(&content, {c.digits}));
    c.power_up = new QComboBox;
    c.power_up->setObjectName(QStringLiteral("powerUp"));
    c.power_up->addItem(QStringLiteral("JAKO V KATALOGU"));
    c.power_up->addItem(QStringLiteral("JAKO KLON"));
    c.power_up->setToolTip(QStringLiteral(
        "Klony po zapnutí mívají v registrech číslic náhodné hodnoty a některé svítí v testu displeje."));
    auto* power_up_label = new QLabel(QStringLiteral("PO &ZAPNUTÍ NAPÁJENÍ:"));
    power_up_label->setBuddy(c.power_up);
    c.layout->addWidget(flow_group(&content, {power_up_label, c.power_up}));
    c.module_count = new QSpinBox;
    c.module_count->setObjectName(QStringLiteral("moduleCount"));
    c.module_count->setRange(1, sim::VirtualChain::max_modules);
    c.module_count->setToolTip(QStringLiteral("Kolik modulů řetězec má (1–%1); platí od zapnutí napájení znovu.")
                                   .arg(sim::VirtualChain::max_modules));
    auto* count_label = new QLabel(QStringLiteral("&POČET MODULŮ:"));
    count_label->setBuddy(c.module_count);
    c.power_cycle = new QPushButton(QStringLiteral("ZAPNOUT &NAPÁJENÍ ZNOVU"));
    c.power_cycle->setObjectName(QStringLiteral("powerCycle"));
    c.layout->addWidget(flow_group(&content, {count_label, c.module_count, c.power_cycle}));

    c.adapter = new QComboBox;
    c.adapter->setObjectName(QStringLiteral("adapter"));
    for (sim::AdapterKind kind : sim::adapter_kinds) {
        const std::string_view label = sim::adapter_label(kind);
        c.adapter->addItem(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())), static_cast<int>(kind));
    }
    c.adapter->setToolTip(QStringLiteral("Jak se chová sériový adaptér mezi portem a řetězcem; platí od příští změny linky."));
    auto* adapter_label = new QLabel(QStringLiteral("&ADAPTÉR:"));
    adapter_label->setBuddy(c.adapter);
    c.layout->addWidget(flow_group(&content, {adapter_label, c.adapter}));
    c.wires = new QComboBox;
    c.wires->setObjectName(QStringLiteral("wires"));
    c.wires->addItem(QStringLiteral("STANDARDNÍ (TXD = DIN, RTS = LOAD)"), static_cast<int>(chip::WiringKind::standard));
    c.wires->addItem(QStringLiteral("BEZ BREAKU (RTS = DIN, TXD = LOAD)"), static_cast<int>(chip::WiringKind::no_break));
    c.wires->setToolTip(QStringLiteral("Jak jsou piny řetězce připojeny k linkám portu (CLK vždy na DTR); "
                                       "panel musí mít v NASTAVENÍ ADAPTÉRU… totéž zapojení."));
    auto* wires_label = new QLabel(QStringLiteral("&ZAPOJENÍ:"));
    wires_label->setBuddy(c.wires);
    c.layout->addWidget(flow_group(&content, {wires_label, c.wires}));
    c.dout = new QComboBox;
    c.dout->setObjectName(QStringLiteral("doutWired"));
    c.dout->addItem(QStringLiteral("NEZAPOJEN"), static_cast<int>(chip::Input::none));
    for (chip::Input input : {chip::Input::cts, chip::Input::dsr, chip::Input::dcd, chip::Input::ri}) {
        const std::string_view name = chip::input_name(input);
        c.dout->addItem(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())), static_cast<int>(input));
    }
    c.dout->setToolTip(QStringLiteral("Vstup portu, na který je zapojen DOUT posledního modulu: z něj čte test zapojení; "
                                      "v průběhu je DOUT čtvrtou stopou."));
    auto* dout_label = new QLabel(QStringLiteral("&DOUT ZAPOJEN NA:"));
    dout_label->setBuddy(c.dout);
    c.layout->addWidget(flow_group(&content, {dout_label, c.dout}));
    return c;
}

void show_wiring(const ChainControls& choosers, const ChainWiring& now)
{
    QComboBox& adapter_choice = *choosers.adapter;
    int kind_index = -1;
    for (int i = 0; i < adapter_choice.count(); ++i)
        if (sim::adapter_of(static_cast<sim::AdapterKind>(adapter_choice.itemData(i).toInt())) == now.adapter)
            kind_index = i;
    if (adapter_choice.currentIndex() != kind_index)
        adapter_choice.setCurrentIndex(kind_index);
    for (const auto& [choice, value] : {std::pair{choosers.wires, static_cast<int>(now.wires)},
                                        std::pair{choosers.dout, static_cast<int>(now.dout)}}) {
        const int index = choice->findData(value);
        if (choice->currentIndex() != index)
            choice->setCurrentIndex(index);
    }
}

}  // namespace panel
