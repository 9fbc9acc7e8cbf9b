// The tool clipboard (copies of the selected tools, pasted into the checked
// images), the single-tool copy that gives another tool its shape, size and
// pixels, and the Color Grid's node operations that go with copying.
#include "tools/ImgTool_L.h"

#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgTransfer_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "print/Spreadsheet_L.h"
#include "services/EventProc_L.h"
#include "services/Mouse_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ToolKind_L.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

// State of the single-tool copy. The buffer is not owned and may be destroyed at any time, so
// ClipSourceLive must succeed before the pointer is used.
PImgBuffer ToolCopySrcBuff = nullptr;
int32_t ToolCopySrcImage = -1;
TRect ToolCopyRect{0, 0, 0, 0};
// 0 marks that there is nothing to paste; both ToolPasteOne and ClipPasteRegion refuse it.
uint32_t ToolCopyUID = 0;
// A copy of the record itself, so ToolPasteOne still works after the source tool is deleted. The
// region pastes need the source tool to exist, because they read its pixels.
TToolImg ToolCopyRec;

namespace {

// The single-tool copy's source, when that buffer still lives and still has
// the image: a buffer destroyed since the copy is never touched.
bool ClipSourceLive()
{
    if (!ToolCopySrcBuff)
        return false;
    if (std::find(ImgBuffAll.begin(), ImgBuffAll.end(), ToolCopySrcBuff) == ImgBuffAll.end())
        return false;
    return ImgIndexValid(ToolCopySrcBuff, ToolCopySrcImage);
}

bool ClipImageOk(PImgBuffer Buff, int32_t Index) { return Buff && ImgIndexValid(Buff, Index); }

} // namespace

// ---------------------------------------------------------------------------
// The clipboard

void ToolClipboardClear() { ImgToolArrSetLength(ToolClipboard, 0); }

int32_t ToolClipboardCount() { return int32_t(ToolClipboard.size()); }

bool ToolClipboardAppend(const TToolImg &Tool)
{
    // The record is initialised before it is assigned to, and the clipboard then takes it over, so
    // later changes to the tool's own fields do not reach the entry.
    auto Rec = std::make_unique<TToolImg>();
    ToolRecInit(*Rec);
    ImgToolAssign(Tool, *Rec, false, false, true);
    ToolClipboard.emplace_back(std::move(Rec));
    return true;
}

// An index out of range or an empty entry gives false and leaves Target as it was.
bool ToolClipboardGet(int32_t I, TToolImg &Target)
{
    if (I < 0 || I >= ToolClipboardCount() || !ToolClipboard[size_t(I)])
        return false;
    ImgToolAssign(*ToolClipboard[size_t(I)], Target, false, false, true);
    return true;
}

// Copies the selected tools, or the active tool of the current type when none is selected. The
// returns for nothing to copy come before ToolClipboardClear, so the earlier clipboard content
// survives them.
void ImgToolCopySelected(PImgBuffer Buff, int32_t Index)
{
    if (!ClipImageOk(Buff, Index))
        return;
    std::vector<int32_t> Tools;
    const tToolImgArr &List = Buff->ImgArr[size_t(Index)].OprHdrImg.ToolImgArr;
    if (ImgToolCountSelected(Buff, Index) > 0) {
        // Empty slots and freed tools are skipped; a freed record may still sit in the list.
        for (size_t I = 0; I < List.size(); ++I)
            if (List[I] && List[I]->TypeTool != ToolTypeFree && List[I]->Select)
                Tools.push_back(int32_t(I));
    } else {
        int32_t Mode = 0, NewType = 0, NewSub = 0, Cur = -1;
        ImgGetToolMode(Buff, Index, Mode, NewType, NewSub);
        ImgToolGetCurrType(Buff, Index, Cur);
        // A Polygon or Polyline waiting for its first click has nothing to copy.
        if (Mode == tmCreateWait && ToolTypeIsGrouped(Cur))
            return;
        int32_t Act = -1;
        if (!ImgToolFindActive(Buff, Index, Cur, -1, Act) || Act < 0)
            return;
        Tools.push_back(Act);
    }
    if (Tools.empty())
        return;
    const auto Wait = MouseHourGlass();
    ToolClipboardClear();
    for (int32_t T : Tools) {
        TToolImg &Tool = *List[size_t(T)];
        // The origin is set on the tool just before the copy so that the clipboard record carries
        // it. ImgToolPaste compares it with the target to avoid pasting a tool back onto its own
        // image.
        Tool.pImgBuffFrom = Buff;
        Tool.nImageFrom = Index;
        ToolClipboardAppend(Tool);
        Tool.pImgBuffFrom = nullptr; // the clipboard keeps the origin
    }
}

void ImgToolPaste(PImgBuffer Buff, int32_t Index)
{
    if (!ClipImageOk(Buff, Index))
        return;
    const auto Wait = MouseHourGlass();
    std::vector<int32_t> Targets;
    // When the buffer has selected images they are the targets and Index is ignored unless it is
    // among them; otherwise Index is the only target.
    if (ImgBuffCountSelected(Buff, -1) > 0) {
        for (int32_t J = 0; J < int32_t(Buff->ImgArr.size()); ++J)
            if (ImgIsSelected(Buff, J))
                Targets.push_back(J);
    } else {
        Targets.push_back(Index);
    }
    // One scratch record serves the whole paste: it is initialised once, refilled from each
    // clipboard entry and released after the loop.
    TToolImg R;
    ToolRecInit(R);
    for (int32_t E = 0; E < ToolClipboardCount(); ++E) {
        if (!ToolClipboardGet(E, R))
            continue;
        for (int32_t J : Targets) {
            // A tool is not pasted into the image it came from.
            if (R.pImgBuffFrom == Buff && R.nImageFrom == J)
                continue;
            int32_t Cur = -1;
            ImgToolGetCurrType(Buff, J, Cur);
            // Read before the new tool is created and activated, so it tells whether the type was
            // current before the paste. Such a type is shown; another one is shown only if its
            // background visibility says so.
            const bool Same = Cur == R.TypeTool;
            int32_t New = ImgToolCreate(Buff, J, R.TypeTool, -1);
            const PToolImg T = ImgToolGet(Buff, J, New);
            // A failed creation skips this image only; the other targets still get the tool.
            if (!T)
                continue;
            ImgToolAssign(R, *T, true, true, false);
            T->pImgBuffFrom = nullptr; // the origin only guides this paste
            const bool Shown = Same || ImgIsToolBkgVisible(Buff, J, R.TypeTool);
            ImgToolSetTypeVisible(Buff, J, R.TypeTool, -1, Shown);
            ImgToolActivate(Buff, J, New);
            ImgToolBringToFront(Buff, J, New);
            if (const TToolKind *K = ToolKindFind(R.TypeTool); K && K->GroupWindow)
                EvtSendWnd(Buff, EvtWndToolCreateEnded, J);
            EvtPostWnd(Buff, EvtWndRender, J);
            // One history step for each pasted tool and image: three tools pasted into two other
            // images make six steps.
            ToolHistoryPush(Buff, J);
        }
    }
    ToolRecDone(R);
    // Targets must not be empty here. It holds Index when no image is selected, and otherwise
    // ImgIsSelected has to agree with the count taken above.
    EvtPostBuf(Buff, EvtBufToolsPasted, Targets.front());
}

// ---------------------------------------------------------------------------
// The single-tool copy

void ToolCopyOne(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ClipImageOk(Buff, Index) ? ImgToolGet(Buff, Index, Tool) : nullptr;
    if (!T)
        return;
    ToolCopySrcBuff = Buff;
    ToolCopySrcImage = Index;
    ToolCopyRect = TRect{0, 0, 0, 0};
    ToolCopyUID = T->ToolUID;
    ImgToolAssign(*T, ToolCopyRec, true, true, true);
    // Without bounds the copy is marked unusable through the id. The zeroed rectangle alone would
    // not do, since its size works out as 0 - 0 + 1 = 1 and passes the size check in ToolPasteOne.
    if (!ImgToolGetBoundRect(Buff, Index, Tool, ToolCopyRect)) {
        ToolCopyRect = TRect{0, 0, 0, 0};
        ToolCopyUID = 0;
    }
}

// Returns the index of the tool that received the copy, or -1. A negative Tool creates a new tool
// of the copied type; otherwise the given tool is adapted.
int32_t ToolPasteOne(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t Tool)
{
    if (!ClipImageOk(Buff, Index) || !ClipSourceLive())
        return -1;
    ImgWndActivateTool(Buff, Index, ToolType, -1, false);
    // The right and bottom edges belong to the rectangle, hence the + 1: Left 10 and Right 19 make
    // a width of 10.
    const int32_t W = ToolCopyRect.Right - ToolCopyRect.Left + 1;
    const int32_t H = ToolCopyRect.Bottom - ToolCopyRect.Top + 1;
    const int32_t Type = ToolCopyRec.TypeTool;
    if (W < 1 || H < 1 || ToolCopyUID == 0)
        return -1;
    if (Tool < 0) {
        ImgWndActivateTool(Buff, Index, Type, -1, false);
        Tool = ImgToolCreate(Buff, Index, Type, -1);
        const PToolImg T = ImgToolGet(Buff, Index, Tool);
        if (!T)
            return -1;
        ImgToolAssign(ToolCopyRec, *T, true, true, false);
        // The assigned record brings the source's position with it, so a new tool is moved to the
        // image's top left corner.
        ImgToolMoveTo(Buff, Index, Tool, 0, 0);
    } else {
        const PToolImg T = ImgToolGet(Buff, Index, Tool);
        if (!T)
            return -1;
        // A tool of another type keeps its own shape and takes only the copied width and height
        // below.
        if (ToolType == Type) {
            // The copied shape, where the tool is.
            TRect R{0, 0, 0, 0};
            // The bounds and Enable are read before ImgToolAssign overwrites them, then put back,
            // so the tool stays where it was and keeps its own enabled state.
            ImgToolGetBoundRect(Buff, Index, Tool, R);
            const int32_t Enable = T->Enable;
            ImgToolAssign(ToolCopyRec, *T, true, true, false);
            T->Enable = Enable;
            ImgToolMoveTo(Buff, Index, Tool, R.Left, R.Top);
        }
        ImgToolSetSize(Buff, Index, Tool, W, H);
    }
    ImgToolSetVisible(Buff, Index, Tool, true);
    ImgToolActivate(Buff, Index, Tool);
    ImgWndPostRedrawOverlay(Buff, Index);
    return Tool;
}

namespace {

// Shared by the two region pastes. With no target tool it only creates a copy of the tool and
// returns false, since no pixels were transferred.
bool ClipPasteRegion(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Stretch)
{
    if (!ClipImageOk(Buff, Index) || !ClipSourceLive() || ToolCopyUID == 0)
        return false;
    if (Tool < 0) {
        ImgWndActivateTool(Buff, Index, ToolCopyRec.TypeTool, -1, false);
        ToolPasteOne(Buff, Index, ToolCopyRec.TypeTool, -1);
        return false;
    }
    TRect R{0, 0, 0, 0};
    if (!ImgToolGetBoundRect(Buff, Index, Tool, R))
        return false;
    // The source tool is found again by its id: gone since the copy, nothing.
    const int32_t Src = ImgToolFindByUID(ToolCopySrcBuff, ToolCopySrcImage, ToolCopyUID);
    const PToolImg S = ImgToolGet(ToolCopySrcBuff, ToolCopySrcImage, Src);
    if (!S)
        return false;
    // Stretching fits the source region to the whole target rectangle; the plain paste uses only
    // its top left corner and keeps the region's size.
    return Stretch ? ImgPasteRegionFitted(ToolCopySrcBuff, Buff, ToolCopySrcImage, Index, S, R)
                   : ImgPasteRegionAt(ToolCopySrcBuff, Buff, ToolCopySrcImage, Index, S, R.Left, R.Top);
}

} // namespace

bool ToolPasteOneRegion(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return ClipPasteRegion(Buff, Index, Tool, false);
}

bool ToolPasteOneStretch(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return ClipPasteRegion(Buff, Index, Tool, true);
}

void ToolCopyForget()
{
    ToolCopySrcBuff = nullptr;
    ToolCopySrcImage = -1;
    ToolCopyRect = TRect{0, 0, 0, 0};
    ToolCopyUID = 0;
    // The record is released and then initialised again, because the next ToolCopyOne assigns into
    // this same global.
    ToolRecDone(ToolCopyRec);
    ToolRecInit(ToolCopyRec);
}

// ---------------------------------------------------------------------------
// Color Grid nodes

bool ImgToolColorGridHideNodes(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->TypeTool != ttColorGrid)
        return false;
    // Only the visibility changes; colours stay on the nodes. A grid without a node set has
    // nothing to hide and still counts as success.
    if (T->ColorPoints)
        for (tColorPoint &P : T->ColorPoints->ClrPoints)
            P.Visible = false;
    return true;
}

// -1 means the tool is not a Color Grid, while 0 means no visible node has the colour. Hidden
// nodes are not counted even though they keep a colour.
int32_t ImgToolColorGridCountColor(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Color)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->TypeTool != ttColorGrid)
        return -1;
    if (!T->ColorPoints)
        return 0;
    return int32_t(std::count_if(T->ColorPoints->ClrPoints.begin(), T->ColorPoints->ClrPoints.end(),
                                 [&](const tColorPoint &P) { return P.Visible && P.Color == uint32_t(Color); }));
}

bool ImgToolColorGridExport(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->TypeTool != ttColorGrid || !ExcelIsInstalled())
        return false;
    bool Visible = false;
    // An Excel session that is already visible is kept. A hidden one, or one reached only through
    // ExcelConnect, is quit and started anew; with neither, Excel is simply started.
    if (ExcelGetVisible(Visible)) {
        if (!Visible) {
            ExcelQuit();
            if (!ExcelStart(false))
                return false;
        }
    } else if (ExcelConnect()) {
        ExcelQuit();
        ExcelStart(true);
    } else if (!ExcelStart(false)) {
        return false;
    }
    const auto Busy = MouseHourGlass();
    ExcelAddWorksheet();
    // Hidden while the cells are filled. No return lies between here and the call that shows it
    // again, and an early one added here would leave Excel hidden.
    ExcelSetVisible(false);
    const std::vector<tColorPoint> Empty;
    const std::vector<tColorPoint> &Nodes = T->ColorPoints ? T->ColorPoints->ClrPoints : Empty;
    // The node set is a square, so its root is the number of cells per side: 25 nodes give 5.
    const int32_t Side = int32_t(std::lround(std::sqrt(double(Nodes.size()))));
    const QString Book = ExcelGetActiveWorkbookName(), Sheet = ExcelGetActiveSheetName();
    if (ExcelActivateWorkbook(Book) && ExcelActivateSheet(Sheet)) {
        // Captions are "column,row"; the first node of a caption wins, as a search would find it.
        std::unordered_map<QString, const tColorPoint *> ByCaption;
        // The map holds pointers into Nodes, so the node set must not be resized while it is in
        // use.
        for (const tColorPoint &N : Nodes)
            ByCaption.emplace(N.stCaption, &N);
        for (int32_t Row = 1; Row <= Side; ++Row)
            for (int32_t Col = 1; Col <= Side; ++Col) {
                const auto It = ByCaption.find(QStringLiteral("%1,%2").arg(Col).arg(Row));
                if (It != ByCaption.end() && It->second->Visible)
                    ExcelSetRangeColor(It->second->Color, Book, Sheet, Row, Col, Row, Col);
            }
    }
    // An empty grid has no range to select, as the last cell would be row 0, column 0.
    if (Side > 0) {
        ExcelSelectRange(Book, Sheet, 1, 1, Side, Side);
        ExcelSetColumnWidth(2, Book, Sheet);
    }
    // Leaves the selection on the first cell instead of the whole grid.
    ExcelSelectRange(Book, Sheet, 1, 1, 1, 1);
    ExcelSetVisible(true);
    return true;
}
