// Moving and scaling tools: the move limit of tools-bound mode, moves by a
// delta or to a position, and scaling by factors or to a size. What each
// kind does with its points is its record's (ToolKind_L).
#include "tools/ImgTool_L.h"

#include "core/Errors_L.h"
#include "core/MatFun_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/Img_L.h"
#include "tools/ToolKind_L.h"

#include <algorithm>
#include <limits>

namespace {

TRect ImageRect(PImgBuffer Buff, int32_t Index)
{
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    return TRect{0, 0, W - 1, H - 1};
}

// The points that must stay inside the image while the tool moves in
// tools-bound mode; empty for a type without them. Rounding a point beyond
// the pixel range raises: the caller then leaves the move alone.
TDynPointArr MoveRefPoints(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolImg &T)
{
    TDynPointArr R;
    if (const TToolKind *K = ToolKindFind(T.TypeTool); K && K->MoveRef)
        K->MoveRef(Buff, Index, Tool, T, R);
    return R;
}

} // namespace

bool ImgToolLimitMove(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t &DX, int32_t &DY,
                      bool &LimitedX, bool &LimitedY)
{
    LimitedX = LimitedY = false;
    if (!Buff || !ImgBuffIsToolsBound(Buff))
        return true;
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T)
        return true;
    const int32_t DX0 = DX, DY0 = DY;
    try {
        const TDynPointArr Ref = MoveRefPoints(Buff, Index, Tool, *T);
        if (Ref.empty())
            return true;
        PolygonClampShift(Ref, static_cast<int32_t>(Ref.size()) - 1, ImageRect(Buff, Index), DX, DY,
                          LimitedX, LimitedY);
    } catch (const EPictoraError &) {
        // A tool beyond the pixel range, or a shift that overflows: no limit
        // can be worked out, so the move stays as asked.
        DX = DX0;
        DY = DY0;
        LimitedX = LimitedY = false;
    }
    return true;
}

void ImgToolMoveBy(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t DX, int32_t DY)
{
    bool LX = false, LY = false;
    ImgToolLimitMove(Buff, Index, Tool, DX, DY, LX, LY);
    const PToolImg PT = ImgToolGet(Buff, Index, Tool);
    if (!PT)
        return;
    TToolImg &T = *PT;
    if (const TToolKind *K = ToolKindFind(T.TypeTool); K && K->MoveBy)
        K->MoveBy(Buff, Index, Tool, T, DX, DY, ImageRect(Buff, Index), LX || LY);
}

void ImgToolMoveTo(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y)
{
    if (!ImgToolIsValid(Buff, Index, Tool))
        return;
    TRect R;
    ImgToolGetBoundRect(Buff, Index, Tool, R);
    const int64_t DX = int64_t(X) - R.Left, DY = int64_t(Y) - R.Top;
    constexpr int64_t Lo = std::numeric_limits<int32_t>::min(), Hi = std::numeric_limits<int32_t>::max();
    // A tool so far off that the way back does not fit a pixel offset stays.
    if (DX < Lo || DX > Hi || DY < Lo || DY > Hi)
        return;
    ImgToolMoveBy(Buff, Index, Tool, int32_t(DX), int32_t(DY));
}

void ImgToolSetSize(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Width, int32_t Height)
{
    TRect R;
    if (!ImgToolGetBoundRect(Buff, Index, Tool, R))
        return;
    const double FX = MathSafeDiv(Width, double(R.Right) - R.Left + 1);
    const double FY = MathSafeDiv(Height, double(R.Bottom) - R.Top + 1);
    if (FX > 1e-6 && FY > 1e-6 && FX * FY > 1e-6)
        ImgToolScaleBy(Buff, Index, Tool, FX, FY);
}

void ImgToolScaleBy(PImgBuffer Buff, int32_t Index, int32_t Tool, double FX, double FY)
{
    TRect R;
    if (!ImgToolGetBoundRect(Buff, Index, Tool, R))
        return;
    const PToolImg PT = ImgToolGet(Buff, Index, Tool);
    if (const TToolKind *K = ToolKindFind(PT->TypeTool); K && K->Scale)
        K->Scale(Buff, Index, Tool, *PT, R, FX, FY);
}
