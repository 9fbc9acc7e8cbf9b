#pragma once
// The window and control services of the service library that need widgets:
// modifier keys, stepping numbers in edit boxes, tool-button glyphs, disabling
// a panel with its children, centring and ordering the program's windows, the
// single-instance request of a second start, brightness and contrast sliders,
// "Stay on top", font families, a file's properties and the program's windows
// in stacking order. Main thread only.
//
// The program's windows are its top-level widgets other than popups, tool
// tips and the desktop. Their stacking order is the order in which they were
// last shown, activated or raised through these services, topmost first;
// windows that stay on top come before the others.
#include "services/ScaleFormUtils_L.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class QAbstractButton;
class QAction;
class QImage;
class QLineEdit;
class QScrollBar;
class QSlider;
class QWidget;

// Starts following the program's windows (their stacking order); ends it.
void SvcCtrlInit();
void SvcCtrlDone();

// ---- modifier keys ----
// Seam for tests: answers the keyboard modifiers held now; empty in the
// program, where the platform is asked.
extern std::function<Qt::KeyboardModifiers()> SvcKeyboardModifiersHook;
// Either Ctrl key is down.
bool SvcIsCtrlDown();
// Either Shift key is down.
bool SvcIsShiftDown();
// Either Alt key is down.
bool SvcIsAltDown();

// ---- edit boxes ----
// Value := the integer in the edit's text + Step, held to Lo..Hi; the edit
// then shows Value. Text that is no integer counts as Lo. Nothing for a null
// edit.
void SvcEditStepValue(QLineEdit *Edit, int32_t Lo, int32_t Hi, int32_t Step, int32_t &Value);
// The same for an edit box with a label beside it (the label is its buddy).
void SvcLabeledEditStepValue(QLineEdit *Edit, int32_t Lo, int32_t Hi, int32_t Step, int32_t &Value);

// ---- tool-button glyphs (the button's icon at its icon size) ----
// Replaces every pixel of one colour (0x00BBGGRR) by another in an image. The
// image library installs it; without it glyph colours stay as they are.
using TSvcReplaceColor = void (*)(uint32_t OldColor, uint32_t NewColor, QImage *Bitmap);
extern TSvcReplaceColor SvcReplaceColorHook;
// Sets the button's text colour, repaints it and replaces OldColor by NewColor
// in its glyph. Nothing for a null button.
void SvcSetButtonColors(QAbstractButton *Button, uint32_t FontColor, uint32_t OldColor, uint32_t NewColor);
// The button's glyph becomes image Index of the list. Nothing when either is
// null or the list has no such image.
void SvcSetButtonGlyph(QAbstractButton *Button, const TImageList *ImageList, int32_t Index);
// Stores Flag as 1 or 0 in the button's "Tag" property; with 1 replaces
// ColorA by ColorB in the glyph, with 0 ColorB by ColorA.
void SvcToggleButtonGlyph(QAbstractButton *Button, uint32_t ColorA, uint32_t ColorB, bool Flag);
// A button that shows a state: stores Down as 1 or 0 in its "Tag" and, when
// that changes the state, swaps the two colours of its glyph so that it looks
// pressed or released (a checkable button is checked with it).
void BtnSetToggleGlyph(QAbstractButton *Button, uint32_t ColorA, uint32_t ColorB, bool Down);

// ---- controls and forms ----
// Control's own enabled state becomes Flag; every control inside it, at any
// depth, is disabled (windows of their own are left alone).
void SvcDisableChildControls(QWidget *Control, bool Flag);
// Enables Control and every control inside it.
void SvcEnableControls(QWidget *Control);
// Centres the program's windows on the primary screen's work area and raises
// them, all of them or (OnlyVisible) the visible ones; frameless windows and
// those with the property SvcKeepPlace set stay where they are.
void SvcCenterForms(bool OnlyVisible);
inline constexpr char SvcKeepPlace[] = "KeepPlace";
// Raises the visible and enabled windows other than the active one, keeping
// their order, and then the active one, so that it ends on top.
void SvcBringFormsToFront();

// ---- single instance ----
// A second start finds the first through a local socket named for the
// program (the application name), the Caption and the user. The first
// instance listens; the second asks it to bring its window up.

// The socket's full path for this program, Caption and user.
QString SvcInstanceServerName(const QString &Caption);
// The longest path a local socket takes, in bytes.
inline constexpr qsizetype SvcInstancePathMax = 107;
// The window a second start brings up; when null, the program's topmost
// window.
extern QPointer<QWidget> SvcInstanceWindow;
// Asks the instance listening for Caption to bring its window up and hands
// it CmdLine (the second start's arguments). True when it was reached;
// false when none listens (names compare with case).
bool SvcActivateInstance(const QString &Caption, const QString &CmdLine = {});
// The request: "activate\n", the byte count of CmdLine's UTF-16LE text as 4
// little-endian bytes, then the text. A count above SvcInstanceTextMax or an
// odd one is refused.
inline constexpr int32_t SvcInstanceTextMax = 256 * 1024;
QByteArray SvcInstanceRequest(const QString &CmdLine);
enum class TSvcRequest { Incomplete, Done, Refused };
// Reads a request from the start of Bytes, never past its count.
TSvcRequest SvcParseInstanceRequest(const QByteArray &Bytes, QString &CmdLine);
// Told on the main thread of the first instance when a request carried a
// command line (not empty).
extern std::function<void(const QString &CmdLine)> SvcInstanceCmdLineHook;
// Listens for later starts. False when another instance already listens or
// the socket cannot be made; a socket left behind by an ended instance is
// taken over.
bool SvcInstanceListen(const QString &Caption);
void SvcInstanceStop();

// ---- brightness and contrast sliders ----
// Position (200..0) of a brightness bar: 200 when the centre of the display
// range Lo..Hi is at or below DataMin, 0 at or above DataMax, linear between.
int32_t SvcBrightnessPosition(double DataMin, double DataMax, double Lo, double Hi);
// Position (200..0) of a contrast bar: 200 when the display range is 1/256 of
// the data range or narrower, 0 when it spans the whole data range.
// Both give the middle, 100, when either range or its width is not finite.
int32_t SvcContrastPosition(double DataMin, double DataMax, double Lo, double Hi);
// Set the bar to that position without firing its change signals. Nothing
// while the user drags the bar or when it already stands there.
void SvcScrollBarSetBrightness(QScrollBar *Bar, double DataMin, double DataMax, double Lo, double Hi);
void SvcTrackBarSetBrightness(QSlider *Bar, double DataMin, double DataMax, double Lo, double Hi);
void SvcScrollBarSetContrast(QScrollBar *Bar, double DataMin, double DataMax, double Lo, double Hi);
void SvcTrackBarSetContrast(QSlider *Bar, double DataMin, double DataMax, double Lo, double Hi);

// ---- stay on top ----
// The window message of a window-menu command (WParam: the command) and the
// command of the "Stay on top" item.
constexpr int32_t WM_SYSCOMMAND = 0x0112;
constexpr int32_t SvcStayOnTopCmd = 30583;
// The window menu the title bar's menu stands in for is the form's own
// context menu: appends a separator and the checkable item "<$Stay on top$>"
// (translated, the form's name as section) to the form's actions and shows
// them on a right click where no control has a menu of its own. Choosing it
// sends WM_SYSCOMMAND with SvcStayOnTopCmd to the form, whose handler calls
// SvcToggleStayOnTop. Nothing for null or a form that has the item.
void SvcAddStayOnTopMenu(QWidget *Form);
// The form's "Stay on top" item (for its other menus too); null when none.
QAction *SvcStayOnTopAction(const QWidget *Form);
// Flips OnTop; the window stays on top of the others when it is now true,
// else not, without moving it or taking the focus; the item's check follows.
void SvcToggleStayOnTop(QWidget *Form, bool &OnTop);
// Gives Form the window flags Flags. Qt hides a shown window for that; it
// comes back where it was, active again only when it was the active window,
// so that a window the user opened meanwhile keeps the focus.
void SvcSetWindowFlags(QWidget *Form, Qt::WindowFlags Flags);

// ---- fonts and files ----
// Appends the scalable (outline) font families, in the platform's order,
// without clearing List.
void SvcListFonts(QStringList &List);
// Shows a window with the file's properties (name, folder, type, size, dates,
// permissions) over Owner. False for a missing file.
bool SvcShowFileProperties(QWidget *Owner, const QString &FileName);

// ---- the program's windows in stacking order ----
struct TWndInfo {
    QPointer<QWidget> WndHandle;
    QString Title;     // the window title
    QString ClassName; // the class of the form
    int32_t Visible = 0; // LongBool
};

// Directions of SvcCollectProcessWindows.
constexpr int32_t GW_HWNDNEXT = 2; // downwards
constexpr int32_t GW_HWNDPREV = 3; // upwards

// The program's windows, topmost first.
std::vector<QWidget *> SvcWindowStack();
// Shows the window in front and active; a minimised one comes back as it was
// before (a maximised one stays maximised).
void SvcBringUpForm(QWidget *Form);
// Raises the window and puts it first in SvcWindowStack, without activating it.
void SvcRaiseForm(QWidget *Form);
// The same for a shown window the user did not ask for but whose place is
// known (a layout's order): asked of the window manager as a pager asks, so
// that it holds also for a window that has not had the keyboard.
void SvcRestackForm(QWidget *Form);
void SvcGetWndInfo(QWidget *Wnd, TWndInfo &Info);
// Appends the windows met stepping from Wnd in Direction (Wnd itself not),
// with OnlyVisible only the visible ones. Nothing for a window the program
// does not have.
void SvcCollectProcessWindows(int32_t Direction, QWidget *Wnd, bool OnlyVisible, std::vector<TWndInfo> &List);
// Empties List, then the windows above Wnd topmost first, Wnd itself (always),
// the windows below it: the program's windows from top to bottom.
void SvcListProcessWindows(QWidget *Wnd, bool OnlyVisible, std::vector<TWndInfo> &List);
