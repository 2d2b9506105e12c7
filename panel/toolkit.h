#pragma once
// What the window needs of Qt, in the terms the window was laid out in: places in
// twips, Arial in points, text boxes whose Change fires on every change of their
// text, check boxes with values 0/1/2, and captions that wrap like the original form's.
#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRect>
#include <QString>

namespace toolkit {

// 1440 twips an inch, 15 a pixel at 96 dpi. Qt's high-DPI scaling maps these logical
// pixels onto the screen, so no further scale is applied here.
inline constexpr int twips_per_pixel = 15;

struct Twips {
    int left;
    int top;
    int width;
    int height;
};

int pixels(int twips);
QRect pixel_rect(Twips place);

// Arial at a point size such as 8.25; Qt has no code pages, so the Central European
// character set needs nothing more than Unicode text.
QFont arial(double points);

// The panel's lenient number reading and plain decimal formatting, on Qt's text.
double number_in(const QString& text);
QString decimal(long long value);

// A check box's value as the panel counts it: 0 clear, 1 checked, 2 grayed.
int value_of(const QCheckBox& box);

// A push button whose caption wraps onto more lines when the button is too narrow.
class Button : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A check box whose caption wraps beside the box when it does not fit on one line.
class WrappingCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A multi-line box with the line ends the byte entry expects: Enter inserts a line end
// as one change, and the text reads with CR LF. Change fires only when the text
// really changed, not on formatting or cursor work inside the document.
class MultiLineBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MultiLineBox(QWidget* parent = nullptr);

    QString text() const;  // line ends as "\r\n"
    void setText(const QString& text);

signals:
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void notice_change();

    QString last_text_;
};

// Controls made, named, placed and given their font in one call.
// A label or captioned check box whose text does not fit the lines its height holds
// grows to the right until it does: the form was drawn with GDI's hinted Arial, a few
// pixels narrower than the metric-compatible fonts elsewhere.
QLabel* label(QWidget* parent, const char* name, const char* utf8_text, Twips place, double points);
QLineEdit* text_box(QWidget* parent, const char* name, const char* utf8_text, Twips place, double points);
QLineEdit* read_only_box(QWidget* parent, const char* name, Twips place, double points);
MultiLineBox* multi_line_box(QWidget* parent, const char* name, Twips place, double points);
Button* button(QWidget* parent, const char* name, const char* utf8_text, Twips place, double points);
QCheckBox* check_box(QWidget* parent, const char* name, const char* utf8_text, Twips place, double points);
// A check box in the toolkit's default font whose caption is its name, kept out of
// sight by the box's width.
QCheckBox* uncaptioned_box(QWidget* parent, const char* name, Twips place);

}  // namespace toolkit
