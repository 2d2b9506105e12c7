#include "panel/chain_window_sizing.h"

#include "panel/modules_view.h"

#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>

#include <algorithm>

namespace panel {

int wanted_height(const ChainWindowParts& parts, int width)
{
    const QLayout& column = *parts.content.layout();
    const QMargins margins = column.contentsMargins();
    const int inner = width - margins.left() - margins.right();
    const auto height_at = [](const QWidget& widget, int at) {
        return widget.hasHeightForWidth() ? widget.heightForWidth(at) : widget.sizeHint().height();
    };
    return column.heightForWidth(width) - parts.modules.sizeHint().height() + parts.modules.wantedHeight(inner) -
           parts.strip.sizeHint().height() + height_at(parts.strip, inner);
}

void fit_content(const ChainWindowParts& parts)
{
    const QSize room = parts.scroll_area.maximumViewportSize();
    const QLayout& column = *parts.content.layout();
    const int least_width = column.totalMinimumSize().width();
    int width = std::max(room.width(), least_width);
    int height = std::max(room.height(), column.totalMinimumHeightForWidth(width));
    if (height > room.height()) {  // the scroll bar takes some of the width
        width = std::max(room.width() - parts.scroll_area.verticalScrollBar()->sizeHint().width(), least_width);
        height = std::max(room.height(), column.totalMinimumHeightForWidth(width));
    }
    parts.content.resize(width, height);
}

void share_height(const ChainWindowParts& parts)
{
    parts.content.layout()->activate();
    QSplitter& splitter = parts.splitter;
    const int whole = splitter.height() - splitter.handleWidth();
    const int modules_least = parts.modules.minimumSizeHint().height();
    // The strip's bar of buttons may wrap to more rows than its size hint allows for.
    const int wrapped = parts.strip.hasHeightForWidth() ? parts.strip.heightForWidth(splitter.width()) : 0;
    const int wanted = std::max(parts.strip.sizeHint().height(), wrapped);
    const int least = wanted - parts.waveform.sizeHint().height() + parts.waveform.minimumSizeHint().height();
    const int strip = std::max(least, std::min(wanted, whole - modules_least));
    splitter.setSizes({std::max(0, whole - strip), strip});
}

}  // namespace panel
