// NÁSTROJE → NAJÍT NEJRYCHLEJŠÍ ČASOVÁNÍ… on the real window and a virtual chain: the
// search runs from the menu, latches nothing, shows the timing it offers, and keeps it
// for the open port in the settings file the command line reads too.
#include "panel/find_timing_action.h"
#include "panel/remembered_settings.h"
#include "settings/store.h"
#include "window_fixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBrowser>

#include <stdexcept>

namespace {

using panel_testing::WindowTest;

class FindTimingTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        attach_find_timing_action(*window);
    }

    panel::FindTimingDialog& open_dialog()
    {
        for (QAction* menu : window->menuBar()->actions())
            if (menu->text() == QStringLiteral("NÁSTROJE"))
                for (QAction* item : menu->menu()->actions())
                    if (item->text() == QStringLiteral("NAJÍT NEJRYCHLEJŠÍ ČASOVÁNÍ…"))
                        item->trigger();
        auto* dialog = window->findChild<panel::FindTimingDialog*>(QString(), Qt::FindDirectChildrenOnly);
        if (!dialog || !dialog->isVisible())
            throw std::logic_error("NAJÍT NEJRYCHLEJŠÍ ČASOVÁNÍ… did not open its dialog");
        return *dialog;
    }

    template <class Control> Control& in_dialog(panel::FindTimingDialog& dialog, const char* name)
    {
        auto* found = dialog.findChild<Control*>(QString::fromLatin1(name));
        if (!found)
            throw std::logic_error(std::string("the dialog has no such control: ") + name);
        return *found;
    }
};

TEST_F(FindTimingTest, OffersATimingAndKeepsItForThePort)
{
    sim::VirtualChain& chain = open_chain(2);
    auto& dialog = open_dialog();
    auto& keep = in_dialog<QPushButton>(dialog, "keep");
    EXPECT_FALSE(keep.isEnabled()) << "nothing to keep before a search";

    QTest::mouseClick(&in_dialog<QPushButton>(dialog, "start"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.running() && dialog.found(); }, 60'000));
    const chain::FoundTiming& found = *dialog.found();
    ASSERT_TRUE(found.offered);
    EXPECT_EQ(found.modules, 2);
    EXPECT_TRUE(chain.latches().empty()) << "the search latched a word";
    const QString shown = in_dialog<QTextBrowser>(dialog, "result").toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("Nabízím s rezervou"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::fromStdString("--timing " + chip::timing_text(*found.offered))));

    ASSERT_TRUE(keep.isEnabled());
    QTest::mouseClick(&keep, Qt::LeftButton);
    EXPECT_EQ(window->context().remembered.current().port_settings("SIM2").timing, *found.offered);
    EXPECT_EQ(window->commands().hookup().timing, *found.offered) << "in force for the next command";
    // In the file, where the command line finds it.
    settings::Store store(settings_file());
    EXPECT_EQ(store.load().settings.port_settings("SIM2").timing, *found.offered);
}

TEST_F(FindTimingTest, WithNoPortOpenNothingIsSentOrKept)
{
    auto& dialog = open_dialog();
    QTest::mouseClick(&in_dialog<QPushButton>(dialog, "start"), Qt::LeftButton);
    EXPECT_FALSE(dialog.running());
    EXPECT_FALSE(dialog.found());
    EXPECT_FALSE(in_dialog<QPushButton>(dialog, "keep").isEnabled());
    EXPECT_TRUE(in_dialog<QTextBrowser>(dialog, "result").toPlainText().contains(QStringLiteral("OTEVŘÍT COM")));
}

}  // namespace
