#pragma once
// The form's 8 × 8 grid of check boxes and the code of each column beside it, worked
// out ten times a second as the form always has; VYMAZAT SLOUPCE clears the grid.
#include "chain/pattern.h"

#include <QObject>

#include <array>

class QCheckBox;
class QLineEdit;
class QTimer;

namespace panel {

class Form;

class PatternGrid : public QObject {
    Q_OBJECT
public:
    PatternGrid(const Form& form, QObject* parent);

    // The check box in column 1..8 (left to right) and row 1..8 (top to bottom).
    QCheckBox& box(int column, int row) const;
    // The codes as the column boxes show them, bit 0 the top row.
    const std::array<int, 8>& column_codes() const { return column_codes_; }
    // What the grid shows, and a pattern drawn into it with its codes at once.
    chain::Pattern pattern() const;
    void draw(const chain::Pattern& pattern);

    // The tick that works out the codes; its interval is set anew when a port is opened.
    QTimer& refresh_timer() const { return *refresh_; }
    static constexpr int refresh_ms = 100;

public slots:
    void Timer1_Timer();    // column codes of the grid
    void Command2_Click();  // clear the grid

signals:
    void ticked();

private:
    std::array<QCheckBox*, 64> boxes_{};     // column by column
    std::array<QLineEdit*, 8> code_boxes_{};
    std::array<int, 8> column_codes_{};
    QTimer* refresh_ = nullptr;
};

}  // namespace panel
