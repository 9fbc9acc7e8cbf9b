#pragma once
// One TIFF directory entry and the sizes of the field types: the one codec of
// the 12-byte entries that the own container, the reader of other programs'
// TIFF files and the EXIF blocks read and write, in either byte order.
#include <QtCore/QByteArray>

#include <array>
#include <cstdint>
#include <vector>

// TIFF field types. 13 is stored here as a 10-byte extended float.
enum : uint16_t {
    ttNone = 0,
    ttByte = 1,
    ttAscii = 2,
    ttShort = 3,
    ttLong = 4,
    ttRational = 5,
    ttSByte = 6,
    ttUndefined = 7,
    ttSShort = 8,
    ttSLong = 9,
    ttSRational = 10,
    ttFloat = 11,
    ttDouble = 12,
    ttExtended = 13,
};
constexpr int32_t TiffTypeCount = 14;
// Bytes of one value of each field type.
constexpr std::array<uint32_t, TiffTypeCount> TiffTypeSizes = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 10};

constexpr int32_t TiffEntrySize = 12;

// One 12-byte directory entry. An in-line value (at most 4 bytes) stands as
// a little-endian file holds it, whatever the file's byte order.
struct tTiffField {
    uint16_t Tag = 0;
    uint16_t DataType = 0;
    uint32_t DataLength = 0; // number of values
    uint32_t Offset = 0;     // the value when it fits 4 bytes, else the data's offset
};
using tTiffFields = std::vector<tTiffField>;

// The entry's 12 bytes at P, numbers big-endian when BigEndian.
void TiffFieldDecode(const uint8_t *P, bool BigEndian, tTiffField &F);
// The entry as 12 bytes at P.
void TiffFieldEncode(const tTiffField &F, bool BigEndian, uint8_t *P);

// The DateTime text (tag 306) of a date-time (days since 1899-12-30):
// "YYYY:MM:DD HH:MM:SS", 19 characters.
QByteArray TiffDateTimeText(double Value);
// The date-time of a DateTime text, in that form or in the "dd/mm/yyyy
// hh:mm:ss" that files of the program once held; false, Value untouched, for
// any other text or a date that does not exist.
bool TiffDateTimeRead(const QByteArray &Text, double &Value);
