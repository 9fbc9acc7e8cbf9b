#pragma once
// The program's own image files: pages of the own TIFF, own TIFF files and
// series, legacy own files, RAWVO raw files with the info block appended to
// other files, and the side files of swapped pixel arrays with the restore
// of images after an abnormal exit. Main thread only.
#include "core/Img_H.h"
#include "platform/FormatSettings.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------
// Side files of swapped pixel arrays and the restore after a crash.

// Side files: the swap file's name with this added.
inline constexpr const char *ImgSwapInfoExt = ".AINFO";
inline constexpr const char *ImgSwapInfoSignature = "SWAPINFO";
// Side files larger than this are not read (a real one is a few hundred bytes).
constexpr int64_t ImgSwapInfoMaxSize = 1 << 20;

// The side-file bytes of image Index of Buff: "SWAPINFO" and the tagged
// values. The sizes are taken fresh from the pixel array (also into Xsize
// and Ysize).
QByteArray ImgSwapInfoBytes(PImgBuffer Buff, int32_t Index);
// The data arrays' swap hook: writes the side file of the image whose pixel
// array Handle is. Buffer is the array's pointer tag, Index its integer tag;
// the image is found by its array handle (slots may have changed places), in
// a buffer that is still alive. Opens no access session.
void ImgFileWriteSwapInfo(int32_t Handle, uintptr_t Buffer, intptr_t Index);
// Reads side-file bytes into DataHdr (the item type into DataFlags). True
// when at least one value was read and the last one read was complete;
// reading stops at an unknown tag. False without the signature.
bool ImgSwapInfoParse(const QByteArray &Bytes, TDataHdrImg &DataHdr);
bool ImgFileReadSwapInfo(const QString &FileName, TDataHdrImg &DataHdr);
// Copies the values a side file carries (and the names, calibration offsets
// and date) from DataHdr into the image's data header.
void ImgSetSwapInfoHeader(PImgBuffer Buff, int32_t Index, const TDataHdrImg &DataHdr);
// The image index of a side-file name of buffer BuffName: the name is
// BuffName, "_", at least five digits, ".RAWVO.AINFO" (names compared without
// regard to case); -1 for any other name.
int32_t ImgSwapInfoIndexOf(const QString &FileName, const QString &BuffName);
// True when the swap folder holds a side file of the current buffer's images,
// written not before Since, beside its swap file.
bool ImgFileHasRestoreData(TDateTime Since);
// Rebuilds images of the current buffer from its side files and swap files
// not older than Since. The buffer grows to the largest index found + 1 when
// it is shorter. An image whose swap file does not hold what its side file
// describes is left alone. True when a side file named an image.
bool ImgFileRestoreBuffer(TDateTime Since);
// The restore with the buffer events 1003, 1007 and 1013 held back, the side
// files deleted, and one 1003 for the active image afterwards.
bool ImgFileRestoreImages(TDateTime Since);
// Deletes every side file of the swap folder.
void ImgFileClearRestoreData();

// ---------------------------------------------------------------------------
// Save options of one image save.

struct tSaveImgInfo {
    QString FileNameImg;     // target file; empty: ask in the dialog
    int32_t iFilter = -1;    // format choice; -1: from the file name's extension
    int32_t Quality = 100;   // JPEG quality 1..100
    int32_t LastVantrelTiff = 2; // own-format entries at the head of the save list
    bool bBurnTools = false;
    bool bCanRename = true;
    bool bIsExport = false;
    bool IsPaintScale = false;
    bool IsPaintMicroscopeInfo = false;
    bool IsSaveOmeInfo = false;
    bool UseVisibleRange = false;
};
// The defaults; IsSaveOmeInfo and UseVisibleRange keep their values.
void ImgFileInitSaveInfo(tSaveImgInfo &Info);

// ---------------------------------------------------------------------------
// RAWVO raw files: "RAWVO001" (one image) or "RAWVO002" (a count of images)
// and 32-bit width, height, item type (and count), or the headerless form of
// width, height and type alone; then the images row by row as they stand in
// memory, then possibly an info block.

struct TImgRawHead {
    int32_t Version = 0; // 0 headerless, 1, 2
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t ItemType = 0;
    int32_t Count = 0;      // images announced: 1 for version 1 and headerless
    int64_t DataOffset = 0; // where image 0 begins
};
// The item types an image (and so a RAWVO file) holds.
bool ImgFileIsImageType(int32_t ItemType);
// Reads the head of a RAWVO file. HeaderTest: true for the header reader's
// signature test (the first byte is one of "RAWVO"), false for the pixel
// readers' (the text "RAWVO" within the first 8 bytes). Refuses a signed file
// of another version, sizes below 1, counts below 0 and types no image holds.
bool ImgRawReadHead(const QByteArray &First24, bool HeaderTest, TImgRawHead &Head);

bool ImgFileWriteRaw(PImgBuffer Buff, int32_t Index, tSaveImgInfo &Info);
bool ImgFileReadRawHeader(const QString &FileName, TFileHdrImg &FileHdr, TDataHdrImg &DataHdr);
bool ImgFileRawIsComplete(const QString &FileName);
bool ImgFileReadRaw(PImgBuffer Buff, int32_t Index, const QString &FileName, int32_t ImageNo);

// ---------------------------------------------------------------------------
// Image pages of the own TIFF.

struct tTiffFile;
class QImage;
class QIODevice;
struct tOprHdrImg;

// Options of ImgFileWriteTiff.
enum : uint32_t {
    ImgTiffPixels = 1, // the strips of the pixel array follow
    ImgTiffOme = 2,    // ImageDescription holds the OME-XML when the header has it
};
// Option bits of the writers.
constexpr int32_t ImgTiffFlagsSave = 0x10500;   // thumbnail, x axis, overlay
constexpr int32_t ImgTiffFlagsSeries = 0x12500; // the same, on a series page
constexpr int32_t ImgTiffFlagsInfo = 0xC00;     // both axes, no pixels
constexpr int32_t ImgFileCodeWritten = 777000;
// Pages of versions before this one have no valid statistics flag.
constexpr uint64_t ImgStatFlagVersion = 1020010045;
// The one-byte key of the scan conditions (tag 143).
constexpr uint8_t ImgScanCondKey = 0x5A;
inline constexpr const char *ImgErrRGBF32 = "Type must be different than RGBF32!!!";

// Writes image Index as a new page of Tiff. DataType itRGBF32 raises
// EPictoraError(ImgErrRGBF32) before anything is added. With ImgTiffPixels
// the result is that of the strip writer; else true. Sets the image's
// FileCode, LastFileName, nVersionModified and an empty LongComment.
bool ImgFileWriteTiff(PImgBuffer Buff, int32_t Index, int32_t Flags, int32_t DataType, tTiffFile &Tiff,
                      uint32_t Options);
// The tools of image Index into the current page; nothing without tools.
void ImgFileWriteTiffTags(PImgBuffer Buff, int32_t Index, tTiffFile &Tiff);
// The two headers (prepared by the caller) and, with a Bitmap, the
// thumbnail stretched over it. True.
bool ImgFileReadTiffHeader(TFileHdrImg &FileHdr, TDataHdrImg &DataHdr, QImage *Bitmap, tTiffFile &Tiff,
                           int32_t Page);
// The page's tools into Opr's tool list; the list stays as it was without
// tools, without the tools marker or when the tool tags are inconsistent.
void ImgFileReadTiffTools(tOprHdrImg &Opr, tTiffFile &Tiff, int32_t Page);
// The container of an own TIFF file of image pages (bases 65011 and 40000);
// false when it does not open. Pages receives the page count.
bool ImgFileOpenTiff(const QString &FileName, tTiffFile &Tiff, int32_t &Pages);
// Opens an own TIFF file, reads page Page's headers (and with a Bitmap its
// thumbnail) and closes it; false when the file does not open or lacks the page.
bool ImgFileReadTiffFileHeader(TFileHdrImg &FileHdr, TDataHdrImg &DataHdr, QImage *Bitmap,
                               const QString &FileName, int32_t Page);
// The scrambled bytes of tag 143 and back; Unscramble gives an empty text
// unless the first byte comes out as "{".
QByteArray ImgScanCondScramble(const QString &Text);
QString ImgScanCondUnscramble(QByteArray Bytes);

// ---------------------------------------------------------------------------
// The info block appended to JPEG, BMP, GIF and raw files: a one-page own TIFF
// without pixels, then "Pictora:" and a 64-bit length L of the whole appended
// part, so that the block starts at the file size - L.

inline constexpr const char *ImgInfoSignature = "Pictora:";
constexpr int64_t ImgInfoTailSize = 16;

// Where the info block of an open file begins: the signature (any case)
// before a length L with 16 <= L <= the file size, and a TIFF header ("II",
// 42) at the file size - L; -1 when there is none.
int64_t ImgInfoBlockStart(QIODevice &File);
// Adds EXIF where the format carries it and the info block of image Index to
// an existing file, replacing an older block; the file is changed in place,
// so it is meant for a work file not yet in its place. Format is the file's
// extension (its suffix when empty). True also when the page cannot be
// written (an RGBF32 image in a file of its own type): nothing is added then.
// False when the file could not be changed. No exception leaves it.
bool ImgFileAppendInfo(const QString &FileName, PImgBuffer Buff, int32_t Index, const QString &Format = QString());
// The headers, and with Opr the tools, from the info block at the end of a
// file; true when found and read.
bool ImgFileReadInfoBlock(const QString &FileName, TFileHdrImg &FileHdr, TDataHdrImg &DataHdr,
                          tOprHdrImg *Opr = nullptr);

// ---------------------------------------------------------------------------
// Previews, image counts and headers of any image file the program reads:
// the own formats first (own TIFF, RAWVO, legacy files, the appended info
// block), then the foreign routes. Unreadable files give false or 0 images
// without a message. A bitmap passed as nullptr is created; the caller owns it.

class TBitmap;
struct TImageFileInfo;

// A file's extension as the readers compare it: "." and the suffix in ASCII
// upper case (".TIF"); empty without one. The name keeps its own spelling.
QString ImgFileUpperExt(const QString &FileName);
// The extension's row of the format table is the TIFF row, or a legacy own
// format's (".ISG", ".FIS", ".FII", ".FIW", ".FSI", ".ISR").
bool ImgFileIsTiffExt(const QString &UpperExt);
bool ImgFileIsLegacyExt(const QString &UpperExt);

// An own TIFF file's page count (-1 when it is none) and page Index's
// headers, thumbnail (into a Bitmap that is not empty) and tools (into Opr
// when given); Read tells whether the page was read.
int32_t ImgFileReadOwnTiffPage(const QString &FileName, int32_t Index, TFileHdrImg &FileHdr, TDataHdrImg &DataHdr,
                               TBitmap *Bitmap, tOprHdrImg *Opr, bool &Read);
// Headers and preview of record Index of a legacy file; the preview is drawn
// stretched over Bitmap, created 128 x 128 when nullptr.
bool ImgFileReadLegacyHeader(const QString &FileName, int32_t Index, TFileHdrImg &FileHdr, TDataHdrImg &DataHdr,
                             TBitmap *&Bitmap);
// Headers and preview of image Index of a file whose format row reads them
// (own TIFF, RAWVO, legacy); false for any other file.
bool ImgFileReadOther(TFileHdrImg &FileHdr, TDataHdrImg &DataHdr, TBitmap *&Bitmap, const QString &FileName,
                      int32_t Index);
// The number of images in the file; 0 when it cannot be read.
int32_t ImgFileGetImageCount(const QString &FileName);
// A Width x Height preview of page PageIndex, the file's description and its
// number of images.
bool ImgFileLoadPreview(const QString &FileName, TBitmap *&Bitmap, TImageFileInfo &Info, int32_t &ImageCount,
                        int32_t Width, int32_t Height, int32_t PageIndex);
// The headers of image Index, and its tools into Opr when given; true when
// the file holds that image with a size. False, with the initial headers and
// the reason in Reason when given, for a file that is no image or whose
// header cannot be read.
bool ImgFileReadHeader(const QString &FileName, int32_t &ImageCount, TFileHdrImg &FileHdr, TDataHdrImg &DataHdr,
                       tOprHdrImg *Opr, int32_t Index, QString *Reason = nullptr);

// ---------------------------------------------------------------------------
// Reading own image files.

// The pixels of array Src become array Dst's (both in memory, of one shape
// and type): the data blocks change places, or the bytes are copied.
bool ImgFileTakePixels(int32_t Dst, int32_t Src);
// The item type of a page: Flags 0x80 Double, 0x40 Word, else by samples and
// bits per sample; itNone for a pair no image type has.
int32_t ImgFileTiffPageType(int32_t Flags, int32_t Samples, int32_t Bits);
// Reads page Page of an open container into image Index: headers, pixels,
// extension blocks, axes, gamma curves, thumbnail, overlay, tools and
// contrast mode. The pixels are read into a new array first: a page that
// cannot be read leaves the image as it was. True when the pixels were read.
bool ImgFileReadTiffImage(PImgBuffer Buff, int32_t Index, tTiffFile &Tiff, int32_t Page);
// Opens an own TIFF file, reads page Page into image Index, names the image
// after the file and sets it up for viewing; true when read.
bool ImgFileReadTiff(PImgBuffer Buff, int32_t Index, const QString &FileName, int32_t Page);
// Reads an own file into image Index: a ".TIF" or ".TIFF" file (any case)
// page Page through ImgFileReadTiff, any other as one legacy record and the
// tools stream after it (the stored tools replace the image's). Then the
// image is named after the file, selected and set up for viewing, with buffer
// event 1003 and the tool events of its active tool. True when read; a file
// that does not open or cannot be read changes nothing and gives false.
bool ImgFileLoadOwn(PImgBuffer Buff, int32_t Index, const QString &FileName, int32_t Page);

// ---------------------------------------------------------------------------
// Writing own TIFF files and series.

// Image Index as a one-page own TIFF file named Info.FileNameImg in DataType
// (2, 3, 8, 9, 13 or 15), converted in a scratch image when the image has
// another type. Clears bBurnTools, IsPaintMicroscopeInfo and UseVisibleRange
// unless DataType is Byte or RGB24. With IsPaintMicroscopeInfo the page holds
// the microscope information band below the image (the image itself keeps
// its size). bBurnTools and IsPaintScale burn the tools and the scale bar
// into the written pixels; the image's own pixels are put back after the
// write, whatever its outcome. True when written; the image is then
// named after the file. On failure the file is deleted; an RGBF32 DataType
// raises EPictoraError(ImgErrRGBF32) and leaves no file.
bool ImgFileSaveTiff(PImgBuffer Buff, int32_t Index, int32_t DataType, tSaveImgInfo &Info);
// Asks for the file of a series; empty when cancelled. Set by the program's
// forms; without it a series needs a file name.
using TImgFileSeriesDialog = QString (*)(PImgBuffer Buff, const QString &FileName);
extern TImgFileSeriesDialog ImgFileSeriesDialogHook;
// The burn-tools choice of the shared save dialog as it stands (false until
// the save dialog ran); a series burns its pages' tools by it.
bool ImgFileDlgBurnTools();
// The selected images with pixels as the pages of one own TIFF file, each in
// its own item type, with the tools (ImgFileDlgBurnTools) and, on Byte and
// RGB24 pages, the scale bar (the buffer's burn-scale flag) burnt in for the
// write; the images keep their pixels. A progress window shows the pages. A TIFF extension is kept as typed, any other becomes
// ".TIF". True when at least one page was written; on a failure the file is
// deleted. Fewer than two selected images: a warning and false.
bool ImgFileSaveSeries(PImgBuffer Buff, const QString &FileName, bool ShowDialog);

// ---------------------------------------------------------------------------
// Saving images through the save and export dialogs.

// Own entry Code (1..7) of the save list, untranslated; empty for another code.
QString ImgFileOwnSaveEntry(int32_t Code);
// The save list of an image of ItemType, translated: the monochrome TIFF
// entries, Raw unless Encrypted, the RGB entries for RGB images; then, unless
// Encrypted, the 8-bit palette BMP (with the imaging library) and the foreign
// formats. LastVantrelTiff receives the number of own entries (4 to 7).
QString ImgFileSaveList(int32_t ItemType, bool Encrypted, int32_t &LastVantrelTiff);
// The iFilter of dialog position Position of that list for an image of
// ItemType: own entries as their codes, the rest as they are. Without an
// ItemType the list is a grey or an RGB image's, whichever has
// LastVantrelTiff own entries.
int32_t ImgFileSaveCode(int32_t Position, int32_t LastVantrelTiff, bool Encrypted, int32_t ItemType = -1);
// The own entries offered when gallery images are saved, translated.
QString ImgFileGallerySaveEntries();
// The iFilter a file name's extension asks for: none gives the last save
// position; a format with save entries the code of its entry for ItemType
// (TIFF by item type, RAWVO 5), -1 when none fits; another extension 3 (the
// 32-bit TIFF) when Encrypted, else -1 (a foreign format).
int32_t ImgFileFilterOfName(const QString &FileName, int32_t ItemType, bool Encrypted);
// The position the save dialog shows first for a list of Last own entries,
// or -1.
int32_t ImgFileDefaultSaveFilter(int32_t Last);
// The same for the save list of an image of ItemType: a colour image starts
// on its own colour entry where the default names a grey one.
int32_t ImgFileDefaultSavePosition(int32_t Last, int32_t ItemType, bool Encrypted);
// Why FileName could not be written, translated; empty when no reason is known.
QString ImgFileSaveFailReason(const QString &FileName);
// Writes image Index as Info says, without a dialog: an iFilter of -1 is
// taken from the file name. The file keeps the user's spelling of its
// extension. Clears the buffer's burn-tools and burn-information flags. On
// success the image is no longer an unsaved acquisition and its pixels stay
// in memory; on failure an error box names the file and the reason.
bool ImgFileSaveWrite(PImgBuffer Buff, int32_t Index, tSaveImgInfo &Info);
// The save dialog (when Info has no file name or ShowDialog) and the save.
bool ImgFileSaveAs(PImgBuffer Buff, int32_t Index, tSaveImgInfo &Info, bool ShowDialog);
// The export dialog (same rule) and an export to a foreign format; Info is
// not changed.
bool ImgFileExport(PImgBuffer Buff, int32_t Index, tSaveImgInfo &Info, bool ShowDialog);
// Export or save-as as Info.bIsExport says (no export of an enciphered
// image); a saved image without a folder is named after its file.
bool ImgFileSave(PImgBuffer Buff, int32_t Index, tSaveImgInfo &Info, bool ShowDialog);
// Each selected image to its own file: the first through the dialog, the
// others as its folder + image name + its extension. An existing file is
// replaced only when the user says so; two images of one name get two files.
// True when every selected image was saved.
bool ImgFileSaveSelected(PImgBuffer Buff);
// Folder, format position and quality for saving gallery images; false when
// cancelled.
bool ImgFileAskSaveFormat(int32_t &Filter, int32_t &Quality, int32_t &Last, QString &Folder, QString &Ext);
// The file of a series, asked in the save dialog with the buffer's burn
// options; empty when cancelled. The program's ImgFileSeriesDialogHook.
QString ImgFileSeriesDialog(PImgBuffer Buff, const QString &FileName);

// ---------------------------------------------------------------------------
// Legacy own image files (read only): records of the 24-byte file header,
// the 2200-byte data header, the pixels, then thumbnail and axis blocks.

// The pixel type of a legacy record: Single for 0x20, 0x40 or 0x80, else
// Double for 0x1000, else Word.
int32_t ImgFileLegacyItemType(int32_t Flags);
// The blocks after a legacy record's two headers, in file order, in bytes.
// A colour record (colour mode 8) holds one item per pixel like a grey one.
struct TImgLegacyLayout {
    int64_t Pixels = 0;    // Xsize x Ysize items; -1 for sizes no file holds
    bool OldThumb = false; // 32-bit width and height, then rows of bytes
    int64_t AxisX = 0;     // Xsize singles (a newer record: the x-axis array whole)
    int64_t AxisXPad = 0;  // skipped after them
    int64_t AxisY = 0;     // Ysize singles
    bool NewThumb = false; // a stored bitmap
    bool Overlay = false;  // a stored metafile
};
TImgLegacyLayout ImgFileLegacyLayout(const TFileHdrImg &FileHdr, const TDataHdrImg &DataHdr);
// The smallest legacy record: its file and data headers.
constexpr int64_t ImgFileLegacyRecordMin = 24 + 2200;
// Reads one record at File's position into image Index: headers, pixels,
// thumbnail (into the buffer's glyph), axes and overlay metafile, and leaves
// File after the record (before a tools stream). Every size is checked
// against the bytes left before anything is read; the pixels go into a new
// array first, so a short record leaves the image as it was. True when the
// pixels and axes were read; a newer thumbnail or overlay that cannot be read
// does not change that, but a thumbnail whose end is unknown leaves File
// before the overlay.
bool ImgFileReadLegacy(PImgBuffer Buff, int32_t Index, QIODevice &File);
// Every pixel of the bitmap to colour index 0 (black); nothing for nullptr.
void ImgBmpClear(TBitmap *Bitmap);
// An old thumbnail: 32-bit width and height (both above 0), then the rows of
// bytes, top row first, into an 8-bit grey bitmap (created when nullptr, else
// resized). False when a size is not above 0 or the rows run short.
bool ImgFileReadBitmap8(QIODevice &File, TBitmap *&Bitmap);

// Images as pictures: movies, snapshots and clipboard copies.

// The images that take part (the selected ones, or all when none is
// selected) as the frames of an AVI movie, each rendered as displayed and
// stretched to the smallest width and height among them, with the tools
// drawn in when BurnTools is set. Enciphered images are left out. Stops at
// the first frame that fails and says so with the file's name. True when the
// movie was written whole.
bool ImgFileWriteMovie(PImgBuffer Buffer, const QString &FileName, double Rate, bool Compress,
                       bool BurnTools);
// Asks for the movie's file, frame rate and compression in the save dialog,
// then writes it; nothing for fewer than two frames or a cancelled dialog.
void ImgFileSaveMovie(PImgBuffer Buffer);
// Puts what the image's window shows on the clipboard as a picture, and the
// reference of the buffer's selected (or active) images under
// ImgClipboardFormat. Tools as the buffer's tool print mode says (1 with, 2
// without; 0 asks when Ask is set, else without).
void ImgFileCopyToClipboard(PImgBuffer Buffer, int32_t Index, bool Ask);
// Saves what the image's window shows as an 8-bit TIFF, an RGB24 TIFF or a
// JPEG. With a FileName its extension decides (TIF, TIFF 8-bit; JPG, JPEG)
// and no dialog shows; another extension gives false. Without a visible
// window a warning and false. A file that cannot be written is reported with
// its reason. The image's file name and acquired flag stay as they are.
bool ImgFileSaveSnapshot(PImgBuffer Buffer, int32_t Index, const QString &FileName);
// The snapshot dialog's file-type hook: the JPEG quality row for "*.JPG" and
// "*.JPEG", all burn boxes enabled. Always true.
bool ImgFileDlgSnapshotTypeChange(const QString &Mask);

// ---------------------------------------------------------------------------
// Opening image files into a buffer.

// The name a caller passes after filling FileDlgFiles itself.
inline constexpr const char *ImgFileOpenListMarker = "FILES_LIST_IS_READY";
// Called before each page of a series: false skips the page; it may move
// Index, the image that receives it.
using TImgFilePageProc = std::function<bool(const QString &FileName, int32_t &Index, int32_t Page)>;
// Adds an opened file to the recent list of image files; empty until the
// program sets it.
extern std::function<void(const QString &FileName)> ImgFileAddRecentHook;

// The open dialog's filter: the program's own entries, then the foreign
// formats, each translated on its own (the format table's).
QString ImgFileOpenFilter();
// The open-dialog position of the row whose first extension is the file's:
// 1 any, 2 TIF, 3 ISG, 4 FIS, 5 FII, 6 FIW, 7 BMP, 8 SPE, 9 PSI, 10 RAWVO
// (".TIFF" is 1).
int32_t ImgFileReaderCode(const QString &FileName);
// The place of the file's extension among the series extensions of the
// format table: 1 ".TIF", 2 ".RAWVO", 3 ".ISR", 4 ".FSI"; 0 for any other.
int32_t ImgFileSeriesKind(const QString &FileName);
// The header's statistics can be shown as they stand.
bool ImgHdrStatIsValid(const TDataHdrImg &Hdr);
// The number of images a file holds, held to what its size can carry.
int32_t ImgFileOpenImageCount(const QString &FileName);
// Opens files into consecutive unlocked images of Buffer from Index on: an
// empty FileName asks in the open dialog, ImgFileOpenListMarker opens the
// names in FileDlgFiles. The buffer grows when they do not fit. False when
// the image is locked or there is nothing to open.
bool ImgFileOpen(PImgBuffer Buffer, int32_t Index, const QString &FileName, bool LoadAll = true,
                 int32_t ImageInFile = 0, bool AddToRecent = true, const TImgFilePageProc &PageProc = nullptr);
// Every image of one file (a series file, or any file the imaging library
// finds several images in) into images Index, Index + 1, ... up to the
// buffer's end, locked ones passed over; true when at least one was loaded.
bool ImgFileOpenSeries(PImgBuffer Buffer, const QString &FileName, int32_t Index,
                       const TImgFilePageProc &PageProc = nullptr);

// What the user chose in the open dialog.
struct TImgFileOpenChoice {
    bool LoadOne = false;
    int32_t ImageInFile = 0;
    bool AsGrey = false; // the "as B/W" entry
};
// The names the open flow loads: the open dialog's choice, or a list a caller
// fills before passing ImgFileOpenListMarker.
QStringList &ImgFileOpenList();
// Runs the open dialog for image Index (its names into FileDlgFiles); false
// when cancelled.
bool ImgFileOpenAsk(int32_t Index, TImgFileOpenChoice &Choice);
// The folder the image file dialogs start in, made the process's current
// folder: PathToImages, the folder last chosen, while it exists and is not the
// program's own; else the user's pictures folder.
QString ImgFileDlgEnterStartFolder();

// ---------------------------------------------------------------------------
// File dialog hooks and the info panes of their previews.

// The most images of one file a preview pane reads.
constexpr int32_t ImgFilePreviewMaxPages = 100;
// What a preview pane shows of one file: a 128 x 128 picture and an info
// text per image (at most ImgFilePreviewMaxPages of them).
struct TImgFileDlgPreview {
    std::vector<QImage> Pictures;
    QStringList Texts;
    int32_t Count = 0; // images in the file
    bool OwnHeaders = false;
    // The library's picture is at least 128 pixels wide.
    bool Stretch = false;
};
// False when nothing can be shown (an empty or unreadable file).
bool ImgFileDlgReadPreview(const QString &FileName, TImgFileDlgPreview &Preview);
// A date and time as the panes show them.
QString ImgFileDlgTimeText(TDateTime Value);
// The info text of image Index of Count from the file's own headers.
QString ImgFileDlgOwnInfoText(const QString &FileName, const TFileHdrImg &FileHdr, const TDataHdrImg &DataHdr,
                              int32_t Count, int32_t Index);
// The info text of image Index of Count from the imaging library.
QString ImgFileDlgLibInfoText(const QString &FileName, TDateTime Created, const TImageFileInfo &Info,
                              int32_t Count, int32_t Index);
// The tools file's text from its (tool type, count) pairs in the order the
// types first appear.
QString ImgFileDlgToolsText(const QString &FileName, TDateTime Created,
                            const std::vector<std::pair<int32_t, int32_t>> &Types);
// Which burn boxes the save filter entry at Position (1-based) allows.
void ImgFileDlgBurnBoxes(const QString &Filter, int32_t Position, bool &ToolsAndInfo, bool &Scale);
// The file-select hook of the image file dialogs: fills the current pane.
// Always true.
bool ImgFileDlgSelectPreview(const QString &FileName);
// The file-select hook for tools files: the file's tool types with their
// counts into the current pane's text; the text stays when the file holds
// no tools. True when the text was set.
bool ImgFileDlgSelectTools(const QString &FileName);
// The file-type hook of the open and save dialogs. Always true.
bool ImgFileDlgTypeChange(const QString &Mask);
