#pragma once
// Windows bitmaps, JPEG and icon files without the imaging library: load,
// preview, import into an image slot and write, with the short filter texts
// the dialogs use then.
#include "core/Img_H.h"

#include <QtCore/QString>

#include <cstdint>
#include <memory>

class TBitmap;
struct TImageFileInfo;

QString ImgStdGetOpenFilter();
QString ImgStdGetExportFilter();
QString ImgStdGetSaveFilter();
// Filter contains "*." + Ext or "*" + Ext, in any case; Ext with or without its dot.
bool ImgStdExtInFilter(const QString &Filter, const QString &Ext);
// A BMP, JPEG or icon file named in the open filter; PixelFormat as the file
// holds it (pf1bit ... pf32bit).
bool ImgStdLoadBitmap(const QString &FileName, std::unique_ptr<TBitmap> &Graphic, int32_t &PixelFormat);
bool ImgStdLoadIntoBitmap(const QString &FileName, TBitmap *Bitmap);
// BMP or JPEG by the name's extension; JPEG quality held to 1..100.
bool ImgStdSaveBitmap(const QString &FileName, const TBitmap *Bitmap, int32_t Quality);
bool ImgStdImportFile(const QString &FileName, PImgBuffer Buffer, int32_t Index, bool AsGrey);
bool ImgStdLoadPreview(const QString &FileName, TBitmap *Bitmap, TImageFileInfo &Info, int32_t ImageIndex,
                       int32_t Width, int32_t Height);
bool ImgStdExportFile(QString &FileName, PImgBuffer Buffer, int32_t Index, const QString &Ext, bool As8BitBmp,
                      int32_t Quality);
