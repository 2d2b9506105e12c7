// The thin layer over Qt: twips, check box values, and the byte entry box's text.
#include "panel/toolkit.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Twips become pixels at fifteen to one, rounded to the nearest: 7/15 gives 0, 8/15 gives 1 and
// 2655/15 is exactly 177. The rectangle converts each of its four numbers the same way, for
// example 2055/15 = 137 and 5865/15 = 391.
TEST(Twips, FifteenToALogicalPixelRoundedToNearest)
{
    EXPECT_EQ(toolkit::pixels(0), 0);
    EXPECT_EQ(toolkit::pixels(7), 0);
    EXPECT_EQ(toolkit::pixels(8), 1);
    EXPECT_EQ(toolkit::pixels(2655), 177);
    EXPECT_EQ(toolkit::pixel_rect({2055, 1605, 7800, 5865}), QRect(137, 107, 520, 391));
}

TEST(CheckBoxValue, GrayedCountsTwo)
{
    QCheckBox box;
    // The box is made tristate so that it can hold the grayed state checked last.
    box.setTristate(true);
    EXPECT_EQ(toolkit::value_of(box), 0);
    box.setCheckState(Qt::Checked);
    EXPECT_EQ(toolkit::value_of(box), 1);
    box.setCheckState(Qt::PartiallyChecked);
    EXPECT_EQ(toolkit::value_of(box), 2);
}

TEST(MultiLineBox, EnterInsertsOneLineEndAsOneChange)
{
    // Return and Enter, each bare and with Shift, are tried on a fresh box every time, four runs
    // in all; every run must add exactly CR LF.
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)})
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            toolkit::MultiLineBox box;
            QTest::keyClicks(&box, QStringLiteral("12"));
            // The spy is made after "12" is typed, so it counts only the changes caused by the
            // Enter keystroke.
            QSignalSpy changes(&box, &toolkit::MultiLineBox::changed);
            QTest::keyClick(&box, key, modifiers);
            EXPECT_EQ(changes.count(), 1);
            EXPECT_EQ(box.text(), QStringLiteral("12\r\n"));
        }
}

// setText signals once for new text, stays silent for identical text, and signals again when the
// box is cleared; a font change is no change of text.
TEST(MultiLineBox, ChangeFiresForTheProgramsWritesButNotForTheSameText)
{
    toolkit::MultiLineBox box;
    QSignalSpy changes(&box, &toolkit::MultiLineBox::changed);
    box.setText(QStringLiteral("10\r\n15\r\n"));
    EXPECT_EQ(box.text(), QStringLiteral("10\r\n15\r\n"));
    EXPECT_EQ(changes.count(), 1);
    box.setText(QStringLiteral("10\r\n15\r\n"));
    EXPECT_EQ(changes.count(), 1);
    box.setText(QString());
    EXPECT_EQ(changes.count(), 2);
    box.setFont(toolkit::arial(20));
    EXPECT_EQ(changes.count(), 2);
}

TEST(NumbersInBoxes, LenientReadingAndPlainDecimals)
{
    // Leading spaces and tabs are skipped and text after the number is ignored; text that does not
    // start with a number reads as 0.
    EXPECT_EQ(toolkit::number_in(QStringLiteral(" \t4 modules")), 4);
    EXPECT_EQ(toolkit::number_in(QStringLiteral("moduly")), 0);
    EXPECT_EQ(toolkit::decimal(255), QStringLiteral("255"));
    EXPECT_EQ(toolkit::decimal(0), QStringLiteral("0"));
}

}  // namespace
