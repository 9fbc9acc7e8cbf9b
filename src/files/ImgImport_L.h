#pragma once
// Images of other programs into image slots and back: the camera formats
// (".SPE", ".PSI"; ".DM3" is known by name only), 16-bit grey TIFF, and every
// other format through the imaging library or the standard BMP and JPEG
// routines; previews of such files and the dialogs' filter texts.
#include "core/Img_H.h"
#include "files/ImgImport_H.h"

#include <QtCore/QString>
#include <QtGui/QImage>

#include <cstdint>
#include <vector>

class TBitmap;
struct TImageFileInfo;

// The reason of the last failed 16-bit TIFF import, for the error box.
extern QString ImgFileErrorDetails;
// What a reader noticed in a file it still read (a truncated file whose
// missing rows are zero), for the open to tell; cleared when an import starts.
extern QString ImgFileReadWarning;

constexpr int32_t SpeHeaderSize = 4100;
constexpr int32_t PsiHeaderSize = 1024;

bool ImgImportFile(const QString &FileName, PImgBuffer Buffer, int32_t Index, bool AsGrey, int32_t ImageIndex);
bool ImgImportReadSpe(const QString &FileName, PImgBuffer Buffer, int32_t Index);
bool ImgImportReadPsi(const QString &FileName, PImgBuffer Buffer, int32_t Index);
bool ImgImportReadDm3(const QString &FileName, PImgBuffer Buffer, int32_t Index);
// Lx x Ly floats at Data; an order of -1 (or no coefficients) writes no
// calibration, an order above 5 fails.
bool ImgImportWriteSpeFile(const float *Data, const std::vector<float> *XCoeffs, const std::vector<float> *YCoeffs,
                           int32_t XOrder, int32_t YOrder, const TImpImgInfo &Info, const QString &FileName);
// Width x Height 16-bit values; only 1024 x 1024 and 512 x 512, with the
// header template of that size from the program folder.
bool ImgImportWritePsiFile(const QString &FileName, int32_t Width, int32_t Height, const int16_t *Data);
bool ImgExportSpe(const QString &FileName, PImgBuffer Buffer, int32_t Index);
bool ImgExportPsi(const QString &FileName, PImgBuffer Buffer, int32_t Index);
bool ImgExportFile(QString &FileName, PImgBuffer Buffer, int32_t Index, const QString &Ext, bool As8BitBmp,
                   int32_t Quality, bool BurnTools);
// The picture of image ImageIndex in Bitmap and its description in Info.
// Without Bitmap only the description: other programs' pictures are then
// not decoded where their reader can describe them unread (not TIFF pages).
bool ImgImportLoadPreview(const QString &FileName, TBitmap *Bitmap, TImageFileInfo &Info, int32_t ImageIndex,
                          int32_t Width, int32_t Height);
QString ImgImportGetOpenFilter();
QString ImgImportGetExportFilter();
QString ImgImportGetSaveFilter();

// ---- shared by the library and the standard routes ----
// Img into the slot: Byte grey levels when AsGrey (a Mono picture as 0/1
// when Mono01), else RGB24. False when the slot cannot be sized or written.
bool ImgImportPutImage(PImgBuffer Buffer, int32_t Index, const QImage &Img, bool AsGrey, bool Mono01);
// The palette holds only greys (the test that turns a colour import grey).
bool ImgImportPaletteIsGrey(const tArrPal &Pal);
// What an exported picture shows over the image: the tools when Tools is
// set, the scale bar when the buffer burns it on save; Bmp becomes 24-bit
// for them. Zoom is the zoom code the picture was rendered with.
void ImgExportDrawOverlays(PImgBuffer Buffer, int32_t Index, TBitmap &Bmp, int32_t Zoom, bool Tools);
// Name, folder, date, texts and binning of a freshly imported slot; its
// extension blocks are cleared.
void ImgImportCompleteHeader(PImgBuffer Buffer, int32_t Index, const QString &FileName, float Low, float High);
