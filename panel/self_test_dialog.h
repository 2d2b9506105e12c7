#pragma once
// NÁSTROJE → TEST ZAPOJENÍ…: the chain test over the last module's DOUT wired back to
// one of the port's inputs. The operator picks the input and the longest chain to look
// for (the input the adapter settings name comes chosen), starts the test, watches it
// go and reads what it found in plain words, each finding with what to check; the count
// found goes into POČET IO with one click. The test drives the adapter settings in force.
#include "chain/link.h"
#include "chain/self_test.h"
#include "chain/self_test_text.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTextBrowser;
class QTimer;
class Terminal;

namespace panel {

class CommandRunner;
struct PanelContext;

// One finding of the test as the dialogs show it: its mark in colour, what was found,
// and on a line of its own what to check.
QString finding_html(const chain::Finding& finding);

// A test dropped before it began (a stop, or a port left or failed while it waited
// behind another command) never hands back its outcome: when the runner falls idle while
// `waiting` still says one is awaited, `ended` hears how it ended (port_failed when the
// port failed meanwhile, else stopped). Connected for as long as `owner` lives.
void end_dropped_tests(QObject& owner, CommandRunner& commands, std::function<bool()> waiting,
                       std::function<void(chain::Outcome)> ended);

class SelfTestDialog : public QDialog {
    Q_OBJECT
public:
    explicit SelfTestDialog(const PanelContext& context);

    // Runs the test through the panel's command runner; the report follows when it ends.
    void start();
    // Asks the running test to stop at its next 16-bit group.
    void stop();
    // Writes the count found into POČET IO.
    void takeCount();
    // The settings the test found to work put in force and kept for the port.
    void applyFound();

    bool running() const { return running_; }
    // The last test's report and how it ended; none before the first has ended.
    const chain::SelfTestReport* report() const { return shown_ ? shown_.get() : nullptr; }
    std::optional<chain::Outcome> outcome() const { return outcome_; }
    // The input chooser's current choice.
    chip::Input input() const;

signals:
    void testEnded(chain::Outcome outcome);

private:
    void ended(std::shared_ptr<chain::SelfTestReport> report, chain::Outcome outcome);
    void showProgress();
    void showReport();
    void setRunning(bool running);
    void followHookup();

    const PanelContext& context_;
    QComboBox* input_ = nullptr;
    QSpinBox* max_modules_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTextBrowser* findings_ = nullptr;
    QPushButton* take_count_ = nullptr;
    QPushButton* apply_found_ = nullptr;
    QTimer* poll_ = nullptr;

    bool running_ = false;
    std::shared_ptr<chain::Progress> watch_;
    std::shared_ptr<chain::SelfTestReport> shown_;
    std::optional<chain::Outcome> outcome_;
};

}  // namespace panel

// Puts TEST ZAPOJENÍ… into the NÁSTROJE menu; the dialog is made on first use and kept.
void attach_self_test_dialog(Terminal& terminal);

// The dialog attach_self_test_dialog made for `terminal`, once it has been opened.
panel::SelfTestDialog* attached_self_test_dialog(const Terminal& terminal);
