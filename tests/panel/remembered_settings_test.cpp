// What the window keeps between runs in the settings file it shares with the command
// line: the port setting, POČET IO, the recent pattern files and each port's
// arrangement. A restart is a second window on the same file.
#include "window_fixture.h"
#include "panel/action_status_bar.h"
#include "panel/display_arrangement.h"
#include "panel/display_menu.h"
#include "panel/pattern_menu.h"
#include "settings/store.h"

#include <QTemporaryDir>

#include <fstream>
#include <string>

namespace {

using panel_testing::WindowTest;

class RememberedSettingsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        attach_menus();
    }

    // The window closed as the user closes it, and the program started again.
    void restart()
    {
        window->close();
        make_window();
        attach_menus();
    }

    void attach_menus()
    {
        attach_pattern_menu(*window);
        attach_display_menu(*window);
    }

    void open(const QString& setting, const QString& modules)
    {
        type_into("Text1", setting);
        type_into("Text4", modules);
        click("Command8");
        ASSERT_TRUE(port->is_open());
    }

    settings::Settings saved() const { return settings::Store(settings_file()).load().settings; }
    QString bar() const { return window->action_bar().text(); }
};

TEST_F(RememberedSettingsTest, TheSettingAndCountComeBackAtTheNextStartWithThePortClosed)
{
    EXPECT_EQ(text_of("Text1"), QStringLiteral("COM1:9600,N,8,1")) << "nothing remembered yet: the form's own";
    EXPECT_EQ(text_of("Text4"), QString());

    open(QStringLiteral("SIM4"), QStringLiteral("4"));
    EXPECT_EQ(saved().port, "SIM4") << "kept when the port opens";
    type_into("Text4", QStringLiteral("3"));  // changed after the open: kept as the window goes
    restart();
    EXPECT_EQ(text_of("Text1"), QStringLiteral("SIM4"));
    EXPECT_EQ(text_of("Text4"), QStringLiteral("3"));
    EXPECT_FALSE(port->is_open()) << "a remembered port is never opened by itself";
    EXPECT_EQ(bar(), QString());

    // An emptied POČET IO is empty again next time; the console's port stays shut too.
    type_into("Text1", QStringLiteral("COM1:9600,N,8,1"));
    type_into("Text4", QString());
    restart();
    EXPECT_EQ(text_of("Text1"), QStringLiteral("COM1:9600,N,8,1"));
    EXPECT_EQ(text_of("Text4"), QString());
    EXPECT_FALSE(port->is_open());
}

TEST_F(RememberedSettingsTest, ADamagedFileGivesDefaultsForWhatItSpoilsAndSaysSoOnce)
{
    window->close();
    std::ofstream(settings_file(), std::ios::binary) << "port=SIM2\nmodules=čtyři\n\x01\x02 nesmysl\n";
    make_window();
    EXPECT_EQ(text_of("Text1"), QStringLiteral("SIM2")) << "a good line is kept";
    EXPECT_EQ(text_of("Text4"), QString());
    EXPECT_TRUE(bar().startsWith(QStringLiteral("SOUBOR NASTAVENÍ POŠKOZEN: řádek 2: počet modulů"))) << bar().toStdString();
    EXPECT_TRUE(bar().endsWith(QStringLiteral("(a 1 další)"))) << bar().toStdString();

    // Closing writes it whole again: the next start has nothing to say.
    restart();
    EXPECT_EQ(bar(), QString());
    EXPECT_EQ(text_of("Text1"), QStringLiteral("SIM2"));
}

TEST_F(RememberedSettingsTest, RecentPatternFilesSurviveARestart)
{
    const QTemporaryDir files;
    const QString first = files.filePath(QStringLiteral("prvni.txt"));
    const QString second = files.filePath(QStringLiteral("druhý.txt"));
    ASSERT_TRUE(attached_pattern_menu(*window)->saveFile(first));
    ASSERT_TRUE(attached_pattern_menu(*window)->saveFile(second));
    restart();
    EXPECT_EQ(attached_pattern_menu(*window)->recentFiles(), (QStringList{second, first}));
}

TEST_F(RememberedSettingsTest, AnArrangementIsKeptForThePortOpenWhenChosen)
{
    open(QStringLiteral("sim4"), QStringLiteral("4"));
    const auto chosen = std::get<chain::Arrangement>(chain::parse_arrangement("2x2-serpentine,bottom-right"));
    attached_display_arrangement(*window)->choose(chosen);
    // Under the name the command line's --port gives it, where bodosvit-cli finds it.
    EXPECT_EQ(saved().port_settings("SIM4").arrangement, "2x2-serpentine,bottom-right");

    restart();
    panel::DisplayArrangement& display = *attached_display_arrangement(*window);
    open(QStringLiteral("SIM2"), QStringLiteral("2"));
    EXPECT_FALSE(display.chosen()) << "nothing was remembered for SIM2";
    open(QStringLiteral("SIM4"), QStringLiteral("4"));
    ASSERT_TRUE(display.chosen());
    EXPECT_EQ(chain::arrangement_text(*display.chosen()), "2x2-serpentine,bottom-right");

    display.forgetChoice();
    EXPECT_EQ(saved().port_settings("SIM4").arrangement, "");
}

}  // namespace
