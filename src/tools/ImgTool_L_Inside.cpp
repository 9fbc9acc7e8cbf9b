// Bringing tools back into their image through the rules of their kinds (the
// keep-inside rule after edits, the reset rule after loading, copying and
// resizing, placement into a rectangle); centring on centre-locked images;
// and the bounding rectangle of a tool.
#include "tools/ImgTool_L.h"

#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/RegionStat_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/EventProc_L.h"
#include "services/Mouse_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"

#include <algorithm>
#include <cmath>

namespace {

// A NaN fails both comparisons, so it counts as no pixel coordinate. Rounding comes first:
// 2147483647.4 still passes, 2147483647.6 does not.
bool PixelCoord(double V)
{
    const double R = std::nearbyint(V);
    return R >= -2147483648.0 && R <= 2147483647.0;
}

// The keep-inside or the reset-outside rule of a kind.
using TKindRule = TToolRuleFn TToolKind::*;

// Runs one rule over the tools of an image; -1 in ToolType or Tool means no filter. The rule comes
// as a pointer to a member of TToolKind, so both public entry points share this loop and what it
// skips.
void ApplyRule(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t Tool, bool &Changed,
               TKindRule Rule)
{
    Changed = false;
    const TToolImgGeo G = ToolImgGeoOf(Buff, Index);
    const int32_t N = static_cast<int32_t>(Buff->ImgArr.at(static_cast<size_t>(Index))
                                               .OprHdrImg.ToolImgArr.size());
    for (int32_t i = 0; i < N; ++i) {
        if (Tool != -1 && i != Tool)
            continue;
        const PToolImg T = ImgToolGet(Buff, Index, i);
        if (!T || T->TypeTool == ToolTypeFree || (ToolType != -1 && T->TypeTool != ToolType))
            continue;
        const TToolKind *K = ToolKindFind(T->TypeTool);
        // MinPoints is checked before the call, so a rule can index that many points without a
        // test of its own.
        if (!K || !(K->*Rule) || T->DblCoord.size() < K->MinPoints)
            continue;
        // A point that is not a number or lies beyond the pixel range (a
        // tools file stores doubles) is outside every image: it comes to the
        // centre before the rule sees it.
        for (TDoublePoint &P : T->DblCoord)
            if (!PixelCoord(P.X) || !PixelCoord(P.Y)) {
                // Both coordinates are replaced even when one is good: (NaN, 40) on an image
                // centred at (50, 30) becomes (50, 30).
                P = {G.cx, G.cy};
                Changed = true;
            }
        try {
            if ((K->*Rule)(Buff, Index, i, *T, G))
                Changed = true;
        } catch (const EPictoraError &) {
            // A value beyond the pixel range (a tools file stores doubles)
            // leaves the tool nowhere on the image: it is placed afresh.
            ImgToolPlaceInRect(Buff, Index, i, TRect{0, 0, G.W - 1, G.H - 1}, false);
            Changed = true;
        }
    }
    // The cached texts describe the old points. With Tool at -1 they go for all tools of the
    // image, including those the type filter skipped.
    if (Changed)
        ImgToolClearLegendCache(Buff, Index, Tool);
}

} // namespace

// Derives the two missing corners from the two stored opposite ones: turn both back by RotAngle,
// swap their coordinates, turn the results forth again. At angle 0, (10, 20) and (50, 40) give C3
// = (10, 40) and C4 = (50, 20). With fewer than two points at() throws.
void ImgToolRectGetCorners(const TToolImg &Tool, TDoublePoint &C1, TDoublePoint &C2,
                           TDoublePoint &C3, TDoublePoint &C4)
{
    C1 = Tool.DblCoord.at(0);
    C2 = Tool.DblCoord.at(1);
    TDoublePoint A = C1, B = C2;
    DoublePointRotate(A, -Tool.RotAngle);
    DoublePointRotate(B, -Tool.RotAngle);
    C3 = {A.X, B.Y};
    C4 = {B.X, A.Y};
    DoublePointRotate(C3, Tool.RotAngle);
    DoublePointRotate(C4, Tool.RotAngle);
}

// The result is constant; whether a tool was altered is told by Changed.
bool ImgToolKeepInside(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t Tool,
                       bool &Changed)
{
    ApplyRule(Buff, Index, ToolType, Tool, Changed, &TToolKind::KeepInside);
    return true;
}

bool ImgToolResetOutside(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t Tool,
                         bool &Changed)
{
    ApplyRule(Buff, Index, ToolType, Tool, Changed, &TToolKind::ResetOutside);
    return true;
}

// Gathers the measures of rectangle and image in a TToolPlace and leaves the placing to the kind.
// True comes back in every case, also when the tool is missing or the placement raised.
bool ImgToolPlaceInRect(PImgBuffer Buff, int32_t Index, int32_t Tool, const TRect &Rect,
                        bool Cascade)
{
    const PToolImg PT = ImgToolGet(Buff, Index, Tool);
    if (!PT)
        return true;
    TToolImg &T = *PT;
    ImgToolClearLegendCache(Buff, Index, Tool);
    const TToolKind *Kind = ToolKindFind(T.TypeTool);
    if (T.TypeTool == ToolTypeFree || !Kind || !Kind->PlaceInRect || T.DblCoord.size() < Kind->MinPoints)
        return true;
    TToolPlace P;
    P.Rect = Rect;
    ImgGetSize(Buff, Index, P.W, P.H);
    // Right and Bottom belong to the rectangle, hence the + 1: Left 0 and Right 99 give a width of
    // 100 and a middle of 50.
    P.RW = Rect.Right - Rect.Left + 1;
    P.RH = Rect.Bottom - Rect.Top + 1;
    P.QX = Rect.Left + P.RW / 2;
    P.QY = Rect.Top + P.RH / 2;
    ImgToolGetOrdinal(Buff, Index, Tool, P.N);
    // K grows with the width and is held at 1.1 from below: 628 pixels give about 10, while 60
    // give 0.95 and are raised to 1.1.
    P.K = P.RW / 62.83185307179586;
    if (P.K <= 1.1)
        P.K = 1.1;
    P.Cascade = Cascade;
    P.FftName = Buff->NameBuff.compare(QStringLiteral("FFT"), Qt::CaseInsensitive) == 0;
    try {
        Kind->PlaceInRect(Buff, Index, Tool, T, P);
    } catch (const EPictoraError &) {
        // Values beyond the pixel range that the placement keeps: the tool
        // stays as it is rather than half placed.
    }
    return true;
}

// Passes the image centre to the kind's Center rule. Kinds without one, and tools with too few
// points, keep their place, though their cached texts are already dropped.
void ImgToolCenterOnImage(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg PT = ImgToolGet(Buff, Index, Tool);
    if (!PT)
        return;
    ImgToolClearLegendCache(Buff, Index, Tool);
    TToolImg &T = *PT;
    if (T.TypeTool == ToolTypeFree || T.DblCoord.size() < ToolKindMinPoints(T.TypeTool))
        return;
    const TToolKind *K = ToolKindFind(T.TypeTool);
    if (!K || !K->Center)
        return;
    int32_t CX = 0, CY = 0;
    ImgGetCenter(Buff, Index, CX, CY);
    try {
        K->Center(T, CX, CY);
    } catch (const EPictoraError &) {
        // An Ellipse beyond the pixel range has no middle to move.
    }
}

// Rect is zeroed first and filled only on success, so after false it holds four zeros.
// ImgToolMoveTo uses that rectangle without testing the result.
bool ImgToolGetBoundRect(PImgBuffer Buff, int32_t Index, int32_t Tool, TRect &Rect)
{
    Rect = TRect{0, 0, 0, 0};
    const PToolImg PT = ImgToolGet(Buff, Index, Tool);
    if (!PT || PT->TypeTool == ToolTypeFree)
        return false;
    const TToolKind *K = ToolKindFind(PT->TypeTool);
    if (!K || !K->Bounds)
        return false;
    // At least one point is asked for in both cases, so an empty point list never reaches Bounds.
    const size_t Need = K->BoundsAnyPoints ? 1 : std::max<size_t>(K->MinPoints, 1);
    if (PT->DblCoord.size() < Need)
        return false;
    TRect R;
    try {
        if (!K->Bounds(Buff, Index, Tool, *PT, R))
            return false;
    } catch (const EPictoraError &) {
        // A bound beyond the pixel range cannot be held.
        return false;
    }
    Rect = R;
    return true;
}

void ImgToolsKeepInside(PImgBuffer Buff, int32_t Index, bool AllTools, bool InImage, bool Sync)
{
    TRect R;
    if (InImage) {
        int32_t W = 0, H = 0;
        ImgGetSize(Buff, Index, W, H);
        const TDataHdrImg &D = Buff->ImgArr.at(static_cast<size_t>(Index)).DataHdrImg;
        // The rectangle is shifted by the offsets in the image header: W = 100 with nCenterDX = 5
        // runs from 5 to 104.
        R = {D.nCenterDX, D.nCenterDY, W - 1 + D.nCenterDX, H - 1 + D.nCenterDY};
    } else {
        ImgWndGetVisibleRect(Buff, Index, R);
    }
    const bool Cascade = !ImgIsFFT(Buff, Index) && !ImgHasCenterFlag(Buff, Index);
    if (AllTools) {
        const int32_t N = static_cast<int32_t>(
            Buff->ImgArr.at(static_cast<size_t>(Index)).OprHdrImg.ToolImgArr.size());
        for (int32_t i = 0; i < N; ++i)
            ImgToolPlaceInRect(Buff, Index, i, R, Cascade);
    } else {
        int32_t Type = -1, Tool = -1;
        if (ImgToolGetCurrType(Buff, Index, Type) && ImgToolFindActive(Buff, Index, Type, -1, Tool))
            ImgToolPlaceInRect(Buff, Index, Tool, R, Cascade);
        if (ImgToolFindActive(Buff, Index, ttCursor, -1, Tool))
            ImgToolPlaceInRect(Buff, Index, Tool, R, Cascade);
    }
    if (Sync && ToolSyncEnabled) {
        int32_t Mode = 0, Type = 0, Sub = 0;
        ImgGetToolMode(Buff, Index, Mode, Type, Sub);
        // The update is held back in modes from tmCreateWait to tmCreatingArc. This range test
        // depends on the order of the mode constants, so a new mode must be inserted with care.
        if (Mode < tmCreateWait || Mode > tmCreatingArc)
            ImgToolUpdate(Buff, Index);
    }
    ImgPostDataChanged(Buff, Index, 0);
    EvtPostBuf(Buff, EvtBufToolsChanged, Index);
}

// Moves point 0 to the centre of mass of the data, or to the image centre when the image is empty,
// and pushes a history step. After false nothing has been moved.
bool ImgToolToCenter(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    if (!Buff || !ImgIndexValid(Buff, Index) || !ImgToolIsValid(Buff, Index, Tool))
        return false;
    if (ImgIsEmpty(Buff, Index)) {
        int32_t CX = 0, CY = 0;
        ImgGetCenter(Buff, Index, CX, CY);
        ImgToolSetDblPoint(Buff, Index, Tool, 0, CX, CY);
        ToolHistoryPush(Buff, Index);
        return true;
    }
    const int32_t H = Buff->ImgArr.at(static_cast<size_t>(Index)).hImgZ;
    {
        TArrSession Session(H, ArrSessionRead);
        if (!Session.Opened())
            return false;
        const auto Busy = MouseHourGlass();
        int32_t W = 0, Ht = 0;
        ArrGetSize(H, W, Ht);
        double XC = 0, YC = 0;
        ArrCentreOfMass(H, XC, YC, 0, 0, W, Ht);
        ImgToolSetDblPoint(Buff, Index, Tool, 0, RoundToInt32(XC), RoundToInt32(YC));
        EvtPostWnd(Buff, EvtWndRedrawOverlay, Index);
        // Closed here so that the history push below runs after the array has been released.
        Session.Close();
    }
    ToolHistoryPush(Buff, Index);
    return true;
}
