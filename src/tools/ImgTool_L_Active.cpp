// The active tool of a type, tools made for the user to draw and the end of
// their creation, point edits of broken Polylines, drawing order, whole
// records, bulk visibility, selection and enabling, and the readout store.
#include "tools/ImgTool_L.h"

#include "core/Metric_H.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"

#include <algorithm>
#include <cmath>

namespace {

// The cast turns a negative Index into a huge value, so at() throws std::out_of_range for it just
// as for one past the end. The result is a reference into the image's own list, so callers change
// the tools in place.
tToolImgArr &ToolListOfImg(PImgBuffer Buff, int32_t Index)
{
    return Buff->ImgArr.at(static_cast<size_t>(Index)).OprHdrImg.ToolImgArr;
}

// Moves the entry at I to To, the entries between shifting by one place;
// only the owning references move.
void MoveEntry(tToolImgArr &L, size_t I, size_t To)
{
    // With entries A B C D, moving 1 to 3 gives A C D B, and moving 3 to 1 gives A D B C. Equal
    // positions leave the list untouched. Since only the references move, a PToolImg taken earlier
    // still points at its tool, but stored indexes may now mean another one.
    if (I < To)
        std::rotate(L.begin() + I, L.begin() + I + 1, L.begin() + To + 1);
    else if (To < I)
        std::rotate(L.begin() + To, L.begin() + I, L.begin() + I + 1);
}

// With synchronisation on, the active tool of the type and sub-type in the
// checked images (every image when none is checked) moves the same way.
void MoveInOtherImages(PImgBuffer Buff, int32_t Index, int32_t Type, int32_t SubType, bool ToFront)
{
    if (!ToolSyncEnabled)
        return;
    const int32_t Checked = ImgBuffCountSelected(Buff, 0);
    const int32_t Count = static_cast<int32_t>(Buff->ImgArr.size());
    for (int32_t j = 0; j < Count; ++j) {
        // The caller has already moved the tool in image Index, so that image is skipped even when
        // it is checked.
        if (j == Index || !(Checked == 0 || ImgIsSelected(Buff, j)))
            continue;
        int32_t K = -1;
        if (!ImgToolFindActive(Buff, j, Type, SubType, K))
            continue;
        tToolImgArr &L = ToolListOfImg(Buff, j);
        // Front is place 0 and back is the last place of this image's own list, whose length may
        // differ from that of the caller's image. K was found in L, so L is not empty and size() -
        // 1 cannot wrap.
        MoveEntry(L, static_cast<size_t>(K), ToFront ? 0 : L.size() - 1);
    }
}

// What follows every point edit of a Polyline.
void AfterPointEdit(PImgBuffer Buff, int32_t Index)
{
    // Each point edit ends here once the points, iActPoint and nShowMode are all set, so the
    // announcement and the history entry both see the finished state.
    ImgToolAnnounceEdited(Buff, Index);
    ToolHistoryPush(Buff, Index);
}

// A broken Polyline whose points may be edited.
PToolImg EditablePolyline(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    // More than two points are required, so a deletion leaves at least two. The callers' index
    // arithmetic, such as N - 2 and A - 1 at the last point, counts on this too.
    if (!T || T->TypeTool != ttPolyline || T->SubType != 0 || T->DblCoord.size() <= 2)
        return nullptr;
    return T;
}

} // namespace

// High is the last index to look at, not a count: High 2 in a list of five searches the first
// three entries. A High beyond the list is cut to its length, and a negative one finds nothing.
bool ToolTypeInList(std::span<const int32_t> List, int32_t High, int32_t ToolType)
{
    if (High < 0 || List.empty())
        return false;
    const size_t N = std::min(static_cast<size_t>(High) + 1, List.size());
    return std::find(List.begin(), List.begin() + N, ToolType) != List.begin() + N;
}

// ---------------------------------------------------------------------------
// Whole records

bool ImgToolGetRec(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &Rec)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T)
        return false;
    // The caller may pass the stored tool itself as Rec; there is then nothing to copy. Otherwise
    // ToolOwnColorPoints is run on the copy, leaving the stored tool as it was.
    if (&Rec != T) {
        Rec = *T;
        ToolOwnColorPoints(Rec);
    }
    return true;
}

// Replaces the whole record, including state such as Select, Enable, Visible and IsCreating, while
// the tool keeps its place in the list. No event is posted here, so announcing the change is left
// to the caller.
bool ImgToolSetRec(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolImg &Rec)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T)
        return false;
    if (&Rec != T) {
        *T = Rec;
        ToolOwnColorPoints(*T);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Readout

void ImgToolSetInfo(PImgBuffer Buff, int32_t Index, const tInfoTool &Info)
{
    tInfoTool &D = Buff->ImgArr.at(static_cast<size_t>(Index)).OprHdrImg.InfoToolCoord;
    // The unit name comes from the image, not from Info, which is why the fields are copied one by
    // one instead of assigning the whole struct. A unit outside the known range leaves the earlier
    // name in place.
    const int32_t Unit = ImgLengthUnit(Buff, Index);
    if (Unit >= 0 && Unit < MetricLengthUnitCount)
        D.ToolUnitName = MetricLengthUnitText(Unit);
    D.ToolCoordInf = Info.ToolCoordInf;
    D.ToolX1 = Info.ToolX1;
    D.ToolY1 = Info.ToolY1;
    D.ToolX2 = Info.ToolX2;
    D.ToolY2 = Info.ToolY2;
    D.ToolX3 = Info.ToolX3;
    D.ToolY3 = Info.ToolY3;
    D.ToolZ = Info.ToolZ;
    D.ToolMetricX1 = Info.ToolMetricX1;
    D.ToolMetricY1 = Info.ToolMetricY1;
    D.ToolMetricX2 = Info.ToolMetricX2;
    D.ToolMetricY2 = Info.ToolMetricY2;
    D.ToolDeltaX_R1 = Info.ToolDeltaX_R1;
    D.ToolDeltaY_R2 = Info.ToolDeltaY_R2;
    D.ToolAngle = Info.ToolAngle;
    D.ToolPerimeter = Info.ToolPerimeter;
    D.ToolLength = Info.ToolLength;
    D.ToolArea = Info.ToolArea;
    D.ToolThickness = Info.ToolThickness;
    D.ToolMin = Info.ToolMin;
    D.ToolMax = Info.ToolMax;
    D.ToolParams = Info.ToolParams;
    D.ToolSegm1Len = Info.ToolSegm1Len;
    D.ToolSegm2Len = Info.ToolSegm2Len;
    // Posted last, when the store is complete. The event carries only the first metric point; the
    // other values have to be read from InfoToolCoord.
    EvtPostBuf(Buff, EvtBufStatusChanged, Index, 0, 0, Info.ToolMetricX1, Info.ToolMetricY1);
}

// ---------------------------------------------------------------------------
// Tools for the user to draw, and the end of their creation

int32_t ImgToolCreateNew(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t SubType)
{
    int32_t CurType = -1, Group = -1;
    ImgToolGetCurrTypeGroup(Buff, Index, CurType, Group);
    // A type of -1 means the current type. A sub-type of -1 is filled from the current group only
    // for grouped types; for the others it is passed on as -1.
    if (ToolType == -1)
        ToolType = CurType;
    if (ToolTypeIsGrouped(ToolType) && SubType == -1)
        SubType = Group;
    const int32_t I = ImgToolCreate(Buff, Index, ToolType, SubType);
    // A failed creation returns before visibility, the active tool or the tool mode is touched, so
    // the earlier state stays in force.
    if (I < 0)
        return -1;
    ImgToolSetTypeVisible(Buff, Index, ToolType, SubType, true);
    ImgToolActivate(Buff, Index, I);
    ImgSetToolMode(Buff, Index, tmCreateWait, ToolType, SubType);
    const bool InImage = ImgIsFFT(Buff, Index) || ImgHasCenterFlag(Buff, Index);
    ImgToolsKeepInside(Buff, Index, false, InImage, !ToolTypeIsGrouped(ToolType));
    return I;
}

bool ImgToolGetCreating(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T && T->IsCreating;
}

void ImgToolSetCreating(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Value)
{
    if (const PToolImg T = ImgToolGet(Buff, Index, Tool))
        T->IsCreating = Value;
}

// Ends whatever creation is in progress and returns true only if a tool being drawn was kept or
// deleted. Leaving the waiting mode, or finding no tool with IsCreating set, still resets the mode
// but returns false.
bool ImgToolEndCreate(PImgBuffer Buff, int32_t Index, bool Notify)
{
    if (!Buff || !ImgIndexValid(Buff, Index))
        return false;
    int32_t Mode = 0, NewType = -1, NewSub = -1;
    ImgGetToolMode(Buff, Index, Mode, NewType, NewSub);
    bool Result = false;
    // While waiting, drawing has not begun, so only the mode is reset and no tool is deleted.
    if (Mode == tmCreateWait) {
        ImgSetToolMode(Buff, Index, tmNone, -1, -1);
    } else if (Mode == tmCreating || Mode == tmCreatingArc) {
        int32_t T = -1, I = -1;
        ImgToolGetCurrType(Buff, Index, T);
        if (ToolKindIs(T, &TToolKind::EndCreateTakesActive))
            ImgToolFindActive(Buff, Index, T, -1, I);
        const PToolImg P = ImgToolGet(Buff, Index, I);
        if (P && P->IsCreating) {
            // Deletion is the default, so an ungrouped tool still being created is always removed.
            // A grouped one survives only with two or more placed points: five stored points with
            // a trailing one are cut to four, while two stored points with a trailing one count as
            // one and the tool is deleted.
            bool Deleted = true;
            if (ToolTypeIsGrouped(T)) {
                // The last point of a polygon (and of a broken polyline)
                // follows the mouse: it is not one the user placed.
                int32_t K = static_cast<int32_t>(P->DblCoord.size());
                const TToolKind *Kind = ToolKindFind(T);
                if (Kind && Kind->TrailingPoint && Kind->TrailingPoint(NewSub))
                    --K;
                if (K >= 2) {
                    ImgToolSetPointCount(Buff, Index, I, K);
                    Deleted = false;
                }
            }
            if (Deleted)
                ImgToolDelete(Buff, Index, I, true, true);
            // The mode is reset before the events go out, so a handler that asks for it no longer
            // finds a creation in progress.
            ImgSetToolMode(Buff, Index, tmNone, -1, -1);
            // After a deletion the index holds another tool, or none.
            if (!Deleted)
                ImgToolSetCreating(Buff, Index, I, false);
            if (Notify)
                EvtSendWnd(Buff, EvtWndToolCreateEnded, Index);
            if (ToolSyncEnabled)
                ImgToolUpdate(Buff, Index);
            if (Notify)
                EvtSendWnd(Buff, EvtWndRender, Index);
            Result = true;
        } else {
            ImgSetToolMode(Buff, Index, tmNone, -1, -1);
        }
    }
    ToolSetCursor(Buff, Index, 0);
    return Result;
}

void ImgToolDeleteActive(PImgBuffer Buff, int32_t Index)
{
    int32_t T = -1;
    if (!ImgToolGetCurrType(Buff, Index, T))
        return;
    // Mode is read before any ImgToolEndCreate call, because that call resets it and the test
    // further down needs the mode that was in force when the deletion was asked for.
    int32_t Mode = 0, NewType = -1, NewSub = -1;
    ImgGetToolMode(Buff, Index, Mode, NewType, NewSub);
    if (ToolTypeIsGrouped(T)) {
        ImgToolEndCreate(Buff, Index, true);
        ToolSetCursor(Buff, Index, 0);
    }
    // For a grouped type the creation has already been ended above, and this second call then
    // meets the reset mode. The range test relies on the creation modes lying together between
    // tmCreateWait and tmCreatingArc.
    if (Mode >= tmCreateWait && Mode <= tmCreatingArc && ToolKindIs(T, &TToolKind::DeleteEndsCreate)) {
        ImgToolEndCreate(Buff, Index, true);
        ToolSetCursor(Buff, Index, 0);
        // If a tool was being drawn, ending its creation is the whole effect, so that one request
        // does not also remove another tool. In the waiting mode nothing was being drawn, and the
        // active tool is deleted below.
        if (Mode != tmCreateWait)
            return;
    }
    // Looked up only now, since ending a creation may have deleted a tool and shifted the indexes.
    int32_t I = -1;
    if (!ImgToolFindActive(Buff, Index, T, -1, I))
        return;
    ImgToolDelete(Buff, Index, I, true, true);
    EvtPostBuf(Buff, EvtBufToolChanged, Index, I);
    if (const TToolKind *K = ToolKindFind(T); K && K->GroupWindow)
        EvtSendWnd(Buff, EvtWndToolCreateEnded, Index);
    EvtPostWnd(Buff, EvtWndRender, Index);
    ToolSetCursor(Buff, Index, 0);
}

// ---------------------------------------------------------------------------
// Stepping the active tool

namespace {

// The first tool of the type in the order of Steps, or -1.
template <typename Seq> int32_t FirstOfType(PImgBuffer Buff, int32_t Index, int32_t Type, Seq &&Steps)
{
    for (const int32_t i : Steps)
        if (ImgToolGetType(Buff, Index, i) == Type)
            return i;
    return -1;
}

// Forward goes to higher indexes and wraps round. The active tool is not among the steps, so when
// it is the only one of its type nothing changes.
void ActivateStep(PImgBuffer Buff, int32_t Index, bool Forward)
{
    int32_t T = -1, A = -1;
    if (!ImgToolGetCurrType(Buff, Index, T) || !ImgToolFindActive(Buff, Index, T, -1, A))
        return;
    const int32_t N = static_cast<int32_t>(ToolListOfImg(Buff, Index).size());
    std::vector<int32_t> Steps;
    Steps.reserve(size_t(N));
    // Every other index once, nearest first in the chosen direction.
    for (int32_t k = 1; k < N; ++k)
        Steps.push_back(((Forward ? A + k : A - k) % N + N) % N);
    const int32_t I = FirstOfType(Buff, Index, T, Steps);
    if (I >= 0)
        ImgToolActivate(Buff, Index, I);
}

} // namespace

void ImgToolActivatePrev(PImgBuffer Buff, int32_t Index) { ActivateStep(Buff, Index, false); }

void ImgToolActivateNext(PImgBuffer Buff, int32_t Index) { ActivateStep(Buff, Index, true); }

// ---------------------------------------------------------------------------
// Points of a broken Polyline

void ImgToolAnnounceEdited(PImgBuffer Buff, int32_t Index)
{
    EvtPostWnd(Buff, EvtWndToolsKeyed, Index);
    EvtPostBuf(Buff, EvtBufImgDataChanged, Index);
    EvtPostBuf(Buff, EvtBufMagnifierRefresh, Index);
    ImgToolNotifyActiveChanged(Buff, Index, false);
    if (ToolSyncEnabled)
        ImgToolUpdate(Buff, Index);
    EvtPostBuf(Buff, EvtBufToolsChanged, Index);
}

// Adds a point in the middle of a segment and makes it the active one. In segment display
// (nShowMode 1) the active index names the segment that starts at that point; otherwise it names
// the point, and the segment after it is split.
void ImgToolPolylineInsertPoint(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = EditablePolyline(Buff, Index, Tool);
    if (!T)
        return;
    const int32_t N = static_cast<int32_t>(T->DblCoord.size());
    const int32_t A = T->iActPoint;
    // An active point from a file may lie outside the points, and in segment
    // display the last point starts no segment: there is nothing to split.
    if (A < 0 || A >= N || (T->nShowMode == 1 && A == N - 1))
        return;
    int32_t J0 = A, J1 = A + 1;
    // The last point has no segment after it, so the one before it is split. With four points and
    // A = 3, the new point goes in at index 3 and the old last point moves to 4.
    if (T->nShowMode != 1 && A == N - 1) {
        J0 = A - 1;
        J1 = A;
    }
    const TDoublePoint P0 = T->DblCoord[size_t(J0)], P1 = T->DblCoord[size_t(J1)];
    TDoublePoint Q;
    // The distance passed is half the segment's length: from (0, 0) to (6, 8) it is 10 / 2 = 5.
    if (DoublePointAlong(P0, P1, std::hypot(P1.X - P0.X, P1.Y - P0.Y) / 2, Q)) {
        TDynDoublePointArr Pts = T->DblCoord;
        Pts.insert(Pts.begin() + J1, Q);
        ImgToolSetDblPoints(Buff, Index, Tool, Pts);
    }
    T->iActPoint = J1;
    // Back to point display, so the active index means a point again and ImgToolDeleteActivePoint,
    // which refuses other modes, can act on it.
    T->nShowMode = 0;
    AfterPointEdit(Buff, Index);
}

bool ImgToolDeleteActivePoint(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Ask)
{
    // Checked before asking, so that the user is not questioned about a tool that does not exist.
    if (!ImgToolIsValid(Buff, Index, Tool))
        return false;
    if (Ask && !MsgConfirm({LngTranslate(QStringLiteral("<$Do you want to delete active point?$>"))}))
        return false;
    // The question ran an event loop: look the tool up again.
    const PToolImg T = EditablePolyline(Buff, Index, Tool);
    if (!T || T->nShowMode != 0)
        return false;
    const int32_t N = static_cast<int32_t>(T->DblCoord.size());
    const int32_t A = T->iActPoint;
    if (A < 0 || A >= N)
        return false;
    // The change is made on a copy and handed over through ImgToolSetDblPoints, as for an
    // insertion.
    TDynDoublePointArr Pts = T->DblCoord;
    Pts.erase(Pts.begin() + A);
    ImgToolSetDblPoints(Buff, Index, Tool, Pts);
    // The index stays, so the point after the deleted one becomes active. Only after the last
    // point does it step back: with N = 5, deleting 4 gives 3, while deleting 1 leaves 1.
    T->iActPoint = std::clamp(A, 0, N - 2);
    T->nShowMode = 0;
    AfterPointEdit(Buff, Index);
    return true;
}

// ---------------------------------------------------------------------------
// Drawing order

void ImgToolBringToFront(PImgBuffer Buff, int32_t Index, int32_t &Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T)
        return;
    const int32_t Type = T->TypeTool, Sub = T->SubType;
    MoveEntry(ToolListOfImg(Buff, Index), static_cast<size_t>(Tool), 0);
    MoveInOtherImages(Buff, Index, Type, Sub, true);
    // Tool is handed back because the move changed the index; a caller keeping the old value would
    // address a different tool.
    Tool = 0;
}

void ImgToolSendToBack(PImgBuffer Buff, int32_t Index, int32_t &Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T)
        return;
    // Type and sub-type are what identify the matching active tools in the other images, where
    // this tool's index means nothing.
    const int32_t Type = T->TypeTool, Sub = T->SubType;
    tToolImgArr &L = ToolListOfImg(Buff, Index);
    MoveEntry(L, static_cast<size_t>(Tool), L.size() - 1);
    MoveInOtherImages(Buff, Index, Type, Sub, false);
    Tool = static_cast<int32_t>(L.size()) - 1;
}

// Looks for the next type whose button is shown. If no button is shown ToolType is left alone and
// the result is false; if the current type is the only one shown, it is returned again with true.
bool ImgToolNextTypeInOrder(PImgBuffer Buff, int32_t Index, int32_t &ToolType)
{
    int32_t Cur = -1;
    const auto &Order = Buff->OrderBtnToolsWnd;
    const int32_t N = static_cast<int32_t>(Order.size());
    int32_t Start = 0;
    if (ImgToolGetCurrType(Buff, Index, Cur)) {
        const auto It = std::find(Order.begin(), Order.end(), Cur);
        Start = It == Order.end() ? 0 : static_cast<int32_t>(It - Order.begin()) + 1;
    }
    // From after the current type to the end, then from the start, so the
    // current type itself comes last.
    for (const auto &[From, To] : {std::pair{Start, N}, std::pair{0, N}})
        for (int32_t k = From; k < To; ++k)
            if (ImgWndToolButtonShown(Buff, Index, Order[size_t(k)])) {
                ToolType = Order[size_t(k)];
                return ToolType != -1;
            }
    return false;
}

// ---------------------------------------------------------------------------
// Visibility, selection and enabling in bulk

void ImgToolSetAllVisible(PImgBuffer Buff, int32_t Index, bool Visible)
{
    const int32_t N = static_cast<int32_t>(ToolListOfImg(Buff, Index).size());
    for (int32_t i = 0; i < N; ++i)
        ImgToolSetVisible(Buff, Index, i, Visible);
}

void ImgToolSelectAll(PImgBuffer Buff, int32_t Index, bool Select)
{
    // Clearing uses the same filter as selecting, so hidden, free and protected tools keep their
    // Select value either way. Readers such as ImgToolToggleEnable test for nonzero, not for -1.
    for (TToolImgPtr &E : ToolListOfImg(Buff, Index))
        if (E && E->Visible && E->TypeTool != ToolTypeFree && !ToolTypeIsProtected(E->TypeTool))
            E->Select = Select ? -1 : 0;
}

void ImgToolToggleEnable(PImgBuffer Buff, int32_t Index, int32_t ToolType)
{
    int32_t I = -1;
    if (!ImgToolFindActive(Buff, Index, ToolType, -1, I))
        return;
    // The active tool alone decides the new state. If it is selected, every selected tool of the
    // type takes that state instead of flipping its own: with the active one at 1 and another at
    // 0, both end at 0.
    const int32_t New = ImgToolGetEnable(Buff, Index, I) == 0 ? 1 : 0;
    if (!ImgToolGetSelect(Buff, Index, I)) {
        ImgToolSetEnable(Buff, Index, I, New);
        return;
    }
    for (TToolImgPtr &E : ToolListOfImg(Buff, Index))
        if (E && E->Select && E->TypeTool == ToolType)
            E->Enable = New;
}
