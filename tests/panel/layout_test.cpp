// The window as the form lays it out: places in twips, Arial sizes, Czech texts.
#include "window_fixture.h"

#include "panel/toolkit.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyleOptionButton>

namespace panel_testing {
namespace {

QRect twips(int left, int top, int width, int height) { return QRect(left / 15, top / 15, width / 15, height / 15); }

QString caption_of(QWidget& control)
{
    if (auto* label = qobject_cast<QLabel*>(&control))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(&control))
        return button->text();
    if (auto* box = qobject_cast<QLineEdit*>(&control))
        return box->text();
    return QStringLiteral("<no caption>");
}

TEST_F(WindowTest, TheWindowHasItsCaptionPlaceAndSize)
{
    EXPECT_EQ(window->objectName(), QStringLiteral("Terminal"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("BODOSVIT S MAX7219"));
    // The form's client area keeps its place and size on the screen; the menu bar
    // sits above it and the status bar below it, and nothing else shares the window.
    const QWidget& form = window->form();
    EXPECT_EQ(QRect(form.mapToGlobal(QPoint(0, 0)), form.size()), twips(2055, 1605, 7800, 5865));
    EXPECT_EQ(window->geometry().width(), form.width());
    EXPECT_EQ(window->menuBar()->geometry().bottom() + 1, form.geometry().top());
    const QStatusBar& bar = *window->statusBar();
    EXPECT_EQ(form.geometry().bottom() + 1, bar.geometry().top());
    EXPECT_EQ(bar.geometry().bottom(), window->rect().bottom());
    EXPECT_EQ(bar.width(), form.width());
}

TEST_F(WindowTest, ControlsSitAtTheirPlacesWithTheirFontsAndTexts)
{
    struct Case {
        const char* name;
        QRect place;
        double points;
        const char* text;
    };
    const Case cases[] = {
        {"Text1", twips(120, 480, 3015, 375), 12, "COM1:9600,N,8,1"},
        {"Label1", twips(960, 1200, 1575, 255), 9.75, "sériový port \"com\""},
        {"Command1", twips(3480, 120, 1215, 375), 8.25, "ZMĚNA COM"},
        {"Command8", twips(3360, 720, 1335, 375), 8.25, "OTEVŘÍT COM"},
        {"Command9", twips(3360, 1320, 1335, 375), 8.25, "ZAVŘÍT COM"},
        {"Command3", twips(5280, 120, 1935, 375), 8.25, "UKONČENÍ PROGRAMU"},
        {"Label2", twips(3360, 1800, 855, 375), 8.25, "ODESLÁNÍ <ENTER>"},
        {"Text13", twips(4320, 2280, 615, 495), 14.25, ""},
        {"Text4", twips(5400, 2280, 615, 450), 14.25, ""},
        {"Command4", twips(3360, 3000, 1095, 615), 8.25, "POTVRZENÍ DAT"},
        {"Command12", twips(6360, 2160, 1215, 615), 8.25, "POČET SLOUPCŮ"},
        {"Command7", twips(4680, 3000, 975, 615), 8.25, "VYPNOUT LED"},
        {"Command2", twips(3360, 3840, 1095, 615), 8.25, "VYMAZAT SLOUPCE"},
        {"Label14", twips(960, 2280, 1215, 255), 12, "SLOUPCE"},
        {"Label13", twips(3480, 5280, 855, 255), 12, "ŘÁDKY"},
        {"Label23", twips(240, 2520, 135, 255), 8.25, "1"},
        {"Label22", twips(3120, 5280, 135, 255), 8.25, "8"},
        {"Text2", twips(120, 1440, 3015, 315), 8.25, ""},
        {"Command5", twips(5040, 720, 1215, 495), 8.25, "DISPLEJ ZAP"},
        {"Command6", twips(5040, 1440, 1215, 495), 8.25, "DISPLEJ VYP"},
        {"Command10", twips(6480, 720, 1095, 495), 8.25, "DISP.ZNAK"},
        {"Command11", twips(6480, 1440, 1095, 495), 8.25, "DISP.MATICE"},
        // The column code boxes stay empty until the first refresh.
        {"Text5", twips(5880, 3240, 495, 375), 12, ""},
        {"Text6", twips(6960, 3240, 495, 375), 12, ""},
        {"Text7", twips(5760, 3960, 495, 375), 12, ""},
        {"Text8", twips(6960, 3960, 495, 390), 12, ""},
        {"Text9", twips(5760, 4680, 495, 390), 12, ""},
        {"Text10", twips(6960, 4680, 495, 390), 12, ""},
        {"Text11", twips(5760, 5400, 495, 390), 12, ""},
        {"Text12", twips(6960, 5400, 495, 390), 12, ""},
        {"Label4", twips(5760, 3000, 855, 255), 9, "sloupec 1"},
        {"Label5", twips(6840, 3000, 855, 255), 9, "sloupec 2"},
        {"Label7", twips(5640, 3720, 855, 255), 9, "sloupec 3"},
        {"Label8", twips(6840, 3720, 855, 255), 9, "sloupec 4"},
        {"Label9", twips(5640, 4440, 855, 255), 9, "sloupec 5"},
        {"Label10", twips(6840, 4440, 855, 255), 9, "sloupec 6"},
        {"Label11", twips(5640, 5160, 855, 255), 9, "sloupec 7"},
        {"Label12", twips(6840, 5160, 855, 255), 9, "sloupec 8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& widget = control(c.name);
        EXPECT_EQ(widget.geometry(), c.place);
        EXPECT_EQ(widget.font().family(), QStringLiteral("Arial"));
        EXPECT_EQ(widget.font().pointSizeF(), c.points);
        EXPECT_EQ(caption_of(widget), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(control<QPlainTextEdit>("Text3").geometry(), twips(3360, 2280, 615, 435));
    EXPECT_EQ(control<QPlainTextEdit>("Text3").font().pointSizeF(), 14.25);

    // Column numbers above the grid and row numbers beside it.
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        const QString number = QString::number(n);
        auto& column = control<QLabel>(("Label" + std::to_string(22 + n)).c_str());
        EXPECT_EQ(column.geometry(), twips(240 + 360 * (n - 1), 2520, 135, 255));
        EXPECT_EQ(column.text(), number);
        EXPECT_EQ(column.font().pointSizeF(), 8.25);
        auto& row = control<QLabel>(("Label" + std::to_string(14 + n)).c_str());
        EXPECT_EQ(row.geometry(), twips(3120, 2760 + 360 * (n - 1), 135, 255));
        EXPECT_EQ(row.text(), number);
        EXPECT_EQ(row.font().pointSizeF(), 8.25);
    }

    // The display test box keeps its place and height; its caption may widen it.
    auto& test_box = control<QCheckBox>("Check65");
    EXPECT_EQ(test_box.pos(), twips(3720, 4680, 975, 375).topLeft());
    EXPECT_EQ(test_box.height(), twips(3720, 4680, 975, 375).height());
    EXPECT_GE(test_box.width(), twips(3720, 4680, 975, 375).width());
    EXPECT_EQ(test_box.text(), QStringLiteral("TEST DISPLEJE"));
    EXPECT_EQ(test_box.font().pointSizeF(), 8.25);
}

// Text wider than its label on this system's fonts: the label grows to the right only.
TEST_F(WindowTest, LabelsTooNarrowForTheirTextGrowRightwardsKeepingTheirPlace)
{
    struct Case {
        const char* name;
        QRect place;
        const char* text;
    };
    const Case cases[] = {
        {"Label6", twips(480, 240, 2655, 255), "NAVOLENÝ SÉRIOVÝ PORT \" COM \""},
        {"Label31", twips(5280, 2040, 735, 255), " POČET IO"},
        {"Label3", twips(600, 2040, 2175, 255), "ZADÁNÍ DAT PRO OBRAZEC"},
        {"Label32", twips(4320, 1800, 615, 375), "ZÁPIS DO IO Č."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& label = control<QLabel>(c.name);
        EXPECT_EQ(label.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(label.pos(), c.place.topLeft());
        EXPECT_EQ(label.height(), c.place.height());
        EXPECT_GE(label.width(), c.place.width());
        const QFontMetrics metrics(label.font());
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, label.width(), 1 << 20), Qt::TextWordWrap, label.text());
        EXPECT_LE(needed.width(), label.width());
        const int line = metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), 0, label.text()).height();
        const int lines_room = c.place.height() >= 2 * metrics.lineSpacing() ? 2 : 1;
        EXPECT_LE(needed.height(), lines_room * line);
    }
}

TEST_F(WindowTest, GridBoxesHideTheirNamesAndKeepTheDefaultFont)
{
    for (int n = 1; n <= 64; ++n) {
        SCOPED_TRACE(n);
        const int column = (n - 1) / 8 + 1;
        const int row = (n - 1) % 8 + 1;
        auto& box = control<QCheckBox>(QStringLiteral("Check%1").arg(n).toLatin1().constData());
        EXPECT_EQ(box.geometry(), twips(240 + 360 * (column - 1), 2760 + 360 * (row - 1), 255, n == 44 ? 195 : 255));
        EXPECT_EQ(box.text(), QStringLiteral("Check%1").arg(n));
        EXPECT_EQ(box.font(), QApplication::font());
        // The caption would start at or past the box's right edge.
        QStyleOptionButton option;
        option.initFrom(&box);
        option.text = box.text();
        EXPECT_GE(box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box).left(), box.width());
    }
}

TEST_F(WindowTest, OnlyThePortAndNumberBoxesAreEditable)
{
    for (const char* name : {"Text1", "Text4", "Text13"})
        EXPECT_FALSE(control<QLineEdit>(name).isReadOnly()) << name;
    EXPECT_FALSE(control<QPlainTextEdit>("Text3").isReadOnly());
    for (const char* name : {"Text2", "Text5", "Text6", "Text7", "Text8", "Text9", "Text10", "Text11", "Text12"})
        EXPECT_TRUE(control<QLineEdit>(name).isReadOnly()) << name;
}

// Tab goes through the form in the order it was drawn: the port, the hand entry, the
// commands, the grid column by column, the column codes, and the grid's clear button.
TEST_F(WindowTest, TabFollowsTheFormsOrder)
{
    QStringList expected = {"Text1",    "Text2",    "Command1",  "Command8",  "Command9",  "Command3",
                            "Text3",    "Text13",   "Text4",     "Command4",  "Command5",  "Command6",
                            "Command10", "Command11", "Command12", "Command7", "Check65"};
    for (int n = 1; n <= 64; ++n)
        expected << QStringLiteral("Check%1").arg(n);
    for (int n = 5; n <= 12; ++n)
        expected << QStringLiteral("Text%1").arg(n);
    expected << "Command2";

    QStringList chain;
    QWidget* first = &control("Text1");
    QWidget* at = first;
    do {
        if (at->focusPolicy() & Qt::TabFocus)
            chain << at->objectName();
        at = at->nextInFocusChain();
    } while (at != first && chain.size() <= expected.size());
    chain.removeAll(QString());  // the menu bar and the window, which are no controls of the form
    EXPECT_EQ(chain, expected);
}

TEST_F(WindowTest, ArialResolvesToAnInstalledFontOfTheSameMetrics)
{
    const QFontInfo used(control("Command8").font());
    EXPECT_TRUE(used.family() == QStringLiteral("Arial") || used.family() == QStringLiteral("Liberation Sans"))
        << used.family().toStdString();
}

}  // namespace
}  // namespace panel_testing
