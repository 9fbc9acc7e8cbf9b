// TIFF files of other programs: their pixels through libtiff.
#include "files/ImgTiff_L.h"

#include "core/Convert_L.h"
#include "core/Memory_L.h"
#include "core/ItemTraits_L.h"
#include "core/Type_H.h"
#include "files/ImgCnvr_L.h"
#include "imagebuffer/PalBitmap_L.h"
#include "imagebuffer/Thread_L.h"
#include "services/Log_L.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QIODevice>
#include <QtCore/QSysInfo>
#include <QtCore/QtEndian>
#include <QtCore/QtNumeric>

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <thread>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

const char *const TiffTextTruncated = "the file is truncated";
const char *const TiffTextTooBig = "Cannot load image. Bitmap size too big.";

namespace {

// The largest picture any reader takes.
constexpr uint64_t ForeignMaxPixels = 1024000000;
// One strip or tile decoded aside (planes, tiles, extra samples) is held to this.
constexpr uint64_t ForeignMaxChunk = uint64_t(1) << 30;
constexpr uint16_t ForeignMaxSamples = 64;

const char *const ForeignInvalid = "Cannot load image. Invalid or unexpected TIF/TIFF image format.";
const char *const ForeignNoCodec = "Cannot load image. The compression scheme is not supported for TIF/TIFF files.";

// What libtiff says during one open: every line to the log with the file's
// name, the first error kept as the reason.
struct TForeignMessages {
    QString Name;
    QString FirstError;
};

QString ForeignText(const char *Module, const char *Fmt, va_list Ap)
{
    char Text[1024];
    std::vsnprintf(Text, sizeof Text, Fmt, Ap);
    const QString Body = QString::fromLocal8Bit(Text);
    return Module && *Module ? QString::fromLocal8Bit(Module) + QStringLiteral(": ") + Body : Body;
}

int ForeignError(TIFF *, void *User, const char *Module, const char *Fmt, va_list Ap)
{
    auto *M = static_cast<TForeignMessages *>(User);
    const QString Line = ForeignText(Module, Fmt, Ap);
    Logger.AddLineToLog(QStringLiteral("%s: %s"), {M->Name, Line}, LogLineType::Error, 0);
    if (M->FirstError.isEmpty())
        M->FirstError = Line;
    return 1;
}

int ForeignWarning(TIFF *, void *User, const char *Module, const char *Fmt, va_list Ap)
{
    auto *M = static_cast<TForeignMessages *>(User);
    Logger.AddLineToLog(QStringLiteral("%s: %s"), {M->Name, ForeignText(Module, Fmt, Ap)}, LogLineType::Warning, 0);
    return 1;
}

void GlobalMessage(int32_t Type, const char *Module, const char *Fmt, va_list Ap)
{
    Logger.AddLineToLog(QStringLiteral("libtiff: %s"), {ForeignText(Module, Fmt, Ap)}, Type, 0);
}
void GlobalError(const char *Module, const char *Fmt, va_list Ap) { GlobalMessage(LogLineType::Error, Module, Fmt, Ap); }
void GlobalWarning(const char *Module, const char *Fmt, va_list Ap)
{
    GlobalMessage(LogLineType::Warning, Module, Fmt, Ap);
}

// libtiff reads through the caller's device.
QIODevice *Dev(thandle_t H) { return static_cast<QIODevice *>(static_cast<void *>(H)); }

tmsize_t DevRead(thandle_t H, void *Buf, tmsize_t N)
{
    const qint64 Got = Dev(H)->read(static_cast<char *>(Buf), N);
    return Got < 0 ? 0 : tmsize_t(Got);
}

tmsize_t DevWrite(thandle_t, void *, tmsize_t) { return 0; }

toff_t DevSeek(thandle_t H, toff_t Off, int Whence)
{
    QIODevice *S = Dev(H);
    int64_t P = int64_t(Off);
    if (Whence == SEEK_CUR)
        P += S->pos();
    else if (Whence == SEEK_END)
        P += S->size();
    if (P < 0)
        return toff_t(-1);
    // Beyond the end the device stays at its end, so that the next read
    // comes back short, which libtiff reports.
    if (!S->seek(std::min<int64_t>(P, S->size())))
        return toff_t(-1);
    return toff_t(P);
}

int DevClose(thandle_t) { return 0; }
toff_t DevSize(thandle_t H) { return toff_t(Dev(H)->size()); }

// Bytes in memory are handed to libtiff as they stand; files are read.
int DevMap(thandle_t H, void **Base, toff_t *Size)
{
    auto *B = qobject_cast<QBuffer *>(Dev(H));
    if (!B)
        return 0;
    *Base = const_cast<char *>(B->data().constData());
    *Size = toff_t(B->data().size());
    return 1;
}
void DevUnmap(thandle_t, void *, toff_t) {}

TIFF *ForeignOpen(QIODevice &Stream, TForeignMessages &Msg)
{
    if (!Stream.isOpen() || !Stream.seek(0))
        return nullptr;
    TIFFOpenOptions *Opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(Opts, ForeignError, &Msg);
    TIFFOpenOptionsSetWarningHandlerExtR(Opts, ForeignWarning, &Msg);
    TIFFOpenOptionsSetMaxSingleMemAlloc(Opts, tmsize_t(ForeignMaxChunk));
    // No strip chopping: one strip of an uncompressed file is read whole,
    // straight into the image.
    TIFF *T = TIFFClientOpenExt(Msg.Name.toLocal8Bit().constData(), "rc", &Stream, DevRead, DevWrite, DevSeek,
                                DevClose, DevSize, DevMap, DevUnmap, Opts);
    TIFFOpenOptionsFree(Opts);
    return T;
}

// The item type of Channels samples of Bits in SampleFormat; itNone when the
// program has none for them.
int32_t ItemTypeOf(int32_t Channels, uint16_t Format, uint16_t Bits)
{
    if (Format == SAMPLEFORMAT_VOID)
        Format = SAMPLEFORMAT_UINT;
    if (Channels == 3) {
        if (Format == SAMPLEFORMAT_UINT && Bits == 8)
            return itRGB24;
        if (Format == SAMPLEFORMAT_UINT && Bits == 16)
            return itRGB48;
        if (Format == SAMPLEFORMAT_IEEEFP && Bits == 32)
            return itRGBF32;
        return itNone;
    }
    switch (Format) {
    case SAMPLEFORMAT_UINT:
        return Bits == 8 ? itByte : Bits == 16 ? itWord : Bits == 32 ? itWord32 : itNone;
    case SAMPLEFORMAT_INT:
        return Bits == 8 || Bits == 16 ? itInt16 : Bits == 32 ? itInt32 : Bits == 64 ? itInt64 : itNone;
    case SAMPLEFORMAT_IEEEFP: return Bits == 32 ? itFloat32 : Bits == 64 ? itFloat64 : itNone;
    default: return itNone;
    }
}

// Samples of S bytes from a decoded chunk into the image: Cols pixels of one
// row, source samples Step apart, into every Channels-th destination sample.
template <size_t S>
void ScatterRow(uint8_t *Dst, const uint8_t *Src, uint32_t Cols, size_t Step, int32_t Channels)
{
    for (uint32_t X = 0; X < Cols; ++X)
        std::memcpy(Dst + size_t(X) * size_t(Channels) * S, Src + size_t(X) * Step * S, S);
}

void ScatterRowOf(size_t S, uint8_t *Dst, const uint8_t *Src, uint32_t Cols, size_t Step, int32_t Channels)
{
    switch (S) {
    case 1: ScatterRow<1>(Dst, Src, Cols, Step, Channels); break;
    case 2: ScatterRow<2>(Dst, Src, Cols, Step, Channels); break;
    case 4: ScatterRow<4>(Dst, Src, Cols, Step, Channels); break;
    default: ScatterRow<8>(Dst, Src, Cols, Step, Channels); break;
    }
}

// Red and blue change places in N pixels of three samples of S bytes: the
// file holds red first, the colour items blue first.
template <class T> void SwapRedBlue(void *P, uint64_t N)
{
    T *Q = static_cast<T *>(P);
    for (uint64_t K = 0; K < N; ++K)
        std::swap(Q[3 * K], Q[3 * K + 2]);
}

// Items From..To of P turned to the other byte order.
template <class T> void SwapItems(void *P, uint64_t From, uint64_t To)
{
    T *Q = static_cast<T *>(P);
    for (uint64_t K = From; K < To; ++K)
        Q[K] = qbswap(Q[K]);
}

} // namespace

void TiffInstallMessageHandlers()
{
    TIFFSetErrorHandler(GlobalError);
    TIFFSetWarningHandler(GlobalWarning);
}

struct TTiffForeign::TImpl {
    TForeignMessages Msg;
    TIFF *Tif = nullptr;
    QIODevice *Stream = nullptr;
    int32_t Page = 0;
    bool Compressed = false;
    bool BitsReversed = false; // fill order 2: libtiff turns the bits of each byte
    bool JpegRgb = false;
    QString Reason;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t ItemType = itNone;
    int32_t Channels = 1;
    uint16_t Samples = 1;
    uint16_t Bytes = 1; // of one sample in the file
    bool Planar = false;
    bool Tiled = false;
    bool Big = false;
    uint32_t ChunkW = 0; // tile width, or the image's width for strips
    uint32_t ChunkH = 0; // tile length, or rows per strip

    ~TImpl()
    {
        if (Tif)
            TIFFClose(Tif);
    }
    TOpenResult Refuse(const QString &Text)
    {
        Reason = Text;
        return orRefused;
    }
    // libtiff's reason when it gave one.
    TOpenResult RefuseTiff(const char *Otherwise)
    {
        return Refuse(Msg.FirstError.isEmpty() ? QString::fromLatin1(Otherwise) : Msg.FirstError);
    }
    uint32_t ChunksPerPlane() const
    {
        const uint32_t N = Tiled ? TIFFNumberOfTiles(Tif) : TIFFNumberOfStrips(Tif);
        return Planar ? N / std::max<uint32_t>(Samples, 1) : N;
    }
    // Uncompressed strips of the image's own layout, read as they stand.
    bool RawStrips() const { return !Compressed && !BitsReversed && !Tiled && !Planar && Samples == Channels; }
    bool ChunksWithinFile(uint64_t FileSize, bool Raw);
    bool Decode(uint8_t *Out);
    bool ReadRawStrips(uint8_t *Out, size_t RowBytes);
    bool DecodeStripsOnWorkers(uint8_t *Out, size_t RowBytes);
};

// Every chunk the image needs lies in the file: an uncompressed one with all
// its bytes, a compressed one with the bytes its count gives.
bool TTiffForeign::TImpl::ChunksWithinFile(uint64_t FileSize, bool Raw)
{
    const uint32_t PerPlane = ChunksPerPlane();
    const uint32_t Planes = Planar ? uint32_t(Channels) : 1;
    const uint64_t TileBytes = Tiled ? uint64_t(TIFFTileSize64(Tif)) : 0;
    for (uint32_t P = 0; P < Planes; ++P) {
        for (uint32_t C = 0; C < PerPlane; ++C) {
            const uint32_t I = P * PerPlane + C;
            const uint64_t Off = TIFFGetStrileOffset(Tif, I);
            const uint64_t Count = TIFFGetStrileByteCount(Tif, I);
            uint64_t Need = Count;
            // A strip or tile the directory does not list has no bytes.
            if (Count == 0)
                return false;
            if (Raw) {
                const uint32_t Row = C * ChunkH;
                Need = Tiled ? TileBytes
                             : uint64_t(TIFFVStripSize64(Tif, std::min<uint32_t>(ChunkH, uint32_t(Height) - Row)));
            }
            if (Need == 0 || Off > FileSize || Need > FileSize - Off)
                return false;
        }
    }
    return true;
}

bool TTiffForeign::TImpl::Decode(uint8_t *Out)
{
    const size_t S = Bytes;
    const size_t RowBytes = size_t(Width) * size_t(Channels) * S;
    // Whole strips of the image's own layout decode in place.
    if (RawStrips())
        return ReadRawStrips(Out, RowBytes);
    if (!Tiled && !Planar && Samples == Channels) {
        if (DecodeStripsOnWorkers(Out, RowBytes))
            return true;
        if (!Msg.FirstError.isEmpty())
            return false;
        const uint32_t N = TIFFNumberOfStrips(Tif);
        for (uint32_t I = 0; I < N; ++I) {
            const uint64_t Row = uint64_t(I) * ChunkH;
            if (Row >= uint64_t(Height))
                break;
            const uint64_t Rows = std::min<uint64_t>(ChunkH, uint64_t(Height) - Row);
            const tmsize_t Size = tmsize_t(Rows * RowBytes);
            if (TIFFReadEncodedStrip(Tif, I, Out + Row * RowBytes, Size) != Size)
                return false;
        }
        return true;
    }
    const tmsize_t ChunkSize = Tiled ? TIFFTileSize(Tif) : TIFFStripSize(Tif);
    if (ChunkSize <= 0 || uint64_t(ChunkSize) > ForeignMaxChunk)
        return false;
    // Not cleared: only the pages the decoder fills are taken, so a chunk
    // whose header claims far more than its bytes hold costs what they hold.
    const std::unique_ptr<uint8_t[]> Chunk(new (std::nothrow) uint8_t[size_t(ChunkSize)]);
    if (!Chunk)
        return false;
    const uint32_t PerPlane = ChunksPerPlane();
    const uint32_t Across = Tiled ? (uint32_t(Width) + ChunkW - 1) / ChunkW : 1;
    const uint32_t Planes = Planar ? uint32_t(Channels) : 1;
    // One pixel's samples in the chunk, and one row of the chunk.
    const size_t Step = Planar ? 1 : Samples;
    const size_t ChunkRow = size_t(ChunkW) * Step * S;
    for (uint32_t P = 0; P < Planes; ++P) {
        for (uint32_t C = 0; C < PerPlane; ++C) {
            const uint32_t I = P * PerPlane + C;
            const uint64_t X0 = uint64_t(C % Across) * ChunkW;
            const uint64_t Y0 = uint64_t(C / Across) * ChunkH;
            if (Y0 >= uint64_t(Height) || X0 >= uint64_t(Width))
                continue;
            const tmsize_t Got = Tiled ? TIFFReadEncodedTile(Tif, I, Chunk.get(), ChunkSize)
                                       : TIFFReadEncodedStrip(Tif, I, Chunk.get(), ChunkSize);
            const uint32_t Rows = uint32_t(std::min<uint64_t>(ChunkH, uint64_t(Height) - Y0));
            const uint32_t Cols = uint32_t(std::min<uint64_t>(ChunkW, uint64_t(Width) - X0));
            if (Got < 0 || uint64_t(Got) < uint64_t(Rows - 1) * ChunkRow + size_t(Cols) * Step * S)
                return false;
            for (uint32_t R = 0; R < Rows; ++R) {
                uint8_t *D = Out + (Y0 + R) * RowBytes + X0 * size_t(Channels) * S;
                const uint8_t *Src = Chunk.get() + size_t(R) * ChunkRow;
                if (!Planar && Samples == Channels) {
                    std::memcpy(D, Src, size_t(Cols) * size_t(Channels) * S);
                    continue;
                }
                // A plane gives one channel; chunky samples beyond the
                // channels (alpha, extra samples) are left out.
                for (int32_t Ch = Planar ? int32_t(P) : 0; Ch < (Planar ? int32_t(P) + 1 : Channels); ++Ch)
                    ScatterRowOf(S, D + size_t(Ch) * S, Src + (Planar ? 0 : size_t(Ch) * S), Cols, Step, Channels);
            }
        }
    }
    return true;
}

// Uncompressed strips hold the rows as they stand: they are read straight
// into the image, strips that follow each other in the file in one read, and
// turned round in place when the file's byte order is not ours. Open has
// checked every strip against the file's size.
bool TTiffForeign::TImpl::ReadRawStrips(uint8_t *Out, size_t RowBytes)
{
    const uint32_t N = TIFFNumberOfStrips(Tif);
    uint64_t RunOff = 0, RunLen = 0;
    uint8_t *RunAt = Out;
    const auto Flush = [&] {
        if (RunLen == 0)
            return true;
        if (!Stream->seek(qint64(RunOff)) || Stream->read(reinterpret_cast<char *>(RunAt), qint64(RunLen)) !=
                                                  qint64(RunLen))
            return false;
        RunLen = 0;
        return true;
    };
    for (uint32_t I = 0; I < N; ++I) {
        const uint64_t Row = uint64_t(I) * ChunkH;
        if (Row >= uint64_t(Height))
            break;
        const uint64_t Len = std::min<uint64_t>(ChunkH, uint64_t(Height) - Row) * RowBytes;
        const uint64_t Off = TIFFGetStrileOffset(Tif, I);
        if (RunLen > 0 && Off == RunOff + RunLen) {
            RunLen += Len;
            continue;
        }
        if (!Flush())
            return false;
        RunOff = Off;
        RunLen = Len;
        RunAt = Out + Row * RowBytes;
    }
    if (!Flush())
        return false;
    if (Bytes == 1 || Big == (QSysInfo::ByteOrder == QSysInfo::BigEndian))
        return true;
    const uint64_t Items = uint64_t(Height) * RowBytes / Bytes;
    const int32_t Bands = int32_t(std::clamp<uint64_t>(Items >> 20, 1, 8));
    ThreadRunBands(Bands, [&](int32_t k) {
        const TBand B = ThreadBand(int32_t(std::min<uint64_t>(Items >> 10, INT32_MAX)), Bands, k);
        const uint64_t From = uint64_t(B.First) << 10;
        const uint64_t To = k == Bands - 1 ? Items : uint64_t(B.First + B.Count) << 10;
        switch (Bytes) {
        case 2: SwapItems<uint16_t>(Out, From, To); break;
        case 4: SwapItems<uint32_t>(Out, From, To); break;
        default: SwapItems<uint64_t>(Out, From, To); break;
        }
    });
    return true;
}

// Compressed strips of a file decode on the workers, each band of strips
// through a handle of its own; false, with nothing said, where that does not
// apply (uncompressed data, few strips, bytes that are not a file).
bool TTiffForeign::TImpl::DecodeStripsOnWorkers(uint8_t *Out, size_t RowBytes)
{
    auto *File = qobject_cast<QFile *>(Stream);
    const uint32_t N = TIFFNumberOfStrips(Tif);
    const int32_t Bands =
        int32_t(std::min<uint32_t>({N / 2, std::clamp(std::thread::hardware_concurrency(), 1u, 8u), 8u}));
    if (!Compressed || !File || File->fileName().isEmpty() || Bands < 2)
        return false;
    const QString FileName = File->fileName();
    std::vector<QString> Errors(static_cast<size_t>(Bands));
    ThreadRunBands(Bands, [&](int32_t k) {
        const TBand B = ThreadBand(int32_t(N), Bands, k);
        TForeignMessages M;
        M.Name = Msg.Name;
        QString &Error = Errors[size_t(k)];
        QFile F(FileName);
        TIFF *T = F.open(QIODevice::ReadOnly) ? ForeignOpen(F, M) : nullptr;
        bool Ok = T && (Page == 0 || TIFFSetDirectory(T, tdir_t(Page))) &&
                  (!JpegRgb || TIFFSetField(T, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB));
        for (int32_t I = B.First; Ok && I < B.First + B.Count; ++I) {
            const uint64_t Row = uint64_t(I) * ChunkH;
            if (Row >= uint64_t(Height))
                break;
            const tmsize_t Size = tmsize_t(std::min<uint64_t>(ChunkH, uint64_t(Height) - Row) * RowBytes);
            Ok = TIFFReadEncodedStrip(T, uint32_t(I), Out + Row * RowBytes, Size) == Size;
        }
        if (!Ok)
            Error = M.FirstError.isEmpty() ? QString::fromLatin1(TiffTextTruncated) : M.FirstError;
        if (T)
            TIFFClose(T);
    });
    for (const QString &E : Errors) {
        if (!E.isEmpty()) {
            Msg.FirstError = E;
            return false;
        }
    }
    return true;
}

TTiffForeign::TTiffForeign() : D(std::make_unique<TImpl>()) {}
TTiffForeign::~TTiffForeign() = default;

TTiffForeign::TOpenResult TTiffForeign::Open(QIODevice &Stream, const QString &Name, int32_t Page)
{
    D = std::make_unique<TImpl>();
    D->Msg.Name = Name;
    D->Stream = &Stream;
    D->Page = Page;
    if (Page < 0)
        return D->Refuse(QString::fromLatin1(ForeignInvalid));
    D->Tif = ForeignOpen(Stream, D->Msg);
    if (!D->Tif)
        return D->RefuseTiff(ForeignInvalid);
    TIFF *T = D->Tif;
    if (Page > 0 && !TIFFSetDirectory(T, tdir_t(Page)))
        return D->RefuseTiff(ForeignInvalid);
    uint32_t W = 0, H = 0;
    uint16_t Bits = 1, Samples = 1, Format = SAMPLEFORMAT_UINT, Planar = PLANARCONFIG_CONTIG,
             Compression = COMPRESSION_NONE, Photo = 0;
    TIFFGetField(T, TIFFTAG_IMAGEWIDTH, &W);
    TIFFGetField(T, TIFFTAG_IMAGELENGTH, &H);
    TIFFGetFieldDefaulted(T, TIFFTAG_BITSPERSAMPLE, &Bits);
    TIFFGetFieldDefaulted(T, TIFFTAG_SAMPLESPERPIXEL, &Samples);
    TIFFGetFieldDefaulted(T, TIFFTAG_SAMPLEFORMAT, &Format);
    TIFFGetFieldDefaulted(T, TIFFTAG_PLANARCONFIG, &Planar);
    TIFFGetFieldDefaulted(T, TIFFTAG_COMPRESSION, &Compression);
    if (!TIFFGetField(T, TIFFTAG_PHOTOMETRIC, &Photo))
        Photo = Samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    if (W == 0 || H == 0 || Samples == 0)
        return D->Refuse(QString::fromLatin1(ForeignInvalid));

    // Grey and RGB pages of whole-byte samples are read here; the rest (palette,
    // bilevel, CMYK, Lab, 8-bit min-is-white...) is left to the picture readers.
    int32_t Channels = 0;
    if (Photo == PHOTOMETRIC_MINISBLACK || (Photo == PHOTOMETRIC_MINISWHITE && Bits > 8))
        Channels = 1;
    else if (Photo == PHOTOMETRIC_RGB && Samples >= 3)
        Channels = 3;
    else if (Photo == PHOTOMETRIC_YCBCR && Compression == COMPRESSION_JPEG && Samples == 3 && Bits == 8 &&
             Planar == PLANARCONFIG_CONTIG) {
        // The JPEG codec hands out RGB itself.
        if (!TIFFSetField(T, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
            return D->RefuseTiff(ForeignInvalid);
        D->JpegRgb = true;
        Channels = 3;
    }
    if (Channels == 0 || Bits < 8)
        return orOther;
    // A coding libtiff has no decoder for is refused before any pixel
    // memory is sized from the header.
    if (!TIFFIsCODECConfigured(Compression))
        return D->Refuse(QString::fromLatin1(ForeignNoCodec));
    const int32_t Type = ItemTypeOf(Channels, Format, Bits);
    if (Type == itNone || Samples > ForeignMaxSamples || Bits % 8 != 0)
        return D->Refuse(QStringLiteral("Cannot load image. Samples of %1 bits (format %2) are not supported for "
                                        "TIF/TIFF files.")
                             .arg(Bits)
                             .arg(Format));
    if (W > uint32_t(INT32_MAX) || H > uint32_t(INT32_MAX) || uint64_t(W) * H > ForeignMaxPixels)
        return D->Refuse(QString::fromLatin1(TiffTextTooBig));

    D->Width = int32_t(W);
    D->Height = int32_t(H);
    D->ItemType = Type;
    D->Channels = Channels;
    D->Samples = Samples;
    D->Bytes = uint16_t(Bits / 8);
    D->Planar = Planar == PLANARCONFIG_SEPARATE && Samples > 1;
    D->Tiled = TIFFIsTiled(T) != 0;
    D->Big = TIFFIsBigEndian(T) != 0;
    D->Compressed = Compression != COMPRESSION_NONE;
    uint16_t Fill = FILLORDER_MSB2LSB;
    TIFFGetFieldDefaulted(T, TIFFTAG_FILLORDER, &Fill);
    D->BitsReversed = Fill == FILLORDER_LSB2MSB;
    if (D->Tiled) {
        TIFFGetField(T, TIFFTAG_TILEWIDTH, &D->ChunkW);
        TIFFGetField(T, TIFFTAG_TILELENGTH, &D->ChunkH);
        if (D->ChunkW == 0 || D->ChunkH == 0)
            return D->RefuseTiff(ForeignInvalid);
    } else {
        uint32_t Rows = H;
        TIFFGetFieldDefaulted(T, TIFFTAG_ROWSPERSTRIP, &Rows);
        D->ChunkW = W;
        D->ChunkH = std::clamp<uint32_t>(Rows, 1, H);
    }
    // As many chunks as the image needs, each within the file, before any memory is taken.
    const uint64_t Across = (uint64_t(W) + D->ChunkW - 1) / D->ChunkW;
    const uint64_t Down = (uint64_t(H) + D->ChunkH - 1) / D->ChunkH;
    if (uint64_t(D->ChunksPerPlane()) < Across * Down)
        return D->Refuse(QString::fromLatin1(TiffTextTruncated));
    if (!D->ChunksWithinFile(uint64_t(Stream.size()), Compression == COMPRESSION_NONE))
        return D->Refuse(QString::fromLatin1(TiffTextTruncated));
    if (DataSize() > MemGetAvailable())
        return D->Refuse(QString::fromLatin1(TiffTextTooBig));
    return orRead;
}

int32_t TTiffForeign::Width() const { return D->Width; }
int32_t TTiffForeign::Height() const { return D->Height; }
int32_t TTiffForeign::ItemType() const { return D->ItemType; }
bool TTiffForeign::BigEndian() const { return D->Big; }
bool TTiffForeign::ReadsStraight() const { return D->Tif && D->RawStrips(); }
const QString &TTiffForeign::Reason() const { return D->Reason; }

uint64_t TTiffForeign::DataSize() const
{
    return D->ItemType == itNone ? 0 : uint64_t(D->Width) * uint64_t(D->Height) * uint64_t(TypeGetSize(D->ItemType));
}

bool TTiffForeign::ReadInto(void *Dst)
{
    if (!D->Tif || D->ItemType == itNone || !Dst) {
        D->Reason = QString::fromLatin1(ForeignInvalid);
        return false;
    }
    uint8_t *Out = static_cast<uint8_t *>(Dst);
    const uint64_t Pixels = uint64_t(D->Width) * uint64_t(D->Height);
    if (!D->Decode(Out)) {
        D->RefuseTiff(TiffTextTruncated);
        return false;
    }
    if (D->Channels == 3) {
        switch (D->Bytes) {
        case 1: SwapRedBlue<uint8_t>(Out, Pixels); break;
        case 2: SwapRedBlue<uint16_t>(Out, Pixels); break;
        default: SwapRedBlue<uint32_t>(Out, Pixels); break;
        }
    }
    // Signed bytes were decoded packed at the start; they widen from the end
    // down, so that no sample is overwritten before it is read.
    if (D->ItemType == itInt16 && D->Bytes == 1) {
        const int8_t *S = reinterpret_cast<const int8_t *>(Out);
        int16_t *W = reinterpret_cast<int16_t *>(Out);
        for (uint64_t K = Pixels; K-- > 0;)
            W[K] = S[K];
    }
    return true;
}

int32_t TTiffForeign::PageCount(QIODevice &Stream, const QString &Name)
{
    TForeignMessages Msg;
    Msg.Name = Name;
    TIFF *T = ForeignOpen(Stream, Msg);
    if (!T)
        return 0;
    const int32_t N = int32_t(std::min<tdir_t>(TIFFNumberOfDirectories(T), tdir_t(INT32_MAX)));
    TIFFClose(T);
    return N;
}

int32_t TTiffForeign::PageCount(const QString &FileName)
{
    QFile F(FileName);
    return F.open(QIODevice::ReadOnly) ? PageCount(F, FileName) : 0;
}

bool TiffForeignPreview(const QString &FileName, int32_t Page, TBitmap *Bitmap, TImageFileInfo &Info)
{
    QFile F(FileName);
    return F.open(QIODevice::ReadOnly) && TiffForeignPreview(F, FileName, Page, Bitmap, Info);
}

bool TiffForeignPreview(QIODevice &Stream, const QString &Name, int32_t Page, TBitmap *Bitmap,
                        TImageFileInfo &Info)
{
    TTiffForeign Tiff;
    if (!Bitmap || Tiff.Open(Stream, Name, Page) != TTiffForeign::orRead)
        return false;
    const int32_t Type = Tiff.ItemType();
    if (Type == itByte || ItemTypeIsColour(Type))
        return false;
    // Not cleared, like the decoder's chunks: a page that proves broken
    // takes only the pages decoded before it failed.
    const size_t Bytes = size_t(Tiff.DataSize());
    const std::unique_ptr<uint8_t[]> Data(new (std::nothrow) uint8_t[Bytes]);
    if (!Data || !Tiff.ReadInto(Data.get()))
        return false;
    const size_t W = size_t(Tiff.Width()), N = W * size_t(Tiff.Height());
    const size_t Size = N ? Bytes / N : 0;
    const auto Value = [&](size_t K) {
        double V = 0;
        return CnvGetItemAsDouble(Data.get() + K * Size, Type, V) && std::isfinite(V) ? V : qQNaN();
    };
    double Lo = qInf(), Hi = -qInf();
    for (size_t K = 0; K < N; ++K) {
        const double V = Value(K);
        if (V < Lo)
            Lo = V;
        if (V > Hi)
            Hi = V;
    }
    const double Span = Hi > Lo ? Hi - Lo : 1.0;
    BmpSetPaletteScheme(Bitmap, schGrey);
    Bitmap->SetSize(Tiff.Width(), Tiff.Height());
    for (int32_t Y = 0; Y < Tiff.Height(); ++Y) {
        uint8_t *D = Bitmap->ScanLine(Y);
        for (size_t X = 0; X < W; ++X) {
            const double V = Value(size_t(Y) * W + X);
            D[X] = std::isnan(V) ? 0 : uint8_t(std::clamp((V - Lo) * 255.0 / Span, 0.0, 255.0));
        }
    }
    Info.iWidth = Tiff.Width();
    Info.iHeight = Tiff.Height();
    Info.iComponentsPerPixel = 1;
    Info.iBitsPerPixel = uint32_t(Size * 8);
    Info.iXdpi = Info.iYdpi = 96;
    return true;
}
