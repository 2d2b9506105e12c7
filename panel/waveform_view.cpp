/*
 * Paints the recorded lines as traces under a time axis, with a row per module below them where
 * each latch's words are written. Horizontal position comes from one scale, ns_per_pixel_ plus the
 * strip's scroll bar value, which timeScale() hands to the axis, the traces and the notes alike.
 * The view's own vertical notes bar scrolls the module rows. setRecording rebuilds the edges and
 * note texts and then refits. Zooming keeps the time under the pointer or the centre in place, and
 * fitted_ makes each resize refit until the operator zooms in.
 */
#include "panel/waveform_view.h"

#include "panel/time_axis.h"
#include "panel/toolkit.h"
#include "panel/waveform_traces.h"
#include "sim/display.h"

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace panel {
namespace {

// The zoom-in limit: zoomAround and fitNsPerPixel never go below it.
constexpr double finest_ns_per_pixel = 50.0;

// Trace order on the strip, top to bottom: CLK, DIN, LOAD, DOUT.
int row_of(sim::Line line) { return static_cast<int>(chip::index_of(line)); }

}  // namespace

WaveformView::WaveformView(QScrollBar& scroll_bar, QWidget* parent) : QWidget(parent), scroll_bar_(scroll_bar)
{
    // Allowed because paintEvent fills the whole rect before drawing anything.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(toolkit::arial(8.25));
    connect(&scroll_bar_, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    notes_bar_ = new QScrollBar(Qt::Vertical, this);
    notes_bar_->setObjectName(QStringLiteral("notesBar"));
    notes_bar_->hide();
    connect(notes_bar_, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    // Called already here so that the bar's range and steps match an empty recording.
    updateScrollBar();
}

void WaveformView::setRecording(const sim::Recording& recording)
{
    recording_ = recording;
    // Edges and note texts are derived once per recording, so painting only reads them.
    edges_ = sim::edges_of(recording_);
    notes_.clear();
    words_.clear();
    for (const auto& latch : recording_.latches) {
        std::vector<QString> notes;
        std::vector<QString> words;
        for (std::size_t k = 0; k < latch.words.size(); ++k) {
            words.push_back(QString::fromStdString(sim::describe_word(latch.words[k])));
            // Modules are counted from 1 in the text. words_ keeps the bare word for when the full
            // note does not fit.
            notes.push_back(QStringLiteral("IO %1: %2").arg(k + 1).arg(words.back()));
        }
        notes_.push_back(std::move(notes));
        words_.push_back(std::move(words));
    }
    updateGeometry();
    // Must come before zoomToFit, because plotWidth subtracts the notes bar when it is shown.
    updateNotesBar();
    zoomToFit();
}

void WaveformView::setDoutWired(chip::Input wired)
{
    if (wired == dout_wired_)
        return;
    dout_wired_ = wired;
    updateGeometry();
    updateNotesBar();
    update();
}

QStringList WaveformView::traceNames() const
{
    QStringList names;
    for (int row = 0; row < traces(); ++row)
        names << trace_name(chip::lines[static_cast<std::size_t>(row)].line, dout_wired_);
    return names;
}

// A row per module as far as the height goes; the rest scroll.
void WaveformView::updateNotesBar()
{
    // For example, 96 pixels below notesTop()+4 with 16-pixel rows fit 6 rows; 10 modules then
    // give a range of 0..4 and a page step of 6.
    const int fit = std::max(1, (height() - notesTop() - 4) / note_height_);
    const bool overflow = recording_.modules > fit;
    notes_bar_->setHidden(!overflow);
    notes_bar_->setRange(0, overflow ? recording_.modules - fit : 0);
    notes_bar_->setPageStep(fit);
    notes_bar_->setSingleStep(1);
    if (overflow) {
        const int bar_width = notes_bar_->sizeHint().width();
        notes_bar_->setGeometry(width() - bar_width, notesTop(), bar_width, fit * note_height_);
    }
}

int WaveformView::firstNoteRow() const { return notes_bar_->value(); }

int WaveformView::noteRowsShown() const
{
    return std::min(recording_.modules, std::max(1, (height() - notesTop() - 4) / note_height_));
}

// Module numbers start at 1, so module firstNoteRow()+1 sits at notesTop().
int WaveformView::noteTop(int module) const { return notesTop() + (module - 1 - firstNoteRow()) * note_height_; }

void WaveformView::scrollNotesTo(int first_row) { notes_bar_->setValue(first_row); }

int WaveformView::plotWidth() const
{
    const int notes_bar = notes_bar_->isHidden() ? 0 : notes_bar_->width();
    // At least 1, so that every division by the plot width stays defined.
    return std::max(1, width() - gutter_ - 4 - notes_bar);
}

double WaveformView::fitNsPerPixel() const
{
    if (recording_.empty())
        return 1000.0;
    const double span = static_cast<double>(recording_.end_ns() - recording_.origin_ns());
    // For example, a 2,000,000 ns span over 800 px gives 2500 ns/px, while a 10,000 ns span would
    // give 12.5 and is raised to 50.
    return std::max(finest_ns_per_pixel, span / plotWidth());
}

void WaveformView::zoomToFit()
{
    fitted_ = true;
    ns_per_pixel_ = fitNsPerPixel();
    updateScrollBar();
    scroll_bar_.setValue(0);
    update();
}

void WaveformView::zoomIn() { zoomAround(0.5, gutter_ + plotWidth() / 2.0); }

void WaveformView::zoomOut() { zoomAround(2.0, gutter_ + plotWidth() / 2.0); }

void WaveformView::zoomAround(double factor, double x)
{
    const double coarsest = fitNsPerPixel();
    // The pixel offset from the origin at x. For example, x−gutter 100 with scroll 300 at 1000
    // ns/px gives t = 400,000 ns; halving to 500 ns/px then scrolls to 800−100 = 700.
    const double position = x - gutter_ + scroll_bar_.value();
    const double t = position * ns_per_pixel_;  // after the origin
    ns_per_pixel_ = std::clamp(ns_per_pixel_ * factor, finest_ns_per_pixel, coarsest);
    fitted_ = ns_per_pixel_ >= coarsest;
    // The range must be updated first, because setValue clamps to the old range.
    updateScrollBar();
    scroll_bar_.setValue(static_cast<int>(std::lround(t / ns_per_pixel_ - (x - gutter_))));
    update();
}

void WaveformView::updateScrollBar()
{
    const double span = recording_.empty() ? 0.0 : static_cast<double>(recording_.end_ns() - recording_.origin_ns());
    // Capped so that the ceil below fits in an int.
    const double whole = std::min(span / ns_per_pixel_, 2.0e9);
    // For example, 3000 px of recording in an 800 px plot give a range of 0..2200.
    const int beyond = std::max(0, static_cast<int>(std::ceil(whole)) - plotWidth());
    scroll_bar_.setRange(0, beyond);
    scroll_bar_.setPageStep(plotWidth());
    scroll_bar_.setSingleStep(std::max(1, plotWidth() / 10));
}

sim::TimeScale WaveformView::timeScale() const
{
    return {static_cast<double>(recording_.origin_ns()), ns_per_pixel_, gutter_, static_cast<double>(scroll_bar_.value())};
}

double WaveformView::xOf(std::uint64_t t_ns) const { return timeScale().x_of(t_ns); }

int WaveformView::traceTop(sim::Line line) const { return axis_height_ + row_of(line) * trace_height_; }

QSize WaveformView::sizeHint() const
{
    return QSize(800, notesTop() + std::clamp(recording_.modules, 1, hinted_note_rows_) * note_height_ + 8);
}

QSize WaveformView::minimumSizeHint() const
{
    return QSize(gutter_ + 200, notesTop() + std::clamp(recording_.modules, 1, 2) * note_height_ + 8);
}

void WaveformView::resizeEvent(QResizeEvent*)
{
    // Runs first, because the notes bar's visibility changes plotWidth and so the fit.
    updateNotesBar();
    if (fitted_)
        ns_per_pixel_ = fitNsPerPixel();
    updateScrollBar();
}

void WaveformView::wheelEvent(QWheelEvent* event)
{
    const QPoint steps = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        // One notch of 120 gives a factor of 0.8 (zoom in), and a notch back gives 1.25.
        if (steps.y() != 0)
            zoomAround(std::pow(0.8, steps.y() / 120.0), event->position().x());
    } else if (!notes_bar_->isHidden() && event->position().y() >= notesTop() && steps.x() == 0) {
        notes_bar_->setValue(notes_bar_->value() - steps.y() / 40);  // three rows a notch
    } else {
        // Without Ctrl, and outside the notes, the angle delta scrolls the plot by that many
        // pixels, horizontal delta first.
        const int by = steps.x() != 0 ? steps.x() : steps.y();
        scroll_bar_.setValue(scroll_bar_.value() - by);
    }
    event->accept();
}

void WaveformView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(252, 252, 250));
    const QRect plot(gutter_, 0, plotWidth(), height());

    painter.setPen(palette().windowText().color());
    const QStringList names = traceNames();
    // Trace names and module numbers go in the gutter before the clip is set, so they show even
    // with an empty recording.
    for (int row = 0; row < traces(); ++row)
        painter.drawText(QRect(4, axis_height_ + row * trace_height_, gutter_ - 8, trace_height_),
                         Qt::AlignVCenter | Qt::AlignLeft, names[row]);
    const int first = firstNoteRow() + 1;
    for (int k = first; k < first + noteRowsShown(); ++k)
        painter.drawText(QRect(4, noteTop(k), gutter_ - 8, note_height_), Qt::AlignVCenter | Qt::AlignLeft,
                         QStringLiteral("IO %1").arg(k));

    if (recording_.empty()) {
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("Zatím nebyl odeslán žádný příkaz."));
        return;
    }
    // Everything after this is clipped to the plot, including the ticks and notes that start left
    // of it.
    painter.setClipRect(plot);
    draw_time_axis(painter, timeScale(), plot, axis_height_, notesTop());
    drawNotes(painter, plot);
    for (int row = 0; row < traces(); ++row)
        drawTrace(painter, chip::lines[static_cast<std::size_t>(row)].line, plot);
}

void WaveformView::drawNotes(QPainter& painter, const QRect& plot) const
{
    // A word is written over the bits that made it: between the LOAD edge before and
    // its own, against its own edge.
    const auto first = static_cast<std::size_t>(firstNoteRow());
    const auto shown = static_cast<std::size_t>(noteRowsShown());
    const QFontMetrics metrics(painter.font());
    const QPen edge_pen(QColor(220, 120, 120), 1, Qt::DotLine);
    const QPen text_pen(palette().windowText().color());
    double before = xOf(recording_.origin_ns());
    for (std::size_t i = 0; i < recording_.latches.size(); ++i) {
        const double x = xOf(recording_.latches[i].t_ns);
        // The exchange advances `before` even for latches skipped below, so each note starts at
        // the previous latch's edge.
        const double from = std::exchange(before, x);
        if (x < plot.left() || from > plot.right())
            continue;
        painter.setPen(edge_pen);
        painter.drawLine(QPointF(x, axis_height_), QPointF(x, height()));
        const double left = std::max<double>(from, plot.left()) + 3;
        const double right = std::min<double>(x, plot.right() + 1) - 3;
        const int room = static_cast<int>(right - left);
        // Under 24 pixels there is no room worth writing in, but the edge line has already been
        // drawn.
        if (room < 24)
            continue;
        painter.setPen(text_pen);
        for (std::size_t k = first; k < std::min(notes_[i].size(), first + shown); ++k) {
            // The row already names the module; its name goes first when room is short.
            const QString& text = metrics.horizontalAdvance(notes_[i][k]) <= room ? notes_[i][k] : words_[i][k];
            const QRect box(static_cast<int>(left), noteTop(static_cast<int>(k) + 1), room, note_height_);
            painter.drawText(box, Qt::AlignVCenter | Qt::AlignRight, metrics.elidedText(text, Qt::ElideRight, room));
        }
    }
}

void WaveformView::drawTrace(QPainter& painter, sim::Line line, const QRect& plot)
{
    const int top = traceTop(line);
    // Thins the line's edges to the pixels between plot.left() and plot.right(), into
    // trace_points_, which is reused between paints.
    sim::trace_points(edges_[chip::index_of(line)], recording_.initial[line], recording_.origin_ns(), recording_.end_ns(),
                      timeScale(), plot.left(), plot.right(), trace_points_);
    // Level 1 is drawn 5 px below the row's top and level 0 5 px above its bottom.
    draw_trace(painter, line, trace_points_, top + 5, top + trace_height_ - 5, polyline_);
}

}  // namespace panel
