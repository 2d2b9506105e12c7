#pragma once
// The window's status bar, under the form: the whole verdict of the last action, which
// the form's narrow status box often cuts, and the confirmations the box has no words
// for (a send latched, a file saved, the port that was closed). Two lines high whatever
// it holds, so the window never changes size; the text wraps within them, and the tool
// tip holds it too.
#include <QString>

class QLabel;
class QMainWindow;

namespace panel {

class ActionStatusBar {
public:
    // Becomes `window`'s status bar.
    explicit ActionStatusBar(QMainWindow& window);

    void show(const QString& whole);
    QString text() const;
    // At the bar's right end: the adapter settings in force when they are not the
    // defaults ("TTL, bez breaku"); hidden for an empty text.
    void show_hookup(const QString& summary);
    QString hookup_text() const;
    // How much the bar adds under the form.
    int height() const;

private:
    QLabel* label_;
    QLabel* hookup_;
};

}  // namespace panel
