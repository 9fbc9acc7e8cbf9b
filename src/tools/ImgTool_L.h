#pragma once
// The tool model: the tool list of every image (creation with the defaults of
// each type, deletion, lookups, copies), the editing state shared by all image
// windows, the tool-mode toolbar defaults, keeping tools inside the image,
// the per-tool accessors, the current tool type and visibility, the scale-bar
// settings and the synchronisation of tools between the images of a buffer.
// Everything here runs on the main thread. A tool is addressed as (buffer,
// image index, tool index); operations that take a tool first test it with
// ImgToolIsValid and give their documented default for an invalid one.
#include "core/Img_H.h"
#include "core/ImgToolMode_H.h"
#include "core/ImgTool_H.h"
#include "core/Type_H.h"
#include "imagebuffer/Geometry_L.h"

#include <QtCore/QString>
#include <cstdint>
#include <span>
#include <vector>

class QIODevice;

// ---------------------------------------------------------------------------
// Module start and end (ImgToolStateInit and the program-wide values).
void ImgToolModelInit();
void ImgToolModelDone();

// Tool type codes.
enum : int32_t {
    ttCursor = 0, ttLine = 1, ttRectangle = 2, ttStripe = 3, ttPolygon = 4, ttMarker = 5,
    ttDblCircle = 6, ttBlob = 7, ttMetric = 8, ttLineStripe = 9, ttCircle = 10, ttSector = 11,
    ttEllipse = 12, ttPolyline = 13, ttGrid = 16, ttAnalyzeParticles = 18, ttColorGrid = 19,
    ttLegend = 20, ttWaterMark = 21
};
// Codes 14, 15 and 17 lie in the type range but have no tool kind: they
// tag image-window buttons (14 centring, 15 the magnifier).
constexpr int32_t ToolCodeCentring = 14, ToolCodeMagnifier = 15;
constexpr bool ToolCodeHasNoKind(int32_t Code)
{
    return Code == ToolCodeCentring || Code == ToolCodeMagnifier || Code == 17;
}
// The translated display name of a tool type; empty for a code without a
// tool kind (14, 15, 17) and any other code.
QString ImgToolTypeName(int32_t TypeCode);

// The short texts the magnifier shows for a tool: the default unit's short
// name, the type name (with "(k/n)" after any type but the Cursor: its place
// among its type, the count of the image's current type) and, for a Cursor,
// "z:", "x:" and "y:" with the pixel value and the position in the default
// unit. The spare texts stay empty.
struct TToolReadoutTexts {
    QString Unit, Name, Z, X, Y;
    std::array<QString, 5> Spare;
};
// Nothing changes for an invalid image or tool.
void ImgToolReadout(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolReadoutTexts &Texts);
inline void ImgToolReadoutTexts(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolReadoutTexts &Texts)
{
    ImgToolReadout(Buff, Index, Tool, Texts);
}

// ---------------------------------------------------------------------------
// Program-wide switches and remembered sizes.

// The "Synchronize" switch of tool editing; off at start.
extern bool ToolSyncEnabled;
extern double ImgToolLastCircleRadius;        // 10 at start
extern std::array<double, 3> ImgToolLastRectSize; // width, height, angle: 10, 10, 0
// The fraction a parameter or angle must change by before the cached legend
// texts of a tool are dropped.
constexpr int32_t ToolChangeDivisor = 12;

// ---------------------------------------------------------------------------
// Tool-editing state.

// Bits of tImgToolState::KeyShiftState.
constexpr uint16_t ToolKeyShift = 0x01, ToolKeyAlt = 0x02, ToolKeyCtrl = 0x04;
// The one editing state of the program; never null.
tImgToolState *ImgToolStateGet();
void ImgToolStateInit();
void ImgToolStateSetLineType(int32_t Value);
void ImgToolStateSetLineStripeType(int32_t Value);

// ---------------------------------------------------------------------------
// Tool-mode toolbar configurations.

extern int32_t ToolModeCommonBtnCount; // 4 at start, 5 after the defaults
extern int32_t ToolModeDownImgOffset;  // 16
// (Index + 1) * 10000 + Number; an overflow raises EIntOverflow.
int32_t ToolModeBtnMakeTag(int32_t Index, int32_t Number);
void ToolModeBtnSplitTag(int32_t Tag, int32_t &Index, int32_t &Number);
// DownHint empty: the up hint; DnImg -1: the up image.
tTBButtonCfg ToolModeBtnInit(int32_t Index, int32_t Number, bool CanStayDown,
                             const QString &UpHint, const QString &DownHint, int32_t UpImg,
                             int32_t DnImg, bool Visible, bool Enabled, bool Down, bool AllowUp);
// Writes the default configuration of every tool type (hints translated).
void ToolModeBtnSetDefaults(tToolTBButtons &Buttons);

// ---------------------------------------------------------------------------
// Tool record and tool list.

bool ToolTypeIsValid(int32_t ToolType);
// Whether Type is one of List[0..High]; false for High -1 (High beyond the
// list counts as its last entry).
bool ToolTypeInList(std::span<const int32_t> List, int32_t High, int32_t ToolType);
// Cursor, Metric, Legend and WaterMark: one per image, never deleted.
bool ToolTypeIsProtected(int32_t ToolType);
// Polygon and Polyline: drawn point by point, their group (not the
// sub-type) filters them.
bool ToolTypeIsGrouped(int32_t ToolType);
// The tool contrast mode takes its range from the cursor's cross for this
// current type (and for the magnifier's code), not from the tool.
bool ToolTypeRangeFromCursor(int32_t ToolType);
// Zero state, no points, nImageFrom -1.
bool ToolRecInit(TToolImg &Tool);
void ToolRecDone(TToolImg &Tool);
// Length min(Wanted, 10000); returns the length reached.
int32_t ImgToolArrSetLength(tToolImgArr &List, int32_t Wanted);
int32_t ImgToolListSetLength(PImgBuffer Buff, int32_t Index, int32_t Wanted);
bool ImgToolIsValid(PImgBuffer Buff, int32_t Index, int32_t Tool);
// The record in the list; nullptr for an invalid tool.
PToolImg ImgToolGet(PImgBuffer Buff, int32_t Index, int32_t Tool);
uint32_t ImgToolGetUID(PImgBuffer Buff, int32_t Index, int32_t Tool);
int32_t ImgToolFindByUID(PImgBuffer Buff, int32_t Index, uint32_t UID);
// Turns the tool into a free slot unless it is protected; true when deleted.
bool ImgToolDelete(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Compact, bool Notify);
bool ImgToolDeleteSelected(PImgBuffer Buff, int32_t Index);
void ImgToolDeleteAll(PImgBuffer Buff, int32_t Index);
// Deletes the active tool of the image's current type, ending a creation
// under way first (for a Line, Rectangle, Marker, LineStripe or Circle
// being drawn only that); posts 1009 and 2014 (2105 sent for a Polygon).
void ImgToolDeleteActive(PImgBuffer Buff, int32_t Index);
void ImgToolCompact(PImgBuffer Buff, int32_t Index);
// Empties the list (window event 2115 with tool -1 first when it held tools).
void ImgToolListClear(PImgBuffer Buff, int32_t Index);
// The name the image buffers use for it.
void ImgToolClearList(PImgBuffer Buff, int32_t Index);
void ImgToolGetCurrTypeGroup(PImgBuffer Buff, int32_t Index, int32_t &ToolType, int32_t &Group);
void ImgToolSetCurrTypeGroup(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t Group);
// Stores the readout of the current tool (unit name of DefMetricUnit; X4,
// Y4 and Sum keep their values) and posts buffer event 1006 with the metric
// position of the first point.
void ImgToolSetInfo(PImgBuffer Buff, int32_t Index, const tInfoTool &Info);
// The tool's measured values in the image's units (lengths, sizes, radii,
// angle, area; the sum, minimum and maximum of the covered pixels only with
// WithStat). Every field 0 for an invalid tool or one whose first two
// parameters are not finite, and for an invalid image. Always true.
// ToolCoordInf gets the translated one-line text; with no such tool it gets
// the name and count of the image's current tool type instead.
bool ImgToolGetInfo(PImgBuffer Buff, int32_t Index, int32_t Tool, bool WithStat, tInfoTool &Info);
// The ToolLength of ImgToolGetInfo for a Line (from point 0 to point 1),
// without the rest of its values and texts: a label needs no more.
double ImgToolGetLength(PImgBuffer Buff, int32_t Index, int32_t Tool);
// The profile sample positions of the two marks of a Line or LineStripe at
// the distances Params[1] (First) and Params[2] (Second) from point 0: the
// steps of the longer axis from point 0 to each mark. False, with 0 and 0,
// for a tool short of two points.
bool ImgToolProfileCursors(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t &First, int32_t &Second);
inline bool ImgToolGetLineMarkerSteps(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t &First, int32_t &Second)
{
    return ImgToolProfileCursors(Buff, Index, Tool, First, Second);
}

// ---------------------------------------------------------------------------
// Creating tools.

void ImgToolFreeShortPolygons(PImgBuffer Buff, int32_t Index);
int32_t ImgToolCountPruned(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t SubType);
// The new tool index, or -1 (invalid type, a second single-instance tool,
// list full).
int32_t ImgToolCreate(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t SubType);
void ImgToolStoreLastSize(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t Tool);
// A tool for the user to draw: type -1 is the current type, and a Polygon
// or Polyline without a sub-type gets the current group. The type is shown,
// the tool activated and the image put into creation mode; -1 when the
// creation is refused.
int32_t ImgToolCreateNew(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t SubType);

// ---------------------------------------------------------------------------
// Copies between tools and lists.

// Copies Src onto Dst: type, look, texts, parameters and points always; Dst
// is then hidden, unselected, inactive and enabled unless WithActive or
// WithState also copy the editing state (selection, visibility, permissions,
// drag points, saved pixels) and WithActive the activity. WithUID copies the
// unique id. IsCreating, the line coefficients and the segment settings are
// never copied.
void ImgToolAssign(const TToolImg &Src, TToolImg &Dst, bool WithActive, bool WithState,
                   bool WithUID);
void ImgToolAssignBetween(PImgBuffer SrcBuff, PImgBuffer DstBuff, int32_t SrcIndex,
                          int32_t DstIndex, int32_t SrcTool, int32_t DstTool);
// Replaces the destination's tools by copies of the source's (at most 10000)
// and copies ToolsUID; A and B go to ImgToolAssign as WithActive and WithState.
bool ImgToolCopyAllFrom(PImgBuffer DestBuff, int32_t DestIndex, PImgBuffer SrcBuff,
                     int32_t SrcIndex, bool A, bool B);
bool ImgToolCopyToImage(PImgBuffer Buff, int32_t SrcIndex, int32_t SrcTool, int32_t DstIndex,
                        int32_t &NewTool);

// ---------------------------------------------------------------------------
// The tool clipboard and the single-tool copy.

// The clipboard (ToolClipboard) holds copies with their unique ids; their
// pImgBuffFrom and nImageFrom name the image they came from.
void ToolClipboardClear();
int32_t ToolClipboardCount();
bool ToolClipboardAppend(const TToolImg &Tool);
// False, with Target as it was, for an index outside the clipboard.
bool ToolClipboardGet(int32_t I, TToolImg &Target);
// The selected tools of the image, or else its active tool of the current
// type, replace the clipboard; nothing is copied (the clipboard stays) when
// there is neither, or while a Polygon or Polyline waits for its first click.
void ImgToolCopySelected(PImgBuffer Buff, int32_t Index);
// Pastes the clipboard into the checked images of the buffer (or into the
// image when none is checked), never into the image a tool came from: new
// tools with new ids at the same pixels, each active and first in the list,
// its type shown when it is the image's current type or shown in the
// background; 2105 sent for Polygons, 2014 posted and the history pushed per
// image, then 1072 for the first target.
void ImgToolPaste(PImgBuffer Buff, int32_t Index);

// The single-tool copy: the source (a buffer that may be destroyed later:
// every use checks it against the live buffers), its bounding rectangle, its
// unique id (0: no usable copy) and the copied record.
extern PImgBuffer ToolCopySrcBuff;
extern int32_t ToolCopySrcImage;
extern TRect ToolCopyRect;
extern uint32_t ToolCopyUID;
extern TToolImg ToolCopyRec;
void ToolCopyOne(PImgBuffer Buff, int32_t Index, int32_t Tool);
// Gives Tool the copied shape (when ToolType is the copied type, at its own
// place) and the copied size ("Set size"); Tool -1 creates a tool of the
// copied type with its shape at (0, 0). Returns the tool, or -1 when nothing
// was done (no usable copy, its source gone, creation refused).
int32_t ToolPasteOne(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t Tool);
// The source image's pixels inside the copied tool's outline, put at the top
// left of Tool's bounds, or stretched into them; Tool -1 creates the tool
// instead (ToolPasteOne) and copies nothing. False when nothing was copied.
bool ToolPasteOneRegion(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ToolPasteOneStretch(PImgBuffer Buff, int32_t Index, int32_t Tool);
void ToolCopyForget();
// The image window's menus know these as the fragment clipboard.
inline void ImgToolFragmentCopy(PImgBuffer Buff, int32_t Index, int32_t Tool) { ToolCopyOne(Buff, Index, Tool); }
inline int32_t ImgToolFragmentSetSize(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t Tool)
{
    return ToolPasteOne(Buff, Index, ToolType, Tool);
}
inline bool ImgToolFragmentPaste(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return ToolPasteOneRegion(Buff, Index, Tool);
}
inline bool ImgToolFragmentPasteStretch(PImgBuffer Buff, int32_t Index, int32_t Tool)
{
    return ToolPasteOneStretch(Buff, Index, Tool);
}

// ---------------------------------------------------------------------------
// Lookup, order and synchronisation.

int32_t ImgToolGetType(PImgBuffer Buff, int32_t Index, int32_t Tool);
// The whole record, points, texts and node set included; false for an
// invalid tool.
bool ImgToolGetRec(PImgBuffer Buff, int32_t Index, int32_t Tool, TToolImg &Rec);
bool ImgToolSetRec(PImgBuffer Buff, int32_t Index, int32_t Tool, const TToolImg &Rec);
bool ImgToolGetCurrType(PImgBuffer Buff, int32_t Index, int32_t &ToolType);
int32_t ImgToolGetCurrIndex(PImgBuffer Buff, int32_t Index);
// Lookups match the type exactly (-1 only free slots) and the sub-type by
// filter (-1 any); an invalid image finds nothing. FindNext scans from
// Tool + 1 (start with -1) and leaves Tool as it was when nothing is found.
// FindActive gives, on failure, the last tool of the type it visited.
// Count of type -1 is the list length, free slots included.
bool ImgToolFindNext(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t SubType,
                     int32_t &Tool);
bool ImgToolFindNth(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t SubType,
                    int32_t N, int32_t &Tool);
bool ImgToolFindActive(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t SubType,
                       int32_t &Tool);
bool ImgToolCount(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t SubType,
                  int32_t &Count);
// Tools whose Visible is set (free slots never are); false for an invalid image.
bool ImgToolCountVisible(PImgBuffer Buff, int32_t Index, int32_t &Count);
bool ImgToolGetOrdinal(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t &Ordinal);
// The next tool type for the Tab key: after the current type in the
// buffer's button order, the first whose button the image window shows;
// false when none is shown.
bool ImgToolNextTypeInOrder(PImgBuffer Buff, int32_t Index, int32_t &ToolType);
// Drawing order: the tool to index 0 or to the last index (with
// synchronisation on, the active tool of the same type and sub-type in the
// checked images too, or in all when none is checked); Tool follows it.
// Nothing for an invalid tool.
void ImgToolBringToFront(PImgBuffer Buff, int32_t Index, int32_t &Tool);
void ImgToolSendToBack(PImgBuffer Buff, int32_t Index, int32_t &Tool);
bool ImgToolUpdate(PImgBuffer Buff, int32_t Index);
bool ImgToolSyncPosition(PImgBuffer Buff, int32_t Index, int32_t Tool);

// ---------------------------------------------------------------------------
// Keeping tools inside the image.

bool ImgToolKeepInside(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t Tool,
                       bool &Changed);
bool ImgToolResetOutside(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t Tool,
                         bool &Changed);
bool ImgToolPlaceInRect(PImgBuffer Buff, int32_t Index, int32_t Tool, const TRect &Rect,
                        bool Cascade);
void ImgToolCenterOnImage(PImgBuffer Buff, int32_t Index, int32_t Tool);
// False, with (0, 0, 0, 0), for an invalid tool or a type without bounds
// (Metric, Legend, Grid).
bool ImgToolGetBoundRect(PImgBuffer Buff, int32_t Index, int32_t Tool, TRect &Rect);
// The four corners of a Rectangle tool with its rotation: C1 and C2 its two
// stored opposite corners, C3 and C4 the other two.
void ImgToolRectGetCorners(const TToolImg &Tool, TDoublePoint &C1, TDoublePoint &C2,
                           TDoublePoint &C3, TDoublePoint &C4);
// The angle a tool shows: a line's direction with y counted upwards
// (Line, LineStripe, Ellipse), the turn of a Rectangle or Grid, the opening
// of a Sector (2 pi when its arms coincide) or a Double Circle arc; in
// degrees when the image's AngleUnit is 0. False, with 0, for other types,
// an invalid tool and a record short of its points.
bool ImgToolGetAngle(PImgBuffer Buff, int32_t Index, int32_t Tool, double &Angle);
// The opening in radians of a Double Circle arc (sub-type 1); false, with
// 2 pi, for an invalid tool and other sub-types.
bool ImgToolGetDblCircleAngle(PImgBuffer Buff, int32_t Index, int32_t Tool, double &Angle);
// Fits all tools, or the active tool of the current type and the active
// Cursor, into the image rectangle (InImage) or the part the window shows;
// with Sync and synchronisation on, copies them to the checked images; posts
// buffer events 1013 and 1007.
void ImgToolsKeepInside(PImgBuffer Buff, int32_t Index, bool AllTools, bool InImage, bool Sync);
// Moves point 0 of the tool to the value-weighted centre of the image (the
// image centre when it holds no data); false for an invalid index.
bool ImgToolToCenter(PImgBuffer Buff, int32_t Index, int32_t Tool);

// ---------------------------------------------------------------------------
// Moving and scaling tools.

// In the buffer's tools-bound mode shortens (DX, DY) so that the tool's
// reference points (per type: the ends of a line, the turned corners of a
// Rectangle, the rows of a Stripe, every vertex, a Marker's bounds, a
// Circle's centre) stay inside the image; on an axis where they cannot fit,
// the move centres them instead and LimitedX or LimitedY is set. Outside
// bound mode, for an invalid tool and for other types the move is unchanged
// and both flags false. Always true.
bool ImgToolLimitMove(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t &DX, int32_t &DY,
                      bool &LimitedX, bool &LimitedY);
// Moves the tool by (DX, DY) after ImgToolLimitMove; a limited tool is then
// clamped into the image (a Circle's radius shrinks to half the image).
void ImgToolMoveBy(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t DX, int32_t DY);
// Moves the tool so that the top-left corner of its bounding rectangle lands
// on (X, Y).
void ImgToolMoveTo(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y);
// Scales the tool so that its bounding rectangle gets the size; nothing for
// factors at or below 1e-6.
void ImgToolSetSize(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Width, int32_t Height);
// Scales the tool about the top-left corner of its bounds, per type (radii
// and half-widths by the smaller factor); Lines, Polylines, Cursors, Markers,
// Blobs and grids stay.
void ImgToolScaleBy(PImgBuffer Buff, int32_t Index, int32_t Tool, double FX, double FY);

// ---------------------------------------------------------------------------
// Property accessors.

int32_t ImgToolGetPointCount(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ImgToolSetPointCount(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t N);
bool ImgToolGetDblPoint(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t PointIndex,
                        TDoublePoint &Point);
TPoint ImgToolGetPoint(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t PointIndex);
// The point array becomes Points (its length included); false for an
// invalid tool.
bool ImgToolSetDblPoints(PImgBuffer Buff, int32_t Index, int32_t Tool, const TDynDoublePointArr &Points);
bool ImgToolSetDblPoint(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t PointIndex,
                        double X, double Y);
bool ImgToolSetPoint(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t PointIndex,
                     const TPoint &Point);
bool ImgToolSetOldPoints(PImgBuffer Buff, int32_t Index, int32_t Tool, const TPoint &P1,
                         const TPoint &P2);
int32_t ImgToolGetFlags(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ImgToolSetFlags(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Flags);
// The tool's colour (0x00BBGGRR); false for an invalid tool.
bool ImgToolSetColor(PImgBuffer Buff, int32_t Index, int32_t Tool, uint32_t Color);
double ImgToolGetParam(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t I);
bool ImgToolSetParam(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t I, double Value);
double ImgToolGetLineCoeffA(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t I);
double ImgToolGetLineCoeffB(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t I);
bool ImgToolSetLineCoeffA(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t I, double Value);
bool ImgToolSetLineCoeffB(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t I, double Value);
bool ImgToolGetVisible(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ImgToolSetVisible(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Value);
bool ImgToolGetSelect(PImgBuffer Buff, int32_t Index, int32_t Tool);
int32_t ImgToolGetActive(PImgBuffer Buff, int32_t Index, int32_t Tool);
// 1 enabled, 0 disabled; 1 for an invalid tool.
int32_t ImgToolGetEnable(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ImgToolSetEnable(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Value);
bool ImgToolGetActiveRect(PImgBuffer Buff, int32_t Index, int32_t &Tool, TPoint &P1, TPoint &P2);
// Marker look (MarkerParams): getters give false (width 1) for an invalid
// tool, setters false.
bool ImgToolGetPntrVis(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ImgToolSetPntrVis(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Value);
bool ImgToolGetPntrFill(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ImgToolSetPntrFill(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Value);
int32_t ImgToolGetPntrWidth(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ImgToolSetPntrWidth(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Value);
bool ImgToolGetBorderVis(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ImgToolSetBorderVis(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Value);
bool ImgToolGetTextVis(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ImgToolSetTextVis(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Value);
// Empties the cached measurement texts of one tool, or of all (Tool -1).
void ImgToolClearLegendCache(PImgBuffer Buff, int32_t Index, int32_t Tool);

// ---------------------------------------------------------------------------
// Further accessors of one tool. Getters give the default named for an
// invalid tool; setters change nothing then and answer false unless named.

// Which handle of the tool the mouse or keys hold; 0.
int32_t ImgToolGetHitplace(PImgBuffer Buff, int32_t Index, int32_t Tool);
// True also for an invalid tool.
bool ImgToolSetHitplace(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Value);
// The active point; -1.
void ImgToolGetActPoint(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t &N);
// All points, rounded or as they are; empty.
void ImgToolGetPoints(PImgBuffer Buff, int32_t Index, int32_t Tool, TDynPointArr &Points);
void ImgToolGetDblPoints(PImgBuffer Buff, int32_t Index, int32_t Tool, TDynDoublePointArr &Points);
// Point K rounded, or as it is; 0, 0 (also for K outside the points).
void ImgToolGetPointXY(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t K, int32_t &X, int32_t &Y);
void ImgToolGetDblPointXY(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t K, double &X, double &Y);
// Point K := P rounded to whole pixels; the cached legend texts go when P
// (unrounded) differs from the stored point.
bool ImgToolSetDblPointRec(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t K, const TDoublePoint &P);
// The drag points rounded; (0, 0).
TPoint ImgToolGetOldPoint1(PImgBuffer Buff, int32_t Index, int32_t Tool);
TPoint ImgToolGetOldPoint2(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ImgToolSetOldParam(PImgBuffer Buff, int32_t Index, int32_t Tool, double Value);
// 0; the setter answers true also for an invalid tool.
int32_t ImgToolGetSubType(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ImgToolSetSubType(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Value);
// Params[0]; 0 and false.
bool ImgToolGetFirstParam(PImgBuffer Buff, int32_t Index, int32_t Tool, double &Value);
// Params[0] and [1], the smaller first; 0, 0 and false.
bool ImgToolGetParamRange(PImgBuffer Buff, int32_t Index, int32_t Tool, double &Lo, double &Hi);
// 0; the setter drops the cached legend texts on a change above 1/12.
double ImgToolGetRotAngle(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ImgToolSetRotAngle(PImgBuffer Buff, int32_t Index, int32_t Tool, double Value);
// Empty; both answer true also for an invalid tool.
bool ImgToolGetTxtParam(PImgBuffer Buff, int32_t Index, int32_t Tool, QString &Text);
bool ImgToolSetTxtParam(PImgBuffer Buff, int32_t Index, int32_t Tool, const QString &Text);
// Empty, true also for an invalid tool; the setter answers false then.
bool ImgToolGetWideParam(PImgBuffer Buff, int32_t Index, int32_t Tool, QString &Text);
bool ImgToolSetWideParam(PImgBuffer Buff, int32_t Index, int32_t Tool, const QString &Text);
bool ImgToolSetSpcTag(PImgBuffer Buff, int32_t Index, int32_t Tool, const QString &Text);
// ToolSelectedPenColor for a selected tool, else its colour; 0.
uint32_t ImgToolGetDrawColor(PImgBuffer Buff, int32_t Index, int32_t Tool);
// The marker background of the editing state.
uint32_t ImgToolGetBkgColor(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ImgToolSetBkgColor(PImgBuffer Buff, int32_t Index, int32_t Tool, uint32_t Color);
// False; the setter answers true also for an invalid tool.
bool ImgToolGetBkgColorVisible(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ImgToolSetBkgColorVisible(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Value);
// 0, 10, "Arial" and no style.
uint32_t ImgToolGetFontColor(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ImgToolSetFontColor(PImgBuffer Buff, int32_t Index, int32_t Tool, uint32_t Color);
int32_t ImgToolGetFontSize(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ImgToolSetFontSize(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Size);
QString ImgToolGetFontName(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ImgToolSetFontName(PImgBuffer Buff, int32_t Index, int32_t Tool, const QString &Name);
uint8_t ImgToolGetFontStyle(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ImgToolSetFontStyle(PImgBuffer Buff, int32_t Index, int32_t Tool, uint8_t Style);
bool ImgToolSetGroupIndex(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Group);
void ImgToolToggleSelect(PImgBuffer Buff, int32_t Index, int32_t Tool);
// Visible into Flag; false, Flag unchanged, for an invalid tool.
bool ImgToolQueryVisible(PImgBuffer Buff, int32_t Index, int32_t Tool, bool &Flag);
// Editing permissions; false. ImgToolGetCanResize is length or width,
// ImgToolSetCanResize sets both.
bool ImgToolGetCanResize(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ImgToolSetCanResize(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Value);
bool ImgToolGetCanResizeLength(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ImgToolGetCanResizeWidth(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ImgToolGetCanRotate(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ImgToolSetCanRotate(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Value);
bool ImgToolGetCanMove(PImgBuffer Buff, int32_t Index, int32_t Tool);
// Segments of a LineStripe; 1. The setter keeps N within 1 and
// Trunc(length / 2) - 1 (the upper bound wins) and marks the segments
// changed exactly when the count changes.
int32_t ImgToolGetSegmentCount(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ImgToolSetSegmentCount(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t N);
bool ImgToolSetSegmentsChanged(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Value);
bool ImgToolGetUseSegmentsPalette(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ImgToolSetUseSegmentsPalette(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Value);
// The top and bottom rows of a Stripe (its first point rounded); 0, 0 and
// false, also for other types.
bool ImgToolGetStripeRows(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t &Top, int32_t &Bottom);

// Accessors of an image's tools (a valid image index is the caller's).
int32_t ImgToolCountSelected(PImgBuffer Buff, int32_t Index);
// The active Rectangle's first two points as a rectangle; (0, 0, 0, 0) and
// false without one.
bool ImgToolGetActiveRectBounds(PImgBuffer Buff, int32_t Index, TRect &Rect);
bool ImgToolSetActiveRectBounds(PImgBuffer Buff, int32_t Index, const TRect &Rect);
// Params[0] of every Marker: 1 shown, 0 hidden (the cached texts stay).
bool ImgToolSetMarkersVisible(PImgBuffer Buff, int32_t Index, bool Visible);
// Whether the first Marker is shown; false without Markers. True.
bool ImgToolGetMarkersVisible(PImgBuffer Buff, int32_t Index, bool &Visible);

// ---------------------------------------------------------------------------
// Active tool, current type, visibility, change notices.

void ImgToolActivate(PImgBuffer Buff, int32_t Index, int32_t Tool);
// Steps the active tool of the current type backwards or forwards through
// the tools of that type, wrapping.
void ImgToolActivatePrev(PImgBuffer Buff, int32_t Index);
void ImgToolActivateNext(PImgBuffer Buff, int32_t Index);
// Ends a creation: the half-drawn tool of the current type is finished (a
// Polygon or Polyline with two real points) or removed, the tool mode reset
// and the default cursor set. With Notify, 2105 and then 2014 are sent.
// True when an unfinished tool was found.
bool ImgToolEndCreate(PImgBuffer Buff, int32_t Index, bool Notify);
bool ImgToolGetCreating(PImgBuffer Buff, int32_t Index, int32_t Tool);
void ImgToolSetCreating(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Value);
// Tells that keys or a point edit changed the image's tools: window event
// 2117, buffer events 1013 and 1016, the active tool announced, the checked
// images synchronised, buffer event 1007.
void ImgToolAnnounceEdited(PImgBuffer Buff, int32_t Index);
// A point in the middle of the active segment of a broken Polyline (at
// least 3 points), which becomes the active point. Nothing for an active
// point outside the points or past the last segment.
void ImgToolPolylineInsertPoint(PImgBuffer Buff, int32_t Index, int32_t Tool);
// Removes the active point of a broken Polyline of more than 2 points in
// point display, asking first with Ask. True when a point was removed.
bool ImgToolDeleteActivePoint(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Ask);
// Every tool (free slots too) shown or hidden.
void ImgToolSetAllVisible(PImgBuffer Buff, int32_t Index, bool Visible);
// Selects or clears every visible tool except Cursor, Metric, Legend and
// WaterMark.
void ImgToolSelectAll(PImgBuffer Buff, int32_t Index, bool Select);
// Toggles Enable of the active tool of the type, or of every selected tool
// of the type when the active one is selected.
void ImgToolToggleEnable(PImgBuffer Buff, int32_t Index, int32_t ToolType);
// Shows the type (and group, for Polygons) and posts window event 2118;
// returns whether the post was taken.
bool ImgToolSetCurrType(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t Group);
void ImgToolSetTypeVisible(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t SubType,
                           bool Visible);
bool ImgToolIsTypeVisible(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t SubType);
// Sets the image's BkgVisTools; the tools of the current type are shown, those
// of the other types shown only when Show and their type may stay visible
// (Metric, Legend and WaterMark keep theirs); then the tools-changed notices.
void ImgShowInactiveTools(PImgBuffer Buff, int32_t Index, bool Show);
void ImgToolGetCursorPos(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t &X, int32_t &Y);
void ImgToolSetCursorPos(PImgBuffer Buff, int32_t Index, double X, double Y);
void ImgToolNotifyChanged(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Flag);
void ImgToolNotifyActiveChanged(PImgBuffer Buff, int32_t Index, bool Flag);

// The next or previous handle of the tool becomes the held one (Hitplace;
// for Polygons of sub-types 1..3 and broken Polylines the vertex iActPoint
// and nShowMode, vertex 0 or the edge after it). True when the type has a
// handle order, also when the held handle is not in it (it stays); false,
// with nothing changed, for other types and an invalid tool.
bool ImgToolNextHitplace(PImgBuffer Buff, int32_t Index, int32_t Tool);
bool ImgToolPrevHitplace(PImgBuffer Buff, int32_t Index, int32_t Tool);

// The region of the tool as a polygon of whole pixels for a scan conversion:
// the magnifier square of a Cursor while the magnifier shows, the corners of
// a Rectangle or LineStripe (closed), a Polygon's vertices (smoothed for the
// smooth kinds), circles, rings, ring sectors, pie slices and ellipses as
// points. Radii count at most the image diagonal. False, with no points, for
// other types, an invalid tool and values beyond the pixel range.
bool ImgToolGetOutline(PImgBuffer Buff, int32_t Index, int32_t Tool, TDynPointArr &Points);

// ---------------------------------------------------------------------------
// Scale bar, legend and water mark.

int32_t ImgToolFindMetric(PImgBuffer Buff, int32_t Index);
void ImgToolApplyScaleProps(PImgBuffer Buff, int32_t Index);
bool ImgToolSyncMetricToAll(PImgBuffer Buff, int32_t Index);
bool ImgToolSyncTypeToAll(PImgBuffer Buff, int32_t Index, int32_t ToolType);
// The scale-bar settings kept in the image's Metric tool: corner code in
// Params[0], width in point 1's x, style in point 2's y, height in point 3's
// x, orientation in FlagsTool. Without a Metric tool the setters give false
// and the getters 1 (position), 2 (width) and 0.
bool ImgToolSetScalePosition(PImgBuffer Buff, int32_t Index, int32_t Value);
int32_t ImgToolGetScalePosition(PImgBuffer Buff, int32_t Index);
bool ImgToolSetScaleWidth(PImgBuffer Buff, int32_t Index, int32_t Value);
// Clamped into 1..20 and stored back so.
int32_t ImgToolGetScaleWidth(PImgBuffer Buff, int32_t Index);
bool ImgToolSetScaleHeight(PImgBuffer Buff, int32_t Index, int32_t Value);
bool ImgToolSetScaleStyle(PImgBuffer Buff, int32_t Index, int32_t Value);
int32_t ImgToolGetScaleStyle(PImgBuffer Buff, int32_t Index);
bool ImgToolSetMetricFlags(PImgBuffer Buff, int32_t Index, int32_t Value);
int32_t ImgToolGetMetricFlags(PImgBuffer Buff, int32_t Index);
// The bar's line thickness lives in the buffer only (0-based); 0 without a
// buffer.
void ImgBuffSetScaleThick(PImgBuffer Buff, int32_t Value);
int32_t ImgBuffGetScaleThick(PImgBuffer Buff);

// ---------------------------------------------------------------------------
// Tool readout to the text window: "<unit> coordinates".
void ImgToolInfoToTextBuffer(PImgBuffer Buff, int32_t Index);

// How tools go to prints and copies: 0 ask, 1 with tools, 2 without.
int32_t ImgBuffGetToolPrintMode(PImgBuffer Buff);

// ---------------------------------------------------------------------------
// The affine Grid: origin p0, cells to each side p1 (both used rounded), cell
// width and height Params[0] and [1] (rounded), the angle between its axes
// Params[2] (kept within GridMinAngle..180 - GridMinAngle degrees where it is
// used) and its turn RotAngle. Grid coordinates count pixels along the two
// axes from the origin; the second axis grows upwards before the turn. The
// readers answer false for a record short of its points or values beyond the
// pixel range.

constexpr double GridMinAngle = 10; // degrees

// Grid to image and image to grid, for row vectors (any tool type).
bool ImgToolGridGetAxes(PImgBuffer Buff, int32_t Index, int32_t Tool, TMatrix3x3 &ToImage,
                        TMatrix3x3 &ToGrid);
// The handles in image pixels: the corners (0, 0), (cw nx, 0), (cw nx, ch ny),
// (0, ch ny), then (cw, 0), (0, ch), (cw, ch div 2), (cw div 2, ch); NX or NY
// -1 takes the tool's own count.
bool ImgToolGridGetOutline(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t NX, int32_t NY,
                           std::array<TPoint, 8> &Points);
// The image bounds of the whole lattice, nx cells and ny cells to each side.
bool ImgToolGridGetBounds(PImgBuffer Buff, int32_t Index, int32_t Tool, TRect &Rect);
// The turn, the stored axis angle, the rounded cell size and the counts;
// false for other types.
bool ImgToolGridGetParams(PImgBuffer Buff, int32_t Index, int32_t Tool, double &Rotation,
                          double &GridAngle, double &CellW, double &CellH, int32_t &NX, int32_t &NY);
bool ImgToolGridSetSize(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t NX, int32_t NY);

// ---------------------------------------------------------------------------
// Color Grid nodes.

// The nine colours a node can be marked with (White, Yellow, Lime, Red, Blue,
// Fuchsia, Aqua, Yellow-Red, Lime-Aqua).
extern const std::array<uint32_t, 9> ToolColorGridIndexColors;
// The sizes a grid can have (cells per side).
constexpr int32_t ColorGridMinSteps = 1;
constexpr int32_t ColorGridMaxSteps = 50;
// Lays (Steps + 1)^2 nodes out over the square from P0 (the step is the X
// extent / Steps), labelled "column,row" from 1, stored ring by ring so the
// nodes of a smaller grid are always the first ones: only positions and
// labels are written; nodes kept keep their colour and mark, new ones are
// zero. False, with nothing changed, for Steps outside 1..ColorGridMaxSteps.
bool ToolColorGridInitPoints(tColorPointArr &List, const TPoint &P0, const TPoint &P1, int32_t Steps);
// The operations on the Color Grid of (buffer, image, tool) answer false (or
// -1) for a tool of another type, and for a node index outside its node set.
// Sets the intervals per side (1..50) and lays the lattice over the largest
// square of the image from its top-left; nodes kept keep their marks, new
// ones are white and unmarked.
bool ImgToolColorGridSetSize(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Steps);
// Round(Params[0]); the node set's own size when that is no size a grid has.
bool ImgToolColorGridGetSize(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t &Steps);
bool ImgToolColorGridSetActNode(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Node);
// The first node within a third of the node spacing (strictly) of (X, Y); -1.
int32_t ImgToolColorGridHitNode(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t X, int32_t Y);
// Marks the node with the default colour in add mode, else (or with Ctrl
// held in the editing state) unmarks it.
bool ImgToolColorGridClickNode(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Node);
bool ImgToolColorGridGetNodeVisible(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Node,
                                    bool &Visible);
bool ImgToolColorGridGetNodeCaption(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Node,
                                    QString &Caption);
// The first node labelled exactly Caption; -1.
int32_t ImgToolColorGridFindNode(PImgBuffer Buff, int32_t Index, int32_t Tool, const QString &Caption);
bool ImgToolColorGridGetNodePoint(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Node,
                                  TPoint &Point);
// The index (0..8) into ToolColorGridIndexColors that marking gives.
bool ImgToolColorGridSetDefColor(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t ColorIndex);
bool ImgToolColorGridGetDefColor(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t &ColorIndex);
bool ImgToolColorGridSetAddMode(PImgBuffer Buff, int32_t Index, int32_t Tool, bool Mode);
bool ImgToolColorGridGetAddMode(PImgBuffer Buff, int32_t Index, int32_t Tool, bool &Mode);
// Every node of a Color Grid hidden; false for another type.
bool ImgToolColorGridHideNodes(PImgBuffer Buff, int32_t Index, int32_t Tool);
// The visible nodes of exactly that colour; -1 for an invalid tool or
// another type.
int32_t ImgToolColorGridCountColor(PImgBuffer Buff, int32_t Index, int32_t Tool, int32_t Color);
// The grid's visible node colours as cell fills of a new worksheet (node
// "c,r" at row r, column c), which is then shown; false when the desktop has
// no spreadsheet program or the tool is no Color Grid.
bool ImgToolColorGridExport(PImgBuffer Buff, int32_t Index, int32_t Tool);
// The intervals per side of a node set, from its node count (1..50).
int32_t ToolColorGridSteps(const tColorPointArr &List);
// Gives a Color Grid read from a file a new node set between its first two
// points, every node zero (unmarked) and add mode off; with KeepNodes a set
// it already has (from its creation) is only laid out anew. The size comes
// from Params[0]; a size no grid can have becomes 4. Nothing for other types.
void ToolColorGridAttachRead(TToolImg &Tool, bool KeepNodes = false);

// ---------------------------------------------------------------------------
// Tools streams and tools files ("*.tls"): signature "TOOLIMG003" (readers
// also take "TOOLIMG000" and "TOOLIMG002"), size, count, then per tool the
// 645-byte record, its points rounded to whole pixels and the texts Tag,
// TxtParam and WideParam. Read and written at the device's position; the
// caller opens and closes it. An empty type list means every type.

inline constexpr const char *ToolsFileSignature = "TOOLIMG003";
inline constexpr const char *ToolsFileFilter = "<$File with tools$> (*.tls)|*.tls";
constexpr int32_t ToolsFileMaxRecords = 32767;
// A (tool type, count) pair: X the type, Y the count.
using TToolTypeCount = TPoint;

// The largest coordinate or parameter a tool read from outside bytes keeps:
// beyond every image, and small enough that no rule of a kind overflows the
// pixel range over it.
constexpr double ToolReadValueMax = 16777216.0;
// Brings the numbers of a tool read from outside bytes (a tools stream, the
// tools stored in an image's file) within what the kinds can hold, so that
// the tool stays and no hit test raises over it: a point coordinate, a
// parameter or the turn that is not a number becomes 0, one beyond
// +-ToolReadValueMax that limit. True when something changed.
bool ToolClampReadValues(TToolImg &Tool);
// The number of points a tool of the type keeps when read back from a tools
// file or an image page, as its kind says (-1: any number, also for a type
// without a kind; 0 for a free slot).
int32_t ImgToolFixedPointCount(int32_t ToolType);
// A tool read back from a tools file or an image page gets as many points as
// its kind keeps.
void ToolFitReadPoints(TToolImg &Tool);

// Writes the visible tools of the listed types; Written receives their
// number. Nothing is written without visible tools. True when every visible
// tool was written; on a failed write the position goes back to the start.
bool ImgToolWriteFile(PImgBuffer Buff, int32_t Index, std::span<const int32_t> Types, QIODevice &File,
                      int32_t &Written);
// One tool as a whole stream; false for Tool -1 or an invalid tool.
bool ImgToolWriteOne(PImgBuffer Buff, int32_t Index, int32_t Tool, QIODevice &File);
// Reads a stream into the image: with Add each tool taken is created anew
// (creation may refuse it: it is skipped), else the stream's tools replace the
// list in their order. Counts and lengths are checked against what the device
// holds before use; a broken entry ends the reading. True when the last tool
// taken was read whole; otherwise the position goes back to the start (tools
// taken stay). A bad signature or header changes nothing. No events.
bool ImgToolReadFile(PImgBuffer Buff, int32_t Index, std::span<const int32_t> Types, bool Add,
                     QIODevice &File);
// The records of a tools file, without points and texts (an unreadable
// record has type -1). False when the file does not open, its header is bad,
// it announces more than ToolsFileMaxRecords tools (at most that many plus
// one are listed) or points cannot be passed.
bool ToolsFileReadRecords(const QString &FileName, tToolsImgFile &Records);
inline bool ImgToolReadFileRecords(const QString &FileName, tToolsImgFile &Records)
{
    return ToolsFileReadRecords(FileName, Records);
}
// Counts the records per type into Pairs (not emptied first), in the order
// of first appearance; true when Pairs holds at least one pair.
bool ToolsFileTypeHistogram(const tToolsImgFile &Records, std::vector<TToolTypeCount> &Pairs);
// The same into an emptied list.
bool ImgToolCountTypes(const tToolsImgFile &Records, std::vector<TToolTypeCount> &Pairs);
