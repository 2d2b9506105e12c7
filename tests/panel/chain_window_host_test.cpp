// The chain window with the panel: it comes and goes with the port, keeps clear of the
// panel, follows its commands and ticks, and its saved file decodes with sigrok.
#include "window_fixture.h"

#include "panel/chain_window.h"
#include "panel/chain_window_host.h"
#include "panel/modules_view.h"
#include "panel/waveform_view.h"
#include "sim/adapter.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <mutex>

namespace panel_testing {
namespace {

using sim::Line;

class AttachedChainWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        attach_chain_window(*window);
    }
    ChainWindow* chain_window() { return attached_chain_window(*window); }
};

TEST_F(AttachedChainWindowTest, OpensWithAVirtualPortAndClosesWithIt)
{
    EXPECT_EQ(chain_window(), nullptr);
    sim::VirtualChain& chain = open_chain(3);
    ASSERT_NE(chain_window(), nullptr);
    EXPECT_EQ(&chain_window()->chain(), &chain);
    EXPECT_TRUE(chain_window()->isVisible());
    EXPECT_TRUE(chain_window()->windowTitle().contains("SIM3"));

    // Closing the chain window alone leaves the port open and commands flowing.
    chain_window()->close();
    EXPECT_EQ(port->virtual_chain(), &chain);
    type_into("Text4", "3");
    click("Command5");
    finish_commands();
    ASSERT_NE(chain_window(), nullptr);
    EXPECT_EQ(chain_window()->lastCommand().latches.size(), 3u);
    EXPECT_EQ(chain_window()->waveformView().notes().back().back(), "IO 3: 0x0C01 Shutdown 1");
    EXPECT_TRUE(chain_window()->modulesView().registerLines(3)[2].endsWith("C:01"));

    click("Command9");
    EXPECT_EQ(chain_window(), nullptr);
    click("Command8");
    ASSERT_NE(chain_window(), nullptr);
    EXPECT_TRUE(chain_window()->isVisible());

    // The face is kept per chain; another chain gets its own window.
    chain_window()->setFace(panel::Face::digits);
    open_chain(2);
    ASSERT_NE(chain_window(), nullptr);
    EXPECT_EQ(chain_window()->chain().modules(), 2);
    EXPECT_EQ(chain_window()->face(), panel::Face::matrix);
    open_chain(3);
    EXPECT_EQ(chain_window()->face(), panel::Face::digits);

    window->close();  // the program's window: unload
    EXPECT_EQ(chain_window(), nullptr);
}

// On a screen too small to hold both side by side, the chain window still leaves the
// panel's controls uncovered.
TEST_F(AttachedChainWindowTest, NeverCoversThePanel)
{
    for (int modules : {1, 9}) {
        SCOPED_TRACE(modules);
        open_chain(modules);
        ASSERT_NE(chain_window(), nullptr);
        EXPECT_FALSE(chain_window()->frameGeometry().intersects(window->frameGeometry()))
            << "panel " << window->frameGeometry().x() << "," << window->frameGeometry().y()
            << "  chain window " << chain_window()->frameGeometry().x() << ","
            << chain_window()->frameGeometry().y();
    }
}

// "POČET MODULŮ" sets the chain's length with the next power cycle, which runs as a
// command of its own; the port, the face and the panel's commands go on with it.
TEST_F(AttachedChainWindowTest, ItsModuleCountRewiresTheChainAsAPowerCycle)
{
    sim::VirtualChain& chain = open_chain(3);
    ChainWindow* shown = chain_window();
    ASSERT_NE(shown, nullptr);
    shown->setFace(panel::Face::digits);
    int commands_run = 0;
    QObject::connect(&window->commands(), &panel::CommandRunner::finished, shown, [&] { ++commands_run; });
    auto& count = *shown->findChild<QSpinBox*>("moduleCount");
    EXPECT_EQ(count.value(), 3);
    count.setValue(16);
    EXPECT_EQ(chain.modules(), 3) << "only the power cycle applies it";

    // Clicked while a command runs, it waits for that command to end.
    type_into("Text4", "3");
    counter.hold_soon(100);
    click("Command5");
    ASSERT_TRUE(counter.wait_held());
    QTest::mouseClick(shown->findChild<QAbstractButton*>("powerCycle"), Qt::LeftButton);
    {
        const std::lock_guard hold(chain.mutex());
        EXPECT_EQ(chain.modules(), 3) << "never during a command";
    }
    counter.release();
    finish_commands();
    EXPECT_EQ(commands_run, 2);
    EXPECT_EQ(chain.modules(), 16);
    EXPECT_EQ(chain.latches().size(), 0u) << "the power cycle cleared the record";
    EXPECT_EQ(port->virtual_chain(), &chain);
    ASSERT_EQ(chain_window(), shown);
    EXPECT_TRUE(shown->windowTitle().endsWith("SIM3"));
    EXPECT_EQ(shown->face(), panel::Face::digits);
    EXPECT_EQ(shown->modulesView().modules(), 16);
    EXPECT_TRUE(shown->statusText().contains("16 modulů")) << shown->statusText().toStdString();

    type_into("Text4", "16");
    click("Command5");
    finish_commands();
    ASSERT_EQ(shown->lastCommand().latches.size(), 16u);
    EXPECT_EQ(shown->waveformView().notes().back().size(), 16u);
    EXPECT_EQ(shown->modulesView().registerLines(16)[2], "9:00 A:00 B:00 C:01");

    // Another port and back: the face stays with the port, whatever its length.
    open_chain(2);
    EXPECT_EQ(chain_window()->face(), panel::Face::matrix);
    open_chain(3);
    EXPECT_EQ(chain_window()->face(), panel::Face::digits);
    EXPECT_EQ(chain_window()->findChild<QSpinBox*>("moduleCount")->value(), 16);

    // Rewired by whoever else shares the chain: the window follows at its next look.
    {
        const std::lock_guard hold(chain.mutex());
        chain.rewire(5);
    }
    window->grid().Timer1_Timer();
    EXPECT_EQ(chain_window()->modulesView().modules(), 5);
    EXPECT_EQ(chain_window()->findChild<QSpinBox*>("moduleCount")->value(), 5);
}

TEST_F(AttachedChainWindowTest, RefreshTickShowsChangesMadeOutsideACommand)
{
    sim::VirtualChain& chain = open_chain(1);
    ASSERT_NE(chain_window(), nullptr);
    std::uint64_t t = chain.events().empty() ? 1 : chain.events().back().t_ns + 1;
    for (int bit = 15; bit >= 0; --bit) {
        chain.drive(Line::din, ((0x0A07 >> bit) & 1) != 0, ++t);
        chain.drive(Line::clk, true, ++t);
        chain.drive(Line::clk, false, ++t);
    }
    chain.drive(Line::load, true, ++t);
    chain.drive(Line::load, false, ++t);
    EXPECT_TRUE(chain_window()->modulesView().registerLines(1)[2].contains("A:00"));
    window->grid().Timer1_Timer();
    EXPECT_TRUE(chain_window()->modulesView().registerLines(1)[2].contains("A:07"));
}

TEST_F(AttachedChainWindowTest, ItsSavedFileDecodesWithSigrok)
{
    const QString sigrok = QStandardPaths::findExecutable("sigrok-cli");
    if (sigrok.isEmpty() && qEnvironmentVariableIsSet("BODOSVIT_REQUIRE_SIGROK"))
        FAIL() << "sigrok-cli is not installed";
    if (sigrok.isEmpty())
        GTEST_SKIP() << "sigrok-cli is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    open_chain(2);
    type_into("Text4", "2");
    click("Command10");  // Code B on every digit: 0x09FF to both modules
    finish_commands();
    ASSERT_NE(chain_window(), nullptr);
    const QString path = dir.filePath("decode.vcd");
    ASSERT_TRUE(chain_window()->saveWaveform(path));

    QProcess run;
    run.start(sigrok, {"-i", path, "-I", "vcd", "-P",
                       "spi:clk=CLK_DTR:mosi=DIN_TXD:cs=LOAD_RTS:cs_polarity=active-low:cpol=0:cpha=0",
                       "-A", "spi=mosi-data"});
    ASSERT_TRUE(run.waitForFinished(60'000));
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(run.readAllStandardError()), "");
    EXPECT_EQ(QString::fromUtf8(run.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              QStringList({"spi-1: 09", "spi-1: FF", "spi-1: 09", "spi-1: FF"}));
}

// NÁSTROJE → "OKNO VIRTUÁLNÍHO ŘETĚZCE" shows the window closed alone again; with no
// virtual port open there is none to show and the entry is disabled.
TEST_F(AttachedChainWindowTest, TheToolsMenuShowsAClosedWindowAgain)
{
    auto& entry = control<QAction>("chainWindow");
    EXPECT_FALSE(entry.isEnabled()) << "no port open";
    sim::VirtualChain& chain = open_chain(4);
    EXPECT_TRUE(entry.isEnabled());
    ChainWindow* shown = chain_window();
    ASSERT_NE(shown, nullptr);
    shown->setFace(panel::Face::digits);
    shown->close();
    EXPECT_FALSE(shown->isVisible());
    entry.trigger();
    EXPECT_EQ(chain_window(), shown) << "the same window, as it was";
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(&shown->chain(), &chain);
    EXPECT_EQ(shown->face(), panel::Face::digits);

    // A setting that names no device: the open fails, no chain, nothing to show.
    type_into("Text1", "COM");
    click("Command8");
    EXPECT_FALSE(port->is_open());
    EXPECT_FALSE(entry.isEnabled());
    EXPECT_EQ(show_chain_window(*window), nullptr);
    EXPECT_EQ(chain_window(), nullptr);

    open_chain(4);
    EXPECT_TRUE(entry.isEnabled());
    click("Command9");
    EXPECT_FALSE(entry.isEnabled());
}

// The adapter and wiring chosen stay with the chain through other ports and back.
TEST_F(AttachedChainWindowTest, TheChoicesStayWithTheirChain)
{
    sim::VirtualChain& chain = open_chain(3);
    auto* adapter = chain_window()->findChild<QComboBox*>("adapter");
    auto* dout = chain_window()->findChild<QComboBox*>("doutWired");
    QTest::keyClick(adapter, Qt::Key_End);
    QTest::keyClick(dout, Qt::Key_End);
    EXPECT_EQ(chain.adapter(), sim::adapter_of(sim::adapter_kinds.back()));
    EXPECT_EQ(chain.dout_wired(), chip::Input::ri);

    open_chain(2);
    EXPECT_EQ(chain_window()->findChild<QComboBox*>("adapter")->currentIndex(), 0);
    EXPECT_EQ(chain_window()->findChild<QComboBox*>("doutWired")->currentText(), "CTS");
    open_chain(3);
    EXPECT_EQ(chain_window()->findChild<QComboBox*>("adapter")->currentIndex(),
              static_cast<int>(sim::adapter_kinds.size()) - 1);
    EXPECT_EQ(chain_window()->findChild<QComboBox*>("doutWired")->currentText(), "RI");
}

// A break the adapter ends by itself ends on the strip at the next refresh, without
// waiting for a command to drive the lines again.
TEST_F(AttachedChainWindowTest, ABreakThatEndsByItselfShowsAtTheNextRefresh)
{
    sim::VirtualChain& chain = open_chain(1);
    {
        const std::lock_guard hold(chain.mutex());
        chain.set_adapter(sim::adapter_of(sim::AdapterKind::slow_break));
    }
    type_into("Text4", "1");
    click("Command5");  // 0x0C01: its last bit sets break, which stays up 200 ms
    finish_commands();
    ASSERT_TRUE(chain.level(Line::din)) << "the break character is still running";
    counter.value_ += 300'000'000 / 100;  // 300 ms on the 10 MHz counter
    window->grid().Timer1_Timer();
    const std::lock_guard hold(chain.mutex());
    EXPECT_FALSE(chain.level(Line::din));
    EXPECT_EQ(chain.events().back().line, Line::din);
}

// While a command runs the window follows it: each refresh shows the lines so far and
// the same progress as the menu bar; at its end, the whole command.
TEST_F(AttachedChainWindowTest, ItFollowsTheRunningCommandAndShowsItsProgress)
{
    open_chain(9);
    ChainWindow& shown = *chain_window();
    type_into("Text4", "55");  // 55 words, two seconds: long enough to show progress
    counter.hold_soon(20'000);
    click("Command5");
    ASSERT_TRUE(counter.wait_held());

    window->grid().Timer1_Timer();
    EXPECT_TRUE(shown.followsRunningCommand());
    EXPECT_EQ(shown.findChild<QLabel*>("stripTitle")->text(), "PRŮBĚH BĚŽÍCÍHO PŘÍKAZU");
    const std::size_t early = shown.lastCommand().events.size();
    EXPECT_GT(early, 0u);
    auto now = window->commands().progress();
    EXPECT_TRUE(shown.progressText().startsWith(QStringLiteral("%1/55 SLOV, ZBÝVÁ ").arg(now.done)))
        << shown.progressText().toStdString();
    EXPECT_TRUE(shown.findChild<QLabel*>("progress")->isVisible());

    counter.release_for(20'000);
    ASSERT_TRUE(counter.wait_held());
    window->grid().Timer1_Timer();
    EXPECT_GT(shown.lastCommand().events.size(), early) << "the strip grew";
    now = window->commands().progress();
    EXPECT_TRUE(shown.progressText().startsWith(QStringLiteral("%1/55 SLOV").arg(now.done)));

    counter.release();
    finish_commands();
    EXPECT_FALSE(shown.followsRunningCommand());
    EXPECT_EQ(shown.findChild<QLabel*>("stripTitle")->text(), "PRŮBĚH POSLEDNÍHO PŘÍKAZU");
    EXPECT_EQ(shown.lastCommand().latches.size(), 55u);
    EXPECT_TRUE(shown.progressText().isEmpty());
    EXPECT_FALSE(shown.findChild<QLabel*>("progress")->isVisible());
}

// Commands that follow each other with no pause are cut where one ended and the next
// began, however late the window hears of their ends.
TEST_F(AttachedChainWindowTest, EachCommandIsCutAtItsOwnEnd)
{
    sim::VirtualChain& chain = open_chain(2);
    type_into("Text4", "2");
    counter.hold_soon(100);
    click("Command5");
    ASSERT_TRUE(counter.wait_held());
    click("Command6");
    counter.release();
    finish_commands();
    const sim::Recording& last = chain_window()->lastCommand();
    // Two passes of DISPLEJ VYP: module 1 takes it at the first load, both at the second.
    ASSERT_EQ(last.latches.size(), 2u);
    EXPECT_EQ(last.latches.front().words.front(), 0x0C00);
    EXPECT_EQ(last.latches.back().words, (std::vector<std::uint16_t>{0x0C00, 0x0C00}));
    EXPECT_EQ(testing_support::clocked_bits(last.events).size(), 2u * 16u);
    const std::lock_guard hold(chain.mutex());
    EXPECT_EQ(chain.latches().size(), 4u);
}

}  // namespace
}  // namespace panel_testing
