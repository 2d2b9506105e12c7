#include "panel/form_table.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>

namespace panel {
namespace {

constexpr double small_points = 8.25;
constexpr double entry_points = 14.25;

std::string numbered(const char* kind, int number) { return kind + std::to_string(number); }

std::string grid_box_name(int column, int row) { return numbered("Check", (column - 1) * 8 + row); }

std::string code_box_name(int column) { return numbered("Text", 4 + column); }

std::vector<FormControl> make_table()
{
    std::vector<FormControl> table = {
        // The port.
        {"Label6", Role::label, "NAVOLENÝ SÉRIOVÝ PORT \" COM \"", {480, 240, 2655, 255}, small_points},
        {"Text1", Role::text_box, "COM1:9600,N,8,1", {120, 480, 3015, 375}, 12},
        {"Label1", Role::label, "sériový port \"com\"", {960, 1200, 1575, 255}, 9.75},
        {"Text2", Role::read_only_box, "", {120, 1440, 3015, 315}, small_points},
        {"Command1", Role::button, "ZMĚNA COM", {3480, 120, 1215, 375}, small_points},
        {"Command8", Role::button, "OTEVŘÍT COM", {3360, 720, 1335, 375}, small_points},
        {"Command9", Role::button, "ZAVŘÍT COM", {3360, 1320, 1335, 375}, small_points},
        {"Command3", Role::button, "UKONČENÍ PROGRAMU", {5280, 120, 1935, 375}, small_points},
        // The word typed by hand.
        {"Label2", Role::label, "ODESLÁNÍ <ENTER>", {3360, 1800, 855, 375}, small_points},
        {"Text3", Role::multi_line_box, "", {3360, 2280, 615, 435}, entry_points},
        {"Label32", Role::label, "ZÁPIS DO IO Č.", {4320, 1800, 615, 375}, small_points},
        {"Text13", Role::text_box, "", {4320, 2280, 615, 495}, entry_points},
        {"Label31", Role::label, " POČET IO", {5280, 2040, 735, 255}, small_points},
        {"Text4", Role::text_box, "", {5400, 2280, 615, 450}, entry_points},
        {"Command4", Role::button, "POTVRZENÍ DAT", {3360, 3000, 1095, 615}, small_points},
        // Commands to the whole chain.
        {"Command5", Role::button, "DISPLEJ ZAP", {5040, 720, 1215, 495}, small_points},
        {"Command6", Role::button, "DISPLEJ VYP", {5040, 1440, 1215, 495}, small_points},
        {"Command10", Role::button, "DISP.ZNAK", {6480, 720, 1095, 495}, small_points},
        {"Command11", Role::button, "DISP.MATICE", {6480, 1440, 1095, 495}, small_points},
        {"Command12", Role::button, "POČET SLOUPCŮ", {6360, 2160, 1215, 615}, small_points},
        {"Command7", Role::button, "VYPNOUT LED", {4680, 3000, 975, 615}, small_points},
        {"Check65", Role::check_box, "TEST DISPLEJE", {3720, 4680, 975, 375}, small_points},
        // The grid.
        {"Label3", Role::label, "ZADÁNÍ DAT PRO OBRAZEC", {600, 2040, 2175, 255}, small_points},
        {"Label14", Role::label, "SLOUPCE", {960, 2280, 1215, 255}, 12},
        {"Label13", Role::label, "ŘÁDKY", {3480, 5280, 855, 255}, 12},
    };
    for (int n = 1; n <= 64; ++n) {
        const int column = (n - 1) / 8 + 1;
        const int row = (n - 1) % 8 + 1;
        const int height = n == 44 ? 195 : 255;  // as the form has it
        table.push_back({grid_box_name(column, row), Role::grid_box, numbered("Check", n),
                         {240 + 360 * (column - 1), 2760 + 360 * (row - 1), 255, height}, 0});
    }
    for (int i = 1; i <= 8; ++i) {
        const std::string digit = std::to_string(i);
        table.push_back({numbered("Label", 22 + i), Role::label, digit, {240 + 360 * (i - 1), 2520, 135, 255}, small_points});
        table.push_back({numbered("Label", 14 + i), Role::label, digit, {3120, 2760 + 360 * (i - 1), 135, 255}, small_points});
    }
    struct CodePlace {
        toolkit::Twips box;
        const char* label_name;
        toolkit::Twips label;
    };
    const CodePlace code_places[8] = {
        {{5880, 3240, 495, 375}, "Label4", {5760, 3000, 855, 255}},
        {{6960, 3240, 495, 375}, "Label5", {6840, 3000, 855, 255}},
        {{5760, 3960, 495, 375}, "Label7", {5640, 3720, 855, 255}},
        {{6960, 3960, 495, 390}, "Label8", {6840, 3720, 855, 255}},
        {{5760, 4680, 495, 390}, "Label9", {5640, 4440, 855, 255}},
        {{6960, 4680, 495, 390}, "Label10", {6840, 4440, 855, 255}},
        {{5760, 5400, 495, 390}, "Label11", {5640, 5160, 855, 255}},
        {{6960, 5400, 495, 390}, "Label12", {6840, 5160, 855, 255}},
    };
    for (int c = 1; c <= 8; ++c) {
        const CodePlace& place = code_places[c - 1];
        table.push_back({code_box_name(c), Role::read_only_box, "", place.box, 12});
        table.push_back({place.label_name, Role::label, numbered("sloupec ", c), place.label, 9});
    }
    table.push_back({"Command2", Role::button, "VYMAZAT SLOUPCE", {3360, 3840, 1095, 615}, small_points});
    return table;
}

QWidget* make(QWidget& parent, const FormControl& c)
{
    const char* name = c.name.c_str();
    const char* caption = c.caption.c_str();
    switch (c.role) {
    case Role::label: return toolkit::label(&parent, name, caption, c.place, c.points);
    case Role::text_box: return toolkit::text_box(&parent, name, caption, c.place, c.points);
    case Role::read_only_box: return toolkit::read_only_box(&parent, name, c.place, c.points);
    case Role::multi_line_box: return toolkit::multi_line_box(&parent, name, c.place, c.points);
    case Role::button: return toolkit::button(&parent, name, caption, c.place, c.points);
    case Role::check_box: return toolkit::check_box(&parent, name, caption, c.place, c.points);
    case Role::grid_box: return toolkit::uncaptioned_box(&parent, name, c.place);
    }
    throw std::logic_error("form control of no kind: " + c.name);
}

}  // namespace

const std::vector<FormControl>& form_table()
{
    static const std::vector<FormControl> table = make_table();
    return table;
}

Form::Form(QWidget& parent)
{
    for (const FormControl& c : form_table())
        made_.emplace(c.name, Made{c.role, make(parent, c)});
    timer_ = new QTimer(&parent);
    timer_->setObjectName(QStringLiteral("Timer1"));
}

QWidget& Form::control(std::string_view name, std::initializer_list<Role> roles) const
{
    const auto found = made_.find(name);
    if (found == made_.end())
        throw std::logic_error("no control of that name on the form: " + std::string(name));
    for (const Role role : roles)
        if (found->second.role == role)
            return *found->second.widget;
    throw std::logic_error("the form's control is of another kind: " + std::string(name));
}

QLineEdit& Form::text_box(std::string_view name) const
{
    return static_cast<QLineEdit&>(control(name, {Role::text_box, Role::read_only_box}));
}

QPushButton& Form::button(std::string_view name) const { return static_cast<QPushButton&>(control(name, {Role::button})); }

QCheckBox& Form::check_box(std::string_view name) const
{
    return static_cast<QCheckBox&>(control(name, {Role::check_box, Role::grid_box}));
}

QLineEdit& Form::port_setting() const { return text_box("Text1"); }
QLineEdit& Form::status_line() const { return text_box("Text2"); }
QPushButton& Form::change_port() const { return button("Command1"); }
QPushButton& Form::open_port() const { return button("Command8"); }
QPushButton& Form::close_port() const { return button("Command9"); }
QPushButton& Form::quit() const { return button("Command3"); }

toolkit::MultiLineBox& Form::byte_entry() const
{
    return static_cast<toolkit::MultiLineBox&>(control("Text3", {Role::multi_line_box}));
}
QLineEdit& Form::target_module() const { return text_box("Text13"); }
QLineEdit& Form::module_count() const { return text_box("Text4"); }
QPushButton& Form::confirm() const { return button("Command4"); }

QPushButton& Form::display_on() const { return button("Command5"); }
QPushButton& Form::display_off() const { return button("Command6"); }
QPushButton& Form::code_b() const { return button("Command10"); }
QPushButton& Form::no_decoding() const { return button("Command11"); }
QPushButton& Form::scan_all_digits() const { return button("Command12"); }
QPushButton& Form::blank_digits() const { return button("Command7"); }
QCheckBox& Form::display_test() const { return check_box("Check65"); }

QCheckBox& Form::grid_box(int column, int row) const { return check_box(grid_box_name(column, row)); }
QLineEdit& Form::code_box(int column) const { return text_box(code_box_name(column)); }
QPushButton& Form::clear_grid() const { return button("Command2"); }

}  // namespace panel
