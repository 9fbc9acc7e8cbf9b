// The typed parameter dialog's rows by name, kind and group, and the image
// legend options it shows for the information window.
#include "gallery/SelectPrms_F.h"

#include "DialogDriver.h"
#include "GalleryFixture.h"

#include "gallery/ImgInfo_F.h"
#include "gallery/ImgInfo_U.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgView_L.h"
#include "services/PropEditor.h"
#include "tools/ImgTool_L.h"

#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace {

// The dialog is never shown here: rows are added, changed and read through its own methods alone.
TEST(SelectPrmsDialog, RowsByNameKindAndGroup)
{
    TSelectPrmsForm D;
    // The identifier joins the group, the kind and the name. An empty group drops "grp" and its
    // name but keeps the underscore, which the lookup of "_intTop" below relies on.
    EXPECT_EQ(TSelectPrmsForm::Ident("Size", "int", "Font"), "grpFont_intSize");
    EXPECT_EQ(TSelectPrmsForm::Ident("Size", "int", ""), "_intSize");
    // Both rows share the name and the group and differ only in kind. They start with opposite
    // values and are then swapped, so a mix-up between them would show either way.
    D.AddBoolean("Show", "Yes", "No", true, "G");
    D.AddBooleanCheck("Show", "Yes", "No", false, "G");
    D.AddInteger("N", 3, "A");
    // A row with limits is still of the kind int, so GetInteger finds it. The groups A and B keep
    // the two rows named N apart.
    D.AddIntegerMinMax("N", 7, 4, 48, false, "B");
    D.AddInteger("Top", 9, "");
    // Each default passed in is the opposite of the expected value, so a row that is not found
    // fails the check instead of passing by luck.
    EXPECT_TRUE(D.GetBoolean("Show", false, "G"));
    EXPECT_FALSE(D.GetBooleanCheck("Show", true, "G"));
    D.SetBooleanCheck("Show", true, "G");
    D.SetBoolean("Show", false, "G");
    EXPECT_TRUE(D.GetBooleanCheck("Show", false, "G"));
    EXPECT_EQ(D.GetInteger("N", -1, "A"), 3);
    EXPECT_EQ(D.GetInteger("N", -1, "B"), 7);
    EXPECT_EQ(D.GetInteger("Top", -1, ""), 9);
    EXPECT_GE(D.FPropEditor->GetIndexByIdent("_intTop", -1), 0);
    // Reading a row that was never added is no error: the caller's default comes back.
    EXPECT_EQ(D.GetInteger("Never", -5, "A"), -5);
    EXPECT_EQ(D.GetCustomEnum("Never", "dflt", "A"), "dflt");
}

class LegendOptionsTest : public testutil::TBuffersWndTest {
protected:
    void TearDown() override
    {
        // The information window was shown for a buffer of the base fixture, so it is closed
        // before that fixture's teardown.
        ImgInfoDone();
        TBuffersWndTest::TearDown();
    }
};

TEST_F(LegendOptionsTest, MaskAndFontThroughTheDialog)
{
    PImgBuffer B = Make(2, 8, 6, itByte);
    ImgBuffSetActive(B, 0);
    ImgInfoShow(B, true);
    ASSERT_TRUE(ImgInfoForm);
    int32_t T = -1;
    // Without a Legend tool nothing shows and nothing changes.
    for (int32_t i = 0; i < 2; ++i)
        ImgToolListClear(B, i);
    ASSERT_FALSE(ImgToolFindActive(B, 0, ttLegend, -1, T));
    ImgInfoForm->actShowColumnsSetingsExecute();
    EXPECT_FALSE(SelectPrmsForm && SelectPrmsForm->isVisible());

    // The second image gets the tool too, so that the test can show its flags are left alone when
    // the options of the active image 0 change.
    for (int32_t i = 0; i < 2; ++i)
        ASSERT_GE(ImgToolCreate(B, i, ttLegend, 0), 0);
    ASSERT_TRUE(ImgToolFindActive(B, 0, ttLegend, -1, T));
    int32_t T1 = -1;
    ASSERT_TRUE(ImgToolFindNext(B, 1, ttLegend, -1, T1));
    const int32_t Other = ImgToolGetFlags(B, 1, T1);
    // Of these bits 0x1 is the Name row. Exposure is 0x2, left clear, so the dialog must open with
    // that row off.
    ImgToolSetFlags(B, 0, T, 0x400 | 0x20000 | 0x1 | 0x8);
    ImgBuffSetImgLegendFontSize(B, 12);
    const uint32_t Colour = ImgBuffGetImgLegendFontColor(B);

    // Cancel: nothing changes.
    testutil::WhenShown<TSelectPrmsForm>([] { return SelectPrmsForm.data(); },
                                         [](TSelectPrmsForm &D) { D.btnCancel->click(); });
    ImgInfoForm->actShowColumnsSetingsExecute();
    EXPECT_EQ(ImgToolGetFlags(B, 0, T), 0x400 | 0x20000 | 0x1 | 0x8);

    // OK: the rows as set from the bits, Name switched off, Exposure on, bold.
    testutil::WhenShown<TSelectPrmsForm>([] { return SelectPrmsForm.data(); }, [](TSelectPrmsForm &D) {
        EXPECT_TRUE(D.GetBooleanCheck("Magnification", false, "Parameters"));
        EXPECT_FALSE(D.GetBooleanCheck("Exposure", true, "Parameters"));
        EXPECT_EQ(D.GetInteger("Size", -1, "Font"), 12);
        D.SetBooleanCheck("Name", false, "Parameters");
        D.SetBooleanCheck("Exposure", true, "Parameters");
        D.SetBooleanCheck("Bold", true, "Font");
        D.SetIntegerMinMax("Size", 20, 4, 48, "Font");
        D.btnOk->click();
    });
    ImgInfoForm->actShowColumnsSetingsExecute();
    // Name off clears 0x1 and Exposure on sets 0x2, so 0x20409 becomes 0x2040A. The bits of rows
    // that were not touched must survive.
    const int32_t Want = 0x400 | 0x20000 | 0x2 | 0x8;
    EXPECT_EQ(ImgToolGetFlags(B, 0, T), Want);
    EXPECT_EQ(B->ImgLegendPrmsMask, Want);
    EXPECT_EQ(ImgToolGetFlags(B, 1, T1), Other);
    EXPECT_EQ(ImgBuffGetImgLegendFontSize(B), 20);
    EXPECT_EQ(ImgBuffGetImgLegendFontStyle(B), 1);
    EXPECT_EQ(ImgBuffGetImgLegendFontColor(B), Colour);
}

} // namespace
