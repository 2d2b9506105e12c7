#include "panel/frame_preview.h"

#include <QPainter>

#include <algorithm>

namespace panel {
namespace {

constexpr int module_gap = 3;
constexpr int usual_cell = 7;

int gaps(unsigned pixels) { return static_cast<int>(pixels / chain::Arrangement::module_side) * module_gap; }

}  // namespace

FramePreview::FramePreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("preview"));
    setMinimumHeight(8 * 3);
}

void FramePreview::setFrame(const chain::Frame& frame)
{
    frame_ = frame;
    updateGeometry();
    update();
}

QSize FramePreview::sizeHint() const
{
    return {static_cast<int>(frame_.width()) * usual_cell + gaps(frame_.width()),
            static_cast<int>(frame_.height()) * usual_cell + gaps(frame_.height())};
}

void FramePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(24, 24, 24));
    if (frame_.width() == 0 || frame_.height() == 0)
        return;
    // The largest whole cell that fits, centred.
    const int cell = std::max(1, std::min((width() - gaps(frame_.width())) / static_cast<int>(frame_.width()),
                                          (height() - gaps(frame_.height())) / static_cast<int>(frame_.height())));
    const int drawn_width = static_cast<int>(frame_.width()) * cell + gaps(frame_.width());
    const int drawn_height = static_cast<int>(frame_.height()) * cell + gaps(frame_.height());
    const QPoint origin((width() - drawn_width) / 2, (height() - drawn_height) / 2);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor lit(255, 60, 40);
    const QColor dark(70, 30, 28);
    for (unsigned y = 0; y < frame_.height(); ++y)
        for (unsigned x = 0; x < frame_.width(); ++x) {
            const QPointF corner(origin.x() + static_cast<int>(x) * cell + gaps(x),
                                 origin.y() + static_cast<int>(y) * cell + gaps(y));
            painter.setBrush(frame_.lit(x, y) ? lit : dark);
            painter.drawEllipse(QRectF(corner, QSizeF(cell, cell)).adjusted(0.5, 0.5, -0.5, -0.5));
        }
}

}  // namespace panel
