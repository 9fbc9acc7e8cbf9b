/*
 * Exercises the rules behind the image list: marks, keys, wheel, locks, drops, hints, renaming and
 * the numbers typed into dialogs. The tests pass plain values to the functions and check the
 * result, the changed images and, where it matters, the posted events. Drop tests give each image
 * a constant pixel value, so the value found afterwards tells which source landed where. Taking
 * the recorded events empties the recorder, so events from the setup have to be taken before the
 * step under test.
 */
#include "gallery/ImgBuff_U.h"

#include "GalleryFixture.h"

#include "core/Img_H.h"
#include "files/ImgFile_L.h"
#include "imagebuffer/ImgList_L.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using testutil::TMessageCatcher;

class ImgListLogicTest : public testutil::TBuffersWndTest {
public:
    static void SetMarks(PImgBuffer B, const std::set<int32_t> &M)
    {
        for (int32_t i = 0; i < ImgBuffGetCount(B); ++i)
            ImgSetSelected(B, i, M.count(i) > 0);
    }
    // Image I holds the value V everywhere.
    void Tag(PImgBuffer B, int32_t I, double V)
    {
        Fill(B, I, 3, 2, itWord, [V](int32_t, int32_t) { return V; });
        // Names count from 1 while indexes count from 0: image 0 becomes Img1.
        ImgSetNameText(B, I, QStringLiteral("Img%1").arg(I + 1));
    }
    // Counts selection events that belong to no window and carry -1 in P2. It takes the recorded
    // events, so a later call counts from here on.
    int32_t Selection1076()
    {
        int32_t N = 0;
        for (const auto &E : Events.Delivered())
            N += !E.Window && E.Id == EvtBufSelectionChanged && E.P2 == -1;
        return N;
    }
};

TEST_F(ImgListLogicTest, MouseMarksFollowTheTable)
{
    PImgBuffer B = Make(7, 3, 2, itWord);
    struct TCase {
        const char *What;
        std::set<int32_t> Before;
        // Both are 0-based, while the text of the shift case counts from 1: its "anchor 5, click
        // 2" is Anchor 4 and Item 1, and ends with marks 1 to 4.
        int32_t Item, Anchor;
        Qt::MouseButton Button;
        Qt::KeyboardModifiers Mods;
        // Press and release are checked apart: a plain press on a marked item keeps the group
        // until the release drops it, and the Ctrl and Shift changes also wait for the release.
        std::set<int32_t> AfterDown, AfterUp;
        int32_t Posted;
    };
    const TCase Cases[] = {
        {"plain click, unmarked item", {2, 3}, 5, 0, Qt::LeftButton, Qt::NoModifier, {}, {}, 0},
        {"plain press on a marked item keeps the group", {2, 3}, 3, 0, Qt::LeftButton, Qt::NoModifier, {2, 3}, {}, 0},
        {"shift: anchor 5, click 2 marks 2..5 exactly", {0, 6}, 1, 4, Qt::LeftButton, Qt::ShiftModifier, {0, 6}, {1, 2, 3, 4}, 1},
        {"ctrl on a marked item unmarks it", {2, 3}, 3, 0, Qt::LeftButton, Qt::ControlModifier, {2, 3}, {2}, 1},
        {"ctrl unmarking the last mark posts nothing", {3}, 3, 0, Qt::LeftButton, Qt::ControlModifier, {3}, {}, 0},
        {"right button leaves the marks to the menu", {1}, 4, 0, Qt::RightButton, Qt::NoModifier, {1}, {1}, 0},
    };
    for (const TCase &C : Cases) {
        SetMarks(B, C.Before);
        Events.Delivered();
        ImgListMouseDownMarks(B, C.Item, C.Button, C.Mods);
        EXPECT_EQ(Marks(B), C.AfterDown) << C.What;
        const bool Popup = ImgListMouseUpMarks(B, C.Item, C.Anchor, C.Button, C.Mods);
        EXPECT_EQ(Popup, C.Button == Qt::RightButton) << C.What;
        EXPECT_EQ(Marks(B), C.AfterUp) << C.What;
        EXPECT_EQ(Selection1076(), C.Posted) << C.What;
    }
}

TEST_F(ImgListLogicTest, KeyTablesOfTheListAndTheWindow)
{
    using K = TImgListKey;
    const Qt::KeyboardModifiers Ctrl = Qt::ControlModifier, Shift = Qt::ShiftModifier, None = Qt::NoModifier,
                                Pad = Qt::KeypadModifier;
    EXPECT_EQ(ImgListKeyDown(Qt::Key_Down, Shift), K::MarkCurrent);
    EXPECT_EQ(ImgListKeyDown(Qt::Key_Up, Ctrl), K::MoveUp);
    EXPECT_EQ(ImgListKeyDown(Qt::Key_Down, Ctrl), K::MoveDown);
    EXPECT_EQ(ImgListKeyDown(Qt::Key_Down, Ctrl | Shift), K::None);
    struct TUp {
        int Key;
        Qt::KeyboardModifiers Mods;
        bool Editor;
        K Want;
    };
    // Extra modifiers count: Ctrl+A selects all, Ctrl+Shift+A does nothing, and Plus zooms just
    // with the keypad modifier. An open editor keeps Delete and the keypad Plus for itself, yet
    // Down still activates an item.
    const TUp Ups[] = {
        {Qt::Key_A, Ctrl, false, K::SelectAll},
        {Qt::Key_A, Ctrl | Shift, false, K::None},
        {Qt::Key_Delete, Ctrl, false, K::Delete},
        {Qt::Key_Delete, None, false, K::Clear},
        {Qt::Key_Delete, None, true, K::None},
        {Qt::Key_Return, Shift, false, K::ShowWindow},
        {Qt::Key_Return, Ctrl, false, K::None},
        {Qt::Key_F2, None, false, K::Rename},
        {Qt::Key_Plus, Pad, false, K::ZoomIn},
        {Qt::Key_Minus, Pad, false, K::ZoomOut},
        {Qt::Key_Plus, Pad, true, K::None},
        {Qt::Key_Plus, None, false, K::None},
        {Qt::Key_Up, Ctrl | Shift, false, K::Activate},
        {Qt::Key_Down, None, true, K::Activate},
    };
    for (const TUp &U : Ups)
        EXPECT_EQ(ImgListKeyUp(U.Key, U.Mods, U.Editor), U.Want) << U.Key << " " << int(U.Mods);

    using W = TImgBuffWndKey;
    EXPECT_EQ(ImgBuffWindowKey(Qt::Key_C, Ctrl, false), W::Copy);
    EXPECT_EQ(ImgBuffWindowKey(Qt::Key_Insert, Ctrl, false), W::Copy);
    EXPECT_EQ(ImgBuffWindowKey(Qt::Key_V, Ctrl, false), W::Paste);
    EXPECT_EQ(ImgBuffWindowKey(Qt::Key_Insert, Shift, false), W::Paste);
    EXPECT_EQ(ImgBuffWindowKey(Qt::Key_V, None, false), W::None);
    // A name or number field keeps its clipboard keys: no image is replaced.
    EXPECT_EQ(ImgBuffWindowKey(Qt::Key_V, Ctrl, true), W::None);
    EXPECT_EQ(ImgBuffWindowKey(Qt::Key_C, Ctrl, true), W::None);
}

TEST_F(ImgListLogicTest, WheelStopsAtTheEndsAndLockToggleFollowsTheMarks)
{
    PImgBuffer B = Make(3, 3, 2, itWord);
    ImgBuffActivate(B, 2, 0);
    // -1 means there is nowhere to go. A positive delta leads towards index 0: from image 2 of
    // three, 120 gives 1 while -120 is already at the end.
    EXPECT_EQ(ImgBuffWheelTarget(B, -120), -1);
    EXPECT_EQ(ImgBuffWheelTarget(B, 120), 1);
    ImgBuffActivate(B, 0, 0);
    EXPECT_EQ(ImgBuffWheelTarget(B, 120), -1);
    EXPECT_EQ(ImgBuffWheelTarget(B, -120), 1);

    // No marks: only the active image's lock turns.
    ImgBuffToggleLocks(B);
    EXPECT_TRUE(ImgIsLocked(B, 0));
    EXPECT_FALSE(ImgIsLocked(B, 1));
    // Two marked, one locked: both end unlocked; then both locked.
    SetMarks(B, {0, 1});
    // Image 0 is still locked from the step above, which makes this pair mixed. One locked image
    // is enough to unlock the group; with none locked, the next toggle locks both.
    ImgBuffToggleLocks(B);
    EXPECT_FALSE(ImgIsLocked(B, 0));
    EXPECT_FALSE(ImgIsLocked(B, 1));
    ImgBuffToggleLocks(B);
    EXPECT_TRUE(ImgIsLocked(B, 0));
    EXPECT_TRUE(ImgIsLocked(B, 1));
    EXPECT_FALSE(ImgIsLocked(B, 2));
}

TEST_F(ImgListLogicTest, ImagesOfAnotherBufferFillTheItemsUpToTheLast)
{
    PImgBuffer B = Make(4, 3, 2, itWord);
    PImgBuffer Src = Buffers.New(QStringLiteral("SRC"), 3, 3, 2, itWord);
    for (int32_t i = 0; i < 4; ++i)
        Tag(B, i, 100 + i);
    for (int32_t i = 0; i < 3; ++i)
        Tag(Src, i, 10 + i);
    Events.Delivered();
    const QString Ref = ImgRefWrite(Src, {0, 1, 2});
    bool Asked = false;
    // Three images dropped at item 2 of four: items 2 and 3 take 10 and 11, the third has no place
    // left, and the result counts 2 copies. A source in another buffer raises no question.
    EXPECT_EQ(ImgBuffDropImages(B, Ref, 2, false, [&] { return Asked = true; }), 2);
    EXPECT_FALSE(Asked);
    EXPECT_EQ(Value(B, 1, 0, 0), 101);
    EXPECT_EQ(Value(B, 2, 0, 0), 10);
    EXPECT_EQ(Value(B, 3, 0, 0), 11);
    // Each replaced image ends with 1057 and 1005.
    std::vector<std::pair<intptr_t, intptr_t>> Ends;
    for (const auto &E : Events.Delivered())
        if (!E.Window && (E.Id == EvtBufImgReplaced || E.Id == EvtBufImgCleared))
            Ends.push_back({E.Id, E.P2});
    // P2 carries the target's index. The order counts too: the pair for item 2 is complete before
    // the one for item 3 begins.
    EXPECT_EQ(Ends, (std::vector<std::pair<intptr_t, intptr_t>>{
                        {EvtBufImgReplaced, 2}, {EvtBufImgCleared, 2}, {EvtBufImgReplaced, 3}, {EvtBufImgCleared, 3}}));

    // Indexes the source lacks are passed over; a text that is no reference
    // does nothing.
    EXPECT_EQ(ImgBuffDropImages(B, QStringLiteral("IMG;2;$%1;7;2;").arg(Ref.section(u'$', 1).section(u';', 0, 0)), 0,
                                false, {}),
              -1);
    EXPECT_EQ(ImgBuffDropImages(B, QStringLiteral("hello"), 0, false, {}), -1);
    EXPECT_EQ(Value(B, 0, 0, 0), 100);
}

TEST_F(ImgListLogicTest, ADropOntoItsOwnMarkedImagesCopiesTheOriginals)
{
    PImgBuffer B = Make(5, 3, 2, itWord);
    for (int32_t i = 0; i < 5; ++i)
        Tag(B, i, 100 + i);
    const QString Ref = ImgRefWrite(B, {0, 1, 2});
    // Refused question: nothing; Alt copies without asking.
    EXPECT_EQ(ImgBuffDropImages(B, Ref, 1, false, [] { return false; }), -1);
    EXPECT_EQ(Value(B, 1, 0, 0), 101);
    // Sources 0 to 2 overlap targets 1 to 3. Copying one after another in place would spread 100
    // over all three targets, so the originals have to survive until they are read: 100, 101, 102.
    // The question may be an empty function here because Alt skips it.
    EXPECT_EQ(ImgBuffDropImages(B, Ref, 1, true, {}), 3);
    EXPECT_EQ(Value(B, 0, 0, 0), 100);
    EXPECT_EQ(Value(B, 1, 0, 0), 100);
    EXPECT_EQ(Value(B, 2, 0, 0), 101);
    EXPECT_EQ(Value(B, 3, 0, 0), 102);
    EXPECT_EQ(Value(B, 4, 0, 0), 104);
    // Names tell the image each came from.
    EXPECT_EQ(ImgGetName(B, 1), QStringLiteral("Img1(1)"));
    EXPECT_EQ(ImgGetName(B, 3), QStringLiteral("Img3(3)"));

    // Two images exchanging places.
    Tag(B, 0, 7);
    Tag(B, 1, 8);
    bool Asked = false;
    // The order inside the reference decides: item 0 takes image 1, and item 1 must then get the
    // original 7 rather than the 8 just written to item 0.
    EXPECT_EQ(ImgBuffDropImages(B, ImgRefWrite(B, {1, 0}), 0, false, [&] { return Asked = true; }), 2);
    EXPECT_TRUE(Asked);
    EXPECT_EQ(Value(B, 0, 0, 0), 8);
    EXPECT_EQ(Value(B, 1, 0, 0), 7);
}

TEST_F(ImgListLogicTest, ALockedTargetIsRefusedAndTheOthersStillCopy)
{
    TMessageCatcher Catch;
    PImgBuffer B = Make(3, 3, 2, itWord);
    PImgBuffer Src = Buffers.New(QStringLiteral("SRC"), 3, 3, 2, itWord);
    for (int32_t i = 0; i < 3; ++i) {
        Tag(B, i, 100 + i);
        Tag(Src, i, 10 + i);
    }
    // A refused target still uses up its source: item 2 gets 12, not 11. The result counts the two
    // copies made.
    ImgSetLocked(B, 1, true);
    EXPECT_EQ(ImgBuffDropImages(B, ImgRefWrite(Src, {0, 1, 2}), 0, false, {}), 2);
    EXPECT_EQ(Value(B, 0, 0, 0), 10);
    EXPECT_EQ(Value(B, 1, 0, 0), 101);
    EXPECT_EQ(Value(B, 2, 0, 0), 12);
    EXPECT_EQ(Catch.Messages, QStringList{QStringLiteral("Locked image can not be modified.")});
}

TEST_F(ImgListLogicTest, DropsBelowTheItemsAndDroppedFiles)
{
    PImgBuffer B = Make(4, 3, 2, itWord);
    ImgBuffActivate(B, 1, 0);
    // An item that was hit is the target itself. For -1 the active image 1 is taken, or the last
    // one, 3, when the flag is set.
    EXPECT_EQ(ImgListDropTarget(B, 2, false), 2);
    EXPECT_EQ(ImgListDropTarget(B, -1, false), 1);
    EXPECT_EQ(ImgListDropTarget(B, -1, true), 3);

    int32_t At = -1;
    QString Marker;
    QStringList Opened;
    // Reads the paths from ImgFileOpenList during the call, so the list has to be filled before
    // Open runs.
    const auto Open = [&](PImgBuffer, int32_t Index, const QString &M) {
        At = Index;
        Marker = M;
        Opened = ImgFileOpenList();
        return true;
    };
    // One character over the limit, so this name is dropped from the list and the other two pass.
    // When no name is left, the call returns false without running Open, which At staying at -1
    // shows.
    const QString Long(ImgBuffDropNameMax + 1, QLatin1Char('a'));
    EXPECT_TRUE(ImgBuffDropFiles(B, {QStringLiteral("/x/a.tif"), Long, QStringLiteral("/x/b.tif")}, 3, Open));
    EXPECT_EQ(At, 3);
    EXPECT_EQ(Marker, QStringLiteral("FILES_LIST_IS_READY"));
    EXPECT_EQ(Opened, (QStringList{QStringLiteral("/x/a.tif"), QStringLiteral("/x/b.tif")}));
    At = -1;
    EXPECT_FALSE(ImgBuffDropFiles(B, {Long}, 3, Open));
    EXPECT_EQ(At, -1);
    // The list is shared by the whole program and would carry its paths into later tests.
    ImgFileOpenList().clear();
}

TEST_F(ImgListLogicTest, ToolsBalloonAndHoverHint)
{
    PImgBuffer B = Make(1, 3, 2, itWord);
    ImgSlot(B, 0).DataHdrImg.DataExposure = 2500;
    ImgSetNumBits(B, 0, 12);
    ImgSetNameText(B, 0, QStringLiteral("Grid"));
    EXPECT_EQ(ImgListItemHint(B, 0), QStringLiteral("Grid\rExposure: 2 ms\rBits: 12"));
    QString Title, Lines;
    // With the permanent count equal to the size of the tool array, there is no hint to show and
    // the call returns false.
    ImgSlot(B, 0).OprHdrImg.nPermanentToolsCount = int32_t(ImgSlot(B, 0).OprHdrImg.ToolImgArr.size());
    EXPECT_FALSE(ImgListToolsHint(B, 0, Title, Lines));
}

TEST_F(ImgListLogicTest, RenameCommitsByMode)
{
    PImgBuffer B = Make(5, 3, 2, itWord);
    // Renaming in the irmAllUnlocked mode overwrites this program-wide name, so it is put back at
    // the end.
    const QString Base = NewImgBaseName;
    for (int32_t i = 0; i < 5; ++i)
        ImgSetNameText(B, i, QStringLiteral("old%1").arg(i));
    TImgRenameError Err;

    // Marked 1, 3 (locked), 4 with "Cell#7".
    SetMarks(B, {1, 3, 4});
    ImgSetLocked(B, 3, true);
    // The number after # is where counting starts. The locked image 3 is passed over without using
    // up a number, so image 4 gets Cell8, not Cell9. Without a # the count starts at 1.
    ASSERT_TRUE(ImgBuffRenameCommit(B, irmMarked, QStringLiteral("Cell#7"), Err));
    EXPECT_EQ(ImgGetName(B, 1), QStringLiteral("Cell7"));
    EXPECT_EQ(ImgGetName(B, 3), QStringLiteral("old3"));
    EXPECT_EQ(ImgGetName(B, 4), QStringLiteral("Cell8"));
    ASSERT_TRUE(ImgBuffRenameCommit(B, irmMarked, QStringLiteral("Cell"), Err));
    EXPECT_EQ(ImgGetName(B, 1), QStringLiteral("Cell1"));
    EXPECT_EQ(ImgGetName(B, 4), QStringLiteral("Cell2"));

    // Refusals rename nothing and say where the balloon points.
    EXPECT_FALSE(ImgBuffRenameCommit(B, irmMarked, QStringLiteral("Cell#x"), Err));
    EXPECT_EQ(Err.Description, QStringLiteral("After symbol # must be number"));
    // Positions count from 1: the x in "Cell#x" is the 6th character, and the colon in "a:b" the
    // 2nd.
    EXPECT_EQ(Err.Position, 6);
    EXPECT_FALSE(ImgBuffRenameCommit(B, irmActive, QStringLiteral("a:b"), Err));
    EXPECT_EQ(Err.Title, QStringLiteral("Invalid characters"));
    EXPECT_TRUE(Err.Description.endsWith(QStringLiteral("\\ / : * ? \" < > |")));
    EXPECT_EQ(Err.Position, 2);
    EXPECT_EQ(ImgGetName(B, 1), QStringLiteral("Cell1"));

    // Mode 3: the unmarked unlocked ones with their numbers; mode 0 all
    // unlocked ones, and the text becomes the base name.
    ASSERT_TRUE(ImgBuffRenameCommit(B, irmUnmarked, QStringLiteral("U"), Err));
    // The number here is the image's place, index + 1, not a running count: images 0 and 2 become
    // U1 and U3, whereas the marked mode numbered images 1 and 4 as 1 and 2.
    EXPECT_EQ(ImgGetName(B, 0), QStringLiteral("U1"));
    EXPECT_EQ(ImgGetName(B, 2), QStringLiteral("U3"));
    EXPECT_EQ(ImgGetName(B, 1), QStringLiteral("Cell1"));
    ASSERT_TRUE(ImgBuffRenameCommit(B, irmAllUnlocked, QStringLiteral("A"), Err));
    EXPECT_EQ(ImgGetName(B, 4), QStringLiteral("A5"));
    EXPECT_EQ(ImgGetName(B, 3), QStringLiteral("old3"));
    EXPECT_EQ(NewImgBaseName, QStringLiteral("A"));
    NewImgBaseName = Base;
}

TEST_F(ImgListLogicTest, RenameStepsCheckTheTextAndStopAtTheEnds)
{
    PImgBuffer B = Make(3, 3, 2, itWord);
    ImgBuffActivate(B, 2, 0);
    TImgRenameError Err;
    // The flag false steps towards higher indexes and true towards lower ones. Image 2 is the
    // last, so this step has no target, and the text is not stored either.
    EXPECT_FALSE(ImgBuffRenameStep(B, QStringLiteral("last"), false, Err));
    EXPECT_NE(ImgGetName(B, 2), QStringLiteral("last"));
    // A name becomes a file name: the step refuses what Enter refuses.
    EXPECT_FALSE(ImgBuffRenameStep(B, QStringLiteral("a/b"), true, Err));
    EXPECT_EQ(Err.Position, 2);
    EXPECT_EQ(ImgBuffGetActive(B), 2);
    ASSERT_TRUE(ImgBuffRenameStep(B, QStringLiteral("third"), true, Err));
    EXPECT_EQ(ImgGetName(B, 2), QStringLiteral("third"));
    EXPECT_EQ(ImgBuffGetActive(B), 1);
    // A locked active image refuses the new name, and the step does not move on.
    ImgSetLocked(B, 1, true);
    EXPECT_FALSE(ImgBuffRenameStep(B, QStringLiteral("second"), true, Err));
    EXPECT_EQ(ImgBuffGetActive(B), 1);
}

TEST_F(ImgListLogicTest, NumbersOfTheBufferDialogs)
{
    struct TLen {
        const char *Text;
        int32_t Want;
    };
    // Lengths from 1 to 32767 are accepted and other integers give 0. 2000000000 still fits 32
    // bits and counts as out of range, while twenty nines fit no integer type here and are
    // reported like "abc", as not a number.
    const TLen Lens[] = {{"12", 12},
                         {"32767", 32767},
                         {"32768", 0},
                         {"2000000000", 0},
                         {"0", 0},
                         {"-5", 0},
                         {"abc", ImgBuffLengthNotNumber},
                         {"99999999999999999999", ImgBuffLengthNotNumber}};
    for (const TLen &L : Lens)
        EXPECT_EQ(ImgBuffLengthFromText(QString::fromLatin1(L.Text)), L.Want) << L.Text;

    PImgBuffer B = Make(1, 3, 2, itWord);
    struct TRate {
        const char *Text;
        bool Ok;
        double Stored;
    };
    const TRate Rates[] = {{"0", true, 18}, {"-25", true, 25}, {"2,5", true, 2.5}, {"2.5", true, 2.5},
                           {"nan", false, 7}, {"inf", false, 7}, {"1e400", false, 7}, {"x", false, 7}};
    for (const TRate &R : Rates) {
        // The 7 is a marker: a refused text must leave it in place. Accepted texts store 18 for 0,
        // the absolute value for -25, and 2.5 with either a comma or a point; 1e400 is refused
        // because it overflows a double.
        ImgBuffSetFrameRate(B, 7);
        double Rate = -1;
        EXPECT_EQ(ImgBuffFrameRateFromText(QString::fromLatin1(R.Text), Rate), R.Ok) << R.Text;
        if (R.Ok)
            ImgBuffSetFrameRate(B, Rate);
        EXPECT_EQ(ImgBuffGetFrameRate(B), R.Stored) << R.Text;
    }
}

} // namespace
