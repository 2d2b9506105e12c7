#include "panel/terminal.h"

#include "chain/commands.h"
#include "chain/module_commands.h"
#include "chip/registers.h"
#include "panel/byte_entry.h"
#include "panel/module_choice.h"
#include "panel/status_text.h"
#include "panel/toolkit.h"
#include "panel/typed_numbers.h"
#include "port/port.h"
#include "timing/clock.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QStyleOptionFrame>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <string>
#include <utility>

using toolkit::Twips;

namespace {

constexpr int refresh_ms = 100;
constexpr double small_points = 8.25;
constexpr double entry_points = 14.25;
constexpr int progress_refresh_ms = 100;

std::string numbered(const char* kind, int number) { return kind + std::to_string(number); }

}  // namespace

Terminal::Terminal(port::Port& port, timing::Clock& clock, QWidget* parent)
    : QMainWindow(parent), port_(port), clock_(clock), commands_(port, clock)
{
    setObjectName(QStringLiteral("Terminal"));
    setWindowTitle(QStringLiteral("BODOSVIT S MAX7219"));
    form_ = new QWidget(this);
    form_->setObjectName(QStringLiteral("form"));
    setCentralWidget(form_);
    build_menu_bar();
    menu(QStringLiteral("OBRAZEC"));
    menu(QStringLiteral("NÁSTROJE"));

    build_port_controls();
    build_entry_controls();
    build_command_controls();
    build_grid_controls();
    connect_handlers();
    place_form();
    Timer1->start();
}

QMenu* Terminal::menu(const QString& title)
{
    for (QAction* action : menuBar()->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    // Menus go before "PŘERUŠIT", which stays last.
    auto* made = new QMenu(title, menuBar());
    menuBar()->insertMenu(stop_action_, made);
    place_form();
    return made;
}

void Terminal::build_menu_bar()
{
    stop_action_ = menuBar()->addAction(QStringLiteral("PŘERUŠIT"));
    stop_action_->setObjectName(QStringLiteral("stop"));
    stop_action_->setShortcut(QKeySequence(Qt::Key_Escape));
    stop_action_->setShortcutContext(Qt::WindowShortcut);
    stop_action_->setToolTip(QStringLiteral("Zastaví běžící příkaz na hranici slova a zruší čekající (Esc)"));
    connect(stop_action_, &QAction::triggered, this, &Terminal::stop_commands);

    progress_ = new QLabel(menuBar());
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setTextFormat(Qt::PlainText);
    progress_->setContentsMargins(6, 0, 6, 0);
    progress_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    progress_->setFont(menuBar()->font());
    progress_->hide();
    menuBar()->setCornerWidget(progress_, Qt::TopRightCorner);

    progress_timer_ = new QTimer(this);
    progress_timer_->setInterval(progress_refresh_ms);
    connect(progress_timer_, &QTimer::timeout, this, &Terminal::show_progress);
}

// The form keeps its place and size on the screen; the menu bar sits on top of it.
void Terminal::place_form()
{
    const QRect client = toolkit::pixel_rect({2055, 1605, 7800, 5865});
    const int menu_height = menuBar()->sizeHint().height();
    form_->setFixedSize(client.size());
    setGeometry(client.adjusted(0, -menu_height, 0, 0));
}

void Terminal::build_port_controls()
{
    Label6 = toolkit::label(form_, "Label6", "NAVOLENÝ SÉRIOVÝ PORT \" COM \"", {480, 240, 2655, 255}, small_points);
    Text1 = toolkit::text_box(form_, "Text1", "COM1:9600,N,8,1", {120, 480, 3015, 375}, 12);
    Label1 = toolkit::label(form_, "Label1", "sériový port \"com\"", {960, 1200, 1575, 255}, 9.75);
    Text2 = toolkit::read_only_box(form_, "Text2", {120, 1440, 3015, 315}, small_points);
    Command1 = toolkit::button(form_, "Command1", "ZMĚNA COM", {3480, 120, 1215, 375}, small_points);
    Command8 = toolkit::button(form_, "Command8", "OTEVŘÍT COM", {3360, 720, 1335, 375}, small_points);
    Command9 = toolkit::button(form_, "Command9", "ZAVŘÍT COM", {3360, 1320, 1335, 375}, small_points);
    Command3 = toolkit::button(form_, "Command3", "UKONČENÍ PROGRAMU", {5280, 120, 1935, 375}, small_points);
}

void Terminal::build_entry_controls()
{
    toolkit::label(form_, "Label2", "ODESLÁNÍ <ENTER>", {3360, 1800, 855, 375}, small_points);
    Text3 = toolkit::multi_line_box(form_, "Text3", {3360, 2280, 615, 435}, entry_points);
    toolkit::label(form_, "Label32", "ZÁPIS DO IO Č.", {4320, 1800, 615, 375}, small_points);
    Text13 = toolkit::text_box(form_, "Text13", "", {4320, 2280, 615, 495}, entry_points);
    toolkit::label(form_, "Label31", " POČET IO", {5280, 2040, 735, 255}, small_points);
    Text4 = toolkit::text_box(form_, "Text4", "", {5400, 2280, 615, 450}, entry_points);
    Command4 = toolkit::button(form_, "Command4", "POTVRZENÍ DAT", {3360, 3000, 1095, 615}, small_points);
}

void Terminal::build_command_controls()
{
    Command5 = toolkit::button(form_, "Command5", "DISPLEJ ZAP", {5040, 720, 1215, 495}, small_points);
    Command6 = toolkit::button(form_, "Command6", "DISPLEJ VYP", {5040, 1440, 1215, 495}, small_points);
    Command10 = toolkit::button(form_, "Command10", "DISP.ZNAK", {6480, 720, 1095, 495}, small_points);
    Command11 = toolkit::button(form_, "Command11", "DISP.MATICE", {6480, 1440, 1095, 495}, small_points);
    Command12 = toolkit::button(form_, "Command12", "POČET SLOUPCŮ", {6360, 2160, 1215, 615}, small_points);
    Command7 = toolkit::button(form_, "Command7", "VYPNOUT LED", {4680, 3000, 975, 615}, small_points);
    Check65 = toolkit::check_box(form_, "Check65", "TEST DISPLEJE", {3720, 4680, 975, 375}, small_points);
}

void Terminal::build_grid_controls()
{
    toolkit::label(form_, "Label3", "ZADÁNÍ DAT PRO OBRAZEC", {600, 2040, 2175, 255}, small_points);
    toolkit::label(form_, "Label14", "SLOUPCE", {960, 2280, 1215, 255}, 12);
    toolkit::label(form_, "Label13", "ŘÁDKY", {3480, 5280, 855, 255}, 12);

    for (int n = 1; n <= 64; ++n) {
        const int column = (n - 1) / 8 + 1;
        const int row = (n - 1) % 8 + 1;
        const std::string name = numbered("Check", n);
        const int height = n == 44 ? 195 : 255;  // as the form has it
        grid_[static_cast<std::size_t>(n - 1)] =
            toolkit::uncaptioned_box(form_, name.c_str(), {240 + 360 * (column - 1), 2760 + 360 * (row - 1), 255, height});
    }
    for (int i = 1; i <= 8; ++i) {
        const std::string digit = std::to_string(i);
        toolkit::label(form_, numbered("Label", 22 + i).c_str(), digit.c_str(), {240 + 360 * (i - 1), 2520, 135, 255},
                       small_points);
        toolkit::label(form_, numbered("Label", 14 + i).c_str(), digit.c_str(), {3120, 2760 + 360 * (i - 1), 135, 255},
                       small_points);
    }

    struct CodeBox {
        Twips box;
        const char* label_name;
        Twips label;
    };
    const CodeBox code_places[8] = {
        {{5880, 3240, 495, 375}, "Label4", {5760, 3000, 855, 255}},
        {{6960, 3240, 495, 375}, "Label5", {6840, 3000, 855, 255}},
        {{5760, 3960, 495, 375}, "Label7", {5640, 3720, 855, 255}},
        {{6960, 3960, 495, 390}, "Label8", {6840, 3720, 855, 255}},
        {{5760, 4680, 495, 390}, "Label9", {5640, 4440, 855, 255}},
        {{6960, 4680, 495, 390}, "Label10", {6840, 4440, 855, 255}},
        {{5760, 5400, 495, 390}, "Label11", {5640, 5160, 855, 255}},
        {{6960, 5400, 495, 390}, "Label12", {6840, 5160, 855, 255}},
    };
    for (int c = 0; c < 8; ++c) {
        const auto& place = code_places[c];
        code_boxes_[static_cast<std::size_t>(c)] = toolkit::read_only_box(form_, numbered("Text", 5 + c).c_str(), place.box, 12);
        toolkit::label(form_, place.label_name, numbered("sloupec ", c + 1).c_str(), place.label, 9);
    }

    Command2 = toolkit::button(form_, "Command2", "VYMAZAT SLOUPCE", {3360, 3840, 1095, 615}, small_points);

    Timer1 = new QTimer(form_);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(refresh_ms);
}

void Terminal::connect_handlers()
{
    connect(Command8, &QPushButton::clicked, this, &Terminal::Command8_Click);
    connect(Command9, &QPushButton::clicked, this, &Terminal::Command9_Click);
    connect(Command1, &QPushButton::clicked, this, &Terminal::Command1_Click);
    connect(Command3, &QPushButton::clicked, this, &Terminal::Command3_Click);

    // textChanged, not textEdited: the program's own writes count as changes too.
    connect(Text4, &QLineEdit::textChanged, this, &Terminal::Text4_Change);
    connect(Text13, &QLineEdit::textChanged, this, &Terminal::Text13_Change);
    connect(Text3, &toolkit::MultiLineBox::changed, this, &Terminal::Text3_Change);
    connect(Command4, &QPushButton::clicked, this, &Terminal::Command4_Click);

    connect(Command5, &QPushButton::clicked, this, &Terminal::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &Terminal::Command6_Click);
    connect(Command10, &QPushButton::clicked, this, &Terminal::Command10_Click);
    connect(Command11, &QPushButton::clicked, this, &Terminal::Command11_Click);
    connect(Command12, &QPushButton::clicked, this, &Terminal::Command12_Click);
    connect(Command7, &QPushButton::clicked, this, &Terminal::Command7_Click);
    // toggled, not clicked: a value written by the program is a Click as well.
    connect(Check65, &QCheckBox::toggled, this, &Terminal::Check65_Click);

    connect(Timer1, &QTimer::timeout, this, &Terminal::Timer1_Timer);
    connect(&commands_, &panel::CommandRunner::finished, this, &Terminal::command_ended);
    connect(&commands_, &panel::CommandRunner::halted, this, &Terminal::commands_halted);
    connect(&commands_, &panel::CommandRunner::busyChanged, this, [this](bool busy) {
        if (busy) {
            progress_timer_->start();
        } else {
            progress_timer_->stop();
            progress_->hide();
        }
    });
    connect(Command2, &QPushButton::clicked, this, &Terminal::Command2_Click);
}

// The window's own line calls, made only while no command runs.
void Terminal::clear_lines()
{
    port_.rest_lines();
}

void Terminal::close_port()
{
    clear_lines();
    port_.com_close();
    emit portClosed();
}

// Before the window touches the port itself: the running command stops at its next word
// boundary, the queued ones are dropped, and the runner's thread lets go of the port.
void Terminal::settle_commands() { commands_.stop_and_wait(); }

void Terminal::stop_commands() { commands_.stop(); }

void Terminal::show_port_verdict(const QString& verdict)
{
    port_verdict_ = verdict;
    show_verdict(verdict);
    passing_message_ = false;
}

void Terminal::run(panel::CommandRunner::Command command, panel::CommandRunner::Done done)
{
    // A message about an earlier command gives way to the port's state again.
    if (passing_message_)
        show_port_verdict(port_verdict_);
    commands_.run(std::move(command), std::move(done));
}

// A command that would send nothing for want of a module count says so ("not sent:
// module count"), naming the box.
bool Terminal::counted(std::uint64_t passes)
{
    if (passes > 0)
        return true;
    show_verdict(QStringLiteral("NEODESLÁNO: POČET IO"));
    return false;
}

// A port that fails in the middle of a command (a USB adapter pulled out) says so on
// the status line as soon as the command has ended; closing and opening again clears it.
void Terminal::command_ended(panel::Outcome outcome)
{
    if (port_.is_open() && (outcome == panel::Outcome::port_failed || port_.line_fault()))
        show_port_verdict(QStringLiteral("CHYBA PORTU"));
    emit linesDriven();
}

void Terminal::commands_halted(std::size_t dropped)
{
    QString verdict = QStringLiteral("PŘERUŠENO, LINKY V KLIDU");
    if (dropped > 0)
        verdict += QStringLiteral(", ZRUŠENO: %1").arg(dropped);  // the commands queued behind it
    show_verdict(verdict);
}

void Terminal::show_progress()
{
    const QString text = panel::progress_shown(commands_.progress());
    if (text.isEmpty()) {
        progress_->hide();
        return;
    }
    progress_->setText(text);
    // The menu bar places its corner widget only when it is shown: a text grown wider
    // than its place is placed anew.
    if (progress_->isHidden() || progress_->width() < progress_->sizeHint().width())
        progress_->hide();
    progress_->show();
}

namespace {

// Where a line edit draws its text, as QLineEdit::paintEvent works it out.
int text_width(const QLineEdit& box)
{
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.rect = box.rect();
    option.lineWidth = box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (box.isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    const QRect contents = box.style()->subElementRect(QStyle::SE_LineEditContents, &option, &box);
    const QMargins margins = box.textMargins();
    constexpr int inner_margin = 2;  // QLineEdit's own, on either side
    return contents.width() - margins.left() - margins.right() - 2 * inner_margin - 1;
}

bool has_right_to_left(const QString& text)
{
    for (const QChar c : text)
        if (c.direction() == QChar::DirR || c.direction() == QChar::DirAL)
            return true;
    return false;
}

}  // namespace

// A setting or a failure's reason can be longer than the status line. The setting gives
// way first: it is shortened in its middle so that the verdict fits beside it, down to
// its first four characters (the device) and an ellipsis. A verdict longer still shows
// its start. The whole text is the tool tip. A setting written right to left keeps the
// line's order left to right, so the verdict stays last.
void Terminal::show_verdict(const QString& verdict)
{
    passing_message_ = true;  // until the port's own verdict is shown again
    if (verdict.isEmpty()) {  // as before the first open
        Text2->clear();
        Text2->setToolTip(QString());
        return;
    }
    const QString setting = QString::fromStdU16String(panel::shown_harmlessly(Text1->text().toStdU16String()));
    const QString shown_verdict = QString::fromStdU16String(panel::shown_harmlessly(verdict.toStdU16String()));
    const QString separator = QStringLiteral(" : ");
    const QString whole = setting + separator + shown_verdict;

    const QFontMetrics metrics(Text2->font());
    const QString ellipsis = QStringLiteral("…");
    const QString device = setting.left(setting.size() > 4 && setting[3].isHighSurrogate() ? 5 : 4);
    const int setting_room = std::max(text_width(*Text2) - metrics.horizontalAdvance(separator + shown_verdict),
                                      metrics.horizontalAdvance(device + ellipsis));
    QString short_setting = setting;
    if (metrics.horizontalAdvance(setting) > setting_room) {
        const QString rest =
            metrics.elidedText(setting.mid(device.size()), Qt::ElideMiddle, setting_room - metrics.horizontalAdvance(device));
        short_setting = device + (rest.isEmpty() ? ellipsis : rest);
    }
    QString text = short_setting + separator + shown_verdict;
    if (has_right_to_left(setting))
        text.prepend(QChar(0x200E));  // a left-to-right mark: the line reads left to right

    Text2->setLayoutDirection(Qt::LeftToRight);
    Text2->setText(text);
    Text2->setCursorPosition(0);
    Text2->setToolTip(Qt::mightBeRichText(whole) ? QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(whole.toHtmlEscaped())
                                                 : whole);
}

void Terminal::Command8_Click()
{
    settle_commands();
    if (port_.is_open())
        emit portClosed();  // com_open closes it first
    port_.com_open(Text1->text().toStdString());
    clear_lines();
    if (!port_.is_open())
        show_port_verdict(QStringLiteral("NELZE OTEVŘÍT: ") +
                          QString::fromUtf8(port_.open_error()));  // UTF-8, the system's text too
    else if (port_.line_fault())
        show_port_verdict(QStringLiteral("CHYBA PORTU"));
    else
        show_port_verdict(QStringLiteral("OTEVŘEN"));
    Timer1->setInterval(refresh_ms);
    clock_.timer_init();
    if (port_.is_open())
        emit portOpened();
}

void Terminal::Command9_Click()
{
    settle_commands();
    close_port();
    show_port_verdict(QStringLiteral("ZAVŘEN"));
}

void Terminal::Command1_Click() { Command9_Click(); }

void Terminal::Command3_Click()
{
    settle_commands();
    close_port();
    emit unloaded();
    // Ends the event loop without closing the window, so no unload handling runs. Outside
    // a running loop (a test driving the window) exit() would only make the next loop
    // return at once, so it is left out there.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

void Terminal::closeEvent(QCloseEvent* event)
{
    settle_commands();
    close_port();
    emit unloaded();
    event->accept();
}

void Terminal::Text4_Change() { ic_count_ = toolkit::number_in(Text4->text()); }

void Terminal::Text13_Change() { target_ic_ = toolkit::number_in(Text13->text()); }

void Terminal::Text3_Change()
{
    // Only the end of the text counts, so only the end is read: typing stays cheap
    // whatever the box holds.
    const auto number = panel::byte_entry_number(Text3->tail(panel::byte_entry_window).toStdU16String());
    if (!number)
        return;
    const std::uint8_t byte = panel::byte_of(*number);
    data_value_ = byte;
    hand_entry_.shifted(byte);
    run([byte](chain::Link& link) { chain::shift_then_rest(link, byte); });
}

// The word typed by hand goes to the module named and to no other: it is sent again
// whole, behind No-Op words for the modules past it and followed by No-Op words for
// those before it, so no module latches what earlier traffic left in its shift register.
// A count or target that names no module sends nothing and says which box is wrong.
void Terminal::Command4_Click()
{
    const auto choice = panel::module_choice(ic_count_, target_ic_);
    if (const auto* refused = std::get_if<panel::Refusal>(&choice)) {
        show_verdict(QString::fromStdString(refused->text));
        return;
    }
    const auto word = hand_entry_.word();
    if (!word) {
        show_verdict(QString::fromUtf8(panel::no_word_text));
        return;
    }
    const panel::ModuleChoice named = std::get<panel::ModuleChoice>(choice);
    Text3->setText(QString());
    hand_entry_.forget();
    run([named, sent = chain::Word{(*word)[0], (*word)[1]}](chain::Link& link) {
        chain::write_module(link, named.module, named.modules, sent);
    });
}

void Terminal::broadcast(std::uint8_t register_address, std::uint8_t value)
{
    const std::uint64_t passes = panel::passes_of(ic_count_);
    if (!counted(passes))
        return;
    hand_entry_.forget();  // these words push the hand-entered bytes out of the chain
    run([register_address, value, passes](chain::Link& link) { chain::broadcast(link, register_address, value, passes); });
}

void Terminal::Command5_Click() { broadcast(chip::reg::shutdown, 1); }

void Terminal::Command6_Click() { broadcast(chip::reg::shutdown, 0); }

void Terminal::Command10_Click() { broadcast(chip::reg::decode_mode, 0xFF); }

void Terminal::Command11_Click() { broadcast(chip::reg::decode_mode, 0); }

void Terminal::Command12_Click() { broadcast(chip::reg::scan_limit, 7); }

void Terminal::Command7_Click()
{
    const std::uint64_t passes = panel::passes_of(ic_count_);
    if (!counted(passes))
        return;
    hand_entry_.forget();
    run([passes](chain::Link& link) { chain::clear_digits(link, passes); });
}

void Terminal::Check65_Click() { broadcast(chip::reg::display_test, toolkit::value_of(*Check65) == 1 ? 1 : 0); }

QCheckBox* Terminal::grid_box(int column, int row) const
{
    return grid_[static_cast<std::size_t>((column - 1) * 8 + (row - 1))];
}

void Terminal::Timer1_Timer()
{
    for (int column = 1; column <= 8; ++column) {
        int code = 0;
        for (int row = 1; row <= 8; ++row)
            code += toolkit::value_of(*grid_box(column, row)) << (row - 1);
        const auto index = static_cast<std::size_t>(column - 1);
        column_code_[index] = code;
        // Writing the same digits again would change nothing the operator can see, but
        // Qt would repaint the box ten times a second.
        const QString text = toolkit::decimal(code);
        if (code_boxes_[index]->text() != text)
            code_boxes_[index]->setText(text);
    }
    emit ticked();
}

void Terminal::Command2_Click()
{
    for (QCheckBox* box : grid_)
        if (toolkit::value_of(*box) == 1)
            box->setChecked(false);
}
