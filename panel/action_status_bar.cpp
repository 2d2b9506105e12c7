#include "panel/action_status_bar.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace panel {

ActionStatusBar::ActionStatusBar(QMainWindow& window)
{
    QStatusBar* bar = window.statusBar();
    bar->setObjectName(QStringLiteral("actionStatusBar"));
    bar->setSizeGripEnabled(false);  // the window has a fixed size
    label_ = new QLabel(bar);
    label_->setObjectName(QStringLiteral("actionVerdict"));
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A long verdict wraps; it never widens the window.
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    label_->setFixedHeight(2 * label_->fontMetrics().lineSpacing() + 2);
    bar->addWidget(label_, 1);
}

void ActionStatusBar::show(const QString& whole)
{
    label_->setText(whole);
    label_->setToolTip(whole);
}

QString ActionStatusBar::text() const { return label_->text(); }

int ActionStatusBar::height() const
{
    const QWidget* bar = label_->parentWidget();
    return bar->sizeHint().height();
}

}  // namespace panel
