#pragma once
// The window registry: every window of the program but the image windows is
// known by a GUID, with one table of windows per configuration slot. Each
// entry remembers the window's form once it exists, the function that creates
// it on demand and its placement, so that switching configuration can put
// every window back where that configuration had it. Main thread only.
//
// A form's options come from its Hint (the dynamic property "Hint", else its
// tool tip), the whole text matching:
//   "not store"     (exact case)  WndStorePlacements leaves its entry alone;
//   "not restore"   (any case)    applying a slot neither places, shows nor
//                                 hides it;
//   "position only" (any case)    applying a visible entry places it but does
//                                 not show it.
// The form's Tag is its dynamic property "Tag". Scroll positions are those of
// the form itself when it is a scroll area, or of its central widget when it
// is a main window whose central widget is one; other forms have none (0).
#include "services/WndFunc_H.h"
#include "services/WndPlace_L.h"

#include <QtCore/QMargins>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <vector>

class QIODevice;
class QWidget;
class TXMLConfig;

// ---- registry state ----
// A window of a layout's stacking order: an entry of the registry (Slot,
// Index), or a window outside it known by its key (an image window).
struct TWndStackTarget {
    int32_t Slot = -1;
    int32_t Index = -1;
    QString Key;
};
// One table per slot; empty until the first registration (or layout file)
// creates WndSlotCount empty tables.
extern std::vector<TArrWnd> WndTables;
// The one store of the stacking order: per slot, the windows shown when its
// layout was stored, bottom to top.
extern std::vector<std::vector<TWndStackTarget>> WndStackOrders;
// 12 at start.
extern int32_t WndSlotCount;
// The slot whose entries are live.
extern int32_t WndActiveSlot;

constexpr int32_t WndDefaultSlotCount = 12;

// Releases the tables and restores the start values (program end, tests).
void WndInit();
void WndDone();

// ---- registration ----
void WndSetSlotCount(int32_t N);
// Nothing for a null Form. Binds the form to its entry in every slot (found by
// name, else by GUID), adding one where there is none; an entry that already
// has a stored placement keeps it, an entry without one takes the form's.
void WndRegisterForm(QWidget *Form, const QString &GUID);
// Gives every slot an entry with this GUID that can create its window. Nothing
// when the active slot already has an entry with the GUID.
void WndRegisterCreator(const TCreateForm &CreateFunc, const QString &GUID);
// Applies the program-wide font growth to Form, then its entry of the active
// slot (the first one holding Form), when there is one.
void WndRestoreForm(QWidget *Form);
// Puts a new tool window's frame at Origin (the free work area's top-left,
// right of the Buffers window and below the main window), or a step right of
// and below the last window opened at a free place for the same origin while
// that one shows (cascade), when it covers nothing there. Else it goes beside
// Avoid (the window it belongs beside; by default the image window the user
// works in): right of it, else below, left, above, clear of the shown windows
// where the work area has room; else where it covers least of Avoid. Never
// over the kept-clear strip of a shown window (WndPropKeepClear) or the title
// bar of one, nor under or over a window kept on top (its own title bar least
// of all), while the area allows; never exactly on another window. Call it
// before WndRegisterForm: a stored place then still wins.
void WndPlaceNewForm(QWidget *Form, QPoint Origin, const QRect &Avoid = QRect());
// The program has set a shown window's size or place (a zoom, a change of
// mode), its pos() and size() Before until then: where that would hide what the
// user needs of the others, or leave its head under a window kept on top
// (the rule of a kept place), it is placed anew, unless it was so at Before
// already (where the user put it).
void WndKeepPlaceClear(QWidget *Form, const QRect &Before);
// Set by WndPlaceNewForm on a window not shown yet: what shows when it first
// shows may differ, so it is placed anew then, unless a stored place was
// applied to it since.
inline constexpr char WndPropFreePlace[] = "WndFreePlace";
// A window with this property (the object name of one of its children) keeps
// the strip from its frame's top to that child's bottom clear of windows
// opened at a free place: an image window's tool bars.
inline constexpr char WndPropKeepClear[] = "WndKeepClear";
// An image window: one with such a strip.
bool WndIsImageWindow(const QWidget *W);
// How windows stack (WndFunc_L_Stack.cpp): the desktop's rule, with the
// program raising only what the user opened or brought up. A window of the
// rule above is about to show (before it is mapped): while a start holds the
// stacking, what the start shows leaves the keyboard where the user is.
void WndStackShowing(QWidget *Form);
// It has shown: it comes to the front.
void WndStackShown(QWidget *Form);
// A window became the active one: an image window becomes the work window.
void WndStackActivated(QWidget *Form);
// The windows the active slot's layout brings back, bottom to top as stored.
std::vector<TWndStackTarget> WndRestoredOrder(int32_t Slot);
// The shown window a target stands for now (null while it has not shown);
// Taken: windows already given to other targets (two of one key).
QWidget *WndStackTargetForm(const TWndStackTarget &T, const std::vector<QWidget *> &Taken);
// The windows a layout brings back are stacked bottom to top, by raising
// them, never by activating them: once whoever applied the layout has shown
// what it shows (at once, or at WndStackRelease while a start holds the
// stacking) and the window manager has mapped those windows (WndStackSettle).
// A window of the order that has not shown by then does not come back by
// itself and has no place in it; a window the user opened or activated
// meanwhile stays above the order.
void WndStackRestored(const std::vector<TWndStackTarget> &BottomToTop);
void WndStackSettle();
// A start holds the stacking from when its first window shows until it has
// shown every window it opens itself (the layout's, the images it loads);
// meanwhile what it shows does not take the keyboard from the user.
void WndStackHold();
void WndStackRelease();
bool WndStackHeld();
// Whether Form showing or coming up now waits for the start: it holds the
// stacking. It shows without the keyboard, and its place waits for the
// order (a window the user opened meanwhile comes up then).
bool WndStackStartsOwn(const QWidget *Form);
// Whether a layout's windows are still waiting to be stacked.
bool WndStackPending();
// Forgets the order, the hold and the user's windows (WndInit).
void WndStackReset();
// The key a window outside the registry is known by across a restart: its
// property WndPropStackKey (a window of its own settings), else what the hook
// gives (an image window's buffer slot; set in ProgInstallHooks); empty for
// others.
extern std::function<QString(const QWidget *)> WndStackKeyHook;
inline constexpr char WndPropStackKey[] = "WndStackKey";
QString WndStackKey(const QWidget *W);
// A window with this property set is written to the layout file as hidden:
// what it shows does not outlive the program, so it does not come back at the
// next start (its place is kept all the same).
inline constexpr char WndPropNotReshown[] = "WndNotReshown";
// The image window the user works in: windows without a place open beside it
// (set when one is activated; by default any shown image window). Except is
// never the answer.
void WndSetWorkWindow(QWidget *Form);
QWidget *WndWorkWindow(const QWidget *Except = nullptr);
// The program's shown top-level windows, bottom to top.
std::vector<QWidget *> WndShownWindows();
// Moves a top-level window's frame to P, also before the window manager has
// framed it (the toolkit would place the client there).
void WndMoveFrame(QWidget *Form, QPoint P);

// ---- the place every window opens at ----
// Every window of the program opens whole inside the work area of its
// screen, below the main bar, and in front. Windows with the property
// SvcKeepPlace, the bar itself (SvcInstanceWindow), windows kept at the
// bottom, pop-ups and tool tips keep their own places.

// The available area of the screen holding most of the frame (the primary
// one when none does).
QRect WndScreenArea(const QRect &Frame);
// The work area a window with this frame opens in: the available area of the
// screen it mostly lies on (the primary one when it lies on none), below the
// main bar when the bar spans the top of that screen.
QRect WndWorkArea(const QRect &Frame);
// The frame's margins around the client area; before the window manager has
// framed the window, those of the main bar stand in for them (frameless
// windows have none).
QMargins WndFrameMargins(const QWidget *Form);
// Brings a top-level window whole into its work area: a sizeable window
// larger than the area shrinks to it first.
void WndKeepOnScreen(QWidget *Form);
// Where a window without a place of its own opens: right of the Buffers
// window and below the bar (the image windows' default origin).
extern QPoint WndFreeOrigin;
// The rule above for every window shown from now on (program start), and its
// end. Modal dialogs also go above the program's stay-on-top windows while
// they show.
void WndPlacementInstall();
void WndPlacementUninstall();

// ---- slots ----
// Slot -1 is the active slot; an invalid slot (or no tables) does nothing.
void WndStorePlacements(int32_t Slot);
// A valid Slot becomes the active one and each of its entries is applied in
// index order: entries marked visible are created when needed, placed and
// shown; the others are placed and hidden. Windows that would lie outside
// every present screen are brought back onto one.
void WndActivateSlot(int32_t Slot);
// Posts the window message to the form of every entry of the active slot that
// has one, in index order. Nothing when WParam is negative.
void WndPostToAll(int32_t Msg, int64_t WParam, int64_t LParam);
// 0 when a window that excludes this GUID's window is showing (each one with
// ShowMsg also tells the user), else -1.
int32_t WndCheckConflicts(const QString &GUID, bool ShowMsg);

// ---- window layout files ----
// Writes the XML layout file of one slot; nothing when Slot is not below the
// number of tables. Throws EPictoraError "Can not save file ..." on failure.
void WndSavePlacements(const QString &FileName, int32_t Slot);
// Reads the XML layout file of every slot (Pattern with the slot number,
// counted from 1, for the %d of its file name; FormatFileNumber) into the
// tables without applying them. True when at
// least one file had the root element.
bool WndLoadPlacements(const QString &Pattern);
// The windows of one slot's loaded layout document into its table; false when
// the document lacks the root element.
bool WndReadPlacements(const TXMLConfig &Cfg, int32_t Slot);
// Reads the older binary layout file of all slots (never written) and applies
// the active slot. False only when the file cannot be opened.
bool WndReadLegacyPlacements(const QString &FileName);
bool WndReadLegacyPlacements(QIODevice &Source);

// ---- the pieces the operations above are made of ----
// Removes every blank, upper-cases, then cuts at the first ":" and at the
// first "[" (each removing that character and the rest).
QString WndNormalizeFormName(const QString &Name);
// The last entry of the slot whose name (GUID) equals the text ignoring case;
// an empty text never matches.
bool WndFindByName(int32_t Slot, const QString &Name, int32_t &Index);
bool WndFindByGUID(int32_t Slot, const QString &GUID, int32_t &Index);
bool WndHasPlacement(int32_t Slot, int32_t Index);
// The entry of a valid slot for a window of this name and GUID: found by name,
// else by GUID when that entry has no form yet; a window of a kind whose entry
// already has a form gets a new entry sharing its create function; otherwise
// a new empty entry.
int32_t WndBindEntry(int32_t Slot, const QString &Name, const QString &GUID);
void WndRegisterInSlot(int32_t Slot, QWidget *Form, const QString &GUID);
void WndStoreEntry(int32_t Slot, int32_t Index);
void WndApplyEntry(int32_t Slot, int32_t Index);
// The three windows that exclude one another: 2 for each of them, else 0.
int32_t WndConflictCount(const QString &GUID);
// The I-th (0 or 1) GUID excluding this one; empty for other GUIDs.
QString WndConflictGUID(const QString &GUID, int32_t I);
void WndShowConflictMessage(const QString &GUID);
// Form name of a record of the older layout file: ANSI upper case, cut at "_".
QString WndLegacyFormName(const QByteArray &Ansi);

// The form's options and values as the registry reads them.
QString WndFormHint(const QWidget *Form);
// Sets the hint the options above are read from (for forms made elsewhere).
void WndSetFormHint(QWidget *Form, const QString &Hint);
int32_t WndFormTag(const QWidget *Form);
void WndSetFormTag(QWidget *Form, int32_t Tag);
// Sizeable unless its size is fixed.
bool WndFormIsSizeable(const QWidget *Form);
