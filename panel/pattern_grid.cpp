#include "panel/pattern_grid.h"

#include "panel/form_table.h"
#include "panel/toolkit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace panel {

PatternGrid::PatternGrid(const Form& form, QObject* parent) : QObject(parent)
{
    for (int column = 1; column <= 8; ++column) {
        for (int row = 1; row <= 8; ++row)
            boxes_[static_cast<std::size_t>((column - 1) * 8 + (row - 1))] = &form.grid_box(column, row);
        code_boxes_[static_cast<std::size_t>(column - 1)] = &form.code_box(column);
    }
    refresh_ = &form.grid_timer();
    refresh_->setInterval(refresh_ms);
    connect(refresh_, &QTimer::timeout, this, &PatternGrid::Timer1_Timer);
    connect(&form.clear_grid(), &QPushButton::clicked, this, &PatternGrid::Command2_Click);
}

QCheckBox& PatternGrid::box(int column, int row) const
{
    return *boxes_[static_cast<std::size_t>((column - 1) * 8 + (row - 1))];
}

chain::Pattern PatternGrid::pattern() const
{
    chain::Pattern pattern;
    for (unsigned column = 0; column < 8; ++column)
        for (unsigned row = 0; row < 8; ++row)
            pattern.set(column, row, toolkit::value_of(box(static_cast<int>(column) + 1, static_cast<int>(row) + 1)) != 0);
    return pattern;
}

void PatternGrid::draw(const chain::Pattern& pattern)
{
    for (unsigned column = 0; column < 8; ++column)
        for (unsigned row = 0; row < 8; ++row)
            box(static_cast<int>(column) + 1, static_cast<int>(row) + 1).setChecked(pattern.lit(column, row));
    Timer1_Timer();  // the column codes at once, not at the next tick
}

void PatternGrid::Timer1_Timer()
{
    for (int column = 1; column <= 8; ++column) {
        int code = 0;
        for (int row = 1; row <= 8; ++row)
            code += toolkit::value_of(box(column, row)) << (row - 1);
        const auto index = static_cast<std::size_t>(column - 1);
        column_codes_[index] = code;
        // Writing the same digits again would change nothing the operator can see, but
        // Qt would repaint the box ten times a second.
        const QString text = toolkit::decimal(code);
        if (code_boxes_[index]->text() != text)
            code_boxes_[index]->setText(text);
    }
    emit ticked();
}

void PatternGrid::Command2_Click()
{
    for (QCheckBox* box : boxes_)
        if (toolkit::value_of(*box) == 1)
            box->setChecked(false);
}

}  // namespace panel
