/*
 * Checks the life of one image slot in a buffer: creation, resizing, clearing, destruction and the
 * copying of its headers. A slot joins a pixel array and two axis arrays with a file header, a
 * data header and an operating header, and the tests look at how these stay in step. The fixture
 * makes the buffers, records the events they send and compares the number of arrays in use before
 * and after each test. Several defaults come from globals, so a test sets those before it creates
 * its buffer.
 */
#include "TestUtil.h"
#include "imagebuffer/Img_L.h"

#include "EventRecorder.h"
#include "MessageCatcher.h"
#include "TestArray.h"
#include "TestBuffers.h"

#include "app/Main_U.h"
#include "core/Array_L.h"
#include "core/ByteStream_L.h"
#include "core/Extension_L.h"
#include "core/OmeInfo_L.h"
#include "core/Sensor_H.h"
#include "imagebuffer/ImgBuff_L.h"
#include "services/EventProc_L.h"
#include "services/Except_L.h"
#include "tools/ImgTool_L.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPicture>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using testutil::ArraysInUse;
using testutil::TRecEvent;

// Gives the image real data, so that a later check for emptiness means something. A failed ASSERT
// leaves only this helper, and the calling test runs on.
void FillData(int32_t H, uint8_t Value)
{
    ASSERT_TRUE(ArrOpenSession(H, ArrSessionWrite));
    ArrFillInt(H, Value);
    ArrCloseSession(H, ArrSessionWrite);
}

// The count comes back through N, which starts at 0.
int32_t ToolsOfType(PImgBuffer B, int32_t Index, int32_t Type)
{
    int32_t N = 0;
    ImgToolCount(B, Index, Type, -1, N);
    return N;
}

// The legacy block of a data header, the bytes files store.
QByteArray FixedBytes(const TDataHdrImg &D)
{
    QByteArray Bytes;
    TByteWriter W(Bytes);
    DataHdrImgLegacyWrite(W, D);
    return Bytes;
}

using testutil::TMessageCatcher;

// Takes the array count as a base line in SetUp and expects the same count once its buffers are
// gone. An array that a test creates outside FBuffs must therefore be freed by that test.
class ImgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FEvents.Attach({.RecordWindow = false});
        ExceptAddonText.clear();
        FBaseArrays = ArraysInUse();
    }

    void TearDown() override
    {
        // The buffers have to go before the count is compared, as their images still hold arrays.
        FBuffs.Clear();
        EXPECT_EQ(ArraysInUse(), FBaseArrays);
        ExceptAddonText.clear();
        // Takes out the events still recorded; the result is not needed.
        FEvents.Delivered();
    }

    PImgBuffer NewBuff(const QString &Name, int32_t Count, int32_t W, int32_t H, int32_t Type)
    {
        return FBuffs.New(Name, Count, W, H, Type);
    }

    std::vector<TRecEvent> Delivered() { return FEvents.Delivered(); }

    testutil::TEventRecorder FEvents;
    // Built with a reference to FEvents, so it must stay declared after it: members are
    // constructed in order of declaration and destroyed in reverse.
    testutil::TTestBuffers FBuffs{FEvents};
    int32_t FBaseArrays = 0;
    // The tests overwrite these three globals and do not put them back themselves. The members are
    // constructed before SetUp and the test body, so they see the values from before the test.
    testutil::TKeep<tSensorHdr> FKeepSensor{*ActSensorHdr};
    testutil::TKeep<int32_t> FKeepUnit{DefMetricUnit};
    testutil::TKeep<bool> FKeepSwap{ImgSwapEnabled};
};

// ---------------------------------------------------------------------------
// A new image

TEST_F(ImgTest, NewImagesTakeFormatPaletteAndBitsFromThePixelType)
{
    // Differs from 8 on purpose, so that the table shows which types take their bits from the
    // sensor and which are fixed at 8.
    ActSensorHdr->BitsPerPixel = 14;
    struct TCase {
        int32_t Type, Flags, Palette, Bits;
    };
    // The flag follows the sample format, whether grey or colour: itByte and itRGB24 share 0x10,
    // itWord and itRGB48 share 0x4000. Colour types get palette 8, the others 0. Only the byte
    // formats ignore the 14 bits of the sensor.
    const TCase Cases[] = {
        {itByte, 0x10, 0, 8},   {itWord, 0x4000, 0, 14},  {itFloat32, 0x20, 0, 14},
        {itFloat64, 0x1000, 0, 14}, {itRGB24, 0x10, 8, 8}, {itRGB48, 0x4000, 8, 14},
        {itRGBF32, 0x20, 8, 14},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Type);
        PImgBuffer B = NewBuff(QStringLiteral("X"), 2, 7, 5, C.Type);
        const tImg &S = B->ImgArr[1];
        EXPECT_EQ(ArrGetItemType(S.hImgZ), C.Type);
        EXPECT_EQ(ArrGetWidth(S.hImgZ), 7);
        EXPECT_EQ(ArrGetHeight(S.hImgZ), 5);
        // Each axis is a row of doubles with one entry per column or per line. The length of the Y
        // axis is thus its array width, 5 here, and not its height.
        EXPECT_EQ(ArrGetItemType(S.hImgX), itFloat64);
        EXPECT_EQ(ArrGetWidth(S.hImgX), 7);
        EXPECT_EQ(ArrGetItemType(S.hImgY), itFloat64);
        EXPECT_EQ(ArrGetWidth(S.hImgY), 5);
        EXPECT_EQ(S.FileHdrImg.Flags, C.Flags);
        EXPECT_EQ(S.DataHdrImg.IndexPalette, C.Palette);
        EXPECT_EQ(S.DataHdrImg.NumBits, C.Bits);
        EXPECT_EQ(S.DataHdrImg.Xsize, 7);
        EXPECT_EQ(S.DataHdrImg.Ysize, 5);
    }
}

TEST_F(ImgTest, NewImageDefaults)
{
    // Must be set before the buffer is made, since creation copies it into UnitX and UnitY.
    DefMetricUnit = 3;
    PImgBuffer B = NewBuff(QStringLiteral("X"), 1, 9, 6, itWord);
    const TDataHdrImg &D = B->ImgArr[0].DataHdrImg;
    const tOprHdrImg &O = B->ImgArr[0].OprHdrImg;
    EXPECT_EQ(D.ZoomCoeffImg, -4);
    EXPECT_EQ(D.HorzGrpImg, 1);
    EXPECT_EQ(D.EMSMagnification, 1.0);
    EXPECT_EQ(D.MetricCoeffX, 1.0f);
    EXPECT_EQ(D.MetricCoeffY, 1.0f);
    EXPECT_EQ(D.UnitX, 3);
    EXPECT_EQ(D.UnitY, 3);
    EXPECT_EQ(D.IntensCalibrCoeff, 1.0);
    EXPECT_EQ(D.IntensUnitName, QStringLiteral("<$Counts$>"));
    EXPECT_NE(D.Extension, nullptr);
    EXPECT_GT(D.DateTime, 0.0);

    EXPECT_EQ(O.PlgnMarkerPos, 11);
    for (uint32_t C : O.ColorToolTypes)
        EXPECT_EQ(C, 0x00FF00u);
    // Labels start hidden except for polygons and colour grids.
    for (int32_t T = 0; T < ToolTypeCount; ++T)
        EXPECT_EQ(O.LabelVisible[T] != 0, T == ttPolygon || T == ttColorGrid) << T;
    EXPECT_EQ(O.OverlayType, -1);
    EXPECT_EQ(O.OverlayColor, 0x00FF00u);
    EXPECT_NE(O.OverlayImg, nullptr);
    EXPECT_EQ(O.ImgZoomVal, 1.0);
    EXPECT_EQ(O.FactorR, 0.3);
    EXPECT_EQ(O.FactorG, 0.59);
    EXPECT_EQ(O.FactorB, 0.11);
    for (int32_t C = 0; C < ImgGammaChannels; ++C) {
        EXPECT_EQ(O.GammaPointsX[C], (TDynSingleArr{0, 128, 255}));
        EXPECT_EQ(O.GammaPointsY[C], (TDynSingleArr{0, 128, 255}));
        // The two tables do not start alike: entry 200 of the X table is 200, while the same entry
        // of the Y table is 0.
        EXPECT_EQ(O.GammaCoeffX[C][200], 200.0f);
        EXPECT_EQ(O.GammaCoeffY[C][200], 0.0f);
    }
    for (int32_t S : {O.bIsSizeRectEnable, O.bIsSizeCircleEnable, O.bIsSizeLineEnable,
                      O.bIsSizeLnStripeEnable, O.bIsSizePolygonEnable, O.bIsSizePolylineEnable,
                      O.bIsSizeSectorEnable, O.bIsSizeDblCircleEnable, O.bIsSizeEllipseEnable})
        EXPECT_NE(S, 0);
    ASSERT_NE(O.PreviewBmp, nullptr);
    EXPECT_EQ(O.PreviewBmp->size(), QSize(128, 128));
    // The mask drops the alpha byte that pixel() returns in the top bits, so that only the colour
    // is compared.
    EXPECT_EQ(O.PreviewBmp->pixel(127, 0) & 0xFFFFFF, 0xC0C0C0u);

    // Cursor in the middle, scale bar and legend; one history entry.
    EXPECT_EQ(O.nPermanentToolsCount, 3);
    EXPECT_EQ(ToolsOfType(B, 0, ttCursor), 1);
    EXPECT_EQ(ToolsOfType(B, 0, ttMetric), 1);
    EXPECT_EQ(ToolsOfType(B, 0, ttLegend), 1);
    EXPECT_EQ(ToolsOfType(B, 0, ttCircle), 0);
    int32_t X = -1, Y = -1;
    ImgToolGetCursorPos(B, 0, -1, X, Y);
    // The middle is found by integer division: 9 / 2 is 4 and 6 / 2 is 3.
    EXPECT_EQ(X, 4);
    EXPECT_EQ(Y, 3);
    EXPECT_EQ(O.ToolsHistory.HistoryBuff.size(), 1u);
    EXPECT_NE(O.ToolModeBtn.ConfigList[0].TBButtons[3].IsVisible, 0);

    // The buffer named fft gets a circle as a fourth permanent tool, and button 3, visible in the
    // buffer above, is hidden.
    PImgBuffer F = NewBuff(QStringLiteral("fft"), 1, 8, 8, itFloat32);
    EXPECT_EQ(F->ImgArr[0].OprHdrImg.nPermanentToolsCount, 4);
    EXPECT_EQ(ToolsOfType(F, 0, ttCircle), 1);
    EXPECT_EQ(F->ImgArr[0].OprHdrImg.ToolModeBtn.ConfigList[0].TBButtons[3].IsVisible, 0);
}

TEST_F(ImgTest, SwapFileNamesAndWhichImagesMayBeSwapped)
{
    struct TCase {
        const char *Name;
        bool SwapEnabled;
        bool Swapped;
    };
    // The reserved words are found anywhere in the name, but only in capitals: MYBKGR and xSEARCHx
    // stay in memory, while roi and bkgr may be swapped. With the global switch off, even an
    // ordinary name is not swapped.
    const TCase Cases[] = {
        {"BUFFER1", true, true},  {"BUFFER1", false, false}, {"MYBKGR", true, false},
        {"CORR", true, false},    {"xSEARCHx", true, false}, {"ROI", true, false},
        {"roi", true, true},      {"bkgr", true, true},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Name << " " << C.SwapEnabled);
        ImgSwapEnabled = C.SwapEnabled;
        // Eight images are made so that the last has index 7, which shows the padding to five
        // digits in the file name.
        PImgBuffer B = NewBuff(QString::fromLatin1(C.Name), 8, 2, 2, itByte);
        const tImg &S = B->ImgArr[7];
        // Starts with the opposite of the expected answer, so a call that leaves it unwritten
        // fails the check.
        bool Can = !C.Swapped;
        ASSERT_TRUE(ArrGetCanBeSwapped(S.hImgZ, Can));
        EXPECT_EQ(Can, C.Swapped);
        // The axes are never released for swapping, not even when the pixel array is.
        for (int32_t Axis : {S.hImgX, S.hImgY}) {
            ASSERT_TRUE(ArrGetCanBeSwapped(Axis, Can));
            EXPECT_FALSE(Can);
        }
        if (C.Swapped) {
            const TArrayHeader *H = ArrHeaderOf(S.hImgZ);
            EXPECT_EQ(H->PrefNameFile, QString::fromLatin1(C.Name) + QStringLiteral("_00007.RAWVO"));
            // The tags lead from an array back to its image: the buffer address in wTag and the
            // image index in lTag.
            EXPECT_EQ(H->wTag, reinterpret_cast<uintptr_t>(B));
            EXPECT_EQ(H->lTag, 7);
        }
    }
}

TEST_F(ImgTest, AFailedCreateHoldsNoHandleAndFreesNothingOfOthers)
{
    int32_t Other = -1;
    // Belongs to no buffer. It stands for an array of somebody else that the clean-up after the
    // failure must leave alone.
    ASSERT_TRUE(ArrCreate(Other, 3, 3, 1, itByte, 0));
    const int32_t Before = ArraysInUse();
    PImgBuffer B = FBuffs.New();
    // An item type the data arrays do not know.
    EXPECT_FALSE(ImgBuffCreate(B, 2, 4, 4, QStringLiteral("X"), 99, false));
    // Every slot must hold -1, not just the one that failed. Any other number could name a foreign
    // array, which the destroy below would then free.
    for (const tImg &S : B->ImgArr) {
        EXPECT_EQ(S.hImgZ, -1);
        EXPECT_EQ(S.hImgX, -1);
        EXPECT_EQ(S.hImgY, -1);
    }
    EXPECT_EQ(ArraysInUse(), Before);
    ImgBuffDestroy(B);
    EXPECT_TRUE(ArrIsValid(Other));
    EXPECT_EQ(ArraysInUse(), Before);
    // Freed by hand before TearDown, which would otherwise count one array too many.
    ArrFree(Other);
}

// ---------------------------------------------------------------------------
// Size

TEST_F(ImgTest, SetSizeReshapesAndSetsTheFormat)
{
    PImgBuffer B = NewBuff(QStringLiteral("X"), 1, 8, 8, itWord);
    // This flag says nothing about the pixel format, so it has to survive each change of type
    // below.
    ImgAddFileFlags(B, 0, fhiFFT);
    ASSERT_TRUE(ImgSetSize(B, 0, 10, 6, itRGB24));
    const tImg &S = B->ImgArr[0];
    EXPECT_EQ(ArrGetItemType(S.hImgZ), itRGB24);
    // The old format flag is replaced and not added to: fhiData8 stands alone beside fhiFFT, with
    // nothing left of the itWord format.
    EXPECT_EQ(S.FileHdrImg.Flags, fhiFFT | fhiData8);
    EXPECT_EQ(S.DataHdrImg.IndexPalette, 8);
    EXPECT_EQ(ArrGetWidth(S.hImgX), 10);
    EXPECT_EQ(ArrGetWidth(S.hImgY), 6);
    EXPECT_EQ(S.DataHdrImg.Xsize, 10);
    EXPECT_EQ(S.DataHdrImg.Ysize, 6);

    // A type of -1 keeps the present one, so only the size changes.
    ASSERT_TRUE(ImgSetSize(B, 0, 3, 4, -1));
    EXPECT_EQ(ArrGetItemType(S.hImgZ), itRGB24);
    ASSERT_TRUE(ImgSetSize(B, 0, 3, 4, itFloat32));
    EXPECT_EQ(S.FileHdrImg.Flags, fhiFFT | fhiFloat32);
    // Going from colour back to a grey type also takes the palette back from 8 to 0.
    EXPECT_EQ(S.DataHdrImg.IndexPalette, 0);
    int32_t W = 0, H = 0;
    EXPECT_TRUE(ImgGetSize(B, 0, W, H));
    EXPECT_EQ(W, 3);
    EXPECT_EQ(H, 4);
}

TEST_F(ImgTest, ALockedImageIsAlwaysRefused)
{
    PImgBuffer B = NewBuff(QStringLiteral("X"), 1, 8, 8, itWord);
    FillData(B->ImgArr[0].hImgZ, 9);
    // Any resize or change of type must now fail, and the array has to stay as it was.
    B->ImgArr[0].OprHdrImg.LockImg = -1;
    // Drops the events sent so far, so that the check for an empty list at the end covers only the
    // calls on the locked image.
    Delivered();
    TMessageCatcher Box;
    // Nothing would change: no message.
    EXPECT_TRUE(ImgSetSize(B, 0, 8, 8, -1));
    EXPECT_TRUE(ImgSetSize(B, 0, 8, 8, itWord));
    EXPECT_TRUE(Box.Messages.isEmpty());
    // The box answers "no to all"; the image is still refused.
    EXPECT_FALSE(ImgSetSize(B, 0, 16, 8, -1));
    EXPECT_FALSE(ImgSetSize(B, 0, 8, 8, itByte));
    // One message for each refused call: the first asked for another width, the second for another
    // type.
    ASSERT_EQ(Box.Messages.size(), 2);
    EXPECT_TRUE(Box.Messages[0].contains(QStringLiteral("Can not resize locked image!")));
    EXPECT_EQ(ArrGetWidth(B->ImgArr[0].hImgZ), 8);
    EXPECT_EQ(ArrGetItemType(B->ImgArr[0].hImgZ), itWord);

    // Clearing a locked image does nothing, silently.
    ImgClear(B, 0, 4, 4);
    EXPECT_EQ(ArrGetWidth(B->ImgArr[0].hImgZ), 8);
    EXPECT_FALSE(ArrIsEmpty(B->ImgArr[0].hImgZ));
    EXPECT_EQ(Box.Messages.size(), 2);
    EXPECT_TRUE(Delivered().empty());
    B->ImgArr[0].OprHdrImg.LockImg = 0;
}

// ---------------------------------------------------------------------------
// Clear

TEST_F(ImgTest, ClearEmptiesTheImageAndTellsTheWindows)
{
    // These sizes differ from both the 8 x 8 of the image and the 5 passed to ImgClear, so the
    // result shows where the size came from.
    ActSensorHdr->NormScanWidth = 12;
    ActSensorHdr->NormScanHeight = 9;
    PImgBuffer B = NewBuff(QStringLiteral("X"), 2, 8, 8, itFloat32);
    tImg &S = B->ImgArr[1];
    FillData(S.hImgZ, 5);
    // Unlike a resize, clearing must drop these flags too.
    ImgAddFileFlags(B, 1, fhiFFT | fhiFFTCentred);
    S.OprHdrImg.NameImg = QStringLiteral("name");
    S.OprHdrImg.DiskFileName = QStringLiteral("name.tif");
    S.OprHdrImg.bIsScanned = true;
    S.OprHdrImg.HistogWhole[3] = 7;
    S.DataHdrImg.bIsHistDefined = -1;
    S.DataHdrImg.MountShiftX = 4;
    S.DataHdrImg.ShiftedRows = {1.0};
    S.DataHdrImg.OmeInfo = TOmeInfo::Create();
    const int32_t Line = ImgToolCreate(B, 1, ttLine, -1);
    ASSERT_GE(Line, 0);
    // Creating the buffer and the line may have sent events; they are taken out before the call
    // under test.
    Delivered();

    // A width of 0 makes both sides come from the sensor header: the image becomes 12 x 9, and the
    // height of 5 is ignored.
    ImgClear(B, 1, 0, 5);
    EXPECT_EQ(ArrGetWidth(S.hImgZ), 12);
    EXPECT_EQ(ArrGetHeight(S.hImgZ), 9);
    // The array keeps its new dimensions but holds no data, so a size above zero does not mean
    // that there are pixels to read.
    EXPECT_TRUE(ArrIsEmpty(S.hImgZ));
    // Just the format flag of itFloat32 is left.
    EXPECT_EQ(S.FileHdrImg.Flags, 0x20);
    EXPECT_TRUE(S.OprHdrImg.NameImg.isEmpty());
    EXPECT_TRUE(S.OprHdrImg.DiskFileName.isEmpty());
    EXPECT_FALSE(S.OprHdrImg.bIsScanned);
    EXPECT_EQ(S.OprHdrImg.HistogWhole[3], 0u);
    EXPECT_EQ(S.DataHdrImg.bIsHistDefined, 0);
    EXPECT_EQ(S.DataHdrImg.MountShiftX, 0);
    EXPECT_TRUE(S.DataHdrImg.ShiftedRows.empty());
    EXPECT_EQ(S.DataHdrImg.OmeInfo, nullptr);
    // The user's line is gone, while the permanent cursor is there again, or still.
    EXPECT_EQ(ToolsOfType(B, 1, ttLine), 0);
    EXPECT_EQ(ToolsOfType(B, 1, ttCursor), 1);
    const intptr_t P = reinterpret_cast<intptr_t>(B);
    const std::vector<TRecEvent> Ev = Delivered();
    // Only the presence of the two events is checked, each with the buffer address and the image
    // index. Their order and any events beside them are left open.
    EXPECT_NE(std::find(Ev.begin(), Ev.end(), TRecEvent{EvtBufImgCleared, P, 1}), Ev.end());
    EXPECT_NE(std::find(Ev.begin(), Ev.end(), TRecEvent{1022, P, 1}), Ev.end());
}

TEST_F(ImgTest, AClearedImageReadsLikeANewOne)
{
    DefMetricUnit = 2;
    ActSensorHdr->BitsPerPixel = 12;
    // One colour and one grey type, because their defaults differ: itRGB24 has to return to 8 bits
    // and palette 8, itWord to the 12 bits of the sensor and palette 0.
    for (int32_t T : {itRGB24, itWord}) {
        SCOPED_TRACE(T);
        // Both buffers are made with the same name, size and type after the globals were set, so
        // whatever differs at the end comes from ImgClear. Fresh is never changed and serves as
        // the model.
        PImgBuffer Fresh = NewBuff(QStringLiteral("X"), 1, 6, 4, T);
        PImgBuffer B = NewBuff(QStringLiteral("X"), 1, 6, 4, T);
        TDataHdrImg &D = B->ImgArr[0].DataHdrImg;
        D.ZoomCoeffImg = 3;
        D.EMSMagnification = 5000;
        D.MetricCoeffX = 0.5f;
        D.UnitX = 4;
        D.IntensCalibrCoeff = 2;
        D.NumBits = 3;
        D.CameraMaker = QStringLiteral("cam");
        DataHdrImgSetDataInfo(D, QStringLiteral("info"));
        ImgClear(B, 0, 6, 4);

        const TDataHdrImg &N = Fresh->ImgArr[0].DataHdrImg;
        // Everything files store, but the time stamp.
        EXPECT_EQ(FixedBytes(D).mid(8), FixedBytes(N).mid(8));
        EXPECT_EQ(D.IntensCalibrCoeff, N.IntensCalibrCoeff);
        EXPECT_EQ(D.IntensUnitName, N.IntensUnitName);
        EXPECT_TRUE(D.CameraMaker.isEmpty());
        EXPECT_EQ(D.IndexPalette, T == itRGB24 ? 8 : 0);
    }
}

// ---------------------------------------------------------------------------
// Destroy

TEST_F(ImgTest, DestroyFreesWhatTheSlotOwns)
{
    // The image destroyed is the last of three, so its neighbour at index 1 can show that nothing
    // else was freed.
    PImgBuffer B = NewBuff(QStringLiteral("Buf"), 3, 4, 4, itByte);
    const int32_t Before = ArraysInUse();
    // Cleared after the creation, because the text is compared as a whole below.
    ExceptAddonText.clear();
    ImgDestroy(B, 2);
    const tImg &S = B->ImgArr[2];
    EXPECT_EQ(ExceptAddonText, QStringLiteral(" Destroy image 2 [Buf]\r"));
    EXPECT_EQ(S.hImgZ, -1);
    EXPECT_EQ(S.hImgX, -1);
    EXPECT_EQ(S.hImgY, -1);
    EXPECT_EQ(S.OprHdrImg.OverlayImg, nullptr);
    EXPECT_EQ(S.OprHdrImg.PreviewBmp, nullptr);
    EXPECT_EQ(S.DataHdrImg.Extension, nullptr);
    EXPECT_TRUE(S.OprHdrImg.ToolImgArr.empty());
    // Three arrays per image: the pixels and the two axes.
    EXPECT_EQ(ArraysInUse(), Before - 3);
    // A second destroy of the slot frees nothing of its neighbours.
    ImgDestroy(B, 2);
    EXPECT_EQ(ArraysInUse(), Before - 3);
    EXPECT_TRUE(ArrIsValid(B->ImgArr[1].hImgZ));
}

// ---------------------------------------------------------------------------
// Headers

TEST_F(ImgTest, DataHeaderInitZeroesWhatFilesStoreAndTheTexts)
{
    TDataHdrImg D;
    D.Xsize = 5;
    D.ImgPal[9].G = 3;
    D.DataReserv[0] = 1;
    D.DataReserv[200] = 2; // past the stored block
    D.IntensCalibrCoeff = 2;
    D.LongComment = QStringLiteral("c");
    D.ScanCond = QStringLiteral("s");
    D.IntensUnitName = QStringLiteral("e");
    D.nVersionCreated = 4;
    D.EMSGoniomPosT = 6;
    D.rngZMax = 8;
    D.nDataType = 3;
    ImgDataHdrInit(D);
    // The header is written out as files would store it, which checks every stored byte at once
    // instead of field by field.
    EXPECT_EQ(FixedBytes(D), QByteArray(DataHdrImgLegacySize, '\0'));
    EXPECT_EQ(D.DataReserv[200], 2);
    EXPECT_EQ(D.IntensCalibrCoeff, 0.0);
    EXPECT_TRUE(D.LongComment.isEmpty());
    EXPECT_TRUE(D.ScanCond.isEmpty());
    // The unit name goes back to its default text, not to an empty one as the other texts do.
    EXPECT_EQ(D.IntensUnitName, QStringLiteral("<$Counts$>"));
    EXPECT_EQ(D.nVersionCreated, 0u);
    EXPECT_EQ(D.EMSGoniomPosT, 0);
    // This field and nDataType are not reset, so a header that is used again carries their old
    // values on.
    EXPECT_EQ(D.rngZMax, 8.0);
    EXPECT_EQ(D.nDataType, 3);
}

TEST_F(ImgTest, HeaderCopiesGiveTheCopyItsOwnMetadata)
{
    PImgBuffer B = NewBuff(QStringLiteral("X"), 2, 4, 4, itWord);
    TDataHdrImg &Src = B->ImgArr[0].DataHdrImg;
    TDataHdrImg &Dst = B->ImgArr[1].DataHdrImg;
    Src.EMSHightVoltage = 200000;
    Src.IndexPalette = 3;
    // Index 155 is the last entry of the reserve that is stored, and so the last one that a copy
    // carries over.
    Src.DataReserv[155] = 7;
    Src.DataReserv[156] = 7; // not part of the stored block
    Src.MicroscopeType = QStringLiteral("scope");
    Src.rngZMax = 12;
    Src.bWasShifted = -1;
    Src.nCenterDX = 5;
    Src.nDriftShiftX = 2;
    Src.ShiftedColumns = {1.5};
    Src.ToolsUID = 40;
    Src.nDataType = 9;
    auto Ome = TOmeInfo::Create();
    Ome->SetImageName(QStringLiteral("from source"));
    Src.OmeInfo = Ome;
    // Noted before the copy, because these belong to the destination slot and must be the same
    // afterwards.
    const auto DstExt = Dst.Extension;
    const uint32_t DstToolsUID = Dst.ToolsUID;
    const int32_t DstArray = B->ImgArr[1].hImgZ;

    ImgCopyHeader(B, 1, B, 0);
    EXPECT_EQ(Dst.EMSHightVoltage, 200000);
    EXPECT_EQ(Dst.IndexPalette, 3);
    EXPECT_EQ(Dst.DataReserv[155], 7);
    EXPECT_EQ(Dst.DataReserv[156], 0);
    EXPECT_EQ(Dst.MicroscopeType, QStringLiteral("scope"));
    EXPECT_EQ(Dst.rngZMax, 12.0);
    EXPECT_EQ(Dst.nDriftShiftX, 2);
    EXPECT_EQ(Dst.ShiftedColumns, (TDynDoubleArr{1.5}));
    // Kept from the destination.
    EXPECT_EQ(Dst.bWasShifted, 0);
    EXPECT_EQ(Dst.nCenterDX, 0);
    EXPECT_EQ(Dst.Extension, DstExt);
    EXPECT_EQ(Dst.ToolsUID, DstToolsUID);
    EXPECT_EQ(Dst.nDataType, 0);
    // Only header data is copied; the destination keeps its own pixel array.
    EXPECT_EQ(B->ImgArr[1].hImgZ, DstArray);
    ASSERT_NE(Dst.OmeInfo, nullptr);
    // The metadata must be a separate object. With a shared one, the renaming of the source below
    // would show in the copy as well.
    EXPECT_NE(Dst.OmeInfo, Src.OmeInfo);
    EXPECT_EQ(Dst.OmeInfo->GetImageName(), QStringLiteral("from source"));
    Ome->SetImageName(QStringLiteral("changed"));
    EXPECT_EQ(Dst.OmeInfo->GetImageName(), QStringLiteral("from source"));

    // The free-standing copy takes the shift state too.
    TDataHdrImg Free;
    // ImgCopyHeader leaves bWasShifted and nCenterDX of its destination alone, so code that needs
    // them has to use this call.
    ImgDataHdrCopy(Free, Src);
    EXPECT_EQ(Free.bWasShifted, -1);
    EXPECT_EQ(Free.nCenterDX, 5);
}

TEST_F(ImgTest, ViewSettingsCopyToolsAndTheViewState)
{
    PImgBuffer B = NewBuff(QStringLiteral("X"), 2, 20, 20, itByte);
    tOprHdrImg &S = B->ImgArr[0].OprHdrImg;
    ASSERT_GE(ImgToolCreate(B, 0, ttLine, -1), 0);
    S.NameImg = QStringLiteral("src");
    {
        // The inner block ends the painter before the copy. A QPicture is complete only when its
        // painter has finished.
        QPainter Pt(S.OverlayImg);
        Pt.drawRect(2, 2, 10, 8);
    }
    S.OverlayVis = true;
    S.FactorG = 0.7;
    // The scanned mark, the lock, the zoom value and the tool colours are set to unusual values to
    // show that the copy leaves them out.
    S.bIsScanned = true;
    S.LockImg = -1;
    S.ImgZoomVal = 3.0;
    S.ColorToolTypes[1] = 0x123456;
    S.GammaPointsX[2] = {0, 255};
    S.HistogVisB[5] = 9;

    ImgCopyViewSettings(B, 1, B, 0);
    const tOprHdrImg &D = B->ImgArr[1].OprHdrImg;
    EXPECT_EQ(ToolsOfType(B, 1, ttLine), 1);
    EXPECT_EQ(D.NameImg, QStringLiteral("src"));
    ASSERT_NE(D.OverlayImg, nullptr);
    // Each slot owns its overlay and gives it up when destroyed, so two slots must not hold the
    // same pointer.
    EXPECT_NE(D.OverlayImg, S.OverlayImg);
    // A picture with nothing drawn in it has no width, so this shows that the rectangle came
    // along.
    EXPECT_GT(D.OverlayImg->boundingRect().width(), 0);
    EXPECT_TRUE(D.OverlayVis);
    EXPECT_EQ(D.FactorG, 0.7);
    EXPECT_EQ(D.GammaPointsX[2], (TDynSingleArr{0, 255}));
    EXPECT_EQ(D.HistogVisB[5], 9u);
    // From here on the destination still has the values it was created with, among them a zoom of
    // 1.0 and the green tool colour.
    EXPECT_FALSE(D.bIsScanned);
    EXPECT_EQ(D.LockImg, 0);
    EXPECT_EQ(D.ImgZoomVal, 1.0);
    EXPECT_EQ(D.ColorToolTypes[1], 0x00FF00u);
    S.LockImg = 0;
}

} // namespace
