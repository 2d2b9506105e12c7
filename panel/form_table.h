#pragma once
// The form as it was drawn: every control's name, what kind of control it is, its
// caption, its place in twips and its font, in the order the controls are made (which
// is also their tab order). The names are the controls' object names and live here
// only: the rest of the panel reaches a control through the Form made from this table,
// by what it does.
#include "panel/toolkit.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace panel {

enum class Role { label, text_box, read_only_box, multi_line_box, button, check_box, grid_box };

struct FormControl {
    std::string name;
    Role role;
    std::string caption;  // UTF-8; a text box's first text
    toolkit::Twips place;
    double points;  // ignored for grid boxes, which keep the toolkit's font
};

const std::vector<FormControl>& form_table();

// The controls of the table made on one widget, each of its own type.
class Form {
public:
    explicit Form(QWidget& parent);

    // The port.
    QLineEdit& port_setting() const;
    QLineEdit& status_line() const;
    QPushButton& change_port() const;
    QPushButton& open_port() const;
    QPushButton& close_port() const;
    QPushButton& quit() const;
    // The word typed by hand, and the two numbers that say where it goes.
    toolkit::MultiLineBox& byte_entry() const;
    QLineEdit& target_module() const;
    QLineEdit& module_count() const;
    QPushButton& confirm() const;
    // Commands to every module.
    QPushButton& display_on() const;
    QPushButton& display_off() const;
    QPushButton& code_b() const;
    QPushButton& no_decoding() const;
    QPushButton& scan_all_digits() const;
    QPushButton& blank_digits() const;
    QCheckBox& display_test() const;
    // The grid: column, row 1..8; its column codes; the button that clears it.
    QCheckBox& grid_box(int column, int row) const;
    QLineEdit& code_box(int column) const;
    QPushButton& clear_grid() const;
    // The form's timer, which works out the column codes; not started.
    QTimer& grid_timer() const { return *timer_; }

private:
    // A name the table does not hold, or a control asked for as another kind than it
    // is, is a fault of the program: it throws.
    QLineEdit& text_box(std::string_view name) const;  // read-only boxes too
    QPushButton& button(std::string_view name) const;
    QCheckBox& check_box(std::string_view name) const;  // the grid's boxes too

    QWidget& control(std::string_view name, std::initializer_list<Role> roles) const;

    struct Made {
        Role role;
        QWidget* widget;
    };
    QTimer* timer_ = nullptr;
    std::map<std::string, Made, std::less<>> made_;
};

}  // namespace panel
