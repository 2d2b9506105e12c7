#pragma once
// A frame drawn as the display shows it: lit and dark LEDs, a gap between modules.
#include "chain/frame.h"

#include <QWidget>

namespace panel {

class FramePreview : public QWidget {
    Q_OBJECT
public:
    explicit FramePreview(QWidget* parent = nullptr);

    void setFrame(const chain::Frame& frame);
    const chain::Frame& frame() const { return frame_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    chain::Frame frame_;
};

}  // namespace panel
