// How the port is hooked to its chain, on the real window and the virtual chains:
// NASTAVENÍ ADAPTÉRU… keeps the settings for the port's name and every command obeys
// them (right settings land the words, wrong ones land garbage as real chips would);
// the status bar and the chain window's title say which are in force; the guide's
// display test goes off whatever the answer, and it takes the settings a test found.
#include "panel/action_status_bar.h"
#include "panel/adapter_settings_dialog.h"
#include "panel/chain_window.h"
#include "panel/chain_window_host.h"
#include "panel/command_runner.h"
#include "panel/connection_guide.h"
#include "panel/hookup_text.h"
#include "panel/wiring_drawing.h"
#include "settings/store.h"
#include "sim/adapter.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

#include <array>
#include <stdexcept>
#include <string>

namespace {

using panel_testing::WindowTest;

class AdapterSettingsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        attach_all();
    }

    void attach_all()
    {
        attach_adapter_settings_dialog(*window);
        attach_connection_guide(*window);
        attach_chain_window(*window);
    }

    // The item in NÁSTROJE, triggered as the operator picks it.
    void pick_tool(const QString& title)
    {
        for (QAction* bar_item : window->menuBar()->actions())
            if (bar_item->text() == QStringLiteral("NÁSTROJE"))
                for (QAction* action : bar_item->menu()->actions())
                    if (action->text() == title) {
                        action->trigger();
                        return;
                    }
        throw std::logic_error("no such item in NÁSTROJE");
    }

    template <class Control> static Control& in(QWidget& dialog, const char* name)
    {
        auto* found = dialog.findChild<Control*>(QString::fromLatin1(name));
        if (!found)
            throw std::logic_error(std::string("no such control: ") + name);
        return *found;
    }

    static void press(QWidget& dialog, const char* name)
    {
        QTest::mouseClick(&in<QAbstractButton>(dialog, name), Qt::LeftButton);
    }

    // Chooses a hookup in NASTAVENÍ ADAPTÉRU… with the mouse and saves it.
    void save_settings(chip::LevelPreset preset, chip::WiringKind wiring)
    {
        pick_tool(QStringLiteral("NASTAVENÍ ADAPTÉRU…"));
        QWidget& dialog = *attached_adapter_settings_dialog(*window);
        press(dialog, preset == chip::LevelPreset::ttl ? "levelsTtl" : "levelsRs232");
        press(dialog, wiring == chip::WiringKind::no_break ? "wiringNoBreak" : "wiringStandard");
        press(dialog, "save");
        EXPECT_FALSE(dialog.isVisible()) << in<QLabel>(dialog, "message").text().toStdString();
    }

    settings::PortSettings kept_for(const std::string& name) const
    {
        return settings::Store(settings_file()).load().settings.port_settings(name);
    }

    using Registers = std::array<std::array<std::uint8_t, 16>, 4>;
    static Registers registers_of(const sim::VirtualChain& chain)
    {
        Registers all{};
        for (int m = 1; m <= 4; ++m)
            all[static_cast<std::size_t>(m - 1)] = chain.chips().module(m).registers;
        return all;
    }

    ChainWindow& chain_window()
    {
        ChainWindow* shown = attached_chain_window(*window);
        if (!shown)
            throw std::logic_error("no chain window");
        return *shown;
    }
};

// DISPLEJ ZAP on SIM4 with the adapter and the chain's own wiring on the bench, and the
// panel's settings chosen in the dialog: only matching settings land exactly 0C01 in
// every module.
TEST_F(AdapterSettingsTest, CommandsDriveThePortWithTheSettingsSavedForIt)
{
    struct Case {
        const char* what;
        sim::AdapterKind adapter;
        chip::WiringKind wires;  // on the bench
        chip::LevelPreset preset;
        chip::WiringKind wiring;  // in the panel's settings
        bool lands;
    };
    using chip::LevelPreset;
    using chip::WiringKind;
    const Case cases[] = {
        {"TTL module, TTL levels", sim::AdapterKind::ttl, WiringKind::standard, LevelPreset::ttl, WiringKind::standard, true},
        {"TTL module, RS-232 levels", sim::AdapterKind::ttl, WiringKind::standard, LevelPreset::rs232, WiringKind::standard,
         false},
        {"wired without break, set so", sim::AdapterKind::rs232, WiringKind::no_break, LevelPreset::rs232,
         WiringKind::no_break, true},
        {"wired without break, set standard", sim::AdapterKind::rs232, WiringKind::no_break, LevelPreset::rs232,
         WiringKind::standard, false},
        {"PL2303 clone wired without break", sim::AdapterKind::pl2303_clone, WiringKind::no_break, LevelPreset::ttl,
         WiringKind::no_break, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::VirtualChain& chain = open_chain(4);
        chain.reset();
        type_into("Text4", QStringLiteral("4"));
        // Through the chain window's own choosers, as the operator rewires the bench.
        chain.set_adapter(sim::adapter_of(c.adapter));
        auto& wires = in<QComboBox>(chain_window(), "wires");
        wires.setCurrentIndex(wires.findData(static_cast<int>(c.wires)));
        emit wires.activated(wires.currentIndex());
        ASSERT_EQ(chain.wires(), c.wires);
        save_settings(c.preset, c.wiring);

        Registers expected = registers_of(chain);
        for (auto& module : expected)
            module[chip::reg::shutdown] = 1;
        click("Command5");  // DISPLEJ ZAP
        finish_commands();
        if (c.lands)
            EXPECT_EQ(registers_of(chain), expected);
        else
            EXPECT_NE(registers_of(chain), expected);
        click("Command9");
    }
    // Kept for SIM4 alone.
    EXPECT_EQ(kept_for("SIM4").levels.preset, chip::LevelPreset::ttl);
    EXPECT_EQ(kept_for("SIM4").wiring, chip::WiringKind::no_break);
    EXPECT_EQ(kept_for("SIM3"), settings::PortSettings{});
}

TEST(HookupSummary, NamesWhatDiffersFromTheDefaults)
{
    struct Case {
        chip::Hookup hookup;
        const char* text;
    };
    chip::Levels din_only;
    din_only.invert_din = true;
    const Case cases[] = {
        {{}, ""},
        {{chip::wiring_of(chip::WiringKind::no_break, chip::Input::dsr), {chip::LevelPreset::ttl}, {250, 2000}},
         "TTL, bez breaku, DSR, 250/2000 µs"},
        {{chip::standard_wiring, din_only, chip::fastest_timing}, "RS-232, obrácený DIN, co nejrychleji"},
        {{chip::wiring_of(chip::WiringKind::standard, chip::Input::ri), {}, {}}, "RI"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(panel::hookup_summary(c.hookup).toStdString(), c.text);
}

// What the port was set up for, said below the form and in the chain window's title
// while it is open, and found again by the next run of the program.
TEST_F(AdapterSettingsTest, TheStatusBarAndTheChainWindowNameTheSettingsInForce)
{
    open_chain(4);
    EXPECT_TRUE(window->action_bar().hookup_text().isEmpty()) << "the defaults are not named";
    EXPECT_EQ(chain_window().windowTitle(), QStringLiteral("VIRTUÁLNÍ ŘETĚZEC SIM4"));

    save_settings(chip::LevelPreset::ttl, chip::WiringKind::no_break);
    EXPECT_EQ(window->action_bar().hookup_text(), QStringLiteral("ADAPTÉR: TTL, bez breaku"));
    EXPECT_EQ(chain_window().windowTitle(), QStringLiteral("VIRTUÁLNÍ ŘETĚZEC SIM4 — TTL, bez breaku"));
    EXPECT_EQ(window->commands().hookup().levels.preset, chip::LevelPreset::ttl);

    click("Command9");
    EXPECT_TRUE(window->action_bar().hookup_text().isEmpty()) << "nothing is in force on a closed port";
    open_chain(3);
    EXPECT_TRUE(window->action_bar().hookup_text().isEmpty()) << "SIM3 keeps its own";
    EXPECT_EQ(window->commands().hookup(), chip::Hookup{});

    // With the port closed, the dialog keeps the settings of the port the form names.
    click("Command9");
    type_into("Text1", QStringLiteral("SIM2"));
    save_settings(chip::LevelPreset::ttl, chip::WiringKind::standard);
    EXPECT_EQ(kept_for("SIM2").levels.preset, chip::LevelPreset::ttl);
    EXPECT_TRUE(window->action_bar().hookup_text().isEmpty());

    make_window();
    attach_all();
    open_chain(4);
    EXPECT_EQ(window->action_bar().hookup_text(), QStringLiteral("ADAPTÉR: TTL, bez breaku"));
    EXPECT_EQ(chip::kind_of(window->commands().hookup().wiring), chip::WiringKind::no_break);
}

class GuideTest : public AdapterSettingsTest {
protected:
    panel::ConnectionGuide& open_guide()
    {
        pick_tool(QStringLiteral("PŘIPOJENÍ ADAPTÉRU…"));
        panel::ConnectionGuide* guide = attached_connection_guide(*window);
        if (!guide || !guide->isVisible())
            throw std::logic_error("the guide did not open");
        return *guide;
    }

    static std::array<std::uint8_t, 4> display_tests(const sim::VirtualChain& chain)
    {
        std::array<std::uint8_t, 4> test{};
        for (int m = 1; m <= 4; ++m)
            test[static_cast<std::size_t>(m - 1)] = chain.chips().module(m).reg(chip::reg::display_test);
        return test;
    }
};

TEST_F(GuideTest, TheDisplayTestGoesOffWhateverTheAnswer)
{
    using Lit = std::array<std::uint8_t, 4>;
    for (const char* answer : {"yes", "no"}) {
        SCOPED_TRACE(answer);
        sim::VirtualChain& chain = open_chain(4);
        type_into("Text4", QStringLiteral("4"));
        panel::ConnectionGuide& guide = open_guide();
        press(guide, "lightAll");
        finish_commands();
        EXPECT_EQ(display_tests(chain), (Lit{1, 1, 1, 1}));
        EXPECT_TRUE(in<QLabel>(guide, "question").isVisible());
        press(guide, answer);
        finish_commands();
        EXPECT_EQ(display_tests(chain), (Lit{0, 0, 0, 0}));
        EXPECT_FALSE(guide.lit());
        EXPECT_EQ(in<QPushButton>(guide, "otherDin").isVisible(), std::string(answer) == "no");
        guide.close();
        click("Command9");
    }
}

TEST_F(GuideTest, TheDisplayTestGoesOffByItselfAndWhenTheGuideCloses)
{
    using Lit = std::array<std::uint8_t, 4>;
    sim::VirtualChain& chain = open_chain(4);
    type_into("Text4", QStringLiteral("4"));
    panel::ConnectionGuide& guide = open_guide();
    press(guide, "lightAll");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !guide.lit(); }, 10 * panel::ConnectionGuide::lit_ms));
    finish_commands();
    EXPECT_EQ(display_tests(chain), (Lit{0, 0, 0, 0}));

    press(guide, "lightAll");
    finish_commands();
    EXPECT_EQ(display_tests(chain), (Lit{1, 1, 1, 1}));
    press(guide, "close");
    finish_commands();
    EXPECT_EQ(display_tests(chain), (Lit{0, 0, 0, 0}));
}

// Not every LED lit: the other DIN polarity is kept for the port and tried at once.
TEST_F(GuideTest, TheOtherDinPolarityIsKeptAndTried)
{
    open_chain(4);
    panel::ConnectionGuide& guide = open_guide();
    press(guide, "lightAll");
    press(guide, "no");
    press(guide, "otherDin");
    EXPECT_TRUE(guide.lit());
    EXPECT_TRUE(kept_for("SIM4").levels.invert_din);
    EXPECT_TRUE(window->commands().hookup().levels.invert_din);
    press(guide, "yes");
    finish_commands();
    EXPECT_FALSE(guide.lit());
}

// A test run with the guide's choices: a bench wired without break is found with that
// wiring chosen there; settings a test found to work are taken with one button.
TEST_F(GuideTest, TheTestRunsWithTheChoicesAndTheSettingsFoundCanBeTaken)
{
    sim::VirtualChain& chain = open_chain(4);
    chain.set_wires(chip::WiringKind::no_break);
    panel::ConnectionGuide& guide = open_guide();
    press(guide, "wiringNoBreak");
    press(guide, "runTest");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !guide.testing(); }, 60'000));
    ASSERT_NE(guide.report(), nullptr);
    EXPECT_EQ(guide.report()->echo, chain::Echo::found);
    EXPECT_EQ(guide.report()->modules, 4);
    EXPECT_EQ(kept_for("SIM4").wiring, chip::WiringKind::no_break) << "what the guide tests is kept";
    EXPECT_FALSE(in<QPushButton>(guide, "applyFound").isVisible());

    chain::SelfTestReport found;
    found.echo = chain::Echo::stuck_high;
    found.works_with = chip::Hookup{chip::wiring_of(chip::WiringKind::no_break, chip::Input::dsr), {chip::LevelPreset::ttl},
                                    chip::original_timing};
    guide.showTestResult(found, chain::Outcome::done);
    auto& take = in<QPushButton>(guide, "applyFound");
    ASSERT_TRUE(take.isVisible());
    EXPECT_TRUE(take.text().contains(QStringLiteral("TTL, bez breaku, DSR")));
    QTest::mouseClick(&take, Qt::LeftButton);
    EXPECT_EQ(kept_for("SIM4").hookup(), *found.works_with);
    EXPECT_EQ(window->commands().hookup(), *found.works_with);
    EXPECT_EQ(window->action_bar().hookup_text(), QStringLiteral("ADAPTÉR: TTL, bez breaku, DSR"));
    EXPECT_TRUE(in<QRadioButton>(guide, "wiringNoBreak").isChecked());
    EXPECT_FALSE(take.isVisible());
}

// The drawing's wires follow the wiring and the input: the two wirings differ in DIN
// and LOAD only, and a DB9 port names its pin numbers.
TEST(WiringDrawing, WiresFollowTheWiringAndTheInput)
{
    const auto find = [](const std::vector<panel::Wire>& wires, const char* chain_pin) {
        for (const panel::Wire& wire : wires)
            if (wire.chain_pin == QLatin1String(chain_pin))
                return wire;
        return panel::Wire{};
    };
    const auto standard = panel::wires_for(chip::WiringKind::standard, chip::Input::cts, chip::LevelPreset::rs232);
    EXPECT_EQ(find(standard, "CLK").port_pin, "DTR");
    EXPECT_EQ(find(standard, "CLK").db9, 4);
    EXPECT_EQ(find(standard, "DIN").db9, 3);
    EXPECT_EQ(find(standard, "CS/LOAD").db9, 7);
    EXPECT_EQ(find(standard, "DOUT").db9, 8);
    EXPECT_EQ(find(standard, "GND").db9, 5);
    EXPECT_TRUE(find(standard, "VCC").port_pin.isEmpty()) << "a DB9 port feeds no module";

    const auto no_break = panel::wires_for(chip::WiringKind::no_break, chip::Input::dsr, chip::LevelPreset::ttl);
    EXPECT_EQ(find(no_break, "CLK").port_pin, "DTR");
    EXPECT_EQ(find(no_break, "DIN").port_pin, "RTS");
    EXPECT_EQ(find(no_break, "CS/LOAD").port_pin, "TXD");
    EXPECT_EQ(find(no_break, "DOUT").port_pin, "DSR");
    EXPECT_EQ(find(no_break, "VCC").port_pin, "VCC");
    EXPECT_EQ(find(no_break, "DIN").db9, 0) << "a module's header has no DB9 numbers";
}

}  // namespace
