#include "panel/waveform_view.h"

#include "panel/tick_step.h"
#include "panel/toolkit.h"
#include "sim/display.h"

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>
#include <utility>

namespace panel {
namespace {

constexpr std::uint64_t ns_per_ms = 1'000'000;
constexpr double finest_ns_per_pixel = 50.0;

// Trace order on the strip, top to bottom: CLK, DIN, LOAD, DOUT.
int row_of(sim::Line line) { return static_cast<int>(chip::index_of(line)); }

QString latin1(std::string_view text) { return QLatin1String(text.data(), static_cast<qsizetype>(text.size())); }

QString line_name(sim::Line line, chip::Input dout_wired)
{
    return QStringLiteral("%1 (%2)").arg(latin1(chip::info(line).pin), latin1(chip::port_line_of(line, dout_wired)));
}

}  // namespace

WaveformView::WaveformView(QScrollBar& scroll_bar, QWidget* parent) : QWidget(parent), scroll_bar_(scroll_bar)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(toolkit::arial(8.25));
    connect(&scroll_bar_, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    notes_bar_ = new QScrollBar(Qt::Vertical, this);
    notes_bar_->setObjectName(QStringLiteral("notesBar"));
    notes_bar_->hide();
    connect(notes_bar_, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    updateScrollBar();
}

void WaveformView::setRecording(const sim::Recording& recording)
{
    recording_ = recording;
    sim::LineLevels level = recording.initial;
    for (auto& edges : edges_)
        edges.clear();
    for (const auto& event : recording_.events) {
        if (level[event.line] == event.level)
            continue;
        level[event.line] = event.level;
        edges_[chip::index_of(event.line)].push_back({event.t_ns, event.level});
    }
    notes_.clear();
    words_.clear();
    for (const auto& latch : recording_.latches) {
        std::vector<QString> notes;
        std::vector<QString> words;
        for (std::size_t k = 0; k < latch.words.size(); ++k) {
            words.push_back(QString::fromStdString(sim::describe_word(latch.words[k])));
            notes.push_back(QStringLiteral("IO %1: %2").arg(k + 1).arg(words.back()));
        }
        notes_.push_back(std::move(notes));
        words_.push_back(std::move(words));
    }
    updateGeometry();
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
        names << line_name(chip::lines[static_cast<std::size_t>(row)].line, dout_wired_);
    return names;
}

// A row per module as far as the height goes; the rest scroll.
void WaveformView::updateNotesBar()
{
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

int WaveformView::noteTop(int module) const { return notesTop() + (module - 1 - firstNoteRow()) * note_height_; }

void WaveformView::scrollNotesTo(int first_row) { notes_bar_->setValue(first_row); }

int WaveformView::plotWidth() const
{
    const int notes_bar = notes_bar_->isHidden() ? 0 : notes_bar_->width();
    return std::max(1, width() - gutter_ - 4 - notes_bar);
}

double WaveformView::fitNsPerPixel() const
{
    if (recording_.empty())
        return 1000.0;
    const double span = static_cast<double>(recording_.end_ns() - recording_.origin_ns());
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
    const double position = x - gutter_ + scroll_bar_.value();
    const double t = position * ns_per_pixel_;  // after the origin
    ns_per_pixel_ = std::clamp(ns_per_pixel_ * factor, finest_ns_per_pixel, coarsest);
    fitted_ = ns_per_pixel_ >= coarsest;
    updateScrollBar();
    scroll_bar_.setValue(static_cast<int>(std::lround(t / ns_per_pixel_ - (x - gutter_))));
    update();
}

void WaveformView::updateScrollBar()
{
    const double span = recording_.empty() ? 0.0 : static_cast<double>(recording_.end_ns() - recording_.origin_ns());
    const double whole = std::min(span / ns_per_pixel_, 2.0e9);
    const int beyond = std::max(0, static_cast<int>(std::ceil(whole)) - plotWidth());
    scroll_bar_.setRange(0, beyond);
    scroll_bar_.setPageStep(plotWidth());
    scroll_bar_.setSingleStep(std::max(1, plotWidth() / 10));
}

double WaveformView::xOf(std::uint64_t t_ns) const
{
    const double after_origin = static_cast<double>(t_ns) - static_cast<double>(recording_.origin_ns());
    return gutter_ + after_origin / ns_per_pixel_ - scroll_bar_.value();
}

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
    updateNotesBar();
    if (fitted_)
        ns_per_pixel_ = fitNsPerPixel();
    updateScrollBar();
}

void WaveformView::wheelEvent(QWheelEvent* event)
{
    const QPoint steps = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        if (steps.y() != 0)
            zoomAround(std::pow(0.8, steps.y() / 120.0), event->position().x());
    } else if (!notes_bar_->isHidden() && event->position().y() >= notesTop() && steps.x() == 0) {
        notes_bar_->setValue(notes_bar_->value() - steps.y() / 40);  // three rows a notch
    } else {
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
    painter.setClipRect(plot);
    drawAxis(painter, plot);
    drawNotes(painter, plot);
    for (int row = 0; row < traces(); ++row)
        drawTrace(painter, chip::lines[static_cast<std::size_t>(row)].line, plot);
}

void WaveformView::drawAxis(QPainter& painter, const QRect& plot) const
{
    // Labelled ticks at least 70 pixels apart.
    const double step = tick_step_ns(ns_per_pixel_, 70.0);
    const double first_visible = (scroll_bar_.value()) * ns_per_pixel_;
    const double last_visible = first_visible + plot.width() * ns_per_pixel_;
    for (double t = std::floor(first_visible / step) * step; t <= last_visible; t += step) {
        const double x = gutter_ + t / ns_per_pixel_ - scroll_bar_.value();
        painter.setPen(QColor(215, 215, 215));
        painter.drawLine(QPointF(x, axis_height_ - 3), QPointF(x, notesTop()));
        painter.setPen(QColor(90, 90, 90));
        const QString label = QString::number(t / ns_per_ms, 'g', 6) + QStringLiteral(" ms");
        painter.drawText(QPointF(x + 3, axis_height_ - 5), label);
    }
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
        const double from = std::exchange(before, x);
        if (x < plot.left() || from > plot.right())
            continue;
        painter.setPen(edge_pen);
        painter.drawLine(QPointF(x, axis_height_), QPointF(x, height()));
        const double left = std::max<double>(from, plot.left()) + 3;
        const double right = std::min<double>(x, plot.right() + 1) - 3;
        const int room = static_cast<int>(right - left);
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
    const QColor colours[chip::line_count] = {QColor(20, 90, 200), QColor(0, 140, 70), QColor(200, 40, 40),
                                              QColor(130, 60, 170)};
    const int top = traceTop(line);
    const double high = top + 5;
    const double low = top + trace_height_ - 5;
    const auto& edges = edges_[static_cast<std::size_t>(line)];

    // The level at the left edge of the plot, then every edge in view.
    const double left_t = static_cast<double>(recording_.origin_ns()) + scroll_bar_.value() * ns_per_pixel_;
    auto it = std::lower_bound(edges.begin(), edges.end(), left_t,
                               [](const Edge& edge, double t) { return static_cast<double>(edge.t_ns) < t; });
    bool level = it == edges.begin() ? recording_.initial[line] : std::prev(it)->level;
    points_.clear();
    const auto y = [&](bool on) { return on ? high : low; };
    points_.emplace_back(std::max<double>(plot.left(), xOf(recording_.origin_ns())), y(level));
    // At most three points a pixel column (in, the other level, out): zoomed out, a
    // column holds many edges, and stroking every one of them is what makes it slow.
    double column = -1e18;
    int in_column = 0;
    for (; it != edges.end(); ++it) {
        const double x = xOf(it->t_ns);
        if (x > plot.right())
            break;
        level = it->level;
        if (std::floor(x) != column) {
            column = std::floor(x);
            points_.emplace_back(x, y(!level));
            points_.emplace_back(x, y(level));
            in_column = 2;
        } else if (in_column == 2) {
            points_.emplace_back(points_.back().x(), y(level));
            in_column = 3;
        } else {
            points_.back().setY(y(level));
        }
    }
    points_.emplace_back(std::min(xOf(recording_.end_ns()), plot.right() + 1.0), y(level));
    // Two one-pixel strokes a pixel apart: a wide pen's stroker is a hundred times slower
    // on a trace of a few thousand edges.
    painter.setPen(QPen(colours[row_of(line)], 1));
    painter.drawPolyline(points_.data(), static_cast<int>(points_.size()));
    painter.translate(1, 1);
    painter.drawPolyline(points_.data(), static_cast<int>(points_.size()));
    painter.translate(-1, -1);
}

}  // namespace panel
