/*
 * Exercises image buffers from creation to destruction: the defaults chosen from the name,
 * resizing of the image set, the global buffer lists, the events sent to windows and the release
 * of arrays. The fixture hands out buffers through FBuffs, records events in FEvents and notes the
 * number of arrays in use before a test body runs. TearDown clears the buffers and expects that
 * number again, so a leak fails a test whose own checks pass. Several tests also compare
 * ExceptAddonText, the log that destroying images and buffers appends to, which SetUp empties
 * first.
 */
#include "TestUtil.h"
#include "imagebuffer/ImgBuff_L.h"

#include "EventRecorder.h"
#include "TestArray.h"
#include "TestBuffers.h"

#include "app/Main_U.h"
#include "core/Array_L.h"
#include "graphs/SpcDataBuffer_L.h"
#include "imagebuffer/DynBitmap_L.h"
#include "imagebuffer/Img_L.h"
#include "services/EventProc_L.h"
#include "services/Except_L.h"
#include "tools/ImgTool_L.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using testutil::ArraysInUse;
using testutil::TRecEvent;

// Counts rather than searches, so a test can tell a missing buffer (0) from one listed once (1)
// and from a duplicate entry (2).
int32_t Listed(const std::vector<PImgBuffer> &List, PImgBuffer B)
{
    return int32_t(std::count(List.begin(), List.end(), B));
}

// Compares the pointer alone and ignores the flag stored beside it, so one remaining entry of
// either kind makes the buffer live.
bool IsLive(PImgBuffer B)
{
    return std::any_of(LiveImgBuffs.begin(), LiveImgBuffs.end(),
                       [B](const TImgBuffListCandidate &C) { return C.ImgBuff == B; });
}

// The members are constructed before SetUp runs, so the TKeep members are initialised from the
// globals before SetUp or a test body changes them.
class ImgBuffTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FEvents.Attach({.RecordWindow = false});
        // Creation compares the buffer's name with this one, so the expectations for the main
        // buffer hold only while it is BUFFER1.
        MainImgBuff.NameBuff = QStringLiteral("BUFFER1");
        ExceptAddonText.clear();
        // Taken before the test creates anything; TearDown and several tests measure leaks against
        // this number rather than against zero.
        FBaseArrays = ArraysInUse();
    }

    void TearDown() override
    {
        // The pointers are collected first and looked up once Clear has returned. They are only
        // compared with list entries, never dereferenced, so it does not matter whether the
        // buffers still exist.
        std::vector<PImgBuffer> Gone;
        FBuffs.Clear([&](PImgBuffer B) { Gone.push_back(B); });
        for (PImgBuffer B : Gone)
            EXPECT_EQ(Listed(ImgBuffAll, B), 0);
        // Must come after Clear, since buffers that are still alive hold arrays and would raise
        // the count.
        EXPECT_EQ(ArraysInUse(), FBaseArrays);
        ExceptAddonText.clear();
        // The result is dropped on purpose: the call is made to take events still pending from
        // this test off the queue.
        FEvents.Delivered();
    }

    PImgBuffer NewBuff() { return FBuffs.New(); }

    std::vector<TRecEvent> Delivered() { return FEvents.Delivered(); }

    testutil::TEventRecorder FEvents;
    // Constructed from FEvents, so it has to stay declared after it: members are built in
    // declaration order and destroyed in reverse, which keeps the recorder alive longer than the
    // buffers' helper.
    testutil::TTestBuffers FBuffs{FEvents};
    int32_t FBaseArrays = 0;
    testutil::TKeep<QString> FKeepMainName{MainImgBuff.NameBuff};
    testutil::TKeep<std::vector<PImgBuffer>> FKeepList{ImgBuffList};
    testutil::TKeep<int32_t> FKeepMainIndex{MainImgBuffListIndex};
};

// ---------------------------------------------------------------------------
// Creation

TEST_F(ImgBuffTest, CreationDefaultsFollowTheBufferName)
{
    const std::vector<int32_t> Normal = {0, 1, 2, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 19};
    // All four indexes also occur in Normal, so the FFT case is told apart by the buttons that are
    // missing, which is why whole lists are compared.
    const std::vector<int32_t> Fft = {0, 10, 14, 15};
    struct TCase {
        const char *Name;
        int32_t ContrastMode;
        bool FFTMode, ModeToolPanel, BotPanel, SearchPanel, ToolPanel, MainName;
        // A reference, so the lists must outlive the table; Normal and Fft are locals declared
        // before it.
        const std::vector<int32_t> &Buttons;
    };
    // The rows show that names match without regard to case (buffer1, fft, roi) but only as a
    // whole: FFT2 gets the ordinary defaults. Search and roi swap the mode and tool panels for the
    // search panel.
    const TCase Cases[] = {
        {"BUFFER1", 5, false, true, false, false, true, true, Normal},
        {"buffer1", 5, false, true, false, false, true, true, Normal},
        {"fft", 3, true, false, true, false, true, false, Fft},
        {"FFT2", 5, false, true, false, false, true, false, Normal},
        {"Search", 5, false, false, false, true, false, false, Normal},
        {"roi", 5, false, false, false, true, false, false, Normal},
        {"X", 5, false, true, false, false, true, false, Normal},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        PImgBuffer B = NewBuff();
        ASSERT_TRUE(ImgBuffCreate(B, 1, 4, 3, QString::fromLatin1(C.Name), itWord, false));
        EXPECT_EQ(B->ContrastMode, C.ContrastMode);
        EXPECT_EQ(B->bIsFFTMode, C.FFTMode);
        EXPECT_EQ(B->bVisibleModeToolPanel, C.ModeToolPanel);
        EXPECT_EQ(B->bVisibleBotPanel, C.BotPanel);
        EXPECT_EQ(B->bVisibleSearchPanel, C.SearchPanel);
        EXPECT_EQ(B->bVisibleToolPanel, C.ToolPanel);
        EXPECT_FALSE(B->bVisibleIndexesPanel);
        EXPECT_EQ(B->bCalibrAllowed, C.MainName);
        // Integer flags use -1 for true, so a comparison with 1 would fail here.
        EXPECT_EQ(B->bCenterLocked, C.MainName ? -1 : 0);
        std::vector<int32_t> Visible;
        // Collecting the indexes of the visible buttons checks the hidden ones too: an extra
        // button lengthens the list and a missing one shortens it.
        for (int32_t I = 0; I < ToolTypeCount; ++I)
            if (B->VisBtnToolsWnd[I])
                Visible.push_back(I);
        EXPECT_EQ(Visible, C.Buttons);
    }
}

TEST_F(ImgBuffTest, CreationDefaultsOfEveryBuffer)
{
    ImgToolStateGet()->LnStripeWidth = 7.0;
    const TRulerViewProps SavedRuler = DefRulerViewProps;
    DefRulerViewProps.RulerColor = 0x123456;
    PImgBuffer B = NewBuff();
    // 77 is a marker. Creation fills only the first 18 places, and the later loop finds 77 in the
    // rest, which proves they were not written.
    B->OrderBtnToolsWnd.fill(77);
    B->IndDataCube = 5;
    ASSERT_TRUE(ImgBuffCreate(B, 2, 7, 5, QStringLiteral("X"), itWord, true));
    // Restored before the checks, so the RulerColor of 0x123456 expected below can only come from
    // the buffer's own copy, taken at creation.
    DefRulerViewProps = SavedRuler;

    EXPECT_EQ(B->NameBuff, QStringLiteral("X"));
    EXPECT_EQ(B->iDataType, itWord);
    EXPECT_EQ(ImgBuffGetCount(B), 2);
    for (int32_t R : {B->bIsCanBeRenamed, B->bIsCanBeDestroyed, B->bIsCanBeRemoved,
                      B->ClearAllImgOnResizeBuff, B->flgSingleForm, B->WaterMarkDrawBkg})
        EXPECT_EQ(R, -1);
    EXPECT_EQ(B->SetSizeAllImgAsCCD, 0);
    EXPECT_EQ(B->ImgLegendBkgColor, 0x1FFFFFFFu);
    EXPECT_EQ(B->ImgLegendFontName, QStringLiteral("Arial"));
    EXPECT_EQ(B->ImgLegendFontSize, 14);
    EXPECT_EQ(B->ImgLegendFontColor, 0x00FF00u);
    EXPECT_EQ(B->ImgLegendPrmsMask, 0x7FFFFFFF);
    EXPECT_EQ(B->WaterMarkFontName, QStringLiteral("Arial"));
    EXPECT_EQ(B->WaterMarkAxisPos[0], (TPoint{0, 7}));
    EXPECT_EQ(B->WaterMarkAxisPos[1], (TPoint{255, 7}));
    EXPECT_EQ(B->WaterMarkRectHeight, 7.0);
    EXPECT_EQ(B->RulerViewProps.RulerColor, 0x123456);
    EXPECT_EQ(B->bIsToolsBound, DefToolsBound);
    EXPECT_EQ(B->FramesPerSecond, 18.0);
    EXPECT_EQ(B->ToolPolylineDefType, 1);
    EXPECT_EQ(B->nToolsHistoryMaxSize, 100);
    EXPECT_EQ(B->IndDataCube, 5); // left alone until destroyed
    const int32_t Order[18] = {0, 18, 1, 9, 3, 2, 4, 13, 5, 3, 7, 6, 8, 10, 11, 16, 12, 19};
    for (int32_t I = 0; I < 18; ++I)
        EXPECT_EQ(B->OrderBtnToolsWnd[I], Order[I]) << I;
    for (int32_t I = 18; I < ToolTypeCount; ++I)
        EXPECT_EQ(B->OrderBtnToolsWnd[I], 77) << I;

    // A mid-grey 24-bit glyph and one spectrum of one point per column.
    ASSERT_TRUE(GraphResIsBitmap(B->hGlyphImg));
    const TBitmap *G = GraphResGetBmp(B->hGlyphImg);
    EXPECT_EQ(G->Width(), 128);
    EXPECT_EQ(G->Height(), 128);
    EXPECT_EQ(G->PixelFormat(), pf24bit);
    // First and last row, first and last byte: with 3 bytes per pixel, a row of 128 pixels ends at
    // byte 128 * 3 - 1 = 383.
    for (int32_t Row : {0, 127}) {
        uint8_t *P = nullptr;
        ASSERT_TRUE(GraphResGetScanLine(B->hGlyphImg, Row, P));
        EXPECT_EQ(P[0], 128);
        EXPECT_EQ(P[128 * 3 - 1], 128);
    }
    ASSERT_TRUE(SpcDataBuffIsValid(B->SpcBuff));
    EXPECT_EQ(SpcDataBuffGetClbrMode(B->SpcBuff), SDB_CM_MULTI);
    // The buffer is 7 wide and 5 high, so a length of 7 shows that the width was used and not the
    // height.
    EXPECT_EQ(SpcDataBuffGetSpcLen(B->SpcBuff, 0, 0), 7);
    EXPECT_EQ(B->nSpcWnd, -1);
    EXPECT_EQ(ImgBuffFindBySpcBuff(B->SpcBuff), B);
    // -1 is what a buffer without spectra holds, as NoSpc shows below, so the lookup must not
    // treat it as a handle to match.
    EXPECT_EQ(ImgBuffFindBySpcBuff(-1), nullptr);

    PImgBuffer NoSpc = NewBuff();
    ImgBuffCreate(NoSpc, 1, 4, 4, QStringLiteral("Y"), itByte, false);
    EXPECT_EQ(NoSpc->SpcBuff, -1);
}

TEST_F(ImgBuffTest, ButtonsGivenByTheConfigurationStay)
{
    for (const char *Name : {"X", "FFT"}) {
        SCOPED_TRACE(Name);
        PImgBuffer B = NewBuff();
        // Marks the button set as already configured, which keeps creation from replacing it with
        // the defaults for the name.
        B->bVisBtnToolsDefined = true;
        B->VisBtnToolsWnd.fill(false);
        // Button 3 is in neither default list and button 1 is in the normal one, so finding 3 on
        // and 1 off proves the defaults were not applied.
        B->VisBtnToolsWnd[3] = true;
        ImgBuffCreate(B, 1, 4, 4, QString::fromLatin1(Name), itByte, false);
        EXPECT_TRUE(B->VisBtnToolsWnd[3]);
        EXPECT_FALSE(B->VisBtnToolsWnd[1]);
        // The FFT buttons are shown whatever the configuration says.
        EXPECT_EQ(B->VisBtnToolsWnd[10], QString::fromLatin1(Name) == QLatin1String("FFT"));
    }
}

TEST_F(ImgBuffTest, MainBufferGrowsToTenImagesKeepingTheFirstSize)
{
    PImgBuffer B = NewBuff();
    ASSERT_TRUE(ImgBuffCreate(B, 1, 64, 48, QStringLiteral("BUFFER1"), itWord, true));
    // The size applies to new slots only: image 0 stays 64 by 48 while images 1 to 9 become 128 by
    // 128.
    ASSERT_TRUE(ImgBuffSetCount(B, 10, 128, 128));
    ASSERT_EQ(ImgBuffGetCount(B), 10);
    int32_t W = 0, H = 0;
    ImgGetSize(B, 0, W, H);
    EXPECT_EQ(W, 64);
    EXPECT_EQ(H, 48);
    for (int32_t I = 1; I < 10; ++I) {
        ImgGetSize(B, I, W, H);
        EXPECT_EQ(W, 128) << I;
        EXPECT_EQ(H, 128) << I;
    }
    // Shrinking from 10 to 8 drops the slots at the end, 8 and then 9, as the log shows. The size
    // of 1 by 1 has no new slot to apply to.
    ASSERT_TRUE(ImgBuffSetCount(B, 8, 1, 1));
    EXPECT_EQ(ImgBuffGetCount(B), 8);
    EXPECT_EQ(ExceptAddonText, QStringLiteral(" Destroy image 8 [BUFFER1]\r Destroy image 9 [BUFFER1]\r"));
    // A negative count is refused and the images stay as they are.
    EXPECT_FALSE(ImgBuffSetCount(B, -1, 1, 1));
    EXPECT_EQ(ImgBuffGetCount(B), 8);
}

TEST_F(ImgBuffTest, CountZeroOnlyEmptiesTheSlots)
{
    PImgBuffer B = NewBuff();
    ImgBuffCreate(B, 2, 5, 5, QStringLiteral("X"), itByte, true);
    const int32_t Spc = B->SpcBuff;
    // With a count of zero the name, type and spectra arguments are ignored, yet the call
    // succeeds. The old spectra handle and the place in ImgBuffAll survive.
    EXPECT_TRUE(ImgBuffCreate(B, 0, 9, 9, QStringLiteral("Other"), itRGB24, false));
    EXPECT_EQ(ImgBuffGetCount(B), 0);
    EXPECT_EQ(B->NameBuff, QStringLiteral("X"));
    EXPECT_EQ(B->iDataType, itByte);
    EXPECT_EQ(B->SpcBuff, Spc);
    EXPECT_EQ(Listed(ImgBuffAll, B), 1);
    // The images' arrays went with their slots; the spectra go at the destroy
    // (checked against the start count in TearDown).
}

// ---------------------------------------------------------------------------
// Destruction and the lists

TEST_F(ImgBuffTest, DestroyFreesEverythingAndLeavesEveryList)
{
    PImgBuffer B = NewBuff();
    ImgBuffCreate(B, 3, 6, 4, QStringLiteral("X"), itFloat32, true);
    ImgBuffListAdd(B);
    ImgBuffRegister(B, true);
    // The second registration adds a second entry for the same buffer. Destroying must remove
    // both, or IsLive below still finds one.
    ImgBuffRegister(B, false);
    // Both handles are copied now because destroying sets the fields to -1, and the old numbers
    // are needed to ask whether the objects are gone.
    const int32_t Glyph = B->hGlyphImg;
    const int32_t Spc = B->SpcBuff;

    ImgBuffDestroy(B);
    EXPECT_EQ(ExceptAddonText, QStringLiteral("Destroying buffer: X (3)\r\n"
                                              " Destroy image 0 [X]\r"
                                              " Destroy image 1 [X]\r"
                                              " Destroy image 2 [X]\r"));
    EXPECT_EQ(ImgBuffGetCount(B), 0);
    EXPECT_EQ(B->IndDataCube, -1);
    EXPECT_EQ(B->hGlyphImg, -1);
    EXPECT_FALSE(GraphResIsBitmap(Glyph));
    EXPECT_EQ(B->SpcBuff, -1);
    EXPECT_FALSE(SpcDataBuffIsValid(Spc));
    EXPECT_EQ(Listed(ImgBuffAll, B), 0);
    EXPECT_EQ(Listed(ImgBuffList, B), 0);
    EXPECT_FALSE(IsLive(B));
    EXPECT_EQ(ArraysInUse(), FBaseArrays);
    EXPECT_EQ(B->NameBuff, QStringLiteral("X"));

    ExceptAddonText.clear();
    // The buffer object outlives its destruction, so a second call is allowed: it logs a count of
    // 0 and no image lines.
    ImgBuffDestroy(B);
    EXPECT_EQ(ExceptAddonText, QStringLiteral("Destroying buffer: X (0)\r\n"));
}

TEST_F(ImgBuffTest, AFreedSpectraBufferIsNeverFreedAgain)
{
    // A is destroyed through its count, grows again and is destroyed: the
    // spectra slot it once had now belongs to B and must survive.
    PImgBuffer A = NewBuff();
    PImgBuffer B = NewBuff();
    ImgBuffCreate(A, 2, 8, 8, QStringLiteral("A"), itWord, true);
    // Setting the count to zero here frees the spectra and resets the handle to -1, unlike
    // ImgBuffCreate with a count of zero, which keeps them.
    ImgBuffSetCount(A, 0, 8, 8);
    EXPECT_EQ(A->SpcBuff, -1);
    ImgBuffCreate(B, 1, 8, 8, QStringLiteral("B"), itWord, true);
    ImgBuffSetCount(A, 3, 8, 8);
    ImgBuffDestroy(A);
    EXPECT_TRUE(SpcDataBuffIsValid(B->SpcBuff));
    EXPECT_EQ(ImgBuffFindBySpcBuff(B->SpcBuff), B);
}

TEST_F(ImgBuffTest, CreatingALiveBufferAgainListsItOnceAndLosesNothing)
{
    PImgBuffer B = NewBuff();
    ImgBuffCreate(B, 2, 8, 8, QStringLiteral("X"), itWord, true);
    ImgBuffCreate(B, 3, 4, 4, QStringLiteral("Y"), itByte, true);
    EXPECT_EQ(Listed(ImgBuffAll, B), 1);
    EXPECT_EQ(ImgBuffGetCount(B), 3);
    // Image 0 existed in the first creation as itWord. Finding itByte shows that its array was
    // replaced, not reused.
    EXPECT_EQ(ArrGetItemType(B->ImgArr[0].hImgZ), itByte);
    ImgBuffDestroy(B);
    EXPECT_EQ(Listed(ImgBuffAll, B), 0);
    // Nothing of the first creation is left behind either.
    EXPECT_EQ(ArraysInUse(), FBaseArrays);
}

TEST_F(ImgBuffTest, BufferListsHoldNoDestroyedBuffer)
{
    PImgBuffer A = NewBuff();
    PImgBuffer M = NewBuff();
    PImgBuffer B = NewBuff();
    // All three share one name, so the indexes checked below can only come from comparing
    // pointers.
    for (PImgBuffer X : {A, M, B})
        ImgBuffCreate(X, 1, 4, 4, QStringLiteral("L"), itByte, false);
    ImgBuffList.clear();
    EXPECT_EQ(ImgBuffListAdd(A), 0);
    MainImgBuffListIndex = ImgBuffListAdd(M);
    EXPECT_EQ(ImgBuffListAdd(B), 2);
    EXPECT_EQ(ImgBuffListAdd(B), 2); // never twice
    ImgBuffListDelete(0);            // entries stay
    EXPECT_EQ(ImgBuffList.size(), 3u);

    // A sat at index 0 and M, the main buffer, at 1. Removing A moves M to 0, and
    // MainImgBuffListIndex has to move with it or it would point at B.
    ImgBuffDestroy(A);
    EXPECT_EQ(ImgBuffList, (std::vector<PImgBuffer>{M, B}));
    EXPECT_EQ(MainImgBuffListIndex, 0);
    EXPECT_EQ(ImgBuffListIndexOf(B), 1);
    EXPECT_EQ(ImgBuffListIndexOf(A), -1);
}

TEST_F(ImgBuffTest, RegisterAndUnregisterTakeTheFirstEntry)
{
    PImgBuffer A = NewBuff();
    PImgBuffer B = NewBuff();
    // The list may already hold entries, so positions are counted from its present size.
    const size_t Start = LiveImgBuffs.size();
    ImgBuffRegister(A, false);
    ImgBuffRegister(B, true);
    ImgBuffRegister(A, true);
    // The entries are A (not destroyable), B, A (destroyable). Removing the first A leaves B and
    // then the A whose flag is -1, which the checks below identify.
    ImgBuffUnregister(A);
    ASSERT_EQ(LiveImgBuffs.size(), Start + 2);
    EXPECT_EQ(LiveImgBuffs[Start].ImgBuff, B);
    EXPECT_EQ(LiveImgBuffs[Start + 1].ImgBuff, A);
    EXPECT_EQ(LiveImgBuffs[Start + 1].bIsCanBeDestroyed, -1);
    ImgBuffUnregister(nullptr); // not there: nothing
    EXPECT_EQ(LiveImgBuffs.size(), Start + 2);
    ImgBuffUnregister(A);
    ImgBuffUnregister(B);
    EXPECT_EQ(LiveImgBuffs.size(), Start);
}

// ---------------------------------------------------------------------------
// Small operations

TEST_F(ImgBuffTest, ActiveIndexAndDataTypeTellTheWindows)
{
    PImgBuffer B = NewBuff();
    ImgBuffCreate(B, 3, 4, 4, QStringLiteral("X"), itWord, false);
    const intptr_t P = reinterpret_cast<intptr_t>(B);
    // Discards what creation posted, so the comparisons below see only the events of the calls
    // they test.
    Delivered();

    ImgBuffSetActive(B, 2);
    EXPECT_TRUE(FEvents.Log.empty()); // posted, not sent
    EXPECT_EQ(Delivered(), (std::vector<TRecEvent>{{EvtBufActiveChanged, P, 2}}));
    // Setting the same index again still posts an event, but the previous index stays 0 and does
    // not become 2.
    ImgBuffSetActive(B, 2);
    EXPECT_EQ(Delivered(), (std::vector<TRecEvent>{{EvtBufActiveChanged, P, 2}}));
    EXPECT_EQ(ImgBuffGetActive(B), 2);
    EXPECT_EQ(ImgBuffGetPrevActive(B), 0);
    ImgBuffSetActive(B, 1);
    EXPECT_EQ(ImgBuffGetPrevActive(B), 2);
    Delivered();

    ImgBuffSetDataType(B, itRGB24);
    // This event is sent at once, so Take finds it without a delivery step, unlike the posted
    // change of the active index.
    EXPECT_EQ(FEvents.Take(), (std::vector<TRecEvent>{{EvtBufDataTypeChanged, P, itRGB24}}));
    EXPECT_EQ(B->iDataType, itRGB24);
    EXPECT_EQ(ArrGetItemType(B->ImgArr[0].hImgZ), itWord); // not converted

    ImgBuffSetScanImg(B, 7);
    EXPECT_EQ(ImgBuffGetScanImg(B), 7);
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(ImgBuffTest, RenameRefusesTheNameOfAnotherListedBuffer)
{
    PImgBuffer A = NewBuff();
    PImgBuffer B = NewBuff();
    PImgBuffer Unlisted = NewBuff();
    A->NameBuff = QStringLiteral("One");
    B->NameBuff = QStringLiteral("Two");
    Unlisted->NameBuff = QStringLiteral("Three");
    // Only listed buffers block a name. Unlisted is left out, so its name Three remains free for
    // A.
    ImgBuffList = {A, B};
    // A buffer does not collide with itself, so changing only the case of its own name passes,
    // while "two" is refused because of B.
    EXPECT_TRUE(ImgBuffRename(A, QStringLiteral("ONE")));
    EXPECT_EQ(A->NameBuff, QStringLiteral("ONE"));
    EXPECT_FALSE(ImgBuffRename(A, QStringLiteral("two")));
    EXPECT_EQ(A->NameBuff, QStringLiteral("ONE"));
    EXPECT_TRUE(ImgBuffRename(A, QStringLiteral("Three")));
    EXPECT_FALSE(ImgBuffRename(nullptr, QStringLiteral("Four")));
}

TEST_F(ImgBuffTest, DataSizeAndLockQueries)
{
    PImgBuffer B = NewBuff();
    EXPECT_FALSE(ImgBuffHasData(B));
    EXPECT_FALSE(ImgBuffSizeDiffers(B, 1, 1));
    ImgBuffCreate(B, 3, 6, 4, QStringLiteral("X"), itByte, false);
    EXPECT_FALSE(ImgBuffHasData(B));
    EXPECT_FALSE(ImgBuffSizeDiffers(B, 6, 4));
    EXPECT_TRUE(ImgBuffSizeDiffers(B, 6, 5));

    // Set on the last of three images, so a check that looked only at the first or the active one
    // would miss it.
    B->ImgArr[2].DataHdrImg.bIsStatDefined = -1;
    EXPECT_TRUE(ImgBuffHasData(B));
    B->ImgArr[2].DataHdrImg.bIsStatDefined = 0;
    const int32_t H = B->ImgArr[1].hImgZ;
    ASSERT_TRUE(ArrOpenSession(H, ArrSessionWrite));
    ArrFillInt(H, 0); // all-zero data is data
    ArrCloseSession(H, ArrSessionWrite);
    EXPECT_TRUE(ImgBuffHasData(B));

    B->ImgArr[0].OprHdrImg.LockImg = -1;
    B->ImgArr[2].OprHdrImg.LockImg = -1;
    // Counting runs from the given index to the end. With images 0 and 2 locked, -5 acts as 0 and
    // gives 2, 1 gives 1, and 3, just past the end, gives 0.
    EXPECT_EQ(ImgBuffCountLocked(B, -5), 2);
    EXPECT_EQ(ImgBuffCountLocked(B, 1), 1);
    EXPECT_EQ(ImgBuffCountLocked(B, 3), 0);
    B->ImgArr[0].OprHdrImg.LockImg = 0;
    B->ImgArr[2].OprHdrImg.LockImg = 0;
}

// ---------------------------------------------------------------------------
// The resize handler

TEST_F(ImgBuffTest, ResizeWritesTheSizeIntoTheImageThatHoldsTheArray)
{
    PImgBuffer B = NewBuff();
    ImgBuffCreate(B, 2, 8, 8, QStringLiteral("X"), itWord, false);
    ImgSetSize(B, 1, 16, 16, -1);
    // The two images change places, as the Buffers window does when it moves
    // or deletes images.
    std::swap(B->ImgArr[0], B->ImgArr[1]);
    // Slot 0 now holds the array that was created for slot 1. The handler has to find the image by
    // its array: a remembered slot number would write 20 by 10 into the wrong header.
    ASSERT_TRUE(ArrResize(B->ImgArr[0].hImgZ, 20, 10, 1));
    EXPECT_EQ(B->ImgArr[0].DataHdrImg.Xsize, 20);
    EXPECT_EQ(B->ImgArr[0].DataHdrImg.Ysize, 10);
    EXPECT_EQ(B->ImgArr[1].DataHdrImg.Xsize, 8);
    EXPECT_EQ(B->ImgArr[1].DataHdrImg.Ysize, 8);

    ASSERT_TRUE(ArrResize(B->ImgArr[1].hImgZ, 3, 2, 1));
    EXPECT_EQ(B->ImgArr[1].DataHdrImg.Xsize, 3);
    EXPECT_EQ(B->ImgArr[0].DataHdrImg.Xsize, 20);
}

TEST_F(ImgBuffTest, ResizeHandlerIgnoresArraysOfOtherOwners)
{
    int32_t H = -1;
    ASSERT_TRUE(ArrCreate(H, 4, 4, 1, itByte, 0));
    // A block of another owner, as long as an image reference.
    void *Block = std::calloc(1, sizeof(TImgArrRef));
    // The zeroed block has the length of a TImgArrRef, so length alone must not lead the resize
    // handler to take it for an image's reference.
    ArrSetUserParams(H, Block);
    EXPECT_TRUE(ArrResize(H, 5, 5, 1));
    ArrFree(H);
}

// ---------------------------------------------------------------------------
// Nothing is left behind

TEST_F(ImgBuffTest, EveryPixelTypeLeavesNoDataArrayBehind)
{
    for (int32_t T : {itByte, itWord, itFloat32, itFloat64, itRGB24, itRGB48, itRGBF32}) {
        SCOPED_TRACE(T);
        PImgBuffer A = NewBuff();
        PImgBuffer B = NewBuff();
        ASSERT_TRUE(ImgBuffCreate(A, 3, 9, 7, QStringLiteral("A"), T, true));
        ASSERT_TRUE(ImgBuffCreate(B, 2, 5, 5, QStringLiteral("B"), T, true));
        const int32_t H = A->ImgArr[0].hImgZ;
        ASSERT_TRUE(ArrOpenSession(H, ArrSessionWrite));
        ArrFillInt(H, 3);
        ArrCloseSession(H, ArrSessionWrite);

        EXPECT_TRUE(ImgSetSize(A, 0, 12, 5, -1));
        // The target type is picked to differ from T in every round, so this call always changes
        // the type along with the size.
        EXPECT_TRUE(ImgSetSize(A, 1, 4, 4, T == itWord ? itByte : itWord));
        ImgClear(A, 2, 6, 6);
        ImgCopyHeader(B, 0, A, 0);
        ImgCopyViewSettings(B, 1, A, 0);
        ImgCopyFileHdr(B, 1, A, 1);
        EXPECT_TRUE(ImgBuffSetCount(A, 6, 3, 3));
        EXPECT_TRUE(ImgBuffSetCount(A, 2, 3, 3));
        // Emptied after receiving copied headers and settings, then grown again, so anything those
        // copies left in the old slots would show up in the count.
        ImgBuffSetCount(B, 0, 1, 1);
        EXPECT_TRUE(ImgBuffSetCount(B, 2, 3, 3));
        EXPECT_TRUE(ImgBuffCreate(A, 2, 4, 4, QStringLiteral("A"), T, true));

        ImgBuffDestroy(A);
        ImgBuffDestroy(B);
        // Checked inside the loop as well as in TearDown, so a leak is reported with the pixel
        // type that caused it.
        EXPECT_EQ(ArraysInUse(), FBaseArrays);
    }
}

} // namespace
