/*
 * Exercises the operations on an image buffer's list: resizing, deleting, selecting, searching,
 * activating, swapping, drawing list items, and writing and parsing text references. Tests build
 * small buffers through a shared fixture, call an operation, then compare buffer state, list
 * widget, pixels or recorded events with literal expectations. Reading the delivered events also
 * uses them up, so tests drain them once after their setup and again after the call under test.
 * Images carry their original index as their name, which shows afterwards which ones survived and
 * where they went. A derived fixture adds a real list widget that must outlive the buffers
 * pointing to it.
 */
#include "TestUtil.h"
#include "imagebuffer/ImgList_L.h"

#include "EventRecorder.h"
#include "MessageCatcher.h"
#include "TestBuffers.h"

#include "app/Main_U.h"
#include "core/Array_L.h"
#include "core/Sensor_H.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgZoom_L.h"
#include "imagebuffer/Img_L.h"
#include "services/EventProc_L.h"
#include "services/Resource_F.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QImage>
#include <QtGui/QPicture>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using testutil::TRecEvent;

// Fills a whole data array with one value inside a write session. The assertion returns from this
// helper only, so a test goes on even if the session could not be opened.
void FillData(int32_t H, uint8_t Value)
{
    ASSERT_TRUE(ArrOpenSession(H, ArrSessionWrite));
    ArrFillInt(H, Value);
    ArrCloseSession(H, ArrSessionWrite);
}

using testutil::TMessageCatcher;

// Common fixture. The recorder is declared before the buffers because they are constructed from a
// reference to it, and members are destroyed in reverse order, so the recorder outlives them.
class ImgListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FEvents.Attach({.RecordWindow = false});
    }

    void TearDown() override
    {
        // The swap test stores addresses of its own local integers as window pointers. Those
        // locals are gone by now, so the pointers are nulled while the buffers are being cleared,
        // before anything could take them for windows.
        FBuffs.Clear([](PImgBuffer B) {
            for (tImg &S : B->ImgArr)
                S.OprHdrImg.ImgForm = nullptr; // test windows are only markers
        });
        // These are globals that the drawing tests change. They go back to fixed values here so
        // that the outcome of a test does not depend on which one ran before it.
        ImgListShowPreview = true;
        ImgListPreviewIndex = 0;
        ImgListShowDetails = true;
        // The result is dropped on purpose: the call only uses up what clearing the buffers may
        // have posted.
        FEvents.Delivered();
    }

    // Images named "0", "1" ... so that their order can be read back.
    PImgBuffer NewBuff(int32_t Count, int32_t W = 8, int32_t H = 6, int32_t Type = itByte)
    {
        PImgBuffer B = FBuffs.New(QStringLiteral("LISTTEST"), Count, W, H, Type);
        for (int32_t I = 0; I < Count; ++I)
            B->ImgArr[size_t(I)].OprHdrImg.NameImg = QString::number(I);
        return B;
    }

    // Reads the names in slot order. After a deletion or swap, {"0", "2"} means that image 2 now
    // sits at index 1.
    static QStringList Names(PImgBuffer B)
    {
        QStringList L;
        for (const tImg &S : B->ImgArr)
            L << S.OprHdrImg.NameImg;
        return L;
    }

    // Adds to the present selection; images not listed keep their mark.
    static void Select(PImgBuffer B, std::initializer_list<int32_t> Indexes)
    {
        for (int32_t I : Indexes)
            ImgSetSelected(B, I, true);
    }

    static void Lock(PImgBuffer B, std::initializer_list<int32_t> Indexes)
    {
        for (int32_t I : Indexes)
            ImgSetLocked(B, I, true);
    }

    // Events delivered so far, the queued ones included.
    std::vector<TRecEvent> Delivered() { return FEvents.Delivered(); }
    static std::vector<intptr_t> Ids(const std::vector<TRecEvent> &Events)
    {
        return testutil::EventIds(Events);
    }

    // Recorded events carry the buffer pointer as an integer in their first parameter, so expected
    // events need the same conversion.
    static intptr_t P(PImgBuffer B) { return reinterpret_cast<intptr_t>(B); }

    testutil::TEventRecorder FEvents;
    testutil::TTestBuffers FBuffs{FEvents};
    // Bound to the shared sensor header for the life of the fixture, because the test for added
    // images overwrites its width and height and does not put them back itself.
    testutil::TKeep<tSensorHdr> FKeepSensor{*ActSensorHdr};
};

// Compared character for character, including the carriage return, both with the text returned by
// the check and with the message shown to the user.
const QString Refusal = QStringLiteral("Can not resize buffer!\rUnlock images.");

// ---------------------------------------------------------------------------
// Resizing

TEST_F(ImgListTest, ResizeRefusalByLocks)
{
    PImgBuffer B = NewBuff(4);
    // With image 2 locked, a count of 2 keeps indexes 0 and 1 and would lose it, while a count of
    // 3 keeps 0 to 2 and is allowed.
    Lock(B, {2});
    struct TCase {
        int32_t Count;
        bool CheckAll, TypeChanged, Refused;
    };
    const TCase Cases[] = {
        {2, false, false, true},  // cuts off the locked image
        {3, false, false, false}, // keeps it
        {6, false, false, false},
        {6, true, false, true},   // every lock counts
        {4, false, true, true},   // a new type touches every image
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Count);
        // An empty string is the answer for "allowed"; a refusal is reported as the message text
        // itself.
        EXPECT_EQ(ImgBuffCheckResize(B, C.Count, C.CheckAll, C.TypeChanged),
                  C.Refused ? Refusal : QString());
    }
}

TEST_F(ImgListTest, RefusedResizeShowsTheTextAndKeepsEveryImage)
{
    PImgBuffer B = NewBuff(4);
    Lock(B, {3});
    // Uses up the events of creating and locking, so the emptiness check at the end speaks for the
    // refused call alone.
    Delivered();
    // Has to exist before the call, since it collects the message that the refusal shows.
    TMessageCatcher Box;
    EXPECT_FALSE(ImgBuffSetSize(B, 2, 8, 6, false, false));
    EXPECT_EQ(Box.Messages, QStringList{Refusal});
    EXPECT_EQ(Names(B), (QStringList{"0", "1", "2", "3"}));
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(ImgListTest, ResizeSendsBufferEventAtOnce)
{
    PImgBuffer B = NewBuff(2);
    EXPECT_TRUE(ImgBuffSetSize(B, 3, 10, 7, false, true));
    // Sent, not queued: the record is there before any delivery.
    ASSERT_FALSE(FEvents.Log.empty());
    // The event carries the new count and size, here 3 images of 10 x 7. The log is read directly
    // because Delivered() would also bring in queued events and hide the difference.
    EXPECT_EQ(FEvents.Log.back(), (TRecEvent{EvtBufResized, P(B), 3, 10, 7, 1.0}));
    int32_t W = 0, H = 0;
    // Index 2 is the image that growing from 2 to 3 added, so this checks that new images get the
    // requested size.
    ImgGetSize(B, 2, W, H);
    EXPECT_EQ(W, 10);
    EXPECT_EQ(H, 7);
}

TEST_F(ImgListTest, ShrinkingKeepsTheActiveImageInsideWithoutAList)
{
    PImgBuffer B = NewBuff(5);
    // The active index 4 lies outside the two images that remain, so it must fall back to the last
    // one, 1. No list widget is attached, so the correction cannot depend on one.
    ImgBuffSetActive(B, 4);
    ASSERT_TRUE(ImgBuffSetSize(B, 2, 8, 6, false, false));
    EXPECT_EQ(B->iActImg, 1);
}

TEST_F(ImgListTest, ResizeAllStopsAtTheFirstLockedImage)
{
    PImgBuffer B = NewBuff(4);
    Lock(B, {2});
    Delivered();
    TMessageCatcher Box;
    EXPECT_FALSE(ImgBuffResizeAll(B, 12, 9));
    EXPECT_EQ(Box.Messages.size(), 1);
    int32_t W = 0, H = 0;
    // The pass is not rolled back: images before the locked one keep their new width although the
    // call reports failure.
    for (int32_t I : {0, 1}) {
        ImgGetSize(B, I, W, H);
        EXPECT_EQ(W, 12) << I;
    }
    // Image 3 is not locked, yet it keeps its old width too, because the pass ended at image 2.
    for (int32_t I : {2, 3}) {
        ImgGetSize(B, I, W, H);
        EXPECT_EQ(W, 8) << I;
    }
    // Other events may be delivered as well, so only the resize events are compared. There must be
    // one for image 0 and one for image 1, in that order, and none for the images left alone.
    std::vector<TRecEvent> Resized;
    for (const TRecEvent &E : Delivered())
        if (E.Id == EvtBufImgResized)
            Resized.push_back(E);
    EXPECT_EQ(Resized, (std::vector<TRecEvent>{{EvtBufImgResized, P(B), 0}, {EvtBufImgResized, P(B), 1}}));
}

TEST_F(ImgListTest, ClearAllSelectedOnlyClearsTheSelection)
{
    PImgBuffer B = NewBuff(3);
    // Every image needs data first; otherwise an image that was never cleared could not be told
    // from a cleared one.
    for (const tImg &S : B->ImgArr)
        FillData(S.hImgZ, 7);
    Select(B, {1});
    ImgBuffSetActive(B, 2);
    Delivered();
    ImgBuffClearAll(B, true);
    EXPECT_FALSE(ImgIsEmpty(B, 0));
    EXPECT_TRUE(ImgIsEmpty(B, 1));
    EXPECT_FALSE(ImgIsEmpty(B, 2));
    const auto Events = Delivered();
    ASSERT_FALSE(Events.empty());
    // The histogram refresh names the active image 2, not image 1 that was cleared. The position
    // in the sequence is left open, so only its presence is checked.
    EXPECT_NE(std::find(Events.begin(), Events.end(), TRecEvent{EvtBufHistRefresh, P(B), 2}),
              Events.end());
}

TEST_F(ImgListTest, BusyFlagStopsClearAllAndResizeAll)
{
    PImgBuffer B = NewBuff(2);
    for (const tImg &S : B->ImgArr)
        FillData(S.hImgZ, 7);
    // The flag is global and must be lowered again before the test ends, or later tests would find
    // their operations blocked as well.
    ImgBusyFlag = 1;
    ImgBuffClearAll(B, false);
    const bool Resized = ImgBuffResizeAll(B, 12, 9);
    ImgBusyFlag = 0;
    EXPECT_FALSE(Resized);
    int32_t W = 0, H = 0;
    for (int32_t I : {0, 1}) {
        EXPECT_FALSE(ImgIsEmpty(B, I)) << I;
        ImgGetSize(B, I, W, H);
        EXPECT_EQ(W, 8) << I;
    }
}

// ---------------------------------------------------------------------------
// Deleting and adding

TEST_F(ImgListTest, DeletingSelectedImagesKeepsTheOthersInOrder)
{
    PImgBuffer B = NewBuff(6);
    Select(B, {1, 3, 4});
    Lock(B, {3});
    // An index of -1 means the selected images. Of 1, 3 and 4 the locked 3 is spared, so 1 and 4
    // go and image "3" moves from index 3 to index 2, where the checks below look for it.
    EXPECT_TRUE(ImgBuffDeleteImages(B, -1));
    EXPECT_EQ(Names(B), (QStringList{"0", "2", "3", "5"}));
    // The locked one stays and loses its selection.
    EXPECT_FALSE(ImgIsSelected(B, 2));
    EXPECT_TRUE(ImgIsLocked(B, 2));
}

TEST_F(ImgListTest, DeletingEverySelectedImageKeepsImageZero)
{
    PImgBuffer B = NewBuff(4);
    // Selects from index 0 to the end, so the deletion is asked to empty the buffer. A buffer
    // keeps at least one image, and that is image 0 even though it is selected and unlocked.
    ImgBuffSetSelectedFrom(B, true, 0);
    EXPECT_TRUE(ImgBuffDeleteImages(B, -1));
    EXPECT_EQ(Names(B), QStringList{"0"});
    // The only image stays as well.
    EXPECT_TRUE(ImgBuffDeleteImages(B, 0));
    EXPECT_EQ(Names(B), QStringList{"0"});
}

TEST_F(ImgListTest, DeletingOneImage)
{
    PImgBuffer B = NewBuff(4);
    Lock(B, {1});
    // The result is true even though nothing was removed, and the same holds for index 9 below.
    // Callers that need to know whether an image went must compare the counts.
    EXPECT_TRUE(ImgBuffDeleteImages(B, 1)); // locked: stays
    EXPECT_EQ(Names(B).size(), 4);
    EXPECT_TRUE(ImgBuffDeleteImages(B, 2));
    EXPECT_EQ(Names(B), (QStringList{"0", "1", "3"}));
    EXPECT_TRUE(ImgBuffDeleteImages(B, 9)); // no such image
    EXPECT_EQ(Names(B).size(), 3);
}

TEST_F(ImgListTest, DeletingTheActiveLastImageActivatesTheNewLastAndPostsForIt)
{
    PImgBuffer B = NewBuff(3);
    ImgBuffSetActive(B, 2);
    Delivered();
    // Nothing is selected, so -1 falls back to the active image, which is 2 here.
    EXPECT_TRUE(ImgBuffDeleteImages(B, -1));
    EXPECT_EQ(Names(B), (QStringList{"0", "1"}));
    EXPECT_EQ(B->iActImg, 1);
    for (const TRecEvent &E : Delivered()) {
        // The second parameter of this event is an image index. Two images remain, so 2 or more
        // would send a receiver to a slot that no longer exists.
        if (E.Id == 1013) {
            EXPECT_LT(E.P2, 2) << "data change posted for an image that is gone";
        }
    }
}

TEST_F(ImgListTest, AddImageTakesTheSensorSize)
{
    PImgBuffer B = NewBuff(1);
    // The buffer was made with 8 x 6 images, so 20 x 11 can only come from the sensor header.
    // Images of one buffer may therefore differ in size.
    ActSensorHdr->WidthImg = 20;
    ActSensorHdr->HeightImg = 11;
    EXPECT_TRUE(ImgBuffAddImage(B));
    int32_t W = 0, H = 0;
    ASSERT_TRUE(ImgGetSize(B, 1, W, H));
    EXPECT_EQ(W, 20);
    EXPECT_EQ(H, 11);
}

TEST_F(ImgListTest, RenameUnsavedNamesOnlyUnsavedImagesWithData)
{
    PImgBuffer B = NewBuff(4);
    for (int32_t I : {0, 1, 2})
        FillData(B->ImgArr[size_t(I)].hImgZ, 1);
    Lock(B, {1});
    // Each image but the first fails one condition: 1 is locked, 2 has a file extension and so
    // counts as saved, and 3 has no data. Only image 0 is renamed, and the "#" is dropped from the
    // name.
    B->ImgArr[2].OprHdrImg.FileExt = QStringLiteral(".tif");
    ImgBuffRenameUnsaved(B, QStringLiteral("Shot#5"));
    EXPECT_EQ(Names(B), (QStringList{"Shot5", "1", "2", "3"}));
}

// ---------------------------------------------------------------------------
// Selection and searches

TEST_F(ImgListTest, SelectionCounts)
{
    PImgBuffer B = NewBuff(5);
    ImgBuffSetSelectedFrom(B, true, 3);
    // Indexes 3 and 4 were selected; inverting from 0 turns that into 0, 1 and 2.
    ImgBuffInvertSelectionFrom(B, -4); // negative: from 0
    EXPECT_EQ(ImgBuffGetSelectedList(B), (QVector<int32_t>{0, 1, 2}));
    EXPECT_EQ(ImgBuffCountSelected(B, 1), 2);
    EXPECT_EQ(ImgBuffCountSelected(B, 7), 0);

    Lock(B, {2, 4});
    // The last argument restricts the count to selected images. Images 0, 1 and 2 are selected and
    // 2 is locked, which leaves 2.
    EXPECT_EQ(ImgBuffCountUnlocked(B, 0, true), 2);
    // No image from index 3 on is selected, yet the answer is 1, the same as without the
    // restriction. A nonzero count therefore does not prove that the range holds a selected image.
    EXPECT_EQ(ImgBuffCountUnlocked(B, 3, true), 1);
    EXPECT_EQ(ImgBuffCountUnlocked(B, 0, false), 3);
    EXPECT_EQ(ImgBuffCountUnlocked(B, 3, false), 1);
    EXPECT_EQ(ImgBuffCountUnlocked(B, 9, false), 0);
}

TEST_F(ImgListTest, SelectedListWithoutSelectionIsTheActiveImage)
{
    PImgBuffer B = NewBuff(4);
    ImgBuffSetActive(B, 2);
    // With no selection the list holds the active image, so callers get something to work on.
    EXPECT_EQ(ImgBuffGetSelectedList(B), QVector<int32_t>{2});
}

TEST_F(ImgListTest, FindNextByMark)
{
    PImgBuffer B = NewBuff(5);
    Lock(B, {1, 3});
    Select(B, {1, 3});
    struct TCase {
        bool ByLock;
        int32_t From;
        bool Wanted, Wrap, Found;
        int32_t Index;
    };
    // The search starts after the given index: from 1 it finds 3, and -1 starts at image 0. With
    // wrapping from 3 it passes 4, then 0, and stops at 1.
    const TCase Cases[] = {
        {true, 1, true, false, true, 3},
        {true, 3, true, false, false, 3}, // no wrap from inside the buffer
        {true, 4, true, false, true, 1},  // but the lock search restarts past the end
        {false, 3, true, false, false, 3}, // the selection search does not
        {false, 4, true, false, false, 4},
        {false, 4, true, true, true, 1},
        {false, 3, true, true, true, 1},  // wraps to the images before
        {false, 0, false, false, true, 2},
        {true, -1, false, false, true, 0},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.ByLock << " " << C.From << " " << C.Wanted << C.Wrap);
        // The index is both start and result. A failed search must leave it unchanged, which is
        // why the failing cases expect their own starting value.
        int32_t I = C.From;
        const bool R = C.ByLock ? ImgBuffFindNextByLock(B, I, C.Wanted, C.Wrap)
                                : ImgBuffFindNextBySelection(B, I, C.Wanted, C.Wrap);
        EXPECT_EQ(R, C.Found);
        EXPECT_EQ(I, C.Index);
    }
    // Nothing with the wanted mark at all.
    PImgBuffer E = NewBuff(2);
    int32_t I = 0;
    EXPECT_FALSE(ImgBuffFindNextByLock(E, I, true, true));
    EXPECT_FALSE(ImgBuffFindNextBySelection(E, I, true, true));
    EXPECT_EQ(I, 0);
}

TEST_F(ImgListTest, FindBySelectionGivesMinusOneWhenNothingMatches)
{
    PImgBuffer B = NewBuff(3);
    Select(B, {0});
    // This search includes its starting index, so from 0 it finds 0. The "next" search below
    // begins after it: from 0 it finds nothing, and -1 is needed to reach image 0.
    EXPECT_EQ(ImgBuffFindBySelection(B, true, 0), 0);
    EXPECT_EQ(ImgBuffFindBySelection(B, true, 1), -1);
    EXPECT_EQ(ImgBuffFindBySelection(B, false, 0), 1);
    EXPECT_EQ(ImgBuffFindBySelection(B, false, 5), -1);
    int32_t I = 0;
    EXPECT_FALSE(ImgBuffFindNextSelected(B, 0, I));
    EXPECT_TRUE(ImgBuffFindNextSelected(B, -1, I));
    EXPECT_EQ(I, 0);
}

TEST_F(ImgListTest, FrameRate)
{
    PImgBuffer B = NewBuff(1);
    // The sign is dropped, so -25 is stored as 25.
    ImgBuffSetFrameRate(B, -25);
    EXPECT_EQ(ImgBuffGetFrameRate(B), 25.0);
    ImgBuffSetFrameRate(B, 0);
    EXPECT_EQ(ImgBuffGetFrameRate(B), 18.0);
    // Not zero as a double, but too small for single precision, where it rounds to 0. It must give
    // the same 18.0 as a plain zero.
    ImgBuffSetFrameRate(B, 1e-46);
    EXPECT_EQ(ImgBuffGetFrameRate(B), 18.0);
}

// ---------------------------------------------------------------------------
// Activation and exchange

TEST_F(ImgListTest, SelectClampsAndLeavesAnEmptyBufferAlone)
{
    PImgBuffer B = NewBuff(3);
    ImgBuffSelect(B, 9);
    EXPECT_EQ(B->iActImg, 2);
    ImgBuffSelect(B, -1); // the active image
    EXPECT_EQ(B->iActImg, 2);

    tImgBuff Empty;
    // The record is built by hand without images. It gets the recorder's server so that a wrongly
    // sent event would show up in the log instead of passing unnoticed.
    Empty.BufferServerID = FEvents.BufSrv;
    Delivered();
    ImgBuffSelect(&Empty, 0);
    ImgBuffActivate(&Empty, 1, 1);
    EXPECT_EQ(Empty.iActImg, 0);
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(ImgListTest, ActivationPostsItsEventsInOrder)
{
    PImgBuffer B = NewBuff(3);
    B->flgSingleForm = 0;
    Delivered();
    ImgBuffActivate(B, 2, 0);
    EXPECT_EQ(B->iActImg, 2);
    EXPECT_EQ(B->iPrevActImg, 0);
    const auto Events = Delivered();
    // The order is part of the contract, so the whole sequence is compared rather than the
    // presence of single events.
    EXPECT_EQ(Ids(Events), (std::vector<intptr_t>{1026, 1001, 1009, 1006}));
    for (const TRecEvent &E : Events) {
        EXPECT_EQ(E.P1, P(B));
        EXPECT_EQ(E.P2, 2);
    }
    // The active image again: nothing.
    ImgBuffActivate(B, 2, 1);
    // Nothing is sent although the last argument differs from the first call; being active already
    // is enough to skip the work.
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(ImgListTest, SingleWindowActivationHandsOverZoomAndShowsTheImage)
{
    PImgBuffer B = NewBuff(3);
    B->flgSingleForm = -1;
    // Image 0 is active at first. Its zoom of -3 must replace image 1's own 2 on activation.
    ImgSetZoom(B, 0, -3);
    ImgSetZoom(B, 1, 2);
    Delivered();
    ImgBuffActivate(B, 1, 0);
    EXPECT_EQ(ImgGetZoom(B, 1), -3);
    const auto Events = Delivered();
    EXPECT_NE(std::find(Events.begin(), Events.end(), TRecEvent{EvtBufShowImage, P(B), 1, 1}),
              Events.end());
    const auto I = Ids(Events);
    // Only the tail is compared, since other events, such as the one that shows the image, may
    // come before these three.
    EXPECT_EQ(std::vector<intptr_t>(I.end() - 3, I.end()), (std::vector<intptr_t>{1001, 1009, 1006}));
}

TEST_F(ImgListTest, SwapExchangesImagesButNotWindows)
{
    PImgBuffer B = NewBuff(6);
    int W2 = 0, W5 = 0;
    // Two different addresses serve as window markers. They are compared but never used as
    // windows.
    B->ImgArr[2].OprHdrImg.ImgForm = reinterpret_cast<TImgWnd *>(&W2);
    B->ImgArr[5].OprHdrImg.ImgForm = reinterpret_cast<TImgWnd *>(&W5);
    Select(B, {5});
    const QPicture *Overlay5 = B->ImgArr[5].OprHdrImg.OverlayImg;
    const QImage *Preview5 = B->ImgArr[5].OprHdrImg.PreviewBmp;
    const QImage *Preview2 = B->ImgArr[2].OprHdrImg.PreviewBmp;
    const int32_t Data5 = B->ImgArr[5].hImgZ;
    Delivered();

    ImgBuffSwapImages(B, 2, 5);
    EXPECT_EQ(Names(B), (QStringList{"0", "1", "5", "3", "4", "2"}));
    // A window belongs to its slot, so both markers stay where they were while name, data,
    // drawings and selection change places.
    EXPECT_EQ(B->ImgArr[2].OprHdrImg.ImgForm, reinterpret_cast<TImgWnd *>(&W2));
    EXPECT_EQ(B->ImgArr[5].OprHdrImg.ImgForm, reinterpret_cast<TImgWnd *>(&W5));
    // Owned drawings move with their image, each held by one slot only.
    EXPECT_EQ(B->ImgArr[2].OprHdrImg.OverlayImg, Overlay5);
    EXPECT_EQ(B->ImgArr[2].OprHdrImg.PreviewBmp, Preview5);
    EXPECT_EQ(B->ImgArr[5].OprHdrImg.PreviewBmp, Preview2);
    EXPECT_NE(B->ImgArr[5].OprHdrImg.OverlayImg, Overlay5);
    EXPECT_EQ(B->ImgArr[2].hImgZ, Data5);
    EXPECT_TRUE(ImgIsSelected(B, 2));
    // The swap event gives 5 before 2, the reverse of the call's arguments. A show event follows
    // for slot 2 only.
    EXPECT_EQ(Delivered(), (std::vector<TRecEvent>{{EvtBufSwapped, P(B), 5, 2}, {EvtBufShowImage, P(B), 2}}));

    // A resize of the moved array reaches the header of the slot it is in now.
    ASSERT_TRUE(ImgSetSize(B, 2, 13, 4, -1));
    // Had the array kept its link to the old header, slot 5 would now report 13 and slot 2 still
    // 8.
    EXPECT_EQ(B->ImgArr[2].DataHdrImg.Xsize, 13);
    EXPECT_EQ(B->ImgArr[5].DataHdrImg.Xsize, 8);
    Delivered();

    ImgBuffMoveImageUp(B, 0);   // no image before the first
    ImgBuffMoveImageDown(B, 5); // none after the last
    ImgBuffSwapImages(B, 3, 3);
    EXPECT_EQ(Names(B), (QStringList{"0", "1", "5", "3", "4", "2"}));
    EXPECT_TRUE(Delivered().empty());
    ImgBuffMoveImageDown(B, 0);
    EXPECT_EQ(Names(B), (QStringList{"1", "0", "5", "3", "4", "2"}));
}

// ---------------------------------------------------------------------------
// The list

class ImgListBoxTest : public ImgListTest {
protected:
    void SetUp() override
    {
        ImgListTest::SetUp();
        FList = std::make_unique<QListWidget>();
        FList->resize(300, 400);
    }
    void TearDown() override
    {
        // The buffers are cleared first because they hold a raw pointer to the list; the widget
        // may go only after them.
        ImgListTest::TearDown();
        FList.reset();
    }
    PImgBuffer ListBuff(int32_t Count)
    {
        PImgBuffer B = NewBuff(Count);
        B->ImgList = FList.get();
        // Without this permit the list is not brought up to date when the buffer changes.
        B->ImgListDrawPermit = true;
        return B;
    }
    std::unique_ptr<QListWidget> FList;
};

TEST_F(ImgListBoxTest, UpdateListBoxFollowsTheBuffer)
{
    PImgBuffer B = ListBuff(4);
    QLineEdit Num, Locked;
    QCheckBox ClearAll;
    QComboBox Types;
    Types.addItem(QStringLiteral("Word16"));
    // Starts with no choice, so the index checked later must have been set by the update.
    Types.setCurrentIndex(-1);
    B->edNumImg = &Num;
    B->edNumCheckedImg = &Locked;
    B->chbxClearAllImg = &ClearAll;
    B->cmbxDataType = &Types;
    B->ClearAllImgOnResizeBuff = -1;
    Lock(B, {0, 3});
    ImgBuffSetActive(B, 3);

    ImgBuffUpdateListBox(B);
    EXPECT_EQ(FList->count(), 4);
    EXPECT_EQ(B->ImgListItemRects.size(), 4u);
    EXPECT_EQ(FList->currentRow(), 3);
    EXPECT_EQ(Num.text(), QStringLiteral("4"));
    EXPECT_EQ(Locked.text(), QStringLiteral("2"));
    EXPECT_TRUE(ClearAll.isChecked());
    EXPECT_EQ(Types.currentIndex(), ImgDataTypeIndex(DefImgDataType));

    // A locked image would survive the deletion, so the lock has to go first. Deleting active
    // image 3 then moves both the active index and the current row to 2.
    ImgSetLocked(B, 3, false);
    ASSERT_TRUE(ImgBuffDeleteImages(B, 3));
    EXPECT_EQ(FList->count(), 3);
    EXPECT_EQ(B->iActImg, 2);
    EXPECT_EQ(FList->currentRow(), 2);

    B->ImgListDrawPermit = false; // the list is left alone
    ImgBuffSetSize(B, 5, 8, 6, false, false);
    EXPECT_EQ(FList->count(), 3);
}

TEST_F(ImgListBoxTest, ItemBackgroundShowsCurrentLockedAndSelected)
{
    PImgBuffer B = ListBuff(4);
    // A preview would start at x 45, exactly where the state glyph is looked for below.
    ImgListShowPreview = false;
    ImgBuffUpdateListBox(B);
    Lock(B, {1});
    Select(B, {2});
    // Stands in for the rectangles that painting records: rows 40 pixels high, so item 2 covers y
    // 80 to 119.
    for (int32_t I = 0; I < 4; ++I)
        B->ImgListItemRects[size_t(I)] = TRect{0, I * 40, 200, I * 40 + 40};
    QImage Img(200, 160, QImage::Format_RGB32);
    Img.fill(Qt::black);
    TCanvas Canvas(&Img);

    struct TCase {
        int32_t Current, Index;
        TColor Bk;
    };
    // The cases fix the precedence. Image 1 is locked: as the current item it shows the locked
    // colour instead of the highlight, but when it is not current its background is plain white.
    // Selection shows as silver on an item that is not current.
    const TCase Cases[] = {
        {0, 0, ColorToRGB(clHighlight)}, {1, 1, ImgListLockedColor}, {0, 1, clWhite},
        {0, 2, clSilver},                {0, 3, clWhite},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Index);
        FList->setCurrentRow(C.Current);
        ImgBuffDrawListItem(B, C.Index, Canvas);
        // Samples near the lower right corner, away from the glyph; for item 2 that is x 198, y
        // 118.
        EXPECT_EQ(QRgbToTColor(Img.pixel(198, C.Index * 40 + 38)), C.Bk);
        // The state glyph sits at x 45 and differs from the background.
        bool Glyph = false;
        // Scans a 16 x 16 area and stops at the first pixel that differs from the background.
        for (int Y = C.Index * 40 + 1; Y < C.Index * 40 + 17 && !Glyph; ++Y)
            for (int X = 45; X < 61 && !Glyph; ++X)
                Glyph = QRgbToTColor(Img.pixel(X, Y)) != C.Bk;
        EXPECT_TRUE(Glyph);
    }
    // The canvas gets its colours and font back.
    EXPECT_EQ(Canvas.Brush.Color, clWhite);
    EXPECT_EQ(Canvas.Pen.Color, clBlack);
    EXPECT_EQ(Canvas.Font.Height, -11);
    EXPECT_EQ(Canvas.Font.Style, 0);

    // An item whose rectangle was never recorded is not drawn.
    B->ImgListItemRects[3] = TRect{};
    Img.fill(Qt::black);
    ImgBuffDrawListItem(B, 3, Canvas);
    // Index 7 has no rectangle entry at all and must be ignored just like the empty one. The pixel
    // checked next, at y 130, lies in item 3's former area of 120 to 159 and must still be black.
    ImgBuffDrawListItem(B, 7, Canvas);
    EXPECT_EQ(Img.pixel(100, 130) & 0xFFFFFF, 0u);
}

TEST_F(ImgListBoxTest, ListDelegatePaintsTheItemsAndRecordsTheirRectangles)
{
    PImgBuffer B = ListBuff(3);
    ImgListShowPreview = false;
    Select(B, {1});
    ImgBuffUpdateListBox(B);
    ImgBuffInstallListDelegate(B);
    // Grabbing forces a paint, and the delegate records the rectangles while painting, so they can
    // be read only after this line.
    const QImage Shot = FList->grab().toImage();
    const TRect R = B->ImgListItemRects[1];
    EXPECT_EQ(R.Bottom - R.Top, ImgBuffListItemHeight());
    EXPECT_GT(R.Right, R.Left);
    // The viewport sits inside the list's frame.
    const QPoint Origin = FList->viewport()->mapTo(FList.get(), QPoint(R.Right - 3, R.Bottom - 3));
    EXPECT_EQ(QRgbToTColor(Shot.pixel(Origin)), clSilver);
}

TEST_F(ImgListBoxTest, PreviewIsDrawnScaled)
{
    PImgBuffer B = ListBuff(1);
    ImgBuffUpdateListBox(B);
    B->ImgListItemRects[0] = TRect{0, 0, 250, 80};
    B->ImgArr[0].OprHdrImg.PreviewBmp->fill(QColor(255, 0, 0));
    ImgListShowPreview = true;
    ImgListPreviewIndex = 4; // 48, halved by the scale
    // TearDown does not reset the scale, so it is saved here and put back right after drawing.
    const double SavedScale = ImgListScale;
    ImgListScale = 2.0;
    QImage Img(250, 80, QImage::Format_RGB32);
    Img.fill(Qt::black);
    TCanvas Canvas(&Img);
    // Without a current row the background is white, which the two pixels just outside the preview
    // are compared with.
    FList->setCurrentRow(-1);
    ImgBuffDrawListItem(B, 0, Canvas);
    ImgListScale = SavedScale;
    // 24 x 24 at x 45, centred in 80 rows: rows 28..51.
    EXPECT_EQ(Img.pixel(45, 28) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Img.pixel(68, 51) & 0xFFFFFF, 0xFF0000u);
    // The picture covers columns 45 to 68, so 69 is the first column beyond it; likewise row 27 is
    // the last one above it.
    EXPECT_EQ(Img.pixel(69, 40) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(Img.pixel(45, 27) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(ResourceModuleTest, BufferIconsAreSixDistinctGlyphs)
{
    const TImageList &L = ResourceModuleNeeded()->ilBufferIconsList16;
    ASSERT_EQ(L.Images.size(), size_t(BufIconCount));
    for (size_t I = 0; I < L.Images.size(); ++I) {
        EXPECT_EQ(L.Images[I].size(), QSize(L.Width, L.Height));
        // Comparing only with earlier icons covers each pair once and never an icon with itself.
        for (size_t J = 0; J < I; ++J)
            EXPECT_NE(L.Images[I], L.Images[J]) << I << " " << J;
    }
}

// ---------------------------------------------------------------------------
// References

TEST_F(ImgListTest, ReferenceForTheActiveImageRoundTrips)
{
    PImgBuffer B = NewBuff(4);
    ImgBuffSetActive(B, 2);
    // An empty index list means the selected images or, as here with no selection, the active one.
    const QString T = ImgRefWrite(B, {});
    // The fields are the tag, the number of images, the buffer id as a dollar sign with at least
    // eight upper-case hex digits, then the indexes, each field closed by a semicolon.
    const QRegularExpression Form(QStringLiteral("^IMG;1;\\$[0-9A-F]{8,};2;$"));
    EXPECT_TRUE(Form.match(T).hasMatch()) << T.toStdString();

    PImgBuffer R = nullptr;
    // Starts at a value no successful parse would give, so the check shows that the count was
    // really written.
    int32_t N = -1;
    QVector<int32_t> L;
    ASSERT_TRUE(ImgRefParse(T, R, N, L));
    EXPECT_EQ(R, B);
    EXPECT_EQ(N, 1);
    EXPECT_EQ(L, QVector<int32_t>{2});
}

TEST_F(ImgListTest, ReferenceOfSelectedAndListedImages)
{
    PImgBuffer A = NewBuff(5);
    PImgBuffer B = NewBuff(5);
    Select(A, {1, 4});
    const QString TA = ImgRefWrite(A, {});
    // An explicit list is written in the given order, so 3 stays before 0, and parsing must return
    // it the same way.
    const QString TB = ImgRefWrite(B, {3, 0});
    EXPECT_TRUE(TA.startsWith(QStringLiteral("IMG;2;$")));
    EXPECT_TRUE(TA.endsWith(QStringLiteral(";1;4;")));
    EXPECT_TRUE(TB.endsWith(QStringLiteral(";3;0;")));
    // Each buffer its own id, the same one every time.
    EXPECT_NE(TA.section(';', 2, 2), TB.section(';', 2, 2));
    EXPECT_EQ(ImgRefWrite(A, {1}).section(';', 2, 2), TA.section(';', 2, 2));

    PImgBuffer R = nullptr;
    int32_t N = 0;
    QVector<int32_t> L;
    ASSERT_TRUE(ImgRefParse(TB, R, N, L));
    EXPECT_EQ(R, B);
    EXPECT_EQ(L, (QVector<int32_t>{3, 0}));
    // Reuses the variables of the previous parse: the old indexes must be replaced, not added to.
    ASSERT_TRUE(ImgRefParse(TA, R, N, L));
    EXPECT_EQ(R, A);
    EXPECT_EQ(L, (QVector<int32_t>{1, 4}));
}

TEST_F(ImgListTest, ForgedAndForeignReferencesAreRefused)
{
    PImgBuffer B = NewBuff(3);
    const QString Id = ImgRefWrite(B, {0}).section(';', 2, 2); // "$XXXXXXXX"
    const uint32_t IdValue = Id.mid(1).toUInt(nullptr, 16);
    // An id one higher than the real one, wrapping to 1 at the largest positive 32-bit value, so
    // it stays nonzero and in range while naming no live buffer.
    const QString OtherId =
        QStringLiteral("$%1").arg(IdValue == 0x7FFFFFFF ? 1 : IdValue + 1, 8, 16, QLatin1Char('0'));
    // What the text used to carry: the record's address.
    const QString Address = QStringLiteral("$%1").arg(quintptr(B), 16, 16, QLatin1Char('0')).toUpper();

    struct TCase {
        QString Text;
        bool Ok;
    };
    // Valid indexes are 0 to 2. The cases vary one part at a time, so a wrong result points to the
    // tag, the count, the id or an index.
    const TCase Cases[] = {
        {"IMG;1;" + Id + ";0;", true},
        {"IMG;1;" + Id.toLower() + ";2;", true},
        {"IMG;1;" + Id + ";0;junk;", true},   // fields past the count are not read
        {"IMG;0;" + Id + ";", true},
        {"img;1;" + Id + ";0;", false},        // first field exactly "IMG"
        {"IMAGE;1;" + Id + ";0;", false},
        {"IMG;2;" + Id + ";0;", false},        // fewer indexes than the count
        {"IMG;2;" + Id + ";x;1;", false},      // a bad field uses up its place
        {"IMG;-1;" + Id + ";", false},
        {"IMG;one;" + Id + ";0;", false},
        {"IMG;1;$;0;", false},
        {"IMG;1;$12G4;0;", false},
        {"IMG;1;" + OtherId + ";0;", false},   // no live buffer has it
        {"IMG;1;" + Address + ";0;", false},
        {"IMG;1;$00000000;0;", false},
        {"IMG;1;" + Id + ";3;", false},        // no such image
        {"IMG;1;" + Id + ";-1;", false},
        {"IMG;2;" + Id + ";0;99999999999;", false},
        {"IMG;2000000000;" + Id + ";0;", false}, // no room is made for it
        {"IMG;1", false},
        {"", false},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Text.toStdString());
        PImgBuffer R = reinterpret_cast<PImgBuffer>(&FEvents); // must be overwritten
        int32_t N = 0;
        QVector<int32_t> L;
        EXPECT_EQ(ImgRefParse(C.Text, R, N, L), C.Ok);
        // A refused text must yield a null buffer even when its id was valid and only an index or
        // the count was wrong.
        EXPECT_EQ(R, C.Ok ? B : nullptr);
    }
}

TEST_F(ImgListTest, ReferenceToADestroyedBufferIsRefused)
{
    // Created outside the fixture's buffers because it has to be destroyed in the middle of the
    // test.
    auto Gone = std::make_unique<tImgBuff>();
    Gone->BufferServerID = FEvents.BufSrv;
    ImgBuffCreate(Gone.get(), 2, 4, 4, QStringLiteral("GONE"), itByte, false);
    const QString T = ImgRefWrite(Gone.get(), {1});
    // The contents are released before the record's own memory. From here on its id must no longer
    // resolve, even if a new buffer lands at the same address.
    ImgBuffDestroy(Gone.get());
    Gone.reset();
    PImgBuffer Live = NewBuff(2); // may well take the same address
    PImgBuffer R = nullptr;
    int32_t N = 0;
    QVector<int32_t> L;
    EXPECT_FALSE(ImgRefParse(T, R, N, L));
    EXPECT_EQ(R, nullptr);
    EXPECT_TRUE(ImgRefParse(ImgRefWrite(Live, {1}), R, N, L));
}

TEST_F(ImgListTest, DataTypeTable)
{
    EXPECT_EQ(ImgDataTypeIndex(itWord), 0);
    // The byte type is not in the table, so it has no index and gives -1.
    EXPECT_EQ(ImgDataTypeIndex(itByte), -1);
    EXPECT_EQ(ImgDataTypeByIndex(0), itWord);
    // An index past the end falls back to the word type instead of failing, so an index taken back
    // to a type does not prove that the index was valid.
    EXPECT_EQ(ImgDataTypeByIndex(5), itWord);
}

} // namespace
