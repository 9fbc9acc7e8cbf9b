#pragma once
// The images of a buffer as a list: changing their number and size under the
// lock marks, the selection marks and searches over both marks, which image
// is active, exchanging two slots, the Buffers window's image list (items,
// drawing, count fields), the frame rate, and the image-reference text that
// carries a buffer and image indexes through the clipboard and drag and drop.
// Main thread only.
//
// Image references: "IMG;<count>;$<buffer id>;" followed by "<index>;" per
// image. The buffer id is the buffer's RefId in hexadecimal (eight digits at
// least), issued the first time a reference to it is written; a reader only
// ever gets back a buffer that is alive and images that exist.
#include "core/Img_H.h"

#include <QtCore/QString>
#include <QtCore/QVector>
#include <cstdint>

class QFont;
class TCanvas;

// Windows ImgBuffCreateWindows opens at most.
constexpr int32_t ImgBuffMaxNewWindows = 40;
// Frame rate of a buffer given a rate of (about) zero.
constexpr double ImgBuffDefFrameRate = 18.0;

// Position of an item type in DefImgDataTypes (the types offered for
// buffers), -1 when absent; the type at a position, Word16 outside the table.
int32_t ImgDataTypeIndex(int32_t Type);
int32_t ImgDataTypeByIndex(int32_t Position);

// ---------------------------------------------------------------------------
// Number and size of the images.

// Empty when the buffer may take Count images; otherwise the translated
// refusal ("Can not resize buffer!", CR, "Unlock images."). Refused when an
// image that would be cut off is locked, or, with CheckAllLocks or
// DataTypeChanged, when any image is locked.
QString ImgBuffCheckResize(PImgBuffer Buff, int32_t Count, bool CheckAllLocks,
                           bool DataTypeChanged);
// Shows a refusal in the error box and changes nothing (false). Otherwise
// resizes the buffer, opens the windows of the selected images, brings the
// list up to date, keeps the active index inside the buffer and sends
// EvtBufResized. False also when a new image got no data arrays.
bool ImgBuffSetSize(PImgBuffer Buff, int32_t Count, int32_t Width, int32_t Height,
                    bool CheckAllLocks, bool DataTypeChanged);
// Every image to Width x Height, the item type kept; stops at the first
// image that refuses (a locked one), leaving those before it resized.
bool ImgBuffResizeAll(PImgBuffer Buff, int32_t Width, int32_t Height);
// Clears every image (or the selected ones) to the default size.
void ImgBuffClearAll(PImgBuffer Buff, bool SelectedOnly);
// Index -1: the selected images (locked ones are deselected and kept), or
// the active image when none is selected. Locked images stay, and so does
// the last image of the buffer. Always true.
bool ImgBuffDeleteImages(PImgBuffer Buff, int32_t Index);
// One more image of the active sensor's size.
bool ImgBuffAddImage(PImgBuffer Buff);
// Images with data, unlocked and never saved are named after Pattern
// ("Base" or "Base#First"): Base and index + First.
void ImgBuffRenameUnsaved(PImgBuffer Buff, const QString &Pattern);

// ---------------------------------------------------------------------------
// Selection and lock searches. FromIndex below 0 counts as 0.

bool ImgIsSelected(PImgBuffer Buff, int32_t Index);
void ImgSetSelected(PImgBuffer Buff, int32_t Index, bool Value);
void ImgBuffSetSelectedFrom(PImgBuffer Buff, bool Value, int32_t FromIndex);
void ImgBuffInvertSelectionFrom(PImgBuffer Buff, int32_t FromIndex);
int32_t ImgBuffCountSelected(PImgBuffer Buff, int32_t FromIndex);
// UpToFirstLocked: the images from FromIndex before the first locked one;
// otherwise the unlocked images from FromIndex on.
int32_t ImgBuffCountUnlocked(PImgBuffer Buff, int32_t FromIndex, bool UpToFirstLocked);
// The first selected image after AfterIndex (no wrap); Index -1 when none.
bool ImgBuffFindNextSelected(PImgBuffer Buff, int32_t AfterIndex, int32_t &Index);
// The next image after Index whose lock (selection) mark equals the wanted
// one. The lock search always starts again at image 0 past the end; the
// selection search only with Wrap. With Wrap the images before the start
// are tried last. Index is left alone when nothing matches.
bool ImgBuffFindNextByLock(PImgBuffer Buff, int32_t &Index, bool Locked, bool Wrap);
bool ImgBuffFindNextBySelection(PImgBuffer Buff, int32_t &Index, bool Selected, bool Wrap);
// The first image from FromIndex whose selection mark equals Selected; -1
// when there is none.
int32_t ImgBuffFindBySelection(PImgBuffer Buff, bool Selected, int32_t FromIndex);
// The selected indexes in ascending order, or just the active index.
QVector<int32_t> ImgBuffGetSelectedList(PImgBuffer Buff);

// ---------------------------------------------------------------------------
// Windows, frame rate, activation and order.

// All, or the selected images (nothing when none is selected).
void ImgBuffHideWindows(PImgBuffer Buff, bool All);
// In index order, at most ImgBuffMaxNewWindows.
void ImgBuffCreateWindows(PImgBuffer Buff, bool All);
void ImgBuffSetFrameRate(PImgBuffer Buff, double Rate);
double ImgBuffGetFrameRate(PImgBuffer Buff);

// Index below 0 means the active image; others are clamped into the buffer.
// Makes it active and shows it in the list and the window. Nothing for a
// buffer without images.
void ImgBuffSelect(PImgBuffer Buff, int32_t Index);
// Nothing when Index is the active image already or the buffer is empty.
// Selects the image; a single-window buffer hands it the zoom, tool type
// and cursor flags of the image it replaces; Mode 1 shows its window. Posts
// EvtBufImgActivated, EvtBufToolChanged and EvtBufStatusChanged.
void ImgBuffActivate(PImgBuffer Buff, int32_t Index, int32_t Mode);
// The active image once more, with every event of an activation, for those
// that show what it holds now (after a paste). Nothing for an empty buffer.
void ImgBuffActivateAgain(PImgBuffer Buff);
// Exchanges two slots whole (data, headers, tools, marks) while each window
// stays in its slot. Nothing when I or J is outside the buffer or I == J.
void ImgBuffSwapImages(PImgBuffer Buff, int32_t I, int32_t J);
void ImgBuffMoveImageUp(PImgBuffer Buff, int32_t I);
void ImgBuffMoveImageDown(PImgBuffer Buff, int32_t I);

// ---------------------------------------------------------------------------
// The Buffers window's list (ImgList, a QListWidget) and its fields.
// ImgListItemRects hold the items' rectangles in list coordinates, right and
// bottom one past the last pixel; the list's item delegate records them.

void ImgBuffUpdateCountEdit(PImgBuffer Buff);
// Makes Index the list's current row (without firing the list's handlers) when
// the list has that row; false when there is no list or drawing is not allowed.
bool ImgBuffSetListRow(PImgBuffer Buff, int32_t Index);
// Brings the item count to the number of images, makes the last image active
// when the active one is gone and repaints the list.
void ImgBuffUpdateListBox(PImgBuffer Buff);
// Asks the list to paint the item again when it is in view.
void ImgBuffInvalidateListItem(PImgBuffer Buff, int32_t Index);
// The same for every item of the buffer.
void ImgBuffInvalidateList(PImgBuffer Buff);
// Paints item Index into Canvas (the list's, lent while it paints) at its
// recorded rectangle: background by current, locked and selected state,
// preview or state glyphs, number, name and, with ImgListShowDetails, the
// metric size, pixel depth and file extension.
void ImgBuffDrawListItem(PImgBuffer Buff, int32_t Index, TCanvas &Canvas);
// Item height: one text line of ImgListTextHeight, two with the details;
// a list preview larger than that makes it the preview's side + 2.
int32_t ImgBuffListItemHeight();
// The text line height of the list: "IMAGE" in Font at 96 dots per inch,
// plus 1.
int32_t ImgBuffListLineHeight(const QFont &Font);
// Gives the list an item delegate that paints through ImgBuffDrawListItem.
void ImgBuffInstallListDelegate(PImgBuffer Buff);
// Puts the buffer's glyph bitmap into ImgListGlyph.
void ImgBuffShowGlyph(PImgBuffer Buff);

// ---------------------------------------------------------------------------
// Image references.

// Indexes empty: the selected images, or the active image when none is
// selected. Issues the buffer's RefId when it has none.
QString ImgRefWrite(PImgBuffer Buff, const QVector<int32_t> &Indexes);
// True only for a complete reference ("IMG", a count of 0 or more, "$" and a
// hexadecimal id, then that many decimal indexes; a field that does not parse
// uses up its place) whose id names a live buffer and whose indexes all lie
// inside it. Buff is nullptr unless the result is true; Count and Indexes may
// have been written by then.
bool ImgRefParse(const QString &Text, PImgBuffer &Buff, int32_t &Count, QVector<int32_t> &Indexes);

// Unchecked slot reads of the list code; Index must lie inside the buffer.
inline int32_t ImgListCount(PImgBuffer Buff) { return int32_t(Buff->ImgArr.size()); }
inline bool ImgListIsSelected(PImgBuffer Buff, int32_t I) { return Buff->ImgArr[size_t(I)].OprHdrImg.Selected != 0; }
inline bool ImgListIsLocked(PImgBuffer Buff, int32_t I) { return Buff->ImgArr[size_t(I)].OprHdrImg.LockImg != 0; }
