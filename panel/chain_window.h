#pragma once
// A second window for a virtual chain ("SIMn"): its modules lit as the chips would
// light them, their registers, and the lines of the last command with the word each
// module took, which can be saved as a VCD file for a logic analyser's software.
#include "sim/display.h"
#include "sim/vcd.h"
#include "sim/virtual_chain.h"

#include <QPixmap>
#include <QStaticText>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QRadioButton;
class QScrollBar;
class Terminal;

namespace panel {

// How modules are drawn; real chains are built of one kind.
enum class Face { matrix, digits };

// The lines of one command as the virtual chain recorded them.
struct Recording {
    std::vector<sim::LineEvent> events;
    std::vector<sim::LatchedWords> latches;
    sim::LineLevels initial;  // before the first event
    int modules = 0;

    bool empty() const { return events.empty(); }
    // Time 0 of the strip and of a saved file: a millisecond before the first call.
    std::uint64_t origin_ns() const;
    std::uint64_t end_ns() const;  // a millisecond after the last call
};

// The modules side by side, module 1 (nearest the port) on the left, each with its
// registers in hexadecimal beneath it.
class ModulesView : public QWidget {
    Q_OBJECT
public:
    explicit ModulesView(const sim::VirtualChain& chain, QWidget* parent = nullptr);

    void setFace(Face face);
    Face face() const { return face_; }
    // Re-reads the registers; the LEDs are worked out afresh on every paint.
    void chainChanged();

    // Where a module's LEDs are drawn, for whoever checks the picture.
    QPointF matrixLedCentre(int module, unsigned column, unsigned row) const;
    QPointF segmentCentre(int module, unsigned digit, sim::Segment segment) const;
    // The register lines shown beneath a module.
    QStringList registerLines(int module) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct SegmentShape {
        QPolygonF outline;  // in a digit's own coordinates
        QRect bounds;       // whole pixels around it
    };

    void layOut();
    void makeSprites();
    QRect panelRect(int module) const;
    QPointF digitOrigin(int module, unsigned digit) const;
    int panelWidth() const { return 8 * cell_ + 2 * pad_; }
    int panelHeight() const;
    int digitHeight() const;
    int captionHeight() const;
    int textHeight() const;
    int moduleLeft(int module) const;

    const sim::VirtualChain& chain_;
    Face face_ = Face::matrix;
    QFont caption_font_;
    QFont register_font_;
    int cell_ = 20;
    int module_width_ = 160;
    // Sprites by state: 0 dark, 1 + brightness step when lit.
    std::array<QPixmap, 17> led_;
    std::array<std::array<QPixmap, 17>, 8> segment_;
    std::array<SegmentShape, 8> shapes_;
    QPixmap dark_module_;
    int pad_ = 6;
    std::vector<QStaticText> captions_;
    std::vector<std::array<QStaticText, 4>> register_text_;
    std::vector<std::array<std::uint8_t, 16>> shown_registers_;
};

// DTR (CLK), TXD (DIN) and RTS (LOAD) of one recording, with the word each module took
// at every LOAD edge. Scrolls with its scroll bar; zooms with the wheel and Ctrl.
class WaveformView : public QWidget {
    Q_OBJECT
public:
    explicit WaveformView(QScrollBar& scroll_bar, QWidget* parent = nullptr);

    void setRecording(const Recording& recording);
    const Recording& recording() const { return recording_; }
    // Per LOAD edge of the recording, the word each module took, as annotated.
    const std::vector<std::vector<QString>>& notes() const { return notes_; }

    double nsPerPixel() const { return ns_per_pixel_; }
    void zoomIn();
    void zoomOut();
    void zoomToFit();
    // The x of a time on the strip, at the present zoom and scroll position.
    double xOf(std::uint64_t t_ns) const;
    int traceTop(sim::Line line) const;
    int traceHeight() const { return trace_height_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Edge {
        std::uint64_t t_ns;
        bool level;
    };

    int plotWidth() const;
    double fitNsPerPixel() const;
    void zoomAround(double factor, double x);
    void updateScrollBar();
    void drawTrace(QPainter& painter, sim::Line line, const QRect& plot);
    void drawAxis(QPainter& painter, const QRect& plot) const;
    void drawNotes(QPainter& painter, const QRect& plot) const;

    static constexpr int gutter_ = 96;
    static constexpr int axis_height_ = 18;
    static constexpr int trace_height_ = 26;
    static constexpr int note_height_ = 16;

    QScrollBar& scroll_bar_;
    Recording recording_;
    std::array<std::vector<Edge>, 3> edges_;  // by sim::Line
    std::vector<std::vector<QString>> notes_;  // per latch, per module
    std::vector<std::vector<QString>> words_;  // the same without the module's name
    double ns_per_pixel_ = 1000.0;
    bool fitted_ = true;
    std::vector<QPointF> points_;  // reused by every paint
};

}  // namespace panel

class ChainWindow : public QWidget {
    Q_OBJECT
public:
    explicit ChainWindow(sim::VirtualChain& chain, QWidget* parent = nullptr);

    sim::VirtualChain& chain() const { return chain_; }

    void setFace(panel::Face face);
    panel::Face face() const;

    // A command has ended: what the lines did since the end of the one before becomes
    // the waveform shown. A command that drove nothing leaves the last one in place.
    void endOfCommand();
    // Redraws the modules when the chain changed since the last look.
    void refresh();

    const panel::Recording& lastCommand() const;
    std::string waveformVcd() const;
    // Writes the shown waveform as a VCD file; false, with the reason on the status
    // line, when it could not be written.
    bool saveWaveform(const QString& path);
    // Switches the modules off and on again, coming up as the power-up choice says.
    void powerCycle(std::uint32_t seed);

    panel::ModulesView& modulesView() const { return *modules_; }
    panel::WaveformView& waveformView() const { return *waveform_; }
    QString statusText() const;

signals:
    void faceChanged(panel::Face face);

public slots:
    void askAndSaveWaveform();  // through the platform's own save dialog

private:
    struct Mark {
        std::size_t count = 0;  // events in the record at the mark
        std::uint64_t last_t_ns = 0;
        sim::LineLevels levels;
    };

    void markNow();
    void takeLastCommand();
    std::size_t firstEventAfterMark() const;

    sim::VirtualChain& chain_;
    std::uint64_t seen_revision_ = UINT64_MAX;
    Mark mark_;
    panel::ModulesView* modules_ = nullptr;
    panel::WaveformView* waveform_ = nullptr;
    QScrollBar* scroll_bar_ = nullptr;
    QRadioButton* matrix_button_ = nullptr;
    QRadioButton* digits_button_ = nullptr;
    QComboBox* power_up_ = nullptr;
    QLabel* status_ = nullptr;
};

// Shows a ChainWindow beside the panel whenever the open port is a virtual chain,
// follows the panel's commands and refresh ticks, and closes it with the port or the
// program. Closing the chain window alone leaves the port open; the next open of a
// virtual port shows it again.
void attach_chain_window(Terminal& terminal);

// The chain window that attach_chain_window shows for `terminal`, if one is open.
ChainWindow* attached_chain_window(const Terminal& terminal);
