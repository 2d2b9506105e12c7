// The port setting, status line and the buttons that open, close and change the port
// and end the program, on the virtual chain.
#include "window_fixture.h"

#include "port/device_names.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <functional>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace panel_testing {
namespace {

using sim::Line;
using testing_support::all_at_rest;

// The open error for a name that is neither a device nor a file: the program's words,
// the system's text, and where the virtual ports are.
QString no_such_file_reason();

QString no_such_file_system_text()
{
#ifdef _WIN32
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        ERROR_FILE_NOT_FOUND, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    const QString reason = QString::fromLocal8Bit(text, static_cast<qsizetype>(length)).trimmed();
    LocalFree(text);
    return reason;
#else
    return QString::fromLocal8Bit(std::strerror(ENOENT));
#endif
}

QString no_such_file_reason()
{
    return QStringLiteral("neexistuje (") + no_such_file_system_text()
           + QStringLiteral(") — zkuste SIM1–SIM9 (seznam portů: bodosvit-cli ports)");
}

TEST_F(WindowTest, StartsWithThePortClosedNothingSentAndTheRefreshRunning)
{
    EXPECT_FALSE(port->is_open());
    EXPECT_EQ(port->virtual_chain(), nullptr);
    EXPECT_TRUE(chains.chain(4)->events().empty());
    EXPECT_EQ(text_of("Text1"), QStringLiteral("COM1:9600,N,8,1"));
    EXPECT_TRUE(text_of("Text2").isEmpty());
    auto& timer = control<QTimer>("Timer1");
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 100);
    EXPECT_EQ(window->form_commands().numbers().passes, 0u);
    EXPECT_FALSE(window->form_commands().numbers().target);
}

TEST_F(WindowTest, OpenClearsTheLinesAndShowsTheSettingAsTyped)
{
    type_into("Text1", QStringLiteral("SIM4:9600,N,8,1"));
    click("Command8");
    const sim::VirtualChain& chain = *chains.chain(4);
    EXPECT_EQ(port->virtual_chain(), &chain);
    EXPECT_EQ(text_of("Text2"), QStringLiteral("SIM4:9600,N,8,1 : OTEVŘEN"));
    // The three clears were sent to the open port, in this order.
    const auto& events = chain.events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].line, Line::clk);
    EXPECT_EQ(events[1].line, Line::load);
    EXPECT_EQ(events[2].line, Line::din);
    for (const auto& event : events)
        EXPECT_FALSE(event.level);
}

// Close, change, quit and closing the window each clear the three lines while the port
// is still open, then release it for other programs.
TEST_F(WindowTest, EveryWayOfLeavingThePortClearsTheLinesAndReleasesIt)
{
    struct Case {
        const char* what;
        std::function<void()> leave;
        bool shows_closed;
    };
    const Case cases[] = {
        {"close", [this] { click("Command9"); }, true},
        {"change", [this] { click("Command1"); }, true},
        {"quit", [this] { click("Command3"); }, false},
        {"window closed", [this] { window->close(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make_window();
        sim::VirtualChain& chain = open_chain(4);
        port->dtr(1);
        port->rts(1);
        port->txd(1);
        ASSERT_FALSE(all_at_rest(chain));

        c.leave();
        EXPECT_TRUE(all_at_rest(chain));
        EXPECT_EQ(port->virtual_chain(), nullptr);
        EXPECT_FALSE(port->is_open());
        if (c.shows_closed)
            EXPECT_EQ(text_of("Text2"), QStringLiteral("SIM4 : ZAVŘEN"));
        else
            EXPECT_EQ(text_of("Text2"), QStringLiteral("SIM4 : OTEVŘEN"));
    }
}

TEST_F(WindowTest, CloseBeforeAnyOpenOnlyShowsTheSettingClosed)
{
    click("Command9");
    EXPECT_EQ(text_of("Text2"), QStringLiteral("COM1:9600,N,8,1 : ZAVŘEN"));
    EXPECT_FALSE(port->is_open());
    for (int n = 1; n <= sim::VirtualChains::ports; ++n)
        EXPECT_TRUE(chains.chain(n)->events().empty()) << n;
}

TEST_F(WindowTest, AFailedOpenSaysSoWithTheSystemsReason)
{
    struct Case {
        const char* setting;
        std::function<void()> arrange;
        QString reason;
    };
    const Case cases[] = {
        // Three characters name no device at all.
        {"COM", [] {}, no_such_file_reason()},
        {"SIM4", [this] { chains.chain(4)->open(0); }, QStringLiteral("používá ho jiný program (Device or resource busy)")},
        {"SIM4", [this] { chains.chain(4)->unplug_after(0); }, QStringLiteral("zařízení není připojeno (No such device)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        chains.chain(4)->reset();
        chains.chain(4)->close();
        c.arrange();
        QSignalSpy opened(window.get(), &Terminal::portOpened);

        type_into("Text1", QString::fromLatin1(c.setting));
        click("Command8");
        EXPECT_FALSE(port->is_open());
        EXPECT_EQ(text_of("Text2"), QString::fromLatin1(c.setting) + QStringLiteral(" : NELZE OTEVŘÍT: ") + c.reason);
        EXPECT_EQ(opened.count(), 0);
        // The line shows the start of a long reason, the tool tip all of it.
        const auto* status = window->findChild<QLineEdit*>(QStringLiteral("Text2"));
        EXPECT_EQ(status->cursorPosition(), 0);
        EXPECT_EQ(status->toolTip(), status->text());
    }
    chains.chain(4)->close();
}

TEST_F(WindowTest, OpeningAgainReleasesThePortOpenBefore)
{
    open_chain(4);
    open_chain(2);
    EXPECT_FALSE(chains.chain(4)->is_open());
    EXPECT_TRUE(chains.chain(2)->is_open());
    EXPECT_EQ(text_of("Text2"), QStringLiteral("SIM2 : OTEVŘEN"));
    // Held still, SIM4 would refuse this as busy.
    open_chain(4);
    EXPECT_EQ(text_of("Text2"), QStringLiteral("SIM4 : OTEVŘEN"));
}

TEST_F(WindowTest, OnlyTheFirstFourCharactersOfTheSettingNameTheDevice)
{
    type_into("Text1", QStringLiteral("SIM40:9600,N,8,1"));
    click("Command8");
    EXPECT_EQ(port->virtual_chain(), chains.chain(4));
    EXPECT_EQ(text_of("Text2"), QStringLiteral("SIM40:9600,N,8,1 : OTEVŘEN"));

    // COM10 therefore means COM1. Checked on the name alone: COM1 is this machine's
    // console and is never opened by a test.
    type_into("Text1", QStringLiteral("COM10:9600,N,8,1"));
    const std::string setting = text_of("Text1").toStdString();
    EXPECT_EQ(port::device_path_for(port::first_characters(setting, 4)), std::optional<std::string>("/dev/ttyS0"));
}

TEST_F(WindowTest, APortFailingDuringACommandShowsUntilItIsOpenedAgain)
{
    sim::VirtualChain& chain = open_chain(1);
    type_into("Text4", QStringLiteral("1"));
    chain.unplug_after(5);
    click("Command5");
    finish_commands();
    EXPECT_EQ(text_of("Text2"), QStringLiteral("SIM1 : CHYBA PORTU"));

    click("Command9");
    EXPECT_EQ(text_of("Text2"), QStringLiteral("SIM1 : ZAVŘEN"));
    click("Command5");  // with the port closed it is refused, and there is nothing to fail
    EXPECT_TRUE(window->commands().idle());
    EXPECT_EQ(text_of("Text2"), QStringLiteral("SIM1 : PORT NENÍ OTEVŘEN"));
    chain.replug();
    open_chain(1);
    click("Command5");
    finish_commands();
    EXPECT_EQ(text_of("Text2"), QStringLiteral("SIM1 : OTEVŘEN"));
    EXPECT_FALSE(chain.chips().module(1).in_shutdown());
}

// What a viewer of the virtual chain follows.
TEST_F(WindowTest, SignalsTellWhenThePortOpensClosesAndTheLinesWereDriven)
{
    QSignalSpy opened(window.get(), &Terminal::portOpened);
    QSignalSpy closed(window.get(), &Terminal::portClosed);
    QSignalSpy driven(window.get(), &Terminal::linesDriven);
    QSignalSpy unloaded(window.get(), &Terminal::unloaded);
    sim::VirtualChain* open_when_closed = nullptr;
    QObject::connect(window.get(), &Terminal::portClosed, [&] { open_when_closed = port->virtual_chain(); });

    open_chain(4);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(closed.count(), 0);
    open_chain(2);  // the old port is announced closed while it still is open
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(open_when_closed, chains.chain(4));
    EXPECT_EQ(opened.count(), 2);

    type_into("Text4", QStringLiteral("1"));
    type_into("Text13", QStringLiteral("1"));
    EXPECT_EQ(driven.count(), 0);
    click("Command5");
    enter_line(QStringLiteral("12"));
    enter_line(QStringLiteral("1"));
    click("Command4");
    click("Check65");
    finish_commands();
    EXPECT_EQ(driven.count(), 5);

    click("Command9");
    EXPECT_EQ(closed.count(), 2);
    EXPECT_EQ(unloaded.count(), 0);
    window->close();
    EXPECT_EQ(unloaded.count(), 1);
}

TEST_F(WindowTest, QuitEndsTheRunningProgramWithoutClosingTheWindow)
{
    open_chain(4);
    QSignalSpy unloaded(window.get(), &Terminal::unloaded);
    QTimer press;
    press.setSingleShot(true);
    QObject::connect(&press, &QTimer::timeout, [this] { click("Command3"); });
    QTimer give_up;
    give_up.setSingleShot(true);
    QObject::connect(&give_up, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    press.start(0);
    give_up.start(5000);

    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(window->isVisible());  // no unload handling ran
    EXPECT_EQ(unloaded.count(), 1);
    EXPECT_EQ(port->virtual_chain(), nullptr);
}

TEST_F(WindowTest, QuitOutsideARunningProgramLeavesLaterEventLoopsWorking)
{
    click("Command3");
    QSignalSpy ticks(window.get(), &Terminal::ticked);
    EXPECT_TRUE(ticks.wait(1000));
}

}  // namespace
}  // namespace panel_testing
