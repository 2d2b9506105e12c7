// bodosvit: a control panel for a chain of MAX7219 LED drivers on a serial port's
// modem-control lines. The window opens with the port closed; nothing is read or kept.
#include "panel/chain_window_host.h"
#include "panel/terminal.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Terminal terminal;
    attach_chain_window(terminal);
    terminal.show();
    return QApplication::exec();
}
