#pragma once
// The form as it was drawn: every control's name, what kind of control it is, its
// caption, its place in twips and its font, in the order the controls are made (which
// is also their tab order). The names are the controls' object names; the rest of the
// panel reaches a control through the Form made from this table, by its type.
#include "panel/toolkit.h"

#include <QString>

#include <map>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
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

// The names the table gives the grid's boxes and the column codes' boxes.
std::string grid_box_name(int column, int row);  // column, row 1..8
std::string code_box_name(int column);           // 1..8

// The controls of the table made on one widget. A name the table does not hold, or a
// control asked for as another kind than it is, is a fault of the program: it throws.
class Form {
public:
    explicit Form(QWidget& parent);

    // The widget the controls were made on.
    QWidget& widget() const { return parent_; }

    QLabel& label(std::string_view name) const;
    QLineEdit& text_box(std::string_view name) const;  // read-only boxes too
    toolkit::MultiLineBox& multi_line_box(std::string_view name) const;
    QPushButton& button(std::string_view name) const;
    QCheckBox& check_box(std::string_view name) const;  // the grid's boxes too

private:
    QWidget& control(std::string_view name, std::initializer_list<Role> roles) const;

    struct Made {
        Role role;
        QWidget* widget;
    };
    QWidget& parent_;
    std::map<std::string, Made, std::less<>> made_;
};

}  // namespace panel
