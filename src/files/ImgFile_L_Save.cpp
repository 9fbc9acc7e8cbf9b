// Saving one image as an own TIFF file, and selected images as a series.
#include "files/ImgFile_L.h"

#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "core/ItemTraits_L.h"
#include "files/OmeInfo_L_Fill.h"
#include "files/Tiff_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgCopy_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/Img_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/PrgrsBar_L.h"
#include "toolkinds/ImgToolMode_L.h"

#include <QtCore/QFileInfo>

#include <utility>
#include <vector>

TImgFileSeriesDialog ImgFileSeriesDialogHook = nullptr;

namespace {

// Closes the container on every path, keeping the file only when told.
struct TTiffGuard {
    tTiffFile &Tiff;
    bool Keep = false;
    ~TTiffGuard() { TiffClose(Tiff, Keep); }
};

// Image 0 of the scratch buffer holds a copy of image Index converted to
// DataType; false when it could not be made. Made tells whether the scratch
// buffer had to be made for it.
bool MakeConvertedCopy(PImgBuffer Buff, int32_t Index, int32_t DataType, bool UseVisibleRange, bool &Made)
{
    PImgBuffer T = &TmpImgBuff;
    Made = ImgBuffGetCount(T) < 1;
    if (Made && !ImgBuffCreate(T, 1, 1, 1, QStringLiteral("TMP"), itByte, false))
        return false;
    ImgSetStatDefined(Buff, Index, false);
    ImgUpdateStat(Buff, Index);
    if (!ImgCopyArrays(T, Buff, 0, Index))
        return false;
    ImgCopyHeader(T, 0, Buff, Index);
    ImgCopyFileHdr(T, 0, Buff, Index);
    ImgCopyViewSettings(T, 0, Buff, Index);
    TDataHdrImg &D = T->ImgArr[0].DataHdrImg;
    D.Extension = Buff->ImgArr[size_t(Index)].DataHdrImg.Extension;
    // No depth means "not set": the converters refuse an image without one.
    // Word pixels are taken as 16 bits; other items by their values.
    if (D.NumBits <= 0) {
        const int32_t Type = ArrGetItemType(T->ImgArr[0].hImgZ);
        if (Type == itWord || Type == itRGB48)
            D.NumBits = 16;
        else
            ImgDetectNumBits(T, 0);
    }
    D.bIsHistDefined = 0;
    ImgSetStatDefined(T, 0, false);
    if (!ItemTypeIsColour(DataType))
        ImgColorToGray(T, 0);
    if (ArrGetItemType(T->ImgArr[0].hImgZ) != DataType &&
        !ImgConvertDataType(T, 0, DataType, true, UseVisibleRange))
        return false;
    T->ContrastMode = UseVisibleRange ? 5 : Buff->ContrastMode;
    ImgUpdateDisplayRange(T, 0, true);
    ImgUpdatePreview(T, 0);
    if (D.OmeInfo)
        OmeFillInfo(T, 0);
    return true;
}

// What a save burnt into the image written (tools, scale bar), taken out
// again on every path, also when the write raises.
class TSaveBurn {
public:
    TSaveBurn(PImgBuffer Buff, int32_t Index) : FBuff(Buff), FIndex(Index) {}
    ~TSaveBurn()
    {
        try {
            Undo();
        } catch (...) {
            // Nothing can be reported from here; the write's own error goes on.
        }
    }
    TSaveBurn(const TSaveBurn &) = delete;
    TSaveBurn &operator=(const TSaveBurn &) = delete;

    void Tools(int32_t DstType)
    {
        FTools = true;
        ImgToolsBurn(FBuff, FIndex, DstType);
    }
    // Burnt only when the pixels under the bar could be kept first: a bar
    // that cannot be taken out again is never burnt.
    void Scale()
    {
        if (!FSave.Create(1, 1, 1, ArrGetItemType(ImgGetDataHandle(FBuff, FIndex))) ||
            !ImgScaleBarSavePixels(FBuff, FIndex, FRect, FSave.Handle(), true))
            return;
        FScale = true;
        ImgScaleBarBurn(FBuff, FIndex, true);
    }
    // True when something was taken out.
    bool Undo()
    {
        const bool Any = FScale || FTools;
        if (FScale) {
            FScale = false;
            ImgScaleBarRestorePixels(FBuff, FIndex, FRect, FSave.Handle());
        }
        if (FTools) {
            FTools = false;
            ImgToolsUnburn(FBuff, FIndex);
        }
        return Any;
    }

private:
    PImgBuffer FBuff;
    int32_t FIndex;
    bool FTools = false;
    bool FScale = false;
    TRect FRect;
    TArrOwner FSave;
};

// Hides the progress window on every path.
struct TProgressGuard {
    ~TProgressGuard() { PrgrsHide(); }
};

// The scratch image as it was before a save used it.
struct TScratchShape {
    int32_t Width = 0, Height = 0, Type = itNone;
    int32_t Lock = 0;
};

TScratchShape ScratchShape()
{
    TScratchShape S;
    if (ImgBuffGetCount(&TmpImgBuff) > 0) {
        const int32_t h = TmpImgBuff.ImgArr[0].hImgZ;
        ArrGetSize(h, S.Width, S.Height);
        S.Type = ArrGetItemType(h);
        S.Lock = TmpImgBuff.ImgArr[0].OprHdrImg.LockImg;
    }
    return S;
}

// A scratch buffer made for one save goes with it: nobody else would free it.
// One that was there gets its small image back: the copy, as large as the
// image saved, is read by nobody after the save.
void ReleaseCopy(bool Made, const TScratchShape &Was)
{
    if (ImgBuffGetCount(&TmpImgBuff) > 0) {
        tImg &S = TmpImgBuff.ImgArr[0];
        S.DataHdrImg.Extension.reset();
        S.DataHdrImg.OmeInfo.reset();
        if (!Made && Was.Width > 0 && Was.Height > 0) {
            S.OprHdrImg.LockImg = 0; // the copy's, taken over from the image saved
            ImgSetSize(&TmpImgBuff, 0, Was.Width, Was.Height, Was.Type);
            S.OprHdrImg.LockImg = Was.Lock;
        }
    }
    if (Made)
        ImgBuffDestroy(&TmpImgBuff);
}

} // namespace

bool ImgFileSaveTiff(PImgBuffer Buff, int32_t Index, int32_t DataType, tSaveImgInfo &Info)
{
    if (DataType != itByte && DataType != itRGB24) {
        Info.bBurnTools = false;
        Info.IsPaintMicroscopeInfo = false;
        Info.UseVisibleRange = false;
    }
    if (DataType == itRGBF32)
        throw EPictoraError(ImgErrRGBF32);
    tTiffFile Tiff;
    if (!TiffCreate(Info.FileNameImg, TiffBaseWritten, Tiff))
        return false;
    TTiffGuard Guard{Tiff};
    struct TCopyRelease {
        bool Used = false;
        bool Made = false;
        TScratchShape Was = ScratchShape();
        ~TCopyRelease()
        {
            if (Used)
                ReleaseCopy(Made, Was);
        }
    } Release;

    PImgBuffer WB = Buff;
    int32_t WI = Index;
    // The information band changes the image's size: it goes into a copy,
    // so that the image itself is never resized for a save.
    if (ArrGetItemType(Buff->ImgArr[size_t(Index)].hImgZ) != DataType || Info.IsPaintMicroscopeInfo) {
        Release.Used = true;
        if (!MakeConvertedCopy(Buff, Index, DataType, Info.UseVisibleRange, Release.Made))
            return false;
        WB = &TmpImgBuff;
        WI = 0;
    }
    // Tools and bar first: the information band below the image changes the
    // height the bar is placed by.
    TSaveBurn Burn(WB, WI);
    if (Info.bBurnTools)
        Burn.Tools(DataType);
    if (Info.IsPaintScale)
        Burn.Scale();
    if (Info.IsPaintMicroscopeInfo && WB != Buff) {
        int32_t Band = 0;
        ImgBurnEmInfo(WB, WI, Band);
    }
    ImgUpdatePreview(WB, WI);
    const bool Written = ImgFileWriteTiff(WB, WI, ImgTiffFlagsSave, DataType, Tiff, ImgTiffPixels);
    // The new file takes the old one's place only here.
    Guard.Keep = TiffClose(Tiff, Written) && Written;
    if (Burn.Undo() && WB == Buff)
        ImgUpdatePreview(Buff, Index);
    if (WB != Buff) {
        // What the page writer set on the copy belongs to the image saved.
        tImg &S = Buff->ImgArr[size_t(Index)];
        const tImg &C = WB->ImgArr[0];
        S.FileHdrImg.FileCode = C.FileHdrImg.FileCode;
        S.DataHdrImg.nVersionModified = C.DataHdrImg.nVersionModified;
        if (S.DataHdrImg.LongComment.isEmpty())
            S.DataHdrImg.LongComment = C.DataHdrImg.LongComment;
    }
    if (Guard.Keep)
        ImgSetName(Buff, Index, Info.FileNameImg);
    return Guard.Keep;
}

bool ImgFileSaveSeries(PImgBuffer Buff, const QString &FileName, bool ShowDialog)
{
    if (ImgBuffCountSelected(Buff, 0) <= 1) {
        MsgWarning({LngTranslate(QStringLiteral("<$Select more than one image!$>"))});
        return false;
    }
    QString Name = FileName.trimmed();
    if (Name.isEmpty() || ShowDialog) {
        if (!ImgFileSeriesDialogHook)
            return false;
        Name = ImgFileSeriesDialogHook(Buff, Name).trimmed();
    }
    if (Name.isEmpty())
        return false;
    // On Linux ".TIF" would be another file than the ".tif" the user typed.
    const QString Ext = QFileInfo(Name).suffix().toUpper();
    if (Ext != QLatin1String("TIF") && Ext != QLatin1String("TIFF")) {
        const QFileInfo Fi(Name);
        Name = (Fi.suffix().isEmpty() ? Name : Name.chopped(Fi.suffix().size() + 1)) + QLatin1String(".TIF");
    }

    const bool BurnTools = ImgFileDlgBurnTools();
    const bool BurnScale = ImgBuffGetBurnScale(Buff);

    std::vector<int32_t> Pages;
    for (int32_t j = 0; j < ImgBuffGetCount(Buff); ++j)
        if (ImgIsSelected(Buff, j) && !ArrIsEmpty(Buff->ImgArr[size_t(j)].hImgZ))
            Pages.push_back(j);
    if (Pages.empty())
        return false;
    const int32_t Count = int32_t(Pages.size());
    PrgrsShow(-1, -1, LngTranslate(QStringLiteral("<$Save images$>")), false, nullptr, false);
    const TProgressGuard Progress;
    PrgrsUpdate(1, Count, false);
    tTiffFile Tiff;
    if (!TiffCreate(Name, TiffBaseWritten, Tiff))
        return false;
    TTiffGuard Guard{Tiff};
    // The pages carry their place in the series; until the file is complete
    // the images keep the places they had.
    struct TPlaces {
        PImgBuffer Buff;
        const std::vector<int32_t> &Pages;
        std::vector<std::pair<int32_t, int32_t>> Old;
        bool Kept = false;
        ~TPlaces()
        {
            if (Kept)
                return;
            for (size_t k = 0; k < Old.size(); ++k) {
                TFileHdrImg &F = Buff->ImgArr[size_t(Pages[k])].FileHdrImg;
                F.LenSeries = Old[k].first;
                F.IndSeries = Old[k].second;
            }
        }
    } Places{Buff, Pages, {}, false};
    int32_t i = 0;
    for (const int32_t j : Pages) {
        tImg &S = Buff->ImgArr[size_t(j)];
        Places.Old.emplace_back(S.FileHdrImg.LenSeries, S.FileHdrImg.IndSeries);
        S.FileHdrImg.LenSeries = Count;
        S.FileHdrImg.IndSeries = i;
        const int32_t Type = ArrGetItemType(S.hImgZ);
        ImgUpdateDisplayRange(Buff, j, true);
        ImgUpdatePreview(Buff, j);
        TSaveBurn Burn(Buff, j);
        if (BurnTools)
            Burn.Tools(Type);
        if (BurnScale && (Type == itByte || Type == itRGB24))
            Burn.Scale();
        const bool Written = ImgFileWriteTiff(Buff, j, ImgTiffFlagsSeries, Type, Tiff, ImgTiffPixels);
        Burn.Undo();
        if (!Written)
            return false;
        ++i;
        PrgrsUpdate(i, Count, false);
    }
    Guard.Keep = TiffClose(Tiff, i > 0) && i > 0;
    if (!Guard.Keep)
        return false;
    Places.Kept = true;
    // Only a file that holds them names the images.
    for (const int32_t j : Pages) {
        Buff->ImgArr[size_t(j)].OprHdrImg.DiskFileName = Name;
        ImgSetScanned(Buff, j, false);
    }
    return true;
}
