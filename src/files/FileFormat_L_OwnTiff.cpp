// The row of TIFF files: own containers first, any other TIFF through the
// foreign import.
#include "files/FileFormat_L.h"

#include "files/ImgFile_L.h"
#include "files/ImgImport_L.h"
#include "files/ImgTiff_L.h"
#include "core/Type_H.h"

#include <exception>

// The lambdas capture nothing, so the row can be returned by value and each callback works from
// its arguments alone.
TFileFormat FileFormatOwnTiff()
{
    TFileFormat F;
    F.Name = QStringLiteral("TIFF");
    F.Extensions = {QStringLiteral("TIF"), QStringLiteral("TIFF")};
    F.Flags = ffTiff;
    F.OpenFilter = FileFormatEntry("<$TIFF files$> (*.tif;*.tiff)|*.TIF;*.TIFF|");
    F.Sniff = [](QIODevice &Stream) { return TTIFFGraphic::CanLoad(Stream); };
    // An exception and a false return both end as frFailed, so nothing thrown as std::exception
    // leaves this callback. A.AsGrey is not passed on here, unlike in Read.
    F.ReadOwn = [](const TFileFormatReadArgs &A) {
        try {
            return ImgFileReadTiff(A.Buffer, A.Index, A.FileName, A.Image) ? frReadOwn : frFailed;
        } catch (const std::exception &) {
            return frFailed; // not an own container: another reader may take it
        }
    };
    F.Read = [](const TFileFormatReadArgs &A) {
        return ImgImportFile(A.FileName, A.Buffer, A.Index, A.AsGrey, A.Image) ? frRead : frFailed;
    };
    // Only ".TIF" files open page by page as own containers; the pages of a
    // ".TIFF" file are the foreign import's.
    F.ReadContainer = ImgFileReadOwnTiffPage;
    F.PreviewName = "TIF";
    // Success is the Read flag, not the returned page count. The count only fills a LenSeries that
    // is zero or negative: with 5 pages, 0 becomes 5, while a stored 3 stays 3.
    F.ReadHeader = [](TFileHdrImg &FileHdr, TDataHdrImg &DataHdr, TBitmap *&Bitmap, const QString &FileName,
                      int32_t Index) {
        bool Read = false;
        const int32_t Pages = ImgFileReadOwnTiffPage(FileName, Index, FileHdr, DataHdr, Bitmap, nullptr, Read);
        if (Read && FileHdr.LenSeries <= 0)
            FileHdr.LenSeries = Pages;
        return Read;
    };
    // Passes index -1 and no bitmap; the headers and Read are throwaways, and the returned page
    // count is the result.
    F.ImageCount = [](const QString &FileName) {
        TFileHdrImg FileHdr;
        TDataHdrImg DataHdr;
        bool Read = false;
        return ImgFileReadOwnTiffPage(FileName, -1, FileHdr, DataHdr, nullptr, nullptr, Read);
    };
    F.SeriesExtensions = {QStringLiteral("TIF")};
    F.Series = fsOwnTiff;
    // The leading numbers skip 5, which the RAWVO row's entry carries.
    F.SaveEntries = {
        {1, "<$TIFF Monochrome( 8-bits)$> (*.tif)|*.TIF;|", itByte, seGallery},
        {2, "<$TIFF Monochrome(16-bits)$> (*.tif)|*.TIF;|", itWord, seGallery},
        {3, "<$TIFF Monochrome(32-bits)$> (*.tif)|*.TIF;|", itFloat32, seGallery | seEncipheredFallback},
        {4, "<$TIFF Monochrome(64-bits)$> (*.tif)|*.TIF;|", itFloat64, 0},
        {6, "<$TIFF RGB24$> (*.tif)|*.TIF;|", itRGB24, seRgbImages | seGallery},
        {7, "<$TIFF RGB48$> (*.tif)|*.TIF;|", itRGB48, seRgbImages | seGallery},
    };
    // Type and Info swap places between this callback and ImgFileSaveTiff.
    F.Save = [](PImgBuffer B, int32_t I, tSaveImgInfo &Info, int32_t Type) { return ImgFileSaveTiff(B, I, Type, Info); };
    return F;
}
