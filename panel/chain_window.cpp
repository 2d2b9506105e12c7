#include "panel/chain_window.h"

#include "panel/terminal.h"
#include "panel/toolkit.h"
#include "port/port.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <utility>

namespace panel {
namespace {

constexpr std::uint64_t ns_per_ms = 1'000'000;
constexpr int margin = 8;
constexpr int module_gap = 14;
constexpr double finest_ns_per_pixel = 50.0;

const QColor board(22, 22, 22);
const QColor dark_led(62, 26, 26);

// Sixteen clearly different reds: the dimmest lit step must still stand out from a
// dark LED, as it does on a real module.
QColor lit_colour(unsigned step)
{
    const int s = static_cast<int>(std::min(step, sim::brightest));
    return QColor(120 + 9 * s, 20 + 3 * s, 20 + 3 * s);
}

QColor colour_of_state(std::size_t state) { return state == 0 ? dark_led : lit_colour(static_cast<unsigned>(state - 1)); }

QPixmap blank_sprite(QSize size, qreal ratio)
{
    QPixmap sprite(size * ratio);
    sprite.setDevicePixelRatio(ratio);
    sprite.fill(Qt::transparent);
    return sprite;
}

QPolygonF horizontal_segment(double left, double right, double y, double thick, double gap)
{
    const double h = thick / 2;
    return QPolygonF({{left + gap, y},
                      {left + gap + h, y - h},
                      {right - gap - h, y - h},
                      {right - gap, y},
                      {right - gap - h, y + h},
                      {left + gap + h, y + h}});
}

QPolygonF vertical_segment(double x, double top, double bottom, double thick, double gap)
{
    const double h = thick / 2;
    return QPolygonF({{x, top + gap},
                      {x + h, top + gap + h},
                      {x + h, bottom - gap - h},
                      {x, bottom - gap},
                      {x - h, bottom - gap - h},
                      {x - h, top + gap + h}});
}

QPolygonF round_dot(QPointF centre, double radius)
{
    QPolygonF dot;
    for (int i = 0; i < 12; ++i) {
        const double angle = i * std::numbers::pi / 6;
        dot << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return dot;
}

const char* state_word(const sim::Max7219& chip)
{
    if (chip.testing())
        return "TEST";
    return chip.in_shutdown() ? "VYPNUTO" : "ZAPNUTO";
}

// Trace order on the strip, top to bottom: CLK, DIN, LOAD.
int row_of(sim::Line line) { return static_cast<int>(chip::index_of(line)); }

QString line_name(sim::Line line)
{
    const auto& info = chip::info(line);
    return QStringLiteral("%1 (%2)").arg(QLatin1String(info.pin.data(), static_cast<qsizetype>(info.pin.size())),
                                         QLatin1String(info.port_line.data(), static_cast<qsizetype>(info.port_line.size())));
}

}  // namespace

std::uint64_t Recording::origin_ns() const
{
    if (events.empty())
        return 0;
    const std::uint64_t first = events.front().t_ns;
    return first > ns_per_ms ? first - ns_per_ms : 0;
}

std::uint64_t Recording::end_ns() const { return events.empty() ? 0 : events.back().t_ns + ns_per_ms; }

// ---------------------------------------------------------------------------------------
// ModulesView

ModulesView::ModulesView(const sim::VirtualChain& chain, QWidget* parent) : QWidget(parent), chain_(chain)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    caption_font_ = toolkit::arial(9);
    caption_font_.setBold(true);
    register_font_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    register_font_.setPointSizeF(8);
    const auto modules = static_cast<std::size_t>(chain_.modules());
    captions_.resize(modules);
    for (std::size_t i = 0; i < modules; ++i) {
        captions_[i].setText(QStringLiteral("IO %1").arg(i + 1));
        captions_[i].setTextFormat(Qt::PlainText);
    }
    register_text_.resize(modules);
    shown_registers_.resize(modules);
    for (auto& lines : register_text_)
        for (auto& line : lines)
            line.setTextFormat(Qt::PlainText);
    chainChanged();
    layOut();
}

void ModulesView::setFace(Face face)
{
    if (face == face_)
        return;
    face_ = face;
    updateGeometry();
    layOut();
    update();
}

void ModulesView::chainChanged()
{
    for (int m = 1; m <= chain_.modules(); ++m) {
        const auto& chip = chain_.chips().module(m);
        const auto index = static_cast<std::size_t>(m - 1);
        if (chip.registers == shown_registers_[index] && !register_text_[index][0].text().isEmpty())
            continue;
        shown_registers_[index] = chip.registers;
        // Every register that holds data, four a line by address ("1:00 2:00 3:00 4:00"),
        // the chip's state after the last.
        QStringList cells;
        for (const chip::Register& info : chip::registers)
            if (info.data != chip::Data::none)
                cells << QString::asprintf("%X:%02X", info.address, chip.reg(info.address));
        cells.last() += QLatin1Char(' ') + QLatin1String(state_word(chip));
        auto& lines = register_text_[index];
        for (std::size_t line = 0; line < lines.size(); ++line)
            lines[line].setText(cells.mid(static_cast<qsizetype>(4 * line), 4).join(QLatin1Char(' ')));
    }
    update();
}

int ModulesView::captionHeight() const { return QFontMetrics(caption_font_).height() + 4; }

int ModulesView::textHeight() const { return 4 * QFontMetrics(register_font_).lineSpacing() + 6; }

int ModulesView::digitHeight() const { return static_cast<int>(std::lround(1.9 * cell_)); }

int ModulesView::panelHeight() const
{
    if (face_ == Face::matrix)
        return 8 * cell_ + 2 * pad_;
    return digitHeight() + QFontMetrics(register_font_).height() + 2 * pad_;
}

int ModulesView::moduleLeft(int module) const { return margin + (module - 1) * (module_width_ + module_gap); }

QRect ModulesView::panelRect(int module) const
{
    const int left = moduleLeft(module) + (module_width_ - panelWidth()) / 2;
    return QRect(left, margin + captionHeight(), panelWidth(), panelHeight());
}

QPointF ModulesView::digitOrigin(int module, unsigned digit) const
{
    // Digit 0 is the rightmost place, as on the common eight-digit modules.
    const QRect panel = panelRect(module);
    return QPointF(panel.left() + pad_ + static_cast<int>(7 - digit) * cell_, panel.top() + pad_);
}

QPointF ModulesView::matrixLedCentre(int module, unsigned column, unsigned row) const
{
    const QRect panel = panelRect(module);
    return QPointF(panel.left() + pad_ + static_cast<int>(column) * cell_ + cell_ / 2.0,
                   panel.top() + pad_ + static_cast<int>(row) * cell_ + cell_ / 2.0);
}

QPointF ModulesView::segmentCentre(int module, unsigned digit, sim::Segment segment) const
{
    const auto& shape = shapes_[static_cast<std::size_t>(segment)];
    return digitOrigin(module, digit) + shape.outline.boundingRect().center();
}

QStringList ModulesView::registerLines(int module) const
{
    QStringList lines;
    for (const auto& line : register_text_.at(static_cast<std::size_t>(module - 1)))
        lines << line.text();
    return lines;
}

QSize ModulesView::sizeHint() const
{
    const int modules = chain_.modules();
    const int text_width = QFontMetrics(register_font_).horizontalAdvance(QStringLiteral("1:7E 2:30 3:6D 4:79"));
    const int cell = 20;
    const int pad = cell / 3;
    const int width = std::max(8 * cell + 2 * pad, text_width);
    const int panel = face_ == Face::matrix ? 8 * cell + 2 * pad
                                            : static_cast<int>(std::lround(1.9 * cell)) +
                                                  QFontMetrics(register_font_).height() + 2 * pad;
    return QSize(2 * margin + modules * width + (modules - 1) * module_gap,
                 2 * margin + captionHeight() + panel + textHeight());
}

QSize ModulesView::minimumSizeHint() const
{
    const int modules = chain_.modules();
    const int text_width = QFontMetrics(register_font_).horizontalAdvance(QStringLiteral("1:7E 2:30 3:6D 4:79"));
    return QSize(2 * margin + modules * text_width + (modules - 1) * module_gap,
                 2 * margin + captionHeight() + 8 * 8 + 6 + textHeight());
}

void ModulesView::resizeEvent(QResizeEvent*) { layOut(); }

void ModulesView::layOut()
{
    const int modules = chain_.modules();
    const int text_width = QFontMetrics(register_font_).horizontalAdvance(QStringLiteral("1:7E 2:30 3:6D 4:79"));
    // A panel is 8 cells plus a third of a cell on either side.
    const double per_module = static_cast<double>(width() - 2 * margin - (modules - 1) * module_gap) / modules;
    const double free_height = height() - 2 * margin - captionHeight() - textHeight();
    const double by_width = per_module / (8 + 2.0 / 3);
    const double by_height = face_ == Face::matrix
                                 ? free_height / (8 + 2.0 / 3)
                                 : (free_height - QFontMetrics(register_font_).height()) / (1.9 + 2.0 / 3);
    cell_ = std::clamp(static_cast<int>(std::min(by_width, by_height)), 6, 48);
    pad_ = std::max(3, cell_ / 3);
    module_width_ = std::max(panelWidth(), text_width);
    makeSprites();
}

void ModulesView::makeSprites()
{
    const qreal ratio = devicePixelRatioF();

    // Matrix LEDs: round dots, one cell each.
    const double diameter = cell_ * 0.78;
    for (std::size_t state = 0; state < led_.size(); ++state) {
        led_[state] = blank_sprite(QSize(cell_, cell_), ratio);
        QPainter painter(&led_[state]);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour_of_state(state));
        painter.drawEllipse(QPointF(cell_ / 2.0, cell_ / 2.0), diameter / 2, diameter / 2);
    }

    // Seven segments and the decimal point, in a digit one cell wide.
    const double w = cell_;
    const double h = digitHeight();
    const double left = 0.2 * w;
    const double right = 0.72 * w;
    const double top = 0.07 * h;
    const double bottom = 0.86 * h;
    const double middle = (top + bottom) / 2;
    const double thick = std::max(2.0, 0.16 * w);
    const double gap = std::max(0.5, 0.03 * w);
    using sim::Segment;
    const auto at = [](Segment segment) { return static_cast<std::size_t>(segment); };
    shapes_[at(Segment::a)].outline = horizontal_segment(left, right, top, thick, gap);
    shapes_[at(Segment::b)].outline = vertical_segment(right, top, middle, thick, gap);
    shapes_[at(Segment::c)].outline = vertical_segment(right, middle, bottom, thick, gap);
    shapes_[at(Segment::d)].outline = horizontal_segment(left, right, bottom, thick, gap);
    shapes_[at(Segment::e)].outline = vertical_segment(left, middle, bottom, thick, gap);
    shapes_[at(Segment::f)].outline = vertical_segment(left, top, middle, thick, gap);
    shapes_[at(Segment::g)].outline = horizontal_segment(left, right, middle, thick, gap);
    shapes_[at(Segment::dp)].outline = round_dot(QPointF(0.88 * w, bottom), thick * 0.6);
    for (std::size_t s = 0; s < shapes_.size(); ++s) {
        auto& shape = shapes_[s];
        shape.bounds = shape.outline.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
        for (std::size_t state = 0; state < segment_[s].size(); ++state) {
            segment_[s][state] = blank_sprite(shape.bounds.size(), ratio);
            QPainter painter(&segment_[s][state]);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour_of_state(state));
            painter.translate(-shape.bounds.topLeft());
            painter.drawPolygon(shape.outline);
        }
    }

    // A module with every LED dark, drawn under the lit ones.
    dark_module_ = blank_sprite(QSize(panelWidth(), panelHeight()), ratio);
    dark_module_.fill(board);
    QPainter painter(&dark_module_);
    if (face_ == Face::matrix) {
        for (int column = 0; column < 8; ++column)
            for (int row = 0; row < 8; ++row)
                painter.drawPixmap(pad_ + column * cell_, pad_ + row * cell_, led_[0]);
    } else {
        painter.setFont(register_font_);
        painter.setPen(QColor(150, 150, 150));
        for (unsigned digit = 0; digit < 8; ++digit) {
            const int x = pad_ + static_cast<int>(7 - digit) * cell_;
            for (std::size_t s = 0; s < shapes_.size(); ++s)
                painter.drawPixmap(QPoint(x, pad_) + shapes_[s].bounds.topLeft(), segment_[s][0]);
            painter.drawText(QRect(x, pad_ + digitHeight(), cell_, panelHeight() - 2 * pad_ - digitHeight()),
                             Qt::AlignCenter, QString::number(digit));
        }
    }
}

void ModulesView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QPen text_pen(palette().windowText().color());
    const int line_spacing = QFontMetrics(register_font_).lineSpacing();
    // What the modules show, taken under the chain's lock: a command may be driving it.
    std::vector<sim::ModuleDisplay> displays;
    {
        const std::lock_guard hold(chain_.mutex());
        for (int m = 1; m <= chain_.modules(); ++m)
            displays.push_back(sim::display_of(chain_.chips().module(m)));
    }
    for (int m = 1; m <= static_cast<int>(displays.size()); ++m) {
        const auto index = static_cast<std::size_t>(m - 1);
        const sim::ModuleDisplay& shown = displays[index];
        const std::size_t state = 1 + shown.brightness;
        const int left = moduleLeft(m);

        painter.setPen(text_pen);
        painter.setFont(caption_font_);
        painter.drawStaticText(left, margin, captions_[index]);

        const QRect panel = panelRect(m);
        painter.drawPixmap(panel.topLeft(), dark_module_);
        if (face_ == Face::matrix) {
            for (unsigned column = 0; column < 8; ++column) {
                if (shown.lit[column] == 0)
                    continue;
                for (unsigned row = 0; row < 8; ++row)
                    if (shown.matrix_lit(column, row))
                        painter.drawPixmap(panel.left() + pad_ + static_cast<int>(column) * cell_,
                                           panel.top() + pad_ + static_cast<int>(row) * cell_, led_[state]);
            }
        } else {
            for (unsigned digit = 0; digit < 8; ++digit) {
                if (shown.lit[digit] == 0)
                    continue;
                const QPoint origin = digitOrigin(m, digit).toPoint();
                for (std::size_t s = 0; s < shapes_.size(); ++s)
                    if (shown.segment_lit(digit, static_cast<sim::Segment>(s)))
                        painter.drawPixmap(origin + shapes_[s].bounds.topLeft(), segment_[s][state]);
            }
        }

        painter.setFont(register_font_);
        const int text_top = panel.bottom() + 5;
        for (std::size_t line = 0; line < register_text_[index].size(); ++line)
            painter.drawStaticText(left, text_top + static_cast<int>(line) * line_spacing, register_text_[index][line]);
    }
}

// ---------------------------------------------------------------------------------------
// WaveformView

WaveformView::WaveformView(QScrollBar& scroll_bar, QWidget* parent) : QWidget(parent), scroll_bar_(scroll_bar)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(toolkit::arial(8.25));
    connect(&scroll_bar_, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    updateScrollBar();
}

void WaveformView::setRecording(const Recording& recording)
{
    recording_ = recording;
    sim::LineLevels level = recording.initial;
    for (auto& edges : edges_)
        edges.clear();
    for (const auto& event : recording_.events) {
        if (event.line == sim::Line::dout || level[event.line] == event.level)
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
    zoomToFit();
}

int WaveformView::plotWidth() const { return std::max(1, width() - gutter_ - 4); }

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
    return QSize(800, axis_height_ + 3 * trace_height_ + std::max(1, recording_.modules) * note_height_ + 8);
}

QSize WaveformView::minimumSizeHint() const
{
    return QSize(gutter_ + 200, axis_height_ + 3 * trace_height_ + std::max(1, recording_.modules) * note_height_ + 8);
}

void WaveformView::resizeEvent(QResizeEvent*)
{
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
    for (sim::Line line : chip::outputs)
        painter.drawText(QRect(4, traceTop(line), gutter_ - 8, trace_height_), Qt::AlignVCenter | Qt::AlignLeft,
                         line_name(line));
    const int notes_top = axis_height_ + 3 * trace_height_;
    for (int k = 1; k <= recording_.modules; ++k)
        painter.drawText(QRect(4, notes_top + (k - 1) * note_height_, gutter_ - 8, note_height_),
                         Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("IO %1").arg(k));

    if (recording_.empty()) {
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("Zatím nebyl odeslán žádný příkaz."));
        return;
    }
    painter.setClipRect(plot);
    drawAxis(painter, plot);
    drawNotes(painter, plot);
    for (sim::Line line : chip::outputs)
        drawTrace(painter, line, plot);
}

void WaveformView::drawAxis(QPainter& painter, const QRect& plot) const
{
    // Ticks at 1, 2 or 5 times a power of ten, at least 70 pixels apart.
    const double wanted = 70.0 * ns_per_pixel_;
    double step = std::pow(10.0, std::floor(std::log10(wanted)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (step * factor >= wanted) {
            step *= factor;
            break;
        }
    const double first_visible = (scroll_bar_.value()) * ns_per_pixel_;
    const double last_visible = first_visible + plot.width() * ns_per_pixel_;
    for (double t = std::floor(first_visible / step) * step; t <= last_visible; t += step) {
        const double x = gutter_ + t / ns_per_pixel_ - scroll_bar_.value();
        painter.setPen(QColor(215, 215, 215));
        painter.drawLine(QPointF(x, axis_height_ - 3), QPointF(x, axis_height_ + 3 * trace_height_));
        painter.setPen(QColor(90, 90, 90));
        const QString label = QString::number(t / ns_per_ms, 'g', 6) + QStringLiteral(" ms");
        painter.drawText(QPointF(x + 3, axis_height_ - 5), label);
    }
}

void WaveformView::drawNotes(QPainter& painter, const QRect& plot) const
{
    // A word is written over the bits that made it: between the LOAD edge before and
    // its own, against its own edge.
    const int notes_top = axis_height_ + 3 * trace_height_;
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
        for (std::size_t k = 0; k < notes_[i].size(); ++k) {
            // The row already names the module; its name goes first when room is short.
            const QString& text = metrics.horizontalAdvance(notes_[i][k]) <= room ? notes_[i][k] : words_[i][k];
            const QRect box(static_cast<int>(left), notes_top + static_cast<int>(k) * note_height_, room, note_height_);
            painter.drawText(box, Qt::AlignVCenter | Qt::AlignRight, metrics.elidedText(text, Qt::ElideRight, room));
        }
    }
}

void WaveformView::drawTrace(QPainter& painter, sim::Line line, const QRect& plot)
{
    const QColor colours[3] = {QColor(20, 90, 200), QColor(0, 140, 70), QColor(200, 40, 40)};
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

// ---------------------------------------------------------------------------------------
// ChainWindow

using panel::Face;

ChainWindow::ChainWindow(sim::VirtualChain& chain, QWidget* parent) : QWidget(parent), chain_(chain)
{
    setObjectName(QStringLiteral("ChainWindow"));
    setWindowTitle(QStringLiteral("VIRTUÁLNÍ ŘETĚZEC SIM%1").arg(chain_.modules()));
    setAttribute(Qt::WA_QuitOnClose, false);  // never keeps the program running on its own
    setFont(toolkit::arial(8.25));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("ZOBRAZENÍ:"), this));
    matrix_button_ = new QRadioButton(QStringLiteral("&MATICE 8 × 8"), this);
    digits_button_ = new QRadioButton(QStringLiteral("&SEDMISEGMENTOVÉ ČÍSLICE"), this);
    matrix_button_->setChecked(true);
    auto* faces = new QButtonGroup(this);
    faces->addButton(matrix_button_);
    faces->addButton(digits_button_);
    top->addWidget(matrix_button_);
    top->addWidget(digits_button_);
    top->addStretch(1);
    top->addWidget(new QLabel(QStringLiteral("PO ZAPNUTÍ NAPÁJENÍ:"), this));
    power_up_ = new QComboBox(this);
    power_up_->setObjectName(QStringLiteral("powerUp"));
    power_up_->addItem(QStringLiteral("JAKO V KATALOGU"));
    power_up_->addItem(QStringLiteral("JAKO KLON"));
    power_up_->setToolTip(QStringLiteral(
        "Klony po zapnutí mívají v registrech číslic náhodné hodnoty a některé svítí v testu displeje."));
    top->addWidget(power_up_);
    auto* power = new QPushButton(QStringLiteral("ZAPNOUT NAPÁJENÍ ZNOVU"), this);
    power->setObjectName(QStringLiteral("powerCycle"));
    top->addWidget(power);

    modules_ = new panel::ModulesView(chain_, this);
    auto* legend = new QLabel(QStringLiteral("Registry šestnáctkově: 1–8 číslice 0–7, 9 dekódování, A jas, "
                                             "B počet číslic, C provoz, F test displeje."),
                              this);

    auto* strip_bar = new QHBoxLayout;
    strip_bar->addWidget(new QLabel(QStringLiteral("PRŮBĚH POSLEDNÍHO PŘÍKAZU"), this));
    strip_bar->addStretch(1);
    auto* zoom_out = new QPushButton(QStringLiteral("−"), this);
    auto* zoom_in = new QPushButton(QStringLiteral("+"), this);
    auto* zoom_fit = new QPushButton(QStringLiteral("CELÝ PRŮBĚH"), this);
    auto* save = new QPushButton(QStringLiteral("&ULOŽIT PRŮBĚH…"), this);
    zoom_out->setObjectName(QStringLiteral("zoomOut"));
    zoom_in->setObjectName(QStringLiteral("zoomIn"));
    zoom_fit->setObjectName(QStringLiteral("zoomFit"));
    save->setObjectName(QStringLiteral("saveWaveform"));
    zoom_out->setToolTip(QStringLiteral("Oddálit (Ctrl + kolečko myši)"));
    zoom_in->setToolTip(QStringLiteral("Přiblížit (Ctrl + kolečko myši)"));
    save->setToolTip(QStringLiteral("Uloží průběh jako soubor VCD pro GTKWave, PulseView nebo sigrok-cli."));
    for (QPushButton* button : {zoom_out, zoom_in})
        button->setFixedWidth(32);
    strip_bar->addWidget(zoom_out);
    strip_bar->addWidget(zoom_in);
    strip_bar->addWidget(zoom_fit);
    strip_bar->addSpacing(12);
    strip_bar->addWidget(save);

    scroll_bar_ = new QScrollBar(Qt::Horizontal, this);
    waveform_ = new panel::WaveformView(*scroll_bar_, this);
    panel::Recording nothing_yet;
    nothing_yet.modules = chain_.modules();
    waveform_->setRecording(nothing_yet);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(modules_, 1);
    layout->addWidget(legend);
    layout->addLayout(strip_bar);
    layout->addWidget(waveform_);
    layout->addWidget(scroll_bar_);
    layout->addWidget(status_);

    connect(matrix_button_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setFace(Face::matrix);
    });
    connect(digits_button_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setFace(Face::digits);
    });
    connect(power, &QPushButton::clicked, this, [this] { powerCycle(QRandomGenerator::global()->generate()); });
    connect(zoom_in, &QPushButton::clicked, waveform_, &panel::WaveformView::zoomIn);
    connect(zoom_out, &QPushButton::clicked, waveform_, &panel::WaveformView::zoomOut);
    connect(zoom_fit, &QPushButton::clicked, waveform_, &panel::WaveformView::zoomToFit);
    connect(save, &QPushButton::clicked, this, &ChainWindow::askAndSaveWaveform);

    markNow();
    refresh();
}

void ChainWindow::setFace(Face face)
{
    const QSignalBlocker quiet_matrix(matrix_button_);
    const QSignalBlocker quiet_digits(digits_button_);
    (face == Face::matrix ? matrix_button_ : digits_button_)->setChecked(true);
    if (face == modules_->face())
        return;
    modules_->setFace(face);
    // Seven-segment modules are much lower than matrices: the window follows.
    if (!isMaximized() && !isFullScreen()) {
        layout()->activate();
        resize(width(), sizeHint().height());
    }
    emit faceChanged(face);
}

Face ChainWindow::face() const { return modules_->face(); }

void ChainWindow::markNow()
{
    const auto& events = chain_.events();
    mark_.count = events.size();
    mark_.last_t_ns = events.empty() ? 0 : events.back().t_ns;
    mark_.levels = chain_.levels();
}

std::size_t ChainWindow::firstEventAfterMark() const
{
    const auto& events = chain_.events();
    if (mark_.count == 0)
        return 0;
    if (mark_.count <= events.size() && events[mark_.count - 1].t_ns == mark_.last_t_ns)
        return mark_.count;
    // The record was trimmed or cleared since the mark: find it by time.
    const auto after = std::upper_bound(events.begin(), events.end(), mark_.last_t_ns,
                                        [](std::uint64_t t, const sim::LineEvent& event) { return t < event.t_ns; });
    return static_cast<std::size_t>(after - events.begin());
}

void ChainWindow::endOfCommand()
{
    {
        // The next command may already be driving the chain.
        const std::lock_guard hold(chain_.mutex());
        takeLastCommand();
    }
    refresh();
}

void ChainWindow::takeLastCommand()
{
    const auto& events = chain_.events();
    const std::size_t first = firstEventAfterMark();
    if (first < events.size()) {
        panel::Recording command;
        command.modules = chain_.modules();
        command.initial = mark_.levels;
        command.events.assign(events.begin() + static_cast<std::ptrdiff_t>(first), events.end());
        const std::uint64_t from = command.events.front().t_ns;
        const std::uint64_t to = command.events.back().t_ns;
        for (const auto& latch : chain_.latches())
            if (latch.t_ns >= from && latch.t_ns <= to)
                command.latches.push_back(latch);
        waveform_->setRecording(command);
    }
    markNow();
}

void ChainWindow::refresh()
{
    const std::lock_guard hold(chain_.mutex());
    if (chain_.revision() == seen_revision_)
        return;
    seen_revision_ = chain_.revision();
    modules_->chainChanged();
}

const panel::Recording& ChainWindow::lastCommand() const { return waveform_->recording(); }

std::string ChainWindow::waveformVcd() const
{
    const auto& command = lastCommand();
    return sim::vcd_text(command.events, command.initial, command.origin_ns());
}

bool ChainWindow::saveWaveform(const QString& path)
{
    if (lastCommand().empty()) {
        status_->setText(QStringLiteral("Není co uložit: zatím nebyl odeslán žádný příkaz."));
        return false;
    }
    const std::string text = waveformVcd();
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
                         file.commit();
    if (!written) {
        status_->setText(QStringLiteral("PRŮBĚH NELZE ULOŽIT: %1").arg(file.errorString()));
        return false;
    }
    status_->setText(QStringLiteral("Průběh uložen: %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

void ChainWindow::askAndSaveWaveform()
{
    // The dialog adds the suffix itself, so it asks before replacing the file really written.
    QFileDialog dialog(this, QStringLiteral("ULOŽIT PRŮBĚH"), QDir::home().filePath(QStringLiteral("prubeh.vcd")),
                       QStringLiteral("Value Change Dump (*.vcd);;Všechny soubory (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("vcd"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    saveWaveform(dialog.selectedFiles().constFirst());
}

void ChainWindow::powerCycle(std::uint32_t seed)
{
    const bool clone = power_up_->currentIndex() == 1;
    {
        const std::lock_guard hold(chain_.mutex());
        chain_.reset(clone ? sim::PowerUp::clone : sim::PowerUp::datasheet, seed);
        markNow();
    }
    refresh();
    status_->setText(clone ? QStringLiteral("Napájení zapnuto znovu, moduly jako klony.")
                           : QStringLiteral("Napájení zapnuto znovu, moduly podle katalogového listu."));
}

QString ChainWindow::statusText() const { return status_->text(); }

// ---------------------------------------------------------------------------------------
// Following the panel

namespace {

class ChainWindowHost : public QObject {
    Q_OBJECT
public:
    explicit ChainWindowHost(Terminal& terminal) : QObject(&terminal), terminal_(terminal)
    {
        faces_.fill(Face::matrix);
        connect(&terminal, &Terminal::portOpened, this, &ChainWindowHost::portOpened);
        connect(&terminal, &Terminal::portClosed, this, &ChainWindowHost::closeWindow);
        connect(&terminal, &Terminal::unloaded, this, &ChainWindowHost::closeWindow);
        connect(&terminal, &Terminal::linesDriven, this, [this] {
            if (window_)
                window_->endOfCommand();
        });
        connect(&terminal, &Terminal::ticked, this, [this] {
            if (window_)
                window_->refresh();
        });
    }
    ~ChainWindowHost() override { delete window_.data(); }
    ChainWindowHost(const ChainWindowHost&) = delete;
    ChainWindowHost& operator=(const ChainWindowHost&) = delete;

    ChainWindow* window() const { return window_.data(); }

private:
    void portOpened()
    {
        sim::VirtualChain* chain = terminal_.port().virtual_chain();
        if (window_ && (!chain || &window_->chain() != chain))
            closeWindow();
        if (!chain)
            return;
        if (!window_) {
            window_ = new ChainWindow(*chain);
            window_->setAttribute(Qt::WA_ShowWithoutActivating);  // typing stays in the panel
            window_->setFace(faces_[static_cast<std::size_t>(chain->modules())]);
            connect(window_.data(), &ChainWindow::faceChanged, this,
                    [this, modules = chain->modules()](Face face) { faces_[static_cast<std::size_t>(modules)] = face; });
            placeBesideTerminal();
        }
        window_->show();
    }

    void closeWindow() { delete window_.data(); }

    // Beside the panel where the screen has room, else below it, else in the larger of
    // the two spaces at the size that fits there: covering the panel's buttons would
    // leave the operator without them on a screen with no window manager to move it.
    void placeBesideTerminal()
    {
        const QSize wanted = window_->sizeHint();
        const QRect panel = terminal_.frameGeometry();
        constexpr int gap = 12;
        const QScreen* screen = terminal_.screen();
        if (!screen) {
            window_->resize(wanted);
            window_->move(panel.right() + gap, panel.top());
            return;
        }
        const QRect free = screen->availableGeometry();
        const QRect right(QPoint(panel.right() + gap, free.top()), free.bottomRight());
        const QRect below(QPoint(free.left(), panel.bottom() + gap), free.bottomRight());
        auto fits = [&](const QRect& space) {
            return space.width() >= wanted.width() && space.height() >= wanted.height();
        };
        QRect space = right;
        QPoint where(right.left(), std::clamp(panel.top(), right.top(), std::max(right.top(), right.bottom() - wanted.height())));
        if (!fits(right)) {
            const bool use_below = fits(below) || below.width() * below.height() > right.width() * right.height();
            if (use_below) {
                space = below;
                where = QPoint(std::clamp(panel.left(), below.left(), std::max(below.left(), below.right() - wanted.width())),
                               below.top());
            }
        }
        const QSize size = wanted.boundedTo(space.size()).expandedTo(window_->minimumSizeHint());
        window_->resize(size);
        window_->move(where);
    }

    Terminal& terminal_;
    QPointer<ChainWindow> window_;
    std::array<Face, sim::VirtualChains::ports + 1> faces_{};
};

ChainWindowHost* host_of(const Terminal& terminal)
{
    return terminal.findChild<ChainWindowHost*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace

void attach_chain_window(Terminal& terminal)
{
    if (!host_of(terminal))
        new ChainWindowHost(terminal);
}

ChainWindow* attached_chain_window(const Terminal& terminal)
{
    const ChainWindowHost* host = host_of(terminal);
    return host ? host->window() : nullptr;
}

#include "chain_window.moc"
