#pragma once
// The modules of a virtual chain lit as the chips would light them, with their registers.
#include "sim/display.h"

#include <QFont>
#include <QPixmap>
#include <QPolygonF>
#include <QRect>
#include <QStaticText>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

namespace sim {
class VirtualChain;
}

namespace panel {

// How modules are drawn; real chains are built of one kind.
enum class Face { matrix, digits };

// The modules side by side, module 1 (nearest the port) on the left, each with its
// registers in hexadecimal beneath it.
class ModulesView : public QWidget {
    Q_OBJECT
public:
    explicit ModulesView(const sim::VirtualChain& chain, QWidget* parent = nullptr);

    void setFace(Face face);
    Face face() const { return face_; }
    // Re-reads the registers; the LEDs are worked out afresh on every paint.
    void chainChanged();

    // Where a module's LEDs are drawn, for whoever checks the picture.
    QPointF matrixLedCentre(int module, unsigned column, unsigned row) const;
    QPointF segmentCentre(int module, unsigned digit, sim::Segment segment) const;
    // The register lines shown beneath a module.
    QStringList registerLines(int module) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct SegmentShape {
        QPolygonF outline;  // in a digit's own coordinates
        QRect bounds;       // whole pixels around it
    };

    void layOut();
    void makeSprites();
    QRect panelRect(int module) const;
    QPointF digitOrigin(int module, unsigned digit) const;
    int panelWidth() const { return 8 * cell_ + 2 * pad_; }
    int panelHeight() const;
    int digitHeight() const;
    int captionHeight() const;
    int textHeight() const;
    int moduleLeft(int module) const;

    const sim::VirtualChain& chain_;
    Face face_ = Face::matrix;
    QFont caption_font_;
    QFont register_font_;
    int cell_ = 20;
    int module_width_ = 160;
    // Sprites by state: 0 dark, 1 + brightness step when lit.
    std::array<QPixmap, 17> led_;
    std::array<std::array<QPixmap, 17>, 8> segment_;
    std::array<SegmentShape, 8> shapes_;
    QPixmap dark_module_;
    int pad_ = 6;
    std::vector<QStaticText> captions_;
    std::vector<std::array<QStaticText, 4>> register_text_;
    std::vector<std::array<std::uint8_t, 16>> shown_registers_;
};

}  // namespace panel
