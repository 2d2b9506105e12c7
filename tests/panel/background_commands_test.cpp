// Commands off the window's thread, on "SIM9": the window answers while a long command
// runs, clicks made meanwhile run after it in the order made, a stop or leaving the
// port ends it at a word boundary with the lines at rest, a failing port ends it at once,
// and the status line always tells what happened. The counter holds the command's
// thread wherever a test needs it certainly in the middle of running.
#include "window_fixture.h"

#include "chain/commands.h"
#include "chip/registers.h"
#include "panel/byte_entry.h"
#include "panel/toolkit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QMenuBar>
#include <QSignalSpy>
#include <QThread>

#include <functional>
#include <mutex>

namespace panel_testing {
namespace {

using testing_support::all_at_rest;
using testing_support::clocked_bits;

constexpr std::uint16_t display_on = 0x0C01;
constexpr std::uint16_t display_off = 0x0C00;
constexpr std::uint16_t test_on = 0x0F01;
constexpr std::uint16_t code_b = 0x09FF;

class BackgroundCommands : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        counter.step_ = 10'000;  // 1 ms a read: a word takes about ninety reads
    }

    // The word module 1 took at each load, in order.
    static std::vector<std::uint16_t> first_module_words(const sim::VirtualChain& chain)
    {
        std::vector<std::uint16_t> words;
        for (const auto& latch : chain.latches())
            words.push_back(latch.words.front());
        return words;
    }

    // Starts `button` with the count typed and returns once its thread is held a few
    // words into it.
    void start_held(const char* button, const char* count, std::uint64_t reads_in = 300)
    {
        type_into("Text4", QString::fromLatin1(count));
        counter.hold_soon(reads_in);
        click(button);
        ASSERT_TRUE(counter.wait_held()) << "the command never reached its held read";
    }

    // Every word went out whole: no module holds half of one. (A command left running
    // long on a loaded machine fills the record, which then drops its oldest events.)
    static void expect_whole_words(const sim::VirtualChain& chain)
    {
        EXPECT_TRUE(testing_support::whole_words_then_parked(chain.events()));
        EXPECT_TRUE(all_at_rest(chain));
        EXPECT_TRUE(chain.violations().empty()) << sim::describe(chain.violations().front());
    }

    QString status() { return text_of("Text2"); }
};

TEST_F(BackgroundCommands, ClicksDuringALongCommandRunAfterItInTheOrderMade)
{
    sim::VirtualChain& chain = open_chain(9);
    start_held("Command5", "100");

    // Meanwhile the operator clicks on, types a byte, and draws in the grid, whose
    // column code follows on the next refresh although the command is still running.
    click("Command6");
    click("Check65");
    enter_line(QStringLiteral("12"));
    click("Command10");
    click("Check1");
    window->grid().Timer1_Timer();
    EXPECT_EQ(text_of("Text5"), QStringLiteral("1"));
    EXPECT_TRUE(window->commands().progress().running);
    EXPECT_EQ(window->commands().progress().queued, 4u);

    counter.release();
    finish_commands();
    std::vector<std::uint16_t> expected;
    for (std::uint16_t word : {display_on, display_off, test_on})
        expected.insert(expected.end(), 100, word);
    expected.insert(expected.end(), 100, code_b);
    const auto bits = clocked_bits(chain.events());
    ASSERT_EQ(bits.size(), 16 * expected.size() + 8);
    // The typed byte went in between the display test and Code B.
    EXPECT_EQ(std::vector<bool>(bits.begin() + 16 * 300, bits.begin() + 16 * 300 + 8), bits_of({12}));
    EXPECT_EQ(first_module_words(chain), expected);
    EXPECT_TRUE(all_at_rest(chain));
    EXPECT_EQ(status(), QStringLiteral("SIM9 : OTEVŘEN"));
}

// A "2 s" command (55 words on the counter's clock) held in its middle: the refresh
// timer still fires, the grid's code boxes repaint, and the progress shows at the right
// of the menu bar. A command under half a second shows none.
TEST_F(BackgroundCommands, TheWindowKeepsTurningAndShowsProgressDuringACommand)
{
    counter.step_ = 100;  // 10 µs a read: the waits take their whole length in reads
    sim::VirtualChain& chain = open_chain(9);
    start_held("Command5", "55", 20'000);

    QSignalSpy ticks(window.get(), &Terminal::ticked);
    EXPECT_TRUE(ticks.wait(1000)) << "the refresh timer did not fire during the command";
    int paints = 0;
    struct PaintCount : QObject {
        explicit PaintCount(int& seen) : count(seen) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++count;
            return false;
        }
        int& count;
    } paint_count(paints);
    control<QLineEdit>("Text5").installEventFilter(&paint_count);
    click("Check1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints > 0 && text_of("Text5") == QStringLiteral("1"); }, 2000))
        << "the code box was not repainted";
    QLabel& progress = window->progress_label();
    EXPECT_TRUE(QTest::qWaitFor([&] { return progress.isVisible(); }, 2000));
    const auto now = window->commands().progress();
    EXPECT_TRUE(now.running);
    EXPECT_EQ(now.planned, 55u);
    EXPECT_GT(now.done, 0u);
    EXPECT_LT(now.done, 55u);
    EXPECT_TRUE(progress.text().startsWith(QStringLiteral("%1/55 SLOV, ZBÝVÁ ").arg(now.done))) << progress.text().toStdString();

    counter.release();
    finish_commands();
    EXPECT_EQ(chain.latches().size(), 55u);
    EXPECT_FALSE(progress.isVisible());

    // 13 words, 481 ms: no progress, however long it is held.
    start_held("Command6", "13", 20'000);
    QSignalSpy more_ticks(window.get(), &Terminal::ticked);
    EXPECT_TRUE(more_ticks.wait(1000));
    EXPECT_TRUE(more_ticks.wait(1000));
    EXPECT_FALSE(progress.isVisible());
    counter.release();
    finish_commands();
}

// Esc and the menu bar's "PŘERUŠIT" entry: the command ends at the next word boundary,
// what was clicked behind it is dropped, and the status line says so.
TEST_F(BackgroundCommands, AStopEndsTheCommandAtAWordBoundaryAndDropsTheQueue)
{
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Esc", [this] { QTest::keyClick(&control<QLineEdit>("Text4"), Qt::Key_Escape); }},
        {"PŘERUŠIT",
         [this] {
             QMenuBar& bar = *window->menuBar();
             QAction* stop = nullptr;
             for (QAction* action : bar.actions())
                 if (action->text() == QStringLiteral("PŘERUŠIT"))
                     stop = action;
             ASSERT_NE(stop, nullptr);
             EXPECT_EQ(bar.actions().back(), stop) << "PŘERUŠIT is the menu bar's last entry";
             QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(stop).center());
         }},
    };
    for (const auto& [name, stop] : ways) {
        SCOPED_TRACE(name);
        make_window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        sim::VirtualChain& chain = open_chain(9);
        start_held("Command5", "300", 1'000);
        click("Command6");
        click("Command10");
        control<QLineEdit>("Text4").setFocus();
        stop();
        counter.release();
        finish_commands();

        const auto words = first_module_words(chain);
        EXPECT_GE(words.size(), 5u);
        EXPECT_LT(words.size(), 300u);
        EXPECT_EQ(words, std::vector<std::uint16_t>(words.size(), display_on));
        expect_whole_words(chain);
        EXPECT_EQ(status(), QStringLiteral("SIM9 : PŘERUŠENO, LINKY V KLIDU, ZRUŠENO: 2"));

        // The next command runs as usual, and the status line shows the port again.
        type_into("Text4", QStringLiteral("9"));
        click("Command6");
        finish_commands();
        EXPECT_EQ(first_module_words(chain).back(), display_off);
        EXPECT_EQ(status(), QStringLiteral("SIM9 : OTEVŘEN"));
    }
}

// Leaving the port while a command runs: the command stops at a word boundary, the
// queue is dropped, the lines rest, and then the button does its own work.
TEST_F(BackgroundCommands, LeavingThePortDuringACommandStopsItFirst)
{
    struct Case {
        const char* what;
        std::function<void()> leave;
        QString status;
    };
    const Case cases[] = {
        {"close", [this] { click("Command9"); }, QStringLiteral("SIM9 : ZAVŘEN")},
        {"change", [this] { click("Command1"); }, QStringLiteral("SIM9 : ZAVŘEN")},
        {"open another",
         [this] {
             control<QLineEdit>("Text1").setText(QStringLiteral("SIM8"));
             click("Command8");
             EXPECT_TRUE(chains.chain(8)->is_open());
         },
         QStringLiteral("SIM8 : OTEVŘEN")},
        {"quit", [this] { click("Command3"); }, QString()},
        {"window closed", [this] { window->close(); }, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make_window();
        sim::VirtualChain& chain = open_chain(9);
        start_held("Command5", "1000000");
        click("Command6");
        QSignalSpy finished(&window->commands(), &panel::CommandRunner::finished);
        counter.release();
        c.leave();  // returns once the port is dealt with

        EXPECT_EQ(finished.count(), 1) << "the queued command ran";
        EXPECT_FALSE(chain.is_open());
        const auto words = first_module_words(chain);
        EXPECT_GE(words.size(), 3u);
        EXPECT_EQ(words, std::vector<std::uint16_t>(words.size(), display_on));
        expect_whole_words(chain);
        EXPECT_TRUE(window->commands().idle());
        EXPECT_EQ(status(), c.status.isEmpty() ? QStringLiteral("SIM9 : PŘERUŠENO, LINKY V KLIDU, ZRUŠENO: 1")
                                               : c.status);
    }
}

// Destroying the window (the program ending by any other road) stops the command the
// same way; the port itself belongs to whoever made the window.
TEST_F(BackgroundCommands, DestroyingTheWindowDuringACommandStopsItAtAWordBoundary)
{
    sim::VirtualChain& chain = open_chain(9);
    start_held("Command5", "1000000");
    counter.release();
    window.reset();
    EXPECT_TRUE(chain.is_open());
    EXPECT_GE(chain.latches().size(), 3u);
    expect_whole_words(chain);
}

// The command runs on a thread of its own; its outcome comes back on the window's.
TEST_F(BackgroundCommands, OutcomesComeBackOnTheWindowsThreadInTheOrderStarted)
{
    open_chain(2);
    std::vector<int> ran;
    std::vector<int> ended;
    std::vector<bool> ran_on_window_thread;
    std::vector<bool> ended_on_window_thread;
    QThread* const window_thread = QThread::currentThread();
    for (int n = 0; n < 5; ++n)
        window->commands().run(
            [&, n](chain::Link& link) {
                ran.push_back(n);  // one command at a time: no lock needed
                ran_on_window_thread.push_back(QThread::currentThread() == window_thread);
                chain::broadcast(link, chip::reg::shutdown, 1, 1);
            },
            [&, n](panel::Outcome outcome) {
                EXPECT_EQ(outcome, panel::Outcome::done);
                ended.push_back(n);
                ended_on_window_thread.push_back(QThread::currentThread() == window_thread);
            });
    finish_commands();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ended, ran);
    EXPECT_EQ(ran_on_window_thread, std::vector<bool>(5, false));
    EXPECT_EQ(ended_on_window_thread, std::vector<bool>(5, true));
}

// A USB adapter pulled out in the middle of a broadcast: the first failing line call
// ends it (no wait after it), CHYBA PORTU shows, and the command queued behind it never
// runs on the failed port.
TEST_F(BackgroundCommands, APulledAdapterEndsTheCommandWithinOneLineCall)
{
    counter.step_ = 100;  // 10 µs a read: a wait after the failure would show
    sim::VirtualChain& chain = open_chain(9);
    // 54 line calls a word; the 164th, early in the fourth word, follows the 163rd
    // without a wait in between.
    chain.unplug_after(163);
    QSignalSpy finished(&window->commands(), &panel::CommandRunner::finished);
    start_held("Command5", "50", 0);
    click("Command6");
    counter.release();
    finish_commands();

    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.front().front().value<panel::Outcome>(), panel::Outcome::port_failed);
    EXPECT_EQ(chain.events().size(), 163u);
    const std::uint64_t now_ns = timing::ticks_to_ns(counter.value_, counter.frequency_);
    EXPECT_LT(now_ns - chain.events().back().t_ns, 1 * ms) << "a wait ran after the failure";
    EXPECT_EQ(status(), QStringLiteral("SIM9 : CHYBA PORTU"));

    // Asked again, the command runs again, and fails at its first call.
    click("Command6");
    finish_commands();
    EXPECT_EQ(finished.count(), 2);
    EXPECT_EQ(chain.events().size(), 163u);
}

// A count that reads as no module at all sends nothing and says so ("not sent: module
// count"), naming the box.
TEST_F(BackgroundCommands, ACountThatReadsAsNoModuleSaysSoAndNamesTheBox)
{
    sim::VirtualChain& chain = open_chain(4);
    for (const char* count : {"", "abc", "-5", "&H10", "0", "0.5"}) {
        type_into("Text4", QString::fromLatin1(count));
        for (const char* button : {"Command5", "Command6", "Command10", "Command11", "Command12", "Command7", "Check65"}) {
            SCOPED_TRACE(std::string(count) + " " + button);
            control<QLineEdit>("Text2").clear();
            click(button);
            finish_commands();
            EXPECT_EQ(status(), QStringLiteral("SIM4 : NEODESLÁNO: POČET IO"));
        }
    }
    EXPECT_TRUE(chain.events().empty());
    type_into("Text4", QStringLiteral("4"));
    click("Command5");
    finish_commands();
    EXPECT_EQ(status(), QStringLiteral("SIM4 : OTEVŘEN"));
    EXPECT_EQ(chain.latches().size(), 4u);
}

// The width of the status line's text up to `end`, in its own font.
int width_of(const QLineEdit& line, qsizetype end) { return line.fontMetrics().horizontalAdvance(line.text().left(end)); }

TEST_F(BackgroundCommands, TheStatusLinesVerdictStaysInSightWhateverTheSetting)
{
    const QString note = QStringLiteral(" — moduly v rozvaděči u zadních dveří, řada B");
    const QString setting = QStringLiteral("SIM4:9600,N,8,1") + note;
    ASSERT_EQ(setting.size(), 60);
    auto& line = control<QLineEdit>("Text2");
    const int room = line.contentsRect().width() - 4;  // QLineEdit keeps 2 pixels clear either side
    struct Case {
        const char* what;
        std::function<void()> act;
        QString verdict;
    };
    const Case cases[] = {
        {"open", [this] { click("Command8"); }, QStringLiteral(" : OTEVŘEN")},
        {"close", [this] { click("Command9"); }, QStringLiteral(" : ZAVŘEN")},
        {"no module count", [this] { click("Command8"); click("Command5"); }, QStringLiteral(" : NEODESLÁNO: POČET IO")},
        {"busy",
         [this] {
             click("Command9");
             chains.chain(4)->open(0);  // another program has it
             click("Command8");
         },
         QStringLiteral(" : NELZE OTEVŘÍT")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        control<QLineEdit>("Text1").setText(setting);
        c.act();
        const qsizetype at = line.text().indexOf(c.verdict);
        ASSERT_GT(at, 0) << line.text().toStdString();
        EXPECT_LE(width_of(line, at + c.verdict.size()), room) << line.text().toStdString();
        EXPECT_TRUE(line.text().startsWith(QStringLiteral("SIM4"))) << line.text().toStdString();
        EXPECT_TRUE(line.text().contains(QStringLiteral("…")));
        EXPECT_TRUE(line.toolTip().startsWith(setting + c.verdict));
        EXPECT_EQ(line.cursorPosition(), 0);
    }
    chains.chain(4)->close();
}

// Control, direction and override characters typed into the setting are shown as
// visible stand-ins: the line reads left to right with the verdict last.
TEST_F(BackgroundCommands, ControlAndDirectionCharactersInTheSettingAreShownNotObeyed)
{
    auto& line = control<QLineEdit>("Text2");
    const QString acting = QStringLiteral("\u202E\u202A\u202B\u202D\u2066\u2067\u2068\u2069\u200E\u200F\u061C\u2028\u0085\t\u0001\u007F");
    control<QLineEdit>("Text1").setText(QStringLiteral("SIM4") + acting + QStringLiteral("ab"));
    click("Command8");
    const QString shown = line.text();
    for (const QChar c : acting)
        EXPECT_FALSE(shown.contains(c)) << "U+" << std::hex << unsigned{c.unicode()};
    EXPECT_TRUE(shown.startsWith(QStringLiteral("SIM4\uFFFD")));
    EXPECT_TRUE(shown.contains(QStringLiteral("\u2409\u2401\u2421ab")));  // tab, SOH, DEL as pictures
    EXPECT_TRUE(shown.endsWith(QStringLiteral(" : OTEVŘEN")));
    EXPECT_FALSE(shown.isRightToLeft());

    // Letters written right to left stay in their run; the line itself stays left to right.
    control<QLineEdit>("Text1").setText(QStringLiteral("SIM4 \u05E9\u05DC\u05D5\u05DD"));
    click("Command8");
    EXPECT_TRUE(line.text().startsWith(QChar(0x200E)));
    EXPECT_TRUE(line.text().endsWith(QStringLiteral(" : OTEVŘEN")));
    EXPECT_FALSE(line.text().isRightToLeft());
    EXPECT_EQ(line.layoutDirection(), Qt::LeftToRight);
}

// 100 000 characters pasted into the byte entry box: every later key press costs the
// box a few characters' work, not the whole text, and Enter still sends the line's byte.
TEST_F(BackgroundCommands, APastedHundredThousandCharactersLeaveKeyPressesCheap)
{
    sim::VirtualChain& chain = open_chain(4);
    auto& box = control<toolkit::MultiLineBox>("Text3");
    QApplication::clipboard()->setText(QString(100'000, QLatin1Char('7')));
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(box.text().size(), 100'000);
    EXPECT_EQ(box.lineWrapMode(), QPlainTextEdit::NoWrap);

    std::vector<std::uint64_t> costs;
    auto press = [&](Qt::Key key) {
        const std::uint64_t before = box.characters_examined();
        QTest::keyClick(&box, key);
        costs.push_back(box.characters_examined() - before);
    };
    press(Qt::Key_1);
    press(Qt::Key_2);
    press(Qt::Key_Backspace);
    press(Qt::Key_Return);
    press(Qt::Key_Left);
    press(Qt::Key_End);
    for (std::uint64_t cost : costs)
        EXPECT_LE(cost, 2 * panel::byte_entry_window + 2);
    finish_commands();
    // The text ends "…7771\r\n"; its last five characters read as 771.
    EXPECT_EQ(clocked_bits(chain.events()), bits_of({771 & 0xFF}));

    // Emptied, the box wraps its lines again.
    box.setText(QString());
    EXPECT_NE(box.lineWrapMode(), QPlainTextEdit::NoWrap);
}

}  // namespace
}  // namespace panel_testing
