// Opening image files into a buffer: the reader chosen by the extension,
// the images placed into free slots (the buffer grows when they do not
// fit), each image set up for viewing, and the buffer events that make the
// windows follow. Main thread only.
#include "files/ImgFile_L.h"

#include "core/File_L.h"
#include "core/Format_L.h"
#include "core/Metric_H.h"
#include "core/Sensor_H.h"
#include "core/Service_L.h"
#include "core/Type_H.h"
#include "files/FileFormat_L.h"
#include "files/ImgCnvr_L.h"
#include "files/ImgExif_L.h"
#include "files/ImgImport_L.h"
#include "files/Tiff_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/Img_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Mouse_L.h"
#include "services/Msg_L.h"
#include "services/PrgrsBar_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>

#include <algorithm>
#include <limits>

std::function<void(const QString &FileName)> ImgFileAddRecentHook;

namespace {

QString OpenTr(const char *Key) { return LngTranslate(QString::fromLatin1(Key)); }

// The images of one run: a slot filled once is never filled again, so that
// a search that wraps cannot overwrite what the same run loaded.
class TOpenRun {
public:
    explicit TOpenRun(PImgBuffer B) : FBuff(B) {}
    bool Free(int32_t I) const
    {
        return ImgIndexValid(FBuff, I) && !ImgIsLocked(FBuff, I) &&
               (size_t(I) >= FUsed.size() || !FUsed[size_t(I)]);
    }
    void Use(int32_t I)
    {
        if (size_t(I) >= FUsed.size())
            FUsed.resize(size_t(I) + 1, false);
        FUsed[size_t(I)] = true;
        FLast = I;
    }
    // The image read last; -1 before any.
    int32_t Last() const { return FLast; }
    // The next free image after Slot, wrapping to the start; -1 when none.
    int32_t NextWrapping(int32_t Slot) const
    {
        const int32_t N = ImgBuffGetCount(FBuff);
        for (int32_t K = 1; K <= N; ++K) {
            const int32_t I = int32_t((int64_t(Slot) + K) % N + N) % N;
            if (Free(I))
                return I;
        }
        return -1;
    }
    // Slot or the first free image after it (no wrap); -1 when none.
    int32_t FromOn(int32_t Slot) const
    {
        const int32_t N = ImgBuffGetCount(FBuff);
        for (int32_t I = std::max(Slot, 0); I < N; ++I)
            if (Free(I))
                return I;
        return -1;
    }

private:
    PImgBuffer FBuff;
    std::vector<bool> FUsed;
    int32_t FLast = -1;
};

// The progress window of a series, when no other one shows.
class TOpenSeriesProgress {
public:
    TOpenSeriesProgress(int32_t Count) : FOwn(!PrgrsIsShown() && Count > 1), FCount(Count)
    {
        if (FOwn) {
            PrgrsShow(-1, -1, OpenTr("<$Open images$>"), false, nullptr, false);
            PrgrsUpdate(1, Count, true);
        }
    }
    ~TOpenSeriesProgress()
    {
        if (FOwn)
            PrgrsHide();
    }
    void Step(int32_t Page) const
    {
        if (FOwn)
            PrgrsUpdate(Page + 1, FCount, true);
    }

private:
    bool FOwn;
    int32_t FCount;
};

void OpenSetAxisUnits(PImgBuffer B, int32_t I)
{
    TDataHdrImg &H = ImgSlot(B, I).DataHdrImg;
    H.UnitX = DefMetricUnit;
    H.UnitY = DefMetricUnit;
}

void OpenCursorToCentre(PImgBuffer B, int32_t I)
{
    int32_t X = 0, Y = 0;
    ImgGetCenter(B, I, X, Y);
    ImgToolSetCursorPos(B, I, X, Y);
}

void OpenHideAllTools(PImgBuffer B, int32_t I)
{
    for (TToolImgPtr &T : ImgSlot(B, I).OprHdrImg.ToolImgArr)
        if (T)
            T->Visible = 0;
}

void OpenRecomputeStat(PImgBuffer B, int32_t I, bool Always)
{
    if (Always || !ImgHdrStatIsValid(ImgSlot(B, I).DataHdrImg)) {
        ImgSetStatDefined(B, I, false);
        ImgUpdateStat(B, I);
    }
}

void OpenRangeToMinMax(PImgBuffer B, int32_t I)
{
    double Min = 0, Max = 0, Mean = 0;
    ImgGetMinMaxMean(B, I, Min, Max, Mean);
    ImgSetRangeZ(B, I, Min, Max);
}

// A page of a series named after its file with Suffix, set up for viewing.
void OpenSetUpSeriesPage(PImgBuffer B, int32_t I, const QString &FileName, const QString &Suffix)
{
    ImgToolClearLegendCache(B, I, -1);
    ImgSetName(B, I, FileName, Suffix);
    OpenCursorToCentre(B, I);
    ImgSlot(B, I).OprHdrImg.IsZoomStored = 0;
    OpenSetAxisUnits(B, I);
    ImgToolApplyScaleProps(B, I);
}

void OpenAddRecent(const QString &FileName)
{
    const bool Scanning = ActSensorHdr && ActSensorHdr->TypeSensor == 9 && ProgIsBusy;
    if (ImgFileAddRecentHook && !Scanning)
        ImgFileAddRecentHook(FileName);
}

// ---- series ----

struct TOpenSeriesResult {
    bool Any = false;
    int32_t Last = -1;
};

// A page read into Slot: its file noted, 1054 posted for EventSlot, and the
// slot taken; Slot moves on.
void OpenPageLoaded(PImgBuffer B, const QString &FileName, int32_t &Slot, int32_t P, int32_t EventSlot,
                const TOpenSeriesProgress &Progress, TOpenRun &Run, TOpenSeriesResult &R)
{
    ImgSlot(B, Slot).OprHdrImg.DiskFileName = FileName;
    Progress.Step(P);
    EvtPostBuf(B, EvtBufImgLoaded, EventSlot);
    Run.Use(Slot);
    R.Any = true;
    R.Last = Slot;
    ++Slot;
}

// Pages of an own TIFF (Tiff open) or a RAWVO file.
void OpenSeriesOwn(PImgBuffer B, const QString &FileName, int32_t Slot, const TImgFilePageProc &PageProc,
               TOpenRun &Run, tTiffFile *Tiff, int32_t Count, TOpenSeriesResult &R)
{
    const TOpenSeriesProgress Progress(Count);
    const int32_t Noted = ImgBuffGetCount(B);
    for (int32_t P = 0; P < Count; ++P) {
        if (PageProc) {
            if (!PageProc(FileName, Slot, P))
                continue;
            if (Slot < 0 || Slot >= Noted) {
                MsgError({OpenTr("<$Can not load file-series!$>"), OpenTr("<$There is invalid image index.$>")});
                break;
            }
            if (ImgIsLocked(B, Slot)) {
                MsgError({OpenTr("<$Can not load file-series!$>"), OpenTr("<$There are locked images in buffer.$>")});
                break;
            }
        } else {
            Slot = Run.FromOn(Slot);
            if (Slot < 0)
                break; // no free image left
        }
        bool Read = false;
        try {
            Read = Tiff ? ImgFileReadTiffImage(B, Slot, *Tiff, P) : ImgFileReadRaw(B, Slot, FileName, P);
        } catch (const std::exception &) {
            Read = false;
        }
        if (!Read)
            continue; // the next page goes into the same image
        OpenSetUpSeriesPage(B, Slot, FileName, Format(QStringLiteral(" %.2d"), P + 1));
        tImg &Img = ImgSlot(B, Slot);
        if (!Img.DataHdrImg.LastFileName.isEmpty())
            ImgSetNameText(B, Slot, QFileInfo(Img.DataHdrImg.LastFileName).completeBaseName());
        OpenHideAllTools(B, Slot);
        ImgToolSetTypeVisible(B, Slot, ttMetric, -1, ImgBuffIsScaleVisible(B));
        ImgToolSetCurrType(B, Slot, ttCursor, -1);
        EvtPostBuf(B, EvtBufImgResized, Slot);
        OpenRecomputeStat(B, Slot, false);
        OpenPageLoaded(B, FileName, Slot, P, Slot, Progress, Run, R);
    }
}

// Pages the imaging library reads; Count as the library gave it, -1 unknown.
void OpenSeriesLibrary(PImgBuffer B, const QString &FileName, int32_t Slot, int32_t Count, TOpenRun &Run,
                       TOpenSeriesResult &R)
{
    Count = std::max(Count >= 0 ? Count : ImgCnvrGetImageCount(FileName), 1);
    const TOpenSeriesProgress Progress(Count);
    const int32_t First = Slot;
    for (int32_t P = 0; P < Count; ++P) {
        Slot = Run.FromOn(Slot);
        if (Slot < 0)
            break;
        if (!ImgImportFile(FileName, B, Slot, false, P))
            continue;
        OpenSetUpSeriesPage(B, Slot, FileName, Format(QStringLiteral(" %.2d"), P + 1));
        ImgWndFitZoomToScreen(B, Slot);
        EvtPostBuf(B, EvtBufImgResized, Slot);
        OpenRecomputeStat(B, Slot, true);
        OpenRangeToMinMax(B, Slot);
        ImgSlot(B, Slot).FileHdrImg.LenSeries = Count;
        ImgSlot(B, Slot).FileHdrImg.IndSeries = P;
        OpenPageLoaded(B, FileName, Slot, P, First, Progress, Run, R);
    }
}

// The legacy series files: records one after the other.
void OpenSeriesLegacy(PImgBuffer B, const QString &FileName, int32_t Slot, TOpenRun &Run, TOpenSeriesResult &R)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly)) {
        MsgError({OpenTr("<$Can not open file-series!$>")});
        return;
    }
    const QByteArray Head = F.read(24);
    if (Head.size() != 24) {
        MsgError({OpenTr("<$Can not read file-series!$>")});
        return;
    }
    F.seek(0);
    // The count the file claims, held to the records its size can hold.
    const int64_t Claimed = std::max<int32_t>(qFromLittleEndian<int32_t>(Head.constData() + 4), 1);
    const int32_t Count = int32_t(std::clamp<int64_t>(F.size() / ImgFileLegacyRecordMin, 1, Claimed));
    const TOpenSeriesProgress Progress(Count);
    const int32_t First = Slot;
    for (int32_t P = 0; P < Count; ++P) {
        Slot = Run.FromOn(Slot);
        if (Slot < 0 || !ImgFileReadLegacy(B, Slot, F))
            break;
        OpenSetUpSeriesPage(B, Slot, FileName, Format(QStringLiteral(" %d"), P + 1));
        OpenRecomputeStat(B, Slot, true);
        OpenRangeToMinMax(B, Slot);
        EvtPostBuf(B, EvtBufImgResized, Slot);
        OpenPageLoaded(B, FileName, Slot, P, First, Progress, Run, R);
    }
}

// Known: the file's image count as the open flow found it
// (ImgFileOpenImageCount), -1 when not known; counting pages can mean
// decoding them all.
TOpenSeriesResult OpenSeries(PImgBuffer B, const QString &FileName, int32_t Slot, const TImgFilePageProc &PageProc,
                         TOpenRun &Run, int32_t Known = -1)
{
    TOpenSeriesResult R;
    const TFileFormat *Row = FileFormats().SeriesFormatOf(FileName);
    const TFileFormatSeries Kind = Row ? Row->Series : fsLibrary;
    if (!Row && Known < 0)
        Known = ImgCnvrGetImageCount(FileName);
    // The name keeps the user's spelling: on this system "x.tif" and
    // "x.TIF" are two files. Other multi-image files (GIF frames, pages of
    // other programs' files) are the imaging library's.
    if (!QFileInfo(FileName).isFile() || (!Row && Known < 2))
        return R;
    bool Done = false;
    if (Kind == fsOwnTiff) {
        tTiffFile Tiff;
        int32_t Pages = 0;
        if (ImgFileOpenTiff(FileName, Tiff, Pages)) {
            OpenSeriesOwn(B, FileName, Slot, PageProc, Run, &Tiff, std::max(Pages, 1), R);
            TiffClose(Tiff, true);
            Done = true;
        }
    } else if (Kind == fsRaw) {
        TFileHdrImg FH;
        TDataHdrImg DH;
        ImgFileHdrInit(FH);
        if (ImgFileReadRawHeader(FileName, FH, DH)) {
            OpenSeriesOwn(B, FileName, Slot, PageProc, Run, nullptr,
                          std::max(Known >= 0 ? Known : ImgFileOpenImageCount(FileName), 1), R);
            Done = true;
        }
    } else if (Kind == fsLegacy) {
        OpenSeriesLegacy(B, FileName, Slot, Run, R);
        Done = true;
    }
    if (!Done)
        OpenSeriesLibrary(B, FileName, Slot, Known, Run, R);
    if (R.Any)
        EvtPostBuf(B, EvtBufPasted, R.Last);
    ImgBuffUpdateListBox(B);
    return R;
}

// ---- one image ----

// Reads image ImageInFile of the file into Slot with the reader of Row
// (own containers of the file's format tried first); OwnTiff tells whether
// it came from an own TIFF page, OwnZoom whether the file gave the image
// its zoom.
bool OpenReadOne(PImgBuffer B, int32_t Slot, const QString &FileName, const TFileFormat *Row, bool AsGrey,
                 int32_t ImageInFile, bool &OwnTiff, bool &OwnZoom)
{
    OwnTiff = false;
    OwnZoom = false;
    const TFileFormatReadArgs Args{B, Slot, FileName, ImageInFile, AsGrey};
    const TFileFormat *OfFile = FileFormats().FormatOfFile(FileName);
    if (OfFile && OfFile->ReadOwn && OfFile->ReadOwn(Args) == frReadOwn) {
        OwnTiff = OwnZoom = true;
        return true;
    }
    if (Row && !Row->Read)
        Row = FileFormats().FallbackFormat();
    bool Ok = false;
    try {
        Ok = Row && Row->Read(Args) != frFailed;
    } catch (const std::exception &E) {
        if (ImgFileErrorDetails.isEmpty())
            ImgFileErrorDetails = QString::fromLocal8Bit(E.what());
        Ok = false;
    }
    if (!Ok)
        return false;
    OwnZoom = (Row->Flags & ffOwnHeader) != 0;
    tImg &Img = ImgSlot(B, Slot);
    const int32_t Palette = Img.DataHdrImg.IndexPalette;
    const int32_t Flags = Img.FileHdrImg.Flags;
    if (ExifCanStore(FileName))
        ExifReadFromFile(B, Slot, FileName);
    if (ImgFileReadInfoBlock(FileName, Img.FileHdrImg, Img.DataHdrImg, &Img.OprHdrImg)) {
        Img.DataHdrImg.IndexPalette = Palette;
        Img.FileHdrImg.Flags = Flags;
        Img.DataHdrImg.NumBits = 8;
        ImgToolCreate(B, Slot, ttLegend, -1);
        ImgToolCreate(B, Slot, ttWaterMark, -1);
        OwnZoom = true;
    }
    return true;
}

// A freshly read image set up for viewing.
void OpenSetUpImage(PImgBuffer B, int32_t Slot, const QString &FileName, bool OwnTiff, int32_t OldW, int32_t OldH,
                int32_t ImageInFile)
{
    if (ImgSlot(B, Slot).DataHdrImg.NumBits == 0)
        ImgDetectNumBits(B, Slot);
    OpenRecomputeStat(B, Slot, false);
    OpenRangeToMinMax(B, Slot);
    ImgBuffSelect(B, Slot);
    int32_t W = 0, H = 0;
    ImgGetSize(B, Slot, W, H);
    if (!OwnTiff && (W < OldW || H < OldH)) {
        bool Changed = false;
        ImgToolResetOutside(B, Slot, -1, -1, Changed);
    }
    ImgToolClearLegendCache(B, Slot, -1);
    OpenSetAxisUnits(B, Slot);
    OpenCursorToCentre(B, Slot);
    tImg &Img = ImgSlot(B, Slot);
    Img.OprHdrImg.IsZoomStored = 0;
    OpenHideAllTools(B, Slot);
    ImgToolSetTypeVisible(B, Slot, ttMetric, -1, ImgBuffIsScaleVisible(B));
    ImgToolSetTypeVisible(B, Slot, ttLegend, -1, B->bIsImgLegendVis);
    ImgToolSetTypeVisible(B, Slot, ttWaterMark, -1, B->bIsWaterMarkVis);
    // The stored tools after the image's first one take the buffer's places.
    int32_t Tool = 0;
    if (ImgToolFindNext(B, Slot, ttLegend, -1, Tool))
        ImgToolSetPoint(B, Slot, Tool, 0, B->ImgLegendPosition);
    Tool = 0;
    if (ImgToolFindNext(B, Slot, ttWaterMark, -1, Tool)) {
        ImgToolSetPoint(B, Slot, Tool, 0, B->WaterMarkAxisPos[0]);
        ImgToolSetPoint(B, Slot, Tool, 1, B->WaterMarkAxisPos[1]);
        ImgToolSetParam(B, Slot, Tool, 0, B->WaterMarkRectHeight);
    }
    ImgToolSetCurrType(B, Slot, ttCursor, -1);
    ImgSetToolMode(B, Slot, tmNone, -1, -1);
    Img.OprHdrImg.DiskFileName = FileName;
    Img.FileHdrImg.IndSeries = ImageInFile;
    ImgToolApplyScaleProps(B, Slot);
}

} // namespace

QString ImgFileOpenFilter() { return FileFormats().OpenFilter(); }

int32_t ImgFileReaderCode(const QString &FileName) { return FileFormats().OpenPositionOf(FileName); }

int32_t ImgFileSeriesKind(const QString &FileName)
{
    const QString Ext = QFileInfo(FileName).suffix().toUpper();
    int32_t Kind = 0;
    for (const TFileFormat &F : FileFormats().Formats())
        for (const QString &E : F.SeriesExtensions) {
            ++Kind;
            if (E == Ext)
                return Kind;
        }
    return 0;
}

bool ImgHdrStatIsValid(const TDataHdrImg &H)
{
    if (!H.bIsStatDefined || H.StatPrm.Min == H.StatPrm.Max || H.StatPrm.Sum == 0 || H.NumBits < 0 ||
        H.NumBits > 16)
        return false;
    const double Top = double(1 << H.NumBits);
    return H.StatPrm.Min <= Top && H.StatPrm.Max <= Top;
}

int32_t ImgFileOpenImageCount(const QString &FileName)
{
    const int32_t Count = ImgFileGetImageCount(FileName);
    if (Count <= 1)
        return Count;
    const int64_t Size = FileSizeOfName(FileName);
    const TFileFormat *Row = FileFormats().FormatOfName(FileName);
    if (Row && Row->HoldCount)
        return Row->HoldCount(FileName, Count, Size);
    return int32_t(std::clamp<int64_t>(Size, 1, Count));
}

bool ImgFileOpenSeries(PImgBuffer Buffer, const QString &FileName, int32_t Index, const TImgFilePageProc &PageProc)
{
    if (!Buffer)
        return false;
    TOpenRun Run(Buffer);
    return OpenSeries(Buffer, FileName, Index, PageProc, Run).Any;
}

bool ImgFileOpen(PImgBuffer B, int32_t Index, const QString &FileNameIn, bool LoadAll, int32_t ImageInFile,
                 bool AddToRecent, const TImgFilePageProc &PageProc)
{
    if (!B || !ImgIndexValid(B, Index))
        return false;
    if (ImgIsLocked(B, Index)) {
        MsgError({OpenTr("<$Can not open in locked image.$>")});
        return false;
    }
    bool AsGrey = false;
    bool LoadOne = !LoadAll;
    QString FileName = FileNameIn;
    while (FileName.startsWith(QLatin1Char(' ')))
        FileName.remove(0, 1);
    QStringList &List = ImgFileOpenList();
    if (FileName.isEmpty()) {
        TImgFileOpenChoice Choice;
        if (!ImgFileOpenAsk(Index, Choice))
            return false;
        LoadOne = Choice.LoadOne;
        ImageInFile = Choice.ImageInFile;
        AsGrey = Choice.AsGrey;
        FileName = List.isEmpty() ? QString() : List.first();
    } else if (FileName.compare(QLatin1String(ImgFileOpenListMarker), Qt::CaseInsensitive) != 0) {
        LoadOne = false;
        LoadAll = true;
        List.clear();
        if (QFileInfo(FileName).isFile())
            List << FileName;
    } else {
        FileName.clear();
    }
    // The list may be refilled by a dialog run from an event handler.
    const QStringList Files = List;
    if (Files.isEmpty())
        return false;
    const int32_t Count = int32_t(Files.size());
    if (Count >= 2) {
        LoadAll = true;
        ImageInFile = 0;
    } else if (!LoadOne) {
        ImageInFile = 0;
    } else {
        LoadAll = false;
    }

    // Room: each file's count held to what its size can carry.
    std::vector<int32_t> Images(size_t(Count), 1);
    int64_t Needed = 0;
    for (int32_t I = 0; I < Count; ++I) {
        if (LoadAll)
            Images[size_t(I)] = std::max(ImgFileOpenImageCount(Files[I]), 1);
        Needed += Images[size_t(I)];
    }
    const int64_t Free = ImgBuffCountUnlocked(B, Index, false);
    if (Free < Needed) {
        const int64_t NewCount =
            std::min<int64_t>(int64_t(ImgBuffGetCount(B)) + (Needed - Free), std::numeric_limits<int32_t>::max());
        ImgBuffSetSize(B, int32_t(NewCount), 128, 128, false, false);
    }

    const QString Folder = FileName.isEmpty() ? QString() : QFileInfo(FileName).absolutePath();
    TOpenRun Run(B);
    int32_t Slot = Index;
    // Only a file read counts: the caller learns of nothing read as a failure.
    bool Any = false;
    if (Count >= 2) {
        Slot = Index - 1;
        PrgrsShow(-1, -1, OpenTr("<$Open images$>"), false, nullptr, false);
    }
    for (int32_t I = 0; I < Count; ++I) {
        const QString &File = Files[I];
        if (Count >= 2) {
            Slot = Run.NextWrapping(Slot);
            if (Slot < 0)
                break; // no unlocked image left
        }
        // A series that gave a page: its last page's slot is where the next file goes.
        const auto Took = [&](const TOpenSeriesResult &R) {
            if (!R.Any)
                return false;
            Slot = R.Last;
            Any = true;
            if (AddToRecent)
                OpenAddRecent(File);
            return true;
        };
        if (PageProc) {
            Took(OpenSeries(B, File, Slot, PageProc, Run));
            continue;
        }
        if (Count >= 2)
            PrgrsUpdate(I + 1, Count, true);
        if (LoadAll && Images[size_t(I)] > 1) {
            if (Took(OpenSeries(B, File, Slot, nullptr, Run, Images[size_t(I)])))
                continue;
            // Not a series file, or no page read: its first image as one.
        }
        int32_t OldW = 0, OldH = 0;
        ImgGetSize(B, Slot, OldW, OldH);
        bool OwnTiff = false;
        bool OwnZoom = false;
        bool Read = false;
        {
            const auto Wait = MouseHourGlass();
            const TFileFormat *Row =
                AsGrey ? FileFormats().SelectionReaderAt() : FileFormats().FormatOfFile(File);
            Read = OpenReadOne(B, Slot, File, Row, AsGrey, ImageInFile, OwnTiff, OwnZoom);
        }
        if (!Read) {
            MsgError({OpenTr("<$Can not open file$>"), File}, QString(), ImgFileErrorDetails);
            ImgFileErrorDetails.clear();
            continue;
        }
        OpenSetUpImage(B, Slot, File, OwnTiff, OldW, OldH, ImageInFile);
        if (!OwnZoom)
            ImgWndFitZoomToScreen(B, Slot);
        if (!ImgFileReadWarning.isEmpty()) {
            // Read, but not whole: what is missing shows as zero, and the user is told.
            MsgWarning({File, ImgFileReadWarning});
            ImgFileReadWarning.clear();
        }
        Run.Use(Slot);
        Any = true;
        EvtPostBuf(B, EvtBufImgResized, Slot);
        ImgToolNotifyActiveChanged(B, Slot, true);
        for (const TBufEvent E :
             {EvtBufStatusChanged, EvtBufToolsChanged, EvtBufHistRefresh, EvtBufImgCleared, EvtBufImgLoaded})
            EvtPostBuf(B, E, Slot);
        if (I == Count - 1)
            EvtPostBuf(B, EvtBufPasted, Slot);
        if (AddToRecent)
            OpenAddRecent(File);
    }
    if (Count >= 2)
        PrgrsHide();
    ImgBuffUpdateListBox(B);
    // An opened image shows, also after its window was closed.
    if (Any && Run.Last() >= 0)
        EvtPostBuf(B, EvtBufShowWindow, Run.Last());
    if (!Folder.isEmpty())
        QDir::setCurrent(Folder);
    return Any;
}
