// The chain window with the panel: it comes and goes with the port, keeps clear of the
// panel, follows its commands and ticks, and its saved file decodes with sigrok.
#include "window_fixture.h"

#include "panel/chain_window.h"
#include "panel/chain_window_host.h"
#include "panel/modules_view.h"
#include "panel/waveform_view.h"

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
    window->Timer1_Timer();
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
    window->Timer1_Timer();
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

}  // namespace
}  // namespace panel_testing
