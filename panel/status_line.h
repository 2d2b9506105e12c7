#pragma once
// The status line below the port setting: the setting as it stands, then " : " and a
// verdict. The verdict stays in sight whatever the setting's length (the setting is
// shortened in its middle), the whole text is the tool tip, and control and direction
// characters typed into the setting are shown, not obeyed. Its one writer.
#include <QString>

#include <functional>
#include <utility>

class QLineEdit;

namespace panel {

class StatusLine {
public:
    // `line` shows the text; `setting` is the port setting it starts with.
    StatusLine(QLineEdit& line, const QLineEdit& setting) : line_(line), setting_(setting) {}

    // A passing message, about a command; an empty one clears the line.
    void show(const QString& verdict);
    // The port's own state (open, closed, failed), which a passing message gives way to
    // when the next command is started.
    void show_port_verdict(const QString& verdict);
    void command_starting();

    // Who hears every verdict whole, setting and all, as the box shows it (the window's
    // status bar); an empty text when the box is cleared.
    using Listener = std::function<void(const QString& whole)>;
    void set_listener(Listener listener) { listener_ = std::move(listener); }
    // A verdict the box has no words for (a send latched, a file saved, the port that
    // was closed named as it was opened), told to the listener alone.
    void tell(const QString& whole) const;

private:
    QLineEdit& line_;
    const QLineEdit& setting_;
    // The last word on the port; empty before the first open.
    QString port_verdict_;
    bool passing_message_ = false;
    Listener listener_;
};

}  // namespace panel
