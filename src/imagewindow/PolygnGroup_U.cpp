/*
 * Keeps the program's polygon groups in one list and runs the group, shape, conversion and file
 * commands on the polygons of an image. PolygnGroupInit fills the list and PolygnGroupDone empties
 * it; while it is empty, lookups give null, -1, false or an empty name. The image commands check
 * buffer and index first and do nothing when these are not valid. Those that change polygons or
 * add figures here post a render event so that the window redraws.
 */
#include "imagewindow/PolygnGroup_U.h"

#include "imagebuffer/Geometry_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagewindow/ImgWndRes_F.h"
#include "imagewindow/ImgWnd_U.h" // PolygnSetFormRound, PolygnSetFormRect
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolPolygone_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <QtCore/QString>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Init adds the groups in handle order, so position and handle agree. PolygnGroupGet hands out
// pointers into this vector: they are good only until the next Init or Done.
std::vector<tPolygoneGroup> Groups;

const tToolImgArr *ToolsOf(PImgBuffer Buff, int32_t Index)
{
    return ImgIndexValid(Buff, Index) ? &Buff->ImgArr[size_t(Index)].OprHdrImg.ToolImgArr : nullptr;
}

// Gives a polygon the form Kind (1 circle, 2 ellipse, 3 square, 4
// rectangle) unless it has it or the points cannot take it.
bool SetKind(PImgBuffer Buff, int32_t Index, TToolImg &T, int32_t Kind)
{
    // The form is applied last, after the cheap tests, and FlagsTool is set only once that
    // succeeded, so a refused polygon keeps its old kind.
    if (T.TypeTool != ttPolygon || T.FlagsTool == Kind || !ToolPolygoneSetForm(T, Kind))
        return false;
    T.FlagsTool = Kind;
    EvtPostWnd(Buff, EvtWndRender, Index);
    return true;
}

// Changes the active polygon first and then the other selected ones; A remembers the active one so
// that the loop does not take it twice.
void SetForm(PImgBuffer Buff, int32_t Index, int32_t Kind)
{
    const tToolImgArr *L = ToolsOf(Buff, Index);
    if (!L)
        return;
    int32_t A = -1;
    if (ImgToolFindActive(Buff, Index, ttPolygon, -1, A) && A >= 0 && size_t(A) < L->size() && (*L)[size_t(A)] &&
        (*L)[size_t(A)]->TypeTool == ttPolygon) {
        SetKind(Buff, Index, *(*L)[size_t(A)], Kind);
        int32_t M = 0, NT = -1, NS = -1;
        ImgGetToolMode(Buff, Index, M, NT, NS);
        // While a tool is still being created the update is held back; only a finished one is
        // passed on.
        if (ToolSyncEnabled && M != tmCreateWait && M != tmCreating && M != tmCreatingArc)
            ImgToolUpdate(Buff, Index);
    } else {
        // The search may have left an index in A although the checks failed; -1 makes the loop
        // below leave out no polygon.
        A = -1;
    }
    for (size_t K = 0; K < L->size(); ++K) {
        TToolImg *T = (*L)[K].get();
        if (T && int32_t(K) != A && T->TypeTool == ttPolygon && T->Select)
            SetKind(Buff, Index, *T, Kind);
    }
    // One history entry covers the whole command, however many polygons it changed.
    ToolHistoryPush(Buff, Index);
}

// A figure of ToolType bounding the points; false when it cannot be made.
bool Bound(PImgBuffer Buff, int32_t Index, const TDynDoublePointArr &Src, int32_t ToolType)
{
    const TToolKind *K = ToolKindFind(ToolType);
    if (Src.empty() || !K || !K->BoundPoints)
        return false;
    // One NaN or infinite coordinate rejects the whole source before a tool is created for it.
    for (const TDoublePoint &Q : Src)
        if (!std::isfinite(Q.X) || !std::isfinite(Q.Y))
            return false;
    // The kind receives a function instead of a finished tool, so the new figure comes into being
    // only when BoundPoints asks for it. A failed creation reaches it as null.
    return K->BoundPoints(Src, [&]() -> TToolImg * {
        const int32_t N = ImgToolCreate(Buff, Index, ToolType, -1);
        return N >= 0 ? ImgToolGet(Buff, Index, N) : nullptr;
    });
}

} // namespace

void PolygnGroupInit()
{
    Groups.clear();
    for (int32_t G = 0; G < 8; ++G) {
        tPolygoneGroup R;
        R.hGroup = G;
        R.GroupName = LngTranslate(QStringLiteral("<$Polygon$> ")) + QString::number(G + 1);
        R.Color = ToolGroupColors[size_t(G)];
        // Selection is a number here: -1 is set, 0 is not, and PolygnGroupIsSelected takes every
        // nonzero value as selected.
        R.Selected = -1;
        Groups.push_back(R);
    }
}

void PolygnGroupDone() { Groups.clear(); }
int32_t PolygnGroupCount() { return int32_t(Groups.size()); }

const tPolygoneGroup *PolygnGroupGet(int32_t Index)
{
    return Index >= 0 && Index < PolygnGroupCount() ? &Groups[size_t(Index)] : nullptr;
}

int32_t PolygnGroupIndexOf(int32_t Handle)
{
    for (size_t K = 0; K < Groups.size(); ++K)
        if (Groups[K].hGroup == Handle)
            return int32_t(K);
    return -1;
}

const tPolygoneGroup *PolygnGroupFind(int32_t Handle) { return PolygnGroupGet(PolygnGroupIndexOf(Handle)); }

bool PolygnGroupHandleAt(int32_t Index, int32_t &Handle)
{
    const tPolygoneGroup *G = PolygnGroupGet(Index);
    Handle = G ? G->hGroup : -1;
    return G != nullptr;
}

QString PolygnGroupName(int32_t Handle)
{
    const tPolygoneGroup *G = PolygnGroupFind(Handle);
    return G ? G->GroupName : QString();
}

bool PolygnGroupIsSelected(int32_t Handle)
{
    const tPolygoneGroup *G = PolygnGroupFind(Handle);
    return G && G->Selected != 0;
}

void PolygnGroupActivate(PImgBuffer Buff, int32_t Index)
{
    const tToolImgArr *L = ToolsOf(Buff, Index);
    if (!L)
        return;
    int32_t Group = 0;
    ImgGetPolygonGroup(Buff, Index, Group);
    ImgWndActivateTool(Buff, Index, ttPolygon, Group, false);
    // Polygons of the activated group are passed over; the others become visible or hidden by the
    // selection of their own group.
    for (const TToolImgPtr &T : *L)
        if (T && T->TypeTool == ttPolygon && T->GroupIndex != Group)
            T->Visible = PolygnGroupIsSelected(T->GroupIndex) ? -1 : 0;
    EvtPostWnd(Buff, EvtWndRender, Index);
}

void PolygnSetFormRound(PImgBuffer Buff, int32_t Index, bool Circle) { SetForm(Buff, Index, Circle ? 1 : 2); }
void PolygnSetFormRect(PImgBuffer Buff, int32_t Index, bool Square) { SetForm(Buff, Index, Square ? 3 : 4); }

bool PolygnConvertSelected(PImgBuffer Buff, int32_t Index, int32_t ToolType)
{
    const tToolImgArr *L = ToolsOf(Buff, Index);
    const TToolKind *K = ToolKindFind(ToolType);
    if (!L || !K || !K->BoundPoints)
        return false;
    // The points first: creating tools may move the list.
    std::vector<TDynDoublePointArr> Sources;
    for (const TToolImgPtr &T : *L)
        if (T && T->TypeTool == ttPolygon && T->Select)
            Sources.push_back(T->DblCoord);
    int32_t A = -1;
    // The active polygon stands in only when no polygon is selected.
    if (Sources.empty() && ImgToolFindActive(Buff, Index, ttPolygon, -1, A))
        if (const PToolImg T = ImgToolGet(Buff, Index, A); T && T->TypeTool == ttPolygon)
            Sources.push_back(T->DblCoord);
    bool Any = false;
    // Bound stands before the "||", so each source gets its figure even after an earlier one
    // succeeded.
    for (const TDynDoublePointArr &S : Sources)
        Any = Bound(Buff, Index, S, ToolType) || Any;
    if (!Any)
        return false;
    ImgToolSetTypeVisible(Buff, Index, ToolType, -1, true);
    ImgSetToolBkgVisible(Buff, Index, ToolType, true);
    ImgSetBkgVisTools(Buff, Index, true);
    EvtPostWnd(Buff, EvtWndRender, Index);
    return true;
}

bool PolygnSaveToolsFile(PImgBuffer Buff, int32_t Index)
{
    QString Name;
    // The user is asked for a name only when the image is valid; a false answer ends the command
    // before anything is written.
    if (!ImgIndexValid(Buff, Index) || !ImgWndResAskToolsFile(true, Name))
        return false;
    return ImgWndResSaveToolsOfTypeTo(Buff, Index, ttPolygon, Name);
}

bool PolygnLoadToolsFile(PImgBuffer Buff, int32_t Index)
{
    QString Name;
    return ImgIndexValid(Buff, Index) && ImgWndResAskToolsFile(false, Name) &&
           ImgWndResLoadToolsOfTypeFrom(Buff, Index, ttPolygon, Name);
}

bool ImgWndPolygonsSave(PImgBuffer Buff, int32_t Index) { return PolygnSaveToolsFile(Buff, Index); }
bool ImgWndPolygonsLoad(PImgBuffer Buff, int32_t Index) { return PolygnLoadToolsFile(Buff, Index); }
