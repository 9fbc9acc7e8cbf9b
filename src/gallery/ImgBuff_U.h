#pragma once
// The logic behind the Buffers window: operations on the images of a buffer
// (calculator, statistics reports, window layout, window and film modes,
// contrast and histogram steps). Widget-free: what the window shows comes
// from the functions here and reaches it through the buffer's events. Main
// thread only.
#include "core/Img_H.h"
#include "core/Type_H.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <cstdint>
#include <functional>
#include <vector>

// ---------------------------------------------------------------------------
// Image calculator.

enum TImgCalcOp : int32_t {
    icoCopy = 0, // Img1 -> Result
    icoAdd = 1,
    icoSub = 2,
    icoMul = 3,
    icoDiv = 4,
    icoNeg = 5, // (min + max) - Img1
};

// Combines images of Buff into image Result: a copy of Img1, Img1 with Img2
// (SecondIsImage) or with Value pixel by pixel, or Img1 inverted within its
// range. The result takes Img1's size; with Img2 its type is that of
// ImgCalcResultType and its pixel-width flag follows (the image-type bits
// stay), with a fractional Value it becomes Double. False, with a message
// where the user can act on it, when refused: an invalid Img1 or Result,
// COPY onto itself, a locked Result, an invalid Img2 or one of another size.
// The result may be an operand: operands are read before the result changes.
// Posts 1003, 1011 and 1005 for the result.
bool ImgBuffCalculate(PImgBuffer Buff, int32_t Img1, int32_t Img2, int32_t Result, int32_t Operation,
                      bool SecondIsImage, double Value);
// The item type of Img1 op Img2: t1 when equal, else the larger type code.
int32_t ImgCalcResultType(int32_t Type1, int32_t Type2);

// ---------------------------------------------------------------------------
// Statistics reports: whole-image statistics as a table in the text window
// (TxtBuffAddTable). Numbers have precision 7 and DigitsPrecision decimals,
// trailing zeros cut; the positions of the extremes are metric in the default
// unit, the centres of mass pixels.

// The active image: 2 x 13 (monochrome) or 5 x 14 (colour: I, R, G, B)
// cells. A monochrome image keeps minimum, maximum, mean and sum in its data
// header. Posts 1006. Nothing for an invalid active index.
void ImgBuffStatReportActive(PImgBuffer Buff);
// The selected images side by side, 13 columns: one row each, four for a
// colour image (I, R, G, B). Nothing with fewer than two selected.
void ImgBuffStatReportSelected(PImgBuffer Buff);
// The statistics command: the active image's statistics are measured again,
// then the active image is reported, or the selected ones when two or more
// are selected.
void ImgBuffStatReport(PImgBuffer Buff);

// ---------------------------------------------------------------------------
// Window layout.

// The grid of N equal square cells for a W x H area: false, with zeros, for
// an empty area or N below 1.
bool WndTileGrid(int32_t W, int32_t H, int32_t N, int32_t &Cols, int32_t &Rows, int32_t &Cell);
// The work areas of the screens, the primary first. The default asks the
// platform; tests replace it.
extern std::function<std::vector<TRect>()> ImgBuffScreensHook;
// Where layouts go (right and bottom exclusive): the second screen's work
// area when there are two or more, else the primary's size less the default
// origin of image windows, from that origin on.
TRect ImgBuffLayoutArea();
// The window limit of layouts: ProgSettings.MaxImgWndNum within
// 1..MaxImgWndNumCap.
int32_t ImgBuffMaxWindows();
// Lays out the windows of all images (All) or of the selected ones as a tile
// grid (Tile) or as cascades. Refuses "<$Selected images not found!$>"; asks
// before more windows than ImgBuffMaxWindows. An area too small for one cell
// or step, or a buffer in one-window mode, lays out nothing. Event posting is
// off while the windows are made and zoomed, and on again (also after an
// exception) before they are placed.
void ImgBuffArrangeWindows(PImgBuffer Buff, bool Tile, bool All);

// ---------------------------------------------------------------------------
// Window modes and film mode.

// Leaves or enters one-window mode (image 0's window shows the active image)
// from the Buffers window's button: image 0 becomes active, the mode is
// applied, leaving it stores the one window's place in the active
// configuration, film mode ends and 1055 is posted. Nothing when the buffer
// is in that mode already.
void ImgBuffSwitchSingleWindow(PImgBuffer Buff, bool Single);
// The mode change itself (also called when a configuration is applied).
void ImgBuffApplyWindowMode(PImgBuffer Buff, bool Single);
// Film mode of the current buffer. Switching on is refused, with a message,
// while a scan runs or outside one-window mode; false then.
bool ImgBuffSetFilmMode(bool On);
// The film's frame period: 1 / FramesPerSecond seconds, 1/18 s for a rate of
// 0 (or one that gives no finite period).
double ImgBuffFilmPeriodMs(double FramesPerSecond);
// Whether a frame is due at tick Now (milliseconds, modulo 2^32: a counter
// that wrapped still counts forward); a due frame becomes the last.
bool ImgBuffFilmFrameDue(PImgBuffer Buff, uint32_t Now);

// ---------------------------------------------------------------------------
// Contrast mode and the histogram panel.

// The contrast combo's change: the active image's Cursor tool takes the
// mode's display type (4 Magnifier: 4; 5 Cursor: the last type when 0 or 1,
// else 1; 6 Column: 2; 7 Line: 3), the buffer takes the mode and the active
// image its display range (the tool modes 5, 6, 7 and 9 with the flag set);
// mode 4 shows the magnifier (ImgBuffMagnShowHook).
void ImgBuffChangeContrastMode(PImgBuffer Buff, int32_t Mode);
// Shows the image's magnifier; empty until the program installs it.
extern std::function<void(PImgBuffer, int32_t)> ImgBuffMagnShowHook;

// The texts of the range edits: the display range's minimum, centre and
// maximum as integers, and the same as percent of 2^NumBits. A value beyond
// the integers saturates, NaN shows as "NaN".
struct TImgBuffRangeTexts {
    QString Min, Centre, Max;
    QString PercentMin, PercentCentre, PercentMax;
};
// False, with empty texts, for an invalid active index.
bool ImgBuffRangeTexts(PImgBuffer Buff, TImgBuffRangeTexts &Texts);

// A histogram step (modes 10..15) or a range (Set, modes 0..2) on the
// selected images, or the active one when none is selected: each gets its
// display range from Min and Max (Set) or by the mode, then 2014, 1016 and
// 1018 are posted for it. The buffer keeps its contrast mode. A call while
// one runs does nothing.
void ImgBuffHistogAction(PImgBuffer Buff, int32_t Mode, bool Set, double Min, double Max);

// The histogram picture of the active image's view histogram: 256 columns
// (Scale maps a bin to its column) by Height rows on Face, one black line per
// bin 1..254, a bin of all 256 bins' counts reaching the top; red marks at
// the middle. Posts
// 1037 before and 1038 after. A null image for an invalid active index or
// Height below 1.
QImage ImgBuffHistogramImage(PImgBuffer Buff, int32_t Height, const std::function<int32_t(int32_t)> &Scale,
                             uint32_t Face);

// Asks the Buffers window, when there is one, to paint its histogram panel
// again; the panel takes its picture and range texts only while it paints.
void ImgBuffRepaintHistogram();

// ---------------------------------------------------------------------------
// Image operations of the Buffers window. An index below 0 means the active
// image; an index beyond the last image does nothing (false).

// Empties the image at the default size and posts 1013 and 2014; a locked
// image is refused with "<$Can not clear locked image!$>".
bool ImgBuffClearImage(PImgBuffer Buff, int32_t Index);
// Converts the image's pixels to ItemType; false, silently, for a locked or
// empty image. Sends 1005 and 1040.
bool ImgBuffConvertImage(PImgBuffer Buff, int32_t Index, int32_t ItemType);
// Asks for a snapshot of the image's window (1065); the result of the post.
bool ImgBuffSnapshot(PImgBuffer Buff, int32_t Index);
// Marks the selected images, or the active one, as Kind: 0 normal, 0x20000
// diffraction or 0x8000 Fourier (the other type bit is cleared); posts 2014,
// 1005 and 1007 for the active image.
void ImgBuffSetImageType(PImgBuffer Buff, int32_t Kind);

// The list's item height after a change of its options; with Recalc and the
// list preview on, every image with data gets its preview from its
// statistics.
void ImgBuffUpdateListItemHeight(PImgBuffer Buff, bool Recalc);

// The scan menu: each posts its event on the buffer's channel for the active
// image. ImgBuffSetScanTarget takes image 0 for an index beyond the last.
void ImgBuffSetScanTarget(PImgBuffer Buff, int32_t Index);
bool ImgBuffPostScanStart(PImgBuffer Buff, int32_t Mode);
bool ImgBuffPostScanSync(PImgBuffer Buff, bool On);
bool ImgBuffPostScanCycle(PImgBuffer Buff, bool Limited, int32_t Count);
bool ImgBuffPostScanSeries(PImgBuffer Buff, bool On);
bool ImgBuffPostScanLimitCount(PImgBuffer Buff);

// ---------------------------------------------------------------------------
// The Buffers window's preview panel.

// Asks the Buffers window to repaint its preview panel; the window installs
// ImgBuffRepaintPreviewHook while it shows that panel.
void ImgBuffRepaintPreview();
extern std::function<void()> ImgBuffRepaintPreviewHook;

// ---------------------------------------------------------------------------
// The contrast combo of the Buffers window, as its list of items.

// The ten designed items: the captions of the contrast modes 0..9.
QStringList ImgBuffContrastItems();
// The item the combo shows for Buff's contrast mode: ContrastMode, or 5 when
// it is not below Count. False, Index unchanged, for a buffer whose name is
// not the current buffer's (letter case aside).
bool ImgBuffShowContrastMode(PImgBuffer Buff, int32_t Count, int32_t &Index);
// Show: 8 items get the translated "<$Handy$>" appended; hide: of 9 items
// the ninth goes and item 5 is selected. Any other count (the ten designed
// items) is left alone.
void ImgBuffSetHandyEntry(QStringList &Items, int32_t &Current, bool Show);

// ---------------------------------------------------------------------------
// The Buffers window's image list: what mouse, keys, wheel and drops do to
// the marks and images, apart from the widgets that report them.

// The window's own shortcuts, taken before the focused control: Ctrl+C or
// Ctrl+Insert copy the active image, Ctrl+V or Shift+Insert paste into it.
// A text field that has the focus keeps these keys for its own text.
enum class TImgBuffWndKey { None, Copy, Paste };
TImgBuffWndKey ImgBuffWindowKey(int Key, Qt::KeyboardModifiers Mods, bool FocusIsText);

// The image the wheel goes to from the active one (Delta < 0 down to the
// next); -1 at either end or for an empty buffer.
int32_t ImgBuffWheelTarget(PImgBuffer Buff, int Delta);

// "Lock/Unlock": with marks, unlocks all marked ones when any is locked,
// else locks them all; without marks inverts the active image's lock.
void ImgBuffToggleLocks(PImgBuffer Buff);
// Inverts one image's mark and repaints the list.
void ImgBuffToggleSelected(PImgBuffer Buff, int32_t Index);

// Mouse-down on Item with exactly the left button (no Shift, Ctrl or Alt)
// and Item not marked: all marks go. A press on a marked item keeps them so
// that the marked set can be dragged.
void ImgListMouseDownMarks(PImgBuffer Buff, int32_t Item, Qt::MouseButton Button, Qt::KeyboardModifiers Mods);
// Mouse-up: the right button opens the popup menu (true, marks untouched);
// Shift marks exactly Anchor..Item, Ctrl inverts Item's mark, otherwise all
// marks go. Posts 1076 with -1 after Shift or Ctrl while marks remain.
bool ImgListMouseUpMarks(PImgBuffer Buff, int32_t Item, int32_t Anchor, Qt::MouseButton Button,
                         Qt::KeyboardModifiers Mods);

// What a key does in the list. Down: the key-down table; Up: the key-up
// table (EditorOpen: the rename editor shows).
enum class TImgListKey {
    None,
    MarkCurrent, // exactly Shift + Up/Down on key-down
    MoveUp,      // exactly Ctrl + Up
    MoveDown,    // exactly Ctrl + Down
    SelectAll,   // exactly Ctrl + A
    Delete,      // exactly Ctrl + Delete: no question
    ShowWindow,  // Enter
    Rename,      // F2
    ZoomIn,      // keypad +
    ZoomOut,     // keypad -
    Clear,       // Delete: asks first
    Activate,    // Up or Down released
};
TImgListKey ImgListKeyDown(int Key, Qt::KeyboardModifiers Mods);
TImgListKey ImgListKeyUp(int Key, Qt::KeyboardModifiers Mods, bool EditorOpen);

// The tools balloon of an item: its title and one line per counted tool
// type; false when the image has no more tools than its permanent ones.
bool ImgListToolsHint(PImgBuffer Buff, int32_t Index, QString &Title, QString &Lines);
// The hover hint: name, exposure in ms and bits.
QString ImgListItemHint(PImgBuffer Buff, int32_t Index);

// Where a drop lands: Item, the item under the cursor, or -1 below the
// items; then images go from the active image on and files from the last.
int32_t ImgListDropTarget(PImgBuffer Buff, int32_t Item, bool Files);
// Copies the images a dropped reference names into Buff from Target on, one
// image each, until the last image. The images of Buff itself are copied
// only when Confirm agrees (unless Alt is held). Every source is read before
// any image is written, so that sources among the targets arrive unchanged.
// Posts 1057 and 1005 for each image replaced. The number of images copied;
// -1 when the text is no reference or the question was refused.
int32_t ImgBuffDropImages(PImgBuffer Buff, const QString &Text, int32_t Target, bool Alt,
                          const std::function<bool()> &Confirm);
// Opens dropped files into Buff from Target on: ImgFileOpenList takes the
// names (each at most ImgBuffDropNameMax characters, longer ones left out)
// and Open is called with ImgFileOpenListMarker; without Open, ImgFileOpen.
// False when no name remains.
constexpr int32_t ImgBuffDropNameMax = 30000;
using TImgBuffOpenFiles = std::function<bool(PImgBuffer, int32_t Index, const QString &Marker)>;
bool ImgBuffDropFiles(PImgBuffer Buff, const QStringList &Files, int32_t Target,
                      const TImgBuffOpenFiles &Open = nullptr);

// ---------------------------------------------------------------------------
// Renaming images.

// The characters a name may not hold, in order, and the list as the error
// balloon shows it.
QString ImgNameInvalidChars();
QString ImgNameInvalidCharsText();
// The 1-based position of the first invalid character; 0 when none.
int32_t NameFindInvalidChar(const QString &Text);

// Modes of the in-place editor.
enum TImgRenameMode : int32_t {
    irmAllUnlocked = 0, // text + number of every unlocked image
    irmMarked = 1,      // marked unlocked images, running number ("#N" starts it)
    irmActive = 2,      // the active image
    irmUnmarked = 3,    // text + number of every unmarked unlocked image
};
// Why a text was refused: Position characters measure the balloon's place.
struct TImgRenameError {
    QString Title, Description;
    int32_t Position = 0;
};
// The editor's commit. False, with Error filled and nothing renamed, for an
// invalid character or (mode 1) "#" not followed by an integer. Images that
// are renamed get their window's overlays redrawn.
bool ImgBuffRenameCommit(PImgBuffer Buff, int32_t Mode, const QString &Text, TImgRenameError &Error);
// Up or Down in mode 2: the active image takes Text and the neighbour
// becomes active. False, nothing stored, at either end, for a locked active
// image, or with Error filled for a text that would be refused on Enter.
bool ImgBuffRenameStep(PImgBuffer Buff, const QString &Text, bool Up, TImgRenameError &Error);

// ---------------------------------------------------------------------------
// The buffer dialogs.

// The largest buffer length the length dialog accepts, as the Settings
// dialog's.
constexpr int32_t ImgBuffMaxLength = 32767;
constexpr int32_t ImgBuffLengthNotNumber = INT32_MIN;
// The typed length: ImgBuffLengthNotNumber for a text that is no integer;
// 0 (an illegal size) for a length below 1 or above ImgBuffMaxLength.
int32_t ImgBuffLengthFromText(const QString &Text);
// The typed frames per second, either decimal separator; false, Rate
// unchanged, for a text that is no finite number.
bool ImgBuffFrameRateFromText(QString Text, double &Rate);

// ---------------------------------------------------------------------------
// What the Buffers window asks of the program: the program installs these.

// Posts (Send: sends) a command on the program's command channel; false
// while unset.
extern std::function<bool(int32_t Id, intptr_t nPrm1, intptr_t nPrm2, double fPrm5, double fPrm6, bool Send)>
    ImgBuffCommandHook;
bool ImgBuffCommand(int32_t Id, intptr_t nPrm1, intptr_t nPrm2, double fPrm5 = 0, double fPrm6 = 0,
                    bool Send = false);
// The program's registry key, under which the recent files are kept.
extern std::function<QString()> ImgBuffProgRegKeyHook;
