/*
 * Checks how tool button arrays are filled and what the tool mode tables hold after
 * initialisation. An array grows through AddButton, which stores the button at nNextBtnToAdd,
 * returns that slot and moves the index on by one. The tables are globals that other code may
 * change, so their test first spoils two of them and calls ToolModeInitTables before comparing.
 */
#include "core/Errors_L.h"
#include "core/ImgToolMode_H.h"

#include <gtest/gtest.h>
#include <cstring>

TEST(ToolModeAddButton, FillsNineteenSlotsThenFails)
{
    tTBButtonCfgArr Arr;
    for (int32_t I = 0; I < 19; ++I) {
        tTBButtonCfg B;
        B.UITag = 100 + I;
        B.UpHint = QString("up %1").arg(I);
        B.DownHint = QString("down %1").arg(I);
        B.IsVisible = -1;
        EXPECT_EQ(Arr.AddButton(B), I);
        EXPECT_EQ(Arr.nNextBtnToAdd, I + 1);
    }
    // Slot and tag run in step from 100, so the last slot, 18, must hold tag 118.
    EXPECT_EQ(Arr.TBButtons[0].UITag, 100);
    EXPECT_EQ(Arr.TBButtons[18].UITag, 118);
    EXPECT_EQ(Arr.TBButtons[18].UpHint.toString(), "up 18");
    EXPECT_EQ(Arr.TBButtons[18].DownHint.toString(), "down 18");
    EXPECT_EQ(Arr.TBButtons[18].IsVisible, -1);

    tTBButtonCfg Extra;
    Extra.UITag = 999;
    EXPECT_THROW(Arr.AddButton(Extra), ERangeError);
    // A refused button must leave no trace: the index stays at 19 and no slot carries tag 999.
    EXPECT_EQ(Arr.nNextBtnToAdd, 19);
    for (const tTBButtonCfg &B : Arr.TBButtons)
        EXPECT_NE(B.UITag, 999);
}

TEST(ToolModeAddButton, ForeignNextSlotIsRefused)
{
    tTBButtonCfgArr Arr;
    // The index is a public field, so AddButton has to check it before use. It refuses -1, but
    // accepts 5 even though slots 0 to 4 were never filled.
    Arr.nNextBtnToAdd = -1;
    EXPECT_THROW(Arr.AddButton(tTBButtonCfg{}), ERangeError);
    Arr.nNextBtnToAdd = 5;
    EXPECT_EQ(Arr.AddButton(tTBButtonCfg{}), 5);
}

TEST(ToolModeButtons, FreshConfigurationIsZero)
{
    const tToolTBButtons Bar;
    EXPECT_EQ(Bar.ConfigList.size(), 23u);
    EXPECT_EQ(Bar.ActiveTool, 0);
    for (const tTBButtonCfgArr &Mode : Bar.ConfigList) {
        EXPECT_EQ(Mode.nNextBtnToAdd, 0);
        EXPECT_EQ(Mode.TBButtons.size(), 19u);
        EXPECT_FALSE(Mode.TBButtons[0].UpHint.isValid());
    }
}

TEST(ToolModeTables, InitialContent)
{
    // Changed by configurations and windows at run time; Init restores them.
    OprBuffToolBtnVisible[7] = false;
    ToolModeFirstTypeBtn = 5;
    ToolModeInitTables();

    const std::array<int32_t, 23> Icons = {-1, 5,  8,  10, 13, 22, 12, 15, 14, 66, 9, 16,
                                           17, 19, 11, 61, 82, 18, 10, 21, 20, 0,  0};
    EXPECT_EQ(ToolTypeBtnImage, Icons);
    // The icon table is indexed by tool type plus one, because types start at -1. Type -1 is in
    // slot 0 and type 21 in slot 22, the last of the 23.
    EXPECT_EQ(ToolTypeBtnImage[-1 + 1], -1);
    EXPECT_EQ(ToolTypeBtnImage[20 + 1], 0);
    EXPECT_EQ(ToolTypeBtnImage[21 + 1], 0);
    EXPECT_EQ(ToolTypeBtnOrder,
              (std::array<int32_t, 17>{18, 1, 9, 3, 2, 4, 13, 5, 3, 7, 6, 8, 10, 11, 16, 12, 19}));

    // The character at position T stands for type T, so types 1 to 7, 9 to 13, 16 and 19 are
    // offered. The FFT table offers just 6 and 10.
    const char *Offered = "0111111101111100100100"; // types 0..21
    for (int T = 0; T < 22; ++T) {
        EXPECT_EQ(OprBuffToolTypes[T], Offered[T] == '1') << "type " << T;
        EXPECT_EQ(FftBuffToolTypes[T], T == 6 || T == 10) << "type " << T;
        EXPECT_TRUE(OprBuffToolBtnVisible[T]) << "type " << T;
        EXPECT_TRUE(FftBuffToolBtnVisible[T]) << "type " << T;
    }
    EXPECT_EQ(ToolModeFirstTypeBtn, 4);
}

TEST(ToolModeTables, Hints)
{
    const char *Want[18] = {"",
                            "<$Select$>",
                            "<$New$>",
                            "<$Delete$>",
                            "<$Show/hide inactive tools$>",
                            "<$Set synchronize tool mode$>",
                            "<$Copy/Select$>",
                            "<$Send to back$>",
                            "<$Bring to front$>",
                            "<$Change angle unit$>",
                            "<$Resize disable$>",
                            "<$Color$>",
                            "<$Load from file$>",
                            "<$Save to file$>",
                            "<$Options$>",
                            "<$Color$>",
                            "<$Legend$>",
                            "<$Filling$>"};
    // EXPECT_STREQ compares the characters, not the pointers. Entry 0 must be an empty string,
    // since a null pointer would not compare equal to it.
    for (int I = 0; I < 18; ++I)
        EXPECT_STREQ(ToolModeBtnHints[I], Want[I]) << I;
}
