#pragma once
// The modules of a virtual chain lit as the chips would light them, with their registers.
#include "panel/module_grid.h"
#include "panel/mounted_modules.h"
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
#include <optional>
#include <vector>

namespace sim {
class ChipChain;
}

namespace panel {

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
    // Matrices drawn as they are mounted, forming one display, while the chain has as
    // many modules as the arrangement; none, or another length, draws them in rows.
    void setMounting(std::optional<MountedModules> mounting);
    bool drawsMounted() const;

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
    std::optional<MountedModules> mounting_;
};

}  // namespace panel
