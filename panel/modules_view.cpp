/*
 * Paints a chain's modules as a grid of eight-by-eight LED matrices or of eight seven-segment
 * digits, each with its caption above and its register lines below, in a vertically scrolling
 * area. chainChanged copies each chip's display and register text into per-module vectors, which
 * resizeTo keeps the same length. layOut picks the grid and cell from the widget size, or from a
 * mounting when one matches, and rebuilds the sprites when the cell or face changed. paintEvent
 * then stamps a dark module and the lit LEDs' sprites, and the geometry helpers tell other code
 * where a module, LED or segment sits.
 */
#include "panel/modules_view.h"

#include "panel/toolkit.h"
#include "sim/virtual_chain.h"

#include <QFontDatabase>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace panel {
namespace {

const QColor board(22, 22, 22);
const QColor dark_led(62, 26, 26);

// Sixteen clearly different reds: the dimmest lit step must still stand out from a
// dark LED, as it does on a real module.
QColor lit_colour(unsigned step)
{
    // Step 0 gives (120, 20, 20), and each step adds 9 to red and 3 to green and blue, so step 10
    // gives (210, 50, 50); steps past sim::brightest are clamped to it.
    const int s = static_cast<int>(std::min(step, sim::brightest));
    return QColor(120 + 9 * s, 20 + 3 * s, 20 + 3 * s);
}

// Index 0 is an unlit LED and index n is brightness step n − 1, which is why paintEvent uses 1 +
// brightness.
QColor colour_of_state(std::size_t state) { return state == 0 ? dark_led : lit_colour(static_cast<unsigned>(state - 1)); }

QPixmap blank_sprite(QSize size, qreal ratio)
{
    // Made in device pixels and scaled back by the ratio, so it draws at its logical size but
    // stays sharp on high-density screens.
    QPixmap sprite(size * ratio);
    sprite.setDevicePixelRatio(ratio);
    sprite.fill(Qt::transparent);
    return sprite;
}

QPolygonF horizontal_segment(double left, double right, double y, double thick, double gap)
{
    const double h = thick / 2;
    // A six-point bar pointed at both ends, pulled in by gap at each end so that neighbouring
    // segments keep apart.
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
    // Twelve corners 30 degrees apart approximate a circle.
    for (int i = 0; i < 12; ++i) {
        const double angle = i * std::numbers::pi / 6;
        dot << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return dot;
}

const char* state_word(const sim::Max7219& chip)
{
    // A chip in test mode reads TEST even when it is also shut down.
    if (chip.testing())
        return "TEST";
    return chip.in_shutdown() ? "VYPNUTO" : "ZAPNUTO";
}

}  // namespace

ModulesView::ModulesView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Both bars start off; layOut switches the vertical one on when the grid scrolls.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // paintEvent fills its whole rectangle first, so Qt need not clear the viewport.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    caption_font_ = toolkit::arial(9);
    caption_font_.setBold(true);
    register_font_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    register_font_.setPointSizeF(8);
    const QFontMetrics caption(caption_font_);
    const QFontMetrics registers(register_font_);
    // A sample line of four register cells gives the width that the text under each module needs.
    metrics_.text_width = registers.horizontalAdvance(QStringLiteral("1:7E 2:30 3:6D 4:79"));
    metrics_.caption_height = caption.height() + 4;
    // Room for four register lines plus 6 pixels.
    metrics_.text_height = 4 * registers.lineSpacing() + 6;
    metrics_.label_height = registers.height();
    layOut();
}

void ModulesView::setFace(Face face)
{
    if (face == face_)
        return;
    face_ = face;
    // The size hint and the layout both depend on the face, since digit panels are shorter than
    // matrix ones.
    updateGeometry();
    layOut();
    viewport()->update();
}

void ModulesView::resizeTo(int modules)
{
    const auto count = static_cast<std::size_t>(modules);
    // Existing entries keep their text; only new ones get their caption and plain-text format, and
    // all four vectors end up the same length.
    const std::size_t had = captions_.size();
    captions_.resize(count);
    for (std::size_t i = had; i < count; ++i) {
        captions_[i].setText(QStringLiteral("IO %1").arg(i + 1));
        captions_[i].setTextFormat(Qt::PlainText);
    }
    register_text_.resize(count);
    for (std::size_t i = had; i < count; ++i)
        for (auto& line : register_text_[i])
            line.setTextFormat(Qt::PlainText);
    shown_registers_.resize(count);
    shown_.resize(count);
}

void ModulesView::chainChanged(const sim::ChipChain& chips)
{
    // The grid is redone only when the module count has changed.
    if (chips.modules() != modules()) {
        resizeTo(chips.modules());
        updateGeometry();
        layOut();
    }
    for (int m = 1; m <= modules(); ++m) {
        const auto& chip = chips.module(m);
        const auto index = static_cast<std::size_t>(m - 1);
        shown_[index] = sim::display_of(chip);
        // Register text is rebuilt only when the registers changed or were never turned into text.
        if (chip.registers == shown_registers_[index] && !register_text_[index][0].text().isEmpty())
            continue;
        shown_registers_[index] = chip.registers;
        // Every register that holds data, four a line by address ("1:00 2:00 3:00 4:00"),
        // the chip's state after the last.
        QStringList cells;
        for (const chip::Register& info : chip::registers)
            if (info.data != chip::Data::none)
                cells << QString::asprintf("%X:%02X", info.address, chip.reg(info.address));
        // The chip's state word is appended to the last cell.
        cells.last() += QLatin1Char(' ') + QLatin1String(state_word(chip));
        auto& lines = register_text_[index];
        for (std::size_t line = 0; line < lines.size(); ++line)
            lines[line].setText(cells.mid(static_cast<qsizetype>(4 * line), 4).join(QLatin1Char(' ')));
    }
    viewport()->update();
}

int ModulesView::panelHeight() const { return ModuleShape::panel(cell_, face_, metrics_).height(); }

void ModulesView::setMounting(std::optional<MountedModules> mounting)
{
    mounting_ = std::move(mounting);
    updateGeometry();
    layOut();
}

bool ModulesView::drawsMounted() const
{
    // A mounting is drawn only on the matrix face, and only when it lists exactly as many modules
    // as are shown; otherwise the plain grid is used.
    return mounting_ && face_ == Face::matrix && mounting_->modules.size() == shown_.size();
}

QPoint ModulesView::moduleTopLeft(int module) const
{
    const int index = module - 1;
    // Fills row by row: with 3 columns, module 5 is index 4, which is column 1, row 1.
    int column = index % grid_.columns;
    int row = index / grid_.columns;
    if (drawsMounted()) {
        const MountedModule& place = mounting_->modules.at(static_cast<std::size_t>(index));
        column = static_cast<int>(place.column);
        row = static_cast<int>(place.row);
    }
    // Viewport coordinates, shifted up by the scroll position.
    return {ModuleShape::margin + column * (module_size_.width() + ModuleShape::column_gap),
            ModuleShape::margin + row * (module_size_.height() + ModuleShape::row_gap) - verticalScrollBar()->value()};
}

QRect ModulesView::moduleRect(int module) const
{
    // Adds the viewport's offset to give widget coordinates, unlike moduleTopLeft.
    return QRect(moduleTopLeft(module) + viewport()->pos(), module_size_);
}

QRect ModulesView::panelRect(int module) const
{
    const QPoint corner = moduleTopLeft(module);
    // The panel is centred in the module, which can be wider because of its register text.
    const int left = corner.x() + (module_size_.width() - panelWidth()) / 2;
    return QRect(left, corner.y() + metrics_.caption_height, panelWidth(), panelHeight());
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
    if (drawsMounted()) {
        // seen_at gives where this LED shows, as row × 8 + column: seen 19 is column 3, row 2.
        const unsigned seen = mounting_->modules.at(static_cast<std::size_t>(module - 1)).seen_at.at(column).at(row);
        column = seen % 8;
        row = seen / 8;
    }
    return QPointF(panel.left() + pad_ + static_cast<int>(column) * cell_ + cell_ / 2.0,
                   panel.top() + pad_ + static_cast<int>(row) * cell_ + cell_ / 2.0) +
           viewport()->pos();
}

QPointF ModulesView::segmentCentre(int module, unsigned digit, sim::Segment segment) const
{
    const auto& shape = shapes_[static_cast<std::size_t>(segment)];
    // The centre of the segment's outline within its digit, in widget coordinates.
    return digitOrigin(module, digit) + shape.outline.boundingRect().center() + viewport()->pos();
}

QStringList ModulesView::registerLines(int module) const
{
    QStringList lines;
    for (const auto& line : register_text_.at(static_cast<std::size_t>(module - 1)))
        lines << line.text();
    return lines;
}

// Rows as even as they come.
QSize ModulesView::sizeHint() const
{
    const int count = std::max(1, modules());
    // At most eight modules to a row, spread evenly: 10 modules give 2 rows of 5.
    const int rows = (count + 7) / 8;
    const int columns = drawsMounted() ? static_cast<int>(mounting_->across) : (count + rows - 1) / rows;
    return ModuleShape::grid(count, columns, ModuleShape::usual_cell, face_, metrics_);
}

int ModulesView::wantedHeight(int width) const
{
    const int count = std::max(1, modules());
    const int rows = (count + 7) / 8;
    int columns = drawsMounted() ? static_cast<int>(mounting_->across) : (count + rows - 1) / rows;
    // Columns drop until the usual cell fits the width, then the cell shrinks down to min_cell; a
    // mounting keeps its own column count.
    while (!drawsMounted() && columns > 1 && ModuleShape::grid(count, columns, ModuleShape::usual_cell, face_, metrics_).width() > width)
        --columns;
    int cell = ModuleShape::usual_cell;
    while (cell > ModuleShape::min_cell && ModuleShape::grid(count, columns, cell, face_, metrics_).width() > width)
        --cell;
    return ModuleShape::grid(count, columns, cell, face_, metrics_).height();
}

QSize ModulesView::minimumSizeHint() const
{
    // One module at the smallest cell, plus room for the scroll bar.
    return ModuleShape::grid(1, 1, ModuleShape::min_cell, face_, metrics_) +
           QSize(verticalScrollBar()->sizeHint().width(), 0);
}

void ModulesView::resizeEvent(QResizeEvent*) { layOut(); }

// Nothing is scrolled in place: paintEvent reads the scroll value through moduleTopLeft, so a
// repaint is enough.
void ModulesView::scrollContentsBy(int, int) { viewport()->update(); }

// The grid is worked out for the whole widget, scroll bar or none, so that showing the
// bar never changes the choice that showed it.
void ModulesView::layOut()
{
    const int count = std::max(1, modules());
    const int bar_width = verticalScrollBar()->sizeHint().width();
    grid_ = grid_for(size(), count, face_, metrics_, bar_width);
    if (drawsMounted()) {
        // As many to a row as are mounted in one, as large as the width allows.
        grid_.columns = static_cast<int>(mounting_->across);
        // Starts at max_cell and shrinks, stopping at min_cell, until the whole grid fits the
        // height and the width beside the scroll bar.
        grid_.cell = ModuleShape::max_cell;
        const auto fits = [&](int cell) {
            const QSize whole = ModuleShape::grid(count, grid_.columns, cell, face_, metrics_);
            return whole.width() <= width() - bar_width && whole.height() <= height();
        };
        while (grid_.cell > ModuleShape::min_cell && !fits(grid_.cell))
            --grid_.cell;
        // If the grid is still too tall at the chosen cell, the bar turns on.
        grid_.scrolls = ModuleShape::grid(count, grid_.columns, grid_.cell, face_, metrics_).height() > height();
    }
    setVerticalScrollBarPolicy(grid_.scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    cell_ = grid_.cell;
    pad_ = ModuleShape::pad(cell_);
    module_size_ = ModuleShape::module(cell_, face_, metrics_);
    const int content = ModuleShape::grid(count, grid_.columns, cell_, face_, metrics_).height();
    QScrollBar& bar = *verticalScrollBar();
    // The range covers the content below the viewport, and is 0 when it all fits.
    bar.setRange(0, std::max(0, content - viewport()->height()));
    bar.setPageStep(viewport()->height());
    // An arrow click moves a quarter of a module's height plus gap, and at least 1 pixel.
    bar.setSingleStep(std::max(1, (module_size_.height() + ModuleShape::row_gap) / 4));
    // Sprites depend only on the cell and the face, so they are rebuilt only when one of them
    // changed.
    if (cell_ != sprite_cell_ || face_ != sprite_face_)
        makeSprites();
    viewport()->update();
}

void ModulesView::makeSprites()
{
    const qreal ratio = devicePixelRatioF();
    sprite_cell_ = cell_;
    sprite_face_ = face_;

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
    const double h = ModuleShape::digitHeight(cell_);
    const double left = 0.2 * w;
    const double right = 0.72 * w;
    const double top = 0.07 * h;
    const double bottom = 0.86 * h;
    const double middle = (top + bottom) / 2;
    // With cell 20 the digit is 38 pixels high, its segments 3.2 thick and 0.6 apart at their
    // ends.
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
        // Bounds are widened by a pixel on each side so that antialiased edges are not cut off.
        shape.bounds = shape.outline.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
        for (std::size_t state = 0; state < segment_[s].size(); ++state) {
            segment_[s][state] = blank_sprite(shape.bounds.size(), ratio);
            QPainter painter(&segment_[s][state]);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour_of_state(state));
            // Shifts the outline so that its bounds' corner lands at the sprite's origin;
            // paintEvent puts it back by drawing at the origin plus bounds.topLeft().
            painter.translate(-shape.bounds.topLeft());
            painter.drawPolygon(shape.outline);
        }
    }

    // A module with every LED dark, drawn under the lit ones.
    dark_module_ = blank_sprite(QSize(panelWidth(), panelHeight()), ratio);
    // Drawn once per layout; paintEvent stamps it first and then draws only the lit LEDs, never
    // the dark ones.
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
            const int digits_bottom = pad_ + ModuleShape::digitHeight(cell_);
            // Each digit's number is centred in the space between the digit and the panel's lower
            // padding.
            painter.drawText(QRect(x, digits_bottom, cell_, panelHeight() - pad_ - digits_bottom),
                             Qt::AlignCenter, QString::number(digit));
        }
    }
}

void ModulesView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().window());
    const QPen text_pen(palette().windowText().color());
    const int line_spacing = QFontMetrics(register_font_).lineSpacing();
    const QRect seen = event->rect();
    for (int m = 1; m <= modules(); ++m) {
        const QPoint corner = moduleTopLeft(m);
        // Modules outside the area being repainted are skipped.
        if (!seen.intersects(QRect(corner, module_size_)))
            continue;
        const auto index = static_cast<std::size_t>(m - 1);
        const sim::ModuleDisplay& shown = shown_[index];
        const std::size_t state = 1 + shown.brightness;

        painter.setPen(text_pen);
        painter.setFont(caption_font_);
        painter.drawStaticText(corner, captions_[index]);

        const QRect panel = panelRect(m);
        painter.drawPixmap(panel.topLeft(), dark_module_);
        if (drawsMounted()) {
            const MountedModule& place = mounting_->modules[index];
            for (unsigned y = 0; y < 8; ++y)
                for (unsigned x = 0; x < 8; ++x) {
                    // led_at[y][x] names the chip LED shown at screen place x, y; led / 8 and led
                    // % 8 go to matrix_lit as its column and row.
                    const unsigned led = place.led_at[y][x];
                    if (shown.matrix_lit(led / 8, led % 8))
                        painter.drawPixmap(panel.left() + pad_ + static_cast<int>(x) * cell_,
                                           panel.top() + pad_ + static_cast<int>(y) * cell_, led_[state]);
                }
        } else if (face_ == Face::matrix) {
            for (unsigned column = 0; column < 8; ++column) {
                // A column with no LED lit is skipped whole.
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
        // The register lines start 5 pixels below the panel's bottom edge.
        const int text_top = panel.bottom() + 5;
        for (std::size_t line = 0; line < register_text_[index].size(); ++line)
            painter.drawStaticText(corner.x(), text_top + static_cast<int>(line) * line_spacing,
                                   register_text_[index][line]);
    }
}

}  // namespace panel
