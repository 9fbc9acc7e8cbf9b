/*
 * Checks how the tool list of an image is created, thinned out, copied, searched, shown and
 * synchronised. A test adds images to the buffer Buff of the fixture, calls the ImgTool functions
 * with an image index and a tool index, and reads the stored records back through Tool, List and
 * Opr. A tool index is a position in the list with free slots included, so the order of creations
 * and deletions decides which index a later line must use. Notices land in Posted() or in Sent,
 * and ClearEvents drops those of the set-up before the call whose notices are compared.
 */
#include "tools/ImgTool_L.h"

#include "ToolFixture.h"

#include <numbers>

namespace {

using ToolList = ToolFixture;

// ---------------------------------------------------------------------------
// Creation

struct TDefaultCase {
    int32_t Type;
    // Expected DblCoord in stored order. The length is compared too, so an empty list means that
    // the tool starts without points.
    std::vector<TDoublePoint> Points;
    // All four entries are compared, so a zero here is an expectation and not a gap.
    std::array<double, 4> Params;
};

// Most numbers follow from the image size. The Line runs from the centre by a quarter of each
// side, (20 + 10, 15 + 7.5), which gives the length sqrt(100 + 56.25) = 12.5 and its thirds in
// Params. The Rectangle reaches a quarter of each side both ways, hence 20 x 15. Blob and Ellipse
// reach an eighth, (20 - 5, 15 - 3.75) to (20 + 5, 15 + 3.75). The radii of the Double Circle are
// 30 / 6 = 5 and 30 / 3 = 10, with the second point straight above the centre. Code 14 is accepted
// but gets neither points nor parameters.
TEST_F(ToolList, CreatedToolsGetTheGeometryOfTheirTypeFromImageSizeAndCentre)
{
    // 40 x 30 pixels, centre (20, 15).
    const std::vector<TDefaultCase> Cases = {
        {ttCursor, {{20, 15}}, {20, 0, 0, 0}},
        {ttLine, {{20, 15}, {30, 22.5}, {30, 22.5}}, {20, 12.5 / 3, 25.0 / 3, 12.5}},
        {ttRectangle, {{10, 7.5}, {30, 22.5}, {0, 0}, {0, 0}}, {20, 15, 0, 0}},
        {ttStripe, {{7.5, 15}}, {0, 0, 0, 0}},
        {ttDblCircle, {{20, 15}, {25, 15}, {20, 5}}, {5, 10, 0, std::numbers::pi / 2}},
        {ttBlob, {{15, 11.25}, {25, 18.75}}, {20, 20, 0, 0}},
        {ttMetric, {{0, 0}, {2, 20}, {5, 0}, {3, 0}, {2, 3}}, {1, 0, 0, 0}},
        {ttCircle, {{20, 15}, {20, 15}}, {150, 0, 0, 0}},
        {ttSector, {{20, 15}, {30, 15}, {20, 7.5}}, {0, 0, 0, 0}},
        {ttEllipse, {{15, 11.25}, {25, 18.75}, {25, 18.75}}, {20, 12.5 / 3, 25.0 / 3, 12.5}},
        {ttGrid, {{10, 22.5}, {2, 2}, {0, 0}}, {5, 3, std::numbers::pi / 2, 0}},
        {ttColorGrid, {{0, 0}, {29, 29}}, {4, 0, 0, 0}},
        {ttLegend, {{0, 0}, {100, 100}}, {0, 0, 0, 0}},
        {14, {}, {0, 0, 0, 0}},
    };
    for (const TDefaultCase &C : Cases) {
        // All rows share the same checks, so the type code is added to a failure message to tell
        // which row broke.
        SCOPED_TRACE(C.Type);
        // Dropping the images gives the row an empty list. Index 0 and id 1 can be expected for
        // each type only because nothing was created before it.
        Buff.ImgArr.clear();
        const int32_t I = AddImage(40, 30);
        const int32_t T = Create(I, C.Type);
        ASSERT_EQ(T, 0);
        const TToolImg &Tl = Tool(I, T);
        EXPECT_EQ(Tl.TypeTool, C.Type);
        // The counts must agree before the loop below reads both arrays with the same index.
        ASSERT_EQ(Tl.DblCoord.size(), C.Points.size());
        for (size_t k = 0; k < C.Points.size(); ++k) {
            EXPECT_NEAR(Tl.DblCoord[k].X, C.Points[k].X, 1e-9) << k;
            EXPECT_NEAR(Tl.DblCoord[k].Y, C.Points[k].Y, 1e-9) << k;
        }
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(Tl.Params[k], C.Params[k], 1e-9) << k;
        // Common defaults: new, invisible, active, enabled, id 1.
        EXPECT_EQ(Tl.FontName, "Arial");
        // The Metric tool takes its font size from the scale settings of the buffer, the other
        // types in the table start at 10.
        EXPECT_EQ(Tl.FontSize, C.Type == ttMetric ? Buff.ScaleViewProps.ScaleFontSize : 10);
        EXPECT_EQ(Tl.Enable, 1);
        EXPECT_EQ(Tl.Visible, 0);
        // Flags such as Active are integers where any value other than 0 means set, so the test
        // does not insist on a particular one.
        EXPECT_NE(Tl.Active, 0);
        EXPECT_EQ(Tl.ToolUID, 1u);
        EXPECT_EQ(Tl.NumSegments, 1);
        // The image points at the tool just made, here the one at index 0.
        EXPECT_EQ(Opr(I).CurrIndTool, 0);
        ClearEvents();
    }
}

// Creation copies buffer settings and defaults into the new record at that moment, so each setting
// is changed before the Create call that should pick it up.
TEST_F(ToolList, TypeSpecificSettingsOfNewTools)
{
    const int32_t I = AddImage(40, 30);
    Buff.ScaleViewProps.ScaleColor = 0x123456;
    Buff.ScaleViewProps.ScalePosition = 3;
    // The Cursor's kind comes from the shared tool state and not from the buffer. It ends up in
    // FlagsTool.
    ImgToolStateGet()->DefCursorType = 2;

    const TToolImg &Cur = Tool(I, Create(I, ttCursor));
    EXPECT_EQ(Cur.FlagsTool, 2);
    const TToolImg &Met = Tool(I, Create(I, ttMetric));
    EXPECT_EQ(Met.Color, 0x123456u);
    EXPECT_EQ(Met.BkgColor, 0x808080u);
    // The scale position set above travels in Params[0].
    EXPECT_EQ(Met.Params[0], 3);
    EXPECT_EQ(Tool(I, Create(I, ttLegend)).FlagsTool, 0x0FFFFFFF);
    const int32_t Wide = AddImage(100, 60); // m = 60: m div 6 and m div 3
    const TToolImg &DC = Tool(Wide, Create(Wide, ttDblCircle));
    EXPECT_EQ(DC.Params[0], 10);
    EXPECT_EQ(DC.Params[1], 20);
    const TToolImg &Line = Tool(I, Create(I, ttLine));
    EXPECT_EQ(Line.Hitplace, 10);
    EXPECT_EQ(Line.OldPoint2, TDoublePoint(30, 22)); // rounded, half to even

    // A new marker takes the marker defaults: yellow, black bold Arial 10 on
    // white, nothing drawn.
    const TToolImg &M = Tool(I, Create(I, ttMarker));
    EXPECT_EQ(M.Color, 0x00FFFFu);
    EXPECT_EQ(M.FontColor, 0u);
    EXPECT_EQ(M.BkgColor, 0xFFFFFFu);
    EXPECT_EQ(M.FontStyle, fsBold);
    EXPECT_FALSE(M.BkgColorVisible);
    // Comparing with a default-constructed value covers the marker parameters as a whole, so a
    // member that gets a different start value on creation shows up here.
    EXPECT_EQ(M.MarkerParams, TMarkerToolParams{});

    // The axis runs from (10, 5) to (30, 15), so its slope is (15 - 5) / (30 - 10) = 0.5 and its
    // offset 5 - 0.5 * 10 = 0. These are the line coefficients checked below, and the rectangle
    // height goes to Params[0].
    Buff.WaterMarkAxisPos = {TPoint{10, 5}, TPoint{30, 15}};
    Buff.WaterMarkRectHeight = 7;
    const TToolImg &WM = Tool(I, Create(I, ttWaterMark));
    EXPECT_EQ(WM.DblCoord[1], TDoublePoint(30, 15));
    EXPECT_EQ(WM.Params[0], 7);
    EXPECT_DOUBLE_EQ(WM.LineCoeffA[0], 0.5);
    EXPECT_DOUBLE_EQ(WM.LineCoeffB[0], 0);
}

// The whole queue is compared, so the order counts: a tool is announced as created before it is
// announced as active.
TEST_F(ToolList, CreationPostsToolCreatedAndActivation)
{
    const int32_t I = AddImage(40, 30);
    Create(I, ttCursor);
    const int32_t T = Create(I, ttLine);
    // The two notices use their values differently. The creation notice carries the type and the
    // tool index, the activation notice the image and the tool index.
    const std::vector<TToolEvent> Want = {
        OnWnd({EvtWndToolCreated, B(), ttCursor, 0, 0}),
        OnWnd({EvtWndToolActivated, B(), I, 0, 0}),
        OnWnd({EvtWndToolCreated, B(), ttLine, T, 0}),
        OnWnd({EvtWndToolActivated, B(), I, T, 0}),
    };
    EXPECT_EQ(Posted(), Want);
}

TEST_F(ToolList, SingleInstanceTypesAreNotCreatedTwice)
{
    const int32_t I = AddImage(40, 30);
    for (int32_t T : {ttCursor, ttMetric, ttLegend, ttWaterMark}) {
        // The index grows as the loop fills the list, so only success is checked: 0 or more for a
        // tool made, -1 for a refusal.
        EXPECT_GE(Create(I, T), 0) << T;
        EXPECT_EQ(Create(I, T), -1) << T;
    }
    // One of a kind whatever the sub-type asked for.
    EXPECT_EQ(Create(I, ttCursor, 0), -1);
    // Asking for sub-type 3 does not get round the rule, because the check looks at the type
    // alone.
    EXPECT_EQ(Create(I, ttLegend, 3), -1);
    // A list that holds two already (replaced from elsewhere) takes no third.
    const int32_t J = AddImage(40, 30);
    ASSERT_EQ(Create(J, ttCursor), 0);
    // Create refuses a second Cursor, so the list is lengthened by hand and the first record is
    // copied into the new entry.
    ImgToolListSetLength(&Buff, J, 2);
    ImgToolAssign(Tool(J, 0), Tool(J, 1), true, true, false);
    EXPECT_EQ(Create(J, ttCursor), -1);
    EXPECT_EQ(Create(J, ttCursor, 5), -1);
    // Other types may repeat.
    EXPECT_GE(Create(I, ttRectangle), 0);
    EXPECT_GE(Create(I, ttRectangle), 0);
    // The codes just outside the range of types, 22 above and -1 below, are refused like a
    // duplicate.
    EXPECT_EQ(Create(I, 22), -1);
    EXPECT_EQ(Create(I, -1), -1);
}

TEST_F(ToolList, FftAndCentredImagesRepeatOnlyLinesMarkersAndLineStripes)
{
    // Lower case on purpose: the buffer counts as the FFT buffer here just as it does under the
    // name FFT in the deletion tests.
    Buff.NameBuff = QStringLiteral("fft");
    const int32_t I = AddImage(40, 30);
    EXPECT_GE(Create(I, ttRectangle), 0);
    // On an ordinary image a second Rectangle is allowed, so this refusal comes from the buffer
    // name alone.
    EXPECT_EQ(Create(I, ttRectangle), -1);
    EXPECT_EQ(Create(I, ttRectangle, 2), -1); // whatever the sub-type
    for (int32_t T : {ttLine, ttMarker, ttLineStripe}) {
        EXPECT_GE(Create(I, T), 0);
        EXPECT_GE(Create(I, T), 0);
    }

    // With another buffer name, the limit can come only from the flag set on the image below.
    Buff.NameBuff = QStringLiteral("OTHER");
    const int32_t C = AddImage(40, 30);
    Buff.ImgArr[size_t(C)].FileHdrImg.Flags = fhiFFTCentred;
    EXPECT_GE(Create(C, ttCircle), 0);
    // The Circle may repeat on ordinary images, as the copying test shows by making two, but not
    // on a centred one.
    EXPECT_EQ(Create(C, ttCircle), -1);
}

TEST_F(ToolList, EachNewLineIsTurnedFourteenDegreesFurther)
{
    // A square image puts the first Line at exactly 45 degrees, from (20, 20) to (30, 30), which
    // keeps the expected angles simple.
    const int32_t I = AddImage(40, 40);
    // L1 is still read after the next creation. That works because the list holds pointers to the
    // records, so growing the list does not move a record.
    const TToolImg &L1 = Tool(I, Create(I, ttLine));
    const TToolImg &L2 = Tool(I, Create(I, ttLine));
    // Direction of a Line in degrees, from its first point to its second. Y grows downwards in the
    // image, so a larger angle is a turn towards the lower side.
    auto Angle = [](const TToolImg &T) {
        return std::atan2(T.DblCoord[1].Y - T.DblCoord[0].Y, T.DblCoord[1].X - T.DblCoord[0].X) *
               180 / std::numbers::pi;
    };
    EXPECT_NEAR(Angle(L1), 45, 1e-9); // to the lower right
    // 45 + 14 = 59.
    EXPECT_NEAR(Angle(L2), 59, 1e-9); // from +x towards +y
    // The Line is turned and not stretched, so its length stays sqrt(200), within rounding.
    EXPECT_NEAR(Dist(L2.DblCoord[0], L2.DblCoord[1]), Dist(L1.DblCoord[0], L1.DblCoord[1]), 1e-9);
}

TEST_F(ToolList, NewMarkerTakesTheSmallestFreeNumberAndItsPlace)
{
    const int32_t I = AddImage(40, 30);
    // The texts are overwritten after each creation to leave a gap at 3.
    for (const char *Txt : {"1", "2", "4"})
        Tool(I, Create(I, ttMarker)).TxtParam = QString::fromLatin1(Txt);
    const TToolImg &M = Tool(I, Create(I, ttMarker));
    EXPECT_EQ(M.TxtParam, "3");
    // TxtParam is the number shown, WideParam the place among the Markers. Three Markers stand
    // before this one, so it is the fourth although it shows 3.
    EXPECT_EQ(M.WideParam, "4");
    // A number shown twice moves the count on by two: 1, 2, 2 and 5 give 4.
    Tool(I, 2).TxtParam = QStringLiteral("2");
    // The count starts at 1, finds one match and goes to 2, finds two matches and goes to 4, which
    // is free. The number 3 is free as well but is passed over.
    Tool(I, 3).TxtParam = QStringLiteral("5");
    EXPECT_EQ(Tool(I, Create(I, ttMarker)).TxtParam, "4");
    // Texts that are not the plain number do not count.
    for (const TToolImgPtr &E : List(I))
        E->TxtParam = QStringLiteral("01");
    // The text 01 is not equal to 1, so the five Markers present do not use up the number 1.
    EXPECT_EQ(Tool(I, Create(I, ttMarker)).TxtParam, "1");
}

// A long list, Markers among Lines: a Marker made in a freed slot takes the
// number freed and its place counted from the Markers before the slot, and
// the first Marker's pointer setting.
TEST_F(ToolList, MarkerInAFreedSlotOfALongListTakesItsNumberAndPlace)
{
    const int32_t I = AddImage(40, 30);
    std::vector<int32_t> Markers;
    // Markers take the even indices 0 to 78 and Lines the odd ones, so an index in the list
    // differs from a place among the Markers.
    for (int k = 0; k < 40; ++k) {
        Markers.push_back(Create(I, ttMarker));
        Create(I, ttLine);
    }
    EXPECT_EQ(Tool(I, Markers.back()).TxtParam, "40");
    EXPECT_EQ(Tool(I, Markers.back()).WideParam, "40");
    // Set on the first Marker after the others were made, so a later Marker can have this value
    // only by taking it from that one.
    Tool(I, Markers[0]).Params[0] = 1;
    // The 27th Marker, at index 52, showing 27.
    const int32_t Freed = Markers[26];
    // With false as the fourth argument the entry stays behind as a free slot, so the indices kept
    // in Markers remain right.
    ASSERT_TRUE(ImgToolDelete(&Buff, I, Freed, false, false));
    const int32_t M = Create(I, ttMarker);
    ASSERT_EQ(M, Freed);
    EXPECT_EQ(Tool(I, M).TxtParam, "27");
    // There are 26 Markers before the slot. Counting the whole list instead would give 40.
    EXPECT_EQ(Tool(I, M).WideParam, "27");
    EXPECT_EQ(Tool(I, M).Params[0], 1);
    // The gap is filled again, so the numbers 1 to 40 are taken.
    EXPECT_EQ(Tool(I, Create(I, ttMarker)).TxtParam, "41");
}

TEST_F(ToolList, AFreeSlotIsReusedCleanWithAnIdAboveEveryOther)
{
    const int32_t I = AddImage(40, 30);
    for (int k = 0; k < 4; ++k)
        Create(I, ttRectangle);
    // The four tools have the ids 1 to 4. Raising the last to 50 shows that a new id is taken
    // above the highest one in the list, 50 + 1 = 51, and not from the number of tools.
    Tool(I, 3).ToolUID = 50;
    Tool(I, 2).Tag = QStringLiteral("old");
    ASSERT_TRUE(ImgToolDelete(&Buff, I, 2, false, false));
    const int32_t T = Create(I, ttLine);
    EXPECT_EQ(T, 2);
    EXPECT_EQ(Tool(I, 2).ToolUID, 51u);
    // The reused slot must not carry over anything of its former tool.
    EXPECT_TRUE(Tool(I, 2).Tag.isEmpty());
    // The image's own counter follows the highest id given out.
    EXPECT_EQ(Buff.ImgArr[size_t(I)].DataHdrImg.ToolsUID, 51u);
}

TEST_F(ToolList, ListLengthStopsAtTenThousand)
{
    tToolImgArr L;
    // The return value is the length really set, which a caller must use instead of the length it
    // asked for.
    EXPECT_EQ(ImgToolArrSetLength(L, 20000), ToolListMaxCount);
    EXPECT_EQ(L.size(), size_t(ToolListMaxCount));
    EXPECT_EQ(ImgToolArrSetLength(L, 3), 3);

    // New entries are free slots: nothing that lookups count or rules read.
    const int32_t F = AddImage(8, 8);
    ImgToolListSetLength(&Buff, F, 4);
    int32_t N = -1;
    // Code 0 is the Cursor, so entries left at type 0 would count as four Cursors here, and the
    // creation of a real one below would be refused.
    ASSERT_TRUE(ImgToolCount(&Buff, F, ttCursor, -1, N));
    EXPECT_EQ(N, 0);
    for (const TToolImgPtr &E : List(F)) {
        EXPECT_EQ(E->TypeTool, ToolTypeFree);
        EXPECT_TRUE(E->DblCoord.empty());
    }
    // Creation takes the first free slot and lengthens the list only when there is none, so its
    // size stays at 4.
    EXPECT_EQ(Create(F, ttCursor), 0);
    EXPECT_EQ(Create(F, ttLine), 1);
    EXPECT_EQ(List(F).size(), 4u);

    const int32_t I = AddImage(8, 8);
    // With a real type in every entry there is no slot to reuse and no room to add one, so
    // creation must answer -1.
    ImgToolListSetLength(&Buff, I, ToolListMaxCount);
    for (TToolImgPtr &E : List(I))
        E->TypeTool = ttRectangle;
    EXPECT_EQ(Create(I, ttLine), -1);
}

// ---------------------------------------------------------------------------
// Deletion

TEST_F(ToolList, DeletionRefusesProtectedToolsAndPassesActivityOn)
{
    const int32_t I = AddImage(40, 30);
    const int32_t Cur = Create(I, ttCursor);
    const int32_t L0 = Create(I, ttLine), L1 = Create(I, ttLine), L2 = Create(I, ttLine);
    (void)L0;
    // The Line made last is the active one, so activity is moved to the middle Line first.
    // Otherwise deleting that Line would have no activity to pass on.
    ImgToolActivate(&Buff, I, L1);
    ClearEvents();

    // Both refusals, the protected Cursor and an index past the list, must come before the first
    // notice is sent.
    EXPECT_FALSE(ImgToolDelete(&Buff, I, Cur, true, true));
    EXPECT_FALSE(ImgToolDelete(&Buff, I, 99, true, true));
    EXPECT_TRUE(Sent.empty());

    // Read before the deletion, since the first notice names the tool by its id and the record is
    // cleared afterwards.
    const uint32_t UID = Tool(I, L1).ToolUID;
    EXPECT_TRUE(ImgToolDelete(&Buff, I, L1, false, true));
    EXPECT_EQ(Tool(I, L1).TypeTool, ToolTypeFree);
    EXPECT_TRUE(Tool(I, L1).DblCoord.empty());
    EXPECT_EQ(Tool(I, L1).Active, 0);
    EXPECT_NE(Tool(I, L2).Active, 0); // the last Line of the list
    // Listeners hear twice: before the removal with the id of the tool, after it with the type
    // only, when the record can no longer be asked.
    const std::vector<TToolEvent> Want = {OnWnd({EvtWndToolRemoving, B(), I, intptr_t(UID), 0}),
                                         OnWnd({EvtWndToolRemoved, B(), I, ttLine, 0})};
    EXPECT_EQ(Sent, Want);
}

TEST_F(ToolList, TheLastCircleOfTheFftBufferStays)
{
    Buff.NameBuff = QStringLiteral("FFT");
    const int32_t I = AddImage(40, 30);
    const int32_t C = Create(I, ttCircle);
    // A single Circle is both the first and the last of its type, so the refusal applies at once.
    EXPECT_FALSE(ImgToolDelete(&Buff, I, C, true, false));
}

TEST_F(ToolList, DeleteAllKeepsProtectedToolsInOrderWithoutGaps)
{
    const int32_t I = AddImage(40, 30);
    Create(I, ttLine);
    Create(I, ttCursor);
    Create(I, ttRectangle);
    Create(I, ttMetric);
    // The Metric tool moves from index 3 to 1 when the gaps close, so it is recognised by its id.
    const uint32_t MetricId = Tool(I, 3).ToolUID;
    ImgToolDeleteAll(&Buff, I);
    ASSERT_EQ(List(I).size(), 2u);
    EXPECT_EQ(Tool(I, 0).TypeTool, ttCursor);
    EXPECT_EQ(Tool(I, 1).TypeTool, ttMetric);
    EXPECT_EQ(Tool(I, 1).ToolUID, MetricId);
}

TEST_F(ToolList, ClearingSendsOneRemovalNoticeForAllTools)
{
    const int32_t I = AddImage(40, 30);
    // Clearing a list that is already empty has nothing to announce.
    ImgToolClearList(&Buff, I);
    EXPECT_TRUE(Sent.empty());
    Create(I, ttCursor);
    Create(I, ttLine);
    ImgToolClearList(&Buff, I);
    EXPECT_TRUE(List(I).empty());
    // The -1 stands where a single deletion carries the id of its tool. Unlike deleting all tools,
    // clearing also takes the Cursor.
    const std::vector<TToolEvent> Want = {OnWnd({EvtWndToolRemoving, B(), I, -1, 0})};
    EXPECT_EQ(Sent, Want);
}

// ---------------------------------------------------------------------------
// Copies

TEST_F(ToolList, AssignFlagsChooseWhatTheTargetTakesOver)
{
    // Two loose records, in no list, are enough: the copy needs neither a buffer nor an image.
    TToolImg S, D;
    S.TypeTool = ttLine;
    S.DblCoord = {{1, 2}, {3, 4}};
    S.ToolUID = 7;
    S.Visible = S.Active = S.Select = -1;
    S.Enable = 0;
    S.LineCoeffA = {5, 6};
    D.ToolUID = 9;

    ImgToolAssign(S, D, false, false, false);
    EXPECT_EQ(D.DblCoord, S.DblCoord);
    EXPECT_EQ(D.ToolUID, 9u);
    // The geometry came across but the target's own id and state did not, since all three flags
    // were false.
    EXPECT_EQ(D.Visible, 0);
    EXPECT_EQ(D.Active, 0);
    EXPECT_EQ(D.Select, 0);
    EXPECT_EQ(D.Enable, 1);
    EXPECT_EQ(D.LineCoeffA[0], 0); // never copied

    // The second and third flags bring the id, the visibility and the enabling. Activity depends
    // on the first flag, so it stays off until the last call.
    ImgToolAssign(S, D, false, true, true);
    EXPECT_EQ(D.ToolUID, 7u);
    EXPECT_NE(D.Visible, 0);
    EXPECT_EQ(D.Enable, 0);
    EXPECT_EQ(D.Active, 0);
    // A canvas lent to the source for a draw never travels with a copy.
    S.BufPxl.bpCanvas = reinterpret_cast<TCanvas *>(&S);
    ImgToolAssign(S, D, true, true, true);
    EXPECT_NE(D.Active, 0);
    EXPECT_EQ(D.BufPxl.bpCanvas, nullptr);
}

TEST_F(ToolList, CopyAllFromReplacesTheToolsAndKeepsTheirIds)
{
    const int32_t Src = AddImage(40, 30), Dst = AddImage(40, 30);
    Create(Src, ttCursor);
    Create(Src, ttLine);
    Create(Src, ttRectangle);
    // Leaves the source as Cursor, free slot, Rectangle, so source and target indices differ from
    // here on.
    ImgToolDelete(&Buff, Src, 1, false, false); // a free slot at index 1
    Tool(Src, 2).Visible = -1;
    Tool(Src, 2).DblCoord[0] = {3, 4};
    Buff.ImgArr[size_t(Src)].DataHdrImg.ToolsUID = 77;
    // The target starts with more tools than it will end with, and with a Cursor that cannot be
    // created twice. Both would show if the old list were not replaced.
    Create(Dst, ttCursor);
    Create(Dst, ttCircle);
    Create(Dst, ttCircle);

    ASSERT_TRUE(ImgToolCopyAllFrom(&Buff, Dst, &Buff, Src, false, true));
    // The free slot is not copied, and the Rectangle's copy lands on the
    // Rectangle made for it, not on index 2 of a shorter list.
    ASSERT_EQ(List(Dst).size(), 2u);
    EXPECT_EQ(Tool(Dst, 0).TypeTool, ttCursor);
    EXPECT_EQ(Tool(Dst, 1).TypeTool, ttRectangle);
    EXPECT_EQ(Tool(Dst, 1).DblCoord[0], TDoublePoint(3, 4));
    // The ids match because of the last argument, and the one before it, false, leaves activity
    // behind.
    EXPECT_EQ(Tool(Dst, 1).ToolUID, Tool(Src, 2).ToolUID);
    EXPECT_NE(Tool(Dst, 1).Visible, 0);
    EXPECT_EQ(Tool(Dst, 1).Active, 0); // activity is not taken over
    // The id counter is taken over with the ids, so that tools made later on the target do not
    // repeat a copied one.
    EXPECT_EQ(Buff.ImgArr[size_t(Dst)].DataHdrImg.ToolsUID, 77u);
}

TEST_F(ToolList, CopyAllFromOntoItselfOrFromAnInvalidImageLosesNothing)
{
    const int32_t I = AddImage(40, 30);
    Create(I, ttCursor);
    Create(I, ttLine);
    // Source and target are the same list here, so emptying the target first would destroy what is
    // to be copied.
    EXPECT_TRUE(ImgToolCopyAllFrom(&Buff, I, &Buff, I, true, true));
    EXPECT_EQ(List(I).size(), 2u);
    // The source is checked before the target is touched: image 5 does not exist and the two tools
    // are still there.
    EXPECT_FALSE(ImgToolCopyAllFrom(&Buff, I, &Buff, 5, true, true));
    EXPECT_EQ(List(I).size(), 2u);
}

// ---------------------------------------------------------------------------
// Lookup

TEST_F(ToolList, LookupsMatchTypeExactlyAndSubTypeByFilter)
{
    const int32_t I = AddImage(40, 30);
    Create(I, ttLine, 0);    // 0
    Create(I, ttRectangle);  // 1
    Create(I, ttLine, 1);    // 2
    Create(I, ttLine, 0);    // 3
    ImgToolDelete(&Buff, I, 1, false, false);
    // Nothing is active from here on, so the search for an active Line has to fail.
    for (TToolImgPtr &E : List(I))
        E->Active = 0;

    int32_t T = -1, N = 0;
    // The search begins after the index passed in, so -1 starts at the first tool. Index 0 is a
    // Line of sub-type 0 and is passed over.
    EXPECT_TRUE(ImgToolFindNext(&Buff, I, ttLine, 1, T));
    EXPECT_EQ(T, 2);
    T = 3;
    EXPECT_FALSE(ImgToolFindNext(&Buff, I, ttLine, -1, T));
    EXPECT_EQ(T, 3);
    // The index is written even though the answer is false, so a caller must look at the return
    // value and not at T.
    EXPECT_FALSE(ImgToolFindActive(&Buff, I, ttLine, -1, T));
    EXPECT_EQ(T, 3); // the last Line visited
    ImgToolCount(&Buff, I, -1, -1, N);
    EXPECT_EQ(N, 4); // free slots included
    ImgToolCount(&Buff, I, ttRectangle, -1, N);
    EXPECT_EQ(N, 0);
    // The ordinal counts Lines of either sub-type before the tool, those at 0 and 2. Counting only
    // its own sub-type would give 1.
    EXPECT_TRUE(ImgToolGetOrdinal(&Buff, I, 3, N));
    EXPECT_EQ(N, 2);
    // With the filter 0 the Lines are those at 0 and 3, and the position counts from 0, so
    // position 1 is index 3.
    EXPECT_TRUE(ImgToolFindNth(&Buff, I, ttLine, 0, 1, T));
    EXPECT_EQ(T, 3);
    EXPECT_FALSE(ImgToolIsValid(&Buff, I, 4));
    EXPECT_FALSE(ImgToolIsValid(&Buff, 3, 0));
    EXPECT_TRUE(ImgToolIsValid(&Buff, I, 1)); // a free slot is a valid index
}

// ---------------------------------------------------------------------------
// Current type and visibility

TEST_F(ToolList, SwitchingTypeHidesThePreviousUnlessKeptInTheBackground)
{
    const int32_t I = AddImage(40, 30);
    const int32_t L = Create(I, ttLine);
    const int32_t R0 = Create(I, ttRectangle), R1 = Create(I, ttRectangle);
    // Both are made inactive so that the switch below has to choose one.
    Tool(I, R0).Active = Tool(I, R1).Active = 0;
    ImgToolSetCurrType(&Buff, I, ttLine, -1);
    EXPECT_NE(Tool(I, L).Visible, 0);
    ClearEvents();

    EXPECT_TRUE(ImgToolSetCurrType(&Buff, I, ttRectangle, -1));
    EXPECT_EQ(Tool(I, L).Visible, 0);
    EXPECT_NE(Tool(I, R0).Active, 0); // the first is activated
    EXPECT_NE(Tool(I, R0).Visible, 0);
    EXPECT_NE(Tool(I, R1).Visible, 0);
    // The change of type is announced last, when the visibility and activity of the tools have
    // already been settled.
    EXPECT_EQ(Posted().back(), (OnWnd({EvtWndCurrToolTypeChanged, B(), I, 0, 0})));

    // Two switches are set, one for the image and one for the type. The array for the types is
    // indexed by the code plus one.
    Opr(I).BkgVisTools = true;
    Opr(I).CanBkgVisTools[ttLine + 1] = -1;
    ImgToolSetCurrType(&Buff, I, ttLine, -1);
    ImgToolSetCurrType(&Buff, I, ttRectangle, -1);
    EXPECT_NE(Tool(I, L).Visible, 0);
}

TEST_F(ToolList, TypeVisibilityRules)
{
    const int32_t I = AddImage(40, 30);
    const int32_t M = Create(I, ttMetric), G = Create(I, ttLegend);
    // Hiding a type also takes away the activity of its tools, which the Legend had from its
    // creation.
    ImgToolSetTypeVisible(&Buff, I, ttLegend, -1, false);
    EXPECT_EQ(Tool(I, G).Active, 0);
    ImgToolSetTypeVisible(&Buff, I, ttMetric, -1, true);
    EXPECT_NE(Tool(I, M).Visible, 0);
    Buff.ImgArr[size_t(I)].FileHdrImg.Flags = fhiFFT;
    // The request to show is still made, yet it turns the visible tool off because the image now
    // carries the FFT flag.
    ImgToolSetTypeVisible(&Buff, I, ttMetric, -1, true);
    EXPECT_EQ(Tool(I, M).Visible, 0); // never on an FFT image
    EXPECT_FALSE(ImgToolIsTypeVisible(&Buff, I, ttMetric, -1));
    EXPECT_FALSE(ImgToolIsTypeVisible(&Buff, 9, ttMetric, -1));
}

TEST_F(ToolList, CursorPositionIsClampedOnlyInBoundMode)
{
    const int32_t I = AddImage(512, 512);
    const int32_t C = Create(I, ttCursor);
    // A text cached from the old position. Moving the Cursor must empty it, or the readout would
    // go on showing the old values.
    Tool(I, C).TxtLegLen = QStringLiteral("cached");
    ImgToolSetCursorPos(&Buff, I, 600.7, -3);
    EXPECT_EQ(Tool(I, C).DblCoord[0], TDoublePoint(600.7, -3));
    EXPECT_TRUE(Tool(I, C).TxtLegLen.isEmpty());
    Buff.bIsToolsBound = true;
    // The last pixel of 512 is 511, so 600.7 becomes 511 and -3 becomes 0.
    ImgToolSetCursorPos(&Buff, I, 600.7, -3);
    EXPECT_EQ(Tool(I, C).DblCoord[0], TDoublePoint(511, 0));
    int32_t X = 0, Y = 0;
    ImgToolGetCursorPos(&Buff, I, -1, X, Y);
    EXPECT_EQ(X, 511);
    const int32_t Empty = AddImage(8, 8);
    ImgToolSetCursorPos(&Buff, Empty, 1, 1); // no Cursor: nothing
    // X still holds 511 from the call above, so the zeros show that the position is written even
    // without a Cursor.
    ImgToolGetCursorPos(&Buff, Empty, -1, X, Y);
    EXPECT_EQ(X, 0);
    EXPECT_EQ(Y, 0);
}

TEST_F(ToolList, ChangeNoticeIsAPairOfBufferEvents)
{
    const int32_t I = AddImage(8, 8);
    // The image has no tools at all: index 4 goes into the notices as given, without a check
    // against the list.
    ImgToolNotifyChanged(&Buff, I, 4, true);
    const std::vector<TToolEvent> Want = {{EvtBufToolChanging, B(), I, 4, -1},
                                         {EvtBufToolChanged, B(), I, 4, 0}};
    EXPECT_EQ(Posted(), Want);
}

// ---------------------------------------------------------------------------
// Synchronisation

class ToolSync : public ToolFixture {
protected:
    // Image indices filled in by SetUp. Src is the image copied from, Checked is selected along
    // with it, and Unchecked is not.
    int32_t Src = 0, Checked = 0, Unchecked = 0;
    void SetUp() override
    {
        // The base set-up must run first, as the images below are added to what it prepares.
        ToolFixture::SetUp();
        Src = AddImage(512, 512);
        Checked = AddImage(512, 512);
        Unchecked = AddImage(512, 512);
        for (int32_t I : {Src, Checked, Unchecked})
            Create(I, ttCursor);
        Opr(Src).Selected = -1;
        Opr(Checked).Selected = -1;
        // The update works on the current type of the source, so tests for another type change
        // this after SetUp.
        Opr(Src).CurrTypeTool = ttLine;
    }
    // Number of tools of a type, whatever the sub-type. N starts at 0, so a count that fails reads
    // as none.
    int32_t Count(int32_t I, int32_t Type)
    {
        int32_t N = 0;
        ImgToolCount(&Buff, I, Type, -1, N);
        return N;
    }
};

TEST_F(ToolSync, CheckedImagesGetTheSameToolsByOrdinal)
{
    for (int k = 0; k < 3; ++k)
        Tool(Src, Create(Src, ttLine)).DblCoord[0] = {10.0 + k, 20};
    // One Line exists on the target before the update. It must be overwritten in place and keep
    // its id, and only the two missing ones be created.
    const int32_t First = Create(Checked, ttLine);
    const uint32_t FirstId = Tool(Checked, First).ToolUID;

    ImgToolUpdate(&Buff, Src);
    ASSERT_EQ(Count(Checked, ttLine), 3);
    EXPECT_EQ(Count(Unchecked, ttLine), 0);
    EXPECT_EQ(Tool(Checked, First).ToolUID, FirstId);
    int32_t T = -1;
    for (int k = 0; k < 3; ++k) {
        // The pairing goes by position among the Lines and not by list index. X values of 10, 11
        // and 12 show which source Line arrived where.
        ASSERT_TRUE(ImgToolFindNth(&Buff, Checked, ttLine, -1, k, T));
        EXPECT_EQ(Tool(Checked, T).DblCoord[0], TDoublePoint(10.0 + k, 20));
    }

    // Fewer Lines on the source: the surplus goes.
    for (int k = 0; k < 2; ++k) {
        // Takes the second Line each time, so after two rounds only the first of the three is
        // left.
        ASSERT_TRUE(ImgToolFindNth(&Buff, Src, ttLine, -1, 1, T));
        ImgToolDelete(&Buff, Src, T, true, false);
    }
    ImgToolUpdate(&Buff, Src);
    EXPECT_EQ(Count(Checked, ttLine), 1);
}

TEST_F(ToolSync, WithNoImageCheckedOnlyTheCursorIsCopiedAndClamped)
{
    Opr(Src).Selected = Opr(Checked).Selected = 0;
    Create(Src, ttLine);
    const int32_t Small = AddImage(100, 100);
    Create(Small, ttCursor);
    // Index 0 is the Cursor that SetUp created first.
    Tool(Src, 0).DblCoord[0] = {300, 20};

    ImgToolUpdate(&Buff, Src);
    EXPECT_EQ(Count(Checked, ttLine), 0);
    EXPECT_EQ(Tool(Unchecked, 0).DblCoord[0], TDoublePoint(300, 20));
    // The small image is 100 wide, so X = 300 is held at 99. This happens without the bound mode
    // that direct positioning needs for it.
    EXPECT_EQ(Tool(Small, 0).DblCoord[0], TDoublePoint(99, 20));
}

TEST_F(ToolSync, ARefusedSurplusDeletionDoesNotHangTheUpdate)
{
    // The FFT buffer keeps its last Circle: the surplus pass must give up on
    // it instead of trying again forever.
    Buff.NameBuff = QStringLiteral("FFT");
    Opr(Src).CurrTypeTool = ttCircle;
    Create(Checked, ttCircle);
    // The source has no Circle and the target one, so one is surplus. The refusal is not treated
    // as a failure of the update.
    EXPECT_TRUE(ImgToolUpdate(&Buff, Src));
    EXPECT_EQ(Count(Checked, ttCircle), 1);
}

TEST_F(ToolSync, SingleWindowBuffersGetNoRedrawEvents)
{
    Buff.flgSingleForm = -1;
    Create(Src, ttLine);
    ClearEvents();
    // The update has to create the missing Line on the checked image, so the events of that
    // creation are allowed and others are not.
    ImgToolUpdate(&Buff, Src);
    for (const TToolEvent &E : Posted())
        EXPECT_TRUE(E.Id == EvtWndToolCreated || E.Id == EvtWndToolActivated) << E.Id;
}

TEST(ToolTypeNames, KindsHaveNamesOtherCodesNone)
{
    // Codes 14, 15 and 17 lie inside the range but have no name. An unknown code gives an empty
    // text, so a caller needs no range check.
    const std::pair<int32_t, const char *> Cases[] = {
        {0, "Cursor"}, {2, "Rectangle"}, {6, "Double Circle"}, {9, "LineStripe"}, {13, "Polyline"},
        {16, "Grid"}, {18, "Analyze Particles"}, {21, "WaterMark"}, {14, ""}, {15, ""}, {17, ""},
        {-1, ""}, {22, ""}};
    for (const auto &[Code, Name] : Cases)
        EXPECT_EQ(ImgToolTypeName(Code), QString::fromLatin1(Name)) << Code;
}

} // namespace
