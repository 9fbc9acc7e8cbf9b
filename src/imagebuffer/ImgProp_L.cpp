/*
 * Gives access to the per-image state of an image buffer: handles, flags, header fields, shifts,
 * tool and label state, the overlay picture, names and single pixel values. Images are addressed
 * as (buffer, index), and most calls go through ImgSlot, which raises ERangeError for a null
 * buffer or an index outside the slot list. Calls that test ImgIndexValid themselves answer -1,
 * null or false, or do nothing, instead of raising. Names are stored as text, folder and
 * extension, with a default built from the buffer-wide pattern while the text is empty. Some
 * setters also post an event after storing, so that listeners find the new state.
 */
#include "imagebuffer/ImgProp_L.h"

#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "tools/ImgTool_L.h"

#include <QtGui/QPicture>

namespace {
constexpr int32_t PlgnToolType = 4;
constexpr int32_t CursorToolType = 0;

// Returns a reference into the slot, so the same range check serves reading and writing. The -1
// that ImgSetLabelVisible takes for all types must be handled before this call, since any negative
// type raises ERangeError here.
int32_t &LabelEntry(tImg &Img, int32_t ToolType)
{
    if (ToolType < 0 || ToolType >= ToolTypeCount)
        throw ERangeError();
    return Img.OprHdrImg.LabelVisible[size_t(ToolType)];
}

int32_t &MergeStripeEntry(tImg &Img, int32_t I)
{
    if (I < 0 || I >= int32_t(Img.DataHdrImg.MergeStripeWidth.size()))
        throw ERangeError();
    return Img.DataHdrImg.MergeStripeWidth[size_t(I)];
}

// Decides whether an overlay is worth showing: no picture, or a bounding rectangle with zero width
// or zero height, counts as nothing to show.
bool PictureHasArea(const QPicture *P)
{
    if (!P)
        return false;
    const QRect R = P->boundingRect();
    return R.width() != 0 && R.height() != 0;
}

// Folder, name without extension and extension (with its dot) of a path.
void SplitFileName(const QString &FileName, QString &Folder, QString &Name, QString &Ext)
{
    // Only '/' separates folders. For "d.1/a.b.tif" the parts are "d.1", "a.b" and ".tif".
    const qsizetype Sep = FileName.lastIndexOf(QLatin1Char('/'));
    Folder = Sep >= 0 ? FileName.left(Sep) : QString();
    const QString File = Sep >= 0 ? FileName.mid(Sep + 1) : FileName;
    // The dot is searched in the file part alone, so a dot in a folder name is never taken for the
    // start of an extension.
    const qsizetype Dot = File.lastIndexOf(QLatin1Char('.'));
    Name = Dot >= 0 ? File.left(Dot) : File;
    Ext = Dot >= 0 ? File.mid(Dot) : QString();
}

} // namespace

// ---------------------------------------------------------------------------
// Index, handles and windows.

bool ImgIndexValid(PImgBuffer Buff, int32_t Index)
{
    // The buffer is tested before its slot list is read, so a null buffer gives false for every
    // index.
    return Buff && Index >= 0 && Index < int32_t(Buff->ImgArr.size());
}

// The reference points into the buffer's slot list and is good only as long as that list keeps its
// elements in place.
tImg &ImgSlot(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        throw ERangeError();
    return Buff->ImgArr[size_t(Index)];
}

// -1 stands for an invalid index, so a caller can ask without a check of its own and without an
// exception.
int32_t ImgGetDataHandle(PImgBuffer Buff, int32_t Index)
{
    return ImgIndexValid(Buff, Index) ? Buff->ImgArr[size_t(Index)].hImgZ : -1;
}

int32_t ImgGetXAxisHandle(PImgBuffer Buff, int32_t Index)
{
    return ImgIndexValid(Buff, Index) ? Buff->ImgArr[size_t(Index)].hImgX : -1;
}

// The pointer is borrowed: the header's smart pointer keeps ownership, so the caller must not
// delete it or keep it past the header's extension.
TImgExtension *ImgGetExtension(PImgBuffer Buff, int32_t Index)
{
    return ImgIndexValid(Buff, Index) ? Buff->ImgArr[size_t(Index)].DataHdrImg.Extension.get()
                                      : nullptr;
}

TImgWnd *ImgGetWnd(PImgBuffer Buff, int32_t Index)
{
    if (!ImgIndexValid(Buff, Index))
        return nullptr;
    // In single-form mode all images share the window stored in slot 0. The index was checked
    // first, so a bad index still gives null and slot 0 is known to exist.
    if (Buff->flgSingleForm)
        Index = 0;
    return Buff->ImgArr[size_t(Index)].OprHdrImg.ImgForm;
}

// ---------------------------------------------------------------------------
// Flags, lock, scan and cipher state.

bool ImgIsLocked(PImgBuffer Buff, int32_t Index)
{
    return ImgSlot(Buff, Index).OprHdrImg.LockImg != 0;
}

void ImgSetLocked(PImgBuffer Buff, int32_t Index, bool Value)
{
    ImgSlot(Buff, Index).OprHdrImg.LockImg = Bool32(Value);
}

// The buffer's name decides, compared without regard to case, so "fft" counts as well as "FFT".
bool ImgBuffIsFFT(PImgBuffer Buff)
{
    return Buff && Buff->NameBuff.compare(QLatin1String("FFT"), Qt::CaseInsensitive) == 0;
}

bool ImgIsFFT(PImgBuffer Buff, int32_t Index)
{
    if (!Buff)
        return false;
    // Buffer-wide answers come before the index check: in an FFT buffer even an index outside the
    // slot list gives true. The image's own flag matters only in other buffers.
    if (ImgBuffIsFFT(Buff) || Buff->bIsFFTMode)
        return true;
    if (!ImgIndexValid(Buff, Index))
        return false;
    return (Buff->ImgArr[size_t(Index)].FileHdrImg.Flags & fhiFFT) != 0;
}

bool ImgHasCenterFlag(PImgBuffer Buff, int32_t Index)
{
    return ImgIndexValid(Buff, Index) &&
           (Buff->ImgArr[size_t(Index)].FileHdrImg.Flags & fhiFFTCentred) != 0;
}

// A null buffer is skipped silently. The index is passed on unchecked, so callers that need a
// valid one must check it first.
void ImgPostDataChanged(PImgBuffer Buff, int32_t Index, intptr_t Prm)
{
    if (Buff)
        EvtPostBuf(Buff, EvtBufImgDataChanged, Index, Prm);
}

bool ImgIsScanned(PImgBuffer Buff, int32_t Index)
{
    return ImgSlot(Buff, Index).OprHdrImg.bIsScanned;
}

bool ImgSetScanned(PImgBuffer Buff, int32_t Index, bool Value)
{
    ImgSlot(Buff, Index).OprHdrImg.bIsScanned = Value;
    return true;
}

int32_t ImgBuffCountScanned(PImgBuffer Buff)
{
    int32_t N = 0;
    if (Buff)
        for (const tImg &Img : Buff->ImgArr)
            N += Img.OprHdrImg.bIsScanned ? 1 : 0;
    return N;
}

// Modes 1 and 2 count as encrypted; 0 and any other stored value do not. A bad index raises here,
// while ImgSetEncryptMode ignores it.
bool ImgIsEncrypted(PImgBuffer Buff, int32_t Index)
{
    const int32_t M = ImgSlot(Buff, Index).DataHdrImg.EncryptMode;
    return M == 1 || M == 2;
}

void ImgSetEncryptMode(PImgBuffer Buff, int32_t Index, int32_t Value)
{
    if (ImgIndexValid(Buff, Index))
        Buff->ImgArr[size_t(Index)].DataHdrImg.EncryptMode = Value;
}

// ---------------------------------------------------------------------------
// Header fields.

int32_t ImgGetPaletteIndex(PImgBuffer Buff, int32_t Index)
{
    return ImgSlot(Buff, Index).DataHdrImg.IndexPalette;
}

void ImgSetPaletteIndex(PImgBuffer Buff, int32_t Index, int32_t Value)
{
    tImg &Img = ImgSlot(Buff, Index);
    // RGB data takes palette indexes 0..7 as given and turns anything else into ImgPaletteRGB: 3
    // stays 3, while 8 or -1 becomes ImgPaletteRGB. For other data the value is stored unchecked.
    if (ArrIsRGB(Img.hImgZ) && (Value < 0 || Value > 7))
        Value = ImgPaletteRGB;
    Img.DataHdrImg.IndexPalette = Value;
}

int32_t ImgGetNumBits(PImgBuffer Buff, int32_t Index)
{
    return ImgSlot(Buff, Index).DataHdrImg.NumBits;
}

void ImgSetNumBits(PImgBuffer Buff, int32_t Index, int32_t Value)
{
    ImgSlot(Buff, Index).DataHdrImg.NumBits = Value;
}

int32_t ImgGetExposure(PImgBuffer Buff, int32_t Index)
{
    return ImgSlot(Buff, Index).DataHdrImg.DataExposure;
}

// A bad index gives false and stores nothing, as in ImgSetEnergy and ImgSetSpcMagn; the other
// header setters around them raise instead.
bool ImgSetHighVoltage(PImgBuffer Buff, int32_t Index, int32_t Value)
{
    if (!ImgIndexValid(Buff, Index))
        return false;
    Buff->ImgArr[size_t(Index)].DataHdrImg.EMSHightVoltage = Value;
    return true;
}

bool ImgSetEnergy(PImgBuffer Buff, int32_t Index, float Value)
{
    if (!ImgIndexValid(Buff, Index))
        return false;
    Buff->ImgArr[size_t(Index)].DataHdrImg.EMSEnergy = Value;
    return true;
}

bool ImgSetSpcMagn(PImgBuffer Buff, int32_t Index, float Value)
{
    if (!ImgIndexValid(Buff, Index))
        return false;
    Buff->ImgArr[size_t(Index)].DataHdrImg.EMSSpcMagn = Value;
    return true;
}

void ImgSetCamLenName(PImgBuffer Buff, int32_t Index, const QString &Text)
{
    ImgSlot(Buff, Index).DataHdrImg.CamLenName = Text;
}

QString ImgGetLongComment(PImgBuffer Buff, int32_t Index)
{
    return ImgSlot(Buff, Index).DataHdrImg.LongComment;
}

void ImgSetLongComment(PImgBuffer Buff, int32_t Index, const QString &Text)
{
    ImgSlot(Buff, Index).DataHdrImg.LongComment = Text;
}

QString ImgGetLastFileName(PImgBuffer Buff, int32_t Index)
{
    return ImgSlot(Buff, Index).DataHdrImg.LastFileName;
}

double ImgGetDateTime(PImgBuffer Buff, int32_t Index)
{
    return ImgSlot(Buff, Index).DataHdrImg.DateTime;
}

int32_t ImgGetOriginDX(PImgBuffer Buff, int32_t Index)
{
    return ImgSlot(Buff, Index).DataHdrImg.OriginDX;
}

int32_t ImgGetOriginDY(PImgBuffer Buff, int32_t Index)
{
    return ImgSlot(Buff, Index).DataHdrImg.OriginDY;
}

// ---------------------------------------------------------------------------
// Centre and shifts.

void ImgSetCenterDX(PImgBuffer Buff, int32_t Index, int32_t Value)
{
    ImgSlot(Buff, Index).DataHdrImg.nCenterDX = Value;
}

void ImgSetCenterDY(PImgBuffer Buff, int32_t Index, int32_t Value)
{
    ImgSlot(Buff, Index).DataHdrImg.nCenterDY = Value;
}

// The lock belongs to the buffer, so it applies to all of its centred images at once;
// ImgGetCenterLock reads it back.
void ImgBuffSetCenterLocked(PImgBuffer Buff, bool Value)
{
    if (Buff)
        Buff->bCenterLocked = Bool32(Value);
}

// The stored centre is an offset from the middle pixel, found by integer division: a 5 by 4 image
// with offsets 1 and -1 has its centre at X = 2 + 1 = 3, Y = 2 - 1 = 1.
void ImgGetCenter(PImgBuffer Buff, int32_t Index, int32_t &X, int32_t &Y)
{
    const tImg &Img = ImgSlot(Buff, Index);
    int32_t W = 0, H = 0;
    // Without a size the middle counts as 0, 0 and the result is the bare offsets.
    if (!ArrGetSize(Img.hImgZ, W, H))
        W = H = 0;
    X = W / 2 + Img.DataHdrImg.nCenterDX;
    Y = H / 2 + Img.DataHdrImg.nCenterDY;
}

// Three answers: -1 for an FFT image, the buffer's lock value for an image flagged as centred, 0
// for the rest. The FFT test comes first, so it wins when both apply. A null buffer gives 0, since
// neither test accepts it.
int32_t ImgGetCenterLock(PImgBuffer Buff, int32_t Index)
{
    if (ImgIsFFT(Buff, Index))
        return -1;
    if (ImgHasCenterFlag(Buff, Index))
        return Buff->bCenterLocked;
    return 0;
}

void ImgGetMountShift(PImgBuffer Buff, int32_t Index, int32_t &X, int32_t &Y)
{
    // Cleared before the slot lookup, so the outputs hold 0 even when a bad index raises.
    // ImgGetDriftShift leaves them untouched in that case.
    X = 0;
    Y = 0;
    const TDataHdrImg &H = ImgSlot(Buff, Index).DataHdrImg;
    X = H.MountShiftX;
    Y = H.MountShiftY;
}

void ImgSetMountShift(PImgBuffer Buff, int32_t Index, int32_t X, int32_t Y)
{
    TDataHdrImg &H = ImgSlot(Buff, Index).DataHdrImg;
    H.MountShiftX = X;
    H.MountShiftY = Y;
    // A zero shift on an axis drops that axis's list: X the shifted columns, Y the shifted rows.
    // ImgSetDriftShift clears the same two lists, so a zero from either call empties them.
    if (X == 0)
        H.ShiftedColumns.clear();
    if (Y == 0)
        H.ShiftedRows.clear();
}

void ImgGetDriftShift(PImgBuffer Buff, int32_t Index, int32_t &X, int32_t &Y)
{
    const TDataHdrImg &H = ImgSlot(Buff, Index).DataHdrImg;
    X = H.nDriftShiftX;
    Y = H.nDriftShiftY;
}

void ImgSetDriftShift(PImgBuffer Buff, int32_t Index, int32_t X, int32_t Y)
{
    TDataHdrImg &H = ImgSlot(Buff, Index).DataHdrImg;
    H.nDriftShiftX = X;
    H.nDriftShiftY = Y;
    if (X == 0)
        H.ShiftedColumns.clear();
    if (Y == 0)
        H.ShiftedRows.clear();
}

void ImgSetWasShifted(PImgBuffer Buff, int32_t Index, bool Value)
{
    ImgSlot(Buff, Index).DataHdrImg.bWasShifted = Bool32(Value);
}

bool ImgDataHdrWasShifted(const TDataHdrImg &Hdr) { return Hdr.bWasShifted != 0; }

void ImgGetMergeStripe(PImgBuffer Buff, int32_t Index, int32_t I, int32_t &Value)
{
    Value = MergeStripeEntry(ImgSlot(Buff, Index), I);
}

void ImgSetMergeStripe(PImgBuffer Buff, int32_t Index, int32_t I, int32_t Value)
{
    MergeStripeEntry(ImgSlot(Buff, Index), I) = Value;
}

// ---------------------------------------------------------------------------
// Tool mode, groups, labels.

void ImgGetToolMode(PImgBuffer Buff, int32_t Index, int32_t &Mode, int32_t &ToolType,
                    int32_t &SubType)
{
    const tOprHdrImg &O = ImgSlot(Buff, Index).OprHdrImg;
    Mode = O.ToolMode;
    ToolType = O.NewToolType;
    SubType = O.NewSubType;
}

void ImgSetToolMode(PImgBuffer Buff, int32_t Index, int32_t Mode, int32_t ToolType,
                    int32_t SubType)
{
    tOprHdrImg &O = ImgSlot(Buff, Index).OprHdrImg;
    O.ToolMode = Mode;
    O.NewToolType = ToolType;
    O.NewSubType = SubType;
    // Posted after the three fields are stored, so a handler that calls ImgGetToolMode reads the
    // new mode.
    EvtPostWnd(Buff, EvtWndToolModeChanged, Index, ToolType, Mode);
}

void ImgGetPolygonGroup(PImgBuffer Buff, int32_t Index, int32_t &Group)
{
    Group = ImgSlot(Buff, Index).OprHdrImg.PolygonGrp;
}

void ImgSetPolygonGroup(PImgBuffer Buff, int32_t Index, int32_t Group)
{
    ImgSlot(Buff, Index).OprHdrImg.PolygonGrp = Group;
}

void ImgGetAfineGridGroup(PImgBuffer Buff, int32_t Index, int32_t &Group)
{
    Group = ImgSlot(Buff, Index).OprHdrImg.AfineGridGrp;
}

void ImgSetAfineGridGroup(PImgBuffer Buff, int32_t Index, int32_t Group)
{
    ImgSlot(Buff, Index).OprHdrImg.AfineGridGrp = Group;
}

void ImgGetPlgnMarkerPos(PImgBuffer Buff, int32_t Index, int32_t &Pos)
{
    Pos = ImgSlot(Buff, Index).OprHdrImg.PlgnMarkerPos;
}

void ImgSetPlgnMarkerPos(PImgBuffer Buff, int32_t Index, int32_t Pos)
{
    ImgSlot(Buff, Index).OprHdrImg.PlgnMarkerPos = Pos;
}

// Walks the image's tools of PlgnToolType and sets the first parameter of those that are visible
// and also active or selected. No event is posted, so the caller has to announce the change if
// others need it.
void ImgSetPlgnMarkerParam(PImgBuffer Buff, int32_t Index, double Value)
{
    // Carries the position from one search to the next; -1 starts before the first tool.
    int32_t Tool = -1;
    while (ImgToolFindNext(Buff, Index, PlgnToolType, -1, Tool)) {
        PToolImg T = ImgToolGet(Buff, Index, Tool);
        if (T && T->Visible && (T->Active || T->Select))
            T->Params[0] = Value;
    }
}

bool ImgIsLabelVisible(PImgBuffer Buff, int32_t Index, int32_t ToolType)
{
    return LabelEntry(ImgSlot(Buff, Index), ToolType) != 0;
}

bool ImgSetLabelVisible(PImgBuffer Buff, int32_t Index, int32_t ToolType, bool Value)
{
    tImg &Img = ImgSlot(Buff, Index);
    // Type -1 sets the entries of all tool types in one go; any other type goes through LabelEntry
    // and its range check.
    if (ToolType == -1)
        Img.OprHdrImg.LabelVisible.fill(Bool32(Value));
    else
        LabelEntry(Img, ToolType) = Bool32(Value);
    return true;
}

void ImgResetToolsOutside(PImgBuffer Buff, int32_t Index)
{
    // Called for its range check alone: a bad index raises before any tool is reset or any event
    // is posted.
    ImgSlot(Buff, Index);
    for (int32_t T = 0; T < ToolTypeCount; ++T) {
        // The flag satisfies the call's signature and is not read, so both events below go out
        // even when no tool was moved.
        bool Changed = false;
        ImgToolResetOutside(Buff, Index, T, -1, Changed);
    }
    ImgPostDataChanged(Buff, Index, 0);
    EvtPostBuf(Buff, EvtBufToolsChanged, Index);
}

bool ImgGetCursorRect(PImgBuffer Buff, int32_t Index, TRect &Rect)
{
    // The answer for "no cursor": right and bottom below left and top. It stays in place on both
    // false returns.
    Rect = TRect{0, 0, -1, -1};
    int32_t Tool = -1;
    if (!ImgToolFindActive(Buff, Index, CursorToolType, -1, Tool))
        return false;
    const PToolImg T = ImgToolGet(Buff, Index, Tool);
    if (!T || T->DblCoord.empty())
        return false;
    const double X = T->DblCoord[0].X, Y = T->DblCoord[0].Y, R = T->Params[0];
    // The square reaches R to each side of the centre plus one for the centre pixel: X = 10 and R
    // = 3 pass 7 and 14, a span of 7 = 2 * 3 + 1.
    Rect = RectRound(X - R, Y - R, X + R + 1, Y + R + 1);
    return true;
}

// ---------------------------------------------------------------------------
// Overlay.

bool ImgIsOverlayVisible(PImgBuffer Buff, int32_t Index)
{
    return ImgSlot(Buff, Index).OprHdrImg.OverlayVis;
}

// Stores the wish as given, without looking at the picture; ImgUpdateOverlayVis is the call that
// derives visibility from it.
void ImgSetOverlayVisible(PImgBuffer Buff, int32_t Index, bool Value)
{
    ImgSlot(Buff, Index).OprHdrImg.OverlayVis = Value;
}

void ImgHideOverlay(PImgBuffer Buff, int32_t Index) { ImgSetOverlayVisible(Buff, Index, false); }

void ImgSetOverlayGridVisible(PImgBuffer Buff, int32_t Index, bool Value)
{
    ImgSlot(Buff, Index).OprHdrImg.OverlayGridVis = Value;
}

int32_t ImgGetOverlayType(PImgBuffer Buff, int32_t Index)
{
    return ImgSlot(Buff, Index).OprHdrImg.OverlayType;
}

void ImgSetOverlayType(PImgBuffer Buff, int32_t Index, int32_t Value)
{
    ImgSlot(Buff, Index).OprHdrImg.OverlayType = Value;
}

// The image keeps ownership. The pointer goes stale once ImgSetOverlay installs a different
// picture.
bool ImgGetOverlay(PImgBuffer Buff, int32_t Index, QPicture *&Metafile)
{
    Metafile = ImgSlot(Buff, Index).OprHdrImg.OverlayImg;
    return true;
}

// Takes ownership of Metafile in every case, also when the index is bad and the call raises. The
// caller must not delete or reuse it as its own afterwards.
bool ImgSetOverlay(PImgBuffer Buff, int32_t Index, QPicture *Metafile)
{
    tOprHdrImg *O = nullptr;
    try {
        O = &ImgSlot(Buff, Index).OprHdrImg;
    } catch (...) {
        delete Metafile; // ownership was handed over
        throw;
    }
    // Null means "clear the overlay": an empty picture takes its place, so the slot holds a real
    // object after the call.
    if (!Metafile)
        Metafile = new QPicture;
    // Handing back the picture the image already holds must not delete it, so the same pointer
    // skips the replacement.
    if (O->OverlayImg != Metafile) {
        // The image owns its overlay: the one it held goes with the replacement.
        delete O->OverlayImg;
        O->OverlayImg = Metafile;
    }
    // Can switch a visible overlay off when the new picture has no area, but never switches a
    // hidden one on. ImgUpdateOverlayVis does both.
    if (O->OverlayVis)
        O->OverlayVis = PictureHasArea(Metafile);
    return true;
}

void ImgUpdateOverlayVis(PImgBuffer Buff, int32_t Index)
{
    tOprHdrImg &O = ImgSlot(Buff, Index).OprHdrImg;
    O.OverlayVis = PictureHasArea(O.OverlayImg);
}

// ---------------------------------------------------------------------------
// Names.

void ImgParseBaseName(const QString &Pattern, QString &Base, int32_t &First)
{
    const qsizetype Hash = Pattern.indexOf(QLatin1Char('#'));
    First = 1;
    if (Hash < 0) {
        Base = Pattern;
        return;
    }
    Base = Pattern.left(Hash);
    const QString Num = Pattern.mid(Hash + 1);
    // Plain decimal digits with an optional sign, nothing else.
    const qsizetype Start = Num.startsWith(QLatin1Char('-')) || Num.startsWith(QLatin1Char('+'));
    // Covers "img#" and a lone sign as in "img#+": the base is already cut, and the number stays
    // 1.
    if (Num.size() <= Start)
        return;
    for (qsizetype i = Start; i < Num.size(); ++i)
        if (Num[i] < QLatin1Char('0') || Num[i] > QLatin1Char('9'))
            return;
    bool Ok = false;
    const int32_t N = Num.toInt(&Ok, 10);
    // A number too large for 32 bits fails the conversion and also leaves 1.
    if (Ok)
        First = N;
}

// The index is added to the pattern's first number: with "img#5", index 2 is named "img7". Without
// a '#' counting starts at 1, so index 0 gets the pattern followed by 1.
QString ImgDefaultName(int32_t Index)
{
    QString Base;
    int32_t First = 1;
    ImgParseBaseName(NewImgBaseName, Base, First);
    // In 64 bits: a large first number must not overflow.
    return Base + QString::number(int64_t(Index) + int64_t(First));
}

// A default name is worked out at each call and not stored, so it follows later changes of the
// base name pattern.
QString ImgGetName(PImgBuffer Buff, int32_t Index)
{
    const QString &N = ImgSlot(Buff, Index).OprHdrImg.NameImg;
    return N.isEmpty() ? ImgDefaultName(Index) : N;
}

// FileName is read as a path and the suffix goes behind the bare name: "d/a.tif" with "(2)" stores
// "a(2)", "d" and ".tif". An empty path stores the default name as fixed text and forgets folder
// and extension.
void ImgSetName(PImgBuffer Buff, int32_t Index, const QString &FileName, const QString &Suffix)
{
    tOprHdrImg &O = ImgSlot(Buff, Index).OprHdrImg;
    if (FileName.isEmpty()) {
        O.NameImg = ImgDefaultName(Index) + Suffix;
        O.FilePath.clear();
        O.FileExt.clear();
    } else {
        QString Folder, Name, Ext;
        SplitFileName(FileName, Folder, Name, Ext);
        O.NameImg = Name + Suffix;
        O.FilePath = Folder;
        O.FileExt = Ext;
    }
    EvtPostBuf(Buff, EvtBufImgNameChanged, Index);
}

// Unlike ImgSetName, takes the text whole, with no splitting at '/' or '.', leaves folder and
// extension alone and posts no event.
void ImgSetNameText(PImgBuffer Buff, int32_t Index, const QString &Text, const QString &Suffix)
{
    tOprHdrImg &O = ImgSlot(Buff, Index).OprHdrImg;
    O.NameImg = (Text.isEmpty() ? ImgDefaultName(Index) : Text) + Suffix;
}

void ImgClearName(PImgBuffer Buff, int32_t Index)
{
    tOprHdrImg &O = ImgSlot(Buff, Index).OprHdrImg;
    O.NameImg.clear();
    O.FilePath.clear();
    O.FileExt.clear();
    EvtPostBuf(Buff, EvtBufImgNameChanged, Index);
}

void ImgCopyName(PImgBuffer DestBuff, int32_t DestIndex, PImgBuffer SrcBuff, int32_t SrcIndex)
{
    const QString N = ImgGetName(SrcBuff, SrcIndex);
    // Copying an image's name onto itself adds no "(n)" suffix, but a default name becomes stored
    // text by it.
    if (DestBuff == SrcBuff && DestIndex == SrcIndex) {
        ImgSetName(DestBuff, DestIndex, N);
        return;
    }
    ImgCopyNameText(DestBuff, DestIndex, N, SrcIndex);
}

void ImgCopyNameText(PImgBuffer DestBuff, int32_t DestIndex, QString N, int32_t SrcIndex)
{
    // An earlier copy mark is replaced, not stacked: "cell(2)" copied from index 4 becomes
    // "cell(5)". The cut is at the first '(', so "a(1)(2)" shrinks to "a". A text such as "(3)"
    // leaves nothing, and ImgSetName then falls back to the default name.
    if (N.endsWith(QLatin1Char(')'))) {
        const qsizetype Open = N.indexOf(QLatin1Char('('));
        if (Open >= 0)
            N.truncate(Open);
    }
    ImgSetName(DestBuff, DestIndex, N, QStringLiteral("(%1)").arg(int64_t(SrcIndex) + 1));
}

void ImgCopyNameInBuff(PImgBuffer Buff, int32_t DestIndex, int32_t SrcIndex)
{
    ImgCopyName(Buff, DestIndex, Buff, SrcIndex);
}

// Images without a stored name show the new pattern at once, as ImgGetName derives it on demand;
// stored names stay. The event goes to the active buffer alone, if there is one.
void ImgSetBaseName(const QString &Pattern)
{
    NewImgBaseName = Pattern;
    if (ActImgBuff)
        EvtPostBuf(ActImgBuff, EvtBufBaseNameChanged, 0);
}

// Joins the parts and adds '/' or '.' only where it is lacking: "d", "a" and "tif" give "d/a.tif".
// With no folder the result starts with the name.
QString ImgGetFilePathName(PImgBuffer Buff, int32_t Index)
{
    const tOprHdrImg &O = ImgSlot(Buff, Index).OprHdrImg;
    QString S = O.FilePath;
    if (!S.isEmpty() && !S.endsWith(QLatin1Char('/')))
        S += QLatin1Char('/');
    S += ImgGetName(Buff, Index);
    if (!O.FileExt.isEmpty() && !O.FileExt.startsWith(QLatin1Char('.')))
        S += QLatin1Char('.');
    return S + O.FileExt;
}

QString ImgDataTypeName(const TDataHdrImg &Hdr, const TFileHdrImg &FileHdr)
{
    const int32_t F = FileHdr.Flags;
    const bool Colour = Hdr.IndexPalette == ImgPaletteRGB;
    const char *Key = nullptr;
    // Tested from the widest type down, so the first match wins when several flags are set. No
    // matching flag gives an empty text.
    if (F & fhiFloat64)
        Key = Colour ? "<$RGB float$>" : "<$Monochrome(64-bits)$>";
    else if (F & fhiFloat32)
        Key = Colour ? "<$RGB float$>" : "<$Monochrome(32-bits)$>";
    else if (F & (fhiMono16 | fhiData16))
        Key = Colour && !(F & fhiMono16) ? "<$RGB48$>" : "<$Monochrome(16-bits)$>";
    else if (F & fhiData8)
        Key = Colour ? "<$RGB24$>" : "<$Monochrome( 8-bits)$>";
    return Key ? LngTranslate(QString::fromLatin1(Key)) : QString();
}

QString ImgGetDataTypeName(PImgBuffer Buff, int32_t Index)
{
    const tImg &Img = ImgSlot(Buff, Index);
    return ImgDataTypeName(Img.DataHdrImg, Img.FileHdrImg);
}

// ---------------------------------------------------------------------------
// Data.

bool ImgIsEmpty(PImgBuffer Buff, int32_t Index)
{
    // Only the absence of data counts: an image whose pixels are all zero,
    // with statistics that say so, still holds data.
    return ArrIsEmpty(ImgSlot(Buff, Index).hImgZ);
}

// A session that does not open and a read that fails both give 0, so the result cannot be told
// from a pixel whose value is 0. Range checking is switched on for the handle and not switched
// back here.
float ImgGetPixelValue(PImgBuffer Buff, int32_t Index, int32_t X, int32_t Y)
{
    const int32_t H = ImgSlot(Buff, Index).hImgZ;
    ArrSetRangeChecking(H, true);
    const TArrSession S(H, ArrSessionRead);
    float V = 0;
    if (!S.Opened() || !ArrGetSingleXY(H, X, Y, V))
        V = 0;
    return V;
}

TRGBF32 ImgGetPixelRGB(PImgBuffer Buff, int32_t Index, int32_t X, int32_t Y)
{
    const int32_t H = ImgSlot(Buff, Index).hImgZ;
    const TArrSession S(H, ArrSessionRead);
    ArrSetRangeChecking(H, true);
    TRGBF32 V{0, 0, 0};
    // Set to zero again so that nothing a failed read may have left in V reaches the caller.
    if (!S.Opened() || !ArrGetRGBF32XY(H, X, Y, V))
        V = TRGBF32{0, 0, 0};
    return V;
}
