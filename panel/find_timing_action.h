#pragma once
// NÁSTROJE → NAJÍT NEJRYCHLEJŠÍ ČASOVÁNÍ…: the self-test run at shorter and shorter
// timings on the open port until one fails; the dialog shows every step, the timing
// offered with a step of margin and the word and picture times it gives, and keeps it
// for the port on request, for the panel and the command line alike.
#include "chain/find_timing.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QTextBrowser;
class Terminal;

namespace panel {

struct PanelContext;

class FindTimingDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindTimingDialog(const PanelContext& context);

    // Runs the search through the panel's command runner; the result follows when it ends.
    void start();
    // Asks the running search to stop at its next group of bits.
    void stop();
    // Keeps the timing offered as the open port's timing.
    void keep();

    bool running() const { return running_; }
    // The last search's result; null before the first has ended.
    const chain::FoundTiming* found() const { return found_.get(); }

signals:
    void searchEnded();

private:
    void ended(std::shared_ptr<chain::FoundTiming> found, chain::Outcome outcome);
    void setRunning(bool running);

    const PanelContext& context_;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* keep_ = nullptr;
    QTextBrowser* result_ = nullptr;
    QLabel* kept_ = nullptr;
    bool running_ = false;
    std::shared_ptr<chain::FoundTiming> found_;
};

}  // namespace panel

// Puts NAJÍT NEJRYCHLEJŠÍ ČASOVÁNÍ… into the NÁSTROJE menu; the dialog is made on first use.
void attach_find_timing_action(Terminal& terminal);
