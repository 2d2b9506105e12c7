// The display the modules form, on the real window and the virtual chain: its
// arrangement chosen in USPOŘÁDÁNÍ MODULŮ, text sent from TEXT NA MATICI, and a
// display-sized pattern file sent as one frame.
#include "window_fixture.h"

#include "chain/matrix_text.h"
#include "chain/pattern_file.h"
#include "panel/arrangement_dialog.h"
#include "panel/brightness_dialog.h"
#include "panel/chain_window.h"
#include "panel/chain_window_host.h"
#include "panel/display_arrangement.h"
#include "panel/display_menu.h"
#include "panel/frame_preview.h"
#include "panel/frame_sends.h"
#include "panel/matrix_text_dialog.h"
#include "panel/menu_parts.h"
#include "panel/modules_view.h"
#include "panel/pattern_menu.h"
#include "support/lit_rows.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <cstdlib>
#include <variant>
#include <utility>
#include <string>

namespace panel_testing {
namespace {

using testing_support::lit_rows;

class DisplayTextTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        attach_pattern_menu(*window);
        attach_display_menu(*window);
    }

    // SIMn opened and its length typed into POČET IO.
    sim::VirtualChain& display_of(int modules)
    {
        sim::VirtualChain& chain = open_chain(modules);
        type_into("Text4", QString::number(modules));
        return chain;
    }

    panel::MatrixTextDialog& text_dialog()
    {
        control<QAction>("matrixText").trigger();
        return *attached_matrix_text_dialog(*window);
    }

    // ODESLAT of TEXT NA MATICI, as the operator clicks it.
    void send_text()
    {
        auto* dialog = attached_matrix_text_dialog(*window);
        ASSERT_TRUE(dialog);
        QTest::mouseClick(dialog->findChild<QAbstractButton*>(QStringLiteral("send")), Qt::LeftButton);
    }

    panel::ArrangementDialog& arrangement_dialog()
    {
        control<QAction>("arrangement").trigger();
        return *attached_arrangement_dialog(*window);
    }

    // What the modules of a row of `modules` from the left light, as one frame.
    static chain::Frame lit_row(sim::VirtualChain& chain, unsigned modules)
    {
        chain::Frame shown(modules * 8, 8);
        for (unsigned m = 1; m <= modules; ++m) {
            const auto rows = lit_rows(chain.chips().module(static_cast<int>(m)));
            for (unsigned y = 0; y < 8; ++y)
                for (unsigned x = 0; x < 8; ++x)
                    shown.set((m - 1) * 8 + x, y, rows[y][x] == '#');
        }
        return shown;
    }

    static std::string picture(const chain::Frame& frame)
    {
        std::string text;
        for (unsigned y = 0; y < frame.height(); ++y) {
            for (unsigned x = 0; x < frame.width(); ++x)
                text += frame.lit(x, y) ? '#' : '.';
            text += '\n';
        }
        return text;
    }
};

TEST_F(DisplayTextTest, ACharacterTheFontLacksIsNamedAndNothingIsSent)
{
    sim::VirtualChain& chain = display_of(4);
    panel::MatrixTextDialog& dialog = text_dialog();
    for (const char* text : {"AHOJ ☃", "€ 12"}) {
        SCOPED_TRACE(text);
        dialog.setText(QString::fromUtf8(text));
        const QString missing = QString::fromUtf8(text).contains(QChar(0x2603)) ? QStringLiteral("☃") : QStringLiteral("€");
        EXPECT_TRUE(dialog.message().contains(missing)) << dialog.message().toStdString();
        chain.clear_record();
        send_text();
        finish_commands();
        EXPECT_TRUE(chain.events().empty());
        EXPECT_TRUE(dialog.message().contains(missing));
        EXPECT_TRUE(text_of("Text2").contains(missing));
    }
}

TEST_F(DisplayTextTest, TextThatFitsLightsItsLedsAcrossFourModulesPlacedAsChosen)
{
    sim::VirtualChain& chain = display_of(4);
    // The first frame on the port is a full one, at the level chosen in JAS.
    show_attached_dialog<panel::BrightnessDialog>(*window).setLevel(3);
    panel::MatrixTextDialog& dialog = text_dialog();
    const chain::MatrixText ahoj = chain::render_text("AHOJ");
    ASSERT_TRUE(ahoj.ok());
    ASSERT_LT(ahoj.columns.size(), 32u);
    dialog.setText(QStringLiteral("AHOJ"));
    for (const chain::Align align : {chain::Align::left, chain::Align::centre, chain::Align::right}) {
        SCOPED_TRACE(static_cast<int>(align));
        dialog.setAlign(align);
        const chain::Frame expected = chain::placed(ahoj.columns, 32, 8, align);
        EXPECT_EQ(dialog.preview().frame(), expected);
        send_text();
        finish_commands();
        EXPECT_EQ(picture(lit_row(chain, 4)), picture(expected));
    }
    for (int m = 1; m <= 4; ++m)
        EXPECT_EQ(chain.chips().module(m).reg(chip::reg::intensity), 3) << "module " << m;
    // Module 1 is at the left: "A" begins on it when placed left.
    dialog.setAlign(chain::Align::left);
    send_text();
    finish_commands();
    EXPECT_NE(lit_rows(chain.chips().module(1)), lit_rows(chain.chips().module(4)));
}

TEST_F(DisplayTextTest, ALongTextScrollsOnceAndEndsOnItsLastFrame)
{
    sim::VirtualChain& chain = display_of(4);
    panel::MatrixTextDialog& dialog = text_dialog();
    const QString text = QStringLiteral("Příliš žluťoučký kůň");
    const chain::MatrixText rendered = chain::render_text(text.toStdString());
    ASSERT_TRUE(rendered.ok());
    ASSERT_GT(rendered.columns.size(), 32u);
    dialog.setText(text);
    dialog.setSpeed(0.5);
    dialog.setRepeat(panel::MatrixTextDialog::Repeat::once);
    dialog.setEndOnLastFrame(true);
    EXPECT_TRUE(dialog.message().isEmpty()) << dialog.message().toStdString();
    send_text();
    finish_commands();
    // The text's last column stands at the display's right edge.
    chain::Scroll scroll{rendered.columns, 32, 8, true, 1};
    EXPECT_EQ(picture(lit_row(chain, 4)), picture(scroll.frame(*scroll.steps() - 1)));
    const chain::Frame expected = chain::placed(rendered.columns, 32, 8, chain::Align::right);
    EXPECT_EQ(picture(lit_row(chain, 4)), picture(expected));
}

// A scroll until stopped ends at PŘERUŠIT, as every command does, with the lines at rest.
TEST_F(DisplayTextTest, AScrollUntilStoppedEndsAtTheStop)
{
    sim::VirtualChain& chain = display_of(4);
    panel::MatrixTextDialog& dialog = text_dialog();
    dialog.setText(QStringLiteral("Příliš žluťoučký kůň"));
    dialog.setRepeat(panel::MatrixTextDialog::Repeat::until_stopped);
    counter.hold_soon(400'000);
    send_text();
    ASSERT_TRUE(counter.wait_held()) << "the scroll never reached its held read";
    control<QAction>("stop").trigger();
    counter.release();
    finish_commands();
    EXPECT_TRUE(text_of("Text2").contains(QStringLiteral("PŘERUŠENO"))) << text_of("Text2").toStdString();
    EXPECT_FALSE(chain.events().empty());
    EXPECT_TRUE(testing_support::all_at_rest(chain));
}

TEST_F(DisplayTextTest, ASpeedTheWireCannotGiveIsRefusedNamingTheFastest)
{
    sim::VirtualChain& chain = display_of(4);
    chain::Arrangement row;
    row.across = 4;
    const double fastest = panel::fastest_scroll(row, chip::original_timing);
    ASSERT_GT(fastest, 0.1);
    ASSERT_LT(fastest, 10);
    const QString named = QString::number(std::floor(fastest * 100) / 100, 'f', 2);
    panel::MatrixTextDialog& dialog = text_dialog();
    dialog.setText(QStringLiteral("Příliš žluťoučký kůň"));
    dialog.setSpeed(fastest * 2);
    EXPECT_TRUE(dialog.message().contains(named)) << dialog.message().toStdString();
    EXPECT_TRUE(dialog.stepText().contains(named)) << dialog.stepText().toStdString();
    chain.clear_record();
    send_text();
    finish_commands();
    EXPECT_TRUE(chain.events().empty());
    EXPECT_TRUE(text_of("Text2").contains(named));
    // The fastest named is one it takes.
    dialog.setSpeed(std::floor(fastest * 100) / 100);
    EXPECT_TRUE(dialog.message().isEmpty()) << dialog.message().toStdString();
}

TEST_F(DisplayTextTest, AnArrangementOfAnotherModuleCountIsRefused)
{
    display_of(4);
    panel::ArrangementDialog& dialog = arrangement_dialog();
    chain::Arrangement two_rows;
    two_rows.across = 4;
    two_rows.rows = 2;
    dialog.show_arrangement(two_rows);
    EXPECT_FALSE(dialog.apply());
    EXPECT_TRUE(dialog.message().contains(QStringLiteral("4 × 2 = 8 IO"))) << dialog.message().toStdString();
    EXPECT_TRUE(dialog.message().contains(QStringLiteral("POČET IO je 4")));
    panel::DisplayArrangement& display = *attached_display_arrangement(*window);
    EXPECT_FALSE(display.chosen());

    two_rows.rows = 1;
    dialog.show_arrangement(two_rows);
    EXPECT_TRUE(dialog.apply());
    ASSERT_TRUE(display.chosen());
    // POČET IO changed afterwards: the text dialog says the two differ.
    type_into("Text4", QStringLiteral("8"));
    panel::MatrixTextDialog& text = text_dialog();
    EXPECT_TRUE(text.message().contains(QStringLiteral("POČET IO je 8"))) << text.message().toStdString();
}

// The arrangement's turn and NATOČENÍ MODULŮ are one setting, changed from either side.
TEST_F(DisplayTextTest, TheArrangementTurnsAsNatoceniModuluSays)
{
    sim::VirtualChain& chain = display_of(4);
    panel::ArrangementDialog& dialog = arrangement_dialog();
    chain::Arrangement turned;
    turned.across = 4;
    turned.first = chain::Corner::top_right;
    turned.orientation = {2, true};
    dialog.show_arrangement(turned);
    ASSERT_TRUE(dialog.apply());
    EXPECT_EQ(attached_pattern_menu(*window)->orientation().quarter_turns, 2u);
    EXPECT_TRUE(attached_pattern_menu(*window)->orientation().mirrored);

    control<QAction>("turn90").trigger();
    control<QAction>("mirror").trigger();
    panel::DisplayArrangement& display = *attached_display_arrangement(*window);
    ASSERT_TRUE(display.chosen());
    EXPECT_EQ(display.chosen()->orientation.quarter_turns, 1u);
    EXPECT_FALSE(display.chosen()->orientation.mirrored);
    dialog.hide();
    arrangement_dialog();
    EXPECT_EQ(dialog.shown(), *display.chosen());

    // Module 1 at the right: a text placed left begins on module 4.
    panel::MatrixTextDialog& text = text_dialog();
    text.setText(QStringLiteral("I"));
    text.setAlign(chain::Align::left);
    control<QAction>("turn0").trigger();
    send_text();
    finish_commands();
    bool lit_on_4 = false;
    for (const std::string& row : lit_rows(chain.chips().module(4)))
        lit_on_4 = lit_on_4 || row.find('#') != std::string::npos;
    EXPECT_TRUE(lit_on_4);
    for (unsigned m = 1; m <= 3; ++m)
        for (const std::string& row : lit_rows(chain.chips().module(static_cast<int>(m))))
            EXPECT_EQ(row, "........") << "module " << m;
}

TEST_F(DisplayTextTest, ADisplaySizedFileGoesOutAsOneFrameAndAFileOfAnotherSizeIsNamed)
{
    sim::VirtualChain& chain = display_of(2);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    chain::Frame diagonal(16, 8);
    for (unsigned x = 0; x < 16; ++x)
        diagonal.set(x, x % 8, true);
    const QString whole = folder.filePath(QStringLiteral("display.txt"));
    const QString small = folder.filePath(QStringLiteral("small.txt"));
    for (const auto& [path, frame] : {std::pair{whole, diagonal}, std::pair{small, chain::Frame(8, 8)}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(chain::frame_text(frame)));
    }
    EXPECT_FALSE(panel::send_display_file(window->context(), whole));
    finish_commands();
    EXPECT_EQ(picture(lit_row(chain, 2)), picture(diagonal));

    chain.clear_record();
    const auto refused = panel::send_display_file(window->context(), small);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->contains(QStringLiteral("16 × 8"))) << refused->toStdString();
    finish_commands();
    EXPECT_TRUE(chain.events().empty());
}

// What was sent is forgotten with a power cycle: the same frame again goes out whole, the
// modules' control registers with it, and shows.
TEST_F(DisplayTextTest, AfterAPowerCycleTheSameFrameIsSentWhole)
{
    attach_chain_window(*window);
    sim::VirtualChain& chain = display_of(2);
    chain::Frame frame(16, 8);
    for (unsigned x = 0; x < 16; ++x)
        frame.set(x, 7 - x % 8, true);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("frame.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(chain::frame_text(frame)));
    file.close();
    ASSERT_FALSE(panel::send_display_file(window->context(), path));
    finish_commands();
    ASSERT_EQ(picture(lit_row(chain, 2)), picture(frame));
    chain.clear_record();
    ASSERT_FALSE(panel::send_display_file(window->context(), path));
    finish_commands();
    EXPECT_TRUE(chain.events().empty()) << "an unchanged frame sends nothing";

    attached_chain_window(*window)->powerCycle(7);
    finish_commands();
    ASSERT_NE(picture(lit_row(chain, 2)), picture(frame));
    ASSERT_FALSE(panel::send_display_file(window->context(), path));
    finish_commands();
    EXPECT_EQ(picture(lit_row(chain, 2)), picture(frame));
}

// The chain window draws the modules where they are mounted and each LED where it is
// seen: the third pixel of the display's top row lights the third LED of the top row.
TEST_F(DisplayTextTest, TheChainWindowDrawsTheModulesAsMounted)
{
    attach_chain_window(*window);
    struct Case {
        const char* spelled;
        std::array<std::pair<int, int>, 4> places;  // column and row of modules 1..4
    };
    const Case cases[] = {
        {"4x1,top-right", {{{3, 0}, {2, 0}, {1, 0}, {0, 0}}}},
        {"4x1,90", {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}},
        {"2x2", {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}},
        {"2x2-serpentine", {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}},
        {"2x2-serpentine,bottom-left,90,mirror", {{{0, 1}, {1, 1}, {1, 0}, {0, 0}}}},
    };
    sim::VirtualChain& chain = display_of(4);
    ChainWindow& shown = *attached_chain_window(*window);
    panel::ModulesView& view = shown.modulesView();
    EXPECT_FALSE(view.drawsMounted());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spelled);
        const auto parsed = chain::parse_arrangement(c.spelled);
        ASSERT_TRUE(std::holds_alternative<chain::Arrangement>(parsed));
        const chain::Arrangement& arrangement = std::get<chain::Arrangement>(parsed);
        arrangement_dialog().show_arrangement(arrangement);
        ASSERT_TRUE(attached_arrangement_dialog(*window)->apply());
        ASSERT_TRUE(view.drawsMounted());
        const QPoint origin = view.moduleRect(1).topLeft();
        const int step_x = std::abs(view.moduleRect(1).left() - view.moduleRect(2).left());
        const int step_y = view.moduleRect(1).height();
        std::array<std::pair<int, int>, 4> places{};
        QPoint least = origin;
        for (int m = 1; m <= 4; ++m)
            least = QPoint(std::min(least.x(), view.moduleRect(m).left()), std::min(least.y(), view.moduleRect(m).top()));
        for (int m = 1; m <= 4; ++m) {
            const QPoint corner = view.moduleRect(m).topLeft() - least;
            places[static_cast<std::size_t>(m - 1)] = {corner.x() / step_x, corner.y() / step_y};
        }
        EXPECT_EQ(places, c.places);

        chain::Frame corner(arrangement.width(), arrangement.height());
        corner.set(2, 0, true);
        const QString path = folder.filePath(QStringLiteral("corner.txt"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(chain::frame_text(corner)));
        file.close();
        ASSERT_FALSE(panel::send_display_file(window->context(), path));
        finish_commands();
        int lit = 0;
        for (int m = 1; m <= 4; ++m) {
            const sim::ModuleDisplay display = sim::display_of(chain.chips().module(m));
            for (unsigned digit = 0; digit < 8; ++digit)
                for (unsigned bit = 0; bit < 8; ++bit) {
                    if (!display.matrix_lit(digit, bit))
                        continue;
                    ++lit;
                    // In the top row, two LEDs to its left.
                    const QPointF centre = view.matrixLedCentre(m, digit, bit);
                    int to_the_left = 0;
                    for (int other = 1; other <= 4; ++other)
                        for (unsigned d = 0; d < 8; ++d)
                            for (unsigned b = 0; b < 8; ++b) {
                                const QPointF led = view.matrixLedCentre(other, d, b);
                                EXPECT_LE(centre.y(), led.y());
                                if (std::abs(led.y() - centre.y()) < 0.5 && led.x() < centre.x())
                                    ++to_the_left;
                            }
                    EXPECT_EQ(to_the_left, 2);
                }
        }
        EXPECT_EQ(lit, 1);
    }
    attached_display_arrangement(*window)->forgetChoice();
    EXPECT_FALSE(view.drawsMounted());
}

}  // namespace
}  // namespace panel_testing
