#pragma once
// Standard TIFF files of other programs: the directory parser, the loader of
// 16-bit grey images into TiffImage16, the writer of such an image, a grey
// preview of it, and the registry of graphic formats.
#include "core/Errors_L.h"
#include "files/ImgImport_H.h"
#include "files/TiffEntry_L.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;
class TBitmap;
struct TImageFileInfo;

// The load and parse failures, with the texts the user sees.
class ETiffGraphicError : public EPictoraError {
public:
    using EPictoraError::EPictoraError;
};

// TImageOptions bits.
enum : uint32_t { ioTiled = 1, ioBigEndian = 2, ioMinIsWhite = 4, ioReversed = 8, ioUseGamma = 16 };

struct TImageProperties {
    uint32_t Version = 0;
    uint32_t Options = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    TColorScheme ColorScheme = csUnknown;
    uint8_t BitsPerSample = 0;
    uint8_t SamplesPerPixel = 0;
    uint8_t BitsPerPixel = 0;
    TCompressionType Compression = ctUnknown;
    float FileGamma = 1.0f;
    float XResolution = 0;
    float YResolution = 0;
    bool Interlaced = false;
    bool HasAlpha = false;
    uint32_t FirstIFD = 0;
    uint32_t PlanarConfig = 0;
    uint32_t CurrentRow = 0;
    uint32_t TileWidth = 0;
    uint32_t TileLength = 0;
    uint32_t BytesPerLine = 0;
    std::vector<uint32_t> RowsPerStrip;
    std::vector<uint8_t> YCbCrSubSampling;
    std::vector<uint8_t> JPEGTables;
    uint32_t JPEGColorMode = 0;
    uint32_t JPEGTablesMode = 0;
    int32_t CurrentStrip = 0;
    int32_t StripCount = 0;
    int32_t Predictor = 0;
    bool Overview = false;
    uint8_t Rotate = 0;
    uint16_t ImageCount = 0;
    bool LocalColorTable = false;
    bool BottomUp = false;
    uint8_t Channels = 0;
    uint8_t FilterMode = 0;
};

// One directory entry as in the file (in-line values turned to little-endian).
using TIFDEntry = tTiffField;

// The last 16-bit image loaded: Height rows of Width samples, in the
// machine's byte order whatever the file's was. Rows the file did not hold
// are zero.
struct TTiffImage16 {
    int32_t Width = 0;
    int32_t Height = 0;
    void *Data = nullptr; // tracked memory (MemNew)
    bool Valid = false;
};
extern TTiffImage16 TiffImage16;

class TGraphicExGraphic;
// A graphic class as the registry knows it.
struct TGraphicClassInfo {
    const char *Name;
    bool IsGraphicEx;                 // descends from TGraphicExGraphic
    bool (*CanLoad)(QIODevice &Stream); // nullptr: never
};
using TGraphicExGraphicClass = const TGraphicClassInfo *;

class TGraphicExGraphic {
public:
    virtual ~TGraphicExGraphic() = default;
    static const TGraphicClassInfo ClassInfo;
    // The base answers false.
    static bool CanLoad(QIODevice &Stream);
    static bool CanLoadFile(const QString &FileName, TGraphicExGraphicClass Class);
    // Clears the properties (FileGamma 1) and answers false.
    virtual bool ReadImageProperties(QIODevice &Stream, uint32_t ImageIndex);
    void Assign(const TGraphicExGraphic &Source) { FImageProperties = Source.FImageProperties; }
    const TImageProperties &ImageProperties() const { return FImageProperties; }

protected:
    TImageProperties FImageProperties;
    int64_t FBasePosition = 0;
};

class TTIFFGraphic : public TGraphicExGraphic {
public:
    static const TGraphicClassInfo ClassInfo;
    // A TIFF header at the stream's position; the position is kept.
    static bool CanLoad(QIODevice &Stream);
    bool ReadImageProperties(QIODevice &Stream, uint32_t ImageIndex) override;
    // One grey sample of 16 bits per pixel; false for anything unreadable.
    static bool Is16bitImage(QIODevice &Stream);
    static bool Is16bitImage(const QString &FileName);
    // The image at the stream's position into TiffImage16; raises
    // ETiffGraphicError. A tiled image loads nothing (Valid false).
    void LoadFromStream(QIODevice &Stream);
    void LoadFromFile(const QString &FileName);
    // The page the next load reads (0, the first, unless set).
    void SetPage(int32_t Page) { FPage = Page; }
    // TiffImage16 as a little-endian uncompressed 16-bit grey TIFF at the
    // stream's start; false when no image is loaded or a write fails.
    bool SaveToStream(QIODevice &Stream);
    bool FillImageProperties(const QString &FileName, int32_t ImageIndex, TImpImgInfo &ImpInfo);

    const std::vector<TIFDEntry> &Directory() const { return FIFD; }

private:
    bool ReadDirectory(QIODevice &Stream, int64_t Offset, bool BigEndian);
    const TIFDEntry *Locate(uint16_t Tag) const;
    uint32_t TagCardinal(QIODevice &Stream, uint16_t Tag, uint32_t Default) const;
    float TagFloat(QIODevice &Stream, uint16_t Tag, float Default) const;
    std::vector<uint32_t> TagCardinals(QIODevice &Stream, uint16_t Tag) const;
    std::vector<float> TagFloats(QIODevice &Stream, uint16_t Tag) const;
    QByteArray TagBytes(QIODevice &Stream, uint16_t Tag) const;
    // The value bytes of an entry (in-line or at its offset); raises when
    // they lie beyond the stream.
    QByteArray ValueBytes(QIODevice &Stream, const TIFDEntry &E) const;
    bool Big() const { return (FImageProperties.Options & ioBigEndian) != 0; }

    std::vector<TIFDEntry> FIFD;
    int32_t FPage = 0;
    uint32_t FYCbCrPositioning = 0;
    std::vector<float> FYCbCrCoefficients;
};

// ---- TIFF files of other programs through libtiff ----------------------------------

// One page of a TIFF file as libtiff decodes it: every coding libtiff knows,
// strips or tiles, either byte order, chunky or planar samples. Grey pages
// land as Byte, Word, Int16, Word32, Int32, Single or Double, colour pages as
// RGB24, RGB48 or RGBF32, with the file's values unchanged. libtiff's
// messages go to the log with the file's name; the last error is the reason.
class TTiffForeign {
public:
    enum TOpenResult {
        orRead,    // the page can be read: size and item type known
        orRefused, // not readable: Reason says why
        orOther    // a TIFF of a kind the general picture readers take (palette, bilevel, CMYK...)
    };
    TTiffForeign();
    ~TTiffForeign();
    TTiffForeign(const TTiffForeign &) = delete;
    TTiffForeign &operator=(const TTiffForeign &) = delete;

    // Page Page of the TIFF in Stream (open for reading, kept open by the
    // caller until the read is done). Sizes are checked against the file and
    // the memory limit before anything is allocated.
    TOpenResult Open(QIODevice &Stream, const QString &Name, int32_t Page);
    int32_t Width() const;
    int32_t Height() const;
    int32_t ItemType() const;
    bool BigEndian() const;
    // The samples stand uncompressed in the file, all within its size: a
    // read fails only when the file changes under it.
    bool ReadsStraight() const;
    // Width x Height items of ItemType, in bytes.
    uint64_t DataSize() const;
    // The pixels into Dst (DataSize bytes, rows of Width items); false with
    // Reason set when the file's data cannot be decoded.
    bool ReadInto(void *Dst);
    const QString &Reason() const;

    // The pages libtiff finds; 0 when the file is not a TIFF it can read.
    static int32_t PageCount(QIODevice &Stream, const QString &Name);
    static int32_t PageCount(const QString &FileName);

private:
    struct TImpl;
    std::unique_ptr<TImpl> D;
};

// A preview of a grey page whose samples the general picture readers do not
// take (16-bit signed, 32-bit integer, float): its values from the lowest to
// the highest finite one as 8-bit grey at the page's size. False for 8-bit
// grey and colour pages, which those readers show, and for unreadable ones.
bool TiffForeignPreview(const QString &FileName, int32_t Page, TBitmap *Bitmap, TImageFileInfo &Info);
bool TiffForeignPreview(QIODevice &Stream, const QString &Name, int32_t Page, TBitmap *Bitmap,
                        TImageFileInfo &Info);

// The texts of the refusals the readers of other programs' files give.
extern const char *const TiffTextTruncated; // "the file is truncated"
extern const char *const TiffTextTooBig;    // "Cannot load image. Bitmap size too big."

// libtiff's messages outside any read of ours (other readers that use it)
// go to the log instead of stderr.
void TiffInstallMessageHandlers();

// TIFF type sizes; 0 for type 0 and ERangeError above 12.
int32_t TiffTypeSize(uint16_t DataType);

// TiffImage16 as an 8-bit grey bitmap scaled from 0 to its largest sample;
// an invalid image empties the bitmap.
void Tiff16ToBitmap(const TTiffImage16 &Image, TBitmap *Bitmap, float &Min, float &Max);

// The registry of graphic formats and the table of file formats.
#include "files/FileFormat_L.h"

// Module start and end: the registry with "tiff" and "tif"; TiffImage16 freed.
void ImgTiffInitialize();
void ImgTiffFinalize();
