#include "panel/flow_layout.h"

#include <QHBoxLayout>
#include <QWidget>

#include <algorithm>

namespace panel {

FlowLayout::FlowLayout(int spacing)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = FlowLayout::takeAt(0))
        delete item;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize FlowLayout::sizeHint() const
{
    QSize row;
    for (QLayoutItem* item : items_) {
        const QSize size = item->sizeHint();
        row.rwidth() += size.width() + (row.width() > 0 ? spacing() : 0);
        row.setHeight(std::max(row.height(), size.height()));
    }
    return row;
}

QSize FlowLayout::minimumSize() const
{
    QSize least;
    for (QLayoutItem* item : items_)
        least = least.expandedTo(item->minimumSize());
    return least;
}

int FlowLayout::arrange(const QRect& rect, bool place) const
{
    int top = rect.top();
    qsizetype first = 0;
    while (first < items_.size()) {
        int width = 0;
        int height = 0;
        qsizetype end = first;
        for (; end < items_.size(); ++end) {
            const QSize size = items_[end]->sizeHint();
            const int wider = width + (end > first ? spacing() : 0) + size.width();
            if (end > first && wider > rect.width())
                break;
            width = wider;
            height = std::max(height, size.height());
        }
        if (place) {
            int left = rect.left();
            for (qsizetype i = first; i < end; ++i) {
                const QSize size = items_[i]->sizeHint();
                items_[i]->setGeometry(QRect(left, top + (height - size.height()) / 2,
                                             std::min(size.width(), rect.width()), size.height()));
                left += size.width() + spacing();
            }
        }
        top += height + spacing();
        first = end;
    }
    return std::max(0, top - spacing() - rect.top());
}

QWidget* flow_group(QWidget* parent, std::initializer_list<QWidget*> members)
{
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget* member : members) {
        member->setParent(holder);
        row->addWidget(member);
    }
    return holder;
}

}  // namespace panel
