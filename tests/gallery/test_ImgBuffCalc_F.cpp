/*
 * Drives the calculator panel over an image buffer with simulated clicks and keystrokes, then
 * reads the result image's type and pixels. The panel's fields number images from 1 and the buffer
 * helpers from 0, so a result field of 3 is read back as image 2. Each panel must be exposed
 * before input is sent to it. The decimal separator is shared program state, so the test that
 * changes it restores it at the end.
 */
#include "gallery/ImgBuffCalc_F.h"

#include "GalleryFixture.h"

#include "gallery/ImgBuff_U.h"
#include "imagebuffer/ImgList_L.h"
#include "platform/FormatSettings.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <gtest/gtest.h>

namespace {

class ImgBuffCalcPanelTest : public testutil::TBuffersWndTest {};

TEST_F(ImgBuffCalcPanelTest, AddsTwoImagesChosenByNumber)
{
    PImgBuffer B = Make(3, 3, 2, itByte);
    Fill(B, 0, 3, 2, itByte, [](int32_t x, int32_t) { return 10 + x; });
    Fill(B, 1, 3, 2, itWord, [](int32_t, int32_t) { return 500; });
    TImgBuffCalcPanel Panel(B);
    Panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Panel));
    EXPECT_EQ(Panel.ledResult->maximum(), 3);
    Panel.ledArg1->setValue(1);
    Panel.ledArg2->setValue(2);
    Panel.ledResult->setValue(3);
    // Beyond the image count the field stays at the last image.
    Panel.ledResult->setValue(9);
    EXPECT_EQ(Panel.ledResult->value(), 3);
    QTest::mouseClick(Panel.Buttons[icoAdd], Qt::LeftButton);
    // At x = 2 the images hold 10 + 2 and 500, giving 512. A byte image plus a word image yields a
    // word image.
    EXPECT_EQ(Type(B, 2), itWord);
    EXPECT_EQ(Value(B, 2, 2, 1), 512);
    EXPECT_EQ(Panel.Buttons[icoAdd]->toolTip(), QStringLiteral("Img1 + Img2 = Result"));
}

TEST_F(ImgBuffCalcPanelTest, ValueModeTakesATypedNumberWithEitherSeparator)
{
    PImgBuffer B = Make(2, 2, 2, itWord);
    Fill(B, 0, 2, 2, itWord, [](int32_t, int32_t) { return 10; });
    const QChar Saved = FormatSettings.DecimalSeparator;
    FormatSettings.DecimalSeparator = QLatin1Char('.');
    TImgBuffCalcPanel Panel(B);
    Panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Panel));
    QTest::mouseClick(Panel.chbxEnableCalcValues, Qt::LeftButton);
    ASSERT_TRUE(Panel.ValueMode());
    EXPECT_FALSE(Panel.Buttons[icoCopy]->isEnabled());
    EXPECT_FALSE(Panel.Buttons[icoNeg]->isEnabled());
    EXPECT_TRUE(Panel.ledArg2Value->isVisible());
    EXPECT_FALSE(Panel.ledArg2->isVisible());
    EXPECT_EQ(Panel.Buttons[icoSub]->toolTip(), QStringLiteral("Img1 - Val = Result"));

    Panel.ledArg2Value->clear();
    // The comma turns into the separator set above and the "x" is rejected, leaving 2.5.
    QTest::keyClicks(Panel.ledArg2Value, QStringLiteral("2,5x"));
    EXPECT_EQ(Panel.ledArg2Value->text(), QStringLiteral("2.5"));
    Panel.ledResult->setValue(2);
    QTest::mouseClick(Panel.Buttons[icoAdd], Qt::LeftButton);
    // 10 + 2.5 needs a fraction, so the word image at index 1 is replaced by a floating-point one.
    EXPECT_EQ(Type(B, 1), itFloat64);
    EXPECT_EQ(Value(B, 1, 1, 1), 12.5);

    // A text that is no number does nothing.
    Panel.ledArg2Value->setText(QStringLiteral("e"));
    Events.Delivered();
    QTest::mouseClick(Panel.Buttons[icoMul], Qt::LeftButton);
    // Still the earlier sum, since the multiplication wrote nothing.
    EXPECT_EQ(Value(B, 1, 1, 1), 12.5);

    // Back in images mode the second field shows the active image.
    QTest::mouseClick(Panel.chbxEnableCalcValues, Qt::LeftButton);
    EXPECT_TRUE(Panel.Buttons[icoNeg]->isEnabled());
    EXPECT_EQ(Panel.ledArg2->value(), ImgBuffGetActive(B) + 1);
    FormatSettings.DecimalSeparator = Saved;
}

} // namespace
