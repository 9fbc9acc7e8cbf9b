#pragma once
// Single properties of one image, addressed as (buffer, image index): names
// and file paths, the pixel format's display name, flags and the lock, the
// calibration and comment fields, the centre and its lock, shifts, tool mode
// and groups, the overlay, label visibility, and single pixel reads.
//
// Index rule: the operations documented as "checked" test ImgIndexValid first
// and give their stated default for an invalid index; all others expect an
// index inside the slot array and raise ERangeError outside it.
//
// The marker accessors (ImgToolGetPntrVis ...) and ImgToolsKeepInside live
// with the tool model in tools/ImgTool_L.h.
#include "core/Img_H.h"
#include "core/Type_H.h"

#include <QtCore/QString>
#include <cstdint>

class QPicture;
class TImgWnd;
class TImgExtension;

// ---------------------------------------------------------------------------
// Index, handles and windows.

// 0 <= Index < number of images; false for a null buffer.
bool ImgIndexValid(PImgBuffer Buff, int32_t Index);
// The slot, or ERangeError for an index outside the slot array (or no buffer).
tImg &ImgSlot(PImgBuffer Buff, int32_t Index);
// Checked: -1 for an invalid index.
int32_t ImgGetDataHandle(PImgBuffer Buff, int32_t Index);
int32_t ImgGetXAxisHandle(PImgBuffer Buff, int32_t Index);
// Checked: nullptr for an invalid index. Not owned by the caller.
TImgExtension *ImgGetExtension(PImgBuffer Buff, int32_t Index);
// The window of the image; in a single-window buffer the window of slot 0.
// Checked: nullptr for an invalid index or when there is no window.
TImgWnd *ImgGetWnd(PImgBuffer Buff, int32_t Index);

// ---------------------------------------------------------------------------
// Flags, lock, scan and cipher state.

bool ImgIsLocked(PImgBuffer Buff, int32_t Index);
void ImgSetLocked(PImgBuffer Buff, int32_t Index, bool Value);
// True for every index of the FFT buffer or of a buffer in FFT mode; else
// checked (false for an invalid index), flag $8000.
bool ImgIsFFT(PImgBuffer Buff, int32_t Index);
// Checked: flag $20000.
bool ImgHasCenterFlag(PImgBuffer Buff, int32_t Index);
// The buffer is called "FFT" (any case).
bool ImgBuffIsFFT(PImgBuffer Buff);
// Posts buffer event 1013 (Buff, Index, Prm).
void ImgPostDataChanged(PImgBuffer Buff, int32_t Index, intptr_t Prm);
bool ImgIsScanned(PImgBuffer Buff, int32_t Index);
bool ImgSetScanned(PImgBuffer Buff, int32_t Index, bool Value); // always true
int32_t ImgBuffCountScanned(PImgBuffer Buff);
// EncryptMode 1 or 2.
bool ImgIsEncrypted(PImgBuffer Buff, int32_t Index);
// Checked: nothing for an invalid index.
void ImgSetEncryptMode(PImgBuffer Buff, int32_t Index, int32_t Value);

// ---------------------------------------------------------------------------
// Header fields.

int32_t ImgGetPaletteIndex(PImgBuffer Buff, int32_t Index);
// Value, except that a colour pixel array takes ImgPaletteRGB for any value
// outside 0..7.
void ImgSetPaletteIndex(PImgBuffer Buff, int32_t Index, int32_t Value);
int32_t ImgGetNumBits(PImgBuffer Buff, int32_t Index);
void ImgSetNumBits(PImgBuffer Buff, int32_t Index, int32_t Value);
int32_t ImgGetExposure(PImgBuffer Buff, int32_t Index);
// Checked: false for an invalid index.
bool ImgSetHighVoltage(PImgBuffer Buff, int32_t Index, int32_t Value);
bool ImgSetEnergy(PImgBuffer Buff, int32_t Index, float Value);
bool ImgSetSpcMagn(PImgBuffer Buff, int32_t Index, float Value);
void ImgSetCamLenName(PImgBuffer Buff, int32_t Index, const QString &Text);
QString ImgGetLongComment(PImgBuffer Buff, int32_t Index);
void ImgSetLongComment(PImgBuffer Buff, int32_t Index, const QString &Text);
QString ImgGetLastFileName(PImgBuffer Buff, int32_t Index);
double ImgGetDateTime(PImgBuffer Buff, int32_t Index);
int32_t ImgGetOriginDX(PImgBuffer Buff, int32_t Index);
int32_t ImgGetOriginDY(PImgBuffer Buff, int32_t Index);

// ---------------------------------------------------------------------------
// Centre and shifts.

void ImgSetCenterDX(PImgBuffer Buff, int32_t Index, int32_t Value);
void ImgSetCenterDY(PImgBuffer Buff, int32_t Index, int32_t Value);
void ImgBuffSetCenterLocked(PImgBuffer Buff, bool Value);
// (width div 2 + nCenterDX, height div 2 + nCenterDY), size of the pixel array.
void ImgGetCenter(PImgBuffer Buff, int32_t Index, int32_t &X, int32_t &Y);
// -1 for a Fourier transform; for a centred image the buffer's bCenterLocked;
// else 0.
int32_t ImgGetCenterLock(PImgBuffer Buff, int32_t Index);
void ImgGetMountShift(PImgBuffer Buff, int32_t Index, int32_t &X, int32_t &Y);
// X = 0 empties ShiftedColumns, Y = 0 empties ShiftedRows.
void ImgSetMountShift(PImgBuffer Buff, int32_t Index, int32_t X, int32_t Y);
void ImgGetDriftShift(PImgBuffer Buff, int32_t Index, int32_t &X, int32_t &Y);
void ImgSetDriftShift(PImgBuffer Buff, int32_t Index, int32_t X, int32_t Y);
void ImgSetWasShifted(PImgBuffer Buff, int32_t Index, bool Value);
bool ImgDataHdrWasShifted(const TDataHdrImg &Hdr);
// I in 0..3; ERangeError outside.
void ImgGetMergeStripe(PImgBuffer Buff, int32_t Index, int32_t I, int32_t &Value);
void ImgSetMergeStripe(PImgBuffer Buff, int32_t Index, int32_t I, int32_t Value);

// ---------------------------------------------------------------------------
// Tool mode, groups, labels.

void ImgGetToolMode(PImgBuffer Buff, int32_t Index, int32_t &Mode, int32_t &ToolType,
                    int32_t &SubType);
// Posts window event 2120 (Buff, Index, ToolType, Mode).
void ImgSetToolMode(PImgBuffer Buff, int32_t Index, int32_t Mode, int32_t ToolType,
                    int32_t SubType);
void ImgGetPolygonGroup(PImgBuffer Buff, int32_t Index, int32_t &Group);
void ImgSetPolygonGroup(PImgBuffer Buff, int32_t Index, int32_t Group);
void ImgGetAfineGridGroup(PImgBuffer Buff, int32_t Index, int32_t &Group);
void ImgSetAfineGridGroup(PImgBuffer Buff, int32_t Index, int32_t Group);
void ImgGetPlgnMarkerPos(PImgBuffer Buff, int32_t Index, int32_t &Pos);
void ImgSetPlgnMarkerPos(PImgBuffer Buff, int32_t Index, int32_t Pos);
// Params[0] := Value for every visible Polygon tool that is active or selected.
void ImgSetPlgnMarkerParam(PImgBuffer Buff, int32_t Index, double Value);
// ToolType 0..21; ERangeError outside.
bool ImgIsLabelVisible(PImgBuffer Buff, int32_t Index, int32_t ToolType);
// ToolType -1 sets all 22 entries; ERangeError outside -1..21. Returns true.
bool ImgSetLabelVisible(PImgBuffer Buff, int32_t Index, int32_t ToolType, bool Value);
// Resets the tools of every type that lie outside the image; posts buffer
// events 1013 and 1007.
void ImgResetToolsOutside(PImgBuffer Buff, int32_t Index);
// The square around the active Cursor tool: point 0 +- its Params[0], right
// and bottom one further. False, with an empty rectangle, without one.
bool ImgGetCursorRect(PImgBuffer Buff, int32_t Index, TRect &Rect);

// ---------------------------------------------------------------------------
// Overlay.

bool ImgIsOverlayVisible(PImgBuffer Buff, int32_t Index);
void ImgSetOverlayVisible(PImgBuffer Buff, int32_t Index, bool Value);
void ImgHideOverlay(PImgBuffer Buff, int32_t Index);
void ImgSetOverlayGridVisible(PImgBuffer Buff, int32_t Index, bool Value);
int32_t ImgGetOverlayType(PImgBuffer Buff, int32_t Index);
void ImgSetOverlayType(PImgBuffer Buff, int32_t Index, int32_t Value);
// The image's overlay drawing, still owned by the image. Returns true.
bool ImgGetOverlay(PImgBuffer Buff, int32_t Index, QPicture *&Metafile);
// The image takes ownership of Metafile (a new empty one for nullptr) and
// frees the one it held. OverlayVis stays set only for a non-empty drawing.
bool ImgSetOverlay(PImgBuffer Buff, int32_t Index, QPicture *Metafile);
// OverlayVis := the drawing has a width and a height.
void ImgUpdateOverlayVis(PImgBuffer Buff, int32_t Index);

// ---------------------------------------------------------------------------
// Names.

// "image" or "Base#First": the base text and the number of the first image
// (1 when missing or not a decimal integer).
void ImgParseBaseName(const QString &Pattern, QString &Base, int32_t &First);
// The default name of image Index under NewImgBaseName.
QString ImgDefaultName(int32_t Index);
// NameImg, or the default name while it is empty.
QString ImgGetName(PImgBuffer Buff, int32_t Index);
// Name from FileName without folder and extension (the default name for an
// empty FileName) plus Suffix; FilePath and FileExt from FileName. Posts 1022.
void ImgSetName(PImgBuffer Buff, int32_t Index, const QString &FileName,
                const QString &Suffix = QString());
// NameImg := Text (or the default name) plus Suffix; no event.
void ImgSetNameText(PImgBuffer Buff, int32_t Index, const QString &Text,
                    const QString &Suffix = QString());
// Name, folder and extension emptied; posts 1022.
void ImgClearName(PImgBuffer Buff, int32_t Index);
// The destination is named after the source with "(source number)" appended
// (a trailing "(...)" of the source name replaced).
void ImgCopyName(PImgBuffer DestBuff, int32_t DestIndex, PImgBuffer SrcBuff, int32_t SrcIndex);
// The same from a source name read earlier.
void ImgCopyNameText(PImgBuffer DestBuff, int32_t DestIndex, QString SrcName, int32_t SrcIndex);
void ImgCopyNameInBuff(PImgBuffer Buff, int32_t DestIndex, int32_t SrcIndex);
// NewImgBaseName := Pattern; posts 1020 on the current buffer's channel.
void ImgSetBaseName(const QString &Pattern);
// Folder, separator, name and extension.
QString ImgGetFilePathName(PImgBuffer Buff, int32_t Index);

// Display name of the pixel format (translated), from the file-header flags
// and the colour mode; empty when no format bit is set.
QString ImgDataTypeName(const TDataHdrImg &Hdr, const TFileHdrImg &FileHdr);
QString ImgGetDataTypeName(PImgBuffer Buff, int32_t Index);

// ---------------------------------------------------------------------------
// Data.

// True when the pixel array holds no data.
bool ImgIsEmpty(PImgBuffer Buff, int32_t Index);
// The pixel at (X, Y) as a single (0 outside or when the data cannot be read).
float ImgGetPixelValue(PImgBuffer Buff, int32_t Index, int32_t X, int32_t Y);
TRGBF32 ImgGetPixelRGB(PImgBuffer Buff, int32_t Index, int32_t X, int32_t Y);
