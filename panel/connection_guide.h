#pragma once
// NÁSTROJE → PŘIPOJENÍ ADAPTÉRU…: a guide through hooking a chain to the port. The
// operator chooses (or keeps) the line levels, the wiring and DOUT's input and sees the
// wires drawn; runs the chain test, whose settings found to work can be taken with one
// button; and, since only a latch proves LOAD, lights every LED in display test mode
// for two seconds and says whether every one lit. The display test goes off again on
// the answer or after the two seconds, whichever comes first; when not every LED lit,
// the other DIN polarity can be tried. What the guide tests is kept for the port.
#include "chain/link.h"
#include "chain/self_test.h"
#include "chip/hookup.h"

#include <QDialog>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QTextBrowser;
class QTimer;
class Terminal;

namespace panel {

class HookupEditor;
class WiringDrawing;
struct PanelContext;

class ConnectionGuide : public QDialog {
    Q_OBJECT
public:
    // How long the display test stays on while the operator looks.
    static constexpr int lit_ms = 2000;

    explicit ConnectionGuide(const PanelContext& context);

    HookupEditor& editor() const { return *editor_; }

    // Runs the chain test with the choices made; the report follows when it ends.
    void runTest();
    bool testing() const { return testing_; }
    // Shows what a test found; with settings found to work, offers them.
    void showTestResult(const chain::SelfTestReport& report, chain::Outcome outcome);
    const chain::SelfTestReport* report() const { return report_ ? &*report_ : nullptr; }
    // Takes the settings the last test found to work: chosen, kept and in force.
    void applyFound();

    // Display test on in every module, for lit_ms; the question is asked meanwhile.
    void lightAll();
    bool lit() const { return lit_; }
    // The operator's answer; the display test goes off whatever it is.
    void answer(bool every_led_lit);
    // DIN's polarity turned over, kept, and the display test lit again.
    void tryOtherDin();

signals:
    void testEnded(chain::Outcome outcome);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void useChosen();
    void showDrawing();
    void switchOff();
    std::uint64_t modules() const;

    const PanelContext& context_;
    HookupEditor* editor_ = nullptr;
    WiringDrawing* drawing_ = nullptr;
    QPushButton* test_ = nullptr;
    QTextBrowser* findings_ = nullptr;
    QPushButton* apply_found_ = nullptr;
    QPushButton* light_ = nullptr;
    QLabel* question_ = nullptr;
    QPushButton* yes_ = nullptr;
    QPushButton* no_ = nullptr;
    QLabel* verdict_ = nullptr;
    QPushButton* other_din_ = nullptr;
    QTimer* lit_timer_ = nullptr;

    bool testing_ = false;
    bool lit_ = false;
    std::optional<chain::SelfTestReport> report_;
};

}  // namespace panel

// Puts PŘIPOJENÍ ADAPTÉRU… into the NÁSTROJE menu.
void attach_connection_guide(Terminal& terminal);

panel::ConnectionGuide* attached_connection_guide(const Terminal& terminal);
