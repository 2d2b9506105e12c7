#pragma once
// A second window for a virtual chain ("SIMn"): its modules lit as the chips would
// light them, their registers, and the lines of the last command with the word each
// module took, which can be saved as a VCD file for a logic analyser's software.
#include "sim/recording.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>

class QComboBox;
class QLabel;
class QRadioButton;
class QScrollArea;
class QScrollBar;
class QSpinBox;
class QSplitter;

namespace panel {
enum class Face;  // see panel/modules_view.h
class CommandRunner;
class ModulesView;
class WaveformView;
}  // namespace panel

class ChainWindow : public QWidget {
    Q_OBJECT
public:
    explicit ChainWindow(sim::VirtualChain& chain, QWidget* parent = nullptr);

    sim::VirtualChain& chain() const { return chain_; }
    // "SIM3": the title names the port the chain is behind.
    void setPortName(const QString& name);
    // Power cycles then go through `commands`, one at a time with the panel's commands,
    // never in the middle of one. Without it they happen at once.
    void setCommandRunner(panel::CommandRunner* commands) { commands_ = commands; }

    void setFace(panel::Face face);
    panel::Face face() const;

    // A command has ended: what the lines did since the end of the one before becomes
    // the waveform shown. A command that drove nothing leaves the last one in place.
    void endOfCommand();
    // Redraws the modules when the chain changed since the last look.
    void refresh();

    const sim::Recording& lastCommand() const;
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

public slots:
    void askAndSaveWaveform();  // through the platform's own save dialog

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitContent();
    void poweredUp(bool clone, int had_modules);

    sim::VirtualChain& chain_;
    panel::CommandRunner* commands_ = nullptr;
    std::uint64_t seen_revision_ = UINT64_MAX;
    sim::CommandRecorder recorder_;
    panel::ModulesView* modules_ = nullptr;
    panel::WaveformView* waveform_ = nullptr;
    QScrollBar* scroll_bar_ = nullptr;
    QRadioButton* matrix_button_ = nullptr;
    QRadioButton* digits_button_ = nullptr;
    QComboBox* power_up_ = nullptr;
    QSpinBox* module_count_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* content_ = nullptr;
    QScrollArea* scroll_area_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QWidget* strip_ = nullptr;
};
