#pragma once
// EXIF metadata of JPEG and TIFF files: the APP1 "Exif" block the program puts
// into the JPEG files it saves (maker, model, software, date, author,
// exposure, comment, size), and the same values taken from the files of other
// programs into an image's data header.
//
// A JPEG is walked segment by segment from its SOI marker; only an APP1
// segment that begins "Exif\0\0" counts as a block. A TIFF file's own header
// at offset 0 is its block. Every count and offset read from a file is checked
// against the bytes there before it is used.
#include "core/Img_H.h"
#include "platform/FormatSettings.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <vector>

// TIFF value types the blocks use.
enum : uint16_t {
    ExifTypAscii = 2,
    ExifTypShort = 3,
    ExifTypLong = 4,
    ExifTypRational = 5,
    ExifTypUndefined = 7,
};

// Tags of the values carried.
enum : int32_t {
    ExifTagMake = 271,
    ExifTagModel = 272,
    ExifTagSoftware = 305,
    ExifTagDateTime = 306,
    ExifTagArtist = 315,
    ExifTagExifIfd = 34665,
    ExifTagExposureTime = 33434,
    ExifTagExifVersion = 36864,
    ExifTagUserComment = 37510,
    ExifTagPixelXDimension = 40962,
    ExifTagPixelYDimension = 40963,
};

// One directory entry.
struct TExifTag {
    int32_t ID = -1; // ExifTagId of Tag
    int32_t Tag = 0;
    int32_t nCount = 0; // TIFF count
    int32_t nOffset = 0;
    uint16_t Typ = 0;
    // ASCII and UNDEFINED bytes; a RATIONAL as "numerator/denominator" (or a
    // decimal number when set by hand).
    QByteArray stAsciiVal;
    uint32_t nVal = 0; // SHORT or LONG
    bool bWriteDataToOffset = false;
    bool bUsed = false; // only used entries are written
};

// The tables of one write or read: the first directory (IFD0) and the EXIF
// directory. A new object holds the default tables.
class TExif {
public:
    TExif();
    void ExifInitTables();
    // Index of the entry with that tag, -1 when absent.
    int32_t ExifIndexIfd0(int32_t Tag) const;
    int32_t ExifIndexExif(int32_t Tag) const;

    std::vector<TExifTag> ExifTags0;
    std::vector<TExifTag> ExifTags1;
    uint32_t ifdp = 0;  // offset of the EXIF directory found by the reader
    bool FSwap = false; // numbers are big-endian ("MM")
};

// The tag's place in the list of known tags (0..76), -1 for any other.
int32_t ExifTagId(int32_t Tag);

// Whether EXIF is read from or written to a file of this name: its extension
// upper-cased occurs in ".TIF.TIFF.JPG.JPEG.JFIF".
bool ExifCanStore(const QString &FileName);

// ---- values ----

// The exposure of DataExposure microseconds as a rational text: whole seconds
// as n/1, whole 100 us steps over 10000, anything finer over 1000000; a
// negative exposure gives 0/1.
QByteArray ExifExposureText(int32_t Microseconds);
// "a/b" gives a and b, a decimal number (either separator) its value to 4
// decimals over 10000, an integer n gives n/1; any other text 0/1.
void ExifWriteRational(const QByteArray &Text, uint32_t &Numerator, uint32_t &Denominator);
// The exposure text in microseconds, rounded. False (Microseconds unchanged)
// for an empty or unreadable text, a zero denominator, or a time that the
// 32-bit count cannot hold.
bool ExifTextToMicroseconds(const QByteArray &Text, int32_t &Microseconds);

// The values of a read, as ANSI bytes; empty when absent.
QByteArray ExifGetMake(const TExif &Exif);
QByteArray ExifGetModel(const TExif &Exif);
QByteArray ExifGetSoftware(const TExif &Exif);
QByteArray ExifGetArtist(const TExif &Exif);
QByteArray ExifGetExposureTime(const TExif &Exif);
// Tag 37510 decoded: "UNICODE" or "JIS" text as every second byte after the
// 8-byte code, "ASCII" text without its code, an ASCII entry as it stands.
QByteArray ExifGetUserComment(const TExif &Exif);
// Tag 306 "yyyy:mm:dd hh:mm:ss"; Current for an empty or unparsable text.
TDateTime ExifGetDateTime(const TExif &Exif, TDateTime Current);

// ---- writing ----

// The tables filled from image Index of Buff.
void ExifFillFromImage(TExif &Exif, PImgBuffer Buff, int32_t Index);
// The whole APP1 segment of the tables, in Exif.FSwap's byte order. False
// when it would be longer than a segment can be.
bool ExifBuildBlock(const TExif &Exif, QByteArray &Block);
// New := the JPEG Old with the tables' block: an old EXIF block is replaced
// in place (its byte order kept, Exif.FSwap set from it); otherwise the block
// follows SOI, taking the place of a JFIF APP0 segment there. False, New
// empty, for bytes that are not a JPEG whose segments can be walked up to the
// scan, or a block too long.
bool ExifInsertBlock(const QByteArray &Old, TExif &Exif, QByteArray &New);
// Puts the block of image Index into the JPEG file FileName. The new file is
// written whole beside the old one and then takes its name, so on any failure
// (not a JPEG, a block too long, a write error) the file stays as it was.
bool ExifWriteToFile(PImgBuffer Buff, int32_t Index, const QString &FileName);

// ---- reading ----

// Reads the block of a JPEG (the first EXIF APP1 segment before the scan) or
// of a TIFF file (its header at 0) into Exif, which holds the default tables
// first. False when there is none or its first directory lies outside it.
bool ExifReadFromBytes(const uint8_t *Data, int64_t Size, TExif &Exif);
bool ExifReadFromBytes(const QByteArray &Data, TExif &Exif);
// The values read stored into image Index: comment, maker, model, software,
// author (each when not empty), exposure, date and time.
void ExifStoreIntoImage(const TExif &Exif, PImgBuffer Buff, int32_t Index);
// Both steps for a file; false, the image unchanged, when the file is missing
// or holds no block.
bool ExifReadFromFile(PImgBuffer Buff, int32_t Index, const QString &FileName);
