// The glyphs of the property grid's rows and their size where forms are
// scaled.
#include "services/DataModule.h"

#include <gtest/gtest.h>

namespace {

TEST(DataModule, GlyphsAndScaling)
{
    DataModDone();
    TDataMod *M = DataModNeeded();
    ASSERT_NE(M, nullptr);
    EXPECT_EQ(DataModNeeded(), M);
    ASSERT_EQ(M->ImageList1.Images.size(), 1u);
    EXPECT_EQ(M->ImageList1.Images[0].size(), QSize(9, 4));
    ASSERT_EQ(M->ImageList2.Images.size(), 2u);
    EXPECT_EQ(M->ImageList2.Images[0].size(), QSize(16, 16));
    EXPECT_NE(M->ImageList2.Images[0], M->ImageList2.Images[1]);
    EXPECT_EQ(M->FScaleMonitor, nullptr);
    DataModDone();
    EXPECT_EQ(DataMod, nullptr);

    // Where forms are scaled the check boxes grow to 24 pixels.
    ScalePrimaryScreenSizeHook = [] { return QSize(10240, 2160); };
    M = DataModNeeded();
    EXPECT_NE(M->FScaleMonitor, nullptr);
    EXPECT_EQ(M->ImageList2.Images[1].size(), QSize(24, 24));
    EXPECT_EQ(M->ImageList2.Width, 24);
    DataModDone();
    ScalePrimaryScreenSizeHook = nullptr;
}

} // namespace
