#pragma once
// The procedural layer over image windows: creating, destroying, showing,
// hiding and placing the window of an image slot, the image index a window
// shows, and the texts and geometry other code asks of a window. Every
// operation addresses an image as (buffer, image index), runs on the main
// thread and does nothing for an invalid index or an image without a window
// unless said otherwise. Window events go on the buffer's WindowServerID
// channel with the buffer as first and the image index as second parameter.
#include "core/Img_H.h"
#include "core/Type_H.h"

#include <QtCore/QString>
#include <QtCore/QVector>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QWidget;
class TCanvas;

// Registers (or finds) the event server "IMGWND_SERVER" and returns its id.
intptr_t ImgWndGetServerID();
// The command channel "COMMON_SERVER" (found, or registered).
intptr_t CommonServerIdOf();

// The buffer and image of the image window activated, pressed or keyed last
// (the popup menus act on it); nullptr before any.
PImgBuffer ImgCurrentBuffer();
int32_t ImgCurrentIndex();
void ImgSetCurrentBuffer(PImgBuffer Buff, int32_t Index);
// Where a new image window opens, and the position reported for an image
// without window: right of the Buffers window, below the main window.
extern int32_t ImgWndDefaultLeft;
extern int32_t ImgWndDefaultTop;
// Sets both; image windows still at the old origin move to the new one.
void ImgWndSetDefaultOrigin(int32_t Left, int32_t Top);

// ---- lifecycle ----
// Whether the image has a window (ImgGetWnd of the image buffers: image 0's
// in a single-window buffer).
bool ImgHasWnd(PImgBuffer Buff, int32_t Index);
// Creates the window of an image slot (slot 0 in single-window buffers),
// with its two bitmaps, and sends window event 2001. True when the slot has
// a window afterwards.
bool ImgWndCreate(PImgBuffer Buff, int32_t Index);
// Sends 2002 at once, marks the window destroyed, clears the slot's ImgForm
// and frees the window with its bitmaps; nothing for an invalid index or
// without a window.
void ImgWndDestroy(PImgBuffer Buff, int32_t Index);
// Shows the window, creating it first when Create is set; false when there
// is none. A first show posts 2014 then 2004, a later one 2003.
bool ImgWndShow(PImgBuffer Buff, int32_t Index, bool Create);
// What an image window of the main buffer is known by across a restart: its
// slot in the buffer (the one window of a buffer shown in one window is the
// first), whatever image it shows; empty for any other window.
QString ImgWndStackKey(const QWidget *W);
// Hides the window and its magnifier; false only when there is no window.
bool ImgWndHide(PImgBuffer Buff, int32_t Index);
void ImgBuffHideSingleWnd(PImgBuffer Buff);
// Whether the image has a window and that window is visible.
bool ImgWndIsVisible(PImgBuffer Buff, int32_t Index);
// Makes the visible window and its buffer current and sends 2003; false
// without a visible window.
bool ImgWndSetCurrent(PImgBuffer Buff, int32_t Index);
bool ImgWndActivate(PImgBuffer Buff, int32_t Index);
void ImgWndGetPos(PImgBuffer Buff, int32_t Index, int32_t &Left, int32_t &Top);
void ImgWndSetPos(PImgBuffer Buff, int32_t Index, int32_t Left, int32_t Top);
// Outer size; without a window the image's size.
void ImgWndGetSize(PImgBuffer Buff, int32_t Index, int32_t &Width, int32_t &Height);
void ImgWndSetSize(PImgBuffer Buff, int32_t Index, int32_t Width, int32_t Height);
// Tells the window (window 0 in single-window buffers) which image it shows;
// nothing when image 0 is not valid or there is no window.
void ImgWndSetIndex(PImgBuffer Buff, int32_t Index);
// One shared window (image 0's; the others are destroyed) or one per image.
void ImgBuffSetSingleWindow(PImgBuffer Buff, bool Single);
// Lays out the brightness and contrast strip.
void ImgWndLayoutBottomPanel(PImgBuffer Buff, int32_t Index);
// Sets the brightness and contrast bars from the display range, sending
// nothing.
void ImgWndSyncBCBars(PImgBuffer Buff, int32_t Index);
// The magnifier window attached to the image's window, or nullptr.
// The image's window as a plain widget; null when it has none.
QWidget *ImgWndGetForm(PImgBuffer Buff, int32_t Index);
// Image windows open at one origin below the main window: a program-wide tool
// window opens there too the first time, beside the active image window
// rather than over it.
void ImgWndPlaceToolForm(QWidget *Form);
// The tag (image index) and scroll positions of a form that is an image
// window; false for any other widget.
bool ImgWndFormGetTagScroll(const QWidget *Form, int32_t &Tag, int32_t &HorzPos, int32_t &VertPos);
bool ImgWndFormSetTagScroll(QWidget *Form, int32_t Tag, int32_t HorzPos, int32_t VertPos);
QWidget *ImgWndGetMagnifier(PImgBuffer Buff, int32_t Index);
QWidget *ImgWndSetMagnifier(PImgBuffer Buff, int32_t Index, QWidget *Magnifier);
// Whether that magnifier exists and is visible.
bool ImgWndMagnifierVisible(PImgBuffer Buff, int32_t Index);
void ImgWndSetMagnifierDown(PImgBuffer Buff, int32_t Index, bool Down);
// Shows or hides the file panel of an image window; nothing for nullptr.
void ImgWndSetFilePanelVisible(TImgWnd *Wnd, bool Visible);
// Whether a form that is an image window shows its file panel; false for
// null and any other widget.
bool ImgWndFormFilePanelShown(const QWidget *Form);
void ImgWndSetIntensityColor(PImgBuffer Buff, int32_t Index, uint32_t Color);
// The canvas over the window's image area, or nullptr.
TCanvas *ImgWndGetCanvas(PImgBuffer Buff, int32_t Index);
QWidget *ImgWndGetToolBar(PImgBuffer Buff, int32_t Index);
// ---- tool type and tool-mode bar ----
class QToolBar;
// Ends any armed creation (tool mode 0), makes ToolType current when it was
// not, with Create makes a tool of (ToolType, SubType) when the image has
// none, and shows ToolType's button pressed and the others released. Posts
// window event 2100 when the type changed. Nothing for an invalid image.
void ImgWndActivateTool(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t SubType, bool Create);
// The program-wide switch that shows the tool-colour buttons on the windows.
void ImgWndSetToolColorsVisible(bool On);
// The tool-colour set: the entry (0 outside), its size, and removing one
// (false outside the set; later entries move down).
uint32_t ToolColorsGet(int32_t Index);
int32_t ToolColorsCount();
bool ToolColorsDelete(int32_t Index);
// Builds the colour buttons of the image's window, the one in use framed;
// nothing while the set is hidden.
void ImgWndBuildToolColorButtons(PImgBuffer Buff, int32_t Index);
// The same on every window of every buffer.
void ImgWndBuildToolColorButtonsAll();
// Shows the colour panel on the current buffer's windows while the set
// shows, except for images whose current type is Cursor or Marker.
void ImgWndUpdateToolColorPanels();
// A mouse release on a colour button: 0 left gives the colour to the tool in
// use, 1 right offers "Delete".
void ToolColorBtnMouseUp(QWidget *Button, int32_t MouseButton);
// "Add Color to Set": the colour dialog, preset with the colour in use; a
// new colour gets a button on every window.
void ImgWndAddToolColor(PImgBuffer Buff, int32_t Index);
// The tool labels of the buffer: shown, with parameter names, which values,
// with units; each drawn again on the buffer's windows.
void ImgWndSetLegendVisible(PImgBuffer Buff, bool On);
void ImgWndSetLegendPrmNames(PImgBuffer Buff, bool On);
void ImgWndSetLegendItems(PImgBuffer Buff, bool Len, bool Area, bool Sum);
void ImgWndSetLegendUnits(PImgBuffer Buff, bool On);
// The display type (0 large, 1 small, 2 vertical line, 3 horizontal line) of
// the image's active Cursor tool, with the contrast mode that follows it (5,
// 6, 7); the other images' active Cursor tools take the same type. Types 0
// and 1 are remembered for new cursors. Nothing without a Cursor tool, for an
// unchanged type, or a type outside 0..3.
void ImgWndSetCursorType(PImgBuffer Buff, int32_t Index, int32_t Type);
// The legend's text item (the tools' wide parameter) shown or not.
void ImgWndSetLegendWideParam(PImgBuffer Buff, bool On);
// Sizes the image's rectangle ToolIndex (-1: the active one, a new one when
// creation is armed or there is none): Code -1 the whole image, -2..-4 a
// centred square of side width div 2..4, 0..127 the centred custom size of
// that index in RectCustomSizes, above 127 a centred square of that side;
// a size with a side beyond the image's smaller side becomes the whole
// image. Other codes size nothing. True when a rectangle was found or made.
bool ImgWndRectSetSize(PImgBuffer Buff, int32_t Index, int32_t ToolIndex, int32_t Code);
// Reshapes the active polygon and every other selected polygon into a
// circle or an ellipse (a square or a rectangle) fitted to them, with one
// undo step (the polygon groups' module).
void PolygnSetFormRound(PImgBuffer Buff, int32_t Index, bool Circle);
void PolygnSetFormRect(PImgBuffer Buff, int32_t Index, bool Square);
// The polygon tool bar's tools files: ask for a "*.tls" name (the chosen
// name's case kept, ".tls" added unless it has that extension in any case)
// and write the image's polygons, or add the polygons of the file (no other
// types) to the image. False when cancelled or nothing was written or read.
bool ImgWndPolygonsSave(PImgBuffer Buff, int32_t Index);
bool ImgWndPolygonsLoad(PImgBuffer Buff, int32_t Index);
// Shows or hides the scale bars of the buffer (with Toggle: the opposite of
// the image's Metric tool), never in the FFT buffer; then activates the
// image's window.
void ImgWndSetScaleVisible(PImgBuffer Buff, int32_t Index, bool Toggle, bool On);
// Shows or hides the image's overlay of type OverlayType (with Toggle and the
// same type: the opposite of its visibility), renders the window again and
// activates it; false for an invalid image.
bool ImgWndSetOverlay(PImgBuffer Buff, int32_t Index, bool Toggle, bool On, int32_t OverlayType);
// The overlay's grid; a shown overlay is shown again with it.
void ImgWndSetOverlayGrid(PImgBuffer Buff, int32_t Index, bool On);
// The buffer's image-index strip switch (with Toggle: the opposite of it);
// the windows' index buttons show the new state and every window is
// refreshed, which shows or hides its strip.
void ImgBuffSetViewIndexes(PImgBuffer Buff, bool Toggle, bool Value);
// Every window of the buffer shows its index strip when the buffer's switch is on.
void ImgBuffShowIndexPanels(PImgBuffer Buff);
// The Undo (Way -1) or Redo (+1) button of the image's window: a creation in
// progress ends, the tools step through their history and the tools' users
// are told.
void ImgWndToolHistoryStep(PImgBuffer Buff, int32_t Index, int32_t Way);
// Enables the window's Undo and Redo buttons as the image's history allows.
void ImgWndSyncUndoButtons(PImgBuffer Buff, int32_t Index);
// The switch as a LongBool: -1 on, 0 off.
int32_t ImgWndToolColorsVisible();
// The tool-mode bar of the image's own window; null without one.
QToolBar *ImgWndGetToolModeBar(PImgBuffer Buff, int32_t Index);
// Shows or hides the tool-mode bar with its separator bar; the parameter bar
// has a right border only while they are hidden.
void ImgWndSetToolModeBarVisible(PImgBuffer Buff, int32_t Index, bool Visible);
// Whether the tool-mode bar is shown (set to be shown, even in a hidden
// window); false without a window.
bool ImgWndToolModeBarShown(PImgBuffer Buff, int32_t Index);
// The tool panel takes the width of the parameter bar and, while the
// tool-mode bar is shown, of the separator, tool-mode and undo bars.
void ImgWndFitToolPanel(PImgBuffer Buff, int32_t Index);
// Help topic of the window (0 none).
int32_t ImgWndGetHelpContext(PImgBuffer Buff, int32_t Index);
// The mouse cursor over the window's image area, by its number in the
// program's cursor table (crDefault, crPencil...); with Update the area is
// repainted at once. Nothing without a window.
void ImgWndSetMouseCursor(PImgBuffer Buff, int32_t Index, int16_t Cursor, bool Update);
// The number set last; crDefault without a window.
int16_t ImgWndGetMouseCursor(PImgBuffer Buff, int32_t Index);
// Whether the window shows a tool button of that tool type: a visible
// button of the window whose "Tag" property is the type. False without a
// window.
bool ImgWndToolButtonShown(PImgBuffer Buff, int32_t Index, int32_t ToolType);

// ---- mouse and keys on the image ----
// The form hands every event on the image area here. Buttons: 0 left, 1
// right, 2 middle; Shift: the ss... bits of the tool state; X, Y: the image
// area's point plus the scroll position. A press fills the tool state and
// lets the tool kinds pick, create or grab (sends 2008); a right press ends
// a creation or opens a menu; a move edits, hovers, drags the zoom band
// (posts 2014) or scrolls a scrolled window by whole steps (sends 2007); a
// release ends the edit (sends 2006) or zooms to the band (posts 2016).
void ImgWndMouseDown(PImgBuffer Buff, int32_t Index, int32_t Button, uint16_t Shift, int32_t X, int32_t Y);
void ImgWndMouseMove(PImgBuffer Buff, int32_t Index, uint16_t Shift, int32_t X, int32_t Y);
void ImgWndMouseUp(PImgBuffer Buff, int32_t Index, int32_t Button, uint16_t Shift, int32_t X, int32_t Y);
// A key (virtual-key code) for the tools of the image; posts 2113 / 2114.
void ImgWndKeyDown(PImgBuffer Buff, int32_t Index, uint16_t Key, uint16_t Shift);
void ImgWndKeyUp(PImgBuffer Buff, int32_t Index, uint16_t Key, uint16_t Shift);
// Fits the tools (all, or the active one of the current type and the active
// Cursor) of image Index of the buffer whose window was made current last
// into the image, and copies them to the checked images when tools are
// synchronised; nothing before any window was current or for an index that
// buffer lacks.
void ImgWndKeepToolsInside(int32_t Index, bool AllTools);
// A key on the window before the tools get it: Escape ends a creation,
// Tab posts 1052, Ctrl+arrows scroll, Ctrl+C / Ctrl+Insert copy (1046),
// Ctrl+V and Shift+Insert paste, Shift+F/V/H set the new line type, keypad
// + and - zoom (with Ctrl, or with the Cursor current and no magnifier;
// posts 2015 and nothing reaches the tools), keypad * fits (posts 1013).
void ImgWndFormKeyDown(PImgBuffer Buff, int32_t Index, uint16_t Key, uint16_t Shift);
// One zoom step (-1 out, +1 in) of the image, the buffer's zoom to window
// off; sends 2015.
void ImgWndZoomStep(PImgBuffer Buff, int32_t Index, int32_t Sign);
// The zoom buttons and the wheel: every selected image steps when this one
// is among them (not in a single-window buffer), else this image alone.
void ImgWndZoomButton(PImgBuffer Buff, int32_t Index, int32_t Sign);
// Opens the popup menu of a tool type at a screen point after a right
// click on such a tool; empty until the menus are installed.
extern std::function<void(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t ScreenX, int32_t ScreenY)>
    ImgWndToolPopupHook;

// ---- tool buttons ----
// Image kind flags: 8 an image of the buffer named "FFT", 4 an FFT image of
// another buffer, 2 any other image; 0x20 added while the particle analysis
// window shows (ImgWndParticlesFormShownHook).
int32_t ImgWndImageKindFlags(PImgBuffer Buff, int32_t Index);
extern std::function<bool()> ImgWndParticlesFormShownHook;
// The button tables of an image kind: which types the user may hide
// (Selectable) and which are shown; Blob is shown for FFT images, Analyze
// Particles while its window shows. The shown table itself, to change it.
void ImgWndToolBtnTables(int32_t Flags, std::array<bool, ToolTypeCount> &Selectable,
                         std::array<bool, ToolTypeCount> &Shown);
std::array<bool, ToolTypeCount> &ImgWndShownTable(int32_t Flags);
// The tool-type buttons (by type; 14 centring, 15 magnifier) the image's
// window shows, from the buffer's offer, the tables and the single-button
// switch; Down and Visible are the buttons' states now.
std::array<bool, ToolTypeCount> ImgWndVisibleToolButtons(PImgBuffer Buff, int32_t Index,
                                                         const std::array<bool, ToolTypeCount> &Down,
                                                         const std::array<bool, ToolTypeCount> &Visible);
// The ranks of the buttons shown one at a time, as tables of kinds
// (TToolKindTable, tools/ToolKind_L.h).
struct TToolKindTable;
void ImgWndToolBtnKindTables(std::vector<TToolKindTable> &Out);
// Shows the window's tool buttons, releases all and presses the current
// type's (the Cursor's, made current, when the buffer offers no button of
// it; none for an image without a current type); the chooser button shows
// when the buffer offers more than four. In a single-window buffer only for
// the active image.
void ImgWndSyncToolButtons(PImgBuffer Buff, int32_t Index);
// The same without changing the current type: a new window's buttons.
void ImgWndShowToolButtons(PImgBuffer Buff, int32_t Index);
// Every selected image, the active one when none is, this one when the
// buffer has no active image.
QVector<int32_t> ImgWndSelectedOrActive(PImgBuffer Buff, int32_t Index);
// Ends a creation on the image, then makes ToolType current on every
// selected image (the active one when none is).
void ImgWndToolActivate(PImgBuffer Buff, int32_t Index, int32_t ToolType);
// Makes ToolType current on every selected image and arms a new tool where
// the image has none.
void ImgWndCreateModeIfActive(PImgBuffer Buff, int32_t Index, int32_t ToolType);
// A press on the tool button of ToolType in the image's window.
void ImgWndToolButtonPress(PImgBuffer Buff, int32_t Index, int32_t ToolType);
// Applies the buffer's panel switches (mode tool bar, bottom and search
// panels, tool panel) to every window it has.
void ImgBuffApplyPanels(PImgBuffer Buff);

// ---- repaint and caption ----
// Renders the visible part again and composes the window (tools, rulers,
// overlay, caption); nothing for a hidden window or, in a single-window
// buffer, an index other than the one shown.
void ImgWndRepaint(PImgBuffer Buff, int32_t Index);
// The same over the image as last rendered, without rendering.
void ImgWndRedrawOverlay(PImgBuffer Buff, int32_t Index);
// Render geometry: offsets (the first image column and row rendered), zoom
// code and factor, image part (inclusive image pixels) and destination
// (inclusive window pixels). False for an invalid index or without window.
bool ImgWndCalcRenderRect(PImgBuffer Buff, int32_t Index, int32_t &OffsX, int32_t &OffsY, int32_t &Zoom,
                          double &Factor, TRect &Part, TRect &Dest);
// Draws the tools and the zoom rectangle into the back buffer.
void ImgWndDrawTools(PImgBuffer Buff, int32_t Index, int32_t OffsX, int32_t OffsY, double Factor,
                     const TRect &Dest);
// "BUFFER1 [3] 100% : name".
QString ImgWndCaption(PImgBuffer Buff, int32_t Index);
// Repaints the Buffers window's preview panel, which frames the active
// image's shown part; empty until the program block installs it.
extern void (*ImgWndRepaintPreviewHook)();
void ImgWndPostRepaint(PImgBuffer Buff, int32_t Index);
void ImgWndPostRedrawOverlay(PImgBuffer Buff, int32_t Index);
// 2014 for the image and, unless single-window, every other visible window.
void ImgWndPostRepaintAll(PImgBuffer Buff, int32_t Index);
// Reaction to changed image data: list item, display range, preview, 1016
// and 1018.
void ImgOnDataChanged(PImgBuffer Buff, int32_t Index);
// Whether the brightness and contrast window shows (-1 true, 0 false); the
// hook is set by that window's module.
int32_t ImgBCFormShowing();
extern bool (*ImgBCFormShowingHook)();
// The program-wide render bitmap (-1 before the first repaint).
extern int32_t ImgWndRenderBmp;
// Module end: the render bitmap is freed.
void ImgWndDone();

// ---- zoom, fit and scrolling ----
// Re-places and resizes the window for its zoom; posts window event 2014 and
// buffer event 1007 when the zoom factor changed or Force is set. Skipped in
// a single-window buffer for any index but the active image.
void ImgWndUpdatePlacement(PImgBuffer Buff, int32_t Index, bool Force);
void ImgWndPlace(PImgBuffer Buff, int32_t Index);
// The zoom of an image read from a file that gave it none: the largest step
// up to 100 % at which its whole window fits the work area (the window's own
// place and panels when it has one, else the default place).
void ImgWndFitZoomToScreen(PImgBuffer Buff, int32_t Index);
// Zooms so that Rect (paint-box pixels) fills the window; rectangles of 3
// pixels or less in either direction are ignored.
void ImgWndZoomToRect(PImgBuffer Buff, int32_t Index, TRect Rect);
void ImgStoreZoom(PImgBuffer Buff, int32_t Index);
void ImgWndFitZoomCode(PImgBuffer Buff, int32_t Index);
void ImgWndCalcFitZoom(PImgBuffer Buff, int32_t Index);
void ImgWndSizeToImage(PImgBuffer Buff, int32_t Index);
void ImgWndOnResized(PImgBuffer Buff, int32_t Index);
void ImgWndCenterOn(PImgBuffer Buff, int32_t Index, int32_t X, int32_t Y);
// The part of the image, in image pixels (inclusive), that its window shows:
// the whole image without a window, (0, 0, 1, 1) for an invalid index.
void ImgWndGetVisibleRect(PImgBuffer Buff, int32_t Index, TRect &Rect);
void ImgWndDragScroll(PImgBuffer Buff, int32_t Index, int32_t X, int32_t Y);
void ImgSetZoomOne(PImgBuffer Buff, int32_t Index, int32_t Zoom);
void ImgBuffSetZoomAll(PImgBuffer Buff, int32_t Zoom, bool SelectedOnly);
// A ratio as a zoom code: below 2/3 a reduction, else the rounded
// enlargement (-1, 0 and 1 give 1), clamped to -24..24.
int32_t ImgWndRatioToCode(double Ratio);

// ---- rulers ----
// Paints both ruler boxes of the window for its visible part.
void ImgWndPaintRulers(PImgBuffer Buff, int32_t Index);
// Rulers of the image part Part (inclusive image pixels) into Target
// (inclusive canvas pixels); Size is the tick length and the font size.
void RulerDrawHorz(PImgBuffer Buff, int32_t Index, const TRect &Part, const TRect &Target, TCanvas &Canvas,
                   int32_t Size);
void RulerDrawVert(PImgBuffer Buff, int32_t Index, const TRect &Part, const TRect &Target, TCanvas &Canvas,
                   int32_t Size);
bool ImgBuffGetRulerVisible(PImgBuffer Buff);
// Lime and false for a buffer without images.
bool ImgBuffGetRulerColor(PImgBuffer Buff, uint32_t &Color);
void ImgWndSetRulersVisible(PImgBuffer Buff, int32_t Index, bool Toggle, bool Value);

// ---- microscope information strip ----
class TBitmap;
// Draws the strip across the bitmap's width and gives the bitmap the
// strip's height; false, the bitmap 0 x 0, when nothing is to be shown.
bool EmInfoDraw(PImgBuffer Buff, int32_t Index, TBitmap &Bmp, double Zoom, uint32_t Background,
                uint32_t Foreground);
// Whether the strip is shown in the buffer's windows.
bool EmInfoShown(PImgBuffer Buff);
void ImgWndPaintEmInfo(PImgBuffer Buff, int32_t Index);
void ImgWndSetEmInfoHeight(PImgBuffer Buff, int32_t Index);
// Appends the strip below the bitmap's content.
void EmInfoAppendToBitmap(PImgBuffer Buff, int32_t Index, double Zoom, TBitmap &Bmp);
void ImgBuffSetEmInfoVisible(PImgBuffer Buff, bool Visible);
void ImgWndToggleEmInfo(PImgBuffer Buff, int32_t Index, bool Toggle, bool Value);

// ---- snapshot ----
class QPicture;
// The whole image as the user sees it (rendered, tools or scale bar, overlay,
// rulers, strip) into Pic; a window is made for the call when the image has
// none. WholeRect and ImgRect are the picture and image rectangles.
bool ImgWndSnapshotAll(PImgBuffer Buff, int32_t Index, bool DrawTools, QPicture &Pic, TRect &WholeRect,
                       TRect &ImgRect, bool B, bool C);
// The visible part of the window; a new picture the caller owns.
bool ImgWndSnapshotVisible(PImgBuffer Buff, int32_t Index, QPicture *&Pic, int32_t &Width, int32_t &Height,
                           bool DrawTools, bool B, bool C, bool D);
void MetafileFree(QPicture *&Pic);

// ---- status texts ----
// Kind 0: the current tool readout's unit name translated in the section
// "ImgWnd"; kind 1: its coordinate text. InfoText for TextKind 0: "<$Magn$>"
// translated, ":" and EMSMagnification; 1: "<$HV$>:" translated and
// EMSHightVoltage / 1000; 2: "<$eV$>:" translated and EMSEnergy. Other kinds
// give empty texts; an invalid index leaves both texts untouched.
void ImgWndInfoTexts(PImgBuffer Buff, int32_t Index, int32_t Kind, int32_t TextKind, QString &Text,
                     QString &InfoText);
void ImgGetStatusTexts(PImgBuffer Buff, int32_t Index, int32_t UnitMode, int32_t ParamKind, QString &UnitText,
                       QString &ParamText);
QString ImgGetUnitsText(PImgBuffer Buff, int32_t Index, int32_t UnitMode);
QString ImgGetParamText(PImgBuffer Buff, int32_t Index, int32_t ParamKind);
// The units button ("1/" before the unit of FFT and centred images) and the
// status panels.
void ImgWndUpdateStatusTexts(PImgBuffer Buff, int32_t Index);
// The status bar's second panel shows the active tool's coordinates.
extern bool StatusShowToolCoord;
// ---- magnifier ----
// Each takes the image's magnifier, attached to its window; nothing for an
// invalid index or an image without one (ImgMagnShow creates it).
// Shows the magnifier (created 10 pixels right of and below the window's
// top-left corner) and renders it at once; Toggle hides a shown one. Nothing
// when the image's window is missing or hidden.
void ImgMagnShow(PImgBuffer Buff, int32_t Index, bool Toggle);
void ImgMagnHide(PImgBuffer Buff, int32_t Index);
// Renders the square around the Cursor tool and draws it when shown.
void ImgMagnRender(PImgBuffer Buff, int32_t Index);
// Enlarges the rendered part into the picture and draws the tools on it.
void ImgMagnDraw(PImgBuffer Buff, int32_t Index);
// Rebuilds the caption and status line of the image's magnifier window from
// the buffer's magnifier settings; nothing without a magnifier or Cursor.
void ImgMagnUpdateCaption(PImgBuffer Buff, int32_t Index);
void ImgMagnResetShown(PImgBuffer Buff, int32_t Index);
void ImgMagnSetBounds(PImgBuffer Buff, int32_t Index, int32_t Left, int32_t Top, int32_t Width, int32_t Height);
// Visible is -1 when shown, else 0; false without a magnifier.
bool ImgMagnGetBounds(PImgBuffer Buff, int32_t Index, int32_t &Left, int32_t &Top, int32_t &Width, int32_t &Height,
                      int32_t &Visible);
// The image rectangle of the last drawing (inclusive); (0, 0, 1, 1) without
// a magnifier.
void ImgMagnGetRect(PImgBuffer Buff, int32_t Index, TRect &Rect);
// The paint box's size; 1 x 1 and false without a magnifier, else true when
// both sides are positive.
bool ImgMagnGetBoxSize(PImgBuffer Buff, int32_t Index, int32_t &Width, int32_t &Height);
// A left click at (X, Y) of the paint box moves the Cursor tool by the
// distance from the box's centre in image pixels, when it stays inside.
void ImgMagnClickAt(PImgBuffer Buff, int32_t Index, int32_t X, int32_t Y);
// The render zoom code of a fit factor: 1, or a reduction below 1.0.
int32_t ImgMagnZoomCode(double Fit);

// ---- buffer preview ----
// Redraws the buffer's preview bitmap (hGlyphImg) from image Index over its
// displayed range; false for an index outside the buffer.
bool ImgUpdatePreview(PImgBuffer Buff, int32_t Index);
// Draws image Index into the dynamic bitmap Handle as an ImgPreviewSide
// square, centred and with its aspect kept, values Lo..Hi spread over the
// image's palette (colour images by channel; in threshold mode through the
// range palette, which still counts its histogram). 32 bits, alpha 255.
// False, the bitmap unchanged, for an invalid index or the handle -1; false
// with a black bitmap when the pixels cannot be read.
bool ImgPreviewBuild(PImgBuffer Buff, int32_t Index, double Lo, double Hi, int32_t Handle);
