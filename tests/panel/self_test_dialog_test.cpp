// NÁSTROJE → TEST ZAPOJENÍ… on the real window and the virtual chains: the menu opens
// the dialog, a test on SIMn finds its modules, the count goes into POČET IO with one
// click, and a port pulled mid-test says so in the dialog and on the status line.
#include "panel/hookup_in_force.h"
#include "panel/self_test_dialog.h"
#include "sim/adapter.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBrowser>

#include <array>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

using panel_testing::WindowTest;

class SelfTestDialogTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        attach_self_test_dialog(*window);
    }

    // Opens the dialog the way the operator does: NÁSTROJE, then TEST ZAPOJENÍ….
    panel::SelfTestDialog& open_dialog()
    {
        QMenu* tools = nullptr;
        for (QAction* action : window->menuBar()->actions())
            if (action->text() == QStringLiteral("NÁSTROJE"))
                tools = action->menu();
        if (!tools)
            throw std::logic_error("no NÁSTROJE menu");
        QAction* item = nullptr;
        for (QAction* action : tools->actions())
            if (action->text() == QStringLiteral("TEST ZAPOJENÍ…"))
                item = action;
        if (!item)
            throw std::logic_error("no TEST ZAPOJENÍ… in NÁSTROJE");
        item->trigger();
        auto* dialog = attached_self_test_dialog(*window);
        if (!dialog || !dialog->isVisible())
            throw std::logic_error("the dialog did not open");
        return *dialog;
    }

    template <class Control> Control& in_dialog(panel::SelfTestDialog& dialog, const char* name)
    {
        auto* found = dialog.findChild<Control*>(QString::fromLatin1(name));
        if (!found)
            throw std::logic_error(std::string("the dialog has no such control: ") + name);
        return *found;
    }

    void run_test(panel::SelfTestDialog& dialog)
    {
        QTest::mouseClick(&in_dialog<QPushButton>(dialog, "start"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.running() && dialog.outcome().has_value(); }, 60'000));
    }

    QString findings(panel::SelfTestDialog& dialog) { return in_dialog<QTextBrowser>(dialog, "findings").toPlainText(); }
};

TEST_F(SelfTestDialogTest, FindsTheChainAndTakesItsCountIntoPocetIo)
{
    sim::VirtualChain& chain = open_chain(4);
    std::vector<std::array<std::uint8_t, 16>> before;
    for (int m = 1; m <= 4; ++m)
        before.push_back(chain.chips().module(m).registers);
    type_into("Text4", QStringLiteral("8"));

    auto& dialog = open_dialog();
    auto& take = in_dialog<QPushButton>(dialog, "takeCount");
    EXPECT_FALSE(take.isEnabled()) << "nothing found yet";
    in_dialog<QSpinBox>(dialog, "maxModules").setValue(16);
    run_test(dialog);

    ASSERT_EQ(dialog.outcome(), chain::Outcome::done);
    ASSERT_NE(dialog.report(), nullptr);
    EXPECT_EQ(dialog.report()->settings.max_modules, 16);
    EXPECT_EQ(dialog.report()->settings.expected_modules, 8);
    const QString text = findings(dialog);
    EXPECT_TRUE(text.contains(QStringLiteral("řetěz má 4 moduly"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("POČET IO je 8, ale řetěz má jen 4 moduly"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("DTR (CLK): změna linky medián"))) << text.toStdString();
    const auto& bar = in_dialog<QProgressBar>(dialog, "progress");
    EXPECT_EQ(bar.value(), bar.maximum());

    ASSERT_TRUE(take.isEnabled());
    QTest::mouseClick(&take, Qt::LeftButton);
    EXPECT_EQ(text_of("Text4"), QStringLiteral("4"));
    EXPECT_EQ(window->form_commands().numbers().passes, 4u);

    // The test itself latched nothing and changed no register.
    EXPECT_TRUE(chain.latches().empty());
    for (int m = 1; m <= 4; ++m)
        EXPECT_EQ(chain.chips().module(m).registers, before[static_cast<std::size_t>(m - 1)]) << m;
    EXPECT_TRUE(testing_support::all_at_rest(chain));
    EXPECT_EQ(text_of("Text2"), QStringLiteral("SIM4 : OTEVŘEN"));
}

// The input comes chosen as the open port's adapter settings name it, and follows them.
TEST_F(SelfTestDialogTest, TheInputComesFromTheAdapterSettings)
{
    open_chain(4);
    auto& dialog = open_dialog();
    EXPECT_EQ(dialog.input(), chip::Input::cts);
    chip::Hookup hookup;
    hookup.wiring.dout = chip::Input::dcd;
    window->context().hookup.apply(hookup);
    EXPECT_EQ(dialog.input(), chip::Input::dcd);
    click("Command9");
    open_chain(4);
    EXPECT_EQ(dialog.input(), chip::Input::dcd) << "kept for SIM4";
}

// On a TTL adapter driven at RS-232 levels the test proves TTL levels work, offers them,
// and once applied DISPLEJ ZAP lands as sent.
TEST_F(SelfTestDialogTest, TheSettingsFoundToWorkAreOfferedAndApplied)
{
    sim::VirtualChain& chain = open_chain(4);
    chain.set_adapter(sim::adapter_of(sim::AdapterKind::ttl));
    type_into("Text4", QStringLiteral("4"));
    auto& dialog = open_dialog();
    auto& apply = in_dialog<QPushButton>(dialog, "applyFound");
    EXPECT_FALSE(apply.isVisible()) << "nothing found yet";
    run_test(dialog);
    ASSERT_NE(dialog.report(), nullptr);
    ASSERT_TRUE(dialog.report()->works_with.has_value()) << findings(dialog).toStdString();
    EXPECT_EQ(dialog.report()->works_with->levels.preset, chip::LevelPreset::ttl);
    ASSERT_TRUE(apply.isVisible());
    EXPECT_TRUE(apply.text().contains(QStringLiteral("TTL"))) << apply.text().toStdString();

    QTest::mouseClick(&apply, Qt::LeftButton);
    EXPECT_FALSE(apply.isVisible());
    EXPECT_EQ(window->context().hookup.remembered().levels.preset, chip::LevelPreset::ttl);
    click("Command5");  // DISPLEJ ZAP
    finish_commands();
    for (int m = 1; m <= 4; ++m)
        EXPECT_TRUE(!chain.chips().module(m).in_shutdown()) << "module " << m;
}

TEST_F(SelfTestDialogTest, ReadsTheInputChosenAndSaysWhatToCheckWhenNothingComesBack)
{
    sim::VirtualChain& chain = open_chain(2);
    chain.set_dout_wired(chip::Input::dsr);
    auto& dialog = open_dialog();
    in_dialog<QSpinBox>(dialog, "maxModules").setValue(4);
    auto& input = in_dialog<QComboBox>(dialog, "input");

    run_test(dialog);  // CTS, the first offered
    QString text = findings(dialog);
    EXPECT_TRUE(text.contains(QStringLiteral("Na vstupu CTS není žádný signál"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Zkontrolujte vodič z DOUT posledního modulu na CTS"))) << text.toStdString();
    EXPECT_FALSE(in_dialog<QPushButton>(dialog, "takeCount").isEnabled());

    input.setCurrentIndex(input.findText(QStringLiteral("DSR")));
    run_test(dialog);
    text = findings(dialog);
    EXPECT_TRUE(text.contains(QStringLiteral("na vstupu DSR: řetěz má 2 moduly"))) << text.toStdString();
}

TEST_F(SelfTestDialogTest, APortPulledMidTestIsAPortFailureInTheDialogAndOnTheStatusLine)
{
    sim::VirtualChain& chain = open_chain(4);
    chain.unplug_after(500);
    auto& dialog = open_dialog();
    run_test(dialog);
    EXPECT_EQ(dialog.outcome(), chain::Outcome::port_failed);
    const QString text = findings(dialog);
    EXPECT_TRUE(text.contains(QStringLiteral("Port selhal uprostřed testu"))) << text.toStdString();
    EXPECT_FALSE(in_dialog<QPushButton>(dialog, "takeCount").isEnabled());
    EXPECT_EQ(text_of("Text2"), QStringLiteral("SIM4 : CHYBA PORTU"));
    EXPECT_TRUE(in_dialog<QPushButton>(dialog, "start").isEnabled()) << "it can be run again";
}

// A test waiting behind a long command is dropped with it by a stop or by leaving the
// port: the dialog says it was stopped and can start again, rather than waiting on.
TEST_F(SelfTestDialogTest, ATestDroppedBeforeItBeganEndsAsStopped)
{
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"stop", [this] { window->stop_commands(); }},
        {"close",
         [this] {
             counter.release();  // the close waits for the running command to stop
             click("Command9");
         }},
    };
    for (const auto& [name, drop] : ways) {
        SCOPED_TRACE(name);
        sim::VirtualChain& chain = open_chain(4);
        auto& dialog = open_dialog();
        type_into("Text4", QStringLiteral("1000000"));
        counter.hold_soon(100);
        click("Command5");
        ASSERT_TRUE(counter.wait_held());
        QTest::mouseClick(&in_dialog<QPushButton>(dialog, "start"), Qt::LeftButton);
        EXPECT_TRUE(dialog.running());
        drop();
        counter.release();
        finish_commands();
        EXPECT_FALSE(dialog.running());
        EXPECT_EQ(dialog.outcome(), chain::Outcome::stopped);
        EXPECT_TRUE(findings(dialog).contains(QStringLiteral("Test byl zastaven"))) << findings(dialog).toStdString();
        EXPECT_TRUE(in_dialog<QPushButton>(dialog, "start").isEnabled());
        EXPECT_TRUE(testing_support::all_at_rest(chain));
    }
}

TEST_F(SelfTestDialogTest, WithThePortClosedItAsksForTheOpenFirst)
{
    auto& dialog = open_dialog();
    run_test(dialog);
    const QString text = findings(dialog);
    EXPECT_TRUE(text.contains(QStringLiteral("Port není otevřen"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("OTEVŘÍT COM"))) << text.toStdString();
    // Opening the menu again brings back the same dialog.
    EXPECT_EQ(&open_dialog(), &dialog);
}

TEST_F(SelfTestDialogTest, AnAdapterWithoutBreakIsNamedAsTheFault)
{
    sim::VirtualChain& chain = open_chain(3);
    chain.set_adapter(sim::adapter_of(sim::AdapterKind::no_break));
    auto& dialog = open_dialog();
    in_dialog<QSpinBox>(dialog, "maxModules").setValue(4);
    run_test(dialog);
    const QString text = findings(dialog);
    EXPECT_TRUE(text.contains(QStringLiteral("Adaptér odmítl nastavit break"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Break: adaptér ho odmítl"))) << text.toStdString();
}

}  // namespace
