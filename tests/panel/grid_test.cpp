// The 8 × 8 pattern grid and the column codes refreshed from it ten times a second.
#include "window_fixture.h"

#include <QCheckBox>
#include <QSignalSpy>

#include <array>

namespace panel_testing {
namespace {

class GridTest : public WindowTest {
protected:
    void check(int column, int row) { click(QStringLiteral("Check%1").arg((column - 1) * 8 + row).toLatin1().constData()); }

    std::array<QString, 8> codes_shown()
    {
        std::array<QString, 8> shown;
        for (int c = 0; c < 8; ++c)
            shown[static_cast<std::size_t>(c)] = text_of(QStringLiteral("Text%1").arg(5 + c).toLatin1().constData());
        return shown;
    }

    // Waits for the window's own refresh rather than calling it.
    void next_refresh()
    {
        QSignalSpy ticks(window.get(), &Terminal::ticked);
        ASSERT_TRUE(ticks.wait(1000));
    }
};

std::array<QString, 8> texts(std::array<int, 8> codes)
{
    std::array<QString, 8> shown;
    for (std::size_t c = 0; c < 8; ++c)
        shown[c] = QString::number(codes[c]);
    return shown;
}

TEST_F(GridTest, ColumnCodesAreTheRowsWeightedByPowersOfTwo)
{
    struct Case {
        const char* pattern;
        std::vector<std::pair<int, int>> checked;  // column, row
        std::array<int, 8> codes;
    };
    const Case cases[] = {
        {"empty", {}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"top of column 1", {{1, 1}}, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"bottom of column 1", {{1, 8}}, {128, 0, 0, 0, 0, 0, 0, 0}},
        {"diagonal", {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}}, {1, 2, 4, 8, 16, 32, 64, 128}},
        {"full column 8", {{8, 1}, {8, 2}, {8, 3}, {8, 4}, {8, 5}, {8, 6}, {8, 7}, {8, 8}}, {0, 0, 0, 0, 0, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        make_window();
        for (const auto& [column, row] : c.checked)
            check(column, row);
        next_refresh();
        EXPECT_EQ(codes_shown(), texts(c.codes));
        EXPECT_EQ(window->grid().column_codes(), c.codes);
    }
}

TEST_F(GridTest, ClearingTheGridShowsZerosByTheNextRefreshAndSendsNothing)
{
    sim::VirtualChain& chain = open_chain(4);
    check(2, 3);
    check(5, 5);
    check(8, 1);
    next_refresh();
    ASSERT_EQ(codes_shown(), texts({0, 4, 0, 0, 16, 0, 0, 1}));

    click("Command2");
    for (int n = 1; n <= 64; ++n)
        EXPECT_FALSE(control<QCheckBox>(QStringLiteral("Check%1").arg(n).toLatin1().constData()).isChecked()) << n;
    next_refresh();
    EXPECT_EQ(codes_shown(), texts({0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(chain.events().empty());
}

}  // namespace
}  // namespace panel_testing
