#pragma once
// A layout that lays its items out as a text wraps its words: as many a row as the
// width takes, so that a narrow window keeps every control in view.
#include <QLayout>
#include <QList>

#include <initializer_list>

namespace panel {

class FlowLayout final : public QLayout {
public:
    explicit FlowLayout(int spacing);
    ~FlowLayout() override;
    FlowLayout(const FlowLayout&) = delete;
    FlowLayout& operator=(const FlowLayout&) = delete;

    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override;
    // All in one row.
    QSize sizeHint() const override;
    // One item a row.
    QSize minimumSize() const override;

private:
    // Rows top down, each item centred in its row's height; the height they take.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> items_;
};

// Widgets that stay together in a row of a flow: a label and what it names.
QWidget* flow_group(QWidget* parent, std::initializer_list<QWidget*> members);

}  // namespace panel
