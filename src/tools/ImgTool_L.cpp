/*
 * Manages the lists of tool records that belong to the images of a buffer: it creates, deletes,
 * copies, finds, activates and shows them, and carries one image's tools over to the others. Tools
 * are addressed by list index. Deletion turns a record into a free slot, and compaction later
 * moves the live ones down, so an index holds only until then. What differs between types is asked
 * of the entry ToolKindFind returns, which can be null. Changes are announced through the Evt
 * calls. ToolState is one editing state shared by all buffers.
 */
#include "tools/ImgTool_L.h"

#include "core/ProgOptions_H.h"
#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/Img_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/EventProc_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>

bool ToolSyncEnabled = false;
// One value for the whole module, not one for each buffer; ImgToolModelInit puts the same starting
// value back.
double ImgToolLastCircleRadius = 10.0;
std::array<double, 3> ImgToolLastRectSize = {10.0, 10.0, 0.0};

namespace {

tImgToolState ToolState;
bool ModelStarted = false;

// Buff must not be null. A negative Index turns into a huge unsigned number, which at() refuses,
// so callers that can be handed a bad index test ImgIndexValid first.
tImg &ImgOf(PImgBuffer Buff, int32_t Index) { return Buff->ImgArr.at(static_cast<size_t>(Index)); }

tToolImgArr &ListOf(PImgBuffer Buff, int32_t Index) { return ImgOf(Buff, Index).OprHdrImg.ToolImgArr; }

// An entry without a record (a list grown by other means) is a free slot.
bool IsLive(const TToolImgPtr &E) { return E && E->TypeTool != ToolTypeFree; }

// The filter of the current-type switch and of type visibility: for
// Polygons and Polylines the group (GroupIndex), for other types the
// sub-type; -1 passes every tool.
bool GroupMatches(const TToolImg &T, int32_t Filter)
{
    if (Filter == -1)
        return true;
    // With filter 2 a tool of a grouped type passes when its GroupIndex is 2, and a tool of
    // another type when its SubType is 2.
    return (ToolTypeIsGrouped(T.TypeTool) ? T.GroupIndex : T.SubType) == Filter;
}

bool TypeMatches(const TToolImgPtr &E, int32_t ToolType, int32_t SubType)
{
    // An entry without a record counts as a free slot, so a search for ToolTypeFree finds it
    // whatever SubType is asked for.
    if (!E)
        return ToolType == ToolTypeFree;
    return E->TypeTool == ToolType && (SubType == -1 || E->SubType == SubType);
}

void ImgSizeOf(PImgBuffer Buff, int32_t Index, int32_t &W, int32_t &H)
{
    // Zeroed first, so that the caller has defined numbers even if ImgGetSize does not fill them
    // in.
    W = 0;
    H = 0;
    ImgGetSize(Buff, Index, W, H);
}

} // namespace

// ---------------------------------------------------------------------------
// Module start and end

void ImgToolModelInit()
{
    // A second call must not throw away state that has changed since the first. Only
    // ImgToolModelDone opens the way for another start.
    if (ModelStarted)
        return;
    ModelStarted = true;
    ImgToolStateInit();
    ToolSyncEnabled = false;
    ImgToolLastCircleRadius = 10.0;
    ImgToolLastRectSize = {10.0, 10.0, 0.0};
    ToolModeCommonBtnCount = 4;
    ToolModeDownImgOffset = 16;
}

void ImgToolModelDone()
{
    if (!ModelStarted)
        return;
    ModelStarted = false;
    // These are the plain defaults of the type, not the values ImgToolStateInit sets; the next
    // ImgToolModelInit brings those back.
    ToolState = tImgToolState{};
    ToolCopyForget();
}

// ---------------------------------------------------------------------------
// Tool-editing state

tImgToolState *ImgToolStateGet() { return &ToolState; }

void ImgToolStateInit()
{
    // Everything is reset first, so that fields not named below fall back to their defaults too
    // and nothing of the last state is left.
    ToolState = tImgToolState{};
    ToolState.MouseButton = mbLeft;
    ToolState.ZoomRectCursor = 5;
    ToolState.CursorCaptureMode = true;
    ToolState.MouseToolInd = -1;
    ToolState.DefCursorType = 1;
    ToolState.LastCursorType = 1;
    ToolState.PolylineType = 1;
    ToolState.LineType = -1;
    ToolState.LineLenEnable = true;
    ToolState.LineRotateEnable = true;
    ToolState.PolygoneType = 0;
    ToolState.LineStripeType = -1;
    ToolState.NumLnToolCurs = 2;
    ToolState.LnStripeWidth = 20.0;
    ToolState.EllipseWidth = 20.0;
    ToolState.DblCirType = -1;
    ToolState.MarkerColor = 0x00FFFF;
    ToolState.MarkerBkgColor = 0xFFFFFF;
    ToolState.MarkerFontColor = 0x000000;
    ToolState.MarkerFontName = QStringLiteral("Arial");
    ToolState.MarkerFontSize = 10;
    ToolState.MarkerFontStyle = fsBold;
}

void ImgToolStateSetLineType(int32_t Value) { ToolState.LineType = Value; }

void ImgToolStateSetLineStripeType(int32_t Value) { ToolState.LineStripeType = Value; }

// ---------------------------------------------------------------------------
// Tool record and tool list

bool ToolTypeIsValid(int32_t ToolType) { return ToolType >= 0 && ToolType < ToolTypeCount; }

// A protected type allows one tool per image: ImgToolCreate refuses a second one and ImgToolDelete
// refuses to remove it. A type without a kind entry is not protected.
bool ToolTypeIsProtected(int32_t ToolType)
{
    const TToolKind *K = ToolKindFind(ToolType);
    return K && K->OnePerImage;
}

// The answer decides which field GroupMatches compares, and whether ImgToolFreeShortPolygons may
// free a record that has too few points.
bool ToolTypeIsGrouped(int32_t ToolType)
{
    const TToolKind *K = ToolKindFind(ToolType);
    return K && K->Grouped;
}

bool ToolTypeRangeFromCursor(int32_t ToolType)
{
    if (const TToolKind *K = ToolKindFind(ToolType))
        return K->RangeFromCursor;
    // Reached only by types that have no kind entry; among those the magnifier's code alone gives
    // true.
    return ToolType == ToolCodeMagnifier;
}

bool ToolRecInit(TToolImg &Tool)
{
    // Made again where it lies: the old record's storage is given back and
    // the fresh one is built empty, cheaper than assigning a model record
    // member by member (a kilobyte of fields, a dozen strings and lists).
    static_assert(std::is_nothrow_default_constructible_v<TToolImg>);
    // Nothing may throw between these two steps, or the list would own a record that is already
    // destroyed; the assertion above guards that. The record is rebuilt at the same address, so a
    // pointer to it stays usable, but everything it held is gone, its id included.
    std::destroy_at(&Tool);
    std::construct_at(&Tool);
    Tool.nImageFrom = -1;
    return true;
}

// Empties the strings, lists and buffers but leaves the plain fields, TypeTool and ToolUID among
// them. It does not make a record a free slot by itself.
void ToolRecDone(TToolImg &Tool)
{
    Tool.DblCoord.clear();
    Tool.TxtParam.clear();
    Tool.WideParam.clear();
    Tool.TxtLegend.clear();
    Tool.FontName.clear();
    Tool.TxtLegLen.clear();
    Tool.TxtLegArea.clear();
    Tool.TxtLegSum.clear();
    Tool.Tag.clear();
    Tool.SpcTag.clear();
    Tool.BufPxl = tBufPxl{};
    Tool.ColorPoints.reset();
}

int32_t ImgToolArrSetLength(tToolImgArr &List, int32_t Wanted)
{
    // The wish is held between 0 and ToolListMaxCount, so the length returned can differ from
    // Wanted. When a full list is asked to grow by one, its old length comes back, and
    // ImgToolCreate recognises a full list by that.
    const size_t N = static_cast<size_t>(std::clamp(Wanted, 0, ToolListMaxCount));
    const size_t Old = List.size();
    if (N >= Old) {
        List.reserve(N);
        for (size_t i = Old; i < N; ++i) {
            auto Rec = std::make_unique<TToolImg>();
            if (!ToolRecInit(*Rec))
                return static_cast<int32_t>(List.size());
            // A free slot until creation fills it: a record of type 0 would be
            // a Cursor without points that lookups count and rules index.
            Rec->TypeTool = ToolTypeFree;
            List.emplace_back(std::move(Rec));
        }
        return static_cast<int32_t>(N);
    }
    // Records are cut off at the end, live or not, which is why ImgToolCompact brings the live
    // ones to the front before it comes here. Entries without a record have nothing to empty.
    for (size_t i = N; i < Old; ++i)
        if (List[i])
            ToolRecDone(*List[i]);
    List.resize(N);
    return static_cast<int32_t>(N);
}

int32_t ImgToolListSetLength(PImgBuffer Buff, int32_t Index, int32_t Wanted)
{
    return ImgToolArrSetLength(ListOf(Buff, Index), Wanted);
}

// Valid means inside the list. A free slot passes too, so a caller that needs a live tool has to
// look at TypeTool as well.
bool ImgToolIsValid(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    if (!Buff || !ImgIndexValid(Buff, Index))
        return false;
    const tToolImgArr &L = ListOf(Buff, Index);
    return Tool >= 0 && static_cast<size_t>(Tool) < L.size();
}

// Returns null only when the position is not valid. The list keeps ownership of the record, so the
// pointer must not be used after its slot has been cut off.
PToolImg ImgToolGet(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    if (!ImgToolIsValid(Buff, Index, Tool))
        return nullptr;
    TToolImgPtr &E = ListOf(Buff, Index)[static_cast<size_t>(Tool)];
    if (!E) {
        // An entry without a record is made a proper free slot.
        E = TToolImgPtr(std::make_unique<TToolImg>());
        ToolRecInit(*E);
        E->TypeTool = ToolTypeFree;
    }
    return E.get();
}

uint32_t ImgToolGetUID(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    // Creation raises the counter before it uses it, which leaves 0 to mean that there is no such
    // tool.
    return T ? T->ToolUID : 0;
}

// Unlike an index, the id stays with its tool when the list is compacted, so it is the thing to
// keep across changes of the list.
int32_t ImgToolFindByUID(PImgBuffer Buff, int32_t Index, uint32_t UID)
{
    if (!Buff || !ImgIndexValid(Buff, Index))
        return -1;
    const tToolImgArr &L = ListOf(Buff, Index);
    for (size_t i = 0; i < L.size(); ++i)
        if (L[i] && L[i]->ToolUID == UID)
            return static_cast<int32_t>(i);
    return -1;
}

// Refuses a position outside the list, a protected type, and the last tool of a type when the
// kind's KeepLast says so. Otherwise the record becomes a free slot. With Compact the free slots
// are dropped at once, which shifts the indices behind them; a caller looping forward over indices
// passes false.
bool ImgToolDelete(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Compact, bool Notify)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T)
        return false;
    // Kept aside because TypeTool is overwritten below, while the hand-over of the active flag and
    // the last event still need it.
    const int32_t Type = T->TypeTool;
    if (ToolTypeIsProtected(Type))
        return false;
    int32_t N = 0;
    // All sub-types are counted together, so N == 1 means that this is the last tool of its type
    // in the image.
    ImgToolCount(Buff, Index, Type, -1, N);
    if (const TToolKind *K = ToolKindFind(Type); N == 1 && K && K->KeepLast && K->KeepLast(Buff))
        return false;
    // Sent while the record is still whole, so a handler can find it by the id and read it.
    if (Notify)
        EvtSendWnd(Buff, EvtWndToolRemoving, Index, T->ToolUID);
    // The event handler may have changed the list: look the tool up again.
    const PToolImg D = ImgToolGet(Buff, Index, Tool);
    if (!D)
        return false;
    D->DblCoord.clear();
    D->TypeTool = ToolTypeFree;
    D->Visible = 0;
    D->Select = 0;
    // The tool was the active one of its type, so the last remaining tool of that type takes over.
    // With tools of one type at 0, 2 and 5, deleting an active 2 makes 5 active. The record itself
    // cannot be chosen, as its TypeTool is already free. The flag is set directly, so neither the
    // Activated hook nor its event runs.
    if (D->Active && Type != ToolTypeFree) {
        tToolImgArr &L = ListOf(Buff, Index);
        for (size_t i = L.size(); i-- > 0;)
            if (L[i] && L[i]->TypeTool == Type) {
                L[i]->Active = -1;
                break;
            }
    }
    D->Active = 0;
    D->Tag.clear();
    D->GroupIndex = 0;
    D->ColorPoints.reset();
    if (Compact)
        ImgToolCompact(Buff, Index);
    // After compaction the record may no longer exist, so this event carries the type and not the
    // id.
    if (Notify)
        EvtSendWnd(Buff, EvtWndToolRemoved, Index, Type);
    return true;
}

// The result says whether a selected tool was met, also when ImgToolDelete then refused to remove
// it.
bool ImgToolDeleteSelected(PImgBuffer Buff, int32_t Index)
{
    bool Any = false;
    const int32_t N = static_cast<int32_t>(ListOf(Buff, Index).size());
    for (int32_t i = 0; i < N; ++i) {
        const PToolImg T = ImgToolGet(Buff, Index, i);
        if (T && T->Select && T->TypeTool != ToolTypeFree) {
            Any = true;
            // Without compaction the indices stay put, so the loop can go forward without skipping
            // a tool; one compaction at the end does for all.
            ImgToolDelete(Buff, Index, i, false, true);
        }
    }
    ImgToolCompact(Buff, Index);
    return Any;
}

// Goes through ImgToolDelete tool by tool, so protected tools and those held by KeepLast survive.
// ImgToolListClear asks no such question and empties the list.
void ImgToolDeleteAll(PImgBuffer Buff, int32_t Index)
{
    const int32_t N = static_cast<int32_t>(ListOf(Buff, Index).size());
    for (int32_t i = 0; i < N; ++i)
        ImgToolDelete(Buff, Index, i, false, true);
    ImgToolCompact(Buff, Index);
}

void ImgToolCompact(PImgBuffer Buff, int32_t Index)
{
    // Moving the owning entries keeps every live record, its order and its id,
    // exactly as copying each one down would.
    tToolImgArr &L = ListOf(Buff, Index);
    // The list A, free, B, free, C becomes A, B, C and is then cut to 3. A plain partition could
    // change the order, on which ImgToolFindNth and ImgToolGetOrdinal rest.
    const auto Mid = std::stable_partition(L.begin(), L.end(), IsLive);
    ImgToolArrSetLength(L, static_cast<int32_t>(Mid - L.begin()));
}

void ImgToolListClear(PImgBuffer Buff, int32_t Index)
{
    if (ListOf(Buff, Index).empty())
        return;
    // One event stands for the whole list, with -1 where a single deletion sends the tool's id.
    // The list is fetched again afterwards, as a handler may have changed it.
    EvtSendWnd(Buff, EvtWndToolRemoving, Index, -1);
    ImgToolArrSetLength(ListOf(Buff, Index), 0);
}

void ImgToolClearList(PImgBuffer Buff, int32_t Index) { ImgToolListClear(Buff, Index); }

void ImgToolGetCurrTypeGroup(PImgBuffer Buff, int32_t Index, int32_t &ToolType, int32_t &Group)
{
    const tOprHdrImg &O = ImgOf(Buff, Index).OprHdrImg;
    ToolType = O.CurrTypeTool;
    // Types without groups get -1, the filter value that GroupMatches lets every tool pass.
    Group = ToolTypeIsGrouped(ToolType) ? O.PolygonGrp : -1;
}

void ImgToolSetCurrTypeGroup(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t Group)
{
    tOprHdrImg &O = ImgOf(Buff, Index).OprHdrImg;
    O.CurrTypeTool = ToolType;
    const TToolKind *K = ToolKindFind(ToolType);
    // A group of -1, or a kind without GroupWindow, leaves PolygonGrp as it was, so the group
    // chosen before is not lost.
    if (K && K->GroupWindow && Group != -1)
        O.PolygonGrp = Group;
}

// ---------------------------------------------------------------------------
// Creating tools

void ImgToolFreeShortPolygons(PImgBuffer Buff, int32_t Index)
{
    // A grouped tool with fewer than two points has no segment. Its slot is freed without an event
    // and without compaction, so no index moves and the next creation can use the slot.
    for (TToolImgPtr &E : ListOf(Buff, Index))
        if (E && ToolTypeIsGrouped(E->TypeTool) && E->DblCoord.size() < 2) {
            E->TypeTool = ToolTypeFree;
            E->DblCoord.clear();
        }
}

// This count changes the list, because short grouped tools are freed first so that they do not
// block a new one. ImgToolCount is the one that only looks.
int32_t ImgToolCountPruned(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t SubType)
{
    ImgToolFreeShortPolygons(Buff, Index);
    int32_t N = 0;
    for (const TToolImgPtr &E : ListOf(Buff, Index))
        if (E && E->TypeTool == ToolType && (SubType == -1 || E->SubType == SubType))
            ++N;
    return N;
}

// Returns the index of the new tool, already the active one of its type but not yet visible, or -1
// when the type is out of range, the image may not take another of it, or the list is full.
int32_t ImgToolCreate(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t SubType)
{
    if (!ToolTypeIsValid(ToolType))
        return -1;
    // One of a kind means one of the type whatever its sub-type, and a list
    // that already holds more (replaced from elsewhere) takes no further one.
    const int32_t C = ImgToolCountPruned(Buff, Index, ToolType, -1);
    if (C >= 1) {
        if (ToolTypeIsProtected(ToolType))
            return -1;
        // An FFT buffer or an image with the centre flag takes one tool of each type, unless the
        // kind sets SeveralOnCentred. A type without a kind entry is held to one as well.
        const bool Single = ImgBuffIsFFT(Buff) || ImgHasCenterFlag(Buff, Index);
        const TToolKind *K = ToolKindFind(ToolType);
        if (Single && !(K && K->SeveralOnCentred))
            return -1;
    }
    tImg &I = ImgOf(Buff, Index);
    tToolImgArr &L = I.OprHdrImg.ToolImgArr;
    // A reference to the image's counter, which is first raised to the highest id in the list, so
    // that ids brought in with copied records are not given out twice. With the counter at 5 and a
    // record of id 9, the new tool gets 10.
    uint32_t &UID = I.DataHdrImg.ToolsUID;
    for (const TToolImgPtr &E : L)
        if (E)
            UID = std::max(UID, E->ToolUID);

    // The first free slot is used before the list grows, so a new tool can stand ahead of older
    // ones; list order is not order of creation.
    int32_t Slot = -1;
    for (size_t i = 0; i < L.size(); ++i)
        if (!L[i] || L[i]->TypeTool == ToolTypeFree) {
            Slot = static_cast<int32_t>(i);
            break;
        }
    if (Slot < 0) {
        const int32_t Old = static_cast<int32_t>(L.size());
        if (ImgToolArrSetLength(L, Old + 1) != Old + 1)
            return -1;
        Slot = Old;
    }
    TToolImgPtr &E = L[static_cast<size_t>(Slot)];
    if (!E)
        E = TToolImgPtr(std::make_unique<TToolImg>());
    TToolImg &T = *E;
    // A reused slot starts clean: nothing of the deleted tool survives.
    ToolRecInit(T);
    T.FontName = QStringLiteral("Arial");
    T.TypeTool = ToolType;
    T.SubType = SubType;
    T.FontSize = 10;
    T.FontStyle = 0;
    T.FontColor = 0x00FF00;
    T.Hitplace = hpNone;
    T.BkgColor = 0xFFFFFF;
    T.BkgColorVisible = false;
    T.RotAngle = 0;
    T.GroupIndex = 0;
    T.ToolUID = ++UID;
    T.Params = {0, 0, 0, 0};
    T.FlagsTool = 0;
    T.IsCreating = false;
    T.bCanResizeLength = T.bCanResizeWidth = T.bCanMove = T.bCanRotate = -1;
    T.NumSegments = 1;
    // 14, 15, 17 and 18 have no kind: the common defaults only.
    const uint32_t TypeColor = I.OprHdrImg.ColorToolTypes.at(static_cast<size_t>(ToolType));
    // Runs after the common defaults, so that the kind can replace them with its own.
    if (const TToolKind *K = ToolKindFind(ToolType); K && K->Defaults)
        K->Defaults(Buff, Index, Slot, T, {ToolImgGeoOf(Buff, Index), TypeColor, SubType});
    T.iActPoint = 0;
    // Set after the kind's defaults, so these hold whatever the hook wrote. Active has to be 0
    // here, or ImgToolActivate below would return at once and leave another tool of the type
    // active too.
    T.Select = T.Active = T.Visible = 0;
    T.Enable = 1;
    I.OprHdrImg.CurrIndTool = Slot;
    EvtPostWnd(Buff, EvtWndToolCreated, ToolType, Slot, 0);
    ImgToolActivate(Buff, Index, Slot);
    return Slot;
}

void ImgToolStoreLastSize(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T)
        return;
    // The kind is chosen by the ToolType passed in, not by the record's own type, so the caller
    // has to pass the one that fits the tool.
    if (const TToolKind *K = ToolKindFind(ToolType); K && K->StoreSize)
        K->StoreSize(*T);
}

// ---------------------------------------------------------------------------
// Copies

void ImgToolAssign(const TToolImg &Src, TToolImg &Dst, bool WithActive, bool WithState,
                   bool WithUID)
{
    // Going on would reset the tool's own selection, visibility and active flag further down
    // whenever the state is not asked for.
    if (&Src == &Dst)
        return;
    Dst.TypeTool = Src.TypeTool;
    Dst.SubType = Src.SubType;
    Dst.FlagsTool = Src.FlagsTool;
    Dst.iActPoint = Src.iActPoint;
    Dst.Color = Src.Color;
    Dst.BkgColor = Src.BkgColor;
    Dst.BkgColorVisible = Src.BkgColorVisible;
    Dst.Params = Src.Params;
    Dst.TxtParam = Src.TxtParam;
    Dst.WideParam = Src.WideParam;
    Dst.TxtLegend = Src.TxtLegend;
    Dst.FontName = Src.FontName;
    Dst.TxtLegLen = Src.TxtLegLen;
    Dst.TxtLegArea = Src.TxtLegArea;
    Dst.TxtLegSum = Src.TxtLegSum;
    Dst.Tag = Src.Tag;
    Dst.SpcTag = Src.SpcTag;
    Dst.FontSize = Src.FontSize;
    Dst.FontStyle = Src.FontStyle;
    Dst.FontColor = Src.FontColor;
    Dst.RotAngle = Src.RotAngle;
    Dst.GroupIndex = Src.GroupIndex;
    Dst.Hitplace = Src.Hitplace;
    Dst.MarkerParams = Src.MarkerParams;
    Dst.pImgBuffFrom = Src.pImgBuffFrom;
    Dst.nImageFrom = Src.nImageFrom;
    Dst.DblCoord = Src.DblCoord;
    Dst.ColorPoints = Src.ColorPoints;
    ToolOwnColorPoints(Dst);

    // From here on the target gets a neutral state: not selected, not active, not shown. The
    // source's state replaces it only if the caller asks.
    Dst.Select = 0;
    Dst.Active = 0;
    Dst.Visible = 0;
    Dst.Enable = 1;
    Dst.bCanResizeLength = Dst.bCanResizeWidth = Dst.bCanMove = Dst.bCanRotate = 0;
    // Otherwise the target keeps the id it has, which keeps ids apart when source and target lie
    // in the same image.
    if (WithUID)
        Dst.ToolUID = Src.ToolUID;
    // WithActive brings the whole state along, while WithState alone brings all of it but the
    // active flag.
    if (WithActive || WithState) {
        Dst.Select = Src.Select;
        Dst.Visible = Src.Visible;
        Dst.Enable = Src.Enable;
        Dst.bCanResizeLength = Src.bCanResizeLength;
        Dst.bCanResizeWidth = Src.bCanResizeWidth;
        Dst.bCanMove = Src.bCanMove;
        Dst.bCanRotate = Src.bCanRotate;
        Dst.OldParam1 = Src.OldParam1;
        Dst.OldPoint1 = Src.OldPoint1;
        Dst.OldPoint2 = Src.OldPoint2;
        Dst.BufPxl.NumPxl = Src.BufPxl.NumPxl;
        Dst.BufPxl.PaintPxl = Src.BufPxl.PaintPxl;
        Dst.BufPxl.SavePxl = Src.BufPxl.SavePxl;
        Dst.BufPxl.PxlArr = Src.BufPxl.PxlArr;
    }
    // The canvas is only lent for a draw or a hit test: no copy carries it.
    if (WithActive) {
        Dst.Active = Src.Active;
    }
}

void ImgToolAssignBetween(PImgBuffer SrcBuff, PImgBuffer DstBuff, int32_t SrcIndex,
                          int32_t DstIndex, int32_t SrcTool, int32_t DstTool)
{
    const PToolImg S = ImgToolGet(SrcBuff, SrcIndex, SrcTool);
    const PToolImg D = ImgToolGet(DstBuff, DstIndex, DstTool);
    // State and active flag go over, but the target keeps its own id.
    if (S && D)
        ImgToolAssign(*S, *D, true, true, false);
}

bool ImgToolCopyAllFrom(PImgBuffer DestBuff, int32_t DestIndex, PImgBuffer SrcBuff,
                     int32_t SrcIndex, bool A, bool B)
{
    if (!DestBuff || !SrcBuff || !ImgIndexValid(DestBuff, DestIndex) ||
        !ImgIndexValid(SrcBuff, SrcIndex))
        return false;
    // Onto itself the list is already what it would become; clearing it first
    // would lose every tool.
    if (DestBuff == SrcBuff && DestIndex == SrcIndex)
        return true;
    ImgToolListClear(DestBuff, DestIndex);
    const tToolImgArr &Src = ListOf(SrcBuff, SrcIndex);
    const size_t N = std::min<size_t>(Src.size(), ToolListMaxCount);
    for (size_t i = 0; i < N; ++i) {
        // Free slots are not copied, and each copy goes to the tool just
        // created for it (not to the source's index, which can differ).
        if (!IsLive(Src[i]))
            continue;
        const TToolImg &S = *Src[i];
        const int32_t New = ImgToolCreate(DestBuff, DestIndex, S.TypeTool, S.SubType);
        // Creation can refuse, for instance a second tool of a protected type. New is then -1,
        // ImgToolGet gives null, and that tool is left out while the rest are still copied.
        if (const PToolImg D = ImgToolGet(DestBuff, DestIndex, New))
            ImgToolAssign(S, *D, A, B, true);
    }
    // The records brought their ids with them, while the creations above counted on their own. The
    // counter has to match the source again.
    ImgOf(DestBuff, DestIndex).DataHdrImg.ToolsUID = ImgOf(SrcBuff, SrcIndex).DataHdrImg.ToolsUID;
    return true;
}

bool ImgToolCopyToImage(PImgBuffer Buff, int32_t SrcIndex, int32_t SrcTool, int32_t DstIndex,
                        int32_t &NewTool)
{
    NewTool = -1;
    const PToolImg S = ImgToolGet(Buff, SrcIndex, SrcTool);
    if (!S || !ImgIndexValid(Buff, DstIndex))
        return false;
    const int32_t Type = S->TypeTool;
    // Read before anything is created, because the assignment brings the source's visibility with
    // it. If the target had no tool of the type this is false, and the copy stays hidden until
    // something shows it.
    const bool Shown = ImgToolIsTypeVisible(Buff, DstIndex, Type, -1);
    // The -1 given as sub-type lasts only until the assignment below writes the source's.
    const int32_t New = ImgToolCreate(Buff, DstIndex, Type, -1);
    if (New < 0)
        return false;
    // The creation may have moved nothing, but look both tools up again.
    ImgToolAssign(*ImgToolGet(Buff, SrcIndex, SrcTool), *ImgToolGet(Buff, DstIndex, New), true,
                  true, false);
    ImgToolSetTypeVisible(Buff, DstIndex, Type, -1, Shown);
    // The assignment may have brought an active flag of 0, and then this makes the copy the active
    // tool of its type again. If the flag came over set, creation has already switched the others
    // off and the call returns at once.
    ImgToolActivate(Buff, DstIndex, New);
    NewTool = New;
    return true;
}

// ---------------------------------------------------------------------------
// Lookup

int32_t ImgToolGetType(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    return T ? T->TypeTool : -1;
}

bool ImgToolGetCurrType(PImgBuffer Buff, int32_t Index, int32_t &ToolType)
{
    // False covers both an invalid image and a valid one that has no current type; ToolType is -1
    // either way.
    ToolType = -1;
    if (Buff && ImgIndexValid(Buff, Index))
        ToolType = ImgOf(Buff, Index).OprHdrImg.CurrTypeTool;
    return ToolType != -1;
}

// Buff and Index must be valid here, as they are not tested the way ImgToolGetCurrType does it.
int32_t ImgToolGetCurrIndex(PImgBuffer Buff, int32_t Index)
{
    return ImgOf(Buff, Index).OprHdrImg.CurrIndTool;
}

bool ImgToolFindNext(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t SubType,
                     int32_t &Tool)
{
    if (!Buff || !ImgIndexValid(Buff, Index))
        return false;
    const tToolImgArr &L = ListOf(Buff, Index);
    // Tool is input and output: the search starts behind it, so -1 begins at the front. With
    // matches at 1 and 4, calls starting from -1 give 1, then 4, then false with Tool still at 4.
    for (size_t i = static_cast<size_t>(std::max(Tool + 1, 0)); i < L.size(); ++i)
        if (TypeMatches(L[i], ToolType, SubType)) {
            Tool = static_cast<int32_t>(i);
            return true;
        }
    return false;
}

bool ImgToolFindNth(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t SubType, int32_t N,
                    int32_t &Tool)
{
    Tool = -1;
    if (!Buff || !ImgIndexValid(Buff, Index))
        return false;
    const tToolImgArr &L = ListOf(Buff, Index);
    int32_t K = 0;
    for (size_t i = 0; i < L.size(); ++i)
        if (TypeMatches(L[i], ToolType, SubType)) {
            // N counts matches from 0. With matches at 1, 4 and 6, N = 2 gives 6, while N = 3
            // gives false and leaves Tool at -1.
            if (K == N) {
                Tool = static_cast<int32_t>(i);
                return true;
            }
            ++K;
        }
    return false;
}

bool ImgToolFindActive(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t SubType,
                       int32_t &Tool)
{
    Tool = -1;
    int32_t I = -1;
    while (ImgToolFindNext(Buff, Index, ToolType, -1, I)) {
        // Set before the test, so when no tool passes, the result is false but Tool stays on the
        // last one of the type. Callers have to go by the result, or reset Tool as
        // ImgToolNotifyActiveChanged does.
        Tool = I;
        const TToolImgPtr &E = ListOf(Buff, Index)[static_cast<size_t>(I)];
        if (E && E->Active && (SubType == -1 || E->SubType == SubType))
            return true;
    }
    return false;
}

bool ImgToolCount(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t SubType,
                  int32_t &Count)
{
    Count = 0;
    if (!Buff || !ImgIndexValid(Buff, Index))
        return false;
    const tToolImgArr &L = ListOf(Buff, Index);
    // Here -1 gives the length of the list, free slots included.
    if (ToolType == -1) {
        Count = static_cast<int32_t>(L.size());
        return true;
    }
    Count = static_cast<int32_t>(std::count_if(
        L.begin(), L.end(), [&](const TToolImgPtr &E) { return TypeMatches(E, ToolType, SubType); }));
    return true;
}

bool ImgToolGetOrdinal(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t &Ordinal)
{
    // The number starts at 0 and ignores the sub-type: in a list of types A, B, A the last entry
    // gets 1.
    Ordinal = -1;
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T)
        return false;
    // Every number box and label asks this: one pass over the tools before
    // it, not a search call per tool of its type.
    const tToolImgArr &L = ListOf(Buff, Index);
    Ordinal = int32_t(std::count_if(L.begin(), L.begin() + Tool,
                                    [&](const TToolImgPtr &E) { return TypeMatches(E, T->TypeTool, -1); }));
    return true;
}

// ---------------------------------------------------------------------------
// Active tool, current type, visibility, notices

void ImgToolActivate(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    // For a tool that is already active nothing happens: no hook runs, no event is posted, and the
    // others of its type are not touched.
    if (!T || T->Active)
        return;
    // The active flag is kept per type, so tools of other types stay active. The loop clears this
    // tool's flag too, which is why it is set only afterwards.
    for (TToolImgPtr &E : ListOf(Buff, Index))
        if (E && E->TypeTool == T->TypeTool)
            E->Active = 0;
    T->Active = -1;
    if (const TToolKind *K = ToolKindFind(T->TypeTool); K && K->Activated)
        K->Activated(*T);
    EvtPostWnd(Buff, EvtWndToolActivated, Index, Tool, 0);
}

bool ImgToolSetCurrType(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t Group)
{
    int32_t Prev = -1, PrevGroup = -1;
    ImgToolGetCurrTypeGroup(Buff, Index, Prev, PrevGroup);
    const tOprHdrImg &O = ImgOf(Buff, Index).OprHdrImg;
    // Slot 0 belongs to type -1, no current type, so type 3 is found in slot 4. The clamp keeps an
    // unexpected type inside the array.
    const size_t Slot = static_cast<size_t>(std::clamp(Prev + 1, 0, int32_t(O.CanBkgVisTools.size()) - 1));
    // The tools of the previous type stay on view only if both the slot of that type and the
    // image's general switch allow it. Otherwise all of them are hidden, whatever their group.
    if (!O.CanBkgVisTools[Slot] || !O.BkgVisTools)
        ImgToolSetTypeVisible(Buff, Index, Prev, -1, false);
    ImgToolSetCurrTypeGroup(Buff, Index, ToolType, Group);
    // Comes before the search for an active tool, because kinds with ActiveWhenShown get their
    // active flag in this call.
    ImgToolSetTypeVisible(Buff, Index, ToolType, Group, true);
    const tToolImgArr &L = ListOf(Buff, Index);
    const auto InGroup = [&](const TToolImgPtr &E) {
        return E && E->TypeTool == ToolType && GroupMatches(*E, Group);
    };
    // An active tool in the group is left as it is, so coming back to a type keeps the tool that
    // was active there. Only without one does the first tool of the group step in, and an empty
    // group activates nothing.
    if (std::none_of(L.begin(), L.end(), [&](const TToolImgPtr &E) { return InGroup(E) && E->Active; })) {
        const auto First = std::find_if(L.begin(), L.end(), InGroup);
        if (First != L.end()) {
            const int32_t F = static_cast<int32_t>(First - L.begin());
            ImgToolActivate(Buff, Index, F);
            ImgToolSetVisible(Buff, Index, F, true);
        }
    }
    return EvtPostWnd(Buff, EvtWndCurrToolTypeChanged, Index, 0, 0);
}

void ImgToolSetTypeVisible(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t SubType,
                           bool Visible)
{
    const TToolKind *K = ToolKindFind(ToolType);
    // On an FFT image such a kind stays hidden even when the caller asks to show it.
    if (K && K->HiddenOnFft && (ImgOf(Buff, Index).FileHdrImg.Flags & fhiFFT))
        Visible = false;
    for (TToolImgPtr &E : ListOf(Buff, Index))
        if (E && E->TypeTool == ToolType && GroupMatches(*E, SubType)) {
            E->Visible = Visible ? -1 : 0;
            // These kinds have the flag follow visibility for each matching tool, so several of
            // one type can be active at once, unlike after ImgToolActivate.
            if (K && K->ActiveWhenShown)
                E->Active = Visible ? -1 : 0;
        }
}

void ImgShowInactiveTools(PImgBuffer Buff, int32_t Index, bool Show)
{
    if (!Buff || !ImgIndexValid(Buff, Index))
        return;
    ImgSetBkgVisTools(Buff, Index, Show);
    int32_t Curr = -1;
    ImgToolGetCurrType(Buff, Index, Curr);
    for (TToolImgPtr &E : ListOf(Buff, Index)) {
        if (!E || E->TypeTool < 0)
            continue;
        // Annotation kinds keep the visibility they have; neither the switch nor the current type
        // affects them here.
        if (const TToolKind *K = ToolKindFind(E->TypeTool); K && K->Annotation)
            continue;
        // The current type is shown whatever the switch says. Other types need both the switch and
        // their own permission for the background.
        const bool On = E->TypeTool == Curr || (Show && ImgIsToolBkgVisible(Buff, Index, E->TypeTool));
        E->Visible = On ? -1 : 0;
    }
    ImgToolNotifyChanged(Buff, Index, -1, false);
}

bool ImgToolIsTypeVisible(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t SubType)
{
    if (!Buff || !ImgIndexValid(Buff, Index))
        return false;
    // The first matching tool answers for the whole type or group; with no match the answer is
    // false.
    for (const TToolImgPtr &E : ListOf(Buff, Index))
        if (E && E->TypeTool == ToolType && GroupMatches(*E, SubType))
            return E->Visible != 0;
    return false;
}

void ImgToolGetCursorPos(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t &X, int32_t &Y)
{
    X = 0;
    Y = 0;
    // A negative Tool asks for the first cursor in the list. Without a cursor, or with one that
    // has no point, the result is 0, 0, the same as for a cursor at the origin.
    if (Tool < 0 && !ImgToolFindNext(Buff, Index, ttCursor, -1, Tool))
        return;
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->TypeTool != ttCursor || T->DblCoord.empty())
        return;
    const TPoint P = DoublePointRound(T->DblCoord[0]);
    X = P.X;
    Y = P.Y;
}

void ImgToolSetCursorPos(PImgBuffer Buff, int32_t Index, double X, double Y)
{
    int32_t C = -1;
    if (!ImgToolFindNext(Buff, Index, ttCursor, -1, C))
        return;
    // With bound tools the point is held to the pixels of the image: at a width of 640, an X of
    // 700 becomes 639 and one of -3 becomes 0.
    if (Buff->bIsToolsBound) {
        int32_t W = 0, H = 0;
        ImgSizeOf(Buff, Index, W, H);
        X = std::min(std::max(X, 0.0), double(W - 1));
        Y = std::min(std::max(Y, 0.0), double(H - 1));
    }
    ImgToolSetDblPoint(Buff, Index, C, 0, X, Y);
}

void ImgToolNotifyChanged(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Flag)
{
    // The two events go out as a pair, changing ahead of changed, and only the first carries Flag.
    EvtPostBuf(Buff, EvtBufToolChanging, Index, Tool, Flag ? -1 : 0);
    EvtPostBuf(Buff, EvtBufToolChanged, Index, Tool, 0);
}

void ImgToolNotifyActiveChanged(PImgBuffer Buff, int32_t Index, bool Flag)
{
    if (!Buff || !ImgIndexValid(Buff, Index))
        return;
    int32_t Type = -1, Tool = -1;
    ImgToolGetCurrType(Buff, Index, Type);
    // A failed search can leave Tool on a tool that is not active, and the notice must not name
    // that one.
    if (!ImgToolFindActive(Buff, Index, Type, -1, Tool))
        Tool = -1;
    ImgToolNotifyChanged(Buff, Index, Tool, Flag);
}

// ---------------------------------------------------------------------------
// Synchronisation between the images of a buffer

namespace {

// Analyze Particles has no record; its tools stay with their image too.
bool NotSynchronised(int32_t T)
{
    if (const TToolKind *K = ToolKindFind(T))
        return K->OnePerImage;
    return T == ttAnalyzeParticles;
}

bool IsChecked(PImgBuffer Buff, int32_t Index) { return ImgOf(Buff, Index).OprHdrImg.Selected != 0; }

// The number of images checked in the buffer's list.
int32_t CheckedCount(PImgBuffer Buff)
{
    return static_cast<int32_t>(std::count_if(Buff->ImgArr.begin(), Buff->ImgArr.end(),
                                              [](const tImg &I) { return I.OprHdrImg.Selected != 0; }));
}

} // namespace

// Passes position and shape of one tool to the active tool of the same type in the other images.
// The result is true as soon as another image takes part, even if it has no tool of that type.
bool ImgToolSyncPosition(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg S = ImgToolGet(Buff, Index, Tool);
    if (!S)
        return false;
    // A copy of the whole record, so nothing done to the lists inside the loop can change what
    // later images receive.
    const TToolImg Src = *S;
    const int32_t T = Src.TypeTool;
    const int32_t N = CheckedCount(Buff);
    const int32_t Count = static_cast<int32_t>(Buff->ImgArr.size());
    bool Result = false;
    for (int32_t j = 0; j < Count; ++j) {
        // Takes the checked images, or all others when none is checked. The source counts in N
        // too: if it is the only one checked, no other image takes part.
        if (j == Index || !(IsChecked(Buff, j) || N == 0))
            continue;
        int32_t D = -1;
        // Without an active tool the first of the type is made active and the search below is
        // repeated. An image that has none of the type is left alone, as nothing is created here.
        if (!ImgToolFindActive(Buff, j, T, -1, D)) {
            int32_t First = -1;
            if (ImgToolFindNext(Buff, j, T, -1, First))
                ImgToolActivate(Buff, j, First);
        }
        if (ImgToolFindActive(Buff, j, T, -1, D)) {
            TToolImg &Dst = *ImgToolGet(Buff, j, D);
            // Only geometry and its settings go over; colours, fonts, texts and the id remain
            // those of the target.
            Dst.SubType = Src.SubType;
            Dst.FlagsTool = Src.FlagsTool;
            Dst.iActPoint = Src.iActPoint;
            Dst.RotAngle = Src.RotAngle;
            Dst.DblCoord = Src.DblCoord;
            Dst.Params = Src.Params;
            // Images can differ in size: a cursor at 500 lands on 319 in an image 320 wide.
            if (T == ttCursor && !Dst.DblCoord.empty()) {
                int32_t W = 0, H = 0;
                ImgSizeOf(Buff, j, W, H);
                Dst.DblCoord[0].X = std::min(std::max(Dst.DblCoord[0].X, 0.0), double(W - 1));
                Dst.DblCoord[0].Y = std::min(std::max(Dst.DblCoord[0].Y, 0.0), double(H - 1));
            }
            if (DefToolsBound) {
                bool Changed = false;
                ImgToolResetOutside(Buff, j, -1, D, Changed);
            }
        }
        Result = true;
    }
    return Result;
}

// Brings the other images in line with image Index in three steps: tools of the current type, the
// position of the active cursor, then events to the windows. The first step serves only checked
// images, while the cursor goes to all others when none is checked.
bool ImgToolUpdate(PImgBuffer Buff, int32_t Index)
{
    const int32_t Count = static_cast<int32_t>(Buff->ImgArr.size());
    const int32_t NChecked = CheckedCount(Buff);
    int32_t T = -1;
    ImgToolGetCurrType(Buff, Index, T);

    if (T != -1 && !NotSynchronised(T)) {
        // Copy pass: the r-th tool of type T goes onto the r-th of every
        // checked image, created there when missing.
        int32_t S = -1, R = 0;
        while (ImgToolFindNext(Buff, Index, T, -1, S)) {
            for (int32_t j = 0; j < Count; ++j) {
                if (j == Index || !IsChecked(Buff, j))
                    continue;
                int32_t D = -1;
                if (ImgToolFindNth(Buff, j, T, -1, R, D))
                    ImgToolAssignBetween(Buff, Buff, Index, j, S, D);
                else
                    ImgToolCopyToImage(Buff, Index, S, j, D);
                // The image refused another tool of this type, so there is nothing to adjust in
                // it.
                if (D == -1)
                    continue;
                int32_t Tj = -1;
                ImgToolGetCurrType(Buff, j, Tj);
                // The copy brought the source's visibility along, but it may show only where T is
                // the current type of that image as well.
                ImgToolSetVisible(Buff, j, D, Tj == T);
                // ImgToolCopyToImage leaves a new copy active. Taking the source's flag here makes
                // the tool with the same ordinal the active one in both images.
                ImgToolGet(Buff, j, D)->Active = ImgToolGet(Buff, Index, S)->Active;
                if (ImgGetCenterLock(Buff, j) != 0)
                    ImgToolCenterOnImage(Buff, j, D);
                if (DefToolsBound) {
                    bool Changed = false;
                    ImgToolResetOutside(Buff, j, T, D, Changed);
                }
            }
            ++R;
        }
        // Surplus pass. A refused deletion leaves that image as it is rather
        // than looping on the same tool.
        int32_t C = 0;
        ImgToolCount(Buff, Index, T, -1, C);
        for (int32_t j = 0; j < Count; ++j) {
            if (j == Index || !IsChecked(Buff, j))
                continue;
            int32_t D = -1;
            // Ordinals from C upwards have no partner in the source. With 2 tools there and 4
            // here, ordinal 2 is deleted, the list closes up, the former fourth becomes ordinal 2
            // and goes too, and the next search finds nothing.
            while (ImgToolFindNth(Buff, j, T, -1, C, D))
                if (!ImgToolDelete(Buff, j, D, true, false))
                    break;
        }
    }

    int32_t Cur = -1;
    // Stands outside the block above, so the cursor is passed on even while another type is
    // current.
    if (ImgToolFindActive(Buff, Index, ttCursor, -1, Cur))
        ImgToolSyncPosition(Buff, Index, Cur);

    if (ImgBuffIsSingleForm(Buff))
        return true;

    const bool Released = ToolState.MouseEvent == meRelease;
    for (int32_t j = 0; j < Count; ++j) {
        if (j == Index || !ImgWndIsVisible(Buff, j))
            continue;
        int32_t Tj = -1;
        const bool HasType = ImgToolGetCurrType(Buff, j, Tj);
        const tOprHdrImg &O = ImgOf(Buff, j).OprHdrImg;
        // T can be -1, which reads slot 0; the range test keeps T + 1 inside the array.
        const bool Bkg = T >= -1 && T < ToolTypeCount && O.CanBkgVisTools[static_cast<size_t>(T + 1)];
        // An image is told if it has the same current type, lets T show in the background, or
        // takes part in the cursor's synchronisation while either side has the cursor as its
        // current type.
        if ((HasType && T == Tj) || Bkg ||
            ((IsChecked(Buff, j) || NChecked == 0) && (T == ttCursor || Tj == ttCursor))) {
            // Until the button is released only drawing and the tools are reported as changed; the
            // notice about image data waits for the release.
            if (Released) {
                EvtPostBuf(Buff, EvtBufImgDataChanged, j);
            } else {
                EvtPostWnd(Buff, EvtWndRender, j);
                EvtPostBuf(Buff, EvtBufToolsChanged, j);
            }
            ImgToolNotifyActiveChanged(Buff, j, false);
        }
        // Asked for each visible image, whether or not the test above let it through.
        if (ImgWndMagnifierVisible(Buff, j))
            EvtPostBuf(Buff, EvtBufMagnifierRefresh, j);
    }
    return true;
}

int32_t ImgBuffGetToolPrintMode(PImgBuffer Buff)
{
    // A null buffer gives mode 0.
    return Buff ? Buff->ToolLegendViewProps.nToolPrintMode : 0;
}
