#pragma once
// Palettes (look-up tables) of monochrome images: the palette record with its
// colour table and per-channel reference points, the seven standard palettes,
// the program-wide palette list with the user's palette files in the LUT
// folder, and giving a list palette to an image. Main thread only.
#include "core/Img_H.h"
#include "core/Type_H.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <cstdint>
#include <vector>

class QImage;
class QPainter;
class QRect;
class TXMLConfig;

// Channels: 0 red, 1 green, 2 blue.
constexpr int32_t PalChannelCount = 3;
constexpr int32_t PalStandardCount = 7;
// IndexPalette of an image that uses its own table ImgPal.
constexpr int32_t PalImageOwnTable = 7;

struct tRefPoint {
    uint8_t x = 0; // table index
    uint8_t y = 0; // channel value
    bool operator==(const tRefPoint &) const = default;
};

struct tArrRefPoint {
    std::vector<tRefPoint> arrPoints;
};

struct tPalette {
    QString stName;
    QString stFilePath; // empty for the standard palettes
    // 0: the table is the master; 1: the points are; other values: neither.
    int32_t nType = 0;
    std::array<tArrRefPoint, PalChannelCount> arrRefPoints;
    tArrPal ArrPal{};
};

// Channel c of a table entry.
uint8_t PalEntryChannel(const tColorEntry &E, int32_t Channel);
void PalSetEntryChannel(tColorEntry &E, int32_t Channel, uint8_t Value);

// Every index where the slope of the 256 values changes, with 0 and 255.
void PalFindKnots(const std::array<int32_t, 256> &Values, std::vector<int32_t> &Knots);
// The value at x of the straight segment from (x1, y1) to (x2, y2), x1 < x2,
// rounded to nearest (halves to even) and clamped to 0..255; it meets both
// end points exactly.
int32_t PalSegmentValue(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x);
// The channel's points become the knots of its table curve.
void PalDeriveRefPoints(int32_t Channel, tPalette &P);
// The channel's table entries follow its points: each pair of neighbouring
// points writes the segment between them (PalSegmentValue); a pair whose
// second x is smaller writes nothing, a pair of equal x writes its first
// point. Nothing for fewer than two points.
void PalApplyRefPoints(int32_t Channel, tPalette &P);
// The part a palette read from a file lacks, by its type: type 0 derives the
// points of every channel, type 1 the tables; other types neither.
void PalCompleteByType(tPalette &P);

void PalCopy(const tPalette &Source, tPalette &Target);
void PalTableCopy(const tArrPal &Source, tArrPal &Target);
bool PalTablesEqual(const tArrPal &Table1, const tArrPal &Table2);
// Every entry the colour 0x00BBGGRR.
void PalFillColor(tArrPal &Table, TColor Color);

// The bitmap (made 32-bit when it is not) filled white, then the table as a
// bar over its whole width, entry 0 at the left. True.
bool PalDrawToBitmap(const tArrPal &Table, QImage &Bitmap);
// The bar of Rect's size stretched into Rect shrunk by one pixel on each
// side; nothing without a painter or for an empty rectangle.
void PalDrawToCanvas(QPainter *Canvas, const QRect &Rect, const tArrPal &Table);

// ---- the palette list ----

extern std::vector<tPalette> PalList;
extern bool PalListBuilt;
// The system's text of the last failure of a palette file or folder.
extern QString PalLastError;

// The seven standard palettes, then one palette per file of the LUT folder.
void PalListBuild();
int32_t PalListCount();
bool PalListGet(int32_t Index, tPalette &Palette);
bool PalListGetTable(int32_t Index, tArrPal &Table);
QString PalListGetName(int32_t Index);
// Equal ignoring case.
bool PalListNameExists(const QString &Name);
// Equal ignoring case after every blank is removed from both; -1 when none.
int32_t PalListFindName(const QString &Name);
int32_t PalListFindTable(const tArrPal &Table);
// Appends a copy; with Save writes it to the LUT folder and on failure shows
// the error box (the entry stays).
void PalListAppend(const tPalette &Palette, bool Save);
// Writes entry Index to LUT folder + name + ".xml". False for an invalid
// index, an empty folder text, a name that cannot be a file name in the LUT
// folder, a folder that cannot be made (with its error box) or a file that
// cannot be written.
bool PalListSave(int32_t Index);
bool PalListDrawToBitmap(int32_t Index, QImage &Bitmap);
// Whether Name can name a file directly inside the LUT folder.
bool PalNameIsFileSafe(const QString &Name);

// ProgDocFolder + "LUT/"; empty when the documents folder is not known.
QString PalLutFolder();
// Adds the ".xml" files (case matters) of Folder and its sub-folders, a
// sub-folder's before its own entry; every folder is read once, whatever
// links lead to it again.
void PalScanFolder(const QString &Folder, QStringList &List);
// PalReadFile of an existing file; else the error box and false.
bool PalLoadFile(const QString &FileName, tPalette &Palette);
// False when the file is missing or holds no palette.
bool PalReadFile(const QString &FileName, tPalette &Palette);
// The reader over a loaded document (FileName only fills stFilePath).
bool PalReadDoc(const TXMLConfig &Doc, const QString &FileName, tPalette &Palette);
// The reader over the bytes of a file.
bool PalReadBytes(const QByteArray &Bytes, tPalette &Palette);
// The document of a palette; PalWriteFile saves it with a backup of the old
// file. PalWriteFile throws EPictoraError when the file cannot be written.
void PalWriteDoc(const tPalette &Palette, TXMLConfig &Doc);
void PalWriteFile(const tPalette &Palette, const QString &FileName);

// Gives image I of B list palette k: sub-range 0 also sets the image's own
// table; sub-range S of its range palette gets the colours when it exists.
void PalApplyToImage(PImgBuffer B, int32_t I, int32_t S, int32_t k);

// Empties the list (module end, tests).
void PalListDone();
