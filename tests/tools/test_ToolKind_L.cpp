// The tool model asks a type's kind record for a new tool's defaults, for
// its keep-inside and reset rules, its placement, readout, handle steps,
// angle, buttons and stored points: a record registered here changes what
// the model does, and a type without one gets nothing.
#include "tools/ToolKind_L.h"

#include "ToolFixture.h"
#include "files/ImgFile_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolInfo_L.h"
#include "tools/ToolModeBtn_L.h"

#include <QtCore/QBuffer>

#include <numbers>
#include <optional>

namespace {

// Puts the record of a type back as it was, registered or not.
class TKindKeep {
public:
    explicit TKindKeep(int32_t Type) : FType(Type)
    {
        if (const TToolKind *K = ToolKindFind(Type))
            FOld = *K;
    }
    // Without the unregister branch, a record that a test gave to a type that had none would stay
    // for the tests after it.
    ~TKindKeep()
    {
        if (FOld)
            ToolKindRegister(FType, *FOld);
        else
            ToolKindUnregister(FType);
    }
    // A copy would put the old record back a second time, at the end of its own life.
    TKindKeep(const TKindKeep &) = delete;
    TKindKeep &operator=(const TKindKeep &) = delete;

private:
    int32_t FType;
    // Empty when the type had no record at construction; the destructor tells the two cases apart
    // by this.
    std::optional<TToolKind> FOld;
};

// What the record's slots were called with. Tool starts at -2, which is neither an index nor the
// -1 used for no tool, so an uncalled slot shows.
struct TSeen {
    int Keep = 0, Reset = 0, Place = 0;
    TToolNew New;
    TToolPlace Place0;
    int32_t Tool = -2;
};
// The slots are plain functions without a context argument, so they can report only through a
// global; SetUp() clears it.
TSeen Seen;

// Sets two points, just enough for a MinPoints of 2, and a colour unlike the type's. Hitplace is
// left alone, so a test can see that no other kind's default slipped in.
void TestDefaults(PImgBuffer, int32_t, int32_t Tool, TToolImg &T, const TToolNew &New)
{
    Seen.New = New;
    Seen.Tool = Tool;
    T.DblCoord = {{1, 2}, {3, 4}};
    T.Color = 0x123456;
}

// Claims a change whatever the geometry, and marks the tool with 11 where TestReset uses 22, so
// the value tells which rule ran last.
bool TestKeep(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &)
{
    ++Seen.Keep;
    T.Params[0] = 11;
    return true;
}

bool TestReset(PImgBuffer, int32_t, int32_t, TToolImg &T, const TToolImgGeo &)
{
    ++Seen.Reset;
    T.Params[0] = 22;
    return true;
}

void TestPlace(PImgBuffer, int32_t, int32_t, TToolImg &, const TToolPlace &P)
{
    ++Seen.Place;
    Seen.Place0 = P;
}

// What the whole-tool slots were asked.
struct TWholeSeen {
    TPoint Centre{-1, -1};
    int32_t DX = 0, DY = 0;
    bool Limited = false;
    TRect Img, Bounds;
    double FX = 0, FY = 0;
    int32_t Diag = 0;
};
TWholeSeen Whole;

void WholeCentre(TToolImg &, int32_t CX, int32_t CY) { Whole.Centre = {CX, CY}; }
// Fixed bounds, whatever the points are. Right and bottom are inclusive, so this is 10 wide (2 to
// 11) and 6 high (3 to 8), the sizes the scale factors are worked out from.
bool WholeBounds(PImgBuffer, int32_t, int32_t, TToolImg &, TRect &R)
{
    R = {2, 3, 11, 8};
    return true;
}
// One reference point, 4 pixels short of the right edge of a 40 wide image (39 - 35).
void WholeMoveRef(PImgBuffer, int32_t, int32_t, const TToolImg &, TDynPointArr &Ref) { Ref = {{35, 10}}; }
void WholeMoveBy(PImgBuffer, int32_t, int32_t, TToolImg &, int32_t DX, int32_t DY, const TRect &Img, bool Limited)
{
    Whole.DX = DX;
    Whole.DY = DY;
    Whole.Img = Img;
    Whole.Limited = Limited;
}
void WholeScale(PImgBuffer, int32_t, int32_t, TToolImg &, const TRect &Bounds, double FX, double FY)
{
    Whole.Bounds = Bounds;
    Whole.FX = FX;
    Whole.FY = FY;
}
void WholeOutline(PImgBuffer, int32_t, const TToolImg &, int32_t Diag, TDynPointArr &Pts)
{
    Whole.Diag = Diag;
    Pts = {{1, 1}, {5, 1}, {5, 5}};
}

class ToolKindRecord : public ToolFixture {
protected:
    void SetUp() override
    {
        ToolFixture::SetUp();
        Seen = {};
        Whole = {};
    }
    // Returns the model's Changed flag, which here follows from what the record's KeepInside slot
    // returned.
    bool Keep(int32_t I)
    {
        bool Changed = false;
        ImgToolKeepInside(&Buff, I, -1, -1, Changed);
        return Changed;
    }
    bool Reset(int32_t I)
    {
        bool Changed = false;
        ImgToolResetOutside(&Buff, I, -1, -1, Changed);
        return Changed;
    }
    // A member rather than a local: gtest builds a new fixture for each test, so the line's record
    // is saved before the body runs and put back even when an ASSERT leaves the body early.
    TKindKeep LineKept{ttLine};
};

TEST_F(ToolKindRecord, ANewToolTakesTheDefaultsOfTheRegisteredRecord)
{
    const int32_t I = AddImage(40, 30);
    // Differs from the colour TestDefaults sets, so the type's colour handed to the slot and the
    // tool's final colour can be told apart.
    Opr(I).ColorToolTypes[ttLine] = 0x0000AA;
    ToolKindRegister(ttLine, {.MinPoints = 2, .Defaults = TestDefaults});
    const int32_t T = Create(I, ttLine, 3);
    ASSERT_GE(T, 0);
    EXPECT_EQ(Tool(I, T).DblCoord, (TDynDoublePointArr{{1, 2}, {3, 4}}));
    EXPECT_EQ(Tool(I, T).Color, 0x123456u);
    EXPECT_EQ(Tool(I, T).Hitplace, 0) << "not the line kind's 10";
    EXPECT_EQ(Seen.Tool, T);
    EXPECT_EQ(Seen.New.TypeColor, 0x0000AAu);
    EXPECT_EQ(Seen.New.SubType, 3);
    EXPECT_EQ(Seen.New.G.W, 40);
    EXPECT_EQ(Seen.New.G.H, 30);
    // The centre is half the size: 40 / 2 = 20 and 30 / 2 = 15.
    EXPECT_EQ(Seen.New.G.CX, 20);
    EXPECT_EQ(Seen.New.G.CY, 15);
}

TEST_F(ToolKindRecord, RulesAndPlacementAreTheRecordsAndNeedItsPoints)
{
    const int32_t I = AddImage(40, 30);
    ToolKindRegister(ttLine, {.MinPoints = 2,
                              .Defaults = TestDefaults,
                              .KeepInside = TestKeep,
                              .ResetOutside = TestReset,
                              .PlaceInRect = TestPlace});
    const int32_t T = Create(I, ttLine);
    // Inside the image: the line kind's own rules would leave it alone.
    EXPECT_TRUE(Keep(I));
    EXPECT_EQ(Tool(I, T).Params[0], 11);
    EXPECT_TRUE(Reset(I));
    EXPECT_EQ(Tool(I, T).Params[0], 22);
    ImgToolPlaceInRect(&Buff, I, T, TRect{10, 0, 29, 9}, true);
    ASSERT_EQ(Seen.Place, 1);
    // Inclusive edges again: 29 - 10 + 1 = 20 wide and 9 - 0 + 1 = 10 high, with the centre at 10
    // + 20 / 2 = 20 and 0 + 10 / 2 = 5.
    EXPECT_EQ(Seen.Place0.RW, 20);
    EXPECT_EQ(Seen.Place0.RH, 10);
    EXPECT_EQ(Seen.Place0.QX, 20);
    EXPECT_EQ(Seen.Place0.QY, 5);
    EXPECT_EQ(Seen.Place0.N, 0) << "the first line";
    EXPECT_TRUE(Seen.Place0.Cascade);

    // A record short of the kind's points is left alone by every rule.
    Tool(I, T).DblCoord.resize(1);
    EXPECT_FALSE(Keep(I));
    EXPECT_FALSE(Reset(I));
    ImgToolPlaceInRect(&Buff, I, T, TRect{0, 0, 39, 29}, false);
    // The counts have stayed at one, so the model checks MinPoints before it calls a slot and the
    // slots need not guard against missing points.
    EXPECT_EQ(Seen.Keep, 1);
    EXPECT_EQ(Seen.Reset, 1);
    EXPECT_EQ(Seen.Place, 1);
}

TEST_F(ToolKindRecord, CentringBoundsMovesScalingAndTheRegionAreTheRecords)
{
    const int32_t I = AddImage(40, 30);
    TToolKind K{.MinPoints = 2,
                .Center = WholeCentre,
                .Bounds = WholeBounds,
                .MoveRef = WholeMoveRef,
                .MoveBy = WholeMoveBy,
                .Scale = WholeScale,
                .Outline = WholeOutline,
                .Defaults = TestDefaults};
    ToolKindRegister(ttLine, K);
    const int32_t T = Create(I, ttLine);
    ImgToolCenterOnImage(&Buff, I, T);
    EXPECT_EQ(Whole.Centre, (TPoint{20, 15}));
    TRect R;
    ASSERT_TRUE(ImgToolGetBoundRect(&Buff, I, T, R));
    EXPECT_EQ(R, (TRect{2, 3, 11, 8}));
    // The move takes the way from the bounds' corner; the size is the bounds' times the factors.
    ImgToolMoveTo(&Buff, I, T, 5, 5);
    // From the corner (2, 3) to (5, 5) is 3 across and 2 down.
    EXPECT_EQ(Whole.DX, 3);
    EXPECT_EQ(Whole.DY, 2);
    EXPECT_FALSE(Whole.Limited);
    EXPECT_EQ(Whole.Img, (TRect{0, 0, 39, 29}));
    ImgToolSetSize(&Buff, I, T, 20, 18);
    EXPECT_EQ(Whole.Bounds, (TRect{2, 3, 11, 8}));
    // 20 / 10 = 2 and 18 / 6 = 3, from the inclusive size of the bounds.
    EXPECT_DOUBLE_EQ(Whole.FX, 2);
    EXPECT_DOUBLE_EQ(Whole.FY, 3);
    // Tools-bound: the reference point stops at the right edge.
    Buff.bIsToolsBound = true;
    ImgToolMoveBy(&Buff, I, T, 10, 1);
    // Of the 10 asked for, only 39 - 35 = 4 fit; the 1 down stays whole, as 10 + 1 is well inside
    // the height.
    EXPECT_EQ(Whole.DX, 4);
    EXPECT_EQ(Whole.DY, 1);
    TDynPointArr Pts;
    ASSERT_TRUE(ImgToolGetOutline(&Buff, I, T, Pts));
    EXPECT_EQ(Pts.size(), 3u);
    // The square root of 40² + 30² is 50.
    EXPECT_EQ(Whole.Diag, 50) << "the diagonal of 40 x 30";

    // Short of the kind's points there are no bounds, unless the kind reads any number.
    Tool(I, T).DblCoord.resize(1);
    EXPECT_FALSE(ImgToolGetBoundRect(&Buff, I, T, R));
    // MinPoints is still 2 and the tool has one point, so this flag alone lets the bounds through.
    K.BoundsAnyPoints = true;
    ToolKindRegister(ttLine, K);
    EXPECT_TRUE(ImgToolGetBoundRect(&Buff, I, T, R));
}

TEST_F(ToolKindRecord, ATypeWithoutARecordGetsTheCommonDefaultsAndNoRule)
{
    const int32_t I = AddImage(40, 30);
    ToolKindUnregister(ttLine);
    const int32_t T = Create(I, ttLine);
    ASSERT_GE(T, 0);
    TToolImg &L = Tool(I, T);
    EXPECT_TRUE(L.DblCoord.empty());
    EXPECT_EQ(L.FontName, QStringLiteral("Arial"));
    EXPECT_EQ(L.Enable, 1);
    // Two points lie far outside the image, so a rule that still ran would have something to
    // correct.
    L.DblCoord = {{-100, -100}, {-90, -90}, {0, 0}};
    EXPECT_FALSE(Keep(I));
    EXPECT_FALSE(Reset(I));
    ImgToolPlaceInRect(&Buff, I, T, TRect{0, 0, 39, 29}, false);
    EXPECT_EQ(L.DblCoord[0], TDoublePoint(-100, -100));
    TRect R;
    EXPECT_FALSE(ImgToolGetBoundRect(&Buff, I, T, R));
    ImgToolMoveBy(&Buff, I, T, 5, 5);
    ImgToolCenterOnImage(&Buff, I, T);
    // A move would have given (-95, -95); neither it nor the centring may touch a type without a
    // record.
    EXPECT_EQ(L.DblCoord[0], TDoublePoint(-100, -100));
    TDynPointArr Pts;
    EXPECT_FALSE(ImgToolGetOutline(&Buff, I, T, Pts));
}

// The polygon keeps its own registered record here; placing must cope with an empty point list and
// must not invent points.
TEST_F(ToolKindRecord, APolygonWithoutPointsIsPlacedAsItIs)
{
    const int32_t I = AddImage(40, 30);
    const int32_t T = Create(I, ttPolygon);
    Tool(I, T).DblCoord.clear();
    ImgToolPlaceInRect(&Buff, I, T, TRect{0, 0, 39, 29}, false);
    EXPECT_TRUE(Tool(I, T).DblCoord.empty());
}

// The readout, the handle steps, the angle, the tool-mode buttons and the
// points a stored tool keeps come from the record as well.
void TestInfo(const TToolInfoAt &At, tInfoTool &I) { I.ToolCoordInf = "kind " + At.Name + At.Pre; }
QString TestSummary(int32_t, const QString &Of) { return "summary " + Of; }
bool TestStep(PImgBuffer, int32_t, TToolImg &T, bool Next)
{
    // Uneven steps show both that the slot ran and in which direction: from 0, a step forward
    // gives 100, a step back -1.
    T.Hitplace += Next ? 100 : -1;
    return true;
}
// Answers in radians; the model turns pi / 2 into the 90 degrees the test expects.
bool TestAngle(PImgBuffer, int32_t, int32_t, const TToolImg &, double &Angle)
{
    Angle = std::numbers::pi / 2;
    return true;
}
void TestButtons(tTBButtonCfgArr &C, int32_t Cfg) { C.AddButton(ToolModeBtn(Cfg, 4242, QString(), 1)); }

TEST_F(ToolKindRecord, ReadoutStepsAngleButtonsAndStoredPointsAreTheRecords)
{
    const int32_t I = AddImage(40, 30);
    Opr(I).CurrTypeTool = ttLine;
    ToolKindRegister(ttLine, {.MinPoints = 2,
                              .Defaults = TestDefaults,
                              .Info = TestInfo,
                              .Summary = TestSummary,
                              .StepHandle = TestStep,
                              .Buttons = TestButtons,
                              .Angle = TestAngle,
                              .StoredPoints = 4});
    const int32_t T = Create(I, ttLine);
    ASSERT_GE(T, 0);
    Tool(I, T).Visible = -1;
    tInfoTool Info;
    ASSERT_TRUE(ImgToolGetInfo(&Buff, I, T, false, Info));
    EXPECT_EQ(Info.ToolCoordInf, "kind " + ImgToolTypeName(ttLine) + " ");
    // The second default point is (3, 4). TestInfo fills only the text, so this 3 comes from the
    // model.
    EXPECT_EQ(Info.ToolX2, 3) << "the common part stays the model's";
    // With -1 there is no single tool to describe, so the text comes from the Summary slot, which
    // wraps what the model passes it.
    ImgToolGetInfo(&Buff, I, -1, false, Info);
    EXPECT_TRUE(Info.ToolCoordInf.startsWith("summary (")) << Info.ToolCoordInf.toStdString();
    double A = 0;
    EXPECT_TRUE(ImgToolGetAngle(&Buff, I, T, A));
    EXPECT_NEAR(A, 90, 1e-9) << "in the image's degrees";
    EXPECT_TRUE(ImgToolNextHitplace(&Buff, I, T));
    EXPECT_EQ(Tool(I, T).Hitplace, 100);

    tToolTBButtons Bt;
    // Has to follow the registration, as the button list is built from the records in place at
    // this call.
    ToolModeBtnSetDefaults(Bt);
    const auto &Line = Bt.ConfigList[ttLine].TBButtons;
    int32_t Cfg = 0, Number = -1;
    // A tag packs the configuration and the button number together; the kind's own button sits at
    // 6, behind the spacer at 5.
    ToolModeBtnSplitTag(Line[5].UITag, Cfg, Number);
    EXPECT_EQ(Number, 0) << "a spacer comes first";
    ToolModeBtnSplitTag(Line[6].UITag, Cfg, Number);
    EXPECT_EQ(Number, 4242);
    EXPECT_NE(Line[1].IsDnEnable, 0);

    QBuffer File;
    File.open(QIODevice::ReadWrite);
    int32_t Written = 0;
    ASSERT_TRUE(ImgToolWriteFile(&Buff, I, {}, File, Written));
    // Writing left the position at the end; without the rewind the reader would find nothing.
    File.seek(0);
    const int32_t J = AddImage(40, 30);
    ASSERT_TRUE(ImgToolReadFile(&Buff, J, {}, false, File));
    ASSERT_FALSE(List(J).empty());
    // The tool had two points when written; StoredPoints = 4 makes it come back with four.
    EXPECT_EQ(Tool(J, 0).DblCoord.size(), 4u);
    EXPECT_EQ(ImgToolFixedPointCount(ttLine), 4);

    // Without a record: no readout text, steps, angle or count.
    ToolKindUnregister(ttLine);
    ImgToolGetInfo(&Buff, I, T, false, Info);
    EXPECT_TRUE(Info.ToolCoordInf.isEmpty());
    EXPECT_FALSE(ImgToolGetAngle(&Buff, I, T, A));
    // A held 90 from the call above, so a failed call also sets the angle to zero.
    EXPECT_EQ(A, 0);
    EXPECT_FALSE(ImgToolNextHitplace(&Buff, I, T));
    // -1 says that the type has no record, which is not the same as a count of 0, the answer for
    // ToolTypeFree.
    EXPECT_EQ(ImgToolFixedPointCount(ttLine), -1);
    EXPECT_EQ(ImgToolFixedPointCount(ToolTypeFree), 0);
}

} // namespace
