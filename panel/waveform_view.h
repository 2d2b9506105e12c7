#pragma once
// The lines of one command as a logic analyser shows them.
#include "sim/edge_thinning.h"
#include "sim/recording.h"
#include "sim/virtual_chain.h"

#include <QPointF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class QPainter;
class QRect;
class QScrollBar;

namespace panel {

// DTR (CLK), TXD (DIN) and RTS (LOAD) of one recording, and the last module's DOUT
// when it is wired back to an input, with the word each module took at every LOAD edge,
// a row per module. Scrolls with its scroll bar; zooms with the wheel and Ctrl. Rows
// that do not fit its height scroll on a bar of their own.
class WaveformView : public QWidget {
    Q_OBJECT
public:
    explicit WaveformView(QScrollBar& scroll_bar, QWidget* parent = nullptr);

    void setRecording(const sim::Recording& recording);
    const sim::Recording& recording() const { return recording_; }
    // The input DOUT is wired to: a fourth trace named after it; none shows three.
    void setDoutWired(chip::Input wired);
    chip::Input doutWired() const { return dout_wired_; }
    // The traces top down, as their names read in the gutter: "CLK (DTR)" …
    QStringList traceNames() const;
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
    // The rows of notes in view: the first module's row, and how many.
    int firstNoteRow() const;
    int noteRowsShown() const;
    int noteTop(int module) const;  // the y of a module's row, while it is in view
    void scrollNotesTo(int first_row);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int plotWidth() const;
    int traces() const { return dout_wired_ == chip::Input::none ? 3 : 4; }
    int notesTop() const { return axis_height_ + traces() * trace_height_; }
    void updateNotesBar();
    double fitNsPerPixel() const;
    void zoomAround(double factor, double x);
    void updateScrollBar();
    // The one scale the axis, the traces and the notes are drawn on.
    sim::TimeScale timeScale() const;
    void drawTrace(QPainter& painter, sim::Line line, const QRect& plot);
    void drawNotes(QPainter& painter, const QRect& plot) const;

    static constexpr int gutter_ = 96;
    static constexpr int axis_height_ = 18;
    static constexpr int trace_height_ = 26;
    static constexpr int note_height_ = 16;
    static constexpr int hinted_note_rows_ = 4;  // asked for; more rows scroll

    QScrollBar& scroll_bar_;
    QScrollBar* notes_bar_ = nullptr;
    sim::Recording recording_;
    chip::Input dout_wired_ = chip::Input::none;
    std::array<std::vector<sim::Edge>, chip::line_count> edges_;  // by sim::Line
    std::vector<std::vector<QString>> notes_;  // per latch, per module
    std::vector<std::vector<QString>> words_;  // the same without the module's name
    double ns_per_pixel_ = 1000.0;
    bool fitted_ = true;
    std::vector<sim::TracePoint> trace_points_;  // reused by every paint
    std::vector<QPointF> polyline_;
};

}  // namespace panel
