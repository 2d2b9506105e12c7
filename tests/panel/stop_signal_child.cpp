// A program like bodosvit, with the same answer to the system's stop requests, on the
// virtual chain "SIM9" and a counter that moves only when read. It opens the port and
// starts a broadcast of a million words through the window's handlers, says "running"
// once a few words have gone out, and on its way out reports the lines and the port for
// the test that sent it a signal.
#include "app/stop_signals.h"
#include "panel/form_commands.h"
#include "panel/port_controls.h"
#include "panel/terminal.h"
#include "port/port.h"
#include "sim/virtual_chain.h"
#include "timing/stepping_counter.h"
#include "support/recording.h"
#include "timing/clock.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>
#include <mutex>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    timing::SteppingCounter counter(10'000'000, 0, 10'000);  // 1 ms a read
    timing::Clock clock(counter);
    sim::VirtualChains chains;
    port::Port port(counter, &chains);
    Terminal terminal(port, clock);
    app::quit_on_stop_request(terminal);
    terminal.show();

    terminal.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("SIM9"));
    terminal.port_controls().Command8_Click();
    terminal.findChild<QLineEdit*>(QStringLiteral("Text4"))->setText(QStringLiteral("1000000"));
    terminal.form_commands().Command5_Click();

    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (terminal.commands().progress().done < 3)
            return;
        watch.stop();
        std::puts("running");
        std::fflush(stdout);
    });
    watch.start(1);
    const int code = QApplication::exec();

    sim::VirtualChain& chain = *chains.chain(9);
    std::printf("rest=%d port_open=%d chain_open=%d words=%zu whole=%d\n", testing_support::all_at_rest(chain) ? 1 : 0,
                port.is_open() ? 1 : 0, chain.is_open() ? 1 : 0, chain.latches().size(),
                testing_support::whole_words_then_parked(chain.events()) ? 1 : 0);
    std::fflush(stdout);
    return code;
}
