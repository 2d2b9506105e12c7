// The status bar under the form, the refusal of every send while no port is open, and
// a SIM port's chain kept between runs of the panel, on the real window.
#include "window_fixture.h"

#include "chip/registers.h"
#include "panel/action_status_bar.h"
#include "panel/menu_parts.h"
#include "panel/brightness_dialog.h"
#include "panel/module_choice.h"
#include "panel/pattern_menu.h"
#include "panel/self_test_dialog.h"
#include "panel/text_dialog.h"
#include "port/sim_state.h"
#include "port/system_error_text.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace panel_testing {
namespace {

class ActionStatusTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        attach_pattern_menu(*window);
        attach_brightness_dialog(*window);
        attach_text_dialog(*window);
        attach_self_test_dialog(*window);
    }

    QString bar() const { return window->action_bar().text(); }

    // Every way a send starts: the form's buttons and Enter, the confirm, the menus and
    // the dialogs.
    struct Send {
        const char* name;
        std::function<void()> start;
    };
    std::vector<Send> every_send()
    {
        const auto button = [this](const char* name) { return [this, name] { click(name); }; };
        return {
            {"DISPLEJ ZAP", button("Command5")},
            {"DISPLEJ VYP", button("Command6")},
            {"DISP.ZNAK", button("Command10")},
            {"DISP.MATICE", button("Command11")},
            {"POČET SLOUPCŮ", button("Command12")},
            {"VYPNOUT LED", button("Command7")},
            {"TEST DISPLEJE", button("Check65")},
            {"Enter", [this] { enter_line(QStringLiteral("12")); }},
            {"POTVRZENÍ DAT",
             [this] {
                 enter_line(QStringLiteral("1"));
                 enter_line(QStringLiteral("15"));
                 click("Command4");
             }},
            {"pattern to the module", [this] { action("sendPatternToTarget").trigger(); }},
            {"pattern to all", [this] { action("sendPatternToAll").trigger(); }},
            {"brightness",
             [this] {
                 action("brightness").trigger();
                 press(attached_brightness_dialog(*window), "send");
             }},
            {"text",
             [this] {
                 action("sevenSegmentText").trigger();
                 auto* dialog = attached_text_dialog(*window);
                 QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("text")), QStringLiteral("12"));
                 press(dialog, "send");
             }},
            {"self-test", [this] { press(&show_attached_dialog<panel::SelfTestDialog>(*window), "start"); }},
        };
    }
    QString findings_text()
    {
        auto* dialog = attached_part<panel::SelfTestDialog>(*window);
        return dialog ? dialog->findChild<QTextBrowser*>(QStringLiteral("findings"))->toPlainText() : QString();
    }
    QAction& action(const char* name) { return control<QAction>(name); }
    void press(QWidget* dialog, const char* button)
    {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    }

    QTemporaryDir files;
};

TEST_F(ActionStatusTest, WithNoPortOpenEverySendIsRefusedAtOnceAndNothingIsQueued)
{
    type_into("Text4", QStringLiteral("2"));
    type_into("Text13", QStringLiteral("1"));
    QSignalSpy finished(&window->commands(), &panel::CommandRunner::finished);
    QSignalSpy busy(&window->commands(), &panel::CommandRunner::busyChanged);
    for (const Send& send : every_send()) {
        SCOPED_TRACE(send.name);
        control<QLineEdit>("Text2").clear();
        window->action_bar().show(QString());
        send.start();
        EXPECT_TRUE(window->commands().idle());
        EXPECT_FALSE(window->commands().progress().running);
        EXPECT_TRUE(text_of("Text2").endsWith(QStringLiteral(" : PORT NENÍ OTEVŘEN"))) << text_of("Text2").toStdString();
        EXPECT_EQ(bar(), QStringLiteral("COM1:9600,N,8,1 : PORT NENÍ OTEVŘEN"));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(busy.count(), 0);
    EXPECT_TRUE(window->progress_label().isHidden());
    EXPECT_TRUE(chains.chain(2)->events().empty());
    // The self-test dialog says what to do instead of waiting for a test never queued.
    auto* test = attached_part<panel::SelfTestDialog>(*window);
    ASSERT_NE(test, nullptr);
    EXPECT_FALSE(test->running());
}

TEST_F(ActionStatusTest, EachSendSaysInTheBarWhatWentWhereOnceItIsLatched)
{
    open_chain(4);
    type_into("Text4", QStringLiteral("4"));
    type_into("Text13", QStringLiteral("3"));
    const QString took = QStringLiteral(" \\((\\d+ ms|\\d+,\\d s)\\)$");
    struct Case {
        const char* name;
        std::function<void()> act;
        QString said;  // before the time it took
    };
    const Case cases[] = {
        {"DISPLEJ ZAP", [&] { click("Command5"); }, QStringLiteral("DISPLEJ ZAP: odesláno do všech 4 modulů")},
        {"VYPNOUT LED", [&] { click("Command7"); }, QStringLiteral("VYPNOUT LED: odesláno do všech 4 modulů")},
        {"TEST DISPLEJE", [&] { click("Check65"); }, QStringLiteral("TEST DISPLEJE ZAP: odesláno do všech 4 modulů")},
        {"Enter", [&] { enter_line(QStringLiteral("10")); }, QStringLiteral("BAJT 10: odesláno do řetězce")},
        {"confirm",
         [&] {
             enter_line(QStringLiteral("5"));
             click("Command4");
         },
         QStringLiteral("REGISTR 10 = 5: odesláno do modulu 3")},
        {"pattern", [&] { action("sendPatternToTarget").trigger(); }, QStringLiteral("OBRAZEC: odesláno do modulu 3")},
        {"pattern to all", [&] { action("sendPatternToAll").trigger(); }, QStringLiteral("OBRAZEC: odesláno do všech 4 modulů")},
        {"brightness",
         [&] {
             action("brightness").trigger();
             auto* dialog = attached_brightness_dialog(*window);
             dialog->setLevel(9);
             dialog->setToEveryModule(false);
             dialog->send();
         },
         QStringLiteral("JAS 9: odesláno do modulu 3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        finish_commands();
        EXPECT_TRUE(bar().startsWith(c.said)) << bar().toStdString();
        EXPECT_TRUE(QRegularExpression(took).match(bar()).hasMatch()) << bar().toStdString();
        EXPECT_EQ(text_of("Text2"), QStringLiteral("SIM4 : OTEVŘEN")) << "the box keeps the port's verdict";
    }

    const QString path = files.filePath(QStringLiteral("obrazec.txt"));
    ASSERT_TRUE(attached_pattern_menu(*window)->saveFile(path));
    EXPECT_EQ(bar(), QStringLiteral("OBRAZEC uložen: ") + QDir::toNativeSeparators(path));
}

// The verdicts the box cuts for want of room are whole in the bar.
TEST_F(ActionStatusTest, TheBarHoldsTheWholeVerdictTheBoxCuts)
{
    // Refused: a name that is no port.
    type_into("Text1", QStringLiteral("XYZ1:9600,N,8,1"));
    click("Command8");
    const QString refused = QStringLiteral("XYZ1:9600,N,8,1 : NELZE OTEVŘÍT: ") + QString::fromUtf8(port->open_error());
    EXPECT_EQ(bar(), refused);
    EXPECT_TRUE(bar().contains(QStringLiteral("zkuste SIM1–SIM9")));
    EXPECT_NE(text_of("Text2"), refused) << "the box is narrower than this";
    EXPECT_EQ(control<QLineEdit>("Text2").toolTip(), refused);

    // Stopped, with a command dropped behind it.
    type_into("Text1", QStringLiteral("SIM4:9600,N,8,1"));
    click("Command8");
    type_into("Text4", QStringLiteral("4"));
    counter.hold_soon();
    click("Command5");
    ASSERT_TRUE(counter.wait_held());
    click("Command6");
    window->stop_commands();
    counter.release();
    finish_commands();
    EXPECT_EQ(bar(), QStringLiteral("SIM4:9600,N,8,1 : PŘERUŠENO, LINKY V KLIDU, ZRUŠENO: 1"));
    EXPECT_TRUE(text_of("Text2").endsWith(QStringLiteral(" : PŘERUŠENO, LINKY V KLIDU, ZRUŠENO: 1")));
    EXPECT_NE(text_of("Text2"), bar());

    // A box that names no module.
    type_into("Text13", QStringLiteral("7"));
    action("sendPatternToTarget").trigger();
    EXPECT_EQ(bar(), QStringLiteral("SIM4:9600,N,8,1 : ZÁPIS DO IO Č. musí být celé číslo od 1 do 4 (POČET IO)"));
}

TEST_F(ActionStatusTest, ChangingThePortNamesThePortItClosedInTheBar)
{
    for (const char* button : {"Command1", "Command9"}) {
        SCOPED_TRACE(button);
        open_chain(4);
        type_into("Text1", QStringLiteral("COM1:9600,N,8,1"));  // typed, never opened
        click(button);
        EXPECT_FALSE(port->is_open());
        EXPECT_EQ(text_of("Text2"), QStringLiteral("COM1:9600,N,8,1 : ZAVŘEN")) << "the form's own words";
        EXPECT_EQ(bar(), QStringLiteral("SIM4 : ZAVŘEN"));
    }
    click("Command9");  // nothing open: nothing to name but the setting
    EXPECT_EQ(bar(), QStringLiteral("COM1:9600,N,8,1 : ZAVŘEN"));
}

TEST_F(ActionStatusTest, OpeningASimPortWithNoModuleCountSaysHowManyItHas)
{
    open_chain(4);
    EXPECT_EQ(text_of("Text2"), QStringLiteral("SIM4 : OTEVŘEN"));
    EXPECT_EQ(bar(), QStringLiteral("SIM4 : OTEVŘEN, virtuální řetězec má 4 moduly (zapište do POČET IO)"));
    type_into("Text4", QStringLiteral("4"));
    open_chain(4);
    EXPECT_EQ(bar(), QStringLiteral("SIM4 : OTEVŘEN"));
}

// A second run of the program: its own chains, port and window, the same state folder.
struct SecondRun {
    // Its setting names `port_name` from the start: the form's default is this machine's
    // console, never to be opened.
    SecondRun(timing::Counter& counter, std::filesystem::path folder, const QString& port_name)
        : port(counter, &chains), clock(counter), window(port, clock, std::move(folder))
    {
        window.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(port_name);
    }
    sim::VirtualChains chains;
    port::Port port;
    timing::Clock clock;
    Terminal window;
};

TEST_F(ActionStatusTest, ASimChainIsKeptForTheNextRunAndHeldFromASecondOne)
{
    sim::VirtualChain& chain = open_chain(3);
    type_into("Text4", QStringLiteral("3"));
    click("Command5");
    click("Command10");
    finish_commands();
    ASSERT_FALSE(chain.chips().module(2).in_shutdown());

    // While this window holds SIM3 another program is refused it, as a real port.
    SecondRun second(counter, sim_state_folder(), QStringLiteral("SIM3"));
    ASSERT_EQ(second.window.findChild<QLineEdit*>(QStringLiteral("Text1"))->text(), QStringLiteral("SIM3"));
    second.window.port_controls().Command8_Click();
    EXPECT_FALSE(second.port.is_open());
    EXPECT_EQ(second.window.action_bar().text().toStdString(), "SIM3 : NELZE OTEVŘÍT: " + port::errno_text(EBUSY));

    click("Command9");  // saved and let go
    second.window.form_commands().set_module_count(3);
    second.window.port_controls().Command8_Click();
    ASSERT_TRUE(second.port.is_open());
    const sim::VirtualChain& kept = *second.chains.chain(3);
    EXPECT_FALSE(kept.chips().module(2).in_shutdown());
    for (int m = 1; m <= 3; ++m)
        EXPECT_EQ(kept.chips().module(m).decode_mode(), 0xFF) << m;
    EXPECT_EQ(second.window.action_bar().text(), QStringLiteral("SIM3 : OTEVŘEN"));

    // Closing the window saves what the second run did and lets the port go.
    second.window.form_commands().Command6_Click();
    second.window.commands().wait_idle();
    second.window.close();
    const auto saved = port::sim_state_files(sim_state_folder(), 3);
    EXPECT_NE(port::claim_sim_port(saved.lock).lock, nullptr);
    sim::VirtualChain read_back(1);
    EXPECT_EQ(port::load_sim_state(saved.state, read_back, "SIM3"), "");
    ASSERT_EQ(read_back.modules(), 3);
    EXPECT_TRUE(read_back.chips().module(2).in_shutdown());
    EXPECT_EQ(read_back.chips().module(2).decode_mode(), 0xFF);
}

TEST_F(ActionStatusTest, ADamagedStateFileGivesAFreshChainAndSaysSoOnce)
{
    const auto state = port::sim_state_files(sim_state_folder(), 2);
    QFile damaged(QString::fromStdU16String(state.state.u16string()));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("to není stav řetězce\n");
    damaged.close();
    sim::VirtualChain& chain = *chains.chain(2);
    chain.chips().module(1).set(chip::reg::shutdown, 1);  // what a fresh chain would not hold
    type_into("Text4", QStringLiteral("2"));
    open_chain(2);
    EXPECT_TRUE(chain.chips().module(1).in_shutdown());
    EXPECT_TRUE(bar().startsWith(QStringLiteral("SIM2 : OTEVŘEN; SIM2: uložený stav nelze použít: "))) << bar().toStdString();
    EXPECT_TRUE(bar().endsWith(QStringLiteral(", moduly začínají jako po zapnutí napájení"))) << bar().toStdString();
    click("Command9");
    open_chain(2);
    EXPECT_EQ(bar(), QStringLiteral("SIM2 : OTEVŘEN"));
}

// English inside the Czech: a few words a message of these refusals could slip into.
TEST_F(ActionStatusTest, NoRefusalAUserCanReachSpeaksEnglish)
{
    const QStringList english = {"the", "not", "port is", "open", "closed", "failed", "error", "sent", "refused",
                                 "busy", "unknown", "module", "count", "invalid", "file", "no such", "denied"};
    // The system's own text follows the program's words by design, and a command's name
    // is no word.
    const QStringList not_words = {QString::fromLocal8Bit(std::strerror(ENOENT)),
                                   QString::fromLocal8Bit(std::strerror(EBUSY)), QStringLiteral("bodosvit-cli ports")};
    QStringList said;
    const auto after_action = [&](const std::function<void()>& act) {
        act();
        finish_commands();
        said << text_of("Text2") << bar();
    };
    for (const Send& send : every_send())
        after_action([&] { send.start(); });
    after_action([&] {
        type_into("Text4", QString());
        click("Command5");
    });
    after_action([&] {
        type_into("Text4", QStringLiteral("2"));
        type_into("Text13", QStringLiteral("5"));
        action("sendPatternToTarget").trigger();
    });
    after_action([&] { type_into("Text1", QStringLiteral("XYZ1")); click("Command8"); });
    said << QString::fromUtf8(panel::no_word_text) << findings_text();
    // After the Czech words of a failed open comes the system's own text, in whatever
    // language the system speaks (FormatMessage's under Windows).
    const QRegularExpression system_text(QStringLiteral("(NELZE OTEVŘÍT: [^(]*)\\([^)]*\\)"));
    for (QString message : said) {
        for (const QString& name : not_words)
            message.remove(name);
        message.replace(system_text, QStringLiteral("\\1"));
        for (const QString& word : english)
            EXPECT_FALSE(QRegularExpression(QStringLiteral("\\b%1\\b").arg(word), QRegularExpression::CaseInsensitiveOption)
                             .match(message)
                             .hasMatch())
                << "\"" << word.toStdString() << "\" in: " << message.toStdString();
    }
}

}  // namespace
}  // namespace panel_testing
