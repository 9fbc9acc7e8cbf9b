// Burning tools and the scale bar into an image's pixels for a save, and
// taking them out again afterwards.
#include "toolkinds/ImgToolMode_L.h"

#include "core/Array_L.h"
#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/ImgView_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <algorithm>
#include <vector>

namespace {

// What one ImgToolsBurn overwrote: places and former items (8 bytes and
// one item each), every item once. Kept here rather than in the tools'
// contexts, which a repaint between burn and unburn empties.
struct TBurnRecord {
    PImgBuffer Buff = nullptr;
    int32_t Index = -1;
    std::vector<TBurnKeep::TPiece> Pieces;
};
std::vector<TBurnRecord> BurnRecords;

TBurnRecord &RecordOf(PImgBuffer Buff, int32_t Index)
{
    for (TBurnRecord &R : BurnRecords)
        if (R.Buff == Buff && R.Index == Index)
            return R;
    BurnRecords.push_back(TBurnRecord{Buff, Index, {}});
    return BurnRecords.back();
}

bool PolygonGroupShown(const TToolImg &T)
{
    return !ToolKindIs(T.TypeTool, &TToolKind::GroupWindow) || !PolygnGroupIsSelectedHook ||
           PolygnGroupIsSelectedHook(T.GroupIndex);
}

// Hidden tools of types shown in the background first, then the visible
// ones, polygons of the groups shown only, as the drawing shows them; the
// scale bar has routines of its own. Every tool of the list.
std::vector<int32_t> BurnOrder(PImgBuffer Buff, int32_t Index)
{
    const tToolImgArr &List = Buff->ImgArr[size_t(Index)].OprHdrImg.ToolImgArr;
    const int32_t N = int32_t(std::min<size_t>(List.size(), INT32_MAX));
    std::vector<int32_t> Order;
    for (int32_t i = 0; i < N; ++i) {
        const TToolImg *T = List[size_t(i)].get();
        if (T && !T->Visible && T->TypeTool >= 0 && !ToolKindIs(T->TypeTool, &TToolKind::OwnPasses) &&
            ImgIsToolBkgVisible(Buff, Index, T->TypeTool) && PolygonGroupShown(*T))
            Order.push_back(i);
    }
    for (int32_t i = 0; i < N; ++i) {
        const TToolImg *T = List[size_t(i)].get();
        if (T && T->Visible && T->TypeTool >= 0 && !ToolKindIs(T->TypeTool, &TToolKind::OwnPasses) &&
            PolygonGroupShown(*T))
            Order.push_back(i);
    }
    return Order;
}

void ReadRange(PImgBuffer Buff, int32_t Index, double &MinZ, double &MaxZ)
{
    double Mean = 0;
    ImgGetMinMaxMean(Buff, Index, MinZ, MaxZ, Mean);
    if (MinZ - MaxZ < 12 && !ArrIsEmpty(ImgGetDataHandle(Buff, Index))) {
        ImgUpdateStat(Buff, Index);
        ImgGetMinMaxMean(Buff, Index, MinZ, MaxZ, Mean);
    }
}

// Range checking on for the scope, the former setting back at its end.
class TRangeCheckScope {
public:
    explicit TRangeCheckScope(int32_t H) : FHandle(H) { ArrExchangeRangeChecking(H, true, FOld); }
    ~TRangeCheckScope() { ArrSetRangeChecking(FHandle, FOld); }
    TRangeCheckScope(const TRangeCheckScope &) = delete;
    TRangeCheckScope &operator=(const TRangeCheckScope &) = delete;

private:
    int32_t FHandle;
    bool FOld = false;
};

// Copies the items of Rect (inclusive) that exist in both arrays, Src at
// (x - SrcDX, y - SrcDY), Dst at (x - DstDX, y - DstDY).
void CopyRectItems(int32_t Src, int32_t Dst, const TRect &Rect, int32_t SrcDX, int32_t SrcDY, int32_t DstDX,
                   int32_t DstDY)
{
    if (ArrGetItemType(Src) != ArrGetItemType(Dst) || ArrGetItemSize(Src) != ArrGetItemSize(Dst) ||
        ArrGetItemSize(Src) <= 0)
        return;
    const TRangeCheckScope CheckSrc(Src), CheckDst(Dst);
    TArrSessions S;
    if (!S.Open({Src}, Dst))
        return;
    std::vector<uint8_t> Item(size_t(ArrGetItemSize(Src)));
    for (int32_t y = Rect.Top; y <= Rect.Bottom; ++y)
        for (int32_t x = Rect.Left; x <= Rect.Right; ++x)
            if (ArrGetItemXY(Src, x - SrcDX, y - SrcDY, Item.data()))
                ArrPutItemXY(Dst, x - DstDX, y - DstDY, Item.data());
    S.Close();
}

} // namespace

void ImgToolsBurn(PImgBuffer Buff, int32_t Index, int32_t DstType)
{
    if (!ImgIndexValid(Buff, Index))
        return;
    // A burn not taken out before is taken out now: its saved pixels would
    // be lost under the new ones.
    ImgToolsUnburn(Buff, Index);
    const std::vector<int32_t> Order = BurnOrder(Buff, Index);
    if (Order.empty())
        return;
    // Never the window's canvas: whatever a kind paints on its canvas rather
    // than through its context must not reach the screen.
    TBitmap Scratch;
    Scratch.SetSize(1, 1);
    TCanvas *Canvas = &Scratch.Canvas();
    const int32_t H = ImgGetDataHandle(Buff, Index);
    double MinZ = 0, MaxZ = 0;
    ReadRange(Buff, Index, MinZ, MaxZ);
    TArrSession Session(H, ArrSessionRead | ArrSessionWrite);
    if (!Session.Opened())
        return;
    TBurnRecord &Record = RecordOf(Buff, Index);
    // Every tool keeps into one record, each item once: what an item was
    // before the first tool over it is all the unburn needs.
    TBurnKeep Keep;
    const auto Hand = [&] {
        BufPxlKeepClose(Keep);
        Record.Pieces = std::move(Keep.Pieces);
    };
    for (const int32_t i : Order) {
        const PToolImg T = ImgToolGet(Buff, Index, i);
        if (!T)
            continue;
        BufPxlForget(T->BufPxl);
        if (!BufPxlBeginBurn(T->BufPxl, H, DstType, MinZ, MaxZ, &Keep))
            continue;
        try {
            ToolKindDraw(Buff, Index, i, Canvas, 1.0, true, true, false, false);
        } catch (...) {
            BufPxlEndBurn(T->BufPxl);
            Hand();
            throw;
        }
        BufPxlEndBurn(T->BufPxl);
    }
    Hand();
    Session.Close();
}

void ImgToolsUnburn(PImgBuffer Buff, int32_t Index)
{
    const auto It = std::find_if(BurnRecords.begin(), BurnRecords.end(),
                                 [&](const TBurnRecord &R) { return R.Buff == Buff && R.Index == Index; });
    if (It == BurnRecords.end())
        return;
    const TBurnRecord R = std::move(*It);
    BurnRecords.erase(It);
    if (!ImgIndexValid(Buff, Index) || R.Pieces.empty())
        return;
    const int32_t H = ImgGetDataHandle(Buff, Index);
    TArrSession Session(H, ArrSessionRead | ArrSessionWrite);
    if (!Session.Opened())
        return;
    BufPxlRestoreSaved(H, R.Pieces);
    Session.Close();
}

size_t ImgToolsBurnKept(PImgBuffer Buff, int32_t Index, size_t &Items)
{
    Items = 0;
    for (const TBurnRecord &R : BurnRecords)
        if (R.Buff == Buff && R.Index == Index) {
            size_t Bytes = 0;
            const size_t Size = ImgIndexValid(Buff, Index) ? size_t(std::max(ArrGetItemSize(ImgGetDataHandle(Buff, Index)), 0)) : 0;
            for (const TBurnKeep::TPiece &P : R.Pieces) {
                Items += BufPxlKeptItems(P, Size);
                Bytes += BufPxlKeptBytes(P);
            }
            return Bytes;
        }
    return 0;
}

bool ImgScaleBarSavePixels(PImgBuffer Buff, int32_t Index, TRect &Rect, int32_t SaveArray, bool ScaleFont)
{
    Rect = TRect{0, 0, 0, 0};
    int32_t Tool = -1;
    if (!ImgToolFindNext(Buff, Index, ttMetric, -1, Tool))
        return false;
    TRect Box, Bar, Text;
    int32_t Length = 0;
    {
        TBitmap Scratch;
        Scratch.SetSize(1, 1);
        ToolPrepareCanvas(*ImgToolGet(Buff, Index, Tool), Scratch.Canvas());
        // Laid out as the burn lays it out, or the burn reaches past what is kept.
        if (!ToolMetricLayout(Buff, Index, Tool, 1.0, &Scratch.Canvas(), Box, Bar, Text, Length, ScaleFont))
            return false;
    }
    RectAddSides(-1, -1, 1, 1, Box);
    const int32_t Img = ImgGetDataHandle(Buff, Index);
    int32_t ImgW = 0, ImgH = 0;
    ArrGetSize(Img, ImgW, ImgH);
    // Nothing is burnt outside the image: a larger layout keeps what is there.
    Box = TRect{std::max(Box.Left, -1), std::max(Box.Top, -1), std::min(Box.Right, ImgW), std::min(Box.Bottom, ImgH)};
    const int64_t W = int64_t(Box.Right) - Box.Left + 1, H = int64_t(Box.Bottom) - Box.Top + 1;
    if (W <= 0 || H <= 0 || !ArrIsValid(SaveArray) ||
        ArrGetItemType(SaveArray) != ArrGetItemType(Img) || !ArrResize(SaveArray, int32_t(W), int32_t(H), 1))
        return false;
    CopyRectItems(Img, SaveArray, Box, 0, 0, Box.Left, Box.Top);
    Rect = Box;
    return true;
}

void ImgScaleBarRestorePixels(PImgBuffer Buff, int32_t Index, const TRect &Rect, int32_t SaveArray)
{
    if (!ImgIndexValid(Buff, Index) || !ArrIsValid(SaveArray) || Rect.Right - Rect.Left <= 0 ||
        Rect.Bottom - Rect.Top <= 0)
        return;
    CopyRectItems(SaveArray, ImgGetDataHandle(Buff, Index), Rect, Rect.Left, Rect.Top, 0, 0);
}

void ImgScaleBarBurn(PImgBuffer Buff, int32_t Index, bool ScaleFont)
{
    int32_t Tool = -1;
    if (!ImgToolFindNext(Buff, Index, ttMetric, -1, Tool) || !ToolMetricDrawHook)
        return;
    const int32_t H = ImgGetDataHandle(Buff, Index);
    int32_t W = 0, Ht = 0;
    if (!ArrGetSize(H, W, Ht) || W <= 0 || Ht <= 0)
        return;
    // Transparent at first: whatever the drawing touches gains alpha.
    QImage Img(W, Ht, QImage::Format_ARGB32);
    if (Img.isNull())
        return;
    Img.fill(0);
    TCanvas Canvas(&Img);
    Canvas.Aliased = true;
    ToolPrepareCanvas(*ImgToolGet(Buff, Index, Tool), Canvas);
    // Statistics of the pixels as they are now, as for the tools.
    double MinZ = 0, MaxZ = 0;
    ReadRange(Buff, Index, MinZ, MaxZ);
    ToolMetricDraw(Buff, Index, 1.0, &Canvas, TRect{-1, -1, -1, -1}, ScaleFont);
    TArrSession Session(H, ArrSessionWrite);
    if (!Session.Opened())
        return;
    for (int32_t y = 0; y < Ht; ++y) {
        const QRgb *Line = reinterpret_cast<const QRgb *>(Img.constScanLine(y));
        for (int32_t x = 0; x < W; ++x) {
            const QRgb P = Line[x];
            if (qAlpha(P) == 0)
                continue;
            const int32_t G = (30 * qRed(P) + 59 * qGreen(P) + 11 * qBlue(P)) / 100;
            ArrPutDoubleXY(H, x, y, MinZ + (MaxZ - MinZ) * G / 255);
        }
    }
    Session.Close();
}
