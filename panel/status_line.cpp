#include "panel/status_line.h"

#include "panel/status_text.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace panel {
namespace {

// Where a line edit draws its text, as QLineEdit::paintEvent works it out.
int text_width(const QLineEdit& box)
{
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.rect = box.rect();
    option.lineWidth = box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (box.isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    const QRect contents = box.style()->subElementRect(QStyle::SE_LineEditContents, &option, &box);
    const QMargins margins = box.textMargins();
    constexpr int inner_margin = 2;  // QLineEdit's own, on either side
    return contents.width() - margins.left() - margins.right() - 2 * inner_margin - 1;
}

bool has_right_to_left(const QString& text)
{
    for (const QChar c : text)
        if (c.direction() == QChar::DirR || c.direction() == QChar::DirAL)
            return true;
    return false;
}

}  // namespace

void StatusLine::show_port_verdict(const QString& verdict)
{
    port_verdict_ = verdict;
    show(verdict);
    passing_message_ = false;
}

void StatusLine::tell(const QString& whole) const
{
    if (listener_)
        listener_(QString::fromStdU16String(shown_harmlessly(whole.toStdU16String())));
}

void StatusLine::command_starting()
{
    if (passing_message_)
        show_port_verdict(port_verdict_);
}

// A setting or a failure's reason can be longer than the status line. The setting gives
// way first: it is shortened in its middle so that the verdict fits beside it, down to
// its first four characters (the device) and an ellipsis. A verdict longer still shows
// its start. A setting written right to left keeps the line's order left to right, so
// the verdict stays last.
void StatusLine::show(const QString& verdict)
{
    passing_message_ = true;  // until the port's own verdict is shown again
    if (verdict.isEmpty()) {  // as before the first open
        line_.clear();
        line_.setToolTip(QString());
        if (listener_)
            listener_(QString());
        return;
    }
    const QString setting = QString::fromStdU16String(shown_harmlessly(setting_.text().toStdU16String()));
    const QString shown_verdict = QString::fromStdU16String(shown_harmlessly(verdict.toStdU16String()));
    const QString separator = QStringLiteral(" : ");
    const QString whole = setting + separator + shown_verdict;
    if (listener_)
        listener_(whole);

    const QFontMetrics metrics(line_.font());
    const QString ellipsis = QStringLiteral("…");
    const QString device = setting.left(setting.size() > 4 && setting[3].isHighSurrogate() ? 5 : 4);
    const int setting_room = std::max(text_width(line_) - metrics.horizontalAdvance(separator + shown_verdict),
                                      metrics.horizontalAdvance(device + ellipsis));
    QString short_setting = setting;
    if (metrics.horizontalAdvance(setting) > setting_room) {
        const QString rest =
            metrics.elidedText(setting.mid(device.size()), Qt::ElideMiddle, setting_room - metrics.horizontalAdvance(device));
        short_setting = device + (rest.isEmpty() ? ellipsis : rest);
    }
    QString text = short_setting + separator + shown_verdict;
    if (has_right_to_left(setting))
        text.prepend(QChar(0x200E));  // a left-to-right mark: the line reads left to right

    line_.setLayoutDirection(Qt::LeftToRight);
    line_.setText(text);
    line_.setCursorPosition(0);
    line_.setToolTip(Qt::mightBeRichText(whole) ? QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(whole.toHtmlEscaped())
                                                : whole);
}

}  // namespace panel
