#pragma once
// A second window for a virtual chain ("SIMn"): its modules lit as the chips would
// light them, their registers, and the lines of the last command with the word each
// module took, which can be saved as a VCD file for a logic analyser's software. It
// chooses the adapter between port and chain, how the chain's pins are wired to the
// port's lines and where DOUT is wired back, and follows
// the panel's command as it runs.
#include "panel/chain_controls.h"
#include "sim/recording.h"
#include "sim/virtual_chain.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>

class QComboBox;
namespace timing {
class Counter;
}
class QLabel;
class QRadioButton;
class QScrollArea;
class QScrollBar;
class QSpinBox;
class QSplitter;

namespace panel {
enum class Face;  // see panel/modules_view.h
struct ChainWindowParts;
class CommandRunner;
class ModulesView;
class WaveformView;
}  // namespace panel

class ChainWindow : public QWidget {
    Q_OBJECT
public:
    // Everything it reads of `chain` it reads under the chain's mutex.
    explicit ChainWindow(sim::VirtualChain& chain, QWidget* parent = nullptr);
    ~ChainWindow() override;
    ChainWindow(const ChainWindow&) = delete;
    ChainWindow& operator=(const ChainWindow&) = delete;

    sim::VirtualChain& chain() const { return chain_; }
    // "SIM3": the title names the port the chain is behind.
    void setPortName(const QString& name);
    // The panel's adapter settings in force when they are not the defaults ("TTL, bez
    // breaku"), named in the title after the port; empty names none.
    void setHookupText(const QString& summary);
    // The panel's runner, whose commands go to this chain. Power cycles then go through
    // it, one at a time with the panel's commands, never in the middle of one (without
    // it they happen at once). The waveform is cut at the commands' true ends, on the
    // runner's thread; while one runs, each refresh shows the lines so far and its
    // progress.
    void setCommandRunner(panel::CommandRunner* commands);
    // The counter the chain's times come from: each refresh while no command runs
    // applies what the adapter does by itself until now (a break that ends on its own).
    void setCounter(timing::Counter* counter) { counter_ = counter; }

    void setFace(panel::Face face);
    panel::Face face() const;

    // A command has ended: what the lines did since the end of the one before becomes
    // the waveform shown. A command that drove nothing leaves the last one in place.
    void endOfCommand();
    // Redraws the modules when the chain changed since the last look, follows the
    // running command, and shows the adapter and DOUT wiring the chain has now.
    void refresh();

    // The waveform shown: the last command's, or the running one's so far.
    const sim::Recording& lastCommand() const;
    bool followsRunningCommand() const { return following_; }
    // The running command's progress as the panel's menu bar shows it; empty when none.
    QString progressText() const;
    // The shown waveform as a VCD file, DOUT named after the input it is wired to.
    std::string waveformVcd() const;
    // Writes the shown waveform as a VCD file; false, with the reason on the status
    // line, when it could not be written.
    bool saveWaveform(const QString& path);
    // Switches the modules off and on again, coming up as the power-up choice says,
    // with as many modules as "POČET MODULŮ" says.
    void powerCycle(std::uint32_t seed);

    // The size that shows everything comfortably, and the least that shows every
    // control without scrolling the window itself.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The height that shows everything comfortably in a window `width` wide.
    int wantedHeight(int width) const;
    // Gives the modules all the height the waveform strip does not need.
    void shareHeight();

    panel::ModulesView& modulesView() const { return *modules_; }
    panel::WaveformView& waveformView() const { return *waveform_; }
    QString statusText() const;

signals:
    void faceChanged(panel::Face face);
    void lengthChanged(int modules);  // the chain was rewired to another length
    void powerCycleAsked();  // the modules will lose what they hold before the next command

public slots:
    void askAndSaveWaveform();  // through the platform's own save dialog

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    panel::ChainWindowParts parts() const;
    void fitContent();
    void poweredUp(bool clone, int had_modules);
    void commandBoundary(bool began);  // on the runner's thread
    void showRecording(const sim::Recording& recording, bool running);
    void followCommand();
    void showProgress();
    void showWiring();
    void showTitle();

    sim::VirtualChain& chain_;
    QPointer<panel::CommandRunner> commands_;
    timing::Counter* counter_ = nullptr;
    std::uint64_t seen_revision_ = UINT64_MAX;
    // Under the chain's mutex, as the runner's thread cuts commands too.
    sim::CommandRecorder recorder_;
    bool in_command_ = false;         // between a command's start and its end
    std::uint64_t commands_cut_ = 0;  // commands that drove the lines, cut so far
    // The window's own.
    std::uint64_t commands_shown_ = 0;
    std::uint64_t followed_revision_ = UINT64_MAX;
    bool following_ = false;
    panel::ModulesView* modules_ = nullptr;
    panel::WaveformView* waveform_ = nullptr;
    QRadioButton* matrix_button_ = nullptr;
    QRadioButton* digits_button_ = nullptr;
    QComboBox* power_up_ = nullptr;
    QSpinBox* module_count_ = nullptr;
    panel::ChainControls choosers_{};
    QString port_name_;
    QString hookup_text_;
    QLabel* strip_title_ = nullptr;
    QLabel* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* content_ = nullptr;
    QScrollArea* scroll_area_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QWidget* strip_ = nullptr;
};
