// Text extents measured with a font every test machine has (DejaVu Sans Mono,
// a fixed-pitch face), so that widths are known multiples of one another.
#include "TestUtil.h"
#include "services/TextExtent_L.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

namespace {

// Points may be fractional: one test converts 16 pixels to points at the screen's resolution,
// which need not give a whole number.
QFont Mono(double Points)
{
    QFont F(QStringLiteral("DejaVu Sans Mono"));
    F.setPointSizeF(Points);
    return F;
}

class TextExtentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt silently substitutes another family for a missing font, and every expected width
        // would then be wrong. A fatal failure in SetUp keeps the test body from running.
        ASSERT_EQ(QFontInfo(Mono(10)).family(), "DejaVu Sans Mono") << "test font missing";
    }
    // Font and resolution live in one shared instance, so it is dropped after each test.
    void TearDown() override { TextExtentDone(); }
};

// One character of the face advances 1233/2048 of the pixel size.
double MonoWidth(int Chars, double Pixels)
{
    // Ten characters at 16 pixels give 10 * 16 * 1233 / 2048 = 96.3. Measured sizes are whole
    // pixels, hence the tolerances in the tests.
    return Chars * Pixels * 1233.0 / 2048.0;
}

TEST_F(TextExtentTest, ExtentFollowsTheTextAndThePixelsPerInch)
{
    // 12 points are 16 pixels at 96 pixels per inch and 32 at 192.
    TTextExtent::SetFont(Mono(12), 96);
    const QSize Ten = TTextExtent::GetTextExtent("0123456789");
    EXPECT_NEAR(Ten.width(), MonoWidth(10, 16), 1);
    EXPECT_NEAR(TTextExtent::GetTextExtent("W").width(), MonoWidth(1, 16), 1);
    EXPECT_EQ(TTextExtent::GetTextExtent("").width(), 0);

    TTextExtent::SetFont(Mono(12), 192);
    const QSize Twice = TTextExtent::GetTextExtent("0123456789");
    EXPECT_NEAR(Twice.width(), MonoWidth(10, 32), 1);
    EXPECT_NEAR(Twice.height(), 2 * Ten.height(), 1);
    EXPECT_EQ(TextExtentInstance()->Dpi(), 192);
    EXPECT_EQ(TextExtentInstance()->Font(), Mono(12)) << "the font as given";
}

TEST_F(TextExtentTest, APixelFontKeepsItsPointSizeAtTheScreensPixelsPerInch)
{
    QFont Px(QStringLiteral("DejaVu Sans Mono"));
    Px.setPixelSize(16);
    // A resolution of 0 selects the screen's own, which Dpi() then reports.
    TTextExtent::SetFont(Px, 0);
    const int32_t ScreenDpi = TextExtentInstance()->Dpi();
    const QSize AtScreen = TTextExtent::GetTextExtent("abc");
    // Pixels become points as pixels * 72 / dpi: at 96 per inch, 16 pixels are 12 points. Both
    // fonts must then measure the same.
    TTextExtent::SetFont(Mono(16 * 72.0 / ScreenDpi), ScreenDpi);
    EXPECT_EQ(TTextExtent::GetTextExtent("abc"), AtScreen);
    TTextExtent::SetFont(Px, 2 * ScreenDpi);
    // AtScreen is already rounded to whole pixels and doubling it doubles that error, so the
    // tolerance is wider here.
    EXPECT_NEAR(TTextExtent::GetTextExtent("abc").width(), 2 * AtScreen.width(), 3);
}

TEST_F(TextExtentTest, GridColumnsFitTheirWidestTextWithAW)
{
    QTableWidget Grid(3, 3);
    QFont F(QStringLiteral("DejaVu Sans Mono"));
    F.setPixelSize(13);
    Grid.setFont(F);
    Grid.setHorizontalHeaderLabels({"A", "Header", ""});
    Grid.setItem(0, 0, new QTableWidgetItem("ab"));
    Grid.setItem(2, 0, new QTableWidgetItem("abcdef"));
    Grid.setItem(1, 1, new QTableWidgetItem("x"));
    for (int c = 0; c < 3; ++c)
        Grid.setColumnWidth(c, 500);
    Grid.horizontalHeaderItem(2)->setText("");

    // The columns start at 500, far too wide, so fitting has to shrink them. Each ends at its
    // longest text plus one W: six characters give 7 widths, no text gives 1.
    GridAutoFitColumns(&Grid);
    EXPECT_NEAR(Grid.columnWidth(0), MonoWidth(7, 13), 1) << "\"abcdef\" and a W";
    EXPECT_NEAR(Grid.columnWidth(1), MonoWidth(7, 13), 1) << "the header text counts";
    EXPECT_NEAR(Grid.columnWidth(2), MonoWidth(1, 13), 1) << "an empty column";
    GridAutoFitColumns(nullptr);
}

} // namespace
