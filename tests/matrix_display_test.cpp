// Modules mounted as one display: every pixel of a frame lights its own LED in the chip
// model, whatever the arrangement and the way the modules are turned, and a frame costs
// only the passes whose words changed.
#include "chain/arrangement.h"
#include "chain/frame.h"
#include "chain/write_frame.h"
#include "sim/display.h"
#include "support/recording.h"
#include "support/virtual_bench.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace {

using testing_support::VirtualBench;

// A bench with a chain of any length up to 64: "SIM1" rewired. Each counter read is
// a millisecond, so that long chains take few reads; pulses still last their length.
struct LongBench {
    explicit LongBench(unsigned modules) : bench(1, 10'000)
    {
        bench.chain().rewire(static_cast<int>(modules));
    }
    VirtualBench bench;
};

// Where each module sits, seen from the front: rows top to bottom, each left to right,
// a module's number and "r" when it is mounted turned half round.
struct Mounting {
    const char* spelling;
    std::vector<std::vector<std::string>> layout;
};

const Mounting mountings[] = {
    {"1x1", {{"1"}}},
    {"4x1", {{"1", "2", "3", "4"}}},
    {"4x1,top-right", {{"4", "3", "2", "1"}}},
    {"4x2", {{"1", "2", "3", "4"}, {"5", "6", "7", "8"}}},
    {"4x2,bottom-left", {{"5", "6", "7", "8"}, {"1", "2", "3", "4"}}},
    {"4x2-serpentine", {{"1", "2", "3", "4"}, {"8r", "7r", "6r", "5r"}}},
    {"4x2-serpentine,bottom-right", {{"5r", "6r", "7r", "8r"}, {"4", "3", "2", "1"}}},
    {"8x1", {{"1", "2", "3", "4", "5", "6", "7", "8"}}},
};

chain::Arrangement parsed(const std::string& spelling)
{
    const auto read = chain::parse_arrangement(spelling);
    if (const auto* error = std::get_if<chain::ArrangementError>(&read))
        ADD_FAILURE() << spelling << ": " << error->what;
    return std::get<chain::Arrangement>(read);
}

// 16 × 4 modules, serpentine from the bottom right: built rather than written out.
Mounting sixteen_by_four()
{
    Mounting mounting{"16x4-serpentine,bottom-right", {}};
    for (int row = 3; row >= 0; --row) {
        std::vector<std::string> line;
        for (int along = 0; along < 16; ++along) {
            const bool back = row % 2 == 1;
            const int from_right = back ? along : 15 - along;
            line.push_back(std::to_string(row * 16 + from_right + 1) + (back ? "r" : ""));
        }
        mounting.layout.push_back(line);
    }
    return mounting;
}

// Frames that give every pixel its own sequence of lit and dark: frame b lights the
// pixels whose number has bit b set; the last lights them all.
std::vector<chain::Frame> coded_frames(const chain::Arrangement& arrangement)
{
    const unsigned pixels = arrangement.width() * arrangement.height();
    std::vector<chain::Frame> frames;
    for (unsigned bit = 0; (1u << bit) < pixels; ++bit) {
        chain::Frame frame = chain::Frame::for_display(arrangement);
        for (unsigned y = 0; y < frame.height(); ++y)
            for (unsigned x = 0; x < frame.width(); ++x)
                frame.set(x, y, (((y * frame.width() + x) >> bit) & 1u) != 0);
        frames.push_back(frame);
    }
    chain::Frame all = chain::Frame::for_display(arrangement);
    for (unsigned y = 0; y < all.height(); ++y)
        for (unsigned x = 0; x < all.width(); ++x)
            all.set(x, y, true);
    frames.push_back(all);
    return frames;
}

// What a module must show: its square of the frame, turned as the module is mounted,
// by the pattern turn the single-module writes use.
std::array<std::uint8_t, 8> expected_lit(const chain::Frame& frame, unsigned left, unsigned top,
                                         chain::Orientation orientation)
{
    chain::Pattern square;
    for (unsigned column = 0; column < 8; ++column)
        for (unsigned row = 0; row < 8; ++row)
            square.set(column, row, frame.lit(left + column, top + row));
    return chain::oriented(square, orientation).columns;
}

void check_mounting(const Mounting& mounting, const std::vector<chain::Orientation>& orientations)
{
    for (const chain::Orientation orientation : orientations) {
        chain::Arrangement arrangement = parsed(mounting.spelling);
        arrangement.orientation = orientation;
        SCOPED_TRACE(chain::arrangement_text(arrangement));
        LongBench long_bench(arrangement.modules());
        VirtualBench& bench = long_bench.bench;
        auto link = bench.link();
        chain::SentFrame sent;
        bool first = true;
        for (const chain::Frame& frame : coded_frames(arrangement)) {
            chain::write_frame(link, arrangement, frame, sent, {first, 15});
            first = false;
            for (std::size_t row = 0; row < mounting.layout.size(); ++row)
                for (std::size_t along = 0; along < mounting.layout[row].size(); ++along) {
                    const std::string& place = mounting.layout[row][along];
                    chain::Orientation turned = orientation;
                    if (place.ends_with("r"))
                        turned.quarter_turns = (turned.quarter_turns + 2) % 4;
                    const sim::ModuleDisplay shown = sim::display_of(bench.module(std::stoi(place)));
                    ASSERT_EQ(shown.lit, expected_lit(frame, static_cast<unsigned>(along) * 8,
                                                      static_cast<unsigned>(row) * 8, turned))
                        << "module " << place << " at row " << row << ", place " << along;
                }
        }
        EXPECT_TRUE(bench.chain().violations().empty());
        EXPECT_TRUE(testing_support::all_at_rest(bench.chain()));
    }
}

std::vector<chain::Orientation> every_orientation()
{
    std::vector<chain::Orientation> all;
    for (const bool mirrored : {false, true})
        for (unsigned turns = 0; turns < 4; ++turns)
            all.push_back({turns, mirrored});
    return all;
}

TEST(MatrixDisplay, EveryPixelLightsItsOwnLed)
{
    for (const Mounting& mounting : mountings)
        check_mounting(mounting, every_orientation());
    check_mounting(sixteen_by_four(), {{0, false}, {1, true}});
}

// The pixel map itself, at corners a person can check on a real display.
TEST(MatrixDisplay, CornersMapToTheLedsAtThoseCorners)
{
    struct Case {
        const char* spelling;
        unsigned x, y;
        chain::Led led;
    };
    const Case cases[] = {
        {"4x1", 0, 0, {1, 0, 0}},
        {"4x1", 31, 7, {4, 7, 7}},
        {"4x1,top-right", 0, 0, {4, 0, 0}},
        {"4x1,90", 0, 0, {1, 7, 0}},       // the top row becomes the right column
        {"4x1,mirror", 0, 0, {1, 7, 0}},
        {"4x2-serpentine", 0, 8, {8, 7, 7}},  // turned half round
        {"4x2-serpentine", 31, 15, {5, 0, 0}},
        {"4x2,bottom-left", 0, 15, {1, 0, 7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chain::led_of(parsed(c.spelling), c.x, c.y), c.led) << c.spelling << " " << c.x << "," << c.y;
    EXPECT_THROW(chain::led_of(parsed("4x1"), 32, 0), std::out_of_range);
    EXPECT_THROW(chain::led_of(parsed("4x1"), 0, 8), std::out_of_range);
}

TEST(Arrangement, SpellingsReadAndWriteBack)
{
    for (const char* spelling : {"1x1", "4x1", "4x2-serpentine,bottom-right", "8x1,top-right,180,mirror", "16x4,270",
                                 "256x1", "1x256"})
        EXPECT_EQ(chain::arrangement_text(parsed(spelling)), spelling);
    // Named in another order or with the defaults spelt out, it writes back the short way.
    EXPECT_EQ(chain::arrangement_text(parsed("4x2,mirror,90,top-left")), "4x2,90,mirror");
    EXPECT_EQ(chain::arrangement_text(parsed("4x1,0")), "4x1");
}

TEST(Arrangement, BadSpellingsAreRefusedSayingWhy)
{
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"", "začíná počtem modulů"},
        {"4", "začíná počtem modulů"},
        {"4*2", "začíná počtem modulů"},
        {"0x1", "celá čísla od 1 do 256"},
        {"4x", "celá čísla od 1 do 256"},
        {"-4x1", "celá čísla od 1 do 256"},
        {"4x1x2", "celá čísla od 1 do 256"},
        {"17x16", "272 modulů, nejvíc jich může být 256"},
        {"4x2-zigzag", "celá čísla od 1 do 256"},
        {"4x1,left", "„left“ není roh prvního modulu"},
        {"4x1,45", "„45“ není roh"},
        {"4x1,", "„“ není roh"},
        {"4x1,top-left,bottom-left", "nejvýš jednou"},
        {"4x1,mirror,mirror", "nejvýš jednou"},
    };
    for (const Case& c : cases) {
        const auto read = chain::parse_arrangement(c.text);
        const auto* error = std::get_if<chain::ArrangementError>(&read);
        ASSERT_NE(error, nullptr) << c.text;
        EXPECT_NE(error->what.find(c.says), std::string::npos) << c.text << ": " << error->what;
        EXPECT_TRUE(error->what.starts_with("uspořádání modulů: ")) << error->what;
    }
}

// ---------------------------------------------------------------------------------------
// What a frame costs, counted from the loads the chain saw.

TEST(WriteFrame, OnlyChangedPassesAreSent)
{
    const chain::Arrangement arrangement = parsed("4x2");
    VirtualBench bench(8, 10'000);
    auto link = bench.link();
    chain::SentFrame sent;
    chain::Frame frame = chain::Frame::for_display(arrangement);
    frame.set(3, 3, true);

    const auto loads_for = [&](const chain::Frame& f, chain::FrameSettings settings = {}) {
        bench.chain().clear_record();
        const chain::FramePlan plan = chain::write_frame(link, arrangement, f, sent, settings);
        EXPECT_EQ(plan.words(), plan.passes.empty() ? 0 : (plan.passes.size() + 1) * 8);
        for (const auto& latch : bench.chain().latches())
            EXPECT_EQ(latch.words.size(), 8u);  // every module takes a word at every load
        // Nothing is left to latch: every shift register holds a No-Op.
        for (int m = 1; m <= 8; ++m)
            EXPECT_EQ(bench.module(m).shift, 0) << "module " << m;
        return bench.chain().latches().size();
    };

    // Full: display test, decode, scan limit, intensity, 8 digits, shutdown.
    EXPECT_EQ(loads_for(frame, {true, 5}), 13u);
    EXPECT_EQ(bench.module(1).intensity_step(), 5u);
    EXPECT_FALSE(bench.module(8).in_shutdown());
    // The same frame again: nothing at all goes out.
    EXPECT_EQ(loads_for(frame), 0u);
    EXPECT_TRUE(bench.chain().events().empty());
    // One pixel: one digit register of one module, one pass.
    frame.set(12, 9, true);
    EXPECT_EQ(loads_for(frame), 1u);
    EXPECT_TRUE(sim::display_of(bench.module(6)).matrix_lit(4, 1));
    // Pixels in three columns of different modules, two of them the same digit: two passes.
    frame.set(0, 0, true);
    frame.set(8, 15, true);
    frame.set(31, 4, true);
    EXPECT_EQ(loads_for(frame), 2u);
    // Forgotten, as when the port is closed: all eight again.
    sent.forget();
    EXPECT_EQ(loads_for(frame), 8u);
    // A full frame sends everything even when nothing changed.
    EXPECT_EQ(loads_for(frame, {true, 5}), 13u);
    EXPECT_TRUE(bench.chain().violations().empty());
}

TEST(WriteFrame, AStopPartWayForgetsWhatWasSent)
{
    const chain::Arrangement arrangement = parsed("4x1");
    VirtualBench bench(4, 10'000);
    chain::Progress progress;
    chain::Link link(bench.port, bench.clock, &progress);
    chain::SentFrame sent;
    chain::Frame frame = chain::Frame::for_display(arrangement);
    chain::write_frame(link, arrangement, frame, sent, {true, 8});
    ASSERT_TRUE(sent.known());

    frame.set(1, 1, true);
    progress.request_stop();
    EXPECT_EQ(chain::run(link, [&](chain::Link& l) { chain::write_frame(l, arrangement, frame, sent); }),
              chain::Outcome::stopped);
    EXPECT_FALSE(sent.known());
    EXPECT_TRUE(testing_support::all_at_rest(bench.chain()));
}

TEST(WriteFrame, AFrameOfTheWrongSizeSendsNothing)
{
    VirtualBench bench(4, 10'000);
    auto link = bench.link();
    chain::SentFrame sent;
    EXPECT_THROW(chain::write_frame(link, parsed("4x1"), chain::Frame(8, 8), sent), std::invalid_argument);
    EXPECT_THROW(chain::write_frame(link, parsed("4x1"), chain::Frame(32, 8), sent, {true, 16}), std::out_of_range);
    EXPECT_TRUE(bench.chain().events().empty());
}

TEST(WriteFrame, NominalTimeIsTheWordsOnTheWire)
{
    const chain::Arrangement arrangement = parsed("4x1");
    const chain::SentFrame nothing;
    const chain::FramePlan plan = chain::plan_frame(arrangement, chain::Frame::for_display(arrangement), nothing);
    // 8 passes and the push-out, 4 words each: 36 words of 36 ms, and 8 loads of 1 ms.
    EXPECT_EQ(plan.words(), 36u);
    EXPECT_DOUBLE_EQ(plan.nominal_ms(), 36 * 36.0 + 8);
    // Every pass changed is the slowest a frame gets: what a scroll's speed is held to.
    EXPECT_DOUBLE_EQ(chain::slowest_frame_ms(4), plan.nominal_ms());
    EXPECT_DOUBLE_EQ(chain::slowest_frame_ms(16), 144 * 36.0 + 8);
}

// A scroll or animation sends a full frame first and then every five seconds, whatever
// the frames between were.
TEST(WriteFrame, FullFramesComeFirstAndThenEveryFewSeconds)
{
    chain::FullFrames full;
    EXPECT_TRUE(full.due());
    full.passed(100);
    EXPECT_TRUE(full.due()) << "nothing full sent yet";
    full.sent(true);
    EXPECT_FALSE(full.due());
    for (int step = 0; step < 4; ++step) {
        full.sent(false);
        full.passed(1200);
    }
    EXPECT_FALSE(full.due());  // 4.8 s
    full.passed(200);
    EXPECT_TRUE(full.due());
    full.sent(false);
    EXPECT_TRUE(full.due()) << "only a full frame resets it";
    full.sent(true);
    EXPECT_FALSE(full.due());
}

}  // namespace
