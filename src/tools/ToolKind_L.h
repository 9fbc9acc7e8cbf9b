#pragma once
// One record per tool kind: what the tool model and the tool-kind dispatch
// ask of a tool type. The kinds (src/toolkinds, one module each) fill their
// record in at start-up; a type without a record behaves as a type without a
// kind (common defaults only, no rule, no hit, no drawing, no key, the
// default cursor). Main thread only.
//
// A new kind is:
// - its type code (tools/ImgTool_L.h);
// - one module in src/toolkinds that builds its TToolKind and hands it to
//   ToolKindRegister in its Init, and one call of that Init in ToolKindsInit;
//   the record holds every plain value of the kind: its Name, its Measure
//   menu item (MeasureItem), its image-window type button (TypeButton, whose
//   place also picks its glyph), the sets it belongs to (the flags below:
//   how a creation ends, whether it gives a profile curve...);
// - its rows in the tables that still list kinds by code, each kept where
//   its work is done:
//   imagewindow: the window's member for its button (ImgWnd_F.h, ImgWnd_F.cpp),
//     its rank among the buttons shown one at a time (ImgWnd_U_ToolBtns.cpp),
//     its popup menu and the menu's own items (ImgWndRes_F_Tools.cpp,
//     ImgWndRes_F_Kinds.cpp);
//   app: its button switch in the Settings window (SettingsToolButtons,
//     Settings_F_View.cpp), its stored visibility and new-tool colour
//     (Config_U_Tables.h, with their fields in core/Config_H.h);
//   core: whether the windows of ordinary and FFT buffers offer its button
//     (ImgToolMode_H.cpp); a resizable kind's stored resize switch (its
//     field and its row of ImgSizeSwitches in Img_H.h), read and set through
//     imagebuffer/ImgView_L.h and toggled from its tool-mode bar
//     (toolkinds/ImgToolModeRes_F.cpp);
//   measure: its parameter row (MeasureParams_L.cpp), its values on the
//     measurement pages and in reports (Measuring_U.cpp,
//     MeasuringParamSelect_U.cpp: values, region statistics), its typed
//     edits (Measuring_U_Edit.cpp), whether the summary carries its area
//     (Measuring_U_Summary.cpp) and the colour statistics count it
//     (Measuring_F.cpp), and its profile curve and the curve's comment
//     (SpcImg_U_Profile.cpp, SpcImg_U.cpp, MeasureKinds_U.h).
// The test of the tables of kinds (tests/app) walks the records and those
// tables, each read directly or through the ...KindTables function of the
// file that keeps it (TToolKindTable below): a kind missing from any of them
// fails it.
#include "core/Img_H.h"
#include "core/ImgToolMode_H.h"
#include "core/ImgTool_H.h"
#include "core/Type_H.h"

#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TCanvas;

// The facts of an image that the rules of the kinds read.
struct TToolImgGeo {
    int32_t W = 0, H = 0;   // size
    int32_t CX = 0, CY = 0; // centre (ImgGetCenter)
    double cx = 0, cy = 0;  // the same as doubles

    // The point, rounded, lies inside 0..W-1 x 0..H-1, edges included.
    bool In(const TDoublePoint &P) const;
    // The row, rounded, lies inside 0..H-1.
    bool RowIn(double Row) const;
    // Half the length of the image diagonal between pixel centres.
    double HalfDiag() const;
};
TToolImgGeo ToolImgGeoOf(PImgBuffer Buff, int32_t Index);

// What a new tool's type defaults start from.
struct TToolNew {
    TToolImgGeo G;
    uint32_t TypeColor = 0; // the image's colour for the type
    int32_t SubType = 0;    // as creation was asked for
};

// Where ImgToolPlaceInRect puts a tool: the target rectangle, its size and
// middle, the image size, the tool's ordinal among the tools of its type,
// the step of the placement spiral, whether tools cascade, and whether the
// buffer is named "FFT".
struct TToolPlace {
    TRect Rect;
    int32_t W = 0, H = 0;
    int32_t RW = 0, RH = 0, QX = 0, QY = 0;
    int32_t N = -1;
    double K = 1.1;
    bool Cascade = false;
    bool FftName = false;

    // The place of a cascaded tool: on the spiral about the middle, 20
    // degrees further for every tool of its type before it, from 120 degrees.
    TPoint Cascaded() const;
    // S, or the middle when S lies outside the image.
    TDoublePoint InsideOrMiddle(const TPoint &S) const;
};

// The type defaults of a new tool, after the common ones.
using TToolDefaultsFn = void (*)(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T,
                                 const TToolNew &New);
// A keep-inside or reset-outside rule; true when it changed the tool.
using TToolRuleFn = bool (*)(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T,
                             const TToolImgGeo &G);
using TToolPlaceFn = void (*)(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T,
                              const TToolPlace &P);

// The tool as a whole. Centring puts it on the image centre (CX, CY). The
// bounds are its bounding rectangle in whole pixels; false when it has none.
// MoveRef gives the points a move in tools-bound mode keeps inside the image
// (none: no limit). MoveBy shifts it by (DX, DY); Limited says the shift was
// cut at the image rectangle Img. Scale stretches it by (FX, FY) from the
// corner of its bounds. The outline is its region as a polygon of whole
// pixels, radii kept within Diag. A value beyond the pixel range may raise
// EPictoraError; the callers catch it.
using TToolCenterFn = void (*)(TToolImg &T, int32_t CX, int32_t CY);
using TToolBoundsFn = bool (*)(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, TRect &Rect);
using TToolMoveRefFn = void (*)(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolImg &T,
                                TDynPointArr &Ref);
using TToolMoveByFn = void (*)(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, int32_t DX,
                               int32_t DY, const TRect &Img, bool Limited);
using TToolScaleFn = void (*)(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &T, const TRect &Bounds,
                              double FX, double FY);
using TToolOutlineFn = void (*)(PImgBuffer Buff, int32_t Index, const TToolImg &T, int32_t Diag,
                                TDynPointArr &Pts);

// The operations of a kind that the dispatch of the kinds calls. Canvas is
// the image window's (nullptr without a window) for the kinds that measure
// text; the others ignore it.
using TToolHitTestFn = bool (*)(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y,
                                TCanvas *Canvas, int32_t &HitPlace);
// A mouse edit answers the steps of the common end that follow it
// (ToolMouseEditTail); 0 when it ends on its own.
using TToolMouseEditFn = uint32_t (*)(PImgBuffer Buff, tImgToolState &State, int32_t ToolMode,
                                      bool &KeepCursorInside);
// The canvas is prepared (pen, brush, font) and ToolHandleSize already
// scaled for the zoom.
using TToolKindDrawFn = void (*)(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas,
                                 double Zoom, bool ForPrint);
using TToolSetCursorFn = void (*)(PImgBuffer Buff, tImgToolState &State);
using TToolKeyDownFn = bool (*)(PImgBuffer Buff, int32_t Index, int32_t Tool, uint16_t Key, bool Ctrl,
                                bool Shift, bool Alt);
using TToolDrawLabelFn = void (*)(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom,
                                  int32_t OffsetX, int32_t OffsetY, TCanvas &Canvas, bool ScaleFont);

// The steps that end a mouse edit, always in this order: the release told to
// the window (on a release of a captured tool), the overlay redrawn, the
// tool's change and then the image's tools announced.
enum : uint32_t {
    tmeReleased = 1,
    tmeRedraw = 2,
    tmeChanged = 4,
    tmeToolsChanged = 8,
    tmeAll = tmeReleased | tmeRedraw | tmeChanged | tmeToolsChanged
};

// How the mouse frame treats a press before the kind's MouseEdit: not at
// all, the creation step (which grabs the tool under the mouse in normal
// mode), a grab, or the creation step and then a grab unless it grabbed.
enum : int32_t { tpmNone, tpmCreate, tpmGrab, tpmCreateGrab };

// A press that creates a tool: the press point (the image centre instead on
// a centre-locked image, but for a marker), the mouse point, the image
// centre, whether the centre is locked, and the armed type and sub-type.
struct TToolCreateAt {
    TDoublePoint Pt, M, C;
    bool Locked = false;
    int32_t NewType = -1, NewSub = -1;
};
// The first geometry of a tool just created by a press, and the tool mode
// that follows.
using TToolCreateFn = void (*)(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolCreateAt &At);

// The values of a tool's readout that every kind starts from (ToolInfo_L.h).
struct TToolInfoAt;
// Fills the kind's part of a readout: the text and the measured values.
using TToolInfoFn = void (*)(const TToolInfoAt &At, tInfoTool &Info);
// The readout of the image's current type when no tool is chosen; Of is
// "(active/count)".
using TToolSummaryFn = QString (*)(int32_t ToolType, const QString &Of);
// Home and End: the next or previous handle of the tool becomes the held one;
// false when the tool has no handle steps in its state.
using TToolStepHandleFn = bool (*)(PImgBuffer Buff, int32_t Index, TToolImg &T, bool Next);
// Adds the kind's own buttons of its tool mode.
using TToolButtonsFn = void (*)(tTBButtonCfgArr &C, int32_t Cfg);
// The angle a tool shows, in radians; false when it has none.
using TToolAngleFn = bool (*)(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolImg &T, double &Angle);

// The box of a tool's number label in window pixels (right and bottom
// exclusive); false when the tool has too few points.
using TToolNumberRectFn = bool (*)(PImgBuffer Buff, int32_t Index, int32_t Tool, double Zoom, TCanvas &Canvas,
                                   TRect &Rect);
// Before a tool is drawn in the pass over the image's tools: false leaves it
// out of the pass; it may change whether its label is drawn and its font
// scaled.
using TToolDrawInListFn = bool (*)(TToolImg &T, bool ForPrint, bool &DrawLabel, bool &ScaleFont);
// The image point of the tool's handle at HitPlace, where the mouse is put.
using TToolHandlePointFn = TPoint (*)(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolImg &T,
                                      int32_t HitPlace);
// Whether the image's tools of the kind may be resized.
using TToolSizeEnabledFn = bool (*)(PImgBuffer Buff, int32_t Index);
// The sub-type of a new tool when none was asked for.
using TToolDefaultSubTypeFn = int32_t (*)(PImgBuffer Buff, int32_t Index);
// The kind's part of its tool-mode bar's state (ImgToolModeRes_L.h).
struct TToolBarAt;
using TToolBarStateFn = void (*)(const TToolBarAt &At);
// A press on the kind's type button in an image window (ImgSetCurrentBuffer
// done).
using TToolButtonPressFn = void (*)(PImgBuffer Buff, int32_t Index, int32_t ToolType);
// The kind's figure bounding Src (finite points, at least one), given to the
// tool Make creates (nullptr: none made; Make is called only once the
// figure exists). False when the points give no figure or none was made.
using TToolBoundPointsFn = bool (*)(const TDynDoublePointArr &Src, const std::function<TToolImg *()> &Make);

// Whether the kind's tools of a sub-type have the property the slot names.
using TToolSubTypeFn = bool (*)(int32_t SubType);
// Keeps what the tool hands on to the next new tool of its kind.
using TToolHandOnFn = void (*)(const TToolImg &T);
// Whether the kind does something for a tool held at the hit place.
using TToolHitPlaceFn = bool (*)(int32_t HitPlace);
// Deletes the tool's active vertex; false, nothing deleted, when the tool
// has too few vertices to lose one.
using TToolVertexDeleteFn = bool (*)(PImgBuffer Buff, int32_t Index, int32_t Tool);
// Whether the image's last tool of the kind must stay, for the buffer.
using TToolKeepLastFn = bool (*)(PImgBuffer Buff);
// Draws what the kind shows in place of a number label.
using TToolNumbersFn = void (*)(PImgBuffer Buff, int32_t Index, int32_t Tool, TCanvas &Canvas, double Zoom);

// The lines of a kind's measurement label. Without First the label has no
// value lines; Cleared then empties the tool's label values.
struct TToolLabelLines {
    // The name in front of the first line, a dictionary key.
    const char *First = nullptr;
    // The first line's value, and a second one shown as "a x b".
    double tInfoTool::*Value = nullptr;
    double tInfoTool::*By = nullptr;
    // The first line is in the angle unit, not the length unit.
    bool InAngleUnit = false;
    // A second line with the angle of a tool of sub-type 1.
    bool SubTypeAngle = false;
    bool Area = false;
    // Area and sum come only with the area or the sum switch, and a line's
    // length without them is measured alone.
    bool LengthAlone = false;
    bool SumsOnDemand = false;
    bool Cleared = false;
};

// A kind's item in a menu or a bar that lists kinds: the object name of the
// action or button, its caption (a button's hint), and its place in the
// order of the menu or bar (from 1; 0: no item).
struct TToolMenuRow {
    const char *Item = nullptr;
    const char *Caption = nullptr;
    int32_t Place = 0;
};

// Every slot may stay empty: the caller then does what a type without that
// operation does.
struct TToolKind {
    // The type's name in lists, titles and readouts, a dictionary key.
    const char *Name = nullptr;
    // Its item of the main window's Measure menu.
    TToolMenuRow MeasureItem{};
    // Its type button in the image window's bar, among the window's own
    // Tools List (place 2) and Analyze Particles (place 3) buttons.
    TToolMenuRow TypeButton{};
    // Points a record of the type needs before a rule may read them; a
    // shorter record is left alone.
    size_t MinPoints = 0;
    // The tool as a whole: centring, bounds, moves, scaling and its region.
    TToolCenterFn Center = nullptr;
    TToolBoundsFn Bounds = nullptr;
    // The bounds read the points the record has, however few (else MinPoints).
    bool BoundsAnyPoints = false;
    TToolMoveRefFn MoveRef = nullptr;
    TToolMoveByFn MoveBy = nullptr;
    TToolScaleFn Scale = nullptr;
    TToolOutlineFn Outline = nullptr;
    TToolDefaultsFn Defaults = nullptr;
    // After edits: brings a tool back that left the image.
    TToolRuleFn KeepInside = nullptr;
    // After loading, copying and resizing: resets what lies outside.
    TToolRuleFn ResetOutside = nullptr;
    TToolPlaceFn PlaceInRect = nullptr;

    TToolHitTestFn HitTest = nullptr;
    TToolMouseEditFn MouseEdit = nullptr;
    TToolKindDrawFn Draw = nullptr;
    TToolSetCursorFn SetCursor = nullptr;
    TToolKeyDownFn KeyDown = nullptr;
    TToolDrawLabelFn DrawLabel = nullptr;

    // The hit test measures text: without a window's canvas nothing is hit.
    bool HitNeedsCanvas = false;
    int32_t MousePress = tpmCreate;
    TToolCreateFn Create = nullptr;

    // Readouts, handle steps, tool-mode buttons, the angle, label lines and
    // the point counts of stored tools.
    TToolInfoFn Info = nullptr;
    TToolSummaryFn Summary = nullptr;
    TToolStepHandleFn StepHandle = nullptr;
    TToolButtonsFn Buttons = nullptr;
    // The kind lays out its buttons from place 5 on itself, and its New
    // button does not stay down.
    bool ButtonsOwnPlaces = false;
    TToolAngleFn Angle = nullptr;
    TToolLabelLines Label{};
    // Points a tool read back from a tools file or an image page keeps,
    // as many as it is made with (missing ones (0, 0)); -1 keeps what was read.
    int32_t StoredPoints = -1;

    // The tool-mode dispatch, its drawing and its bar: the number label's
    // letter (0: no number) and box, the pass over the image's tools, the
    // handle point, the resize lock, a new tool's sub-type and the bar.
    char16_t NumberLetter = 0;
    TToolNumberRectFn NumberRect = nullptr;
    TToolDrawInListFn DrawInList = nullptr;
    TToolHandlePointFn HandlePoint = nullptr;
    TToolSizeEnabledFn SizeEnabled = nullptr;
    TToolDefaultSubTypeFn DefaultSubType = nullptr;
    TToolBarStateFn BarState = nullptr;
    // The image window: a press on the type button (none: the tool mode of
    // the selected images, or the active one, takes the type when the kind
    // has a New button or is made on select; else nothing), and the figure a
    // selected polygon converts into (none: no conversion).
    TToolButtonPressFn ButtonPress = nullptr;
    TToolBoundPointsFn BoundPoints = nullptr;
    // A press on the type button first resets the image's tools of the kind
    // that lie outside it (the image may have changed since).
    bool PressResetsOutside = false;

    // The sets of kinds that the tool-mode files and the image window treat alike.
    bool Annotation = false;   // scale bar, legend, water mark: decorate the image, measure nothing
    TToolSubTypeFn VertexList = nullptr;  // edits a free list of vertices for this sub-type
    // The tool-mode bar has a New button, down while a tool of the kind is made.
    bool NewButton = false;
    // A new tool is made in two steps, the second one its arc.
    bool ArcStep = false;
    // The tools belong to numbered groups and are made press by press: a
    // press or a choice of the type takes the image's group where other
    // kinds take the sub-type, and copying waits for the creation's end.
    bool Grouped = false;
    // The shared state's sub-type for the kind's new tools (none: -1).
    int32_t tImgToolState::*NewSubType = nullptr;
    // The image has one tool of the kind, made when the type is chosen and
    // then edited in place: the type is never in creation.
    bool MadeOnSelect = false;
    // The free vertex list closes: its last vertex joins the first.
    bool ClosedVertices = false;
    // Opening the kind's popup menu leaves a mouse press standing.
    bool MenuKeepsPress = false;

    // What the tool list, synchronisation, the tool-mode buttons and the
    // display range ask of a kind.
    // Each image has its own one: never deleted, no second made, never
    // copied to other images by synchronisation.
    bool OnePerImage = false;
    // While one of this sub-type is created its last point follows the
    // mouse; the user did not place it.
    TToolSubTypeFn TrailingPoint = nullptr;
    // The polygon group window lists them: it hears of their list changes
    // as an ended creation and of a Ctrl-click or key move on one (window
    // event 2107); their group is the image's current group, and only the
    // tools of the groups selected there are drawn, burnt and labelled.
    bool GroupWindow = false;
    // More than one even on an FFT or centre-locked image.
    bool SeveralOnCentred = false;
    // Never shown on an FFT image.
    bool HiddenOnFft = false;
    // Shown tools are the active ones.
    bool ActiveWhenShown = false;
    // The tool-mode bar: none of the common buttons at all, or none of
    // Select, New and Delete.
    bool NoCommonButtons = false;
    bool NoListButtons = false;
    // The display range of the tool contrast mode comes from the cursor's
    // cross, not from the tool.
    bool RangeFromCursor = false;
    // What a tool hands on to the next new one of its kind: kept by
    // ImgToolStoreLastSize, and when the tool becomes the active one.
    TToolHandOnFn StoreSize = nullptr;
    TToolHandOnFn Activated = nullptr;

    // What the tool-mode files and the image window ask of single kinds.
    // The pointer: choosing it makes nothing, a press with it picks, scrolls
    // and zooms; windows start on it and an FFT image is edited from its bar.
    bool Pointer = false;
    // Home and End change the held handle but leave the mouse where it is.
    bool HandleStepStill = false;
    // The tools take no colour of their own: the colour panel hides.
    bool NoColours = false;
    // Shift+H, V and F set the sub-type of new tools (the state's NewSubType).
    bool SubTypeKeys = false;
    // Ctrl with a click is the kind's own edit, not a change of the selection.
    bool OwnCtrlClick = false;
    // A new tool starts at the press even on an image locked to its centre.
    bool FreeOfCentreLock = false;
    // The image's cursor follows a key move of the tool held at that place
    // (none: at every place).
    TToolHitPlaceFn CursorFollowsKeys = nullptr;
    // The Visible and angle menu items are set only while a tool is active.
    bool MenuNeedsActive = false;
    // A tool of the sub-type has no points to add or delete (none: every
    // sub-type but 0).
    TToolSubTypeFn FixedPoints = nullptr;
    // A new tool of the sub-type is drawn freehand in one drag.
    TToolSubTypeFn Freehand = nullptr;
    // Drawn, burnt and labelled by routines of its own: the passes over the
    // image's tools that burn them and draw their labels leave it out.
    bool OwnPasses = false;
    // Delete removes the active vertex (none: the whole tool).
    TToolVertexDeleteFn DeleteVertex = nullptr;
    // The image's last tool of the kind is not deleted while this holds.
    TToolKeepLastFn KeepLast = nullptr;
    // No new one while an acquisition series runs in a one-window buffer.
    bool NoneWhileAcquiring = false;
    // A creation ended from outside (ImgToolEndCreate: another type chosen,
    // Escape) takes the kind's active tool as the one in creation: left
    // unfinished, it is deleted (a grouped kind's of two points and more kept).
    bool EndCreateTakesActive = false;
    // Delete while a tool of the kind is armed or being made ends the
    // creation first; while one is being made, that is all it does.
    bool DeleteEndsCreate = false;
    // The tools graph shows the profile of the active tool (measure/SpcImg_U.h).
    bool ProfileCurve = false;
    // Shown in place of the number label.
    TToolNumbersFn NumbersInstead = nullptr;
};

// Registers (replaces) the record of a tool type 0..ToolTypeCount-1; other
// codes are ignored.
void ToolKindRegister(int32_t ToolType, const TToolKind &Kind);
// The type has no kind afterwards.
void ToolKindUnregister(int32_t ToolType);
// Every record removed.
void ToolKindClearAll();
// The record of a tool type; nullptr for a type without a registered kind.
// Valid until the next registration of that type.
const TToolKind *ToolKindFind(int32_t ToolType);
// The MinPoints of the type's kind; 0 for a type without a kind.
size_t ToolKindMinPoints(int32_t ToolType);
// A flag of the type's kind; false for a type without a kind.
bool ToolKindIs(int32_t ToolType, bool TToolKind::*Flag);
// The type's tools of the sub-type edit a free list of vertices.
bool ToolKindVertexList(int32_t ToolType, int32_t SubType);
// The types whose kind has an item in the menu or bar of Row, in its order.
std::vector<int32_t> ToolKindsInMenu(TToolMenuRow TToolKind::*Row);

// ---------------------------------------------------------------------------
// The tables outside the records that still list kinds by code (the head
// names them). Each module that keeps one tells its rows through a
// ...KindTables function: the table's name and its rows' codes, which the
// kinds' table test holds against the records.
struct TToolKindTable {
    std::string Name;
    std::vector<int32_t> Types;
};
using TToolKindTables = std::vector<TToolKindTable>;

// The codes of a table's rows: the codes themselves, each row's Type, or the
// first of each pair.
template <typename Rows>
std::vector<int32_t> ToolKindTypesOf(const Rows &Table)
{
    std::vector<int32_t> Types;
    for (const auto &R : Table) {
        if constexpr (requires { int32_t(R); })
            Types.push_back(int32_t(R));
        else if constexpr (requires { R.Type; })
            Types.push_back(int32_t(R.Type));
        else
            Types.push_back(int32_t(R.first));
    }
    return Types;
}

// ---------------------------------------------------------------------------
// Geometry the rules of several kinds share.

// Shifts every point by (DX, DY).
void ToolMoveAll(TToolImg &T, double DX, double DY);
// Turns every point about (CX, CY) by A radians (DoublePolygonRotate).
void ToolRotateAbout(TToolImg &T, double CX, double CY, double A);
// Turns the points about point 0 by Deg degrees from +x towards +y.
void ToolTurnAboutFirst(TToolImg &T, double Deg);
// The point rounded to whole pixels, as doubles.
TDoublePoint ToolRoundedPoint(const TDoublePoint &P);
inline TDoublePoint ToolPointOf(int32_t X, int32_t Y) { return {double(X), double(Y)}; }
// The length (Params[3]) and the drag points of a two-ended tool, from
// points 0 and 1; ToolSetLengthParams also puts the profile marks
// (Params[1], Params[2]) at a third and two thirds.
void ToolSetLineLength(TToolImg &T);
void ToolSetLengthParams(TToolImg &T);
// The point at angle A on the placement spiral about (QX, QY) with step F.
TPoint ToolSpiralPoint(int32_t QX, int32_t QY, double A, double F);
bool ToolOutsideImage(const TPoint &P, int32_t W, int32_t H);
