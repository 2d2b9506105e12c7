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

#include <cstdint>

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
// Whatever the box holds, a key press costs the box only the characters it changed:
// each change is compared where it happened, and the end of the text is read without
// copying the rest. A line too long to wrap cheaply is shown unwrapped.
class MultiLineBox : public QPlainTextEdit {
    Q_OBJECT
public:
    // Past this length a line is no longer wrapped: Qt lays a wrapped paragraph out
    // anew on every key press, at a cost that grows faster than its length.
    static constexpr int longest_wrapped_line = 1000;

    explicit MultiLineBox(QWidget* parent = nullptr);

    QString text() const;  // line ends as "\r\n"
    void setText(const QString& text);
    // The last `count` characters of text(), or all of it when shorter.
    QString tail(int count) const;

    // Characters this box's own code has looked at since it was made: what a change
    // or a tail read costs, for whoever checks that typing stays cheap.
    std::uint64_t characters_examined() const { return examined_; }

signals:
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void contents_changed(int from, int removed, int added);
    void edit_ended();
    void fit_wrapping(int from, int added);

    QString plain_;  // the text as last seen, line ends "\n"
    bool changed_since_signal_ = false;
    bool rewriting_ = false;  // setText: compared as a whole afterwards
    mutable std::uint64_t examined_ = 0;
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
