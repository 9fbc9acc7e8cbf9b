/*
 * Builds, resizes, clears and tears down the images in a buffer's slots, and copies their headers.
 * A slot owns a pixel array and one float64 array per axis; ImgInit makes these first, because the
 * header defaults read the size back from the pixel array. That array decides the size: Xsize and
 * Ysize are copies refreshed from it. ImgSetSize carries a new item type on to the palette index
 * and the file-header format bits. ImgClear chains ImgSetSize, ImgDataHdrRenew and the removal of
 * the tools, then posts an event.
 */
#include "imagebuffer/Img_L.h"

#include "core/Array_L.h"
#include "core/Extension_L.h"
#include "core/Format_L.h"
#include "core/ItemTraits_L.h"
#include "core/OmeInfo_L.h"
#include "core/ProgOptions_H.h"
#include "core/Sensor_H.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "platform/FormatSettings.h"
#include "services/EventProc_L.h"
#include "services/Except_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Log_L.h"
#include "services/Msg_L.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ImgTool_L.h"

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPicture>

#include <cstdlib>
#include <new>

void (*ImgRangePalInitHook)(tRangePalette &Pal) = nullptr;
void (*ImgRangePalCopyHook)(const tRangePalette &Src, tRangePalette &Dest) = nullptr;

namespace {

// The format bits ImgPixelFormatFlag can return. ImgSetSize clears them together before it sets
// the one for the new type, so that two formats are not marked at once.
constexpr int32_t PixelFormatBits = fhiData8 | fhiFloat32 | fhiFloat64 | fhiData16;

// The cleared preview a new slot starts with, shared until a slot draws into
// its own: a buffer of a hundred images makes no hundred bitmaps to fill.
const QImage &BlankPreview()
{
    // Built at the first call. QImage copies share their pixels until one of them is written to,
    // so drawing into a slot's copy leaves this one as it is.
    static const QImage Blank = [] {
        QImage I(ImgPreviewBmpSize, ImgPreviewBmpSize, QImage::Format_RGB32);
        I.fill(QColor(0xC0, 0xC0, 0xC0));
        return I;
    }();
    return Blank;
}

// Names of buffers whose images stay in memory: reference and working images
// that are read all the time.
bool ImgNeverSwapped(const QString &BuffName)
{
    // The part may stand anywhere in the name, but its case must match: "MYROI2" is kept in
    // memory, "roi" is not.
    for (const char *Part : {"BKGR", "CORR", "SEARCH", "ROI"})
        if (BuffName.contains(QLatin1String(Part), Qt::CaseSensitive))
            return true;
    return false;
}

int32_t ImgDefaultNumBits(int32_t ItemType)
{
    // Types other than byte and RGB24 take the sensor's depth, so without an active sensor they
    // get 0.
    if (ItemType == itByte || ItemType == itRGB24)
        return 8;
    return ActSensorHdr ? ActSensorHdr->BitsPerPixel : 0;
}

void FreeArray(int32_t &Handle)
{
    // -1 means no array. Resetting the handle makes a second call harmless, and lets the failure
    // path of ImgInit call this for arrays that were never made.
    if (Handle != -1)
        ArrFree(Handle);
    Handle = -1;
}

// The data-header values every new image starts with; ImgClear gives them
// back too, so that a cleared image reads like a new one.
void ImgDataHdrSetNewDefaults(PImgBuffer Buff, int32_t Index, int32_t ItemType)
{
    TDataHdrImg &D = Buff->ImgArr[Index].DataHdrImg;
    D.DateTime = PlatNow();
    D.HorzGrpImg = 1;
    D.VertGrpImg = 1;
    // A zoom code, not a factor: -4 divides by 4, so a side of 2048 pixels is reduced to 512.
    D.ZoomCoeffImg = -4;
    D.visZmin = 0;
    D.visZmax = 0;
    D.MinZ = 0;
    D.MaxZ = 0;
    D.SumZ = 0;
    D.NumBits = ImgDefaultNumBits(ItemType);
    D.EMSMagnification = 1.0;
    D.MetricCoeffX = 1.0f;
    D.MetricCoeffY = 1.0f;
    D.UnitX = DefMetricUnit;
    D.UnitY = DefMetricUnit;
    D.IntensCalibrCoeff = 1.0;
    D.IntensUnitName = QStringLiteral("<$Counts$>");
    D.EncryptMode = 0;
    ImgSetPaletteIndex(Buff, Index, ImgItemTypeIsRGB(ItemType) ? ImgPaletteRGB : 0);
    // Xsize and Ysize as the pixel array has them.
    int32_t W = 0, H = 0;
    // Called for its side effect on the header; W and H are not used. The pixel array must
    // therefore exist before these defaults are set.
    ImgGetSize(Buff, Index, W, H);
}

void ImgReportCreateFailure(PImgBuffer Buff, int32_t Index, int32_t Width, int32_t Height)
{
    Logger.AddLineToLog(Format("Image %d [%s]: no data arrays for %d x %d of type %d", Index,
                               Buff->NameBuff, Width, Height, Buff->iDataType),
                        LogLineType::Error, 0);
}

void ImgRangePalReset(tRangePalette &Pal)
{
    // Both ways leave a reset palette, so callers need not know whether the hook is installed.
    if (ImgRangePalInitHook)
        ImgRangePalInitHook(Pal);
    else
        Pal = tRangePalette{};
}

} // namespace

int32_t ImgPixelFormatFlag(int32_t ItemType)
{
    // A colour type shares the bit of its channel depth, so the flag alone does not tell itWord
    // from itRGB48; ImgItemTypeIsRGB does.
    switch (ItemType) {
    case itByte:
    case itRGB24:
        return fhiData8;
    case itWord:
    case itRGB48:
        return fhiData16;
    case itFloat32:
    case itRGBF32:
        return fhiFloat32;
    case itFloat64:
        return fhiFloat64;
    default:
        return 0;
    }
}

bool ImgItemTypeIsRGB(int32_t ItemType)
{
    return ItemTypeIsColour(ItemType);
}

// ---------------------------------------------------------------------------

bool ImgInit(PImgBuffer Buff, int32_t Index, int32_t Width, int32_t Height)
{
    tImg &S = Buff->ImgArr[Index];
    const int32_t T = Buff->iDataType;

    // A slot never holds a handle it did not create: a destroy after a
    // failure must not free somebody else's array.
    S.hImgZ = S.hImgX = S.hImgY = -1;
    // The || stops at the first failure, so later handles are still -1 when the arrays are freed
    // below. The X array has one item per column, the Y array one per row.
    if (!ArrCreate(S.hImgZ, Width, Height, 1, T, 0) || !ArrCreate(S.hImgX, Width, 1, 1, itFloat64, 0) ||
        !ArrCreate(S.hImgY, Height, 1, 1, itFloat64, 0)) {
        FreeArray(S.hImgZ);
        FreeArray(S.hImgX);
        FreeArray(S.hImgY);
        ImgReportCreateFailure(Buff, Index, Width, Height);
        return false;
    }

    // Only the pixel array may be swapped out; the two axis arrays stay in memory whatever
    // ImgSwapEnabled says.
    ArrSetCanBeSwapped(S.hImgX, false);
    ArrSetCanBeSwapped(S.hImgY, false);
    if (ImgSwapEnabled && !ImgNeverSwapped(Buff->NameBuff)) {
        ArrSetCanBeSwapped(S.hImgZ, true);
        // The index is padded to five digits, so slot 7 of a buffer "A" gets "A_00007". The tags
        // record the buffer and index the array belongs to.
        ArrSetSwapFileName(S.hImgZ, Format("%s_%.5d", Buff->NameBuff, Index));
        ArrSetTags(S.hImgZ, reinterpret_cast<uintptr_t>(Buff), Index);
    } else {
        ArrSetCanBeSwapped(S.hImgZ, false);
    }

    TDataHdrImg &D = S.DataHdrImg;
    D.DataInfo.fill('\0');
    D.DataInfoW.fill(u'\0');
    // The array frees the block with itself (std::free).
    void *Block = std::malloc(sizeof(TImgArrRef));
    // The memory must come from malloc to match the array's std::free, and the placement new
    // constructs the record in it. std::free runs no destructor, so TImgArrRef must not own
    // anything. If malloc fails, the image is still made, only without this back reference.
    if (Block) {
        auto *Ref = new (Block) TImgArrRef;
        Ref->Buff = Buff;
        Ref->Index = Index;
        Ref->Magic = TImgArrRefMagic;
        ArrSetUserParams(S.hImgZ, Ref);
    }
    ImgDataHdrSetNewDefaults(Buff, Index, T);
    ImgRangePalReset(D.RangePalette);
    D.LongComment.clear();
    D.AuthorCreator.clear();
    // The slot owns this container until ImgDestroy frees it; ImgDataHdrRenew empties it but keeps
    // the same object.
    ExtContainerCreate(D.Extension);
    D.ToolsUID = 0;
    D.ComputerInfo.clear();
    D.OmeInfo.reset();

    S.FileHdrImg.Flags |= ImgPixelFormatFlag(T);

    tOprHdrImg &O = S.OprHdrImg;
    ToolModeBtnSetDefaults(O.ToolModeBtn);
    O.ColorToolTypes.fill(0x00FF00);
    O.ImgZoomVal = 1.0;
    O.ImgForm = nullptr;
    O.PolygonGrp = 0;
    O.AngleUnit = 0;
    O.LabelVisible[ttPolygon] = -1;
    O.LabelVisible[ttColorGrid] = -1;
    O.PlgnMarkerPos = 11;
    O.AfineGridGrp = 0;
    O.NameImg.clear();
    O.DiskFileName.clear();
    // The slot may still hold an overlay from an earlier image. Deleting a null pointer does
    // nothing, so this also suits a slot that ImgDestroy has emptied; the pointer must be null or
    // valid. The same goes for PreviewBmp below.
    delete O.OverlayImg;
    O.OverlayImg = new QPicture;
    O.OverlayColor = 0x00FF00;
    O.nPermanentToolsCount = 0;
    delete O.PreviewBmp;
    O.PreviewBmp = new QImage(BlankPreview());

    // Each permanent tool made here is counted: three for an ordinary buffer, four for an FFT
    // buffer, which also gets a circle. A tool added to this set must raise the count too.
    for (int32_t Type : {ttCursor, ttMetric, ttLegend}) {
        ImgToolCreate(Buff, Index, Type, -1);
        ++O.nPermanentToolsCount;
    }
    if (ImgBuffIsFFT(Buff)) {
        ImgToolCreate(Buff, Index, ttCircle, -1);
        ++O.nPermanentToolsCount;
        // Has to follow ToolModeBtnSetDefaults, which sets up the button lists this line changes.
        O.ToolModeBtn.ConfigList[0].TBButtons[3].IsVisible = 0;
    }
    ToolHistoryPush(Buff, Index);

    O.BkgVisTools = false;
    O.CanBkgVisTools.fill(0);
    O.CurrTypeTool = 0;
    O.CurrIndTool = 0;
    O.SubEventTool = 0;
    // The cursor starts at the centre, with integer division: an image of 1023 x 512 puts it at
    // 511, 256.
    ImgToolSetCursorPos(Buff, Index, Width / 2, Height / 2);
    ImgToolSetTypeVisible(Buff, Index, ttCursor, -1, true);
    O.OverlayVis = false;
    O.OverlayType = -1;

    // The three factors add up to 1.
    O.FactorR = 0.3;
    O.FactorG = 0.59;
    O.FactorB = 0.11;
    O.nDesaturate = 0;
    O.bIsScanned = false;

    // The three points of each channel lie on the straight line where output equals input, and
    // GammaCoeffX holds each index as its own value.
    for (int32_t C = 0; C < ImgGammaChannels; ++C) {
        O.GammaPointsX[C] = {0, 128, 255};
        O.GammaPointsY[C] = {0, 128, 255};
        for (int32_t I = 0; I < 256; ++I) {
            O.GammaCoeffY[C][I] = 0;
            O.GammaCoeffX[C][I] = float(I);
        }
    }

    // This S is a table entry and hides the slot's S inside the loop. Field is a pointer to
    // member, so a switch added to ImgSizeSwitches is reset here and copied by ImgCopyViewSettings
    // without further code.
    for (const TImgSizeSwitch &S : ImgSizeSwitches)
        O.*S.Field = -1;

    // Comes last because it works on the tools, which need the arrays, the header and the cursor
    // position to be in place.
    ImgToolsKeepInside(Buff, Index, true, ImgIsFFT(Buff, Index) || ImgHasCenterFlag(Buff, Index), true);
    ImgToolApplyScaleProps(Buff, Index);
    return true;
}

void ImgDestroy(PImgBuffer Buff, int32_t Index)
{
    ExceptAddonText += Format(" Destroy image %d [%s]", Index, Buff->NameBuff) + QLatin1Char('\r');
    // The window goes first, while the arrays, tools and preview it may show still exist.
    if (ImgWndHooks.Destroy)
        ImgWndHooks.Destroy(Buff, Index);
    tImg &S = Buff->ImgArr[Index];
    delete S.OprHdrImg.OverlayImg;
    // Nulled, like PreviewBmp below, because ImgInit deletes whatever these pointers hold when the
    // slot is used again.
    S.OprHdrImg.OverlayImg = nullptr;
    FreeArray(S.hImgZ);
    FreeArray(S.hImgX);
    FreeArray(S.hImgY);
    ExtContainerFree(S.DataHdrImg.Extension);
    ImgToolClearList(Buff, Index);
    delete S.OprHdrImg.PreviewBmp;
    S.OprHdrImg.PreviewBmp = nullptr;
}

bool ImgSetSize(PImgBuffer Buff, int32_t Index, int32_t Width, int32_t Height, int32_t DataType)
{
    tImg &S = Buff->ImgArr[Index];
    int32_t W = 0, H = 0;
    ArrGetSize(S.hImgZ, W, H);
    const int32_t CurType = ArrGetItemType(S.hImgZ);
    // Must stay ahead of the lock test, so that asking for the present size and type succeeds on a
    // locked image without a message.
    if (W == Width && H == Height && (DataType == -1 || DataType == CurType))
        return true;
    if (S.OprHdrImg.LockImg) {
        // Refused whatever the box answers.
        MsgError({LngTranslate(QStringLiteral("<$Can not resize locked image!$>"))});
        return false;
    }
    const int32_t T = DataType >= 0 ? DataType : CurType;
    // On failure the function leaves before it touches the palette index, the flags or the axis
    // arrays.
    if (!ArrReshape(S.hImgZ, Width, Height, 1, T, 0))
        return false;
    // A change of size alone also resets the palette index, to ImgPaletteRGB for colour and 0 for
    // other types.
    S.DataHdrImg.IndexPalette = ImgItemTypeIsRGB(T) ? ImgPaletteRGB : 0;
    // Swaps the format bit and keeps the other flags.
    S.FileHdrImg.Flags = (S.FileHdrImg.Flags & ~PixelFormatBits) | ImgPixelFormatFlag(T);
    // The array's own size, which a dimension below 1 leaves as it was.
    ImgGetSize(Buff, Index, W, H);
    // The axis arrays take the size read back, not the one asked for, so they keep one item per
    // column and per row of the pixel array.
    ArrResize(S.hImgX, W, 1, 1);
    ArrResize(S.hImgY, H, 1, 1);
    return true;
}

void ImgClear(PImgBuffer Buff, int32_t Index, int32_t Width, int32_t Height)
{
    if (Buff->ImgArr[Index].OprHdrImg.LockImg)
        return;
    // One dimension below 1 replaces both: 500 x 0 becomes the sensor's full normal size. Without
    // a sensor the values go on unchanged, and the array keeps its own size for a dimension below
    // 1.
    if ((Width < 1 || Height < 1) && ActSensorHdr) {
        Width = ActSensorHdr->NormScanWidth;
        Height = ActSensorHdr->NormScanHeight;
    }
    ImgSetSize(Buff, Index, Width, Height, -1);
    tImg &S = Buff->ImgArr[Index];
    // Needed even after a resize, since ImgSetSize does not clear the pixels and returns early
    // when nothing changes.
    ArrClear(S.hImgZ);

    ImgClearName(Buff, Index);
    tOprHdrImg &O = S.OprHdrImg;
    O.DiskFileName.clear();
    O.bIsScanned = false;

    // A plain assignment, so flags other than the pixel format are dropped here, whereas
    // ImgSetSize keeps them.
    S.FileHdrImg.Flags = ImgPixelFormatFlag(Buff->iDataType);

    O.HistogVis.fill(0);
    O.HistogWhole.fill(0);
    O.HistogMinMax.fill(0);
    O.bHistogMinMaxReady = 0;
    O.dShiftedMin = 0;
    O.dShiftedMax = 0;
    ImgClearPreview(Buff, Index);

    // Follows ImgSetSize because the renewed header takes its size and item type from the array.
    ImgDataHdrRenew(Buff, Index);

    ImgToolDeleteAll(Buff, Index);

    // Posted last, when the pixels, headers and tools are already those of the cleared image.
    EvtPostBuf(Buff, EvtBufImgCleared, Index);
}

void ImgDataHdrRenew(PImgBuffer Buff, int32_t Index)
{
    tImg &S = Buff->ImgArr[Index];
    TDataHdrImg &D = S.DataHdrImg;
    // What belongs to the slot rather than to the image: the container, the
    // ids the slot's tools already carry, the cached item type.
    const PExtContainer Extension = D.Extension;
    const uint32_t ToolsUID = D.ToolsUID;
    const int32_t DataType = D.nDataType;
    // Overwrites every member, the container pointer included. Without the saved copy the slot
    // would lose the container it has to free later.
    D = TDataHdrImg();
    D.Extension = Extension;
    D.ToolsUID = ToolsUID;
    D.nDataType = DataType;
    ImgDataHdrInit(D);
    // Must come after ImgDataHdrInit, which sets IntensCalibrCoeff to 0; the defaults then raise
    // it to 1.0. In the other order a renewed image would keep the 0.
    ImgDataHdrSetNewDefaults(Buff, Index, ArrGetItemType(S.hImgZ));
    ExtContainerClear(D.Extension);
}

// ---------------------------------------------------------------------------

int32_t ImgUpdateWidth(PImgBuffer Buff, int32_t Index)
{
    tImg &S = Buff->ImgArr[Index];
    int32_t W = 0, H = 0;
    ArrGetSize(S.hImgZ, W, H);
    // Refreshes Xsize only; Ysize keeps its old value until ImgUpdateHeight or ImgGetSize runs.
    S.DataHdrImg.Xsize = W;
    return W;
}

int32_t ImgUpdateHeight(PImgBuffer Buff, int32_t Index)
{
    tImg &S = Buff->ImgArr[Index];
    int32_t W = 0, H = 0;
    ArrGetSize(S.hImgZ, W, H);
    S.DataHdrImg.Ysize = H;
    return H;
}

bool ImgGetSize(PImgBuffer Buff, int32_t Index, int32_t &Width, int32_t &Height)
{
    tImg &S = Buff->ImgArr[Index];
    // Preset so that a failed read which leaves them alone gives 0 x 0. The header takes the same
    // values even then, so this getter also changes the slot.
    Width = 0;
    Height = 0;
    const bool Ok = ArrGetSize(S.hImgZ, Width, Height);
    S.DataHdrImg.Xsize = Width;
    S.DataHdrImg.Ysize = Height;
    return Ok;
}

// ---------------------------------------------------------------------------

void ImgDataHdrInit(TDataHdrImg &Hdr)
{
    DataHdrImgFixedZero(Hdr);
    ImgRangePalReset(Hdr.RangePalette);
    ImgDataHdrClearTexts(Hdr);
    // A free-standing header starts with 0 here, unlike the 1.0 that ImgDataHdrSetNewDefaults
    // gives the image in a slot.
    Hdr.IntensCalibrCoeff = 0;
    Hdr.EncryptMode = 0;
    Hdr.nVersionCreated = 0;
    Hdr.nVersionModified = 0;
    Hdr.ImageShiftPosX = 0;
    Hdr.ImageShiftPosY = 0;
    Hdr.EMSGoniomPosX = 0;
    Hdr.EMSGoniomPosY = 0;
    Hdr.EMSGoniomPosZ = 0;
    Hdr.EMSGoniomPosT = 0;
}

void ImgDataHdrClearTexts(TDataHdrImg &Hdr)
{
    Hdr.CameraMaker.clear();
    Hdr.CameraType.clear();
    Hdr.Firmware.clear();
    Hdr.MicroscopeType.clear();
    Hdr.MicroscopeInfo.clear();
    Hdr.SoftwareName.clear();
    Hdr.LongComment.clear();
    Hdr.AuthorCreator.clear();
    Hdr.MagnName.clear();
    Hdr.CamLenName.clear();
    Hdr.LastFileName.clear();
    Hdr.stEftemFileData.clear();
    Hdr.ComputerInfo.clear();
    Hdr.Specimen.clear();
    Hdr.ScanCond.clear();
    Hdr.DataInfo.fill('\0');
    // The one text that gets a default instead of being emptied.
    Hdr.IntensUnitName = QStringLiteral("<$Counts$>");
}

void ImgDataHdrFinal(TDataHdrImg &Hdr)
{
    ImgDataHdrClearTexts(Hdr);
    // Has to follow ImgDataHdrClearTexts, which has just put the default unit name back.
    Hdr.IntensUnitName.clear();
    Hdr.ShiftedColumns.clear();
    Hdr.ShiftedRows.clear();
    for (TDynDoubleArr &A : Hdr.EqualizeLines)
        A.clear();
    Hdr.OmeInfo.reset();
}

void ImgDataHdrCopy(TDataHdrImg &Dest, const TDataHdrImg &Src)
{
    // More than a shortcut: with both the same header, the reset of Dest.OmeInfo below would
    // destroy the metadata before it is read.
    if (&Dest == &Src)
        return;
    // Members that this call does not cover are copied one by one below, so a new string or array
    // member needs its own line there.
    DataHdrImgFixedCopy(Dest, Src);
    if (ImgRangePalCopyHook)
        ImgRangePalCopyHook(Src.RangePalette, Dest.RangePalette);
    else
        Dest.RangePalette = Src.RangePalette;
    Dest.CameraMaker = Src.CameraMaker;
    Dest.CameraType = Src.CameraType;
    Dest.Firmware = Src.Firmware;
    Dest.MicroscopeType = Src.MicroscopeType;
    Dest.MicroscopeInfo = Src.MicroscopeInfo;
    Dest.SoftwareName = Src.SoftwareName;
    Dest.LongComment = Src.LongComment;
    Dest.AuthorCreator = Src.AuthorCreator;
    Dest.IntensUnitName = Src.IntensUnitName;
    Dest.MagnName = Src.MagnName;
    Dest.CamLenName = Src.CamLenName;
    Dest.LastFileName = Src.LastFileName;
    Dest.stEftemFileData = Src.stEftemFileData;
    Dest.ComputerInfo = Src.ComputerInfo;
    Dest.Specimen = Src.Specimen;
    Dest.ScanCond = Src.ScanCond;
    Dest.IntensCalibrCoeff = Src.IntensCalibrCoeff;
    Dest.EncryptMode = Src.EncryptMode;
    Dest.rngZMin = Src.rngZMin;
    Dest.rngZMax = Src.rngZMax;
    Dest.bIsStatDefined = Src.bIsStatDefined;
    Dest.bIsHistDefined = Src.bIsHistDefined;
    Dest.nVersionCreated = Src.nVersionCreated;
    Dest.nVersionModified = Src.nVersionModified;
    Dest.dCalibrOffsetX = Src.dCalibrOffsetX;
    Dest.dCalibrOffsetY = Src.dCalibrOffsetY;
    Dest.bWasShifted = Src.bWasShifted;
    Dest.nDriftShiftX = Src.nDriftShiftX;
    Dest.nDriftShiftY = Src.nDriftShiftY;
    Dest.nCenterDX = Src.nCenterDX;
    Dest.nCenterDY = Src.nCenterDY;
    Dest.ImageShiftPosX = Src.ImageShiftPosX;
    Dest.ImageShiftPosY = Src.ImageShiftPosY;
    Dest.EMSGoniomPosX = Src.EMSGoniomPosX;
    Dest.EMSGoniomPosY = Src.EMSGoniomPosY;
    Dest.EMSGoniomPosZ = Src.EMSGoniomPosZ;
    Dest.EMSGoniomPosT = Src.EMSGoniomPosT;
    Dest.ShiftedColumns = Src.ShiftedColumns;
    Dest.ShiftedRows = Src.ShiftedRows;
    // The copy gets metadata of its own, so that editing one leaves the other.
    Dest.OmeInfo.reset();
    if (Src.OmeInfo) {
        // Brings the source's XML up to date before it is read as text. The new object is then
        // filled from that text, so the two headers share no metadata object.
        Src.OmeInfo->BuildXML();
        auto Ome = TOmeInfo::Create();
        Ome->AssignXMLText(Src.OmeInfo->ToText());
        Dest.OmeInfo = std::move(Ome);
    }
}

void ImgFileHdrInit(TFileHdrImg &Hdr) { Hdr = TFileHdrImg{}; }

void ImgCopyFileHdr(PImgBuffer DestBuff, int32_t DestIndex, PImgBuffer SrcBuff, int32_t SrcIndex)
{
    // Copies the whole record, flags and their pixel-format bits included.
    DestBuff->ImgArr[DestIndex].FileHdrImg = SrcBuff->ImgArr[SrcIndex].FileHdrImg;
}

void ImgCopyHeader(PImgBuffer DestBuff, int32_t DestIndex, PImgBuffer SrcBuff, int32_t SrcIndex)
{
    TDataHdrImg &D = DestBuff->ImgArr[DestIndex].DataHdrImg;
    // ImgDataHdrCopy overwrites these three, so they are saved first and put back after it: the
    // destination keeps its own shift mark and centre offsets.
    const int32_t WasShifted = D.bWasShifted;
    const int32_t CenterDX = D.nCenterDX;
    const int32_t CenterDY = D.nCenterDY;
    ImgDataHdrCopy(D, SrcBuff->ImgArr[SrcIndex].DataHdrImg);
    D.bWasShifted = WasShifted;
    D.nCenterDX = CenterDX;
    D.nCenterDY = CenterDY;
}

void ImgCopyViewSettings(PImgBuffer DestBuff, int32_t DestIndex, PImgBuffer SrcBuff,
                         int32_t SrcIndex)
{
    if (DestBuff == SrcBuff && DestIndex == SrcIndex)
        return;
    // Tools come over first, then the settings that refer to them, such as the current tool. The
    // lock, the window and the preview are not assigned here.
    ImgToolCopyAllFrom(DestBuff, DestIndex, SrcBuff, SrcIndex, false, true);
    tOprHdrImg &D = DestBuff->ImgArr[DestIndex].OprHdrImg;
    const tOprHdrImg &S = SrcBuff->ImgArr[SrcIndex].OprHdrImg;
    D.NameImg = S.NameImg;
    if (S.OverlayImg) {
        if (!D.OverlayImg)
            D.OverlayImg = new QPicture;
        const QRect R = S.OverlayImg->boundingRect();
        // Copied by value, so each slot keeps a picture object of its own to delete. If the
        // source's picture is empty, the destination keeps the one it has.
        if (R.width() > 0 && R.height() > 0)
            *D.OverlayImg = *S.OverlayImg;
    }
    D.OverlayColor = S.OverlayColor;
    D.OverlayVis = S.OverlayVis;
    D.OverlayGridVis = S.OverlayGridVis;
    D.OverlayType = S.OverlayType;
    D.Selected = S.Selected;
    D.PaintMetrStd = S.PaintMetrStd;
    ImgToolSetCurrType(DestBuff, DestIndex, S.CurrTypeTool, -1);
    // Written after ImgToolSetCurrType, so the source's index stands whatever that call has
    // selected.
    D.CurrIndTool = S.CurrIndTool;
    D.PolygonGrp = S.PolygonGrp;
    D.ToolMode = S.ToolMode;
    D.PlgnMarkerPos = S.PlgnMarkerPos;
    D.LabelVisible = S.LabelVisible;
    D.DiskFileName = S.DiskFileName;
    D.AngleUnit = S.AngleUnit;
    D.FactorR = S.FactorR;
    D.FactorG = S.FactorG;
    D.FactorB = S.FactorB;
    for (int32_t C = 0; C < ImgGammaChannels; ++C) {
        D.GammaPointsX[C] = S.GammaPointsX[C];
        D.GammaPointsY[C] = S.GammaPointsY[C];
        D.GammaCoeffY[C] = S.GammaCoeffY[C];
    }
    D.bIsImgChanged = S.bIsImgChanged;
    // The copy does not count as scanned, even when its source does.
    D.bIsScanned = false;
    for (const TImgSizeSwitch &W : ImgSizeSwitches)
        D.*W.Field = S.*W.Field;
    D.ZoomImgSign = S.ZoomImgSign;
    D.OldZoom = S.OldZoom;
    D.IsZoomStored = S.IsZoomStored;
    D.nDesaturate = S.nDesaturate;
    D.FilePath = S.FilePath;
    D.FileExt = S.FileExt;
    D.HistogVis = S.HistogVis;
    D.HistogVisR = S.HistogVisR;
    D.HistogVisG = S.HistogVisG;
    D.HistogVisB = S.HistogVisB;
    D.HistogWhole = S.HistogWhole;
    D.HistogWholeR = S.HistogWholeR;
    D.HistogWholeG = S.HistogWholeG;
    D.HistogWholeB = S.HistogWholeB;
}

void ImgOprHdrFinal(tOprHdrImg &Hdr)
{
    // Releases lists, texts and history only. The overlay and preview objects are not deleted
    // here; for a slot, ImgDestroy does that.
    Hdr.ToolImgArr.clear();
    Hdr.NameImg.clear();
    Hdr.FilePath.clear();
    Hdr.FileExt.clear();
    Hdr.DiskFileName.clear();
    Hdr.InfoToolCoord = tInfoTool{};
    for (int32_t C = 0; C < ImgGammaChannels; ++C) {
        Hdr.GammaPointsX[C].clear();
        Hdr.GammaPointsY[C].clear();
    }
    Hdr.ToolsHistory = tToolHistory{};
}

// ---------------------------------------------------------------------------

int32_t ImgGetFileFlags(PImgBuffer Buff, int32_t Index) { return Buff->ImgArr[Index].FileHdrImg.Flags; }

void ImgSetFileFlags(PImgBuffer Buff, int32_t Index, int32_t Value)
{
    Buff->ImgArr[Index].FileHdrImg.Flags = Value;
}

void ImgClearFileFlags(PImgBuffer Buff, int32_t Index, int32_t Mask)
{
    // Clears just the bits in Mask: flags 7 with mask 2 become 5. Bits that are already clear stay
    // so.
    Buff->ImgArr[Index].FileHdrImg.Flags &= ~Mask;
}

void ImgAddFileFlags(PImgBuffer Buff, int32_t Index, int32_t Mask)
{
    Buff->ImgArr[Index].FileHdrImg.Flags |= Mask;
}

void ImgClearPreview(PImgBuffer Buff, int32_t Index)
{
    // The pointer is null once ImgDestroy has run. The fill gives this image pixels of its own if
    // it still shares the blank preview, so other slots do not change.
    if (QImage *P = Buff->ImgArr[Index].OprHdrImg.PreviewBmp)
        P->fill(QColor(0xC0, 0xC0, 0xC0));
}
