#include "toolkinds/ImgToolMode_L.h"

#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"
#include "services/EventProc_L.h"
#include "tools/ImgTool_L.h"

#include <algorithm>

namespace {

// Makes List a copy of Src, entry by entry, with every field the tool copy
// carries (a snapshot or a restore).
void CopyTools(const tToolImgArr &Src, tToolImgArr &List)
{
    ImgToolArrSetLength(List, static_cast<int32_t>(Src.size()));
    for (size_t i = 0; i < List.size() && i < Src.size(); ++i) {
        if (!List[i])
            continue;
        if (Src[i]) {
            ImgToolAssign(*Src[i], *List[i], true, true, true);
            // A snapshot is the list as it stands, segments of a line stripe
            // included: the tools stream stores them.
            List[i]->NumSegments = Src[i]->NumSegments;
            List[i]->nSegmentsPalette = Src[i]->nSegmentsPalette;
            List[i]->bUseSegmentsPalette = Src[i]->bUseSegmentsPalette;
        } else
            List[i]->TypeTool = ToolTypeFree;
    }
}

void RestoreSnapshot(PImgBuffer Buff, int32_t Index, int32_t Pos)
{
    tOprHdrImg &O = Buff->ImgArr[static_cast<size_t>(Index)].OprHdrImg;
    CopyTools(O.ToolsHistory.HistoryBuff[static_cast<size_t>(Pos)].arrImgTools, O.ToolImgArr);
    O.ToolsHistory.nActBufItem = Pos;
    EvtPostWnd(Buff, EvtWndRedrawOverlay, Index);
}

// A history longer than Max (the limit was lowered) keeps its newest
// snapshots; the current one stays inside the history.
void ToolHistoryTrim(tToolHistory &H, int32_t Max)
{
    auto &Items = H.HistoryBuff;
    const int32_t Drop = static_cast<int32_t>(Items.size()) - std::max(Max, 0);
    if (Drop <= 0)
        return;
    Items.erase(Items.begin(), Items.begin() + Drop);
    H.nActBufItem = std::max(H.nActBufItem - Drop, 0);
}

} // namespace

void ToolHistoryApplyMaxSize()
{
    if (!ActImgBuff)
        return;
    for (tImg &Img : ActImgBuff->ImgArr)
        ToolHistoryTrim(Img.OprHdrImg.ToolsHistory, ActImgBuff->nToolsHistoryMaxSize);
}

void ToolHistoryPush(PImgBuffer Buff, int32_t Index)
{
    if (!Buff || !ImgIndexValid(Buff, Index))
        return;
    tOprHdrImg &O = Buff->ImgArr[static_cast<size_t>(Index)].OprHdrImg;
    tToolHistory &H = O.ToolsHistory;
    auto &Items = H.HistoryBuff;
    // A limit below 1 would leave no place for the snapshot being pushed.
    const int32_t Max = std::max(Buff->nToolsHistoryMaxSize, 1);
    ToolHistoryTrim(H, Max);
    const int32_t N = static_cast<int32_t>(Items.size());
    const int32_t A = std::clamp(H.nActBufItem, 0, std::max(N - 1, 0));
    int32_t T;
    if (N == 0) {
        T = 0;
        Items.resize(1);
    } else if (A < N - 1) {
        // After undo steps: the redo part goes, the new snapshot follows the
        // current one; the history is then below its limit.
        T = A + 1;
        Items.resize(static_cast<size_t>(T) + 1);
    } else if (N < Max) {
        T = N;
        Items.resize(static_cast<size_t>(N) + 1);
    } else {
        // Full at its last place: the oldest snapshot goes.
        Items.erase(Items.begin());
        Items.emplace_back();
        T = Max - 1;
    }
    CopyTools(O.ToolImgArr, Items[static_cast<size_t>(T)].arrImgTools);
    H.nActBufItem = T;
}

bool ToolHistoryCanUndo(PImgBuffer Buff, int32_t Index)
{
    if (!Buff || !ImgIndexValid(Buff, Index))
        return false;
    const tToolHistory &H = Buff->ImgArr[static_cast<size_t>(Index)].OprHdrImg.ToolsHistory;
    const int32_t A = H.nActBufItem - 1;
    return A >= 0 && A <= static_cast<int32_t>(H.HistoryBuff.size()) - 1;
}

bool ToolHistoryCanRedo(PImgBuffer Buff, int32_t Index)
{
    if (!Buff || !ImgIndexValid(Buff, Index))
        return false;
    const tToolHistory &H = Buff->ImgArr[static_cast<size_t>(Index)].OprHdrImg.ToolsHistory;
    const int32_t N = static_cast<int32_t>(H.HistoryBuff.size());
    return H.nActBufItem < N - 1 && H.nActBufItem >= -1;
}

void ToolHistoryUndo(PImgBuffer Buff, int32_t Index)
{
    if (ToolHistoryCanUndo(Buff, Index))
        RestoreSnapshot(Buff, Index, Buff->ImgArr[static_cast<size_t>(Index)].OprHdrImg.ToolsHistory.nActBufItem - 1);
}

void ToolHistoryRedo(PImgBuffer Buff, int32_t Index)
{
    if (ToolHistoryCanRedo(Buff, Index))
        RestoreSnapshot(Buff, Index, Buff->ImgArr[static_cast<size_t>(Index)].OprHdrImg.ToolsHistory.nActBufItem + 1);
}

bool RectLimitMove(const TRect &Rect, const TRect &Limit, int32_t &DX, int32_t &DY)
{
    const int64_t L = int64_t(Rect.Left) + DX, R = int64_t(Rect.Right) + DX;
    const int64_t T = int64_t(Rect.Top) + DY, B = int64_t(Rect.Bottom) + DY;
    if (L < 0)
        DX = -Rect.Left;
    else if (R > Limit.Right)
        DX = Limit.Right - Rect.Right;
    if (T < 0)
        DY = -Rect.Top;
    else if (B > Limit.Bottom)
        DY = Limit.Bottom - Rect.Bottom;
    return true;
}

bool ToolLimitMoveBound(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t &DX, int32_t &DY)
{
    if (!Buff || !Buff->bIsToolsBound)
        return false;
    TRect Bounds;
    if (!ImgToolGetBoundRect(Buff, Index, Tool, Bounds))
        return false;
    int32_t W = 0, H = 0;
    ImgGetSize(Buff, Index, W, H);
    RectLimitMove(Bounds, TRect{0, 0, W - 1, H - 1}, DX, DY);
    bool LimitedX = false, LimitedY = false;
    return ImgToolLimitMove(Buff, Index, Tool, DX, DY, LimitedX, LimitedY);
}
