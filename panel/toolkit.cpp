#include "panel/toolkit.h"

#include "panel/number_text.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace toolkit {

int pixels(int twips) { return static_cast<int>(std::lround(static_cast<double>(twips) / twips_per_pixel)); }

QRect pixel_rect(Twips place)
{
    return QRect(pixels(place.left), pixels(place.top), pixels(place.width), pixels(place.height));
}

QFont arial(double points)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);  // where no Arial or alias is installed
    font.setPointSizeF(points);
    return font;
}

double number_in(const QString& text) { return panel::text_to_number(text.toStdU16String()); }

QString decimal(long long value) { return QString::fromStdU16String(panel::number_to_text(value)); }

int value_of(const QCheckBox& box)
{
    switch (box.checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    case Qt::Unchecked:
        break;
    }
    return 0;
}

namespace {

// Draws the control through the style with no caption, then the caption word-wrapped
// into the space the style leaves for it.
void paint_wrapped(QAbstractButton& control, QStyleOptionButton& option, QStyle::ControlElement element,
                   QStyle::SubElement contents, int alignment, QPalette::ColorRole role)
{
    QStylePainter painter(&control);
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(element, option);
    option.text = caption;
    const QRect area = control.style()->subElementRect(contents, &option, &control);
    control.style()->drawItemText(&painter, area, alignment | Qt::TextWordWrap, control.palette(),
                                  control.isEnabled(), caption, role);
}

}  // namespace

void Button::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    paint_wrapped(*this, option, QStyle::CE_PushButton, QStyle::SE_PushButtonContents, Qt::AlignCenter,
                  QPalette::ButtonText);
}

void WrappingCheckBox::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    paint_wrapped(*this, option, QStyle::CE_CheckBox, QStyle::SE_CheckBoxContents, Qt::AlignLeft | Qt::AlignVCenter,
                  QPalette::WindowText);
}

MultiLineBox::MultiLineBox(QWidget* parent) : QPlainTextEdit(parent)
{
    connect(document(), &QTextDocument::contentsChange, this, &MultiLineBox::contents_changed);
    connect(this, &QPlainTextEdit::textChanged, this, &MultiLineBox::edit_ended);
}

QString MultiLineBox::text() const
{
    QString plain = plain_;
    plain.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return plain;
}

// Qt clears the document and then fills it, two changes that may well cancel out: the
// program's write is compared as a whole instead.
void MultiLineBox::setText(const QString& text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    rewriting_ = true;
    setPlainText(plain);
    rewriting_ = false;
    plain = toPlainText();
    examined_ += static_cast<std::uint64_t>(plain.size() + plain_.size());
    if (plain == plain_)
        return;
    plain_ = std::move(plain);
    fit_wrapping(0, static_cast<int>(plain_.size()));
    emit changed();
}

QString MultiLineBox::tail(int count) const
{
    QString reversed;
    for (qsizetype i = plain_.size() - 1; i >= 0 && reversed.size() < count; --i) {
        ++examined_;
        const QChar c = plain_[i];
        reversed += c;
        if (c == QLatin1Char('\n') && reversed.size() < count)
            reversed += QLatin1Char('\r');
    }
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

void MultiLineBox::keyPressEvent(QKeyEvent* event)
{
    // Qt would insert a paragraph or, with Shift, a line separator; the form's box
    // inserts one line end whatever the modifiers.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        insertPlainText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// The document reports where it changed; the text there is compared with what was there
// before. Its counts may include the paragraph end every document has at its end (they
// do when it was empty), which is no text of the box. Change fires once the edit is
// over (textChanged), however many pieces it came in.
void MultiLineBox::contents_changed(int from, int removed, int added)
{
    if (rewriting_)
        return;
    const QTextDocument& document = *this->document();
    const auto start = static_cast<qsizetype>(std::max(from, 0));
    const qsizetype text_end = std::max(document.characterCount() - 1, 0);
    const qsizetype old_end = std::min(start + std::max(removed, 0), plain_.size());
    const qsizetype new_end = std::min(start + std::max(added, 0), static_cast<qsizetype>(text_end));
    if (start > plain_.size() || start > new_end)
        return;

    QString inserted;
    inserted.reserve(new_end - start);
    for (qsizetype at = start; at < new_end; ++at) {
        const QChar c = document.characterAt(static_cast<int>(at));
        // Blocks are separated by U+2029 inside the document.
        inserted += c == QChar::ParagraphSeparator || c == QChar::LineSeparator ? QChar(QLatin1Char('\n')) : c;
    }
    const QStringView replaced = QStringView(plain_).mid(start, old_end - start);
    examined_ += static_cast<std::uint64_t>(inserted.size() + replaced.size());
    if (replaced == inserted)
        return;  // formatting, or the same text written again
    plain_.replace(start, old_end - start, inserted);
    fit_wrapping(static_cast<int>(start), static_cast<int>(inserted.size()));
    changed_since_signal_ = true;
}

void MultiLineBox::edit_ended()
{
    if (!changed_since_signal_)
        return;
    changed_since_signal_ = false;
    emit changed();
}

void MultiLineBox::fit_wrapping(int from, int added)
{
    const QTextDocument& document = *this->document();
    if (lineWrapMode() == QPlainTextEdit::NoWrap) {
        if (document.characterCount() <= longest_wrapped_line)
            setLineWrapMode(QPlainTextEdit::WidgetWidth);
        return;
    }
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= from + added;
         block = block.next())
        if (block.length() > longest_wrapped_line) {
            setLineWrapMode(QPlainTextEdit::NoWrap);
            return;
        }
}

namespace {

void place(QWidget& control, const char* name, Twips where, double points)
{
    control.setObjectName(QString::fromLatin1(name));
    control.setGeometry(pixel_rect(where));
    if (points > 0)
        control.setFont(arial(points));
}

// The narrowest width from `width` up at which the text, word-wrapped, takes no more
// lines than `height` holds (at least one). `beside` is room taken by a check mark.
int fitting_width(const QFont& font, const QString& text, int width, int height, int beside)
{
    const QFontMetrics metrics(font);
    const int lines = std::max(1, static_cast<int>(static_cast<double>(height) / metrics.lineSpacing() + 0.1));
    // Laid-out lines are a little taller than lineSpacing(); measure them the same way.
    const int line_height = metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), 0, text).height();
    const int unwrapped = metrics.horizontalAdvance(text) + 1;
    for (int w = width; w - beside < unwrapped; ++w) {
        const QRect wrapped = metrics.boundingRect(QRect(0, 0, w - beside, 1 << 20), Qt::TextWordWrap, text);
        if (wrapped.width() <= w - beside && wrapped.height() <= lines * line_height)
            return w;
    }
    return std::max(width, unwrapped + beside);
}

void fit_width(QWidget& control, const QString& text, int beside)
{
    const QRect box = control.geometry();
    control.resize(fitting_width(control.font(), text, box.width(), box.height(), beside), box.height());
}

}  // namespace

QLabel* label(QWidget* parent, const char* name, const char* utf8_text, Twips where, double points)
{
    auto* control = new QLabel(QString::fromUtf8(utf8_text), parent);
    control->setTextFormat(Qt::PlainText);
    control->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    control->setWordWrap(true);
    place(*control, name, where, points);
    fit_width(*control, control->text(), 0);
    return control;
}

QLineEdit* text_box(QWidget* parent, const char* name, const char* utf8_text, Twips where, double points)
{
    auto* control = new QLineEdit(QString::fromUtf8(utf8_text), parent);
    control->setCursorPosition(0);
    place(*control, name, where, points);
    return control;
}

QLineEdit* read_only_box(QWidget* parent, const char* name, Twips where, double points)
{
    auto* control = new QLineEdit(parent);
    control->setReadOnly(true);
    place(*control, name, where, points);
    return control;
}

MultiLineBox* multi_line_box(QWidget* parent, const char* name, Twips where, double points)
{
    auto* control = new MultiLineBox(parent);
    // The form's box has no scroll bars and keeps the caret's line in view.
    control->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    control->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    control->setTabChangesFocus(true);
    place(*control, name, where, points);
    control->document()->setDocumentMargin(1);
    return control;
}

Button* button(QWidget* parent, const char* name, const char* utf8_text, Twips where, double points)
{
    auto* control = new Button(QString::fromUtf8(utf8_text), parent);
    control->setAutoDefault(false);
    place(*control, name, where, points);
    return control;
}

QCheckBox* check_box(QWidget* parent, const char* name, const char* utf8_text, Twips where, double points)
{
    auto* control = new WrappingCheckBox(QString::fromUtf8(utf8_text), parent);
    place(*control, name, where, points);
    QStyleOptionButton option;
    option.initFrom(control);
    option.text = control->text();
    const QRect caption = control->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, control);
    fit_width(*control, control->text(), caption.left());
    return control;
}

QCheckBox* uncaptioned_box(QWidget* parent, const char* name, Twips where)
{
    auto* control = new QCheckBox(QString::fromLatin1(name), parent);
    place(*control, name, where, 0);
    return control;
}

}  // namespace toolkit
