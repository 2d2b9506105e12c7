// Where the chain window goes: inside the screen's free area, clear of the panel, on
// the side with room. First the arithmetic on its own, then real windows on the
// screen the test runs on (tests/panel/CMakeLists.txt runs them on several sizes).
#include "window_fixture.h"

#include "panel/chain_window.h"
#include "panel/chain_window_host.h"
#include "panel/modules_view.h"
#include "panel/waveform_view.h"

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>

#include <string>

namespace panel_testing {
namespace {

std::string text(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" +
           std::to_string(r.y());
}

TEST(PlaceBesidePanel, AlwaysInsideTheFreeAreaAndClearOfThePanel)
{
    const QSize frame(522, 415);  // the panel with its menu bar and a window frame
    const QSize wanted[] = {{500, 560}, {955, 853}, {1251, 2000}, {2500, 300}};
    const QSize least(300, 450);
    for (const QSize screen : {QSize(800, 600), QSize(1024, 768), QSize(1920, 1080)}) {
        const QRect available(0, 0, screen.width(), screen.height() - 30);  // a task bar below
        for (int x = -100; x <= screen.width() - 400; x += 61)
            for (int y = -20; y <= screen.height() - 300; y += 47)
                for (const QSize want : wanted) {
                    const QRect panel(QPoint(x, y), frame);
                    const QRect place = place_beside_panel(available, panel, want, least,
                                                           [](int width) { return 400'000 / width; });
                    SCOPED_TRACE("panel " + text(panel) + " on " + text(available) + ", placed " + text(place));
                    EXPECT_TRUE(available.contains(place));
                    EXPECT_FALSE(place.intersects(panel.adjusted(-panel_gap, -panel_gap, panel_gap, panel_gap)));
                    EXPECT_FALSE(place.isEmpty());
                    EXPECT_LE(place.width(), want.width());
                }
    }
}

TEST(PlaceBesidePanel, TakesTheFirstSideWithRoomElseTheSideThatShowsMost)
{
    const QRect full_hd(0, 0, 1920, 1050);
    const QRect small(0, 0, 1024, 768);
    const QRect panel(137, 85, 522, 415);
    const QSize least(300, 450);
    struct Case {
        const char* what;
        QRect available;
        QRect panel;
        QSize wanted;
        QRect expected;
    };
    const Case cases[] = {
        {"right, level with the panel's top", full_hd, panel, {955, 853}, {671, 85, 955, 853}},
        {"right, raised to stay on the screen", full_hd, panel, {1000, 1000}, {671, 50, 1000, 1000}},
        {"below when the right is too narrow", small, {0, 0, 522, 300}, {900, 450}, {0, 312, 900, 450}},
        {"left of a panel at the right edge", full_hd, {1398, 100, 522, 415}, {955, 853}, {431, 100, 955, 853}},
        {"above a panel at the bottom", full_hd, {0, 635, 522, 415}, {1900, 450}, {0, 173, 1900, 450}},
        // Nothing holds it whole; below holds more of it but not the least it needs.
        {"the narrow right, as tall as the screen", small, panel, {955, 853}, {671, 0, 353, 768}},
        {"the larger side when none holds the least", {0, 0, 800, 600}, panel, {955, 853}, {671, 0, 129, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text(place_beside_panel(c.available, c.panel, c.wanted, least)), text(c.expected));
    }

    // The height it wants at the width it gets, as far as the side lets it.
    const auto narrow_is_taller = [](int width) { return 600'000 / width; };
    EXPECT_EQ(text(place_beside_panel(full_hd, panel, {1200, 600}, least, narrow_is_taller)), "1200x500+671+85");
    EXPECT_EQ(text(place_beside_panel(small, panel, {955, 600}, least, narrow_is_taller)), "353x768+671+0");
    EXPECT_EQ(text(place_beside_panel(full_hd, panel, {1200, 600}, least, [](int) { return 100; })),
              "1200x450+671+85")
        << "never below the least";

    // A panel over all of the screen leaves nowhere else: the window at least stays on it.
    EXPECT_TRUE(small.contains(place_beside_panel(small, small, {955, 853}, least)));
}

// The real windows on the screen the test runs on: chains of 1, 9 and 64 modules in
// either face. BODOSVIT_TEST_SCREEN names the size the platform was given, to make
// sure it took it.
class OnScreen : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        attach_chain_window(*window);
    }
};

TEST_F(OnScreen, TheChainWindowFitsBesideThePanelWithEveryModuleInItsWidth)
{
    const QRect screen = window->screen()->availableGeometry();
    const QByteArray asked = qgetenv("BODOSVIT_TEST_SCREEN");
    if (!asked.isEmpty()) {
        ASSERT_EQ(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()), QString::fromLatin1(asked));
    }
    const bool roomy = screen.width() >= 1024 && screen.height() >= 768;

    for (int modules : {1, 9, 64}) {
        open_chain(modules == 1 ? 1 : 9);
        ChainWindow* chain_window = attached_chain_window(*window);
        ASSERT_NE(chain_window, nullptr);
        if (modules == 64) {
            chain_window->findChild<QSpinBox*>("moduleCount")->setValue(64);
            QTest::mouseClick(chain_window->findChild<QAbstractButton*>("powerCycle"), Qt::LeftButton);
            finish_commands();
        }
        ASSERT_EQ(chain_window->chain().modules(), modules);
        for (panel::Face face : {panel::Face::matrix, panel::Face::digits}) {
            chain_window->setFace(face);
            SCOPED_TRACE(std::to_string(modules) + (face == panel::Face::matrix ? " matrices" : " digit modules") +
                         " on " + text(screen) + ": panel " + text(window->frameGeometry()) + ", chain window " +
                         text(chain_window->frameGeometry()));
            EXPECT_TRUE(screen.contains(chain_window->frameGeometry()));
            EXPECT_FALSE(chain_window->frameGeometry().intersects(window->frameGeometry()));

            const panel::ModulesView& view = chain_window->modulesView();
            const QRect shown = view.viewport()->geometry();
            for (int m = 1; m <= modules; ++m) {
                const QRect place = view.moduleRect(m);
                EXPECT_GE(place.left(), shown.left()) << "module " << m;
                EXPECT_LE(place.right(), shown.right()) << "module " << m;
                if (!view.grid().scrolls) {
                    EXPECT_LE(place.bottom(), shown.bottom()) << "module " << m;
                }
            }
            if (roomy) {
                // Only the modules scroll, never the window as a whole; every note row
                // can be brought into view.
                const auto* whole = chain_window->findChild<QScrollArea*>();
                ASSERT_NE(whole, nullptr);
                EXPECT_EQ(whole->verticalScrollBar()->maximum(), 0);
                EXPECT_EQ(whole->horizontalScrollBar()->maximum(), 0);
                EXPECT_GE(view.grid().cell, panel::ModuleShape::min_cell);
            }
        }
    }
}

}  // namespace
}  // namespace panel_testing
