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
    hookup_ = new QLabel(bar);
    hookup_->setObjectName(QStringLiteral("hookupInForce"));
    hookup_->setTextFormat(Qt::PlainText);
    hookup_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hookup_->setToolTip(QStringLiteral("Nastavení adaptéru otevřeného portu (NÁSTROJE → NASTAVENÍ ADAPTÉRU…)"));
    bar->addPermanentWidget(hookup_);
    hookup_->hide();
}

void ActionStatusBar::show_hookup(const QString& summary)
{
    hookup_->setText(summary.isEmpty() ? QString() : QStringLiteral("ADAPTÉR: ") + summary);
    hookup_->setVisible(!summary.isEmpty());
}

QString ActionStatusBar::hookup_text() const { return hookup_->text(); }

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
