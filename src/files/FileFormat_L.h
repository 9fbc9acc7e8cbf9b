#pragma once
// The registry of graphic classes, and the table of file formats: one row per
// format says which files it takes, how the file dialogs list it and which
// routines read, write, preview and count its files. The open, import,
// preview and save flows ask the table and keep no lists of their own; a new
// format is one file with its routines and one row in FileFormatsRegister.
#include "core/Img_H.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QIODevice;
class TBitmap;
struct TImageFileInfo;
struct tSaveImgInfo;
struct TGraphicClassInfo;
using TGraphicExGraphicClass = const TGraphicClassInfo *;

// ---- registry of graphic classes -------------------------------------------------

enum TFormatType : uint32_t {
    ftAnimation = 1, ftLayered = 2, ftMultiImage = 4, ftRaster = 8, ftVector = 16
};
using TFormatTypes = uint32_t;
enum TFilterSortType { fstNone, fstBoth, fstDescription, fstExtension };
enum : uint32_t { foCompact = 1, foIncludeAll = 2, foIncludeExtension = 4 };
using TFilterOptions = uint32_t;

struct TClassEntry {
    TGraphicExGraphicClass GraphicClass = nullptr;
    QString Description;
    uint32_t Count = 0;
};
struct TExtensionEntry {
    QString Extension;
    QString Description;
    TFormatTypes FormatTypes = 0;
    TClassEntry *ClassReference = nullptr;
};

// ---- rows of the format table ------------------------------------------------------

// What a reader made of a file.
enum TFileFormatReadResult {
    frFailed,
    frRead,   // an image of the file: EXIF and an appended info block apply
    frReadOwn // a page of an own file, set up by its own reader
};

// How all images of a multi-image file are opened.
enum TFileFormatSeries {
    fsLibrary, // page by page through the foreign import
    fsOwnTiff, // the pages of an own TIFF container
    fsRaw,     // the images of a RAWVO file
    fsLegacy   // legacy records one after the other
};

struct TFileFormatReadArgs {
    PImgBuffer Buffer = nullptr;
    int32_t Index = 0;
    QString FileName;
    int32_t Image = 0; // the image of a multi-image file
    bool AsGrey = false;
};

// Row flags.
enum : uint32_t {
    ffFallback = 1,       // reads, counts and lists what no other row claims
    ffImport = 2,         // a foreign import: ImgImportFile reads it with Read
    ffSelectionAsGrey = 4, // its open entry reads every chosen file with Read, in grey
    ffOwnHeader = 8,       // Read restores the image's stored headers, its zoom among them
    ffTiff = 16,           // TIFF files, own containers and foreign pages alike
    ffLegacy = 32          // legacy own records: the file dialog previews them from their header
};

// One entry of the save list. Code is what a save stores (iFilter and the
// settings keep it): codes up to 7 are the dialog positions of a full list,
// a new format's codes start at 1001, above any dialog position.
enum : uint32_t {
    seNotEnciphered = 1,     // not offered for an image stored enciphered
    seRgbImages = 2,         // offered for RGB24 and RGB48 images only
    seEncipheredFallback = 4, // what an enciphered image is saved as whatever its name
    seGallery = 8,           // offered when gallery images are saved
    seFixedCode = 16         // the code names the entry even past the own entries
};
constexpr int32_t FileFormatFirstNewCode = 1001;
// The foreign row's entries of an image's save list follow the own entries
// (LastVantrelTiff of them). With the imaging library they are, from there:
// the palette bitmap, then the library's formats, its bitmap and JPEG first.
constexpr int32_t FileFormatForeignPaletteBmp = 1;
constexpr int32_t FileFormatForeignLibraryBmp = 2;
constexpr int32_t FileFormatForeignLibraryJpeg = 3;
constexpr const char *FileFormatForeignPaletteEntry = "<$BMP RGB8 pallete$> (*.bmp)|*.BMP;|";
struct TFileFormatSaveEntry {
    int32_t Code = 0;
    const char *Entry = nullptr; // untranslated, with its masks
    int32_t ItemType = -1;       // what the entry writes; -1 the image's own
    uint32_t Shown = 0;          // se... conditions
};

struct TFileFormat {
    QString Name;
    // Upper case without the dot; the first names the row's reader code.
    QStringList Extensions;
    uint32_t Flags = 0;
    // The row's open-dialog entries, translated; empty when none.
    std::function<QString()> OpenFilter;
    // The file's bytes are this format's; the position is kept.
    std::function<bool(QIODevice &Stream)> Sniff;
    // Tried first for every file of the row's extensions, whatever the
    // dialog's entry: a page of an own container.
    std::function<TFileFormatReadResult(const TFileFormatReadArgs &)> ReadOwn;
    // One image into a slot; without it the fallback row reads.
    std::function<TFileFormatReadResult(const TFileFormatReadArgs &)> Read;
    // Files of these extensions open as a series of Series.
    QStringList SeriesExtensions;
    TFileFormatSeries Series = fsLibrary;
    // The number of images held to what Size bytes can carry (Count above 1).
    std::function<int32_t(const QString &FileName, int32_t Count, int64_t Size)> HoldCount;
    // Headers and preview of image Index; false for a file that is not one.
    std::function<bool(TFileHdrImg &, TDataHdrImg &, TBitmap *&, const QString &FileName, int32_t Index)> ReadHeader;
    // An own container: its page count (-1 when the file is none), page
    // Index's headers, preview into Bitmap (when not empty) and tools into
    // Opr (when given); Read tells whether the page was read.
    std::function<int32_t(const QString &FileName, int32_t Index, TFileHdrImg &, TDataHdrImg &, TBitmap *Bitmap,
                          tOprHdrImg *Opr, bool &Read)>
        ReadContainer;
    // The format name a preview of a container page shows.
    QByteArray PreviewName;
    // The number of images; -1 when the file is not this format's.
    std::function<int32_t(const QString &FileName)> ImageCount;
    std::vector<TFileFormatSaveEntry> SaveEntries;
    // Writes the image as entry ItemType says (-1: its own type).
    std::function<bool(PImgBuffer, int32_t Index, tSaveImgInfo &Info, int32_t ItemType)> Save;
    // Writes the image in the format for an export by extension.
    std::function<bool(const QString &FileName, PImgBuffer, int32_t Index)> Export;
};

// One translated open-dialog entry.
std::function<QString()> FileFormatEntry(const char *Entry);

// ---- the list -----------------------------------------------------------------------

class TFileFormatList {
public:
    TFileFormatList() = default;
    ~TFileFormatList() { Clear(); }
    TFileFormatList(const TFileFormatList &) = delete;
    TFileFormatList &operator=(const TFileFormatList &) = delete;

    void Clear();
    // Raises ETiffGraphicError "Attempt to register %s twice." for a known
    // extension without Replace.
    void RegisterFileFormat(const QString &Extension, const QString &Common, const QString &Individual,
                            TFormatTypes FormatTypes, bool Replace, bool RegisterDefault,
                            TGraphicExGraphicClass GraphicClass);
    void UnregisterFileFormat(const QString &Extension, TGraphicExGraphicClass GraphicClass);
    QString GetDescription(TGraphicExGraphicClass Graphic) const;
    void GetExtensionList(QStringList &List) const;
    QString GetGraphicFilter(TFormatTypes Formats, TFilterSortType SortType, TFilterOptions Options,
                             TGraphicExGraphicClass GraphicClass) const;
    TGraphicExGraphicClass GraphicFromExtension(const QString &S) const;
    TGraphicExGraphicClass GraphicFromContent(const QString &FileName) const;
    TGraphicExGraphicClass GraphicFromContent(QIODevice &Stream) const;
    int32_t FormatIndexOfExtension(const QString &Extension) const;
    int32_t FormatIndexOfClass(TGraphicExGraphicClass GraphicClass) const;

    int32_t ClassCount() const { return int32_t(FClassList.size()); }
    const TClassEntry &ClassAt(int32_t I) const { return *FClassList[size_t(I)]; }

    // ---- the format table ----
    // Appends a row (before the fallback row, which stays last); a row of a
    // known name replaces it in its place.
    void AddFormat(TFileFormat Format);
    void RemoveFormat(const QString &Name);
    const std::vector<TFileFormat> &Formats() const { return FFormats; }
    const TFileFormat *FormatNamed(const QString &Name) const;
    // The row of an extension ("TIF" or ".tif", any case); nullptr when no
    // row has it.
    const TFileFormat *FormatOfExtension(const QString &Ext) const;
    // The row of a file name's extension; nullptr when no row has it.
    const TFileFormat *FormatOfName(const QString &FileName) const;
    // The row that reads a file: by its extension, else the fallback row.
    const TFileFormat *FormatOfFile(const QString &FileName) const;
    // The first row whose Sniff takes the bytes; nullptr when none.
    const TFileFormat *FormatOfContent(QIODevice &Stream) const;
    const TFileFormat *FallbackFormat() const;
    // The row whose series extensions hold the file's; nullptr when none.
    const TFileFormat *SeriesFormatOf(const QString &FileName) const;
    // The open dialog's filter: "All supported files", the rows' entries in
    // row order, the fallback's last.
    QString OpenFilter() const;
    // The row whose open entry reads every chosen file in grey; with a
    // Position (1-based, of the open dialog) only when it stands there.
    const TFileFormat *SelectionReaderAt(int32_t Position = 0) const;
    // 1 + the position of the row whose first extension is the file's; 1
    // when none.
    int32_t OpenPositionOf(const QString &FileName) const;
    // Every row's save entries, by code.
    std::vector<std::pair<const TFileFormat *, const TFileFormatSaveEntry *>> SaveEntries() const;
    // The row and entry of a save code; nullptr when no entry has it.
    const TFileFormat *SaveEntryOfCode(int32_t Code, const TFileFormatSaveEntry *&Entry) const;

private:
    TClassEntry *ClassEntryFor(TGraphicExGraphicClass GraphicClass, const QString &Common);
    void RemoveClass(TClassEntry *Entry);

    std::vector<std::unique_ptr<TClassEntry>> FClassList;
    std::vector<std::unique_ptr<TExtensionEntry>> FExtensionList;
    std::vector<TFileFormat> FFormats;
};

extern TFileFormatList *GraphicFormats;

// The table of the program's formats, as FilesInit fills it.
void FileFormatsRegister(TFileFormatList &List);
// The table in use: GraphicFormats once the files module started.
const TFileFormatList &FileFormats();

// The rows, each built in its format's own file.
TFileFormat FileFormatOwnTiff();
TFileFormat FileFormatLegacy(const QString &Name, const QString &Extension, const char *OpenEntry);
TFileFormat FileFormatLegacySeries();
TFileFormat FileFormatBmpAsGrey();
TFileFormat FileFormatSpe();
TFileFormat FileFormatPsi();
TFileFormat FileFormatDm3();
TFileFormat FileFormatRaw();
TFileFormat FileFormatForeign();
