#pragma once
// The modules of a virtual chain lit as the chips would light them, with their registers.
#include "sim/display.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QPixmap>
#include <QPolygonF>
#include <QRect>
#include <QSize>
#include <QStaticText>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

namespace sim {
class ChipChain;
}

namespace panel {

// How modules are drawn; real chains are built of one kind.
enum class Face { matrix, digits };

// The parts of a module that keep their size whatever the LEDs' size, in pixels.
struct ModuleMetrics {
    int text_width = 0;     // the widest register line
    int caption_height = 0;  // "IO n" above the LEDs
    int text_height = 0;    // the register lines beneath them
    int label_height = 0;   // the digit numbers beneath seven-segment digits
};

// Modules in rows, module 1 at the top left: how many a row, and the LED cell.
struct ModuleGrid {
    int columns = 1;
    int cell = 0;          // one LED, or the width of one seven-segment digit
    bool scrolls = false;  // taller than the space: it scrolls vertically
};

// Sizes of the modules and the gaps between them, for a given cell.
struct ModuleShape {
    static constexpr int margin = 8;
    static constexpr int column_gap = 14;
    static constexpr int row_gap = 12;
    // Below this the LEDs and digits stop being readable; above it they only waste room.
    static constexpr int min_cell = 10;
    static constexpr int max_cell = 48;
    static constexpr int usual_cell = 20;

    static int pad(int cell) { return cell / 3 > 3 ? cell / 3 : 3; }
    static int digitHeight(int cell);
    static QSize panel(int cell, Face face, const ModuleMetrics& metrics);
    static QSize module(int cell, Face face, const ModuleMetrics& metrics);
    // The whole grid of `modules` in rows of `columns`, margins included.
    static QSize grid(int modules, int columns, int cell, Face face, const ModuleMetrics& metrics);
};

// The grid that shows the modules largest in `space`: of every number of columns, the
// one that gives the largest cell with all modules in view (the fewest rows among
// equals). When even the smallest readable cell leaves some out, the grid scrolls
// vertically instead: as many columns as the width takes beside a scroll bar
// `scroll_bar` wide, the cell as large as that width allows while one row still fits
// the height. Nothing ever scrolls sideways but a module wider than the whole space.
ModuleGrid grid_for(QSize space, int modules, Face face, const ModuleMetrics& metrics, int scroll_bar);

// The modules in rows, module 1 (nearest the port) at the top left, each with its
// registers in hexadecimal beneath it; a vertical scroll bar when they cannot all be
// shown readably at once.
class ModulesView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ModulesView(QWidget* parent = nullptr);

    void setFace(Face face);
    Face face() const { return face_; }
    // Takes what the chips show and hold now, and the chain's length, from a chain the
    // caller holds locked; painting never looks at the chain itself.
    void chainChanged(const sim::ChipChain& chips);
    int modules() const { return static_cast<int>(shown_.size()); }

    const ModuleMetrics& metrics() const { return metrics_; }
    const ModuleGrid& grid() const { return grid_; }
    // Where a module is drawn, caption to register lines, in this widget's coordinates
    // at the present scroll position.
    QRect moduleRect(int module) const;
    // Where a module's LEDs are drawn, for whoever checks the picture.
    QPointF matrixLedCentre(int module, unsigned column, unsigned row) const;
    QPointF segmentCentre(int module, unsigned digit, sim::Segment segment) const;
    // The register lines shown beneath a module.
    QStringList registerLines(int module) const;

    // Rows of at most eight at the usual cell; and the height such rows take in a
    // narrower width, where fewer go to a row.
    QSize sizeHint() const override;
    int wantedHeight(int width) const;
    // One module at the smallest readable cell.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct SegmentShape {
        QPolygonF outline;  // in a digit's own coordinates
        QRect bounds;       // whole pixels around it
    };

    void layOut();
    void makeSprites();
    void resizeTo(int modules);
    QPoint moduleTopLeft(int module) const;  // in the viewport
    QRect panelRect(int module) const;       // in the viewport
    QPointF digitOrigin(int module, unsigned digit) const;
    int panelWidth() const { return 8 * cell_ + 2 * pad_; }
    int panelHeight() const;

    Face face_ = Face::matrix;
    QFont caption_font_;
    QFont register_font_;
    ModuleMetrics metrics_;
    ModuleGrid grid_;
    int cell_ = 20;
    int pad_ = 6;
    QSize module_size_;
    // Sprites by state: 0 dark, 1 + brightness step when lit.
    std::array<QPixmap, 17> led_;
    std::array<std::array<QPixmap, 17>, 8> segment_;
    std::array<SegmentShape, 8> shapes_;
    QPixmap dark_module_;
    int sprite_cell_ = 0;  // what the sprites were drawn for
    Face sprite_face_ = Face::matrix;
    std::vector<QStaticText> captions_;
    std::vector<std::array<QStaticText, 4>> register_text_;
    std::vector<std::array<std::uint8_t, 16>> shown_registers_;
    std::vector<sim::ModuleDisplay> shown_;
};

}  // namespace panel
