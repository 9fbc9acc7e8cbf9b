#pragma once
// The program's own TIFF container: a little-endian TIFF file whose pages
// carry the baseline tags and private tags counted from a base. Images,
// spectra and gallery previews are stored in it.
#include "core/File_L.h"
#include "files/TiffEntry_L.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>
#include <vector>

class QIODevice;

// Identification values of the program's pages.
constexpr uint32_t TiffFileSignature = 574916863; // 0x224488FF, private tag 0
constexpr uint32_t TiffKindImages = 1;            // private tag 1
constexpr uint32_t TiffKindSpectra = 2;
constexpr uint32_t TiffLayoutVersion = 333001; // private tag 55 of image pages
constexpr uint32_t TiffToolsMarker = 303240213; // 0x12131415, private tag 101
constexpr uint32_t TiffStripMarker = 555000;    // private tag 147 of encoded strips

// The private-tag base of every file written; image readers also accept the
// older base first.
constexpr int32_t TiffBaseWritten = 40000;
constexpr int32_t TiffBaseOlder = 65011;

constexpr uint16_t TiffByteOrderII = 0x4949;
constexpr uint16_t TiffVersion = 42;
constexpr int32_t TiffHeaderSize = 8;
// Pages indexed by one open, and directories walked to find them.
constexpr int32_t TiffMaxPages = 65536;

// Standard tags the container uses by number.
enum : uint16_t {
    TiffTagImageWidth = 256,
    TiffTagImageLength = 257,
    TiffTagBitsPerSample = 258,
    TiffTagCompression = 259,
    TiffTagPhotometric = 262,
    TiffTagDocumentName = 269,
    TiffTagImageDescription = 270,
    TiffTagMake = 271,
    TiffTagModel = 272,
    TiffTagStripOffsets = 273,
    TiffTagSamplesPerPixel = 277,
    TiffTagRowsPerStrip = 278,
    TiffTagStripByteCounts = 279,
    TiffTagXResolution = 282,
    TiffTagYResolution = 283,
    TiffTagPlanarConfig = 284,
    TiffTagResolutionUnit = 296,
    TiffTagSoftware = 305,
    TiffTagDateTime = 306,
    TiffTagArtist = 315,
    TiffTagSampleFormat = 339,
};

// Private tags of the identification and of the strips.
enum : uint16_t {
    TiffPrvSignature = 0,
    TiffPrvKind = 1,
    TiffPrvLayout = 55,
    TiffPrvTools = 101,
    TiffPrvEncoding = 141,
    TiffPrvStripMarker = 147,
    TiffPrvStripCount = 148,
    TiffPrvStripBytes = 149,
};
// Private tags 0 .. TiffPrivateDeclared - 1 are declared on every page.
constexpr int32_t TiffPrivateDeclared = 241;

// The 8-byte header.
struct tTiffFileHdr {
    uint16_t ByteOrder = TiffByteOrderII;
    uint16_t Version = TiffVersion;
    uint32_t FirstIFD = TiffHeaderSize; // from the container's start
};

struct tTiffIFD {
    uint16_t NumDirEntries = 0;
    uint32_t NexIFDOffset = 0;
    tTiffFields TifTags; // sorted by Tag
};

// One page.
struct tTiffData {
    int32_t DataType = 0;
    int32_t FileOffset = 0;    // absolute offset of the IFD
    int32_t ExtDataOffset = 0; // writing: where the tag-data area would begin with every entry
    tTiffIFD ImgFileDir;
    QByteArray IFDData; // writing: the tag-data area
    // Writing: bytes of IFD and data area when the page was first written; a
    // rewrite in place must keep them.
    int64_t WrittenSize = -1;
};
using tTiffsData = std::vector<tTiffData>;

// A graphic kept as the bytes of its own stream, with its size.
struct tTiffGraphic {
    int32_t Width = 0;
    int32_t Height = 0;
    QByteArray Data;
    bool IsEmpty() const { return Width == 0 || Height == 0 || Data.isEmpty(); }
};

// One container being written or read. The caller owns it; TiffClose
// releases what it holds except the caller's stream (so does destruction).
struct tTiffFile {
    tTiffFile() = default;
    ~tTiffFile();
    tTiffFile(const tTiffFile &) = delete;
    tTiffFile &operator=(const tTiffFile &) = delete;

    int32_t NumIFD = 0;
    THandle hFile = FileInvalidHandle;
    QIODevice *hStream = nullptr; // the caller's, never freed here
    int32_t StoredType = 0;       // 0 file, 1 stream
    tTiffFileHdr TiffFileHdr;
    QString FileName;
    // Writing a file: the pages go to this file beside FileName, which
    // replaces FileName only when the container is kept.
    QString WorkName;
    QString DestName; // the file WorkName replaces (a link's end)
    uint32_t LastNextOffset = 4;
    int32_t ExtTagsShift = TiffBaseWritten;
    tTiffsData TiffsData;
    // Reading: size of the file or stream when opened.
    int64_t SourceSize = 0;
};
