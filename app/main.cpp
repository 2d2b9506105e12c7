// bodosvit: a control panel for a chain of MAX7219 LED drivers on a serial port's
// modem-control lines. The window opens with the port closed, whatever port setting it
// remembers from the last run.
#include "app/qt_translations.h"
#include "app/stop_signals.h"
#include "panel/adapter_settings_dialog.h"
#include "panel/brightness_dialog.h"
#include "panel/chain_window_host.h"
#include "panel/connection_guide.h"
#include "panel/display_menu.h"
#include "panel/find_timing_action.h"
#include "panel/pattern_menu.h"
#include "panel/self_test_dialog.h"
#include "panel/terminal.h"
#include "panel/text_dialog.h"
#include "port/port.h"
#include "port/state_folder.h"
#include "settings/store.h"
#include "sim/virtual_chain.h"
#include "timing/clock.h"
#include "timing/sleeper.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("bodosvit"));
    // --version prints this after the name: the version, then the licence.
    QCoreApplication::setApplicationVersion(
        QStringLiteral(BODOSVIT_VERSION "\nLicence MIT, © 2026 bodosvit developers; bez jakékoli záruky."));
    QGuiApplication::setDesktopFileName(QStringLiteral("bodosvit"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Ovládací panel řetězce budičů LED MAX7219 na řídicích linkách sériového portu."));
    parser.addHelpOption();
    parser.addVersionOption();

    // --help and --version answer without a display; Qt's own options (-platform …)
    // are taken out of argv by QApplication, and whatever remains is refused.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    parser.parse(arguments);
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version"))) {
        QCoreApplication answer(argc, argv);
        parser.process(answer);
    }

    QApplication app(argc, argv);
    parser.process(app);
    install_qt_czech(app);  // without it Qt's dialogs stay in English, and all else works
    timing::Counter& counter = timing::platform_counter();
    // Commands sleep through most of each wait and spin only its end: the same precision
    // as spinning all the way for a tenth of the processor (BENCHMARKS.md).
    timing::Clock clock(counter, &timing::platform_sleeper());
    // Opening a SIM port raises DTR and RTS, as the system does with a real one.
    sim::VirtualChains virtual_chains(true);
    port::Port port(counter, &virtual_chains);
    // SIM ports keep their chains where the command line keeps them, and the settings
    // file is the command line's too.
    Terminal terminal(port, clock, port::state_folder(port::process_environment()), settings::default_file());
    attach_pattern_menu(terminal);
    attach_display_menu(terminal);
    attach_brightness_dialog(terminal);
    attach_text_dialog(terminal);
    attach_self_test_dialog(terminal);
    // How the port is hooked to its chain.
    attach_adapter_settings_dialog(terminal);
    attach_connection_guide(terminal);
    attach_find_timing_action(terminal);

    attach_chain_window(terminal);  // last in NÁSTROJE
    app::quit_on_stop_request(terminal);
    terminal.show();
    return QApplication::exec();
}
