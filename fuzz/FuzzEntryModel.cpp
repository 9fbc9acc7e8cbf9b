// Entries of the readers above the services, and the list of all targets.
#include "FuzzEntry.h"

#include "app/Config_U.h"
#include "app/Main_U.h"
#include "app/ProgMain.h"
#include "app/SelectIcon_F.h"
#include "app/Settings_U.h"
#include "core/Array_L.h"
#include "core/ByteStream_L.h"
#include "core/Config_H.h"
#include "core/Extension_L.h"
#include "core/Format_L.h"
#include "core/Img_H.h"
#include "core/OmeInfo_L.h"
#include "files/ImgExif_L.h"
#include "files/ImgFile_L.h"
#include "files/ImgImport_L.h"
#include "files/ImgCnvr_L.h"
#include "files/ImgTiff_L.h"
#include "files/Tiff_L.h"
#include "gallery/ImgTreeGallery_U.h"
#include "graphs/SpcBuff_U.h"
#include "graphs/SpcDataBuffer_L.h"
#include "graphs/SpcMarkers_L.h"
#include "graphs/SpcMath_U.h"
#include "graphs/Spc_H.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "measure/ImgCalibr_L.h"
#include "render/Palette_L.h"
#include "render/RangePalette_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/ScaleFormUtils_L.h"
#include "services/XMLConfig_L.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {
// The buffer of three images that references may name, by a fixed id.
constexpr uint32_t RefBufferId = 0x1234ABCD;
std::unique_ptr<tImgBuff> g_Named;
// The slot the camera readers read into.
std::unique_ptr<tImgBuff> g_Camera;
} // namespace

void FuzzReleaseFixtures()
{
    // The start-up made the galleries' image buffer and the graph buffer with
    // its spectra; nothing else ends them here.
    GalleryDoneAll();
    FuzzDbDropRelease();
    if (g_Named) {
        ImgBuffDestroy(g_Named.get());
        g_Named.reset();
    }
    if (g_Camera) {
        ImgBuffDestroy(g_Camera.get());
        g_Camera.reset();
    }
    SpcBuffDone();
    SpcDataBuffDone();
}

int FuzzImgRef(const uint8_t *Data, size_t Size)
{
    if (!g_Named) {
        g_Named = std::make_unique<tImgBuff>();
        ImgBuffCreate(g_Named.get(), 3, 4, 3, QStringLiteral("FUZZREF"), itByte, false);
        g_Named->RefId = RefBufferId;
    }
    PImgBuffer Buff = nullptr;
    int32_t Count = 0;
    QVector<int32_t> Indexes;
    ImgRefParse(QString::fromUtf8(FuzzBytes(Data, Size)), Buff, Count, Indexes);
    return 0;
}

int FuzzOmeXml(const uint8_t *Data, size_t Size)
{
    TOmeInfo Ome;
    try {
        Ome.AssignXMLText(QString::fromUtf8(FuzzBytes(Data, Size)));
        // As when an image that came with the text is saved again.
        Ome.BuildXML();
    } catch (const EOmeXmlError &) {
    }
    return 0;
}

int FuzzExtBlocks(const uint8_t *Data, size_t Size)
{
    TByteReader R(Data, int64_t(Size));
    TImgExtension Ext;
    Ext.LoadFromStream(R);
    QByteArray Out;
    Ext.SaveToStream(Out, tCopyParams());
    return 0;
}

int FuzzExif(const uint8_t *Data, size_t Size)
{
    TExif Exif;
    ExifReadFromBytes(Data, int64_t(Size), Exif);
    // The block as a save writes it into these bytes, when they are a JPEG;
    // it must then be the block a read finds.
    TExif Out;
    Out.FSwap = Size > 0 && (Data[0] & 1);
    QByteArray New;
    if (ExifInsertBlock(FuzzBytes(Data, Size), Out, New)) {
        TExif Back;
        if (!ExifReadFromBytes(New, Back) || Back.FSwap != Out.FSwap || Back.ifdp == 0)
            std::abort();
    }
    return 0;
}

int FuzzCfgFile(const uint8_t *Data, size_t Size)
{
    // One configuration slot, read as a file from disk is read.
    if (CfgCount != 1) {
        CfgArr.assign(1, tConfigProg());
        CfgNames.assign(1, QStringLiteral("Fuzz"));
        CfgCount = 1;
        CfgActInd = 0;
    }
    CfgSetDefault(0);
    QByteArray Bytes = FuzzBytes(Data, Size);
    QBuffer Dev(&Bytes);
    Dev.open(QIODevice::ReadOnly);
    TXMLConfig Doc;
    Doc.LoadFromToStream(Dev);
    CfgReadDocument(Doc, 0);
    return 0;
}

namespace {
// A container over the bytes, opened with the image readers' bases.
struct TFuzzTiff {
    QByteArray Bytes;
    QBuffer Stream;
    tTiffFile Tiff;
    int32_t Pages = 0;
    bool Open = false;
    TFuzzTiff(const uint8_t *Data, size_t Size) : Bytes(FuzzBytes(Data, Size))
    {
        Stream.setBuffer(&Bytes);
        Stream.open(QIODevice::ReadOnly);
        const int32_t Bases[] = {TiffBaseOlder, TiffBaseWritten};
        Open = TiffOpen({}, Tiff, 0, Bases, Pages, &Stream);
    }
};
} // namespace

int FuzzTiffTags(const uint8_t *Data, size_t Size)
{
    TFuzzTiff F(Data, Size);
    for (int32_t Page = 0; F.Open && Page < std::min(F.Pages, 8); ++Page) {
        for (const tTiffField &E : F.Tiff.TiffsData[size_t(Page)].ImgFileDir.TifTags) {
            QByteArray A;
            QString W;
            uint16_t Sh = 0;
            double D = 0;
            int64_t I = 0;
            tTiffGraphic G;
            TiffGetTagAnsi(F.Tiff, Page, E.Tag, A, {}, false);
            TiffGetTagWide(F.Tiff, Page, E.Tag, W, {}, false);
            TiffGetTagShort(F.Tiff, Page, E.Tag, Sh, 0, false);
            TiffGetTagDouble(F.Tiff, Page, E.Tag, D, 0, false);
            TiffGetTagInt64(F.Tiff, Page, E.Tag, I, 0, false);
            TiffGetTagGraphic(F.Tiff, Page, E.Tag, &G, false);
        }
        QImage Bmp;
        TiffGetTagBitmap(F.Tiff, Page, 12, &Bmp, true);
        TArrOwner Arr(16, 1, 1, itWord);
        TiffGetTagArr(F.Tiff, Page, 14, Arr.Handle(), true);
    }
    return 0;
}

int FuzzTiffStrips(const uint8_t *Data, size_t Size)
{
    TFuzzTiff F(Data, Size);
    for (int32_t Page = 0; F.Open && Page < std::min(F.Pages, 4); ++Page) {
        uint32_t W = 0, H = 0;
        uint16_t Bits = 0, Samples = 1;
        TiffGetTagDWord(F.Tiff, Page, TiffTagImageWidth, W, 0, false);
        TiffGetTagDWord(F.Tiff, Page, TiffTagImageLength, H, 0, false);
        TiffGetTagShort(F.Tiff, Page, TiffTagBitsPerSample, Bits, 0, false);
        TiffGetTagShort(F.Tiff, Page, TiffTagSamplesPerPixel, Samples, 1, false);
        // As the page readers choose the item type; small images only.
        int32_t Type = 0;
        if (Samples == 1)
            Type = Bits == 8 ? itByte : Bits == 16 ? itWord : Bits == 32 ? itFloat32 : Bits == 64 ? itFloat64 : 0;
        else if (Samples == 3)
            Type = Bits == 8 ? itRGB24 : Bits == 16 ? itRGB48 : Bits == 32 ? itRGBF32 : 0;
        if (Type == 0 || W == 0 || H == 0 || uint64_t(W) * H > (1u << 20))
            continue;
        TArrOwner Arr(int32_t(W), int32_t(H), 1, Type);
        TiffReadImage(F.Tiff, Page, Arr.Handle());
    }
    return 0;
}

int FuzzRangePal(const uint8_t *Data, size_t Size)
{
    tRangePalette P;
    RangePalInit(P, -1);
    if (!RangePalLoadFromBytes(P, FuzzBytes(Data, Size)))
        return 0;
    // As an image then uses it: lookups at its limits, rebuilt by an editor,
    // saved again.
    std::vector<double> Xs{P.GlobalMin, P.GlobalMax, P.ActMin, (P.GlobalMin + P.GlobalMax) / 2};
    for (const tRangePalleteItem &I : P.SubItems)
        Xs.insert(Xs.end(), {I.MinVal.Value, I.MaxVal.Value});
    for (const double X : Xs) {
        tRangePalPixel Px = 0;
        RangePalMapValue(P, X, Px, true);
        RangePalLookup(P, X, Px);
    }
    RangePalSaveToBytes(P);
    RangePalRebuild(P);
    return 0;
}

int FuzzPaletteFile(const uint8_t *Data, size_t Size)
{
    tPalette P;
    if (!PalReadBytes(FuzzBytes(Data, Size), P))
        return 0;
    // As the list and the editor then use it: tables from points and back,
    // written again.
    for (int32_t c = 0; c < PalChannelCount; ++c) {
        PalApplyRefPoints(c, P);
        PalDeriveRefPoints(c, P);
    }
    TXMLConfig Doc;
    PalWriteDoc(P, Doc);
    return 0;
}

int FuzzSettingsFile(const uint8_t *Data, size_t Size)
{
    // User icons are decoded too, into a list of the program's icon size.
    static TImageList Icons = [] {
        TImageList L;
        L.Width = 24;
        L.Height = 24;
        return L;
    }();
    SettingsUserIconsHook = [] { return &Icons; };
    QByteArray Bytes = FuzzBytes(Data, Size);
    QBuffer Dev(&Bytes);
    Dev.open(QIODevice::ReadOnly);
    TXMLConfig Doc;
    Doc.LoadFromToStream(Dev);
    SettingsReadDocument(Doc);
    return 0;
}

int FuzzCopyData(const uint8_t *Data, size_t Size)
{
    MainCopyDataText(FuzzBytes(Data, Size));
    return 0;
}

int FuzzCfgIcon(const uint8_t *Data, size_t Size)
{
    QImage Img;
    if (CfgIconReadImage(FuzzBytes(Data, Size), Img)) {
        QImage Icon;
        CfgIconMake(Img, 24, 24, Icon);
    }
    return 0;
}

int FuzzForeignTiff(const uint8_t *Data, size_t Size)
{
    QByteArray Bytes = FuzzBytes(Data, Size);
    QBuffer Stream(&Bytes);
    Stream.open(QIODevice::ReadOnly);
    TTIFFGraphic::Is16bitImage(Stream);
    TTIFFGraphic G;
    for (uint32_t Page = 0; Page < 3; ++Page) {
        try {
            Stream.seek(0);
            G.ReadImageProperties(Stream, Page);
        } catch (const std::exception &) {
        }
    }
    // Every page through libtiff, whatever its samples; images beyond what a
    // fuzzing run may hold are only opened.
    for (int32_t Page = 0; Page < 3; ++Page) {
        TTiffForeign Foreign;
        if (Foreign.Open(Stream, QStringLiteral("fuzz.tif"), Page) != TTiffForeign::orRead ||
            Foreign.DataSize() > (uint64_t(64) << 20))
            continue;
        std::vector<uint8_t> Pixels(static_cast<size_t>(Foreign.DataSize()));
        Foreign.ReadInto(Pixels.data());
        TBitmap Preview;
        TImageFileInfo Info;
        TiffForeignPreview(Stream, QStringLiteral("fuzz.tif"), Page, &Preview, Info);
    }
    try {
        Stream.seek(0);
        G.LoadFromStream(Stream);
        if (TiffImage16.Valid) {
            // The loaded block holds every sample of the image: up to 2^20
            // samples spread over it and its last one, so that a large image
            // a small file announces is not summed one sample at a time.
            const uint16_t *P = static_cast<const uint16_t *>(TiffImage16.Data);
            const size_t N = size_t(TiffImage16.Width) * size_t(TiffImage16.Height);
            const size_t Step = std::max<size_t>(1, N >> 20);
            uint32_t Sum = N > 0 ? P[N - 1] : 0;
            for (size_t K = 0; K < N; K += Step)
                Sum += P[K];
            volatile uint32_t Sink = Sum;
            (void)Sink;
        }
    } catch (const std::exception &) {
    }
    return 0;
}

namespace {
// The camera readers take a file: the bytes go to one file under the root.
int FuzzCameraFile(const uint8_t *Data, size_t Size, const char *Ext,
                   bool (*Reader)(const QString &, PImgBuffer, int32_t))
{
    if (!g_Camera) {
        g_Camera = std::make_unique<tImgBuff>();
        ImgBuffCreate(g_Camera.get(), 1, 4, 4, QStringLiteral("FUZZCAM"), itFloat32, false);
    }
    const QString Name = QDir::tempPath() + QStringLiteral("/pictora_fuzz_camera") + QLatin1String(Ext);
    QFile F(Name);
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    F.write(FuzzBytes(Data, Size));
    F.close();
    Reader(Name, g_Camera.get(), 0);
    return 0;
}
} // namespace

int FuzzLegacySeries(const uint8_t *Data, size_t Size)
{
    const QString Name = QDir::tempPath() + QStringLiteral("/pictora_fuzz_series.FIS");
    QFile F(Name);
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    F.write(FuzzBytes(Data, Size));
    F.close();
    TFileHdrImg FileHdr;
    TDataHdrImg DataHdr;
    TBitmap *Bmp = nullptr;
    for (int32_t Index = 0; Index < 3; ++Index)
        ImgFileReadOther(FileHdr, DataHdr, Bmp, Name, Index);
    delete Bmp;
    int32_t Count = 0;
    ImgFileReadHeader(Name, Count, FileHdr, DataHdr, nullptr, 1);
    return 0;
}

int FuzzSpeFile(const uint8_t *Data, size_t Size) { return FuzzCameraFile(Data, Size, ".spe", ImgImportReadSpe); }
int FuzzPsiFile(const uint8_t *Data, size_t Size) { return FuzzCameraFile(Data, Size, ".psi", ImgImportReadPsi); }

// The text a second start hands over, as the first reads it.
int FuzzCmdLine(const uint8_t *Data, size_t Size)
{
    const QString Text = QString::fromUtf16(reinterpret_cast<const char16_t *>(Data), qsizetype(Size / 2));
    MainSplitCmdLine(Text);
    double Time = 0;
    MainParseSessionTime(Text, Time);
    return 0;
}

// A stored spectrum header read, written and read again must not change;
// the bytes after it are marker items.
int FuzzSpcHeader(const uint8_t *Data, size_t Size)
{
    TSpcHdr Hdr;
    if (SpcHdrFromBytes(Data, int64_t(Size), Hdr)) {
        const QByteArray Again = SpcHdrToBytes(Hdr);
        TSpcHdr Back;
        // Bytes, not fields: a NaN is not equal to itself.
        if (Again.size() != SpcHdrSize || !SpcHdrFromBytes(Again.constData(), Again.size(), Back) ||
            SpcHdrToBytes(Back) != Again)
            std::abort();
    }
    const size_t From = Size >= size_t(SpcHdrSize) ? size_t(SpcHdrSize) : 0;
    for (size_t At = From; At + SpcMarkerItemSize <= Size; At += SpcMarkerItemSize) {
        const TSpcMarkerItem Item = SpcMarkerItemFromBytes(Data + At);
        if (Item.stInscription.size() > SpcMarkerTextMax ||
            !(SpcMarkerItemFromBytes(SpcMarkerItemToBytes(Item).data()) == Item))
            std::abort();
    }
    return 0;
}

// Spectrum operations over values and ranges from the bytes: a 24-byte head
// (range, value window, passes, width, X position, item type) and the values.
int FuzzSpcMath(const uint8_t *Data, size_t Size)
{
    constexpr size_t Head = 24;
    if (Size < Head)
        return 0;
    TByteReader R(Data, Head);
    int32_t From = 0, To = 0, DstIndex = 0;
    float MaxValue = 0, MinValue = 0, XPos = 0;
    uint8_t Passes = 0, Width = 0, Flags = 0, Spare = 0;
    R.ReadI32(From);
    R.ReadI32(To);
    R.ReadF32(MaxValue);
    R.ReadF32(MinValue);
    R.ReadU8(Passes);
    R.ReadU8(Width);
    R.ReadU8(Flags);
    R.ReadU8(Spare);
    R.ReadF32(XPos);
    DstIndex = Spare % 8;
    const bool Single = Flags & 1;
    const size_t ItemSize = Single ? 4 : 8;
    const int32_t n = int32_t(std::min<size_t>((Size - Head) / ItemSize, 4096));
    const int32_t h = SpcDataBuffCreate(1, 3, n, Single ? BDT_FLOAT32 : BDT_FLOAT64);
    {
        const int32_t Y = SpcDataBuffGetArr(h, 0, 0, SDB_KIND_Y), X = SpcDataBuffGetArr(h, 0, 0, SDB_KIND_X);
        TArrSessions Sessions;
        if (n > 0 && Sessions.Open({}, Y)) {
            std::memcpy(ArrGetData(Y), Data + Head, size_t(n) * ItemSize);
            Sessions.Close();
            // X: the values turned round.
            const TArrSession Sx(X, ArrSessionWrite);
            std::memcpy(ArrGetData(X), Data + Head, size_t(n) * ItemSize);
            std::reverse(static_cast<uint8_t *>(ArrGetData(X)), static_cast<uint8_t *>(ArrGetData(X)) + n * ItemSize);
        }
    }
    SpcMathFindPeaks(h, 0, 0, From, To, MaxValue, MinValue);
    int32_t Fits = 0;
    for (int32_t i = SpcMathNextFlag(h, 0, 0, 0, SpcMrkPeak); i >= 0 && Fits < 32;
         i = SpcMathNextFlag(h, 0, 0, i + 1, SpcMrkPeak), ++Fits) {
        TPeakParams P;
        SpcMathPeakParams(h, 0, 0, i, Flags & 2, P);
        double G = 0, L = 0, M = 0;
        SpcMathFitPeak(h, 0, 0, h, 0, 1, 2, i, G, L, M);
    }
    SpcMathSmoothRange(h, 0, 1, DstIndex, h, 0, 0, From % 16, n - DstIndex, Passes % 8, int8_t(Width), Flags & 4);
    SpcMathSmoothRange(h, 0, 0, 0, h, 0, 0, 0, n, Passes % 4, Width % 16, Flags & 8);
    SpcMathXAt(h, 0, 0, XPos);
    SpcMathXAt(h, 0, 0, double(From) + XPos);
    SpcMarkerFindNext(h, 0, 0, From, Width);
    SpcMarkerFindPrev(h, 0, 0, To, Width);
    SpcMarkerToggle(h, 0, 0, From, Width % 20);
    SpcDataBuffFilterBegin(h, 0, 1);
    SpcDataBuffFilterSetPasses(h, 0, 1, Passes % 8);
    SpcDataBuffFilterApply(h, 0, 1);
    SpcDataBuffFilterEnd(h, 0, 1);
    SpcDataBuffFree(h);
    return 0;
}

// Items "magnification;scale;flag" one a line, then every text looked up,
// added and refitted. Questions are refused (no box can be answered here).
int FuzzMagnTable(const uint8_t *Data, size_t Size)
{
    const QStringList Lines = QString::fromUtf8(FuzzBytes(Data, std::min<size_t>(Size, 1 << 16)))
                                  .split(QLatin1Char('\n'));
    TMagnTable T;
    T.Name = QStringLiteral("Magnification");
    QStringList Texts;
    for (const QString &L : Lines.mid(0, 64)) {
        const QStringList F = L.split(QLatin1Char(';'));
        double Scale = 0;
        if (F.size() > 1)
            TryStrToFloat(F[1], Scale);
        T.Items.push_back(MagnItemMake(F[0], QStringLiteral("nm"), Scale, F.size() > 2 && F[2] == QLatin1String("1")));
        Texts << F[0];
    }
    const bool WasBusy = MsgBusy;
    const TMsgRefusedHook WasHook = MsgRefusedHook;
    MsgBusy = true;
    MsgRefusedHook = [](int32_t, const QStringList &, const QString &) {};
    for (const QString &M : Texts) {
        const double S = MagnTableGetCalibr(T, M);
        if (!(S > 0) || !std::isfinite(S))
            std::abort(); // a lookup answers a usable scale or 1
        MagnTableAddValue(T, MagnItemMake(M, QStringLiteral("um"), S * 2, false));
        MagnTableRefitAuto(T, MagnTableFind(T, M));
        CalibrSameValue(S, MagnTableGetCalibr(T, M), 5);
    }
    MsgBusy = WasBusy;
    MsgRefusedHook = WasHook;
    return 0;
}

// A dropped text naming spectra: parsed, written again and parsed back the
// same, then every named spectrum looked up in the graph buffer.
int FuzzSpcDragText(const uint8_t *Data, size_t Size)
{
    const QString Text = QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
    int32_t n = 0, h = 0, p = 0;
    std::vector<int32_t> Idx;
    if (!SpcBuffParseDragText(Text, n, h, p, Idx))
        return 0;
    if (n < 1 || size_t(n) != Idx.size())
        std::abort();
    int32_t n2 = 0, h2 = 0, p2 = 0;
    std::vector<int32_t> Idx2;
    if (!SpcBuffParseDragText(SpcBuffMakeDragText(h, p, Idx), n2, h2, p2, Idx2) || n2 != n || h2 != h || p2 != p ||
        Idx2 != Idx)
        std::abort();
    // A graph buffer of one spectrum for this input alone.
    SpcBuffInit();
    const std::vector<double> X{0, 1, 2}, Y{1, 3, 2};
    SpcBuffAddCurve(-1, -1, X, Y, QStringLiteral("a.spt"), {}, {}, {});
    for (const int32_t i : Idx) {
        SpcBuffIsSpcValid(h, p, i);
        SpcBuffIsSpcChecked(h, p, i);
        SpcDataBuffGetSpcName(h, p, i);
        SpcDataBuffGetSpcLen(h, p, i);
    }
    SpcBuffDone();
    return 0;
}

const tFuzzTarget FuzzTargets[] = {
    {"swap_pool", FuzzSwapPool},
    {"legacy_header", FuzzLegacyHeader},
    {"xml_config", FuzzXmlConfig},
    {"wnd_layout_xml", FuzzWndLayoutXml},
    {"wnd_layout_legacy", FuzzWndLayoutLegacy},
    {"dictionary", FuzzDictionary},
    {"img_ref", FuzzImgRef},
    {"ome_xml", FuzzOmeXml},
    {"ext_blocks", FuzzExtBlocks},
    {"exif", FuzzExif},
    {"cfg_file", FuzzCfgFile},
    {"tiff_tags", FuzzTiffTags},
    {"tiff_strips", FuzzTiffStrips},
    {"range_pal", FuzzRangePal},
    {"palette_file", FuzzPaletteFile},
    {"settings_file", FuzzSettingsFile},
    {"swap_info", FuzzSwapInfo},
    {"copy_data", FuzzCopyData},
    {"cfg_icon", FuzzCfgIcon},
    {"foreign_tiff", FuzzForeignTiff},
    {"spe_file", FuzzSpeFile},
    {"psi_file", FuzzPsiFile},
    {"legacy_series", FuzzLegacySeries},
    {"raw_file", FuzzRawFile},
    {"img_page", FuzzImgPage},
    {"info_block", FuzzInfoBlock},
    {"legacy_record", FuzzLegacyRecord},
    {"tools_file", FuzzToolsFile},
    {"session_xml", FuzzSessionXml},
    {"drop_text", FuzzDropText},
    {"net_route", FuzzNetRoute},
    {"hand_over", FuzzHandOver},
    {"cmd_line", FuzzCmdLine},
    {"open_file", FuzzOpenFile},
    {"tool_kinds", FuzzToolKinds},
    {"spc_header", FuzzSpcHeader},
    {"spc_math", FuzzSpcMath},
    {"magn_table", FuzzMagnTable},
    {"graph_viewer", FuzzGraphViewer},
    {"graph_config", FuzzGraphConfig},
    {"measure_tool", FuzzMeasureTool},
    {"tool_profile", FuzzToolProfile},
    {"spt", FuzzSpt},
    {"spc_dragtext", FuzzSpcDragText},
    {"buffers_drop", FuzzBuffersDrop},
    {"gallery_file", FuzzGalleryFile},
    {"gallery_layout", FuzzGalleryLayout},
    {"spc_txt", FuzzSpcTxt},
    {"grams_header", FuzzGramsHeader},
    {"imginfo_fill", FuzzImgInfoFill},
    {"xlsx", FuzzXlsx},
    {"rtf_text", FuzzRtfText},
    {"print_settings", FuzzPrintSettings},
    {"panorama_engine", FuzzPanoramaEngine},
    {"db_catalogue", FuzzDbCatalogue},
    {"db_settings", FuzzDbSettings},
    {"db_drop", FuzzDbDrop},
    {"panorama_settings", FuzzPanoramaSettings},
};
const size_t FuzzTargetCount = std::size(FuzzTargets);

void FuzzStartModel()
{
    FuzzStartApplication();
    ProgInit();
    LngLogHook = nullptr;
    std::atexit(FuzzReleaseFixtures);
}
