// The tool menus of the popup-menu module: one per tool kind, built from
// the shared item families and the items of the single kind, and the tools
// files of one tool type.
#include "imagewindow/ImgWndRes_F.h"
#include "imagewindow/ImgWndRes_F_Impl.h"

#include "core/ImgTool_H.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/Img_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagewindow/CustomModes_F.h"
#include "imagewindow/ImgWnd_U.h"
#include "imagewindow/PolygnGroup_U.h"
#include "services/EventProc_L.h"
#include "services/FileDlgWin_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/Resource_F.h"
#include "toolkinds/ImgToolModeRes_F.h"
#include "toolkinds/ImgToolModeRes_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "toolkinds/ToolPolygone_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolKind_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <vector>

using namespace imgwndres;

namespace {

// The item families the tool menus share.
enum TFam : int32_t {
    // Zero on purpose: an action that carries no "Fam" property reads back as 0 through
    // QVariant::toInt, so it counts as having no family. BuildToolMenus connects FamilyClick just
    // for actions whose value differs from this one.
    fNone,
    fNew,
    fDelete,
    fCopy,
    fPaste,
    fSelAll,
    fUnselAll,
    fToFront,
    fToBack,
    fResize,
    fRotate,
    fVisible,
    fSync,
    fEnable,
    fColorNew,
    fColorActive,
    fLegendVis,
    fLegendItem,
    fLegendUnits,
    fLabel,
    fAngleRad,
    fAngleDeg,
    fFragCopy,
    fFragSize,
    fFragPaste,
    fFragStretch,
};

// An item whose click and state are handled for all tool kinds alike. The family given here is
// read back from the action's "Fam" property by FamilyClick and FamilyStates, so such an item
// needs no code of its own kind for them.
TResItem X(TFam F, const char *Name, const char *Caption, int32_t Tag = 0, uint32_t Flags = 0)
{
    TResItem R{Name, Caption, Tag, Flags};
    R.Fam = F;
    return R;
}
// A submenu entry. It gets neither tag nor flags, since only the items inside it are clicked;
// FamilyStates descends into it to reach them.
TResItem Sub(const char *Name, const char *Caption, std::vector<TResItem> Items)
{
    return TResItem{Name, Caption, 0, 0, std::move(Items)};
}
// An item particular to one tool kind. Unlike X it sets no family, so its Tag and Flags are all it
// adds to the name and caption.
TResItem P(const char *Name, const char *Caption, int32_t Tag = 0, uint32_t Flags = 0)
{
    return TResItem{Name, Caption, Tag, Flags};
}
// The null name and the caption "-" together mark a separator; there is nothing to look up by name
// later.
TResItem Sep() { return TResItem{nullptr, "-"}; }

// "Edit": Copy, Paste, selection, then order, then Extra, then Resize and
// Rotate; a null name leaves an item out.
TResItem Edit(const char *Name, const char *Copy, const char *Paste, const char *All, const char *None,
              const char *Front, const char *Back, const char *Resize, const char *Rotate,
              std::vector<TResItem> Extra = {})
{
    std::vector<TResItem> I = {X(fCopy, Copy, "Copy"), X(fPaste, Paste, "Paste"), Sep(),
                               X(fSelAll, All, "Select All"), X(fUnselAll, None, "Unselect all")};
    // Front alone decides on both order items. A caller that passes a Front name must pass a Back
    // name too, because Back is not tested by itself.
    if (Front) {
        I.push_back(Sep());
        I.push_back(X(fToFront, Front, "Bring to Front"));
        I.push_back(X(fToBack, Back, "Send to Back"));
    }
    // Extra gets its separator here, so callers pass bare items, as the polygon menu does with its
    // two point commands. Mode and Legend work the other way: there the caller supplies any
    // separator.
    if (!Extra.empty()) {
        I.push_back(Sep());
        for (TResItem &E : Extra)
            I.push_back(std::move(E));
    }
    // One separator serves both items, and none is added when both names are null, so the grid
    // menu's Edit does not end in a stray line.
    if (Resize || Rotate)
        I.push_back(Sep());
    if (Resize)
        I.push_back(X(fResize, Resize, "Resize", 0, rfCheck));
    if (Rotate)
        I.push_back(X(fRotate, Rotate, "Rotate", 0, rfCheck));
    return Sub(Name, "Edit", std::move(I));
}

// Visible and Synch are put in unconditionally, so both names are needed; Enable may be null.
// Extra follows with no separator added: the circle menu starts its Extra with Sep(), while the
// double circle puts Average straight below Enable.
TResItem Mode(const char *Name, const char *Visible, const char *Sync, const char *Enable,
              std::vector<TResItem> Extra = {})
{
    std::vector<TResItem> I = {X(fVisible, Visible, "Visible", 0, rfCheck), X(fSync, Sync, "Synch", 0, rfCheck)};
    if (Enable)
        I.push_back(X(fEnable, Enable, "Enable", 0, rfCheck));
    for (TResItem &E : Extra)
        I.push_back(std::move(E));
    return Sub(Name, "Mode", std::move(I));
}

// The order of the two names matters: the first item sets the colour the tool type gives to new
// tools, the second recolours just the active tool.
TResItem Colors(const char *Name, const char *New, const char *Active)
{
    return Sub(Name, "Color", {X(fColorNew, New, "For New"), X(fColorActive, Active, "For Active")});
}

// "Legend": Visible, then the named value items (null: left out).
TResItem Legend(const char *Name, const char *Visible, const char *Size, const char *Area, const char *Sum,
                const char *Units, std::vector<TResItem> Extra = {})
{
    // The value items share one family and are told apart by tag: 0 is Size, 1 is Area, 2 is Sum.
    // FamilyClick and FamilyStates use the same numbers, with Size standing for bIsPaintToolLen,
    // so a new value item needs a change in all three places.
    std::vector<TResItem> I = {X(fLegendVis, Visible, "Visible", 0, rfCheck), Sep(),
                               X(fLegendItem, Size, "Size", 0, rfCheck)};
    if (Area)
        I.push_back(X(fLegendItem, Area, "Area", 1, rfCheck));
    if (Sum)
        I.push_back(X(fLegendItem, Sum, "Sum", 2, rfCheck));
    if (Units)
        I.push_back(X(fLegendUnits, Units, "Units", 0, rfCheck));
    for (TResItem &E : Extra)
        I.push_back(std::move(E));
    return Sub(Name, "Legend", std::move(I));
}

// The tags equal the unit numbers passed to ImgSetAngleUnit, 1 for radian and 0 for degree, but
// the shared click and state code goes by the family, not by the tag.
TResItem Angle(const char *Name, const char *Rad, const char *Deg)
{
    return Sub(Name, "Angle unit", {X(fAngleRad, Rad, "radian", 1, rfRadio), X(fAngleDeg, Deg, "degree", 0, rfRadio)});
}

// "Fragment": Copy, Set size (null: left out), Paste, Paste stretch (null:
// left out).
TResItem Fragment(const char *Name, const char *Copy, const char *Size, const char *Paste,
                  const char *Stretch = nullptr)
{
    // Copy and Paste are in every Fragment submenu. The cursor menu does not use this helper but
    // lists the same two families itself, without Set size.
    std::vector<TResItem> I = {X(fFragCopy, Copy, "Copy")};
    if (Size)
        I.push_back(X(fFragSize, Size, "Set size"));
    I.push_back(X(fFragPaste, Paste, "Paste"));
    if (Stretch)
        I.push_back(X(fFragStretch, Stretch, "Paste stretch"));
    return Sub(Name, "Fragment", std::move(I));
}

// The position in this array is also the item's tag, so the order must match the name rows in
// GroupColorItems.
const char *const GroupColorNames[8] = {"Yellow", "Lime", "Red", "Blue", "Fuchsia", "Aqua", "Yellow-Red", "Lime-Aqua"};

// Builds the eight colour items of one grid colour submenu. The grid menu shows the list twice, so
// each list has its own set of object names. Suffix "1" takes the first row and any other text the
// second: "2" gives N1Yellow2 with tag 0 up to N8LimeAqua2 with tag 7. Suffix must not be null, as
// its first character is read.
std::vector<TResItem> GroupColorItems(const char *Suffix)
{
    static const char *const Names[2][8] = {
        {"N1Yellow1", "N2Lime1", "N3Red1", "N4Blue1", "N5Fuchsia1", "N6Aqua1", "N7YellowRed1", "N8LimeAqua1"},
        {"N1Yellow2", "N2Lime2", "N3Red2", "N4Blue2", "N5Fuchsia2", "N6Aqua2", "N7YellowRed2", "N8LimeAqua2"}};
    const int32_t Row = Suffix[0] == '1' ? 0 : 1;
    std::vector<TResItem> R;
    for (int32_t K = 0; K < 8; ++K)
        R.push_back(P(Names[Row][K], GroupColorNames[K], K, rfRadio));
    return R;
}

// Does nothing while synchronising is switched off, so callers may run it after any change without
// asking for the flag first.
void Synchronise(const TCur &C)
{
    if (ToolSyncEnabled && C.Valid())
        ImgToolUpdate(C.B, C.I);
}

// Falls back to 0, the degree unit, when there is no valid image.
int32_t AngleUnitOf(const TCur &C)
{
    int32_t U = 0;
    if (C.Valid())
        ImgGetAngleUnit(C.B, C.I, U);
    return U;
}

// Asks for a colour, preset with Color; false when cancelled.
bool AskColor(uint32_t &Color) { return ResColorDialogExecute(Color); }

// ---- families ----

// New of the kinds that do more than arm a tool for a press.
void NewPolygon(const TCur &C, int32_t)
{
    int32_t G = 0;
    ImgGetPolygonGroup(C.B, C.I, G);
    // This kind activates its polygon group instead of calling ImgWndResActivateToolType as the
    // other kinds do, then waits for a press like the default path in NewTool.
    PolygnGroupActivate(C.B, C.I);
    ImgWndResStartCreate(tmCreateWait, ttPolygon, -1);
}

// The sub-type follows the menu's Sector item.
void NewDblCircle(const TCur &C, int32_t T)
{
    ImgWndResActivateToolType(C.B, T, -1);
    // Found by the object name that BuildToolMenus gives the item, so the two strings must stay
    // the same. If the item is missing or unchecked the sub-type is -1, the tag of the Circle
    // item; checked gives 1, the tag of Sector.
    const QAction *Sector = ImgWndResFormGet()->Item(QStringLiteral("mnTypeDblSector"));
    const int32_t Sub = Sector && Sector->isChecked() ? 1 : -1;
    ImgWndResStartCreate(tmCreateWait, ttDblCircle, Sub);
    // Recorded after the start call, so the tool state ends up with this sub-type whatever the
    // call itself stored there.
    ImgToolStateGet()->DblCirType = Sub;
}

// Made at once, without a press.
void NewAtOnce(const TCur &C, int32_t T)
{
    ImgWndResActivateToolType(C.B, T, -1);
    ToolModeCreateTool(C.B, C.I, T, -1);
}

// Made at once, a circle or an ellipse as the menu's Circle item was.
void NewBlob(const TCur &C, int32_t T)
{
    ImgWndResActivateToolType(C.B, T, -1);
    const QAction *Circle = ImgWndResFormGet()->Item(QStringLiteral("mnBlobCircle"));
    // Read into a bool before the blob is made, so nothing that the creation does to the menu can
    // change the user's choice.
    const bool WasCircle = Circle && Circle->isChecked();
    ToolModeCreateTool(C.B, C.I, ttBlob, -1);
    // The sub-type goes to the blob that is active after the call, and is skipped when none is.
    // The numbers are the tags of the two menu items: 0 for Circle, 1 for Ellipse.
    if (const int32_t A = ActiveTool(C, ttBlob); A >= 0)
        ImgToolSetSubType(C.B, C.I, A, WasCircle ? 0 : 1);
    ImgWndResPostRedraw();
}

// Tool kinds whose New command differs from the usual one. NewTool searches this table first; a
// kind without a row gets the default path, so a new special kind needs just a function and a row.
constexpr struct {
    int32_t Type;
    void (*New)(const TCur &C, int32_t T);
} NewOfKind[] = {{ttPolygon, NewPolygon}, {ttDblCircle, NewDblCircle}, {ttStripe, NewAtOnce},
                 {ttGrid, NewAtOnce},     {ttBlob, NewBlob}};

// Runs the New command for tool type T on the current image. A handler from NewOfKind replaces the
// default steps entirely, so it has to activate its tool type itself.
void NewTool(int32_t T)
{
    const TCur C = Current();
    if (!C.Valid())
        return;
    for (const auto &K : NewOfKind)
        if (K.Type == T) {
            K.New(C, T);
            return;
        }
    // The default: make the type current, then arm the creation and wait for a press in the image.
    // The tool does not exist yet when this returns.
    ImgWndResActivateToolType(C.B, T, -1);
    ImgWndResStartCreate(tmCreateWait, T, -1);
}

// The single click handler for all shared items. The tool type comes from the action's "ToolType"
// property, and Tool is that type's active tool, below 0 when there is none. Qt has already
// toggled a checkable action when it emits triggered, so isChecked() gives the new state that the
// user asked for.
void FamilyClick(QAction *A, TFam Fam)
{
    const TCur C = Current();
    if (!C.Valid())
        return;
    const int32_t T = A->property("ToolType").toInt();
    const int32_t Tool = ActiveTool(C, T);
    switch (Fam) {
    case fNew:
        NewTool(T);
        break;
    case fDelete:
        // Works on what is selected in the image: neither the menu's tool type nor its active tool
        // is passed on.
        ToolModeDeleteSelected(C.B, C.I, false);
        break;
    case fCopy:
        ImgToolCopySelected(C.B, C.I);
        break;
    case fPaste:
        // Pasting is left out for an FFT image; the command then simply has no effect.
        if (!ImgIsFFT(C.B, C.I))
            ImgToolPaste(C.B, C.I);
        break;
    case fSelAll:
    case fUnselAll:
        // Both families share the call, with true to select and false to unselect. The linked
        // images are updated before the redraw is posted.
        ImgToolSelectAll(C.B, C.I, Fam == fSelAll);
        Synchronise(C);
        PostRender(C);
        break;
    case fToFront:
    case fToBack:
        if (Tool >= 0) {
            // The reorder call works on this separate variable, and the tool activated afterwards
            // is whatever index the variable then holds. Using Tool there would activate the index
            // from before the move.
            int32_t Moved = Tool;
            if (Fam == fToFront)
                ImgToolBringToFront(C.B, C.I, Moved);
            else
                ImgToolSendToBack(C.B, C.I, Moved);
            ImgToolActivate(C.B, C.I, Moved);
            ImgWndPostRedrawOverlay(C.B, C.I);
        }
        break;
    case fResize:
        // Without an active tool the click changes nothing in the image, although the item's own
        // mark has been toggled; FamilyStates sets the mark anew at the next opening.
        if (Tool >= 0)
            ImgToolSetCanResize(C.B, C.I, Tool, A->isChecked());
        break;
    case fRotate:
        if (Tool >= 0)
            ImgToolSetCanRotate(C.B, C.I, Tool, A->isChecked());
        break;
    case fVisible:
        ImgShowInactiveTools(C.B, C.I, A->isChecked());
        PostRender(C);
        break;
    case fSync:
        // The flag is one for the whole program, not one per image or tool type. It is flipped
        // from its own value, and the mark is then set from it, so an item whose mark was out of
        // date cannot push the flag the wrong way. Synchronise reads the new value: switching on
        // brings the others up to date at once, switching off does nothing more.
        ToolSyncEnabled = !ToolSyncEnabled;
        A->setChecked(ToolSyncEnabled);
        Synchronise(C);
        break;
    case fEnable:
        ImgToolToggleEnable(C.B, C.I, T);
        break;
    case fColorNew: {
        // The dialog starts from the type's present colour. On cancel nothing is stored and no
        // event is sent. No redraw is posted here, unlike in the case for the active tool.
        uint32_t Col = ImgGetToolTypeColor(C.B, C.I, T);
        if (AskColor(Col)) {
            ImgSetToolTypeColor(C.B, C.I, T, Col);
            EvtPostWnd(C.B, EvtWndToolColors, C.I, T);
        }
        break;
    }
    case fColorActive: {
        // There is nothing to recolour without an active tool, so the dialog is not even opened.
        if (Tool < 0)
            break;
        uint32_t Col = ImgToolGetDrawColor(C.B, C.I, Tool);
        if (AskColor(Col)) {
            ImgToolSetColor(C.B, C.I, Tool, Col);
            PostRender(C);
            EvtPostWnd(C.B, EvtWndToolColors, C.I, T);
        }
        break;
    }
    case fLegendVis:
        // The legend flags belong to the window's buffer, not to an image or a tool type, so each
        // legend case flips the stored value and leaves the action's mark out of it. Every tool
        // menu with a Legend therefore shows the same state.
        ImgWndSetLegendVisible(C.B, !C.B->ToolLegendViewProps.bIsPaintToolLegend);
        break;
    case fLegendItem: {
        const TToolLegendViewProps &L = C.B->ToolLegendViewProps;
        // The setter takes all three flags at once, so they are copied, one is flipped and all are
        // passed on. The conditional below yields the variable itself, not its value. With Len on,
        // Area off and Sum on, tag 1 turns Area on and leaves the other two as they were.
        bool Len = L.bIsPaintToolLen, Area = L.bIsPaintToolArea, Sum = L.bIsPaintToolSum;
        const int32_t K = TagOf(A);
        (K == 0 ? Len : K == 1 ? Area : Sum) ^= true;
        ImgWndSetLegendItems(C.B, Len, Area, Sum);
        break;
    }
    case fLegendUnits:
        ImgWndSetLegendUnits(C.B, !C.B->ToolLegendViewProps.bIsPaintToolLegUns);
        break;
    case fLabel:
        // Applies to the whole tool type T, not just to the active tool.
        ImgSetLabelVisible(C.B, C.I, T, A->isChecked());
        ImgWndPostRedrawOverlay(C.B, C.I);
        break;
    case fAngleRad:
    case fAngleDeg:
        // The unit is kept per image, so the notifications after it let everything that shows an
        // angle follow: the active tool's readers, the overlay and, through the buffer event, the
        // graphs.
        ImgSetAngleUnit(C.B, C.I, Fam == fAngleRad ? 1 : 0);
        ImgToolNotifyActiveChanged(C.B, C.I, false);
        ImgWndPostRedrawOverlay(C.B, C.I);
        // The profile graphs name the angle in their comments.
        EvtPostBuf(C.B, EvtBufToolsChanged, C.I);
        break;
    case fFragCopy:
        // The type is made current first, because the later paste takes no type and looks for the
        // active tool of the current type.
        ImgWndResActivateToolType(C.B, T, -1);
        ImgWndResFragmentCopy(T);
        break;
    case fFragSize:
        ImgWndResFragmentSetSize(T);
        break;
    case fFragPaste:
        // Paste runs the Set size step first, also for the cursor menu, which offers no Set size
        // item of its own. Paste stretch below leaves this step out.
        ImgWndResFragmentSetSize(T);
        ImgWndResFragmentPaste();
        break;
    case fFragStretch:
        ImgWndResFragmentPasteStretch();
        break;
    case fNone:
        break;
    }
}

// The states every tool menu shows from its family items.
void FamilyStates(QMenu *M, const TCur &C, int32_t T, bool HasActive)
{
    const int32_t Tool = ActiveTool(C, T);
    // Rec stays null when no tool of this type is active. Enable, Resize and Rotate then show as
    // checked.
    const PToolImg Rec = Tool >= 0 ? ImgToolGet(C.B, C.I, Tool) : nullptr;
    const TToolLegendViewProps &L = C.B->ToolLegendViewProps;
    // For kinds that need an active tool, Visible and the angle items keep the mark they had when
    // no tool is active; for the other kinds they are always refreshed.
    const bool OnlyActive = ToolKindIs(T, &TToolKind::MenuNeedsActive);
    for (QAction *A : M->actions()) {
        // Most state items sit in submenus such as Mode and Legend, so each submenu is walked with
        // the same arguments. The caller therefore has to hook just the top menu.
        if (QMenu *S = A->menu()) {
            FamilyStates(S, C, T, HasActive);
            continue;
        }
        switch (TFam(A->property("Fam").toInt())) {
        case fSync:
            // Setting marks here is no command: setChecked does not emit triggered, the signal
            // FamilyClick is connected to.
            A->setChecked(ToolSyncEnabled);
            break;
        case fVisible:
            if (!OnlyActive || HasActive)
                A->setChecked(ImgGetBkgVisTools(C.B, C.I));
            break;
        case fEnable:
            A->setChecked(!Rec || Rec->Enable != 0);
            break;
        case fResize:
            A->setChecked(!Rec || Rec->bCanResizeLength != 0);
            break;
        case fRotate:
            A->setChecked(!Rec || Rec->bCanRotate != 0);
            break;
        case fLegendVis:
            A->setChecked(L.bIsPaintToolLegend);
            break;
        case fLegendItem: {
            // The same tag numbers as in the click handler: 0 length, 1 area, anything else the
            // sum.
            const int32_t K = TagOf(A);
            A->setChecked(K == 0 ? L.bIsPaintToolLen : K == 1 ? L.bIsPaintToolArea : L.bIsPaintToolSum);
            break;
        }
        case fLegendUnits:
            A->setChecked(L.bIsPaintToolLegUns);
            break;
        case fLabel:
            A->setChecked(ImgIsLabelVisible(C.B, C.I, T));
            break;
        case fAngleRad:
        case fAngleDeg:
            // Each of the two items compares the unit with its own number. With unit 1, radian
            // tests 1 == 1 and is checked, while degree tests 1 == 0 and is cleared.
            if (!OnlyActive || HasActive)
                A->setChecked(AngleUnitOf(C) == (A->property("Fam").toInt() == fAngleRad ? 1 : 0));
            break;
        default:
            break;
        }
    }
}

} // namespace

// Returns true only when the user confirmed a name that is not empty. Name is left as it was on
// cancel and when there is no dialog.
bool ImgWndResAskToolsFile(bool Save, QString &Name)
{
    TResourceModule *R = ResourceModuleNeeded();
    TOpenDialogVo *D = Save ? R->SaveDialogVo : R->OpenDialogVo;
    if (!D)
        return false;
    // The dialog objects belong to the resource module and are used again, so folder, filter and
    // file name are set on each call; otherwise the last user's values would show.
    D->SetInitialDir(QDir::currentPath());
    D->SetFilter(LngTranslate(QString::fromLatin1(ToolsFileFilter), QStringLiteral("ImgWnd")));
    D->SetFileName(QString());
    // Burn options are an image save's, whichever dialog ran before.
    if (Save)
        FileDlgSetPreviewKind(FilePreviewNone);
    if (!D->Execute())
        return false;
    Name = D->FileName();
    return !Name.isEmpty();
}

// ---------------------------------------------------------------------------
// Image fragments

namespace {

// The active tool of the current image's current type (-1 when none).
int32_t ActiveOfCurrentType(const TCur &C)
{
    int32_t Type = -1, Group = -1;
    ImgToolGetCurrTypeGroup(C.B, C.I, Type, Group);
    // Type keeps its -1 when there is no current type, and the result is then -1 without asking
    // for an active tool.
    return Type < 0 ? -1 : ActiveTool(C, Type);
}

} // namespace

void ImgWndResFragmentCopy(int32_t ToolType)
{
    const TCur C = Current();
    // The conditional keeps ActiveTool from being called for an invalid image. Unlike the three
    // functions below, copying is skipped when no tool is active.
    if (const int32_t Tool = C.Valid() ? ActiveTool(C, ToolType) : -1; Tool >= 0)
        ImgToolFragmentCopy(C.B, C.I, Tool);
}

void ImgWndResFragmentSetSize(int32_t ToolType)
{
    // The active tool's index is passed on even when it is -1; the tool type goes along with it.
    if (const TCur C = Current(); C.Valid())
        ImgToolFragmentSetSize(C.B, C.I, ToolType, ActiveTool(C, ToolType));
}

void ImgWndResFragmentPaste()
{
    // Takes the active tool of the image's current type, not of the menu that was clicked, and
    // passes -1 on when there is none.
    if (const TCur C = Current(); C.Valid())
        ImgToolFragmentPaste(C.B, C.I, ActiveOfCurrentType(C));
}

void ImgWndResFragmentPasteStretch()
{
    if (const TCur C = Current(); C.Valid())
        ImgToolFragmentPasteStretch(C.B, C.I, ActiveOfCurrentType(C));
}

// ---------------------------------------------------------------------------
// Tools files of one type

QString ImgWndResToolsFileName(const QString &Chosen)
{
    // The name keeps its case: on this system another case is another file.
    if (QFileInfo(Chosen).suffix().compare(QLatin1String("tls"), Qt::CaseInsensitive) == 0)
        return Chosen;
    // Replaces a foreign extension rather than adding to it. "/a/shapes.old.txt" becomes
    // "/a/shapes.old.tls", because completeBaseName cuts only the last suffix. "shapes" has no
    // suffix and becomes "shapes.tls", and "SHAPES.TLS" has been returned unchanged above.
    const QFileInfo I(Chosen);
    const QString Base = I.suffix().isEmpty() ? Chosen : I.path() + QLatin1Char('/') + I.completeBaseName();
    return Base + QStringLiteral(".tls");
}

bool ImgWndResSaveToolsOfTypeTo(PImgBuffer Buff, int32_t Index, int32_t ToolType, const QString &FileName)
{
    int32_t Count = 0;
    // Tested before the file is opened: opening with Truncate empties an existing file at once, so
    // a type without tools must not get that far.
    if (!ImgIndexValid(Buff, Index) || !ImgToolCount(Buff, Index, ToolType, -1, Count) || Count == 0)
        return false;
    QFile F(ImgWndResToolsFileName(FileName));
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const int32_t Types[] = {ToolType};
    int32_t Written = 0;
    // The writer's own result also counts the visible tools of other types.
    ImgToolWriteFile(Buff, Index, Types, F, Written);
    // QFile buffers its writes, so an error such as a full disk may show only at the flush.
    // Success needs at least one tool of this type written and no error on the file.
    return Written > 0 && F.flush() && F.error() == QFileDevice::NoError;
}

namespace {

// A loaded tool that still reaches beyond the image's edge moves in as far as
// it takes; one larger than the image first shrinks to fit it, shape kept.
void BringWholeInside(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    int32_t W = 0, H = 0;
    TRect R;
    // Without a usable image size or bounding rectangle there is nothing to measure against, and
    // the tool stays where it is.
    if (!ImgGetSize(Buff, Index, W, H) || W < 1 || H < 1 || !ImgToolGetBoundRect(Buff, Index, Tool, R))
        return;
    // Both edges belong to the rectangle, hence the + 1: Left 0 and Right 99 make a width of 100.
    // The conversion to double comes first, so far-off coordinates cannot overflow an int32_t.
    const double RW = double(R.Right) - R.Left + 1, RH = double(R.Bottom) - R.Top + 1;
    if (RW > W || RH > H) {
        // The smaller ratio is used for both directions, which keeps the shape. A tool of 200 x 50
        // on an image of 100 x 100 has the ratios 0.5 and 2, so it is scaled by 0.5 to about 100 x
        // 25.
        const double F = std::min(W / RW, H / RH);
        ImgToolScaleBy(Buff, Index, Tool, F, F);
        // Scaling changes the rectangle, and the shift below must be worked out from the new one.
        if (!ImgToolGetBoundRect(Buff, Index, Tool, R))
            return;
    }
    // Gives the distance to move along one axis. With Size 100, a span of 90..109 yields -10 and
    // lands on 80..99. The max guards a span still a little too long after scaling: 2..102 would
    // need -3 but gets -2, so its low edge stops at 0. A span already inside yields 0.
    const auto Shift = [](int64_t Lo, int64_t Hi, int64_t Size) {
        return Lo < 0 ? -Lo : Hi > Size - 1 ? std::max(Size - 1 - Hi, -Lo) : int64_t(0);
    };
    const int64_t DX = Shift(R.Left, R.Right, W), DY = Shift(R.Top, R.Bottom, H);
    // ImgToolMoveTo is given the new left and top corner rather than the distance, and is called
    // only when there is something to move.
    if (DX != 0 || DY != 0)
        ImgToolMoveTo(Buff, Index, Tool, int32_t(R.Left + DX), int32_t(R.Top + DY));
}

} // namespace

bool ImgWndResLoadToolsOfTypeFrom(PImgBuffer Buff, int32_t Index, int32_t ToolType, const QString &FileName)
{
    if (!ImgIndexValid(Buff, Index))
        return false;
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        return false;
    const int32_t Types[] = {ToolType};
    // The identifiers of the tools present before reading. They are the only way here to tell
    // loaded tools from older ones, which must keep their places. Empty slots in the array are
    // skipped.
    std::vector<uint32_t> Before;
    for (const TToolImgPtr &T : Buff->ImgArr[size_t(Index)].OprHdrImg.ToolImgArr)
        if (T)
            Before.push_back(T->ToolUID);
    // The result is kept and returned at the end, but the steps below run even when it is false,
    // so tools that did arrive before a failure are still placed and shown.
    const bool Ok = ImgToolReadFile(Buff, Index, Types, true, F);
    // Tools saved on a larger image would land beyond this one's edge where
    // nobody sees or reaches them: they are brought in as a dragged tool is.
    const tToolImgArr &After = Buff->ImgArr[size_t(Index)].OprHdrImg.ToolImgArr;
    // Only tools that are of the requested type and were not there before are touched.
    for (int32_t T = 0; T < int32_t(After.size()); ++T)
        if (After[size_t(T)] && After[size_t(T)]->TypeTool == ToolType &&
            std::find(Before.begin(), Before.end(), After[size_t(T)]->ToolUID) == Before.end()) {
            bool Moved = false;
            // The general rule for dragged tools is applied first; BringWholeInside then deals
            // with whatever part still reaches past the edge, measuring the rectangle anew.
            ImgToolKeepInside(Buff, Index, ToolType, T, Moved);
            BringWholeInside(Buff, Index, T);
        }
    // A type that was hidden is shown again, so the user sees what has been loaded.
    ImgToolSetTypeVisible(Buff, Index, ToolType, -1, true);
    EvtPostWnd(Buff, EvtWndRender, Index);
    return Ok;
}

bool ImgWndResSaveToolsOfType(int32_t ToolType)
{
    const TCur C = Current();
    int32_t Count = 0;
    // The count is checked before the dialog opens, so nobody is asked for a file name when there
    // is nothing to save. ImgWndResSaveToolsOfTypeTo repeats the check because it can be called
    // directly.
    if (!C.Valid() || !ImgToolCount(C.B, C.I, ToolType, -1, Count) || Count == 0)
        return false;
    QString Name;
    if (!ImgWndResAskToolsFile(true, Name))
        return false;
    return ImgWndResSaveToolsOfTypeTo(C.B, C.I, ToolType, Name);
}

void ImgWndResLoadToolsOfType(int32_t ToolType)
{
    const TCur C = Current();
    if (!C.Valid())
        return;
    QString Name;
    const bool Chosen = ImgWndResAskToolsFile(false, Name);
    if (Chosen)
        ImgWndResLoadToolsOfTypeFrom(C.B, C.I, ToolType, Name);
    // The type becomes the current one even when the dialog was cancelled or the file could not be
    // read.
    ImgWndResActivateToolType(C.B, ToolType, -1);
}

// ---------------------------------------------------------------------------
// Custom rectangle sizes

bool ImgWndResAddCustomSize(int32_t Width, int32_t Height)
{
    // Tags 0..127 name custom sizes and larger ones squares: a 129th size
    // could not be told from a square.
    if (Width <= 0 || Height <= 0 || int32_t(RectCustomSizes.size()) >= RectCustomSizesMax)
        return false;
    // Width and height are compared in order, so 100 x 50 and 50 x 100 count as two different
    // sizes.
    for (const TPoint &S : RectCustomSizes)
        if (S.X == Width && S.Y == Height)
            return false;
    // The list is filled whether or not the menu form exists. When it does, the new size is the
    // last entry and its index is the size minus one: the third size gets index 2.
    RectCustomSizes.push_back(TPoint{Width, Height});
    if (ImgWndResForm)
        ImgWndResForm->InsertCustomSizeItem(int32_t(RectCustomSizes.size()) - 1);
    return true;
}

// Adds the menu item for one entry of RectCustomSizes. The entry must already be in the list, and
// an index outside it is ignored.
void TImgWndResForm::InsertCustomSizeItem(int32_t Index)
{
    QMenu *Custom = Menu(QStringLiteral("mniCustomRect"));
    if (!Custom || Index < 0 || Index >= int32_t(RectCustomSizes.size()))
        return;
    const TPoint S = RectCustomSizes[size_t(Index)];
    auto *A = new QAction(LngTranslateFmt(QStringLiteral("<$%d x %d pixels$>"), {S.X, S.Y}, QStringLiteral("ImgWnd")),
                          Custom);
    A->setObjectName(QStringLiteral("mniCustomSize%1").arg(Index));
    // The item stores the position in the list, not the size itself. Removing or reordering
    // entries of RectCustomSizes would make the existing items stand for other sizes.
    A->setData(Index);
    // Placed before the first action, so the newest size is on top and the separator and Add stay
    // at the bottom. With an empty menu the null position makes insertAction append.
    Custom->insertAction(Custom->actions().isEmpty() ? nullptr : Custom->actions().first(), A);
    connect(A, &QAction::triggered, this, [A] {
        const TCur C = Current();
        if (!C.Valid())
            return;
        // The image and the active rectangle are looked up at the time of the click, not when the
        // item is made.
        ImgWndRectSetSize(C.B, C.I, ActiveTool(C, ttRectangle), TagOf(A));
        ImgToolStateGet()->MousePressed = false;
    });
}

// ---------------------------------------------------------------------------
// The menus

void TImgWndResForm::BuildToolMenus()
{
    // Builds each menu, then connects clicks and states. The object names are keys: NewDblCircle,
    // NewBlob and InsertCustomSizeItem find their items by them and quietly fall back or stop when
    // a name does not match, so a renamed item must be renamed there as well.
    TResBuilder R{*this};
    const auto New = [](const char *Name) { return X(fNew, Name, "New"); };
    const auto Del = [](const char *Name) { return X(fDelete, Name, "Delete"); };
    const auto Label = [](const char *Name) { return X(fLabel, Name, "Label", 0, rfCheck); };

    // The items are not in tag order: Vert has 2 and Horz has 3, though Horz comes first. Color is
    // a single plain item here, without the split into new and active tools.
    ToolTypeMenus[ttCursor] = R.Build(
        QStringLiteral("pmnCursor"),
        {P("mnCursorLarge", "Large", 0, rfRadio), P("mnCursorSmall", "Small", 1, rfRadio),
         P("mnCursorHorz", "Horz", 3, rfRadio), P("mnCursorVert", "Vert", 2, rfRadio),
         Sub("mnMode", "Mode",
             {X(fVisible, "mnVisibleCursor", "Visible", 0, rfCheck), X(fSync, "mniSyncCursor", "Synch", 0, rfCheck)}),
         P("mniColor", "Color"), Sep(),
         Sub("mniFragment", "Fragment",
             {X(fFragCopy, "mniCopyMagnifier", "Copy"), X(fFragPaste, "mniPasteMagnifier", "Paste")})},
        ttCursor);

    // Shared by the line and the line stripe: -1 is free, 1 horizontal, 2 vertical. The text after
    // the tab is only drawn in the menu's shortcut column; it does not install a shortcut.
    const auto LineType = [](const char *Menu, const char *Free, const char *Horz, const char *Vert) {
        return Sub(Menu, "Type",
                   {P(Free, "Free\tShift+F", -1, rfRadio), P(Horz, "Horz\tShift+H", 1, rfRadio),
                    P(Vert, "Vert\tShift+V", 2, rfRadio)});
    };
    ToolTypeMenus[ttLine] = R.Build(
        QStringLiteral("pmnLine"),
        {New("mnLineNew"), LineType("mnuLineType", "mnLineFree", "mnLineHorz", "mnLineVert"), Sep(),
         Del("mnSelDel1"),
         Edit("mnLineEdit", "Copy2", "Paste2", "mnSelectAll1", "mnUnSelectAll1", "BringtoFront4", "SendtoBack4",
              "mnResizeLineEnable", "mnRotateLineEnable"),
         Mode("mnLineMode", "mnVisibleLine", "mniSyncLine", "mnEnabledLine"), Sep(),
         Angle("Unitangle1", "mnAngleRadLine", "mnAngleDegLine"),
         Colors("mniColorLine", "mniLineColorForNew", "mniLineColorForActive"),
         Legend("mniLineLegend", "mniLineLegendVisible", "LegendShowSize", nullptr, "Showsum2", "LegendShowUnits1"),
         Label("mniLineLabel")},
        ttLine);

    // Separators inside Mode come from the Extra list, since Mode adds none. The averaging and
    // segment items carry no family, so FamilyStates leaves them alone.
    ToolTypeMenus[ttLineStripe] = R.Build(
        QStringLiteral("pmnLineStripe"),
        {New("mnLineStripeNew"),
         LineType("mnuLineStripeType", "mniLineStripeFree", "mniLineStripeHorz", "mniLineStripeVert"), Sep(),
         Del("mnSelDel2"),
         Edit("mnLineStripeEdit", "Copy3", "Paste3", "mnSelectAll2", "mnUnSelectAll2", "BringtoFront5",
              "SendtoBack5", "mnResizeLnStripe", "mnRotateLnStripe"),
         Mode("mnLineStripeMode", "mnVisibleLineStripe", "mniSyncLineStripe", "mnEnabledLnStripe",
              {Sep(), P("pmiAveraging", "Averaging", 0, rfCheck)}),
         Sep(), Colors("mniColorLnStripe", "mniLnStripeColorForNew", "mniLnStripeColorForActive"),
         Legend("Legend2", "mniLnStripeLegendVisible", "Showsize1", "Showarea3", "Showsum3", "Showunits1"),
         Label("mniLineStripeLabel"), Sep(), Fragment("CopyPasteImages4", "Copy14", "SizeAsSource4", "Paste14"),
         Sub("mniSegments", "Segments",
             {P("mniSegmentCount", "Count"), P("mniUsePalette", "Use Palette", 0, rfCheck),
              P("mniPalette", "Palette...")})},
        ttLineStripe);

    // Size tags share one number range: negative ones are parts of the image, 0 to 127 are custom
    // sizes, and from 128 on the tag is the side of a square in pixels. Custom starts with just a
    // separator and Add; InsertCustomSizeItem puts sizes above them. Position tags run round the
    // edge from Left - Top (1) down the left side to Top - Center (8), with 9 for the centre.
    ToolTypeMenus[ttRectangle] = R.Build(
        QStringLiteral("pmnRect"),
        {New("mnRectNew"), Del("mnSelDel7"),
         Edit("mnRectEdit", "Copy8", "Paste8", "mnSelectAll7", "mnUnSelectAll7", "BringtoFront1", "SendtoBack1",
              "mnResizeRect", nullptr),
         Mode("mnRectMode", "mnVisibleRect", "mniSyncRect", "mnEnableRect"), Sep(),
         Sub("pmiSizeRect", "Size",
             {Sub("mniCustomRect", "Custom", {Sep(), P("mniAddCustomRect", "Add")}), P("mniFull", "Full", -1),
              P("mniHalf", "Half", -2), P("mniOneThird", "One Third", -3), P("mniQuarter", "Quarter", -4),
              P("N128x1281", "128 pixels", 128), P("N256x2561", "256 pixels", 256),
              P("N512x5121", "512 pixels", 512), P("N1024x10241", "1024 pixels", 1024)}),
         Sub("mnuPosition", "Position",
             {P("mniRectLeftBottom", "Left - Bottom", 3), P("mniRectLeftCenter", "Left - Center", 2),
              P("mniRectLeftTop", "Left - Top", 1), P("mniRectTopCenter", "Top - Center", 8),
              P("mniRectRightTop", "Right - Top", 7), P("mniRectRightCenter", "Right - Center", 6),
              P("mniRectRightBottom", "Right - Bottom", 5), P("mniRectBottomCenter", "Bottom - Center", 4),
              P("mniRectCenter", "Center", 9)}),
         Colors("mniRectColors", "mniRectColorForNew", "mniRectColorForAct"),
         Legend("Legend3", "mniRectLegendVisible", "Showsize2", "Showarea4", "Showsum4", "Showunits2"),
         Label("mniRectLabel"), Sep(), Fragment("PasteImages1", "CopyImg", "Setsizerect1", "PasteImg", "SizeStretch1")},
        ttRectangle);

    // The Bounding tags are tool types themselves, while Form has its own numbers from 1 to 4. The
    // label places use the rectangle's position numbers, such as 2 for left and 9 for centre, plus
    // 11 for the first point. Label is a submenu here, with the shared item as its Visible entry.
    ToolTypeMenus[ttPolygon] = R.Build(
        QStringLiteral("pmnPolylgone"),
        {New("mnPlgnNew"),
         Sub("mnPlgnType", "Type",
             {P("mniPolygoneBroken", "Broken", 1, rfRadio), P("mniPolygonSmoothIn", "Smooth In", 2, rfRadio),
              P("mniPolygonSmoothOut", "Smooth Out", 3, rfRadio), P("mniPolygoneFree", "Free", 0, rfRadio)}),
         Sep(), Del("mnSelDel8"),
         Edit("Edit1", "mnCopyPlgn", "mnPastePlgn", "mnSelectAll8", "mnUnSelectAll8", "BringtoFront2", "SendtoBack2",
              "mnResizePolygon", nullptr,
              {P("mnAddPointPolygon", "Add point"), P("mnDeletePointPolygon", "Delete point")}),
         Mode("Mode1", "mnVisiblePlgn", "mniSyncPoligon", "mnEnablePolygon"),
         Sub("mnPolygoneBounding", "Bounding",
             {P("mniPolyBoundRect", "Rectangle", ttRectangle), P("mniPolyBoundCircle", "Circle", ttCircle),
              P("mniPolyBoundEllipse", "Ellipse", ttEllipse)}),
         Sep(), Colors("Colro1", "mnPlgnActColor", "mnPlgnChangeColor"),
         Sub("mnPlgnForm", "Form",
             {P("Circle1", "Circle", 1), P("Elipse1", "Ellipse", 2), P("Square1", "Square", 3),
              P("Rectangle1", "Rectangle", 4)}),
         Legend("Legend4", "mniLegendVisible", "Showlabel3", "Showarea1", "Showsum1", "Showunits3"),
         Sub("mnuPlgnLabel", "Label",
             {X(fLabel, "mniPolygnLabel", "Visible", 0, rfCheck), Sep(),
              P("mnPolygnFirstPoint", "First point", 11, rfRadio), P("mnPolygnLeft", "Left", 2, rfRadio),
              P("mnPolygnTop", "Top", 8, rfRadio), P("mnPolygnCenter", "Center", 9, rfRadio),
              P("mnPolygnRight", "Right", 6, rfRadio), P("mnPolygnBottom", "Bottom", 4, rfRadio)}),
         Sep(), Fragment("CopyPasteImages1", "Copy9", "SizeAsSource1", "Paste9"),
         Sub("mniPlgnFile", "File", {P("Load1", "Load"), P("Save1", "Save")})},
        ttPolygon);

    ToolTypeMenus[ttMarker] = R.Build(
        QStringLiteral("pmnMarker"),
        {New("mnMarkerNew"), Del("mnSelDel3"),
         Sub("mnMarkerEdit", "Edit",
             {X(fCopy, "Copy4", "Copy"), X(fPaste, "Paste4", "Paste"), Sep(), X(fSelAll, "mnSelectAll3", "Select All"),
              X(fUnselAll, "mnUnSelectAll3", "Unselect all")}),
         Mode("mnMarkerMode", "mnVisibleMarker", "mniSyncMarker", "Enable4",
              {Sep(), P("mniPointervisible", "Pointer Visible", 0, rfCheck),
               P("mniMarkerPointerFill", "Pointer Filling", 0, rfCheck),
               P("mniBordervisible", "Border Visible", 0, rfCheck),
               P("mniMarkerTextVisible", "Text Visible", 0, rfCheck)}),
         Sep(), Sub("mnMarkerFile", "File", {P("mnMarkerLoad", "Load"), P("mnMarkerSave", "Save")}),
         P("Settings1", "Settings")},
        ttMarker);

    ToolTypeMenus[ttStripe] = R.Build(
        QStringLiteral("pmnStripe"),
        {New("mnNewStripe"), Del("mnSelDel6"),
         Sub("mnStripeEdit", "Edit",
             {X(fCopy, "Copy7", "Copy"), X(fPaste, "Paste7", "Paste"), Sep(), X(fSelAll, "mnSelectAll6", "Select All"),
              X(fUnselAll, "mnUnSelectAll6", "Unselect all")}),
         Mode("mnStripeMode", "mnVisibleStripe", "mniSyncStripe", "Enabled6"),
         Legend("Legend5", "mniStripeLegendVisible", "Showsize3", "Showarea5", "Showsum5", "Showunits4"), Sep(),
         Colors("Color6", "mniStripeColorForNew", "mniStripeColorForAct")},
        ttStripe);

    // There is no Mode submenu, so Visible sits at the top level and Synch and Enable are absent.
    // The Circle and Ellipse tags are the sub-type numbers that NewBlob sets.
    ToolTypeMenus[ttBlob] = R.Build(
        QStringLiteral("pmnBlob"),
        {New("mnNewBlob"), Del("DelBlob1"), X(fVisible, "mnVisibleBlob", "Visible", 0, rfCheck), Sep(),
         P("mnBlobCircle", "Circle", 0, rfRadio), P("mnBlobEllipse", "Ellipse", 1, rfRadio), Sep(),
         Colors("Color7", "mniBlobColorForNew", "mniBlobColorForAct")},
        ttBlob);

    // Circle and Sector carry the sub-types -1 and 1 that NewDblCircle uses for a new tool. Both
    // order names are null, so Edit goes from the selection items straight to Resize.
    ToolTypeMenus[ttDblCircle] = R.Build(
        QStringLiteral("pmnDblCircle"),
        {New("mnNewDblCircle"), Del("mnDelDblCircle"),
         Edit("mnDblCircleEdit", "mniDblCircleCopy", "mniDblCirclePaste", "mniSelectAll", "mniDblCircleUnselectAll",
              nullptr, nullptr, "mnResizeDblCircle", nullptr),
         Mode("mnDblCircleMode", "mnVisibleDblCircle", "mniSyncDblCircle", "mnEnabledDblCircle",
              {P("mniDblCircleAverage", "Average", 0, rfCheck), Sep(),
               P("mnTypeDblCircle", "Circle", -1, rfRadio), P("mnTypeDblSector", "Sector", 1, rfRadio)}),
         Sep(), Angle("Unitangle3", "mnAngleRadDC", "mnAngleDegDC"),
         Colors("mniDblCirColors", "mniDblCircleColorForNew", "mniDblCircleColorForAct"),
         Legend("Legend6", "mniDblCircleLegendVisible", "Showsize4", "Showarea6", "Showsum6", "Showunits5",
                {P("mniDblCircleWideParam", "Text", 0, rfCheck)}),
         Label("mniDblCircleLabel"), Sep(), Fragment("CopyPasteImages5", "Copy15", "SizeAsSource5", "Paste15")},
        ttDblCircle);

    // Like the rectangle menu, and unlike the other kinds, this one names a Paste stretch item in
    // its Fragment submenu.
    ToolTypeMenus[ttCircle] = R.Build(
        QStringLiteral("pmnCircle"),
        {New("mnNewCircle"), Del("mnSelDel4"),
         Edit("mnCircleEdit", "Copy5", "Paste5", "mnSelectAll4", "mnUnSelectAll4", "mnBringtoFrontCirle",
              "mnSendtoBackCircle", "mnResizeCircle", nullptr),
         Mode("Mode3", "mnVisibleCircle", "mniSyncCircle", "mniCircleEnable",
              {Sep(), P("mniCircleAverage", "Average", 0, rfCheck)}),
         P("pmnSetToMassCenter", "Go to mass center"), Sep(),
         Colors("Color4", "mniCircleColorForNew", "mniCircleColorForAct"),
         Legend("Legend11", "mniCircleLegendVisible", "Showsize5", "Showarea7", "Showsum7", "Showunits6"),
         Label("mniCicrleLabel"), Sep(),
         Fragment("CopyPasteImages2", "Copy12", "SizeAsSource2", "Paste12", "PasteStretch1")},
        ttCircle);

    ToolTypeMenus[ttSector] = R.Build(
        QStringLiteral("pmnSector"),
        {New("mnNewSector"), Del("mnSelDel5"),
         Edit("mnSectorEdit", "Copy6", "Paste6", "mnSelectAll5", "mnUnSelectAll5", "BringtoFront7", "SendtoBack7",
              "mnResizeSector", "mnRotateSector"),
         Mode("mnSectorMode", "mnVisibleSector", "mniSyncSector", "mnEnabledSector"), Sep(),
         Angle("mnSectorUnitangle", "mnAngleRadSect", "mnAngleDegSect"),
         Colors("Color3", "mniSectorColorForNew", "mniSectorColorForAct"),
         Legend("Legend7", "mniSectorLegendVisible", "Showsize6", "Showarea8", "Showsum8", "Showunits7"),
         Label("mniSectorLabel"), Sep(), Fragment("CopyPasteImages6", "Copy16", "SizeAsSource6", "Paste16")},
        ttSector);

    ToolTypeMenus[ttEllipse] = R.Build(
        QStringLiteral("pmnEllipse"),
        {New("mnNewEllipse"), Del("Delete2"),
         Edit("mnEllipseEdit", "Copy11", "Paste11", "Selectall2", "Unselectall2", "BringtoFront8", "SendtoBack8",
              "mnResizeEllipse", "mnRotateEllipse"),
         Mode("mnEllipseMode", "mnVisEllipse", "mnSyncEllipse", "mnEnabledEllipse"), Sep(),
         Colors("Color5", "mniEllipseColorForNew", "mniEllipseColorForAct"),
         Legend("Legend8", "mniEllipseLegendVisible", "Showsize7", "Showarea9", "Showsum9", "Showunits8"),
         Label("mniEllipseLabel"), Sep(), Fragment("CopyPasteImages3", "Copy13", "SizeAsSource3", "Paste13")},
        ttEllipse);

    // Area is left out of the legend, as in the line menu; the Type tags are 0 for broken and 1
    // for flexible.
    ToolTypeMenus[ttPolyline] = R.Build(
        QStringLiteral("pmnPolyline"),
        {New("mnPllnNew"),
         Sub("mnuPolylineType", "Type",
             {P("mniPolylineBroken", "Broken", 0, rfRadio), P("mniPolylineFlexible", "Flexible", 1, rfRadio)}),
         Sep(), Del("mniPolylineDelete"),
         Edit("mnPolylineEdit", "mnCopyPln", "mnPastePln", "MenuItem8", "MenuItem9", "BringtoFront3", "SendtoBack3",
              "mnResizePolyline", nullptr,
              {P("mnAddPointPolyline", "Add point"), P("mnDeletePointPolyline", "Delete point")}),
         Mode("Mode2", "mnVisiblePln", "mniSyncPolyline", "mnEnablePolyline",
              {Sep(), P("mnPolylnViewAsStripe", "View as stripe", 0, rfCheck),
               P("pmiAverageInPolyline", "Averaging", 0, rfCheck)}),
         Legend("mnuPolylineLegend", "mniPolylineLegendVisible", "Showsize8", nullptr, "Showsum10", "Showunits9"),
         Sep(), Colors("mnuPolylineColor", "mnPlnActColor", "pmiPllnChangeColor"),
         Sub("mnPolylnFile", "File", {P("mnPolylnLoad", "Load"), P("mnPolylnSave", "Save")}),
         Label("mniPolylnLabel")},
        ttPolyline);

    // A size tag T stands for a grid of 2T - 1 nodes a side: 2 gives 3x3, 5 gives 9x9 and 8 gives
    // 15x15. Go by caption and tag, because some object names show another size, such as N3x31 for
    // 5x5. The suffixes keep the names of the two colour lists apart.
    ToolTypeMenus[ttGrid] = R.Build(
        QStringLiteral("pmnAfineGrid"),
        {New("mnNewAfineGrid"), Del("Delete1"),
         Edit("mnGridEdit", "Copy10", "Paste10", "Selectall1", "Unselectall1", "ppmiBringToFront", "ppmiSendToBack",
              nullptr, nullptr),
         Mode("mnGridMode", "mnVisAfineGrid", "GridSynchro1", "ppmiEnableTool"),
         Legend("Legend10", "mniAfineGridLegendVisible", "Showsize9", nullptr, nullptr, "Showunits10"), Sep(),
         Sub("Color1", "Color",
             {Sub("ppmColorNewAfineGrid", "For New", GroupColorItems("2")),
              Sub("ppmColorActAfineGrid", "For Active", GroupColorItems("1"))}),
         Sub("Size1", "Size",
             {P("N3x32", "3x3", 2), P("N3x31", "5x5", 3), P("N4x41", "7x7", 4), P("N5x51", "9x9", 5),
              P("N6x61", "11x11", 6), P("N7x71", "13x13", 7), P("N15x151", "15x15", 8)}),
         Sep(), Angle("Unitangle2", "mnAngleRadAG", "mnAngleDegAG")},
        ttGrid);

    {
        // Names and captions are parallel arrays, and the position becomes the tag, so an entry
        // has to be inserted at the same place in both. This list starts with White and thus
        // numbers its colours differently from GroupColorNames: Yellow is 1 here and 0 there.
        static const char *const Colours[9] = {"White", "Yellow", "Lime", "Red", "Blue", "Fuchsia", "Aqua",
                                               "Yellow-Red", "Lime-Aqua"};
        static const char *const ColourNames[9] = {"mniCGWhite", "mniCGYellow", "mniCGLime",
                                                   "mniCGRed",   "mniCGBlue",   "mniCGFuchsia",
                                                   "mniCGAqua",  "mniCGYellowRed", "mniCGLimeAqua"};
        static const char *const SizeNames[14] = {"mniCG3x3",   "mniCG4x4",   "mniCG5x5",   "mniCG8x8",
                                                  "mniCG10x10", "mniCG12x12", "mniCG15x15", "mniCG16x16",
                                                  "mniCG20x20", "mniCG24x24", "mniCG25x25", "mniCG30x30",
                                                  "mniCG40x40", "mniCG50x50"};
        static const char *const SizeTexts[14] = {"3x3",   "4x4",   "5x5",   "8x8",   "10x10", "12x12", "15x15",
                                                  "16x16", "20x20", "24x24", "25x25", "30x30", "40x40", "50x50"};
        std::vector<TResItem> C, S;
        for (int32_t K = 0; K < 9; ++K)
            C.push_back(P(ColourNames[K], Colours[K], K, rfRadio));
        for (int32_t K = 0; K < 14; ++K)
            S.push_back(P(SizeNames[K], SizeTexts[K], K, rfRadio));
        // This menu uses no shared family, so FamilyStates finds nothing to set in it.
        ToolTypeMenus[ttColorGrid] = R.Build(QStringLiteral("pmnColorGrid"),
                                             {P("mnSetNodeColorGrid", "Set nodes", 1, rfRadio),
                                              P("mnRemoveNodeColorGrid", "Remove nodes", 0, rfRadio),
                                              Sub("Color2", "Color", C), Sub("pmiColorGridSize", "Size", S), Sep(),
                                              P("Clearnodes1", "Clear nodes")},
                                             ttColorGrid);
    }

    // Kept in its own member instead of a ToolTypeMenus slot, so the loop below does not hook it
    // and it gets its own aboutToShow handler further down.
    pmnObjDetection = R.Build(QStringLiteral("pmnObjDetection"),
                              {P("mniObjUndo", "Undo", 1001), P("mniObjRedo", "Redo", 1002), Sep(),
                               P("mniObjDelete", "Delete", 1003), Sep(), P("mniObjSelect", "Select", 1004),
                               P("mniObjCreate", "Create", 1005), P("mniObjDivide", "Divide", 1006),
                               P("mniObjErase", "Erase", 1007), P("mniObjBrush", "Brush", 1008),
                               P("mniObjUnion", "Union", 1009), P("mniObjNewList", "New list", 1010)},
                              ttAnalyzeParticles);

    // Family clicks.
    for (QAction *A : FItems)
        if (const TFam Fam = TFam(A->property("Fam").toInt()); Fam != fNone)
            connect(A, &QAction::triggered, this, [A, Fam] { FamilyClick(A, Fam); });

    // Family states and the single kinds' states when a menu opens.
    for (int32_t T = 0; T < ToolTypeCount; ++T) {
        QMenu *M = ToolTypeMenus[size_t(T)];
        // Tool types for which no menu was built have an empty slot.
        if (!M)
            continue;
        // States are worked out at each opening rather than tracked, so changes made elsewhere
        // need not tell the menus. The menu and type are captured by value, because the loop
        // variables are gone by the time a menu opens.
        connect(M, &QMenu::aboutToShow, this, [this, M, T] {
            const TCur C = Current();
            if (C.B) {
                const bool HasActive = ActiveTool(C, T) >= 0;
                if (C.Valid())
                    FamilyStates(M, C, T, HasActive);
                // Runs after the shared states, so a kind can still override them, and also when
                // the window has a buffer but no valid image.
                KindStates(T);
            }
            if (!ToolKindIs(T, &TToolKind::MenuKeepsPress))
                ImgToolStateGet()->MousePressed = false;
        });
    }
    connect(pmnObjDetection, &QMenu::aboutToShow, this, [this] {
        const TCur C = Current();
        if (!C.B)
            return;
        const int32_t A = ImgBuffGetActive(C.B);
        if (!ImgIndexValid(C.B, A))
            return;
        // Btn is the index of the matching toolbar button in Cfg.TBButtons. Undo, Redo, Delete and
        // Select have no row, so this handler leaves their enabled state as it is.
        static const struct {
            const char *Name;
            int32_t Btn;
        } Rows[] = {{"mniObjCreate", 6}, {"mniObjDivide", 10}, {"mniObjErase", 7},
                    {"mniObjBrush", 8},  {"mniObjUnion", 9},   {"mniObjNewList", 11}};
        tToolTBButtons *Btns = nullptr;
        // Without a button configuration the items keep the state they had at the last opening.
        if (!ImgGetToolModeBtn(C.B, A, Btns) || !Btns)
            return;
        const tTBButtonCfgArr &Cfg = Btns->ConfigList[size_t(ttAnalyzeParticles)];
        // An item can be chosen only while its toolbar button is shown, which keeps the menu and
        // the toolbar offering the same actions.
        for (const auto &Row : Rows)
            Enable(*this, Row.Name, Cfg.TBButtons[size_t(Row.Btn)].IsVisible != 0);
    });
    // Comes last, when all the menus and their items have been built and can be found.
    ConnectKindItems();
}

// The buffer and image arguments are ignored: the menu's commands work on the image that Current()
// names when they run. The caller therefore has to make the wanted image current first.
void ImgWndResPopupToolMenu(PImgBuffer, int32_t, int32_t ToolType, int32_t ScreenX, int32_t ScreenY)
{
    TImgWndResForm *F = ImgWndResFormGet();
    if (ToolType < 0 || ToolType >= int32_t(F->ToolTypeMenus.size()))
        return;
    // A type without a menu shows nothing. popup() returns at once instead of waiting for a
    // choice, and aboutToShow refreshes the marks before the menu appears.
    if (QMenu *M = F->ToolTypeMenus[size_t(ToolType)])
        M->popup(QPoint(ScreenX, ScreenY));
}
