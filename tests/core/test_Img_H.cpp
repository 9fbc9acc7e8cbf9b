/*
 * Checks the image module's global buffers, zoom tables and default view settings, and the
 * fixed-size text fields of the data header. The globals are shared by the whole test program, so
 * the ImgH fixture runs ImgDone and then ImgInit both before and after each of its tests.
 * MainImgBuff is the source from which other buffers copy their server ids and control references.
 * The header texts go through set and get helpers that cut a long text to its field, and
 * DataHdrImgWholeText relates such a cut text to the long comment.
 */
#include "core/Img_H.h"

#include <gtest/gtest.h>

#include <QtCore/QObject>

#include <memory>

namespace {
// Each test starts from the module's initial state.
class ImgH : public ::testing::Test {
protected:
    void SetUp() override
    {
        ImgDone();
        ImgInit();
    }
    void TearDown() override
    {
        // Resetting here as well keeps values set by a test, such as a window pointer or server
        // ids, from reaching tests outside this fixture.
        ImgDone();
        ImgInit();
    }
};
} // namespace

// Indexes 0 to 22 hold the reductions -24 to -2, and 23 to 46 the enlargements 1 to 24. A
// reduction is therefore at step + 24 and an enlargement at step + 22: step -8 is at 16 and step 2
// at 24.
TEST_F(ImgH, ZoomTablesHold47StepsWithNamesAndRatios)
{
    struct Case {
        int Index;
        int32_t Step;
        double Coeff;
        const char *Name;
        const char *Ratio;
        const char *Percent;
    };
    // A step of -n means a coefficient of 1/n and a positive step is the coefficient itself.
    // Percent texts keep up to two decimals down the table to 1/12 (8.33%) and are whole numbers
    // from 1/11 on, so 12.5 appears as 13%.
    const Case Cases[] = {
        {0, -24, 1.0 / 24, "1/24", "1/24", "4.17%"},
        {13, -11, 1.0 / 11, "1/11", "1/11", "9%"},
        {16, -8, 0.125, "1/8", "1/8", "13%"},
        {22, -2, 0.5, "1/2", "1/2", "50%"},
        {23, 1, 1.0, "1*1", "1x1", "100%"},
        {24, 2, 2.0, "1*2", "1x2", "200%"},
        {46, 24, 24.0, "1*24", "1x24", "2400%"},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Index);
        EXPECT_EQ(ImgZoomSteps[C.Index], C.Step);
        // The doubles are compared exactly, so the table has to hold the quotient 1.0/n itself and
        // not a shortened decimal.
        EXPECT_EQ(ImgZoomCoeffs[C.Index], C.Coeff);
        EXPECT_EQ(ImgZoomNames[C.Index], QString::fromLatin1(C.Name));
        EXPECT_EQ(ImgZoomRatioNames[C.Index], QByteArray(C.Ratio));
        EXPECT_EQ(ImgZoomPercentNames[C.Index], QString::fromLatin1(C.Percent));
    }
    // The default index must keep pointing at the 100% step if steps are added or removed.
    EXPECT_EQ(ImgZoomDefIndex, 23);
    EXPECT_EQ(ImgZoomCoeffs[ImgZoomDefIndex], 1.0);
    // Steps rise strictly and skip 0 and -1.
    for (int I = 1; I < ImgZoomCount; ++I)
        EXPECT_LT(ImgZoomSteps[I - 1], ImgZoomSteps[I]);
    // Step 0 has no meaning as a factor, and -1 would repeat the 1:1 step that is stored as 1.
    for (int32_t S : ImgZoomSteps)
        EXPECT_TRUE(S != 0 && S != -1);
    // Joining the names checks all 47 texts and their order in one comparison.
    const QString AllPercents = QStringList(ImgZoomPercentNames.begin(), ImgZoomPercentNames.end()).join(' ');
    EXPECT_EQ(AllPercents,
              "4.17% 4.35% 4.55% 4.76% 5% 5.26% 5.56% 5.88% 6.25% 6.67% 7.14% 7.69% 8.33% 9% 10% 11% "
              "13% 14% 17% 20% 25% 33% 50% 100% 200% 300% 400% 500% 600% 700% 800% 900% 1000% "
              "1100% 1200% 1300% 1400% 1500% 1600% 1700% 1800% 1900% 2000% 2100% 2200% 2300% 2400%");
}

TEST_F(ImgH, AssingServersCopiesAllSixIds)
{
    // The six ids all differ, so two that were swapped while copying would be noticed.
    MainImgBuff.BufferServerID = 11;
    MainImgBuff.WindowServerID = 12;
    MainImgBuff.GammaCorrServerID = 13;
    MainImgBuff.ColorBalanceServerID = 14;
    MainImgBuff.PoligonServerID = 15;
    MainImgBuff.GflFiltersServerID = 16;
    tImgBuff B;
    // 99 occurs in none of the source ids, so an id that was not copied is left showing it.
    B.BufferServerID = B.WindowServerID = B.GammaCorrServerID = 99;
    B.ColorBalanceServerID = B.PoligonServerID = B.GflFiltersServerID = 99;
    B.NameBuff = "PNRMBUFF";
    B.iActImg = 4;
    B.AssingServers();
    EXPECT_EQ(B.BufferServerID, 11);
    EXPECT_EQ(B.WindowServerID, 12);
    EXPECT_EQ(B.GammaCorrServerID, 13);
    EXPECT_EQ(B.ColorBalanceServerID, 14);
    EXPECT_EQ(B.PoligonServerID, 15);
    EXPECT_EQ(B.GflFiltersServerID, 16);
    // Copying the ids must leave the rest of the buffer alone: its name and active image index
    // keep their own values.
    EXPECT_EQ(B.NameBuff, "PNRMBUFF");
    EXPECT_EQ(B.iActImg, 4);
}

TEST_F(ImgH, AssingControlsCopiesReferencesThatNeverDangle)
{
    // These two are held by unique_ptr so that they can be destroyed halfway through the test,
    // while the buffers still refer to them.
    auto List = std::make_unique<QObject>();
    auto Edit = std::make_unique<QObject>();
    QObject Glyph;
    MainImgBuff.ImgList = List.get();
    MainImgBuff.edNumImg = Edit.get();
    MainImgBuff.ImgListGlyph = &Glyph;
    MainImgBuff.BufferServerID = 5;
    tImgBuff B;
    B.AssingControls();
    EXPECT_EQ(B.ImgList.data(), List.get());
    EXPECT_EQ(B.edNumImg.data(), Edit.get());
    EXPECT_EQ(B.ImgListGlyph.data(), &Glyph);
    EXPECT_EQ(B.BufferServerID, 0); // servers are not controls
    // The Buffers window goes first: the copied references become null.
    List.reset();
    Edit.reset();
    EXPECT_TRUE(B.ImgList.isNull());
    EXPECT_TRUE(B.edNumImg.isNull());
    // The source buffer's own reference is cleared as well, since each reference follows the
    // object and not the buffer it was copied from. Users of these references must therefore test
    // for null.
    EXPECT_TRUE(MainImgBuff.ImgList.isNull());
}

TEST_F(ImgH, InitialValuesAndDefaults)
{
    // Both window pointers start at the main buffer, so they can be followed right after ImgInit,
    // whereas ActImgBuff is null until something sets it.
    EXPECT_EQ(WndImgBuff, &MainImgBuff);
    EXPECT_EQ(PrevWndImgBuff, &MainImgBuff);
    EXPECT_EQ(ActImgBuff, nullptr);
    EXPECT_EQ(ImgPreviewSide, 128);
    EXPECT_EQ(MainImgBuffListIndex, -1);
    EXPECT_EQ(NewImgBaseName, "image");
    EXPECT_EQ(DefImgDataTypes[0].atType, itWord);
    EXPECT_EQ(DefImgDataTypes[0].stName, "Word16");
    EXPECT_STREQ(ImgSaveFormatNames[0], "<$Last saved$>");
    EXPECT_STREQ(ImgSaveFormatNames[2], "<$TIFF Monochrome(16-bits)$>");
    EXPECT_STREQ(ImgSaveFormatNames[8], "<$JPEG / JFIF$>");
    EXPECT_EQ(DragToolImgIndex, -1);
    EXPECT_EQ(ImgLastSaveFormatIndex, 1);
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    EXPECT_EQ(ImgFileFilterIndexes, (std::array<int32_t, 3>{1, 1, 2}));

    const TScaleViewProps &S = DefScaleViewProps;
    EXPECT_FALSE(S.bIsScaleVis);
    EXPECT_EQ(S.ScaleColor, 0x00FFFF);
    EXPECT_EQ(S.ScaleFontColor, 0x00FFFF);
    EXPECT_EQ(S.ScaleBkgrColor, 0x800000);
    // The two arrays are matched by position: the first four fields are 1, ScaleHeight is 3,
    // ScaleFontSize is 9 and the last three are 0.
    EXPECT_EQ((std::array{S.ScalePosition, S.ScaleWidth, S.ScaleStyle, S.ScaleThick, S.ScaleHeight,
                          S.ScaleFontSize, S.ScaleOrient, S.ScalePosX, S.ScalePosY}),
              (std::array{1, 1, 1, 1, 3, 9, 0, 0, 0}));
    EXPECT_EQ(S.ScaleFontCoeff, 1.0);
    EXPECT_TRUE(S.ScaleBarBkgVis && S.ScaleTxtBkgVis);

    EXPECT_FALSE(DefRulerViewProps.RulerVisible);
    EXPECT_EQ(DefRulerViewProps.RulerFontSize, 10);
    EXPECT_EQ(DefRulerViewProps.RulerColor, 0x00FFFF);

    const TToolLegendViewProps &L = DefToolLegendViewProps;
    EXPECT_EQ(L.ToolLegendBkgColor, 0x1FFFFFFF);
    EXPECT_EQ(L.ToolLegendFontName, "Arial");
    EXPECT_EQ(L.ToolLegendFontSize, 14);
    EXPECT_EQ(L.ToolLegendFontStyle, 0);
    EXPECT_EQ(L.ToolLegendFontColor, 0x00FF00);
    EXPECT_TRUE(L.bIsPaintToolLegend && L.bIsPaintToolPrmName && L.bIsPaintToolLegUns && L.bIsMarkActTool);
    EXPECT_FALSE(L.bIsPaintToolLen || L.bIsPaintToolArea || L.bIsPaintToolSum || L.bIsPaintToolWideParam);
    EXPECT_EQ(L.nToolPrintMode, 0);

    EXPECT_TRUE(DefMagnifierViewProps.MagnCoordRectVis && DefMagnifierViewProps.MagnCoordCursorVis
                && DefMagnifierViewProps.MagnWidthVis);
    EXPECT_FALSE(MicroscopeInfoView.bShowImgName || MicroscopeInfoView.bShowSpecimen);
    EXPECT_EQ(MicroscopeInfoView.FontName, "Arial");
    EXPECT_EQ(MicroscopeInfoView.FontSize, 10);

    // A fresh image slot: no arrays, no window, and the "none" markers.
    const tImg Img;
    // Here -1 means that there is none. Zero would not do as the marker, because it is a valid
    // index.
    EXPECT_EQ((std::array{Img.hImgZ, Img.hImgX, Img.hImgY}), (std::array{-1, -1, -1}));
    EXPECT_EQ(Img.OprHdrImg.ImgForm, nullptr);
    EXPECT_EQ(Img.OprHdrImg.CurrIndTool, -1);
    EXPECT_EQ(Img.DataHdrImg.IntensUnitName, "<$Counts$>");
    EXPECT_EQ(Img.DataHdrImg.MergeStripeWidth[0], -1);
    EXPECT_EQ(Img.DataHdrImg.CorrLineIndex[1], -1);
    // The grouping and the metric coefficient start at 1, the neutral value for a factor, and not
    // at 0 like a cleared field.
    EXPECT_EQ(Img.DataHdrImg.HorzGrpImg, 1);
    EXPECT_EQ(Img.DataHdrImg.MetricCoeffX, 1.0f);
}

TEST_F(ImgH, DoneReleasesAndInitRestores)
{
    MainImgBuff.NameBuff = "BUFFER1";
    MainImgBuff.ImgArr.resize(3);
    // The list holds plain pointers to buffers. Emptying it drops the pointer, while TmpImgBuff
    // itself is a global that lives on.
    ImgBuffList.push_back(&TmpImgBuff);
    WndImgBuff = &TmpImgBuff;
    DefScaleViewProps.ScaleHeight = 77;
    ImgDone();
    EXPECT_TRUE(MainImgBuff.ImgArr.empty());
    EXPECT_TRUE(ImgBuffList.empty());
    // ImgDone also empties the zoom names, so the tables cannot be used until ImgInit has filled
    // them again.
    EXPECT_TRUE(ImgZoomNames[23].isEmpty());
    ImgInit();
    EXPECT_EQ(WndImgBuff, &MainImgBuff);
    EXPECT_EQ(DefScaleViewProps.ScaleHeight, 3);
    EXPECT_EQ(ImgZoomNames[23], "1*1");
}

TEST_F(ImgH, DataInfoTextsStopAtTheFirstZeroAndAreCutToTheField)
{
    TDataHdrImg H;
    DataHdrImgSetDataInfo(H, QString::fromUtf8("caf\u00e9"));
    // The fourth character takes one byte in this field. In UTF-8 it would take two, and byte 3
    // would be 0xC3.
    EXPECT_EQ(static_cast<uint8_t>(H.DataInfo[3]), 0xE9); // Windows-1252
    EXPECT_EQ(DataHdrImgGetDataInfo(H), QString::fromUtf8("caf\u00e9"));
    DataHdrImgSetDataInfo(H, QString(200, 'a'));
    EXPECT_EQ(DataHdrImgGetDataInfo(H), QString(128, 'a')); // a full field has no terminator
    // The field is still full of 'a' from the call before, so this shows that a shorter text
    // clears everything after it, up to byte 127.
    DataHdrImgSetDataInfo(H, "ab");
    EXPECT_EQ(H.DataInfo[2], '\0');
    EXPECT_EQ(H.DataInfo[127], '\0');

    DataHdrImgSetDataInfoW(H, QString::fromUtf8("\u03bcm"));
    EXPECT_EQ(DataHdrImgGetDataInfoW(H), QString::fromUtf8("\u03bcm"));
    // A text longer than the field is cut with an ellipsis inside it and keeps the closing zero; a
    // character of two halves is never split.
    const QChar Ell(0x2026);
    // This character lies outside the 16-bit range, so it counts as two units in a QString.
    const QString Clef = QString::fromUtf8("\U0001D11E");
    // The field has 128 units and the last is always zero, which leaves 127 for text. After 125
    // 'w' the clef would need units 125 and 126, but 126 is wanted for the ellipsis, so the whole
    // clef is dropped. After 124 'w' it takes 124 and 125, and the ellipsis fits behind it.
    const struct {
        QString In, Stored;
    } Cases[] = {
        {QString(127, 'w'), QString(127, 'w')},
        {QString(128, 'w'), QString(126, 'w') + Ell},
        {QString(300, 'w'), QString(126, 'w') + Ell},
        {QString(125, 'w') + Clef + "tail", QString(125, 'w') + Ell},
        {QString(124, 'w') + Clef + "tail", QString(124, 'w') + Clef + Ell},
    };
    for (const auto &C : Cases) {
        DataHdrImgSetDataInfoW(H, C.In);
        EXPECT_EQ(DataHdrImgGetDataInfoW(H), C.Stored) << C.In.size();
        // The closing zero is checked for each length, as H is reused and a longer text could have
        // overwritten it.
        EXPECT_EQ(H.DataInfoW[127], u'\0');
    }
}

// Where a fixed field holds the start of the long comment, the whole
// comment is meant; any other text of the field stands.
TEST(DataHdrImg, WholeTextOfAFieldCutFromTheComment)
{
    // A closing ellipsis is ignored when the field is matched with the start of the comment. An
    // empty field stays empty, although an empty text is the start of any other. A field longer
    // than the comment is kept, because it cannot have been cut from it.
    const struct {
        const char *Field, *Long, *Whole;
    } Cases[] = {
        {"carbon fi", "carbon film on copper", "carbon film on copper"},
        {"carbon fi\u2026", "carbon film on copper", "carbon film on copper"},
        {"carbon film on copper", "carbon film on copper", "carbon film on copper"},
        {"gold grid", "carbon film on copper", "gold grid"},
        {"carbon fi", "", "carbon fi"},
        {"", "carbon film on copper", ""},
        {"carbon film on copper, square 7", "carbon film", "carbon film on copper, square 7"},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(DataHdrImgWholeText(QString::fromUtf8(C.Field), QString::fromUtf8(C.Long)), QString::fromUtf8(C.Whole))
            << C.Field << " / " << C.Long;
}
