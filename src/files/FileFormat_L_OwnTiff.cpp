// The row of TIFF files: own containers first, any other TIFF through the
// foreign import.
#include "files/FileFormat_L.h"

#include "files/ImgFile_L.h"
#include "files/ImgImport_L.h"
#include "files/ImgTiff_L.h"

#include <exception>

TFileFormat FileFormatOwnTiff()
{
    TFileFormat F;
    F.Name = QStringLiteral("TIFF");
    F.Extensions = {QStringLiteral("TIF"), QStringLiteral("TIFF")};
    F.OpenFilter = FileFormatEntry("<$TIFF files$> (*.tif;*.tiff)|*.TIF;*.TIFF|");
    F.Sniff = [](QIODevice &Stream) { return TTIFFGraphic::CanLoad(Stream); };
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
    F.SeriesExtensions = {QStringLiteral("TIF")};
    F.Series = fsOwnTiff;
    return F;
}
