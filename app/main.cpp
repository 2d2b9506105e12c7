// bodosvit: a control panel for a chain of MAX7219 LED drivers on a serial port's
// modem-control lines. The window opens with the port closed; nothing is read or kept.
#include "panel/chain_window.h"
#include "panel/terminal.h"
#include "port/port.h"
#include "sim/virtual_chain.h"
#include "timing/clock.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    timing::Counter& counter = timing::platform_counter();
    timing::Clock clock(counter);
    sim::VirtualChains virtual_chains;
    port::Port port(counter, &virtual_chains);
    Terminal terminal(port, clock);
    attach_chain_window(terminal);
    terminal.show();
    return QApplication::exec();
}
