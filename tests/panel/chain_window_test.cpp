// The virtual chain window: LEDs and segments checked pixel by pixel in a grab of the
// window, the last command's waveform and its VCD file.
#include "window_fixture.h"

#include "panel/chain_window.h"
#include "panel/modules_view.h"
#include "panel/waveform_view.h"
#include "sim/display.h"
#include "sim/vcd.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace panel_testing {
namespace {

using sim::Line;
using sim::Segment;

// A chain of its own, fed words over its lines, 10 µs a line call.
struct ChainOnLines {
    explicit ChainOnLines(int modules) : chain(modules) { chain.open(t); }

    void drive(Line line, bool level)
    {
        t += 10'000;
        chain.drive(line, level, t);
    }
    void shift(std::uint16_t word, int bits = 16)
    {
        for (int bit = bits - 1; bit >= 0; --bit) {
            drive(Line::din, ((word >> bit) & 1) != 0);
            drive(Line::clk, true);
            t += 1 * ms;
            drive(Line::clk, false);
        }
    }
    void load()
    {
        drive(Line::load, true);
        t += 1 * ms;
        drive(Line::load, false);
        drive(Line::din, false);
    }
    // One word per module, the last module's first, then the load pulse.
    void send(std::initializer_list<std::uint16_t> words)
    {
        for (std::uint16_t word : words)
            shift(word);
        load();
    }
    // The same word to every module.
    void send_all(std::uint16_t word)
    {
        for (int m = 0; m < chain.modules(); ++m)
            shift(word);
        load();
    }

    std::uint64_t t = 1'000 * ms;
    sim::VirtualChain chain;
};

struct Shown {
    explicit Shown(ChainWindow& shown_window) : window(shown_window)
    {
        window.refresh();
        image = window.grab().toImage();
    }
    QColor at(QPointF point) const
    {
        const auto& view = window.modulesView();
        return image.pixelColor(view.mapTo(&window, point.toPoint()));
    }
    QColor led(int module, unsigned column, unsigned row) const
    {
        return at(window.modulesView().matrixLedCentre(module, column, row));
    }
    QColor segment(int module, unsigned digit, Segment segment) const
    {
        return at(window.modulesView().segmentCentre(module, digit, segment));
    }
    ChainWindow& window;
    QImage image;
};

bool looks_lit(QColor c) { return c.red() >= 110 && c.red() - c.green() >= 80; }
bool looks_dark(QColor c) { return c.red() <= 80 && c.green() <= 60; }

class ChainWindowTest : public ::testing::Test {
protected:
    // At the size it asks for unless told another: larger than the offscreen screen,
    // which would otherwise cut it down.
    void show(ChainWindow& window)
    {
        if (!window.testAttribute(Qt::WA_Resized))
            window.resize(window.sizeHint());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

TEST_F(ChainWindowTest, MatrixShowsColumnCodesAsThePatternGridDrawsThem)
{
    ChainOnLines lines(2);
    // Module 1 normal, all eight columns scanned; module 2 holds digits but is shut down.
    for (std::uint16_t word : std::initializer_list<std::uint16_t>{0x0B07, 0x0900, 0x0A08})
        lines.send_all(word);
    lines.send({0x0C00, 0x0C01});
    // Column c's code: the top row is bit 0, so this is a full first column, a diagonal
    // from the top left and the bottom row.
    std::array<std::uint8_t, 8> pattern{};
    for (unsigned column = 0; column < 8; ++column) {
        pattern[column] = static_cast<std::uint8_t>(column == 0 ? 0xFFu : (1u << column) | 0x80u);
        lines.send_all(static_cast<std::uint16_t>((column + 1) << 8 | pattern[column]));
    }
    ChainWindow window(lines.chain);
    show(window);
    const Shown shown(window);

    for (unsigned column = 0; column < 8; ++column)
        for (unsigned row = 0; row < 8; ++row) {
            const bool lit = ((unsigned{pattern[column]} >> row) & 1u) != 0;
            EXPECT_EQ(looks_lit(shown.led(1, column, row)), lit) << "column " << column << " row " << row;
            EXPECT_EQ(looks_dark(shown.led(1, column, row)), !lit) << "column " << column << " row " << row;
            EXPECT_TRUE(looks_dark(shown.led(2, column, row))) << "shut down, column " << column << " row " << row;
        }
    // Columns left to right, rows top to bottom, module 1 nearest the port on the left.
    const auto& view = window.modulesView();
    EXPECT_LT(view.matrixLedCentre(1, 0, 0).x(), view.matrixLedCentre(1, 1, 0).x());
    EXPECT_LT(view.matrixLedCentre(1, 0, 0).y(), view.matrixLedCentre(1, 0, 1).y());
    EXPECT_LT(view.matrixLedCentre(1, 7, 0).x(), view.matrixLedCentre(2, 0, 0).x());
}

TEST_F(ChainWindowTest, SevenSegmentDigitsDecodeOrShowRawSegmentsPerDigit)
{
    ChainOnLines lines(1);
    for (std::uint16_t word : std::initializer_list<std::uint16_t>{0x0B07, 0x090F, 0x0A0F, 0x0C01})
        lines.send({word});
    struct Case {
        std::uint8_t data;
        const char* letters;  // A..G, '.' for the decimal point
    };
    const Case digits[8] = {
        {0x0E, "ABEFG"},   // Code B "P"
        {0x0D, "DEF"},     // "L"
        {0x7B, "ADEFG"},   // "E": D6..D4 ignored
        {0x8C, "BCEFG."},  // "H" with its decimal point
        {0x01, "G"},       // raw from here on: D7..D0 = DP A B C D E F G
        {0x80, "."},
        {0x7E, "ABCDEF"},
        {0x00, ""},
    };
    for (unsigned digit = 0; digit < 8; ++digit)
        lines.send({static_cast<std::uint16_t>((digit + 1) << 8 | digits[digit].data)});

    ChainWindow window(lines.chain);
    window.setFace(panel::Face::digits);
    show(window);
    const Shown shown(window);

    const std::pair<Segment, char> names[] = {{Segment::a, 'A'}, {Segment::b, 'B'}, {Segment::c, 'C'},
                                              {Segment::d, 'D'}, {Segment::e, 'E'}, {Segment::f, 'F'},
                                              {Segment::g, 'G'}, {Segment::dp, '.'}};
    for (unsigned digit = 0; digit < 8; ++digit)
        for (const auto& [segment, letter] : names) {
            const bool lit = std::string(digits[digit].letters).find(letter) != std::string::npos;
            const QColor colour = shown.segment(1, digit, segment);
            EXPECT_EQ(looks_lit(colour), lit) << "digit " << digit << " segment " << letter;
            EXPECT_EQ(looks_dark(colour), !lit) << "digit " << digit << " segment " << letter;
        }

    // Each segment where a seven-segment digit has it; digit 0 the rightmost place.
    const auto& view = window.modulesView();
    const auto centre = [&](Segment segment) { return view.segmentCentre(1, 4, segment); };
    EXPECT_LT(centre(Segment::a).y(), centre(Segment::g).y());
    EXPECT_LT(centre(Segment::g).y(), centre(Segment::d).y());
    EXPECT_LT(centre(Segment::f).x(), centre(Segment::b).x());
    EXPECT_LT(centre(Segment::e).x(), centre(Segment::c).x());
    EXPECT_LT(centre(Segment::b).y(), centre(Segment::c).y());
    EXPECT_GT(centre(Segment::dp).x(), centre(Segment::c).x());
    EXPECT_GT(view.segmentCentre(1, 0, Segment::a).x(), view.segmentCentre(1, 7, Segment::a).x());
}

TEST_F(ChainWindowTest, ScanLimitIntensityShutdownAndDisplayTestAsTheChipWouldShow)
{
    ChainOnLines lines(3);
    lines.send_all(0x0900);
    for (unsigned digit = 1; digit <= 8; ++digit)
        lines.send_all(static_cast<std::uint16_t>(digit << 8 | 0xFF));
    // Module 1: four digits at the lowest intensity. Module 2: all, brightest.
    // Module 3: shut down and in display test.
    lines.send({0x0C00, 0x0C01, 0x0C01});
    lines.send({0x0B00, 0x0B07, 0x0B03});
    lines.send({0x0A00, 0x0A0F, 0x0A00});
    lines.send({0x0F01, 0x0F00, 0x0F00});

    ChainWindow window(lines.chain);
    show(window);
    {
        const Shown shown(window);
        for (unsigned column = 0; column < 8; ++column) {
            EXPECT_EQ(looks_lit(shown.led(1, column, 3)), column <= 3) << column;
            EXPECT_TRUE(looks_lit(shown.led(2, column, 3))) << column;
            EXPECT_TRUE(looks_lit(shown.led(3, column, 3))) << column;
        }
        EXPECT_LT(shown.led(1, 0, 0).red(), shown.led(2, 0, 0).red()) << "intensity 0 is dimmer than 15";
        EXPECT_EQ(shown.led(3, 0, 0), shown.led(2, 0, 0)) << "display test is full brightness";
    }
    const auto& view = window.modulesView();
    EXPECT_EQ(view.registerLines(2),
              QStringList({"1:FF 2:FF 3:FF 4:FF", "5:FF 6:FF 7:FF 8:FF", "9:00 A:0F B:07 C:01", "F:00 ZAPNUTO"}));
    EXPECT_EQ(view.registerLines(3).back(), "F:01 TEST");
    EXPECT_EQ(view.registerLines(1).back(), "F:00 ZAPNUTO");

    // Display test off: module 3 is dark again, its shutdown kept.
    lines.send({0x0F00, 0x0F00, 0x0F00});
    const Shown after(window);
    EXPECT_TRUE(looks_dark(after.led(3, 0, 0)));
    EXPECT_EQ(view.registerLines(3).back(), "F:00 VYPNUTO");
}

TEST_F(ChainWindowTest, PowerUpLikeACloneOrAsTheDataSheetSays)
{
    sim::VirtualChain chain(9);
    ChainWindow window(chain);
    show(window);
    auto* power_up = window.findChild<QComboBox*>("powerUp");
    ASSERT_NE(power_up, nullptr);

    power_up->setCurrentIndex(1);
    window.powerCycle(7);
    {
        const Shown shown(window);
        int testing = 0;
        for (int m = 1; m <= 9; ++m) {
            const auto chip = chain.chips().module(m);
            testing += chip.testing() ? 1 : 0;
            EXPECT_EQ(looks_lit(shown.led(m, 5, 5)), chip.testing()) << "module " << m;
            EXPECT_EQ(window.modulesView().registerLines(m).front(),
                      QString::asprintf("1:%02X 2:%02X 3:%02X 4:%02X", chip.digit(0), chip.digit(1),
                                        chip.digit(2), chip.digit(3)));
        }
        EXPECT_GT(testing, 0);
        EXPECT_LT(testing, 9);
    }

    power_up->setCurrentIndex(0);
    window.powerCycle(7);
    const Shown shown(window);
    for (int m = 1; m <= 9; ++m) {
        EXPECT_TRUE(looks_dark(shown.led(m, 5, 5))) << "module " << m;
        EXPECT_EQ(window.modulesView().registerLines(m).front(), "1:00 2:00 3:00 4:00");
    }
}

// Modules past the first row are drawn where they are said to be, and a window too low
// for them all scrolls down to them, never sideways.
TEST_F(ChainWindowTest, LongChainsWrapIntoRowsAndScrollDownwards)
{
    ChainOnLines lines(20);
    // Display test on the last module alone (its word goes first).
    std::vector<std::uint16_t> words(20, 0x0F00);
    words.front() = 0x0F01;
    for (std::uint16_t word : words)
        lines.shift(word);
    lines.load();
    ChainWindow window(lines.chain);
    window.resize(560, 700);
    show(window);
    window.refresh();

    auto& view = window.modulesView();
    ASSERT_EQ(view.modules(), 20);
    ASSERT_GT(view.grid().columns, 1);
    ASSERT_TRUE(view.grid().scrolls) << "20 modules in 560 × 700";
    const QRect shown = view.viewport()->geometry();
    for (int m = 1; m <= 20; ++m) {
        EXPECT_GE(view.moduleRect(m).left(), shown.left()) << m;
        EXPECT_LE(view.moduleRect(m).right(), shown.right()) << m;
    }
    EXPECT_EQ(view.moduleRect(1 + view.grid().columns).left(), view.moduleRect(1).left()) << "the second row";
    EXPECT_GT(view.moduleRect(20).top(), shown.bottom()) << "out of view until scrolled";

    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    EXPECT_LE(view.moduleRect(20).bottom(), shown.bottom());
    const Shown after(window);
    for (unsigned column : {0u, 7u}) {
        EXPECT_TRUE(looks_lit(after.led(20, column, 7))) << column;
    }
    EXPECT_TRUE(looks_dark(after.led(19, 0, 7)));
}

// Without the panel's command runner the window rewires the chain itself.
TEST_F(ChainWindowTest, PowerCycleTakesTheModuleCount)
{
    sim::VirtualChain chain(2);
    ChainWindow window(chain);
    show(window);
    int length_changes = 0;
    QObject::connect(&window, &ChainWindow::lengthChanged, &window, [&](int modules) {
        EXPECT_EQ(modules, 5);
        ++length_changes;
    });
    auto* count = window.findChild<QSpinBox*>("moduleCount");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->maximum(), sim::VirtualChain::max_modules);
    count->setValue(5);
    window.powerCycle(1);
    EXPECT_EQ(chain.modules(), 5);
    EXPECT_EQ(length_changes, 1);
    EXPECT_EQ(window.modulesView().registerLines(5).back(), "F:00 VYPNUTO");
    EXPECT_EQ(window.statusText(), "Řetězec přepojen na 5 modulů; napájení zapnuto znovu, moduly podle katalogového listu.");
    window.powerCycle(1);
    EXPECT_EQ(length_changes, 1) << "the same length again";
    EXPECT_EQ(window.statusText(), "Napájení zapnuto znovu, moduly podle katalogového listu.");
}

// One row of notes per module as far as the strip's height goes; the rest scroll, by
// their bar or the wheel over them.
TEST_F(ChainWindowTest, NotesOfALongChainScrollRowByRow)
{
    ChainOnLines lines(64);
    ChainWindow window(lines.chain);
    window.resize(900, 700);
    show(window);
    lines.send_all(0x0C01);
    window.endOfCommand();

    auto& strip = window.waveformView();
    ASSERT_EQ(strip.notes().size(), 1u);
    ASSERT_EQ(strip.notes()[0].size(), 64u);
    const int rows = strip.noteRowsShown();
    EXPECT_GE(rows, 1);
    EXPECT_LT(rows, 64);
    auto* bar = strip.findChild<QScrollBar*>("notesBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_LE(strip.noteTop(rows) + 16, strip.height()) << "the last row shown is whole";
    EXPECT_LE(strip.xOf(window.lastCommand().end_ns()), bar->geometry().left()) << "the bar covers no trace";

    strip.scrollNotesTo(100);
    EXPECT_EQ(strip.firstNoteRow(), 64 - rows) << "the last module's row at the bottom";
    EXPECT_EQ(strip.noteTop(64), strip.noteTop(64 - rows + 1) + (rows - 1) * 16);

    strip.scrollNotesTo(0);
    const QPointF over_notes(strip.width() / 2.0, strip.noteTop(1) + 4.0);
    QWheelEvent down(over_notes, strip.mapToGlobal(over_notes), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&strip, &down);
    EXPECT_EQ(strip.firstNoteRow(), std::min(3, 64 - rows));
}

TEST_F(ChainWindowTest, TheWaveformIsWhatTheLinesDidSinceTheLastCommandEnded)
{
    ChainOnLines lines(2);
    lines.send({0x0A0F});  // before the window: not part of any command it shows
    ChainWindow window(lines.chain);
    EXPECT_TRUE(window.lastCommand().empty());

    const std::size_t before = lines.chain.events().size();
    lines.send({0x0A0F, 0x0C01});
    window.endOfCommand();
    const auto& first = window.lastCommand();
    ASSERT_EQ(first.events.size(), lines.chain.events().size() - before);
    EXPECT_EQ(first.events.front().t_ns, lines.chain.events()[before].t_ns);
    EXPECT_EQ(first.initial, sim::LineLevels{});
    ASSERT_EQ(first.latches.size(), 1u);
    EXPECT_EQ(window.waveformView().notes(),
              (std::vector<std::vector<QString>>{{"IO 1: 0x0C01 Shutdown 1", "IO 2: 0x0A0F Intensity 15"}}));

    // A byte shifted by hand leaves DIN high; the confirm that follows starts from there.
    lines.shift(0xFF, 8);
    window.endOfCommand();
    EXPECT_TRUE(window.lastCommand().latches.empty());
    EXPECT_EQ(testing_support::output_events(window.lastCommand().events), 24u);
    lines.drive(Line::load, true);
    lines.drive(Line::load, false);
    window.endOfCommand();
    EXPECT_TRUE(window.lastCommand().initial[sim::Line::din]);
    EXPECT_EQ(window.lastCommand().events.size(), 2u);

    // A command that drove nothing leaves the last waveform shown.
    window.endOfCommand();
    EXPECT_EQ(window.lastCommand().events.size(), 2u);

    // The record emptied behind the window's back, then a new command.
    lines.chain.clear_record();
    lines.send({0x0F00, 0x0F00});
    window.endOfCommand();
    EXPECT_EQ(window.lastCommand().events.size(), lines.chain.events().size());

    // After a power cycle the lines are at rest and the next command starts afresh.
    lines.drive(Line::din, true);
    window.powerCycle(1);
    lines.send({0x0C01, 0x0C01});
    window.endOfCommand();
    EXPECT_EQ(window.lastCommand().events.size(), lines.chain.events().size());
    EXPECT_FALSE(window.lastCommand().initial[sim::Line::din]);
}

TEST_F(ChainWindowTest, StripDrawsTheThreeLinesAndZoomsAroundItsMiddle)
{
    ChainOnLines lines(1);
    ChainWindow window(lines.chain);
    show(window);
    lines.send({0x0C01});
    window.endOfCommand();
    auto& strip = window.waveformView();

    // Middle of the first CLK pulse: CLK high, LOAD low.
    const auto clock = testing_support::pulses(window.lastCommand().events, Line::clk);
    ASSERT_EQ(clock.size(), 16u);
    const std::uint64_t middle = (clock[0].rise_ns + clock[0].fall_ns) / 2;
    const QImage image = strip.grab().toImage();
    const int x = static_cast<int>(strip.xOf(middle));
    const auto high = [&](Line line) { return image.pixelColor(x, strip.traceTop(line) + 5); };
    const auto low = [&](Line line) { return image.pixelColor(x, strip.traceTop(line) + strip.traceHeight() - 5); };
    const auto drawn = [](QColor c) { return c.lightness() < 200; };
    EXPECT_TRUE(drawn(high(Line::clk)));
    EXPECT_FALSE(drawn(low(Line::clk)));
    EXPECT_TRUE(drawn(low(Line::load)));
    EXPECT_FALSE(drawn(high(Line::load)));

    // The whole command fits; zooming in keeps the middle of the strip in place and
    // lets the strip scroll; zooming out again never goes past the whole command.
    const double fit = strip.nsPerPixel();
    EXPECT_LE(strip.xOf(window.lastCommand().end_ns()), strip.width());
    const std::uint64_t centre_t = window.lastCommand().origin_ns() + window.lastCommand().end_ns() / 2 -
                                   window.lastCommand().origin_ns() / 2;
    const double centre_x = strip.xOf(centre_t);
    strip.zoomIn();
    strip.zoomIn();
    EXPECT_DOUBLE_EQ(strip.nsPerPixel(), fit / 4);
    EXPECT_NEAR(strip.xOf(centre_t), centre_x, 2.0);
    EXPECT_GT(strip.xOf(window.lastCommand().end_ns()), strip.width());
    for (int i = 0; i < 5; ++i)
        strip.zoomOut();
    EXPECT_DOUBLE_EQ(strip.nsPerPixel(), fit);
}

TEST_F(ChainWindowTest, SavesTheShownWaveformAsAVcdFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ChainOnLines lines(2);
    ChainWindow window(lines.chain);
    EXPECT_FALSE(window.saveWaveform(dir.filePath("nothing.vcd"))) << "no command yet";
    EXPECT_FALSE(QFile::exists(dir.filePath("nothing.vcd")));

    lines.send({0x0A03, 0x0B07});
    window.endOfCommand();
    const QString path = dir.filePath("průběh.vcd");
    ASSERT_TRUE(window.saveWaveform(path)) << window.statusText().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto& command = window.lastCommand();
    EXPECT_EQ(file.readAll().toStdString(),
              sim::vcd_text(command.events, command.initial, command.origin_ns(), lines.chain.dout_wired()));
    EXPECT_TRUE(window.statusText().contains(QDir::toNativeSeparators(path)));

    EXPECT_FALSE(window.saveWaveform(dir.filePath("missing/folder/x.vcd")));
    EXPECT_TRUE(window.statusText().startsWith("PRŮBĚH NELZE ULOŽIT")) << window.statusText().toStdString();
}

// The adapter, the pins' wiring and the DOUT wiring are the chain's: the choosers set
// them, and show what the chain has when someone else set it.
TEST_F(ChainWindowTest, TheChoosersSetTheChainsAdapterAndDoutWiring)
{
    ChainOnLines lines(2);
    ChainWindow window(lines.chain);
    show(window);
    auto& adapter = *window.findChild<QComboBox*>("adapter");
    auto& dout = *window.findChild<QComboBox*>("doutWired");
    ASSERT_EQ(adapter.count(), static_cast<int>(sim::adapter_kinds.size()));
    EXPECT_EQ(adapter.currentText(), QString::fromUtf8(sim::adapter_label(sim::AdapterKind::ideal).data()));
    EXPECT_EQ(dout.currentText(), "CTS") << "the chain's own wiring";

    // Chosen from the keyboard, one step at a time, as the operator would.
    adapter.setFocus();
    QTest::keyClick(&adapter, Qt::Key_Home);
    for (std::size_t i = 1; i < sim::adapter_kinds.size(); ++i) {
        QTest::keyClick(&adapter, Qt::Key_Down);
        const sim::AdapterKind kind = sim::adapter_kinds[i];
        EXPECT_EQ(adapter.currentText(), QString::fromUtf8(sim::adapter_label(kind).data()));
        EXPECT_EQ(lines.chain.adapter(), sim::adapter_of(kind)) << sim::adapter_name(kind);
    }
    QTest::keyClick(&dout, Qt::Key_Home);
    EXPECT_EQ(dout.currentText(), "NEZAPOJEN");
    EXPECT_EQ(lines.chain.dout_wired(), chip::Input::none);
    for (chip::Input input : {chip::Input::cts, chip::Input::dsr, chip::Input::dcd, chip::Input::ri}) {
        QTest::keyClick(&dout, Qt::Key_Down);
        EXPECT_EQ(lines.chain.dout_wired(), input) << chip::input_name(input);
    }

    auto& wires = *window.findChild<QComboBox*>("wires");
    QTest::keyClick(&wires, Qt::Key_End);
    EXPECT_EQ(lines.chain.wires(), chip::WiringKind::no_break);
    QTest::keyClick(&wires, Qt::Key_Home);
    EXPECT_EQ(lines.chain.wires(), chip::WiringKind::standard);

    lines.chain.set_adapter(sim::adapter_of(sim::AdapterKind::slow_lines));
    lines.chain.set_dout_wired(chip::Input::dsr);
    lines.chain.set_wires(chip::WiringKind::no_break);
    window.refresh();
    EXPECT_EQ(adapter.currentText(), QString::fromUtf8(sim::adapter_label(sim::AdapterKind::slow_lines).data()));
    EXPECT_EQ(dout.currentText(), "DSR");
    EXPECT_EQ(wires.currentData().toInt(), static_cast<int>(chip::WiringKind::no_break));
}

// DOUT wired back is the strip's fourth trace and a signal of the saved file, named
// after the input; unwired, neither has it.
TEST_F(ChainWindowTest, DoutIsAFourthTraceAndASignalOnlyWhenWired)
{
    ChainOnLines lines(1);
    ChainWindow window(lines.chain);
    show(window);
    lines.send({0x0F01});
    lines.send({0x0C01});  // the first word comes out on DOUT as the second goes in
    window.endOfCommand();
    auto& strip = window.waveformView();
    ASSERT_FALSE(strip.recording().empty());

    lines.chain.set_dout_wired(chip::Input::dcd);
    window.refresh();
    EXPECT_EQ(strip.traceNames(), QStringList({"CLK (DTR)", "DIN (TXD)", "LOAD (RTS)", "DOUT (DCD)"}));
    std::string vcd = window.waveformVcd();
    EXPECT_NE(vcd.find(" DOUT_DCD "), std::string::npos) << vcd.substr(0, 400);
    // Drawn high where DOUT is high: after its first rise in the command.
    const auto dout = testing_support::pulses(window.lastCommand().events, Line::dout);
    ASSERT_FALSE(dout.empty());
    const QImage image = strip.grab().toImage();
    const int x = static_cast<int>(strip.xOf((dout[0].rise_ns + dout[0].fall_ns) / 2));
    EXPECT_LT(image.pixelColor(x, strip.traceTop(Line::dout) + 5).lightness(), 200);
    EXPECT_GE(image.pixelColor(x, strip.traceTop(Line::dout) + strip.traceHeight() - 5).lightness(), 200);

    lines.chain.set_dout_wired(chip::Input::none);
    window.refresh();
    EXPECT_EQ(strip.traceNames(), QStringList({"CLK (DTR)", "DIN (TXD)", "LOAD (RTS)"}));
    vcd = window.waveformVcd();
    EXPECT_EQ(vcd.find("DOUT"), std::string::npos) << vcd.substr(0, 400);
}

}  // namespace
}  // namespace panel_testing
