// The menus OBRAZEC and NÁSTROJE on the real window and the virtual chain: what the
// modules light after each command, what the status line and the dialogs say when a
// box names no module, and pattern files in and out of the grid.
#include "window_fixture.h"

#include "panel/brightness_dialog.h"
#include "panel/pattern_menu.h"
#include "panel/text_dialog.h"
#include "sim/display.h"
#include "support/lit_rows.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>

#include <array>
#include <string>

namespace panel_testing {
namespace {

using testing_support::lit_rows;

const std::array<std::string, 8> dark = {"........", "........", "........", "........",
                                         "........", "........", "........", "........"};

class MenusTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        attach_pattern_menu(*window);
        attach_brightness_dialog(*window);
        attach_text_dialog(*window);
    }

    QAction& action(const char* name) { return control<QAction>(name); }
    panel::PatternMenu& patterns() { return *attached_pattern_menu(*window); }

    // A chain of matrices switched on with all eight columns scanned, as the operator
    // does it from the form; POČET IO and ZÁPIS DO IO Č. typed.
    sim::VirtualChain& matrices(int modules, const char* target)
    {
        sim::VirtualChain& chain = open_chain(modules);
        type_into("Text4", QString::number(modules));
        type_into("Text13", QString::fromLatin1(target));
        click("Command5");
        click("Command12");
        finish_commands();
        chain.clear_record();
        return chain;
    }

    void draw(const std::array<const char*, 8>& rows)
    {
        click("Command2");
        for (int row = 1; row <= 8; ++row)
            for (int column = 1; column <= 8; ++column)
                if (rows[static_cast<std::size_t>(row - 1)][column - 1] == '#')
                    click(QStringLiteral("Check%1").arg((column - 1) * 8 + row).toLatin1().constData());
    }

    std::array<QString, 8> codes_shown()
    {
        window->grid().Timer1_Timer();
        std::array<QString, 8> shown;
        for (int c = 0; c < 8; ++c)
            shown[static_cast<std::size_t>(c)] = text_of(QStringLiteral("Text%1").arg(5 + c).toLatin1().constData());
        return shown;
    }

    QTemporaryDir files;
};

const std::array<const char*, 8> corner = {"#####...", "#.......", "#.......", "........",
                                           "........", "........", "........", "........"};

TEST_F(MenusTest, ThePatternGoesToTheModuleNamedAndNoOther)
{
    sim::VirtualChain& chain = matrices(4, "3");
    draw(corner);
    action("sendPatternToTarget").trigger();
    finish_commands();
    for (int m = 1; m <= 4; ++m) {
        std::array<std::string, 8> expected = dark;
        if (m == 3)
            for (std::size_t row = 0; row < 8; ++row)
                expected[row] = corner[row];
        EXPECT_EQ(lit_rows(chain.chips().module(m)), expected) << "module " << m;
    }
    EXPECT_TRUE(testing_support::all_at_rest(chain));
    expect_protocol_timing(chain);
}

// The orientation chosen in the menu turns what the module lights; the grid and its
// codes keep the pattern as drawn.
TEST_F(MenusTest, TheModulesLightThePatternTurnedAsChosenAndTheGridKeepsIt)
{
    sim::VirtualChain& chain = matrices(2, "2");
    draw(corner);
    const auto codes = codes_shown();
    action("turn90").trigger();
    action("mirror").trigger();
    EXPECT_EQ(patterns().orientation(), (chain::Orientation{1, true}));
    action("sendPatternToAll").trigger();
    finish_commands();
    const std::array<std::string, 8> mirrored_then_turned = {"........", "........", "........", ".......#",
                                                             ".......#", ".......#", ".......#", ".....###"};
    for (int m = 1; m <= 2; ++m)
        EXPECT_EQ(lit_rows(chain.chips().module(m)), mirrored_then_turned) << "module " << m;
    EXPECT_EQ(codes_shown(), codes);
    EXPECT_TRUE(control<QCheckBox>("Check1").isChecked());

    action("turn0").trigger();
    action("mirror").trigger();
    EXPECT_EQ(patterns().orientation(), (chain::Orientation{0, false}));
}

TEST_F(MenusTest, ABoxThatNamesNoModuleIsNamedAndNothingIsSent)
{
    struct Case {
        const char* count;
        const char* target;
        const char* action;
        const char* status;
    };
    const Case cases[] = {
        {"", "1", "sendPatternToTarget", "SIM4 : POČET IO musí být celé číslo od 1"},
        {"", "1", "sendPatternToAll", "SIM4 : POČET IO musí být celé číslo od 1"},
        {"0.5", "", "sendPatternToAll", "SIM4 : POČET IO musí být celé číslo od 1"},
        {"4", "", "sendPatternToTarget", "SIM4 : ZÁPIS DO IO Č. musí být celé číslo od 1 do 4 (POČET IO)"},
        {"4", "5", "sendPatternToTarget", "SIM4 : ZÁPIS DO IO Č. musí být celé číslo od 1 do 4 (POČET IO)"},
        {"3", "2.5", "sendPatternToTarget", "SIM4 : ZÁPIS DO IO Č. musí být celé číslo od 1 do 3 (POČET IO)"},
    };
    sim::VirtualChain& chain = open_chain(4);
    draw(corner);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.count + " / " + c.target);
        type_into("Text4", QString::fromLatin1(c.count));
        type_into("Text13", QString::fromLatin1(c.target));
        chain.clear_record();
        action(c.action).trigger();
        EXPECT_TRUE(chain.events().empty());
        EXPECT_EQ(text_of("Text2"), QString::fromUtf8(c.status));
    }
}

// A menu command pushes the bytes typed by hand out of the chain, as the form's own
// commands do: the confirm after it asks for them again rather than sending old ones.
TEST_F(MenusTest, AfterAMenuCommandTheConfirmAsksForTheWordAgain)
{
    sim::VirtualChain& chain = matrices(2, "1");
    enter_line(QStringLiteral("10"));
    enter_line(QStringLiteral("5"));
    action("sendPatternToAll").trigger();
    finish_commands();
    chain.clear_record();
    click("Command4");
    EXPECT_TRUE(chain.events().empty());
    EXPECT_TRUE(text_of("Text2").contains(QStringLiteral("ODESLÁNÍ <ENTER>")));
}

TEST_F(MenusTest, TheSendCaptionNamesTheTargetWhenTheMenuOpens)
{
    QMenu& menu = *window->menu(QStringLiteral("OBRAZEC"));
    emit menu.aboutToShow();
    EXPECT_EQ(action("sendPatternToTarget").text(), QStringLiteral("ODESLAT OBRAZEC DO IO Č. …"));
    type_into("Text13", QStringLiteral("3"));
    emit menu.aboutToShow();
    EXPECT_EQ(action("sendPatternToTarget").text(), QStringLiteral("ODESLAT OBRAZEC DO IO Č. 3"));
}

// ---------------------------------------------------------------------------------------
// Pattern files

TEST_F(MenusTest, APatternSavedAndOpenedAgainComesBackIntoTheGrid)
{
    const QString path = files.filePath(QStringLiteral("roh.txt"));
    draw(corner);
    const auto codes = codes_shown();
    ASSERT_TRUE(patterns().saveFile(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("#####...\n#.......\n#.......\n........\n"
                                          "........\n........\n........\n........\n"));
    click("Command2");
    ASSERT_TRUE(patterns().openFile(path));
    EXPECT_EQ(codes_shown(), codes);
    EXPECT_EQ(patterns().recentFiles(), QStringList{path});
}

TEST_F(MenusTest, ABadFileIsToldWithItsLineAndColumnAndTheGridStays)
{
    const QString path = files.filePath(QStringLiteral("spatny.txt"));
    QFile bad(path);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("########\n###x####\n");
    bad.close();
    draw(corner);
    const auto codes = codes_shown();

    EXPECT_FALSE(patterns().openFile(path));
    ASSERT_NE(patterns().message(), nullptr);
    EXPECT_TRUE(patterns().message()->text().contains(QStringLiteral("řádek 2, sloupec 4: znak „x“ tam nepatří")))
        << patterns().message()->text().toStdString();
    EXPECT_EQ(codes_shown(), codes);
    EXPECT_TRUE(patterns().recentFiles().isEmpty());
}

TEST_F(MenusTest, AFailedSaveSaysWhy)
{
    draw(corner);
    EXPECT_FALSE(patterns().saveFile(files.filePath(QStringLiteral("neni/roh.txt"))));
    ASSERT_NE(patterns().message(), nullptr);
    EXPECT_TRUE(patterns().message()->text().contains(QStringLiteral("nelze uložit: ")));
    EXPECT_TRUE(patterns().message()->text().contains(QStringLiteral("Původní soubor zůstal, jak byl.")));
    EXPECT_TRUE(patterns().recentFiles().isEmpty());
}

// The last files opened or saved come first, each once, at most six; one that is gone
// drops out when it cannot be opened.
TEST_F(MenusTest, RecentFilesAreOfferedNewestFirst)
{
    draw(corner);
    QStringList saved;
    for (int i = 1; i <= 8; ++i) {
        saved.prepend(files.filePath(QStringLiteral("obrazec%1.txt").arg(i)));
        ASSERT_TRUE(patterns().saveFile(saved.front()));
    }
    ASSERT_TRUE(patterns().openFile(saved[3]));
    QStringList expected = {saved[3], saved[0], saved[1], saved[2], saved[4], saved[5]};
    EXPECT_EQ(patterns().recentFiles(), expected);

    QFile::remove(saved[0]);
    EXPECT_FALSE(patterns().openFile(saved[0]));
    expected.removeAll(saved[0]);
    EXPECT_EQ(patterns().recentFiles(), expected);

    // The submenu offers them; choosing one opens it.
    click("Command2");
    QMenu& recent = control<QMenu>("recentPatterns");
    emit window->menu(QStringLiteral("OBRAZEC"))->aboutToShow();
    ASSERT_EQ(recent.actions().size(), expected.size());
    recent.actions().front()->trigger();
    EXPECT_TRUE(control<QCheckBox>("Check1").isChecked());
}

// ---------------------------------------------------------------------------------------
// JAS

TEST_F(MenusTest, BrightnessGoesToEveryModuleOrToTheOneNamed)
{
    sim::VirtualChain& chain = matrices(3, "2");
    action("brightness").trigger();
    panel::BrightnessDialog* dialog = attached_brightness_dialog(*window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());

    dialog->findChild<QSlider*>(QStringLiteral("level"))->setValue(12);
    EXPECT_EQ(dialog->findChild<QSpinBox*>(QStringLiteral("levelNumber"))->value(), 12);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("send")), Qt::LeftButton);
    finish_commands();
    for (int m = 1; m <= 3; ++m)
        EXPECT_EQ(chain.chips().module(m).intensity_step(), 12u) << m;

    dialog->setToEveryModule(false);
    dialog->setLevel(3);
    dialog->send();
    finish_commands();
    EXPECT_EQ(chain.chips().module(1).intensity_step(), 12u);
    EXPECT_EQ(chain.chips().module(2).intensity_step(), 3u);
    EXPECT_EQ(chain.chips().module(3).intensity_step(), 12u);
    EXPECT_EQ(sim::display_of(chain.chips().module(2)).brightness, 3u);
    EXPECT_TRUE(testing_support::all_at_rest(chain));
}

TEST_F(MenusTest, BrightnessWithABoxThatNamesNoModuleSaysWhich)
{
    sim::VirtualChain& chain = open_chain(3);
    panel::BrightnessDialog& dialog = show_brightness_dialog(*window);
    dialog.send();
    EXPECT_EQ(dialog.message(), QStringLiteral("POČET IO musí být celé číslo od 1"));
    EXPECT_EQ(text_of("Text2"), QStringLiteral("SIM3 : POČET IO musí být celé číslo od 1"));
    type_into("Text4", QStringLiteral("3"));
    dialog.setToEveryModule(false);
    dialog.send();
    EXPECT_EQ(dialog.message(), QStringLiteral("ZÁPIS DO IO Č. musí být celé číslo od 1 do 3 (POČET IO)"));
    EXPECT_TRUE(chain.events().empty());
    dialog.setToEveryModule(true);
    dialog.send();
    EXPECT_EQ(dialog.message(), QString());
    EXPECT_EQ(text_of("Text2"), QStringLiteral("SIM3 : OTEVŘEN")) << "the message gives way to the port's state";
    finish_commands();
    EXPECT_FALSE(chain.events().empty());
}

// ---------------------------------------------------------------------------------------
// Text on seven-segment modules

TEST_F(MenusTest, TextGoesToTheModuleNamedInCodeB)
{
    sim::VirtualChain& chain = matrices(3, "2");
    action("sevenSegmentText").trigger();
    panel::TextDialog* dialog = attached_text_dialog(*window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->setsCodeB());
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("text")), QStringLiteral("HE1.5"));
    EXPECT_EQ(dialog->message(), QString());
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("send")), Qt::LeftButton);
    finish_commands();

    // H E 1. 5 from the leftmost digit (digit 7), the rest blank; segments per the data sheet.
    const sim::ModuleDisplay shown = sim::display_of(chain.chips().module(2));
    const std::array<std::uint8_t, 8> expected = {0, 0, 0, 0, 0x5B, 0x30 | 0x80, 0x4F, 0x37};
    EXPECT_EQ(shown.lit, expected);
    EXPECT_EQ(chain.chips().module(2).decode_mode(), 0xFF);
    for (int other : {1, 3}) {
        EXPECT_EQ(chain.chips().module(other).decode_mode(), 0) << other;
        EXPECT_EQ(sim::display_of(chain.chips().module(other)).lit, (std::array<std::uint8_t, 8>{})) << other;
    }
}

TEST_F(MenusTest, TextCodeBCannotShowIsRefusedByName)
{
    sim::VirtualChain& chain = matrices(2, "1");
    panel::TextDialog& dialog = show_text_dialog(*window);
    QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("text")), QStringLiteral("Ahoj"));
    const QString refused = QStringLiteral("Code B neumí znaky „A“, „o“, „j“ (umí 0–9, -, E, H, L, P, mezeru a tečku)");
    EXPECT_EQ(dialog.message(), refused);  // said while typing
    dialog.send();
    EXPECT_TRUE(chain.events().empty());
    EXPECT_EQ(text_of("Text2"), QStringLiteral("SIM2 : ") + refused);

    dialog.setText(QStringLiteral("123456789"));
    dialog.send();
    EXPECT_EQ(dialog.message(), QStringLiteral("text zabere 9 míst, modul má jen 8"));
    EXPECT_TRUE(chain.events().empty());

    // Without the Code B option the module's decoding is left as it was.
    dialog.setText(QStringLiteral("8"));
    dialog.setSetsCodeB(false);
    dialog.send();
    finish_commands();
    EXPECT_EQ(chain.chips().module(1).decode_mode(), 0);
    EXPECT_EQ(chain.chips().module(1).digit(7), 8);
}

}  // namespace
}  // namespace panel_testing
